// What one Save costs: the SQLite store writing one changed key of a 100-key store, against
// the plain alternative of rewriting the whole store as one JSON file (write, fsync, rename).
// Each sample is one save; the summary at the end prints p50 and p99 of both. The files live
// in a fresh folder under TMPDIR (or /tmp), which should be on a real disk, not tmpfs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/PreferenceStore.h"

namespace pomora {
namespace {

// Times the two ways of saving on the same 100-key content and prints them side by side. Each
// benchmark fills a store in its own temporary folder, writes it once untimed, then in each
// iteration changes one key and times only the write. Record puts the run's percentiles on the
// benchmark's state and adds its samples to a map shared by the whole process. PrintSummary reads
// that map, so it has to run after the benchmarks, which is why main is written out here.
constexpr int Keys = 100;
constexpr int Samples = 5000;
constexpr const char* SqliteName = "SQLite store, Save of one changed key";
constexpr const char* FileName = "whole JSON file, write + fsync + rename";

using Clock = std::chrono::steady_clock;

// Every sample of a run, in microseconds, kept for the summary after all benchmarks ran.
std::map<std::string, std::vector<double>>& SamplesByName() {
    // Built on first use and kept until the program exits, so samples outlive the benchmark
    // functions that added them.
    static std::map<std::string, std::vector<double>> samples;
    return samples;
}

// Owns one folder on disk: made in the constructor, removed with all its contents in the
// destructor. Copying is deleted because two owners would both remove it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pomora-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
        // afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        _path = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

// A store of the game's size and mix: the board's slots, counters and a few identity texts.
void Fill(PreferenceStore& store) {
    for (int i = 0; i < 12; ++i) {
        store.SetInt("game_item_level" + std::to_string(i), i + 1);
        store.SetString("game_item_sprite_" + std::to_string(i),
                        "Texture/items/" + std::to_string(i + 1));
    }
    store.SetString("_COIN", "123456789012");
    store.SetString("_weChatOpenId", "o6_bmjrPTlm6_2sgVt7hMZOPfL2M");
    store.SetString("_nickname", "果园主人");
    store.SetString("_avatar", "https://example.invalid/avatar/0123456789abcdef.png");
    // Tops the store up to Keys. Starting from empty, the lines above add 12 * 2 + 4 = 28 keys, so
    // this adds 72, numbered 0 to 71.
    for (int i = 0; static_cast<int>(store.Entries().size()) < Keys; ++i) {
        store.SetInt("_BUY_LEVEL_TIMES_" + std::to_string(i), i * 3);
    }
}

nlohmann::ordered_json AsJson(const PreferenceStore& store) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : store.Entries()) {
        // The capture `&k = key` gives the binding a name of its own, as C++17 lambdas cannot
        // capture structured bindings directly.
        std::visit([&, &k = key](const auto& v) { json[k] = v; }, value);
    }
    return json;
}

// The durable way to replace a file: a full copy beside it, flushed, then renamed over it.
void RewriteFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::path temp = path;
    // Beside the target, so both are on one file system, which rename needs.
    temp += ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error("open " + temp.string());
    }
    const char* data = content.data();
    size_t left = content.size();
    // write may take only part of the data, so the loop goes on from where it stopped. Zero counts
    // as failure, or the loop could spin forever.
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written <= 0) {
            throw std::runtime_error("write " + temp.string());
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // Must come before the rename, otherwise the new name could reach the disk ahead of its
    // content.
    if (fsync(fd) != 0) {
        throw std::runtime_error("fsync " + temp.string());
    }
    close(fd);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        throw std::runtime_error("rename " + temp.string());
    }
}

// Needs at least one sample. Sorts the caller's vector in place, after copying it to the shared
// map; repeated runs under one name add up there, while the counters cover this run alone. With
// 5000 samples, p50 is index 2500 and p99 index 4950.
void Record(benchmark::State& state, const char* name, std::vector<double>& samples) {
    auto& all = SamplesByName()[name];
    all.insert(all.end(), samples.begin(), samples.end());
    std::sort(samples.begin(), samples.end());
    state.counters["p50_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SqliteSaveOneChangedKey(benchmark::State& state) {
    // Declared before the store, so the store is destroyed first and its database folder removed
    // after it.
    TempFolder folder;
    PreferenceStore store(OpenSqlitePreferences((folder / "prefs.db").string()));
    Fill(store);
    // Writes all the keys untimed, leaving one changed key for each timed Save.
    store.Save();
    std::vector<double> samples;
    samples.reserve(Samples);
    int32_t level = 0;
    for (auto _ : state) {
        // Runs 1, 2, ... 37, 0, 1, so each value differs from the one before, and the first
        // differs from the 4 that Fill set. No Save is left without a change.
        store.SetInt("game_item_level3", ++level % 38);
        auto start = Clock::now();
        store.Save();
        double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
    }
    Record(state, SqliteName, samples);
}

void BM_RewriteWholeJsonFile(benchmark::State& state) {
    TempFolder folder;
    // Only supplies the entries; Save is never called on it.
    PreferenceStore store;
    Fill(store);
    std::filesystem::path path = folder / "prefs.json";
    RewriteFile(path, AsJson(store).dump(2));
    std::vector<double> samples;
    samples.reserve(Samples);
    int32_t level = 0;
    for (auto _ : state) {
        store.SetInt("game_item_level3", ++level % 38);
        auto start = Clock::now();
        // Building the JSON text is timed too, as part of the cost of rewriting everything.
        RewriteFile(path, AsJson(store).dump(2));
        double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    Record(state, FileName, samples);
}

// The fixed count gives both cases equally many samples; manual time makes the library report the
// measured saves, leaving out SetInt.
BENCHMARK(BM_SqliteSaveOneChangedKey)
    ->Iterations(Samples)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteWholeJsonFile)
    ->Iterations(Samples)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void PrintSummary() {
    std::printf("\nOne save in a %d-key store, %s:\n", Keys, "milliseconds per save");
    std::printf("  %-44s %10s %10s %8s\n", "", "p50", "p99", "samples");
    for (const char* name : {SqliteName, FileName}) {
        auto it = SamplesByName().find(name);
        // A benchmark left out by a command-line filter has no samples and gets no row.
        if (it == SamplesByName().end() || it->second.empty()) {
            continue;
        }
        // A copy sorted afresh, since the map may hold several runs joined end to end. Dividing by
        // 1000 turns microseconds into milliseconds.
        std::vector<double> samples = it->second;
        std::sort(samples.begin(), samples.end());
        std::printf("  %-44s %10.4f %10.4f %8zu\n", name, samples[samples.size() / 2] / 1000,
                    samples[samples.size() * 99 / 100] / 1000, samples.size());
    }
}

}  // namespace
}  // namespace pomora

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so whatever remains is unrecognized and ends the
    // program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pomora::PrintSummary();
    return 0;
}
