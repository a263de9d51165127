#pragma once

// The platform services that the game's singletons and static helpers use. main() or the
// test fixture installs them before the game starts and uninstalls them after.

namespace pomora {

class Clock;
class Log;
class PreferenceStore;
class Random;
class Resources;
struct GameSettings;

class GameServices {
public:
    struct Parts {
        Clock* clock = nullptr;
        PreferenceStore* store = nullptr;
        Resources* resources = nullptr;
        Log* log = nullptr;
        Random* random = nullptr;
        const GameSettings* settings = nullptr;
    };

    static void Install(const Parts& parts);
    static void Uninstall();
    static bool Installed();

    // Each asserts that the services are installed.
    static Clock& GetClock();
    static PreferenceStore& GetStore();
    static Resources& GetResources();
    static Log& GetLog();
    static Random& GetRandom();
    static const GameSettings& GetSettings();
};

}  // namespace pomora
