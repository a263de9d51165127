// Needs the renderer's SDL; a build without it has only the headless program.
#ifdef POMORA_HAS_RENDER

#include "desktop/RendererChoice.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "desktop/DesktopSettings.h"
#include "platform/Log.h"

// Finds out whether the machine's GL is worth drawing with, and makes the window's renderer
// accordingly. GlProbe runs the program again as a child, RunGlProbe prints the GL's name there,
// and the parent collects it through a pipe, either waiting or a look at a time. The answer can be
// kept in a small file under a key built from the environment and file stamps.
// CreateWindowRenderer weighs a known answer and falls back to software drawing.
extern char** environ;

namespace pomora {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's GL_RENDERER

// The window surface of SDL's software renderer, over shared memory with the X server: without
// the hint SDL would make that surface a texture of a GL renderer, GL driver and all.
SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window, bool vsync) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_RENDERER_SOFTWARE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // Picked by name, since index -1 leaves the choice to SDL, which may follow its render driver
    // hint to another renderer.
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0)
            return SDL_CreateRenderer(window, i, flags);
    }
    return SDL_CreateRenderer(window, -1, flags);
}

SDL_Renderer* CreateGlRenderer(SDL_Window* window, bool vsync) {
    return SDL_CreateRenderer(window, -1,
                              SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
}

// The milliseconds left until `end`, never negative.
int MillisLeft(Clock::time_point end) {
    // The cast rounds down, so with 0.9 ms left this gives 0, which Look takes as the deadline
    // reached.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

void RunGlProbe() {
    // _Exit throughout: tearing the GL driver down would only cost the game time.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(1);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (window == nullptr) std::_Exit(1);
    SDL_Renderer* renderer = CreateGlRenderer(window, false);
    SDL_RendererInfo info;
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::strncmp(info.name, "opengl", 6) != 0)  // opengl, opengles2, opengles
        std::_Exit(1);
    using GetString = const unsigned char* (*)(unsigned);
    // glGetString needs a current GL context, which creating the renderer has just provided.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) std::_Exit(1);
    std::printf("%s\n", reinterpret_cast<const char*>(name));
    // _Exit does not flush stdio, and output to a pipe is buffered, so without this the name would
    // be lost.
    std::fflush(stdout);
    std::_Exit(0);
}

bool IsSoftwareGl(std::string_view glRenderer) {
    // Mesa's rasterisers; "Software Rasterizer" is its classic one's name.
    for (std::string_view rasteriser :
         {"llvmpipe", "softpipe", "swrast", "SWR", "Software Rasterizer"}) {
        if (glRenderer.find(rasteriser) != std::string_view::npos) return true;
    }
    return false;
}

// The clock starts before the child does, so the timeout covers the spawn too. When the pipe or
// the spawn fails, _pid stays -1 and the first look answers Failed.
GlProbe::GlProbe(const std::string& program) : _start(Clock::now()) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its
    // standard output does not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::string path = program;
    std::string flag(kGlProbeFlag);
    std::array<char*, 3> argv = {path.data(), flag.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The GL driver's own complaints are not the player's business.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read in Look would never see the end of the
    // output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    _pid = pid;
    _out = fds[0];
}

GlProbe::~GlProbe() {
    if (_out >= 0) close(_out);
    if (_pid > 0) {
        // Finish sets _pid to -1, so this meets only a child not yet reaped; waitpid keeps it from
        // staying a zombie.
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
}

GlProbe::Answer GlProbe::Wait(std::chrono::milliseconds timeout) {
    return *Look(timeout, true);
}

std::optional<GlProbe::Answer> GlProbe::Poll(std::chrono::milliseconds timeout) {
    return Look(timeout, false);
}

// Works in two stages, first reading the pipe to its end, then reaping the child. Progress stays
// in _said and _out, so a later Poll goes on where the last one stopped. The deadline counts from
// the start of the probe, not from this call.
std::optional<GlProbe::Answer> GlProbe::Look(std::chrono::milliseconds timeout, bool block) {
    if (_pid <= 0) return Answer{};
    const Clock::time_point end = _start + timeout;
    while (_out >= 0) {
        pollfd p{_out, POLLIN, 0};
        int ready = poll(&p, 1, block ? MillisLeft(end) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Finish(false, 0);
        if (ready == 0) {
            // Checked before the return below, so that polling alone also ends a late child: with
            // a timeout of 3000 ms, a look at 3001 ms that finds no output kills it.
            if (MillisLeft(end) == 0) return Finish(false, 0);
            if (!block) return std::nullopt;
            continue;
        }
        char buffer[256];
        ssize_t n = read(_out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(_out);
            _out = -1;
        } else if (_said.size() < 4096) {
            // Output past 4096 bytes is still read but dropped, so the child cannot block on a
            // full pipe. With 4095 held, one more read of 256 makes 4351, the most kept.
            _said.append(buffer, static_cast<size_t>(n));
        }
    }
    // Its output closes as it exits; give the exit itself the time that is left.
    for (;;) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) return Finish(true, status);
        if (MillisLeft(end) == 0) return Finish(false, 0);
        if (!block) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The answer of a child that exited with `status`, or of one that is killed now.
GlProbe::Answer GlProbe::Finish(bool exited, int status) {
    if (_out >= 0) close(_out);
    _out = -1;
    Answer answer;
    if (!exited) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
        answer.outcome = Outcome::TimedOut;
        return answer;
    }
    // The child is reaped, so its number may go to another process; forgetting it keeps the
    // destructor from killing that one.
    _pid = -1;
    // Without a newline, find gives npos and the whole text is taken. A crash or a nonzero exit
    // leaves the answer at its default, Failed.
    std::string name = _said.substr(0, _said.find('\n'));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !name.empty()) {
        answer.outcome = Outcome::Answered;
        answer.glRenderer = std::move(name);
    }
    return answer;
}

namespace {

constexpr const char* kMemoFile = "gl-renderer";

// What a file or folder is now: its size and the time it last changed, or "-" when missing.
std::string Stamp(const std::filesystem::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

std::string GlMemoKey(const std::filesystem::path& program) {
    std::string key;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SDL_VIDEODRIVER",
                             "SDL_RENDER_DRIVER", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER",
                             "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME",
                             "DRI_PRIME", "__NV_PRIME_RENDER_OFFLOAD", "LD_LIBRARY_PATH"}) {
        const char* value = std::getenv(name);
        key += std::string(name) + "=" + (value != nullptr ? value : "") + ";";
    }
    std::error_code ignored;
    std::filesystem::path self = std::filesystem::canonical(program, ignored);
    key += "program=" + Stamp(self) + ";";
    for (const char* folder :
         {"/usr/lib", "/usr/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu/dri",
          "/usr/lib/aarch64-linux-gnu", "/usr/lib/aarch64-linux-gnu/dri", "/dev/dri"})
        key += std::string(folder) + "=" + Stamp(folder) + ";";
    return key;
}

std::optional<GlProbe::Answer> RecallGlAnswer(const std::filesystem::path& dataDir,
                                              const std::string& key) {
    std::ifstream in(dataDir / kMemoFile);
    std::string keptKey, outcome, name;
    if (!std::getline(in, keptKey) || keptKey != key || !std::getline(in, outcome))
        return std::nullopt;
    // A failed answer is kept with an empty name, so only the answered case below insists on one;
    // an unknown outcome counts as no memo.
    std::getline(in, name);
    GlProbe::Answer answer;
    if (outcome == "answered" && !name.empty()) {
        answer.outcome = GlProbe::Outcome::Answered;
        answer.glRenderer = name;
    } else if (outcome != "failed") {
        return std::nullopt;
    }
    return answer;
}

void RememberGlAnswer(const std::filesystem::path& dataDir, const std::string& key,
                      const GlProbe::Answer& answer) {
    if (answer.outcome == GlProbe::Outcome::TimedOut) return;
    // Written aside and moved over, so a reader never sees half of it.
    std::filesystem::path file = dataDir / kMemoFile;
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << key << "\n"
            << (answer.outcome == GlProbe::Outcome::Answered ? "answered" : "failed") << "\n"
            << answer.glRenderer << "\n";
        // When the write fails, as on a full disk, the old memo stays; the block's end closes the
        // file before the rename.
        if (!out.flush()) return;
    }
    std::error_code ignored;
    std::filesystem::rename(part, file, ignored);
}

bool AutoWantsGl(const GlProbe::Answer& answer) {
    return answer.outcome == GlProbe::Outcome::Answered && !IsSoftwareGl(answer.glRenderer);
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, RendererKind kind, bool vsync, Log& log,
                                   const std::optional<GlProbe::Answer>& known) {
    if (kind == RendererKind::Gl) {
        if (SDL_Renderer* gl = CreateGlRenderer(window, vsync)) return gl;
        log.Write(std::string("renderer: no GL renderer (") + SDL_GetError() +
                  "): drawing in software");
        return CreateSoftwareRenderer(window, vsync);
    }
    if (kind == RendererKind::Auto && known && AutoWantsGl(*known)) {
        // A remembered answer may no longer hold; if GL fails now, Auto goes on to software
        // without a log line.
        if (SDL_Renderer* gl = CreateGlRenderer(window, vsync)) return gl;
    }
    return CreateSoftwareRenderer(window, vsync);
}

}  // namespace pomora

#endif  // POMORA_HAS_RENDER
