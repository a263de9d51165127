#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pomora {

struct CurlHttpSettings;

// Where the game runs: `editor` plays the desktop development host (fixed test identity, no
// login), `device` plays the phone.
enum class RunMode { Editor, Device };

// What answers for the phone's native SDK: the development host's fixed substitute, or the
// simulated SDK that calls back from its own threads and talks to the local backend.
enum class SdkKind { Editor, Simulated };

// The game's settings. The build supplies the defaults; the desktop program reads overrides
// from its command line and environment.
struct GameSettings {
    RunMode mode = RunMode::Device;
    // Development identity used in the editor.
    std::string testUserId = "5f2b9c61d0a84e3f9b7c2a1e6d4f8a90";
    std::string sampleAvatarUrl = "https://thirdwx.qlogo.cn/mmopen/vi_32/pomora-sample/132";
    // Backend and WeChat origins: HTTPS origins ending in "/".
    std::string backendUrl = "https://127.0.0.1:8443/";
    std::string weChatOrigin = "https://127.0.0.1:8443/wechat/";
    // The AES key shared with the backend: 16 printable ASCII characters. Never logged.
    std::string payloadKey = "pomora-dev-key!!";
    // The certificate authority that signs the backend's certificate; empty: the system's.
    std::string caFile;
    // How long a request may take: to connect (with the TLS handshake), and in all. A phone
    // gives up about this soon; what takes longer ends as no answer.
    int64_t httpConnectTimeoutMs = 10'000;
    int64_t httpTimeoutMs = 30'000;
    // None: the mode's own (the substitute in the editor, the simulated SDK on a device).
    std::optional<SdkKind> sdk;
    // Where the player's data folder is, if any (the simulated SDK keeps its device there).
    std::optional<std::filesystem::path> dataDir;
    // Whether the simulated SDK plays its videos in the window.
    bool adOverlay = false;

    // Keep every call to the SDK and every backend request for the automation driver's dump.
    bool recordCalls = false;

    bool IsEditor() const { return mode == RunMode::Editor; }
    SdkKind Sdk() const { return sdk.value_or(IsEditor() ? SdkKind::Editor : SdkKind::Simulated); }
};

// The HTTP client's settings of these: its authority and time limits.
CurlHttpSettings HttpSettingsOf(const GameSettings& settings);

// Settings from outside (flags, variables, files). Each returns an error text naming `what`,
// empty when the value is good and was applied to `target`.

// An http(s) origin for the game to append its paths to; "/" is added when it lacks one.
std::string ApplyOrigin(const std::string& value, std::string& target, const char* what);
// The payload key from a file: exactly 16 printable ASCII characters, one line end allowed.
// The key itself never appears in an error. A file that others may read is taken, and
// `warning` (when given) says so.
std::string ReadPayloadKeyFile(const std::string& file, std::string& target,
                               std::string* warning = nullptr);
// A certificate authority file that exists, as an absolute path.
std::string ApplyCaFile(const std::string& value, std::string& target, const char* what);

}  // namespace pomora
