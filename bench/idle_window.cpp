// What the open window costs the person who runs the game while nobody touches it: the real
// window on a virtual X display (Xvfb, whose only GL is Mesa's software one), the home screen
// after the first-time steps with three fruits on the board, sound off. After the window settles
// it prints the share of one core the game used over the measured seconds (user + system time
// of all its threads, from /proc/PID/stat), its peak resident memory (VmHWM) and how many
// pictures a second it put on the screen, beside the goals; then the same with a dialog open
// over the home screen. Each line names the SDL renderer the game got.
//
//   idle_window [--seconds 15] [--settle 5] [--screen 1280x1600] [--window WxH]
//               [--renderers auto[,gl][,software]]
//
// By default it measures what the game does by itself (`--renderer auto`); other renderers may
// be listed for comparison. Before each it measures a bare window of the same size with the
// same renderer drawing one picture: under Mesa's software GL that alone is about 100 MB (the
// LLVM that compiles its shaders), so the game's own share is the difference. The short-lived
// child that asks which GL there is (auto) is a process of its own and counts in neither.
//
// Not a test: it needs Xvfb on PATH and takes about a minute. The game runs in a child process
// made by fork() before anything starts a thread, through the same window loop as the program.

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameWorld.h"
#include "desktop/DesktopSettings.h"
#include "desktop/RendererChoice.h"
#include "desktop/WindowLoop.h"
#include "dialogs/DialogException.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "support/ChildProcess.h"
#include "support/SaveFile.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr double kCpuGoalPercent = 25;
constexpr double kRssGoalMb = 50;

struct Options {
    int seconds = 15;
    int settle = 5;
    std::string screen = "1280x1600";
    std::string window;  // empty: the size the game picks for the display
    std::vector<std::string> renderers = {"auto"};
};

// Written by the game's process, read by the benchmark: lives in memory both share.
struct Shared {
    std::atomic<uint64_t> presented{0};
    std::atomic<bool> openDialog{false};
    std::atomic<bool> dialogOpen{false};
    char renderer[32] = {};  // SDL's name of the renderer the window got
};

// Peak memory of a bare window with SDL's renderer drawing a picture: what SDL and the renderer
// (for GL, its driver) cost before the game draws anything of its own.
struct Baseline {
    std::atomic<double> peakRssMb{0};
    char renderer[32] = {};
};

void CopyName(const std::string& name, char (&to)[32]) {
    std::snprintf(to, sizeof to, "%s", name.c_str());
}

struct Measure {
    double cpuPercent = 0;
    double peakRssMb = 0;
    double framesPerSecond = 0;
    size_t terminalLines = 0;
    std::string renderer;
};

// The first window of the home screen comes after the loading screen; the home screen stamps
// the time online into the store every second.
bool HomeIsUp(const std::filesystem::path& storeFile) {
    if (!std::filesystem::exists(storeFile)) return false;
    try {
        return pomora::test::ReadSaveFile(storeFile).count("on_line_time_timestamp") > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// user + system time of every thread of `pid`, in seconds.
std::optional<double> CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> f;
    for (std::string w; fields >> w;)
        f.push_back(w);
    // After the name: state is field 3, utime field 14, stime field 15.
    if (f.size() < 13) return std::nullopt;
    double ticks = std::stod(f[11]) + std::stod(f[12]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double PeakRssMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

size_t CountLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

// The game's process: the program's own window loop, with a hook that counts the presented
// pictures and opens the error dialog when asked.
[[noreturn]] void RunGame(const Options& options, const std::string& renderer,
                          const std::filesystem::path& dataDir, const std::string& display,
                          const std::filesystem::path& terminal, Shared& shared) {
    int fd = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    std::vector<std::string> args = {
        "--data-dir", dataDir.string(),    "--mode",     "editor", "--mute",
        "--assets",   POMORA_BENCH_ASSETS, "--renderer", renderer};
    if (!options.window.empty()) {
        args.emplace_back("--window");
        args.push_back(options.window);
    }
    pomora::DesktopSettings settings;
    std::string error;
    auto env = [](const char* name) -> const char* { return std::getenv(name); };
    if (pomora::ParseDesktopSettings(args, env, POMORA_BENCH_ASSETS, settings, error) !=
        pomora::SettingsOutcome::Run) {
        std::cerr << "idle_window: " << error << "\n";
        std::_Exit(1);
    }
    pomora::WindowLoopHooks hooks;
    hooks.rendererChosen = [&shared](const std::string& name) { CopyName(name, shared.renderer); };
    hooks.afterFrame = [&shared](pomora::GameWorld& world, bool presented) {
        if (presented) shared.presented.fetch_add(1);
        if (shared.openDialog.load() && !shared.dialogOpen.load()) {
            if (auto* dialog = world.Find<pomora::DialogException>()) {
                dialog->Show(
                    "网络请求失败，请检查网络后重试", [] {}, [] {});
                shared.dialogOpen.store(true);
            }
        }
    };
    int status = pomora::RunWindowLoop(settings, SteadyClock::now(), std::cerr, hooks);
    std::cerr.flush();
    std::_Exit(status);
}

double OwnPeakRssMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// A window of the game's size with the renderer the game would choose (vsync on), drawing a
// picture and a rectangle for a second.
[[noreturn]] void RunBareWindow(const Options& options, pomora::RendererKind kind,
                                const std::string& display, Baseline& baseline) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(1);
    pomora::WindowSize size = pomora::FittingWindowSize();
    if (!options.window.empty())
        std::sscanf(options.window.c_str(), "%dx%d", &size.width, &size.height);
    std::optional<pomora::GlProbe> probe;
    if (kind == pomora::RendererKind::Auto) probe.emplace();
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                         size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    pomora::Log quiet;
    SDL_Renderer* renderer =
        pomora::CreateWindowRenderer(window, kind, true, probe ? &*probe : nullptr, quiet);
    probe.reset();
    if (renderer == nullptr) std::_Exit(1);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) CopyName(info.name, baseline.renderer);
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < 60; ++i) {
        SDL_RenderClear(renderer);
        SDL_Rect at{i, i, 100, 100};
        SDL_RenderCopy(renderer, picture, nullptr, &at);
        SDL_RenderFillRect(renderer, &at);
        SDL_RenderPresent(renderer);
    }
    baseline.peakRssMb.store(OwnPeakRssMb());
    std::_Exit(0);
}

// The bare window's peak memory and the renderer it got.
std::pair<double, std::string> MeasureBareWindow(const Options& options, pomora::RendererKind kind,
                                                 const std::string& display) {
    void* memory =
        mmap(nullptr, sizeof(Baseline), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return {0, ""};
    auto* baseline = new (memory) Baseline;
    std::cout.flush();
    pid_t pid = fork();
    if (pid == 0) RunBareWindow(options, kind, display, *baseline);
    int status = 0;
    waitpid(pid, &status, 0);
    std::pair<double, std::string> result{baseline->peakRssMb.load(), baseline->renderer};
    baseline->~Baseline();
    munmap(memory, sizeof(Baseline));
    return result;
}

bool WaitFor(pid_t pid, std::chrono::milliseconds timeout, int& status) {
    auto end = SteadyClock::now() + timeout;
    while (SteadyClock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::optional<Measure> MeasureCase(const Options& options, const std::string& renderer,
                                   bool withDialog, const std::filesystem::path& dir,
                                   const std::string& display, std::string& error) {
    std::filesystem::path dataDir = dir / (renderer + (withDialog ? "-data-dialog" : "-data-home"));
    std::filesystem::create_directories(dataDir);
    std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all);
    std::filesystem::path storeFile = dataDir / "prefs.sqlite3";
    {
        pomora::PreferenceStore store(pomora::OpenSqlitePreferences(storeFile.string()));
        store.SetInt("_guide_1", 1);
        store.SetInt("_guide_3", 1);
        store.SetInt("game_item_level0", 1);
        store.SetInt("game_item_level1", 2);
        store.SetInt("game_item_level2", 3);
        store.Save();
    }
    std::filesystem::path terminal = dir / (renderer + (withDialog ? "-dialog.log" : "-home.log"));

    void* memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        error = "mmap failed";
        return std::nullopt;
    }
    auto* shared = new (memory) Shared;
    std::cout.flush();
    std::cerr.flush();
    pid_t pid = fork();
    if (pid == 0) RunGame(options, renderer, dataDir, display, terminal, *shared);

    std::optional<Measure> result;
    int status = 0;
    bool ended = false;
    auto fail = [&](const std::string& why) {
        std::ifstream log(terminal);
        std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        error = why + "; the game said:\n" + said;
    };
    auto deadline = SteadyClock::now() + 90s;
    bool up = false;
    while (!up && SteadyClock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        up = HomeIsUp(storeFile);
        if (!up) std::this_thread::sleep_for(200ms);
    }
    if (!up) {
        fail(ended ? "the game ended before its home screen" : "the home screen never came up");
    } else {
        if (withDialog) shared->openDialog.store(true);
        std::this_thread::sleep_for(std::chrono::seconds(options.settle));
        if (withDialog && !shared->dialogOpen.load()) {
            fail("the dialog did not open");
        } else {
            auto cpu0 = CpuSeconds(pid);
            uint64_t frames0 = shared->presented.load();
            auto t0 = SteadyClock::now();
            std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
            auto cpu1 = CpuSeconds(pid);
            uint64_t frames1 = shared->presented.load();
            double wall = std::chrono::duration<double>(SteadyClock::now() - t0).count();
            if (!cpu0 || !cpu1) {
                fail("cannot read the game's CPU time");
            } else {
                Measure m;
                m.cpuPercent = 100.0 * (*cpu1 - *cpu0) / wall;
                m.peakRssMb = PeakRssMb(pid);
                m.framesPerSecond = static_cast<double>(frames1 - frames0) / wall;
                m.renderer = shared->renderer;
                result = m;
            }
        }
    }
    if (!ended) {
        kill(pid, SIGTERM);
        if (!WaitFor(pid, 20s, status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            if (result) {
                result.reset();
                fail("the game did not end on SIGTERM");
            }
        }
    }
    if (result) result->terminalLines = CountLines(terminal);
    shared->~Shared();
    munmap(memory, sizeof(Shared));
    return result;
}

// `figure` lines for bench/run, named by the renderer asked for and the case.
void PrintFigures(const std::string& renderer, const char* which, const Measure& m) {
    std::printf("figure idle_window_%s_%s_cpu_percent %.2f %%\n", renderer.c_str(), which,
                m.cpuPercent);
    std::printf("figure idle_window_%s_%s_peak_rss_mb %.1f MB\n", renderer.c_str(), which,
                m.peakRssMb);
    std::printf("figure idle_window_%s_%s_frames_per_s %.2f frames/s\n", renderer.c_str(), which,
                m.framesPerSecond);
}

void Print(const char* name, const Measure& m, double bare) {
    bool cpuOk = m.cpuPercent <= kCpuGoalPercent;
    bool rssOk = m.peakRssMb <= kRssGoalMb;
    std::printf(
        "%-16s %-9s %7.1f %% (goal <= %.0f %%: %-6s) %7.1f MB (goal <= %.0f MB: %-6s) "
        "%+6.1f MB over the bare window  %5.1f frames/s  %zu terminal lines\n",
        name, m.renderer.c_str(), m.cpuPercent, kCpuGoalPercent, cpuOk ? "met" : "MISSED",
        m.peakRssMb, kRssGoalMb, rssOk ? "met" : "MISSED", m.peakRssMb - bare, m.framesPerSecond,
        m.terminalLines);
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) return false;
        std::string value = argv[++i];
        if (flag == "--seconds") {
            o.seconds = std::atoi(value.c_str());
        } else if (flag == "--settle") {
            o.settle = std::atoi(value.c_str());
        } else if (flag == "--screen") {
            o.screen = value;
        } else if (flag == "--window") {
            o.window = value;
        } else if (flag == "--renderers") {
            o.renderers.clear();
            std::istringstream list(value);
            for (std::string r; std::getline(list, r, ',');) {
                if (r != "auto" && r != "gl" && r != "software") return false;
                o.renderers.push_back(r);
            }
        } else {
            return false;
        }
    }
    return o.seconds > 0 && o.settle >= 0 && !o.renderers.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // The game asks its own program which GL there is; here that program is this one.
    if (argc > 1 && argv[1] == pomora::kGlProbeFlag) pomora::RunGlProbe();
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: idle_window [--seconds 15] [--settle 5] [--screen 1280x1600] "
                     "[--window WxH] [--renderers auto,gl,software]\n";
        return 2;
    }
    char pattern[] = "/tmp/pomora-idle-window-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("idle_window: mkdtemp");
        return 1;
    }
    std::filesystem::path dir = pattern;
    std::unique_ptr<pomora::test::ChildProcess> xvfb;
    std::string display = pomora::test::StartXvfb(xvfb, dir, options.screen);
    if (display.empty()) {
        std::cerr << "idle_window: Xvfb did not start (Debian: apt-get install xvfb)\n";
        xvfb.reset();
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::printf(
        "idle window: Xvfb %s (Mesa software GL), sound off, %d s measured after %d s "
        "of settling\n",
        options.screen.c_str(), options.seconds, options.settle);
    int exitCode = 0;
    for (const std::string& renderer : options.renderers) {
        std::printf("--renderer %s\n", renderer.c_str());
        pomora::RendererKind kind = renderer == "gl"         ? pomora::RendererKind::Gl
                                    : renderer == "software" ? pomora::RendererKind::Software
                                                             : pomora::RendererKind::Auto;
        auto [bare, bareRenderer] = MeasureBareWindow(options, kind, display);
        std::printf("%-16s %-9s %34s %7.1f MB (SDL and this renderer alone)\n", "bare window",
                    bareRenderer.c_str(), "", bare);
        std::printf("figure idle_window_%s_bare_peak_rss_mb %.1f MB\n", renderer.c_str(), bare);
        for (bool withDialog : {false, true}) {
            std::string error;
            auto m = MeasureCase(options, renderer, withDialog, dir, display, error);
            const char* name = withDialog ? "home + dialog" : "home screen";
            if (m) {
                Print(name, *m, bare);
                PrintFigures(renderer, withDialog ? "dialog" : "home", *m);
            } else {
                std::printf("%-16s failed: %s\n", name, error.c_str());
                exitCode = 1;
            }
            std::fflush(stdout);
        }
    }
    xvfb.reset();  // before its output files go with the folder
    std::filesystem::remove_all(dir);
    return exitCode;
}
