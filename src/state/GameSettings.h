#pragma once

#include <string>

namespace pomora {

// Where the game runs: `editor` plays the desktop development host of the original (fixed
// test identity, no login), `device` plays the phone.
enum class RunMode { Editor, Device };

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

    bool IsEditor() const { return mode == RunMode::Editor; }
};

}  // namespace pomora
