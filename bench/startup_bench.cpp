// How long the windowed game takes from its process starting to its first drawn frame. Each
// iteration spawns `pomora --quit-after-frames 1` over a store made by a warm-up run, and
// times from before the spawn to the moment the program reports its first present on
// standard error. Without a display the program runs under SDL's dummy video driver; with
// DISPLAY set it opens a real window there. The counters give the median and the 99th
// percentile, and the program's own figure (from main() on, so without loading the binary).
// A second case measures a player's first start, before the game knows which GL there is.
//
// The program is found beside this benchmark (../src/pomora); POMORA_PROGRAM overrides.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFirstFrame = "first frame presented ";

std::filesystem::path Program() {
    if (const char* p = std::getenv("POMORA_PROGRAM"); p != nullptr && *p != '\0') return p;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
           "src/pomora";
}

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

struct Start {
    double spawnToFrameMs = 0;
    double inProcessMs = 0;
};

// One start of the program; throws when it fails or never reports a frame.
Start StartOnce(const std::filesystem::path& program, const std::filesystem::path& dataDir) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        if (entry.rfind("SDL_AUDIODRIVER=", 0) == 0) continue;
        env.push_back(std::move(entry));
    }
    if (!HasDisplay()) env.emplace_back("SDL_VIDEODRIVER=dummy");
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {
        program.string(), "--data-dir", dataDir.string(),      "--mode", "editor",
        "--mute",         "--no-vsync", "--quit-after-frames", "1"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);

    auto begin = Clock::now();
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
    }

    std::string err;
    std::optional<double> frameMs;
    std::optional<Clock::time_point> seenAt;
    pollfd p{fds[0], POLLIN, 0};
    while (!frameMs && poll(&p, 1, 30'000) > 0) {
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        err.append(buffer, static_cast<size_t>(n));
        // The time is taken when the line starts to arrive; its number is read once it ends.
        if (!seenAt && err.find(kFirstFrame) != std::string::npos) seenAt = Clock::now();
        if (seenAt && err.find('\n', err.find(kFirstFrame)) != std::string::npos)
            frameMs = std::chrono::duration<double, std::milli>(*seenAt - begin).count();
    }
    // Drain the rest so the program never blocks on a full pipe while quitting.
    for (char buffer[4096]; read(fds[0], buffer, sizeof buffer) > 0;) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!frameMs || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the program did not draw a frame and quit: " + err);

    Start start;
    start.spawnToFrameMs = *frameMs;
    size_t at = err.find(kFirstFrame) + std::strlen(kFirstFrame);
    start.inProcessMs = std::strtod(err.c_str() + at, nullptr);
    return start;
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1)))];
}

// Each start goes by the GL's answer that the warm-up kept in the data folder, as every start
// after a player's first does; with `firstStart` it is removed before each, so that the game
// asks the GL again, as at a player's very first start.
void MeasureStarts(benchmark::State& state, bool firstStart) {
    std::filesystem::path program = Program();
    std::filesystem::path dataDir = std::filesystem::temp_directory_path() /
                                    ("pomora-startup-bench-" + std::to_string(getpid()));
    std::vector<double> spawn, inProcess;
    try {
        StartOnce(program, dataDir);  // warm-up: makes the store and fills the file cache
        for (auto _ : state) {
            if (firstStart) std::filesystem::remove(dataDir / "gl-renderer");
            Start s = StartOnce(program, dataDir);
            spawn.push_back(s.spawnToFrameMs);
            inProcess.push_back(s.inProcessMs);
            state.SetIterationTime(s.spawnToFrameMs / 1000.0);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    std::filesystem::remove_all(dataDir);
    if (spawn.empty()) return;
    state.counters["p50_ms"] = Quantile(spawn, 0.50);
    state.counters["p99_ms"] = Quantile(spawn, 0.99);
    state.counters["in_process_p50_ms"] = Quantile(inProcess, 0.50);
    state.SetLabel(HasDisplay() ? "real window" : "dummy video driver");
}

void BM_StartToFirstFrame(benchmark::State& state) {
    MeasureStarts(state, false);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstStartToFirstFrame(benchmark::State& state) {
    MeasureStarts(state, true);
}
BENCHMARK(BM_FirstStartToFirstFrame)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
