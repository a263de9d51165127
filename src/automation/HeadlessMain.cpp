/*
 * Turns the command line of a windowless run into HeadlessOptions, then gives a host and a script
 * runner the script from a file or from standard input. Flags are checked one by one as they are
 * read, and the first bad one ends the run with status 1 before a host is built. The script source
 * is opened after that, and the game starts last. An exception thrown from then on is caught in
 * one place and reported twice, as a JSON line on `out` for the program that reads the answers and
 * as plain text on `err`.
 */
#include "automation/HeadlessMain.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "automation/HeadlessHost.h"
#include "platform/Clock.h"
#include "platform/Json.h"

namespace pomora {

namespace {

constexpr const char* kUsage =
    "usage: pomora --headless [--data-dir DIR] --script FILE|- [--mode editor|device] [--seed N]\n"
    "                         [--start-wall-ms N] [--utc-offset +08:00] [--prefs FILE.json] "
    "[--assets DIR]\n"
    "                         [--sdk editor|simulated] [--backend URL] [--wechat-origin URL]\n"
    "                         [--payload-key-file FILE] [--ca-file FILE]\n";

// Passes only when from_chars used up the whole text, so "12x", " 12" and "+12" are refused, and
// so is a number too large for T. `out` can be overwritten even on false: "12x" stores 12 before
// the leftover "x" is noticed.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

// Entries are stored as they pass, so a false return can leave `prefs` holding those checked
// before the bad one. A key that is already present is overwritten, which lets a second --prefs
// file add to the first.
bool LoadPrefs(const std::string& file, std::map<std::string, PreferenceValue>& prefs,
               std::string& error) {
    std::error_code ec;
    // On some systems a folder opens like a file and fails only when read, so it gets a message of
    // its own. With the error_code form a missing path does not throw; it counts as no folder and
    // fails at the open below.
    if (std::filesystem::is_directory(file, ec)) {
        error = "--prefs names a folder, not a file: " + file;
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file sets the fail bit on `text`, not on `in`, so it gets past this check and is
    // left to the parser to judge.
    if (!in || in.bad()) {
        error = "cannot read " + file;
        return false;
    }
    std::string why;
    Json json = JsonUtils::TryParse(text.str(), &why);
    if (json.is_discarded()) {
        error = file + ": " + why;
        return false;
    }
    if (!json.is_object()) {
        error = file + ": needs a JSON object of keys and values";
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        // Compared in 64 bits before it is narrowed: 2147483647 is kept, 2147483648 is refused.
        // 1.0 is refused too, since the parser stores it as a floating-point number.
        if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
            value.get<int64_t>() <= INT32_MAX) {
            prefs[key] = value.get<int32_t>();
        } else if (value.is_string()) {
            prefs[key] = value.get<std::string>();
        } else {
            error = file + ": \"" + key + "\" must be a 32-bit integer or a string";
            return false;
        }
    }
    return true;
}

// `minutes` is written only after every check has passed, so a refused text leaves the caller's
// value as it was.
bool ParseUtcOffset(const std::string& text, int32_t& minutes) {
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return false;
    int hours = 0, mins = 0;
    if (!ParseNumber(text.substr(1, 2), hours) || !ParseNumber(text.substr(4, 2), mins))
        return false;
    if (hours > 14 || mins > 59) return false;
    // The sign covers hours and minutes together: "-05:30" gives (5 * 60 + 30) * -1 = -330, where
    // signing the hours alone would give -270.
    minutes = (hours * 60 + mins) * (text[0] == '-' ? -1 : 1);
    return true;
}

int RunHeadless(const std::vector<std::string>& args, std::istream& stdinStream, std::ostream& out,
                std::ostream& err, const std::string& defaultAssets,
                const std::function<ScriptRunner::ScreenshotFn(HeadlessHost&)>& screenshots) {
    HeadlessOptions options;
    options.assets = defaultAssets;
    options.forgetDumped = true;
    // The machine's own time is the default, so two runs start at different moments unless
    // --start-wall-ms fixes it.
    options.startWallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    std::string script;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Steps `i` past the value so that the loop does not read it as the next flag. The value
        // is not looked at: in "--script --mode" the script's name is "--mode".
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        const std::string* v = nullptr;
        auto bad = [&](const std::string& why) {
            err << "pomora --headless: " << why << "\n" << kUsage;
            return 1;
        };
        // A flag in this set has a non-null `v` by the time its branch runs. A new flag that takes
        // a value must be added here as well as to the chain below, or its branch would
        // dereference null. A flag in neither place ends at "unknown flag".
        static const std::set<std::string> kValued = {
            "--data-dir",      "--script",     "--mode",          "--seed",
            "--start-wall-ms", "--utc-offset", "--prefs",         "--assets",
            "--sdk",           "--backend",    "--wechat-origin", "--payload-key-file",
            "--ca-file"};
        if (kValued.count(flag) != 0) {
            v = value();
            if (v == nullptr) return bad(flag + " needs a value");
        }
        if (flag == "--data-dir") {
            // An empty name would be the current folder, which nobody asked for.
            if (v->empty()) return bad("--data-dir needs a folder");
            options.dataDir = *v;
        } else if (flag == "--script") {
            script = *v;
        } else if (flag == "--mode") {
            if (*v == "editor")
                options.mode = RunMode::Editor;
            else if (*v == "device")
                options.mode = RunMode::Device;
            else
                return bad("--mode is editor or device");
        } else if (flag == "--seed") {
            // The seed is unsigned, so "-1" does not parse and is refused rather than wrapped.
            if (!ParseNumber(*v, options.seed)) return bad("--seed needs a whole number");
        } else if (flag == "--start-wall-ms") {
            if (!ParseNumber(*v, options.startWallMs) ||
                !VirtualClock::HoldsWallMs(options.startWallMs))
                return bad(
                    "--start-wall-ms needs a whole number of Unix milliseconds within the "
                    "years 1 to 9999");
        } else if (flag == "--utc-offset") {
            if (!ParseUtcOffset(*v, options.utcOffsetMinutes))
                return bad("--utc-offset looks like +08:00");
        } else if (flag == "--prefs") {
            std::string error;
            if (!LoadPrefs(*v, options.prefs, error)) return bad(error);
        } else if (flag == "--assets") {
            options.assets = *v;
        } else if (flag == "--sdk") {
            if (*v == "editor")
                options.settings.sdk = SdkKind::Editor;
            else if (*v == "simulated")
                options.settings.sdk = SdkKind::Simulated;
            else
                return bad("--sdk is editor or simulated");
        } else if (flag == "--backend" || flag == "--wechat-origin") {
            std::string& target =
                flag == "--backend" ? options.settings.backendUrl : options.settings.weChatOrigin;
            if (auto error = ApplyOrigin(*v, target, flag.c_str()); !error.empty())
                return bad(error);
        } else if (flag == "--payload-key-file") {
            std::string warning;
            if (auto error = ReadPayloadKeyFile(*v, options.settings.payloadKey, &warning);
                !error.empty())
                return bad(error);
            // A warning is printed but does not stop the run; only a non-empty error does.
            if (!warning.empty()) err << "pomora --headless: warning: " << warning << "\n";
        } else if (flag == "--ca-file") {
            if (auto error = ApplyCaFile(*v, options.settings.caFile, "--ca-file"); !error.empty())
                return bad(error);
        } else {
            return bad("unknown flag " + flag);
        }
    }
    // Tested after the loop because flags may come in any order. An empty name counts as missing
    // too.
    if (script.empty()) {
        err << "pomora --headless: --script is required\n" << kUsage;
        return 1;
    }
    // Declared outside the block that opens it, because `in` points at it until the script has
    // run.
    std::ifstream file;
    std::istream* in = &stdinStream;
    if (script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(script, ec)) {
            err << "pomora --headless: --script names a folder, not a file: " << script << "\n";
            return 1;
        }
        file.open(script);
        if (!file) {
            err << "pomora --headless: cannot read " << script << "\n";
            return 1;
        }
        in = &file;
    }

    try {
        // The runner keeps a reference to the host, so the host is declared first and destroyed
        // last.
        HeadlessHost host(options);
        host.Start();
        ScriptRunner runner(host, out);
        // Without a maker the runner has no screenshot function, and the screenshot op then fails
        // with a message of its own.
        if (screenshots) runner.SetScreenshot(screenshots(host));
        return runner.Run(*in);
    } catch (const std::exception& e) {
        Json error = Json::object();
        error["error"] = e.what();
        // The replace handler writes U+FFFD for bytes that are not valid UTF-8. The default
        // handler would throw here, inside the catch block, and the error would never be printed.
        out << error.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
        err << "pomora: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace pomora
