#pragma once

// The windowed program's settings: flags, each with an environment variable of the same
// meaning (the flag wins), over the build's defaults.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/GameSettings.h"

namespace pomora {

struct WindowSize {
    int width = 0;
    int height = 0;
};

// Which of SDL's renderers draws the window: Auto takes SDL's GL renderer unless its GL is a
// software rasteriser (or there is none), then SDL's own software renderer.
enum class RendererKind { Auto, Gl, Software };

struct DesktopSettings {
    std::filesystem::path dataDir;
    std::filesystem::path assets;
    GameSettings game;
    // None: a size that fits the display.
    std::optional<WindowSize> window;
    bool mute = false;
    bool vsync = true;
    RendererKind renderer = RendererKind::Auto;
    // Quit after this many presented frames and report the start-up time; 0 runs on.
    int quitAfterFrames = 0;
    // What the settings took but the player should hear about, one line each.
    std::vector<std::string> warnings;
};

enum class SettingsOutcome { Run, Help, Error };

// Returns an environment variable, or nullptr when it is unset.
using EnvLookup = std::function<const char*(const char* name)>;

// Reads the environment, then the flags. On Error, `error` says what is wrong without ever
// quoting the payload key.
SettingsOutcome ParseDesktopSettings(const std::vector<std::string>& args, const EnvLookup& env,
                                     const std::string& defaultAssets, DesktopSettings& settings,
                                     std::string& error);

// What `pomora --help` prints: every flag with its variable and default.
std::string DesktopUsage(const EnvLookup& env, const std::string& defaultAssets);

// Creates the data folder (mode 0700, parents as needed) unless it exists.
bool PrepareDataDir(const std::filesystem::path& dir, std::string& error);

}  // namespace pomora
