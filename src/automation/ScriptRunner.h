#pragma once

// The automation driver's script: one JSON object per line (see docs/automation.md). Each
// line is checked whole before anything of it is applied; an unknown op, an unknown widget
// or a malformed line prints an error line and ends the script with status 2.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Math.h"

namespace pomora {

class HeadlessHost;

// One line of a script, checked but not yet applied.
struct ScriptOp {
    std::string op;
    double seconds = 0;    // advance
    int64_t n = 0;         // frames
    int64_t value = 0;     // set_wall_ms
    Vec2 point;            // press, move, release
    std::string widget;    // tap
    std::string from, to;  // drag
    std::string file;      // screenshot
    double timeout = 0;    // settle
    std::string nextAd;    // sdk
    std::string under;     // hierarchy; empty: the whole scene
};

class ScriptRunner {
public:
    // What a line holds: nothing (a blank line), an op, or the error that stops the script.
    using Parsed = std::variant<std::monostate, ScriptOp, std::string>;
    // Reads one line without touching any game.
    static Parsed ParseLine(std::string_view line);

    ScriptRunner(HeadlessHost& host, std::ostream& out) : _host(host), _out(out) {}

    // Renders the scene to a PNG; returns an error text, or nothing on success.
    using ScreenshotFn = std::function<std::optional<std::string>(const std::string& file)>;
    void SetScreenshot(ScreenshotFn fn) { _screenshot = std::move(fn); }

    // Runs one line; false when it failed (the error line is printed).
    bool RunLine(std::string_view line);
    // Runs every line as it arrives; returns the exit status (0, or 2 after an error).
    int Run(std::istream& in);

private:
    bool Execute(const ScriptOp& op);
    void Print(const std::string& line);
    bool Fail(const std::string& message);

    HeadlessHost& _host;
    std::ostream& _out;
    ScreenshotFn _screenshot;
    size_t _lineNumber = 0;
};

}  // namespace pomora
