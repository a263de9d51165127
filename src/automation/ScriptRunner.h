#pragma once

// The automation driver's script: one JSON object per line (see docs/automation.md). Each
// line is checked whole before anything of it is applied; an unknown op, an unknown widget
// or a malformed line prints an error line and ends the script with status 2.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace pomora {

class HeadlessHost;

class ScriptRunner {
public:
    ScriptRunner(HeadlessHost& host, std::ostream& out) : _host(host), _out(out) {}

    // Renders the scene to a PNG; returns an error text, or nothing on success.
    using ScreenshotFn = std::function<std::optional<std::string>(const std::string& file)>;
    void SetScreenshot(ScreenshotFn fn) { _screenshot = std::move(fn); }

    // Runs one line; false when it failed (the error line is printed).
    bool RunLine(std::string_view line);
    // Runs every line as it arrives; returns the exit status (0, or 2 after an error).
    int Run(std::istream& in);

private:
    void Print(const std::string& line);
    bool Fail(const std::string& message);

    HeadlessHost& _host;
    std::ostream& _out;
    ScreenshotFn _screenshot;
    size_t _lineNumber = 0;
};

}  // namespace pomora
