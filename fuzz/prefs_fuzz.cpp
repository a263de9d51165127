// The file of `--prefs FILE`: its values are written into an emptied store before the game
// starts. Reading it ends in values or an error naming the file; a game started over values
// it accepted starts (or stops with an error) and plays its first seconds without a crash or
// undefined behaviour, whatever the stored values hold.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FuzzGame.h"
#include "FuzzHttp.h"
#include "automation/HeadlessMain.h"

namespace {

using namespace pomora;

fuzz::FuzzHttp gHttp;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    pomora::fuzz::GameTargetFlags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = (fuzz::ScratchFolder() / "prefs.json").string();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::map<std::string, PreferenceValue> prefs;
    std::string error;
    if (!LoadPrefs(file, prefs, error)) return 0;
    // An empty object would start a game over an untouched store: nothing of the file's.
    if (prefs.empty()) return 0;
    // The development host: no login in the way, the home screen and its timers at once.
    HeadlessOptions options = fuzz::BaseOptions(gHttp, RunMode::Editor);
    options.prefs = std::move(prefs);
    try {
        auto host = fuzz::Launch(std::move(options));
        // The home screen's timers run at 1, 3 and 4 s; the coin tick every 4 s.
        for (int i = 0; i < 5 * 60 && !host->World().GetEngine().QuitRequested(); ++i)
            host->Frames(1);
    } catch (const std::exception&) {
        // Stored values the game refuses at start: a clear error, not a crash.
    }
    return 0;
}
