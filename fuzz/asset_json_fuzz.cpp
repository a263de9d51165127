// The shipped JSON files as the game loads them at start: the economy tables and the layout
// files. Whatever a file holds, loading ends in the tables or in an error naming the file,
// never in a crash. The first byte picks the file the rest of the input replaces; the other
// files are the shipped ones.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// Written with plain writes that go on after a signal: libFuzzer's timer interrupts system
// calls, and std::filesystem::copy_file gives up on an interrupted one.
void WriteFile(const std::filesystem::path& file, const char* data, size_t size) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::abort();
        data += n;
        size -= static_cast<size_t>(n);
    }
    close(fd);
}

std::string Shipped(const std::string& path) {
    static std::map<std::string, std::string> texts;
    auto found = texts.find(path);
    if (found != texts.end()) return found->second;
    std::ifstream in(std::filesystem::path(POMORA_ASSETS_DIR) / (path + ".json"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) std::abort();
    return texts.emplace(path, std::move(text)).first->second;
}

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
    const bool table = path.rfind("Config/", 0) == 0;
    const std::string shipped = table ? Shipped(path) : std::string();
    WriteFile(file, reinterpret_cast<const char*>(data + 1), size - 1);

    pomora::Resources resources(gAssets);
    if (table) {
        try {
            (void)pomora::GameTables::Load(resources);
        } catch (const pomora::ConfigError&) {
        }
        WriteFile(file, shipped.data(), shipped.size());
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
