// pomora: the game in a window; `pomora --headless ...` runs it without one, driven by a
// script.

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "automation/HeadlessMain.h"
#include "desktop/DesktopSettings.h"
#include "desktop/HeadlessScreenshots.h"
#include "desktop/RendererChoice.h"
#include "desktop/WindowLoop.h"

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef POMORA_HAS_RENDER
    if (!args.empty() && args.front() == pomora::kGlProbeFlag) pomora::RunGlProbe();
#endif
    if (!args.empty() && args.front() == "--headless") {
        args.erase(args.begin());
#ifdef POMORA_HAS_RENDER
        return pomora::RunHeadless(args, std::cin, std::cout, std::cerr, POMORA_DEFAULT_ASSETS,
                                   pomora::HeadlessScreenshots());
#else
        return pomora::RunHeadless(args, std::cin, std::cout, std::cerr, POMORA_DEFAULT_ASSETS);
#endif
    }

    auto env = [](const char* name) -> const char* { return std::getenv(name); };
    pomora::DesktopSettings settings;
    std::string error;
    switch (pomora::ParseDesktopSettings(args, env, POMORA_DEFAULT_ASSETS, settings, error)) {
        case pomora::SettingsOutcome::Help:
            std::cout << pomora::DesktopUsage(env, POMORA_DEFAULT_ASSETS);
            return 0;
        case pomora::SettingsOutcome::Error:
            std::cerr << "pomora: " << error << "\n(pomora --help lists the flags)\n";
            return 1;
        case pomora::SettingsOutcome::Run:
            break;
    }
    for (const std::string& warning : settings.warnings)
        std::cerr << "pomora: warning: " << warning << "\n";
#ifdef POMORA_HAS_RENDER
    // The game takes no typed text, so X's input method needs no compose table; reading the
    // locale's (some 6,000 lines) is most of what opening it costs at SDL's start. A player's
    // own XCOMPOSEFILE stands. Set while the process has one thread, as setenv requires.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    return pomora::RunWindowLoop(settings, start, std::cerr);
#else
    (void)start;
    std::cerr << "pomora: this build has no window (POMORA_BUILD_RENDER is off); use --headless\n";
    return 1;
#endif
}
