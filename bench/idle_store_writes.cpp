// What the idle home screen writes to the disk: the bench scene (a logged-in player, a full
// board, every timer running) over the real SQLite store in a temporary folder, left alone for
// ten minutes of game time after a minute of settling. It counts the store's commits and the
// bytes the process handed to write() (from /proc/self/io; nothing else writes here: the log
// and the sounds stay in memory, the network is offline), both per second of game time, which
// is what the game's timers run on.
//
//   idle_store_writes [--seconds 600]
//
// Prints one "figure NAME VALUE UNIT" line per figure, then a sentence for a reader.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "BenchScenes.h"
#include "automation/HeadlessHost.h"
#include "platform/PreferenceStore.h"

namespace pomora {
namespace {

// Counts the commits that reach the SQLite store below it.
class CountingBackend final : public PreferenceBackend {
public:
    CountingBackend(std::unique_ptr<PreferenceBackend> inner, long& commits)
        : _inner(std::move(inner)), _commits(commits) {}
    std::map<std::string, PreferenceValue> LoadAll() override { return _inner->LoadAll(); }
    void Commit(bool eraseAll,
                const std::map<std::string, std::optional<PreferenceValue>>& changes) override {
        _inner->Commit(eraseAll, changes);
        ++_commits;
    }

private:
    std::unique_ptr<PreferenceBackend> _inner;
    long& _commits;
};

// Bytes this process has passed to write() and its kin so far.
long long WrittenBytes() {
    std::ifstream in("/proc/self/io");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("wchar:", 0) == 0) return std::stoll(line.substr(6));
    }
    throw std::runtime_error("cannot read /proc/self/io");
}

int Run(int seconds) {
    char pattern[] = "/tmp/pomora-idle-store-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("idle_store_writes: mkdtemp");
        return 1;
    }
    std::filesystem::path dir = pattern;
    long commits = 0;
    int status = 0;
    try {
        HeadlessOptions options = bench::FullBoard();
        std::string file = (dir / "prefs.sqlite3").string();
        options.backend = [file, &commits] {
            return std::make_unique<CountingBackend>(OpenSqlitePreferences(file), commits);
        };
        HeadlessHost host(options);
        host.Start();
        host.Advance(60);  // the loading screen, the first balances, every first delay
        if (!bench::OnHome(host)) throw std::runtime_error("the home screen is not shown");
        long commits0 = commits;
        long long bytes0 = WrittenBytes();
        host.Advance(seconds);
        double perSecond = static_cast<double>(WrittenBytes() - bytes0) / seconds;
        double perMinute = static_cast<double>(commits - commits0) * 60.0 / seconds;
        std::printf("figure idle_store_kb_per_s %.4f KB/s\n", perSecond / 1024.0);
        std::printf("figure idle_store_commits_per_min %.2f commits/min\n", perMinute);
        std::printf(
            "idle home screen, %d s of game time: %.1f commits a minute, %.0f bytes a second "
            "(%.1f MB an hour)\n",
            seconds, perMinute, perSecond, perSecond * 3600 / (1024.0 * 1024.0));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "idle_store_writes: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}

}  // namespace
}  // namespace pomora

int main(int argc, char** argv) {
    int seconds = 600;
    if (argc == 3 && std::string(argv[1]) == "--seconds") {
        seconds = std::atoi(argv[2]);
    } else if (argc != 1) {
        seconds = 0;
    }
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: idle_store_writes [--seconds 600]\n");
        return 2;
    }
    return pomora::Run(seconds);
}
