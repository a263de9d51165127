#pragma once

// The windowed game: the real clock, the SQLite store in the data folder, sound, fonts, the
// window and the renderer it draws with (RendererChoice.h), and the frame loop: events, one
// Tick of the measured frame time, drawing what changed (a frame in which nothing on the screen
// changed presents nothing), then a sleep until the next frame, at most 60 a second with vsync
// or without.

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

namespace pomora {

struct DesktopSettings;
struct WindowSize;
class GameWorld;

// Ways in for the benchmarks that measure the real window.
struct WindowLoopHooks {
    // Runs after every frame's Tick; `presented` says whether the frame put a new picture on
    // the screen.
    std::function<void(GameWorld& world, bool presented)> afterFrame;
    // Runs once, with the name of SDL's renderer the window got ("opengl", "software").
    std::function<void(const std::string& renderer)> rendererChosen;
};

// The window's size when none is asked for: the design's shape at most 90% of the display's
// usable height (and width). Needs SDL's video started.
WindowSize FittingWindowSize();

// Runs until the window closes, SIGINT or SIGTERM arrives, or the game asks to quit; then
// saves the store. Returns the exit status: 0, or 1 when the game cannot start (the reason
// goes to `err`). `processStart` is when main() began, for the start-up report.
int RunWindowLoop(const DesktopSettings& settings,
                  std::chrono::steady_clock::time_point processStart, std::ostream& err,
                  const WindowLoopHooks& hooks = {});

}  // namespace pomora
