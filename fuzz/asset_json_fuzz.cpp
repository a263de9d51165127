// The shipped JSON files as the game loads them at start: the economy tables and the layout
// files. Whatever a file holds, loading ends in the tables or in an error naming the file,
// never in a crash. The first byte picks the file the rest of the input replaces; the other
// files are the shipped ones.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "state/GameTables.h"

namespace {

const char* const kFiles[] = {"Config/GenCoin", "Config/RecyclingPrice", "Config/Item",
                              "Config/ItemPrice", "Layout/Fuzzed"};

std::filesystem::path gAssets;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/pomora-asset-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    gAssets = folder;
    std::filesystem::copy(POMORA_ASSETS_DIR, gAssets, std::filesystem::copy_options::recursive);
    // The working copy goes when the run ends.
    std::atexit([] { std::filesystem::remove_all(gAssets); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string path = kFiles[data[0] % (sizeof kFiles / sizeof kFiles[0])];
    std::filesystem::path file = gAssets / (path + ".json");
    std::filesystem::path shipped = std::filesystem::path(POMORA_ASSETS_DIR) / (path + ".json");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    pomora::Resources resources(gAssets);
    if (path.rfind("Config/", 0) == 0) {
        try {
            (void)pomora::GameTables::Load(resources);
        } catch (const pomora::ConfigError&) {
        }
        std::filesystem::copy_file(shipped, file,
                                   std::filesystem::copy_options::overwrite_existing);
        return 0;
    }
    pomora::VirtualClock clock;
    pomora::Log log;
    pomora::Random random(1);
    pomora::RecordingAudio audio;
    pomora::Engine engine(pomora::EngineServices{&clock, &resources, &log, &random, &audio});
    try {
        (void)pomora::SceneLoader(engine.GetScene(), resources).Build(path);
    } catch (const pomora::SceneError&) {
    }
    return 0;
}
