/*
 * Turns the command line and the environment into one DesktopSettings, builds the help text, and
 * creates the data folder. One table of options drives both the parser and the help, so a new row
 * is enough to add a flag to both. Parsing goes in two passes: the first collects the winning text
 * for each option, the second validates and stores those texts in table order. Errors come back as
 * text beside the outcome. PrepareDataDir is separate because parsing itself creates nothing on
 * disk.
 */
#include "desktop/DesktopSettings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace pomora {

namespace {

// One row of the option table. The two function pointers are filled with lambdas that capture
// nothing, so a row can work only with what it is passed. A row without a value name takes no
// argument on the command line: the parser hands its apply function "1".
struct Option {
    const char* flag;
    const char* variable;   // nullptr: a flag for tests and benchmarks only
    const char* valueName;  // nullptr: a switch
    const char* help;
    // The default as --help shows it.
    std::string (*defaultText)(const EnvLookup& env, const std::string& defaultAssets);
    // Applies the winning value; returns an error text, empty when the value is good.
    std::string (*apply)(const std::string& value, DesktopSettings& settings);
};

// The whole text must be a number: "12px" stops at "p" and fails, as do an empty text, a leading
// space or "+", and a number too large for int. A minus sign is accepted, so callers check the
// range themselves. After a failure `out` may still have been written (12 in the first example).
bool ParseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// An empty HOME counts as unset. The user database is the fallback, for sessions started without
// the variable.
std::optional<std::filesystem::path> HomeDir(const EnvLookup& env) {
    if (const char* home = env("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return std::nullopt;
}

// The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
std::optional<std::filesystem::path> DefaultDataDir(const EnvLookup& env) {
    if (const char* xdg = env("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "pomora";
    // With HOME=/home/ann and no usable XDG_DATA_HOME, this gives /home/ann/.local/share/pomora.
    if (auto home = HomeDir(env)) return *home / ".local/share/pomora";
    return std::nullopt;
}

// The warning is kept apart from the error because it does not stop the start: it is added to the
// settings, and only the returned text decides whether parsing goes on.
std::string ApplyPayloadKeyFile(const std::string& value, DesktopSettings& settings) {
    std::string warning;
    std::string error = ReadPayloadKeyFile(value, settings.game.payloadKey, &warning);
    if (!warning.empty()) settings.warnings.push_back(warning);
    return error;
}

// The row order is the order of the help text and also the order in which values are applied, so
// with two bad values the earlier row's error is reported. The backend and WeChat rows read their
// default from a fresh GameSettings; rows with a literal default text must be edited by hand when
// the real default changes.
const std::vector<Option>& Options() {
    // Built once, on first use, and never changed afterwards, so the pointers FindOption returns
    // stay valid.
    static const std::vector<Option> options = {
        {"--data-dir", "POMORA_DATA_DIR", "DIR", "where the player's store lives (created 0700)",
         [](const EnvLookup& env, const std::string&) {
             auto dir = DefaultDataDir(env);
             return dir ? dir->string() : std::string("$XDG_DATA_HOME/pomora");
         },
         [](const std::string& v, DesktopSettings& s) -> std::string {
             if (v.empty()) return "--data-dir needs a folder";
             // A relative folder is resolved against the current directory now, so a later change
             // of directory does not move the store.
             s.dataDir = std::filesystem::absolute(v);
             return {};
         }},
        {"--mode", "POMORA_MODE", "editor|device",
         "editor: the development host (no login); device: the phone",
         [](const EnvLookup&, const std::string&) { return std::string("device"); },
         [](const std::string& v, DesktopSettings& s) -> std::string {
             if (v == "editor") {
                 s.game.mode = RunMode::Editor;
             } else if (v == "device") {
                 s.game.mode = RunMode::Device;
             } else {
                 return "--mode is editor or device, not \"" + v + "\"";
             }
             return {};
         }},
        {"--backend", "POMORA_BACKEND", "URL", "the backend's base address",
         [](const EnvLookup&, const std::string&) { return GameSettings{}.backendUrl; },
         [](const std::string& v, DesktopSettings& s) {
             return ApplyOrigin(v, s.game.backendUrl, "--backend");
         }},
        {"--wechat-origin", "POMORA_WECHAT_ORIGIN", "URL", "the WeChat API origin",
         [](const EnvLookup&, const std::string&) { return GameSettings{}.weChatOrigin; },
         [](const std::string& v, DesktopSettings& s) {
             return ApplyOrigin(v, s.game.weChatOrigin, "--wechat-origin");
         }},
        {"--payload-key-file", "POMORA_PAYLOAD_KEY_FILE", "FILE",
         "a file holding the 16-character key shared with the backend",
         [](const EnvLookup&, const std::string&) { return std::string("the development key"); },
         ApplyPayloadKeyFile},
        {"--ca-file", "POMORA_CA_FILE", "FILE",
         "the certificate authority that signs the backend's certificate",
         [](const EnvLookup&, const std::string&) { return std::string("the system's"); },
         [](const std::string& v, DesktopSettings& s) {
             return ApplyCaFile(v, s.game.caFile, "--ca-file");
         }},
        {"--window", "POMORA_WINDOW", "WxH", "the window's size in screen points",
         [](const EnvLookup&, const std::string&) {
             return std::string("90% of the display's height at the 750:1334 shape");
         },
         [](const std::string& v, DesktopSettings& s) -> std::string {
             // "375x667" splits at index 3 into 375 and 667. The range tests come after both
             // parses in the same condition, so they read only numbers that parsed. "375x" fails
             // because its second half is empty.
             size_t x = v.find('x');
             WindowSize size;
             if (x == std::string::npos || !ParseInt(v.substr(0, x), size.width) ||
                 !ParseInt(v.substr(x + 1), size.height) || size.width < 50 || size.height < 50 ||
                 size.width > 16384 || size.height > 16384) {
                 return "--window looks like 375x667 (each side 50 to 16384)";
             }
             s.window = size;
             return {};
         }},
        {"--mute", "POMORA_MUTE", nullptr, "no sound (POMORA_MUTE=1)",
         [](const EnvLookup&, const std::string&) { return std::string("sound on"); },
         [](const std::string& v, DesktopSettings& s) -> std::string {
             // The flag arrives here as "1"; the other forms come from the variable, where an
             // empty value means sound on, like "0".
             if (v != "1" && v != "0" && !v.empty())
                 return "the mute switch is 1 or 0, not \"" + v + "\"";
             s.mute = v == "1";
             return {};
         }},
        {"--assets", "POMORA_ASSETS", "DIR", "the game's shipped data",
         [](const EnvLookup&, const std::string& defaultAssets) { return defaultAssets; },
         [](const std::string& v, DesktopSettings& s) -> std::string {
             std::error_code ec;
             // The error-code overload does not throw, so a folder that cannot be examined is
             // reported like a missing one. Only a chosen folder is tested here, not the default.
             if (!std::filesystem::is_directory(v, ec)) return "--assets: no folder " + v;
             s.assets = std::filesystem::absolute(v);
             return {};
         }},
        {"--renderer", "POMORA_RENDERER", "auto|gl|software",
         "how the window draws: gl (SDL's OpenGL renderer), software (SDL's own, no GL), or "
         "auto: gl unless that GL is itself drawn in software (a virtual machine or display)",
         [](const EnvLookup&, const std::string&) { return std::string("auto"); },
         [](const std::string& v, DesktopSettings& s) -> std::string {
             if (v == "auto") {
                 s.renderer = RendererKind::Auto;
             } else if (v == "gl") {
                 s.renderer = RendererKind::Gl;
             } else if (v == "software") {
                 s.renderer = RendererKind::Software;
             } else {
                 return "--renderer is auto, gl or software, not \"" + v + "\"";
             }
             return {};
         }},
        {"--no-vsync", nullptr, nullptr,
         "present without waiting for the display (frames stay at most 60 a second)",
         [](const EnvLookup&, const std::string&) { return std::string("vsync on"); },
         [](const std::string&, DesktopSettings& s) -> std::string {
             s.vsync = false;
             return {};
         }},
        {"--quit-after-frames", nullptr, "N",
         "quit after N frames and print the time from start to the first frame",
         [](const EnvLookup&, const std::string&) { return std::string("run until closed"); },
         [](const std::string& v, DesktopSettings& s) -> std::string {
             if (!ParseInt(v, s.quitAfterFrames) || s.quitAfterFrames < 1)
                 return "--quit-after-frames needs a whole number of at least 1";
             return {};
         }},
    };
    return options;
}

const Option* FindOption(const std::string& flag) {
    for (const Option& o : Options()) {
        if (flag == o.flag) return &o;
    }
    return nullptr;
}

}  // namespace

SettingsOutcome ParseDesktopSettings(const std::vector<std::string>& args, const EnvLookup& env,
                                     const std::string& defaultAssets, DesktopSettings& settings,
                                     std::string& error) {
    // The winning text of each option, and the variable it came from (empty for a flag):
    // the environment first, a flag over it.
    std::map<std::string, std::pair<std::string, std::string>> chosen;
    // Texts are only collected here, not checked. A bad variable therefore does no harm when a
    // flag overrides it.
    for (const Option& o : Options()) {
        if (o.variable == nullptr) continue;
        if (const char* v = env(o.variable); v != nullptr) chosen[o.flag] = {v, o.variable};
    }
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Only the first "=" splits, so "--data-dir=/tmp/a=b" gives the value "/tmp/a=b". The
        // value has to be copied out before the flag is cut short.
        if (size_t eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        // Help wins at once, even if a later argument is wrong; an earlier bad argument has
        // already returned its error.
        if (flag == "--help" || flag == "-h") return SettingsOutcome::Help;
        if (flag == "--headless") {
            error = "--headless must come first";
            return SettingsOutcome::Error;
        }
        const Option* option = FindOption(flag);
        if (option == nullptr) {
            error = "unknown flag " + flag;
            return SettingsOutcome::Error;
        }
        if (option->valueName == nullptr) {
            if (inlineValue) {
                error = flag + " takes no value";
                return SettingsOutcome::Error;
            }
            // An empty variable name marks the text as coming from a flag. Assigning replaces the
            // environment's entry, and a repeated flag replaces its earlier value.
            chosen[flag] = {"1", ""};
        } else if (inlineValue) {
            chosen[flag] = {*inlineValue, ""};
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
            // A value that looks like the next flag is a forgotten value.
            chosen[flag] = {args[++i], ""};
        } else {
            error = flag + " needs a value";
            return SettingsOutcome::Error;
        }
    }

    // Starting from fresh defaults keeps anything the caller left in the object out of the result.
    // Help and errors in the scan above return before this, with the settings untouched.
    settings = DesktopSettings{};
    settings.assets = defaultAssets;
    // Finding no default folder is not yet an error, since --data-dir may still supply one; the
    // check follows the loop.
    if (auto dir = DefaultDataDir(env)) settings.dataDir = *dir;
    for (const Option& o : Options()) {
        auto it = chosen.find(o.flag);
        if (it == chosen.end()) continue;
        const auto& [value, variable] = it->second;
        error = o.apply(value, settings);
        if (!error.empty()) {
            // POMORA_WINDOW=10x10 yields the --window message followed by "(from POMORA_WINDOW)",
            // so the user knows which setting to correct.
            if (!variable.empty()) error += " (from " + variable + ")";
            return SettingsOutcome::Error;
        }
    }
    if (settings.dataDir.empty()) {
        error = "no home folder to keep the store in; give --data-dir";
        return SettingsOutcome::Error;
    }
    // Copied only after the loop, so the game gets the folder that won.
    settings.game.dataDir = settings.dataDir;
    // In a window the simulated SDK's videos play on the screen.
    settings.game.adOverlay = true;
    return SettingsOutcome::Run;
}

// The defaults shown are those that hold when nothing is set: a value in POMORA_DATA_DIR does not
// alter the text, while HOME and XDG_DATA_HOME do.
std::string DesktopUsage(const EnvLookup& env, const std::string& defaultAssets) {
    std::ostringstream out;
    out << "usage: pomora [flags]           the game in a window\n"
           "       pomora --headless ...    the game without a window, driven by a script\n"
           "                                (see docs/automation.md)\n\n"
           "A flag wins over its environment variable.\n\n";
    for (const Option& o : Options()) {
        std::string head = std::string("  ") + o.flag;
        if (o.valueName != nullptr) head += std::string(" ") + o.valueName;
        out << head << "\n      " << o.help << "\n";
        if (o.variable != nullptr) out << "      variable: " << o.variable << "\n";
        out << "      default: " << o.defaultText(env, defaultAssets) << "\n";
    }
    // Written by hand because --help is handled in the parser and has no row in the table.
    out << "  --help\n      this text\n";
    return out.str();
}

// Returns true once `dir` is a folder. One that already exists is accepted with the permissions it
// has; the 0700 mode goes only to a last folder made here, while missing parents get the process's
// default mode.
bool PrepareDataDir(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    if (!dir.parent_path().empty()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (ec) {
        error = "cannot create " + dir.parent_path().string() + ": " + ec.message();
        return false;
    }
    // mkdir itself, so the folder is never readable by others, not even for a moment.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    // EEXIST is let through above because another process may have made the folder in the
    // meantime, but it is also what mkdir reports when a plain file has that name. This second
    // look tells the two apart.
    if (!std::filesystem::is_directory(dir, ec)) {
        error = dir.string() + " is not a folder";
        return false;
    }
    return true;
}

}  // namespace pomora
