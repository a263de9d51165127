#pragma once

// Which of SDL's renderers draws the window. SDL's GL renderer is the one to use on a graphics
// card; but where the GL is itself a software rasteriser (Mesa's llvmpipe in a virtual machine
// or on a virtual display) its driver alone costs some 90 MB and draws no faster than SDL's
// own software renderer, which needs no GL at all. To tell the two apart without loading the
// GL driver into the game, a short-lived child of the game's own program asks the GL for its
// name and exits.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Window;

namespace pomora {

class Log;
enum class RendererKind;

// The hidden first argument that turns the program into the probe child.
inline constexpr std::string_view kGlProbeFlag = "--gl-probe";

// The probe child's whole run: a hidden 1x1 window with SDL's accelerated renderer, then the
// GL's renderer string on standard output. Never returns; exits 0 when it printed the name.
[[noreturn]] void RunGlProbe();

// Whether a GL renderer string names a rasteriser that draws on the CPU.
bool IsSoftwareGl(std::string_view glRenderer);

// How long the probe may take before the game stops waiting for it and draws in software.
inline constexpr std::chrono::milliseconds kGlProbeTimeout{3000};

// The probe seen from the game: started by the constructor, so it runs while the game starts
// up (and draws its first frames); the destructor kills a child that is still running.
class GlProbe {
public:
    enum class Outcome { Answered, Failed, TimedOut };
    struct Answer {
        Outcome outcome = Outcome::Failed;
        std::string glRenderer;  // when answered
    };

    // Runs `program kGlProbeFlag` with the game's environment.
    explicit GlProbe(const std::string& program = "/proc/self/exe");
    ~GlProbe();
    GlProbe(const GlProbe&) = delete;
    GlProbe& operator=(const GlProbe&) = delete;

    // The child's answer; a child still running `timeout` after the start is killed and counts
    // as TimedOut, one that exits without a name (no GL, a crash) as Failed. Once only.
    Answer Wait(std::chrono::milliseconds timeout);
    // The same answer without waiting: none while the child is still within `timeout` and has
    // not finished. Once only, like Wait.
    std::optional<Answer> Poll(std::chrono::milliseconds timeout);

private:
    std::optional<Answer> Look(std::chrono::milliseconds timeout, bool block);
    Answer Finish(bool exited, int status);

    pid_t _pid = -1;
    int _out = -1;
    std::string _said;
    std::chrono::steady_clock::time_point _start;
};

// The probe's answer is the same at every start on the same display with the same GL, so it is
// kept in the data folder beside what decided it: the environment that picks the display and
// the GL driver, the program itself and the installed libraries (a driver installed or
// updated changes their folders). The game then probes only when one of those changed.
std::string GlMemoKey(const std::filesystem::path& program = "/proc/self/exe");
// The answer kept under `key` (Answered, or Failed: no GL), or none.
std::optional<GlProbe::Answer> RecallGlAnswer(const std::filesystem::path& dataDir,
                                              const std::string& key);
// Keeps an Answered or Failed answer; a TimedOut one says nothing lasting and is not kept.
void RememberGlAnswer(const std::filesystem::path& dataDir, const std::string& key,
                      const GlProbe::Answer& answer);

// Whether `auto` draws with GL after this answer: only on a GL that is not drawn by the CPU.
bool AutoWantsGl(const GlProbe::Answer& answer);

// Makes the window's renderer as `kind` asks. Auto goes by `known` when given, else draws in
// software (the caller may change to GL when a probe answers; see WindowRenderer.h).
// Writes one line to `log` only when the choice is not what a player would expect: GL asked
// for and not there. Null when nothing can draw.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, RendererKind kind, bool vsync, Log& log,
                                   const std::optional<GlProbe::Answer>& known = std::nullopt);

}  // namespace pomora
