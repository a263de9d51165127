// The windowed program's settings, through the real program: flags, their variables, the
// data folder and the payload key. Runs that start the game use SDL's dummy video driver and
// quit after a few frames.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pomora {
namespace {

using Env = std::map<std::string, std::optional<std::string>>;
using namespace std::chrono_literals;

// Key files built from it show what may surround the 16 characters: a trailing "\n" or "\r\n" is
// accepted, while a 17th character is refused. The tests also search the program's output for this
// exact text to catch a leak.
const std::string kKey = "K3y-for-T3sts!#~";  // 16 printable characters

std::string Program() {
    return (test::BinaryDir() / "src/pomora").string();
}

// No window system, no sound card, and nothing of the test's own settings leaks in.
Env Headless(Env extra = {}) {
    // An entry of std::nullopt takes the variable out of the child's environment instead of
    // setting it empty. A new POMORA_ variable belongs in this list too, or a value set in the
    // developer's shell would reach these runs.
    Env env = {{"SDL_VIDEODRIVER", "dummy"},      {"SDL_AUDIODRIVER", "dummy"},
               {"POMORA_DATA_DIR", std::nullopt}, {"POMORA_MODE", std::nullopt},
               {"POMORA_BACKEND", std::nullopt},  {"POMORA_WECHAT_ORIGIN", std::nullopt},
               {"POMORA_MUTE", std::nullopt},     {"POMORA_PAYLOAD_KEY_FILE", std::nullopt},
               {"POMORA_CA_FILE", std::nullopt},  {"POMORA_WINDOW", std::nullopt},
               {"POMORA_ASSETS", std::nullopt},   {"POMORA_RENDERER", std::nullopt}};
    // Assignment lets the caller's entry win over the defaults above, so {"POMORA_MODE", "phone"}
    // replaces the nullopt. An insert would keep the default and drop the caller's value.
    for (auto& [k, v] : extra)
        env[k] = v;
    return env;
}

struct ProgramRun {
    // An empty optional compares unequal to every number, so a run without an exit status fails
    // the checks against 0 and 1 alike.
    std::optional<int> status;
    std::string out;
    std::string err;
};

// The arguments are taken by value because the program's path is put in front of them; a caller
// can pass the same vector to several runs.
ProgramRun Pomora(std::vector<std::string> args, const Env& env, const test::TempDir& logs) {
    args.insert(args.begin(), Program());
    ProgramRun run;
    run.status = test::RunToEnd(args, env, logs.Path(), 60s, &run.out, &run.err);
    return run;
}

// Binary mode keeps line endings exactly as given, and the temporary stream is closed at the end
// of its statement, so the text is on disk before the path is returned. A name such as
// "data/prefs.sqlite3" needs its folder to exist already, since a stream creates none.
std::string WriteFile(const test::TempDir& dir, const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
}

TEST(DesktopSettings, HelpListsEveryFlagWithItsVariable) {
    test::TempDir dir;
    ProgramRun run = Pomora({"--help"}, Headless(), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // A nullptr marks a flag that has no variable, for which only the flag itself is looked up.
    const std::pair<const char*, const char*> flags[] = {
        {"--data-dir", "POMORA_DATA_DIR"},
        {"--mode", "POMORA_MODE"},
        {"--backend", "POMORA_BACKEND"},
        {"--wechat-origin", "POMORA_WECHAT_ORIGIN"},
        {"--payload-key-file", "POMORA_PAYLOAD_KEY_FILE"},
        {"--ca-file", "POMORA_CA_FILE"},
        {"--window", "POMORA_WINDOW"},
        {"--mute", "POMORA_MUTE"},
        {"--assets", "POMORA_ASSETS"},
        {"--renderer", "POMORA_RENDERER"},
        {"--no-vsync", nullptr},
        {"--quit-after-frames", nullptr},
    };
    for (const auto& [flag, variable] : flags) {
        // The two leading spaces tie the match to an indented entry, so a flag mentioned after a
        // single space in running text does not count.
        EXPECT_NE(run.out.find(std::string("  ") + flag), std::string::npos) << flag;
        if (variable != nullptr) {
            EXPECT_NE(run.out.find(variable), std::string::npos) << variable;
        }
    }
    EXPECT_NE(run.out.find("default: " + test::AssetsDir().string()), std::string::npos);
}

TEST(DesktopSettings, ABadValueIsAClearErrorAndStartsNothing) {
    test::TempDir dir;
    // Each file breaks one rule: this key has 14 characters, the next has 16 of which one is a
    // tab, and the last has 17 before its newline. All hold text that the loop below searches for
    // in the errors.
    std::string shortKey = WriteFile(dir, "short.key", "S3cretButShort\n");
    std::string tabKey = WriteFile(dir, "tab.key", "S3cret\tWithATab!");
    std::string longKey = WriteFile(dir, "long.key", kKey + "Z\n");
    struct Case {
        std::vector<std::string> args;
        Env env;
        std::string says;
    };
    // Apart from the one that passes 0, no case sets --quit-after-frames, so a value that was
    // wrongly accepted would start a game that does not end by itself. "GL" is refused because the
    // renderer names are matched by case.
    const Case cases[] = {
        {{"--window", "10x10"}, {}, "--window"},
        {{"--window", "375 by 667"}, {}, "--window"},
        {{}, {{"POMORA_WINDOW", "wide"}}, "POMORA_WINDOW"},
        {{"--mode", "phone"}, {}, "--mode is editor or device"},
        {{}, {{"POMORA_MODE", "phone"}}, "POMORA_MODE"},
        {{"--mode"}, {}, "--mode needs a value"},
        {{"--backend", "ftp://example.org/"}, {}, "--backend"},
        {{"--backend", "https://"}, {}, "--backend"},
        {{"--wechat-origin", "https://api weixin/"}, {}, "--wechat-origin"},
        {{"--payload-key-file", shortKey}, {}, "16 printable ASCII"},
        {{"--payload-key-file", tabKey}, {}, "16 printable ASCII"},
        {{"--payload-key-file", longKey}, {}, "16 printable ASCII"},
        {{"--payload-key-file", (dir / "none.key").string()}, {}, "cannot read"},
        {{"--ca-file", (dir / "none.pem").string()}, {}, "--ca-file"},
        {{"--assets", (dir / "nowhere").string()}, {}, "--assets"},
        {{"--mute=1"}, {}, "takes no value"},
        {{}, {{"POMORA_MUTE", "yes"}}, "POMORA_MUTE"},
        {{"--quit-after-frames", "0"}, {}, "--quit-after-frames"},
        {{"--renderer", "vulkan"}, {}, "--renderer is auto, gl or software"},
        {{}, {{"POMORA_RENDERER", "GL"}}, "POMORA_RENDERER"},
        {{"--fullscreen"}, {}, "unknown flag --fullscreen"},
    };
    for (const Case& c : cases) {
        // A case without arguments must have at least one variable, or begin() would be
        // dereferenced on an empty map.
        std::string label = c.args.empty() ? c.env.begin()->first : c.args[0];
        std::vector<std::string> args = c.args;
        // The folder goes after the case's own arguments, so the bare "--mode" is followed by
        // "--data-dir". The expected "--mode needs a value" therefore also shows that a following
        // flag is not taken as the value.
        args.insert(args.end(), {"--data-dir", (dir / "data").string()});
        Env env = Headless(c.env);
        ProgramRun run = Pomora(args, env, dir);
        EXPECT_EQ(run.status, 1) << label;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << label << ": " << run.err;
        // Whatever a refused key file held stays out of the output.
        EXPECT_EQ(run.err.find("S3cret"), std::string::npos) << label;
        // The overlong key file contains kKey whole, which the search for "S3cret" would miss.
        EXPECT_EQ(run.err.find(kKey), std::string::npos) << label;
    }
    // All cases share this folder, so one check after the loop covers them: settings must be
    // refused before the data folder is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

TEST(DesktopSettings, AFlagWinsOverItsVariableAndTheKeyIsNeverShown) {
    test::TempDir dir;
    std::string key = WriteFile(dir, "payload.key", kKey + "\r\n");
    // Neither level exists yet, so the program has to create the parent as well.
    std::filesystem::path data = dir / "nested/data";
    ProgramRun run =
        Pomora({"--mode", "editor", "--payload-key-file", key, "--data-dir", data.string(),
                "--backend", "https://127.0.0.1:9/api", "--quit-after-frames", "3"},
               Headless({{"POMORA_MODE", "phone"},
                         {"POMORA_PAYLOAD_KEY_FILE", (dir / "none.key").string()},
                         {"POMORA_DATA_DIR", (dir / "elsewhere").string()},
                         {"POMORA_WINDOW", "not-a-size"}}),
               dir);
    // POMORA_WINDOW has no flag here, so its bad value still counts.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("POMORA_WINDOW"), std::string::npos) << run.err;

    // The same run without POMORA_WINDOW. The variables still hold an invalid mode and a missing
    // key file, so success shows that a variable's value is not judged once its flag is given.
    run = Pomora({"--mode", "editor", "--payload-key-file", key, "--data-dir", data.string(),
                  "--backend", "https://127.0.0.1:9/api", "--quit-after-frames", "3"},
                 Headless({{"POMORA_MODE", "phone"},
                           {"POMORA_PAYLOAD_KEY_FILE", (dir / "none.key").string()},
                           {"POMORA_DATA_DIR", (dir / "elsewhere").string()}}),
                 dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("first frame presented"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(kKey), std::string::npos);
    EXPECT_EQ(run.out.find(kKey), std::string::npos);
    // Editor mode skips the login, so no open id is looked up.
    EXPECT_EQ(run.err.find("weChatOpenId"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(data / "prefs.sqlite3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
    struct stat info {};
    ASSERT_EQ(stat(data.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions: owner
    // only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A save folder as an old build or another tool left it: open to others, a store that is no
// database, a key file anyone may read. The game starts, says each once, and mends what is its.
TEST(DesktopSettings, AnOddSaveFolderIsMendedAndSaidOnceAndTheGameStarts) {
    test::TempDir dir;
    std::string key = WriteFile(dir, "payload.key", kKey + "\n");
    // An explicit chmod gives the mode whatever the umask of the test run is.
    chmod(key.c_str(), 0644);
    std::filesystem::path data = dir / "data";
    std::filesystem::create_directory(data);
    chmod(data.c_str(), 0755);
    // 4096 bytes of '#' lack the header that every SQLite database begins with.
    WriteFile(dir, "data/prefs.sqlite3", std::string(4096, '#'));
    // Counts occurrences by searching again one character after each hit, so overlapping ones
    // would count too.
    auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    std::vector<std::string> args = {"--mode",     "editor",      "--payload-key-file",  key,
                                     "--data-dir", data.string(), "--quit-after-frames", "3"};
    ProgramRun run = Pomora(args, Headless(), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        count(run.err, "warning: the payload key file " + key + " can be read by other users"), 1u)
        << run.err;
    EXPECT_EQ(count(run.err, "could not be read"), 1u) << run.err;
    EXPECT_EQ(run.err.find(kKey), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // rfind with position 0 can match only at the start of the name, and each match adds 1.
    // Exactly one such file means the unreadable store was kept under a new name.
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        aside += entry.path().filename().string().rfind("prefs.sqlite3.damaged-", 0) == 0;
    EXPECT_EQ(aside, 1u);

    // With the key file closed to others, the second run on the same folder must be silent, which
    // also shows that the first run left a readable store behind.
    chmod(key.c_str(), 0600);
    run = Pomora(args, Headless(), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("could not be read"), std::string::npos) << run.err;
}

TEST(DesktopSettings, TheDataFolderFollowsXdgDataHomeThenHome) {
    struct Case {
        const char* label;
        const char* xdg;  // nullptr: unset; "/x": x in the temporary folder; else as it is
        std::string expect;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", "/xdg", "xdg/pomora"},
        {"HOME", nullptr, "home/.local/share/pomora"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"relative XDG_DATA_HOME", "relative/xdg", "home/.local/share/pomora"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        // HOME is set in every case, so the first one shows XDG_DATA_HOME taking precedence over
        // it.
        Env env = Headless({{"HOME", (dir / "home").string()}, {"XDG_DATA_HOME", std::nullopt}});
        // The leading slash is skipped because joining a path with an absolute one discards the
        // left side: "/xdg" becomes "xdg" inside the temporary folder. "relative/xdg" is passed
        // unchanged.
        if (c.xdg != nullptr)
            env["XDG_DATA_HOME"] = c.xdg[0] == '/' ? (dir / (c.xdg + 1)).string() : c.xdg;
        ProgramRun run = Pomora({"--mode", "editor", "--quit-after-frames", "1"}, env, dir);
        ASSERT_EQ(run.status, 0) << c.label << ": " << run.err;
        EXPECT_TRUE(std::filesystem::exists(dir / c.expect / "prefs.sqlite3")) << c.label;
    }
}

TEST(DesktopSettings, BrokenShippedDataStopsTheStartNamingTheFile) {
    test::TempDir dir;
    // The folder exists but is empty, so the start gets past the check that refuses a missing
    // --assets folder and fails on the data itself.
    std::filesystem::create_directory(dir / "assets");
    ProgramRun run = Pomora({"--assets", (dir / "assets").string(), "--data-dir",
                             (dir / "data").string(), "--quit-after-frames", "1"},
                            Headless(), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Config/"), std::string::npos) << run.err;
}

TEST(DesktopSettings, ASecondGameOnTheSameSaveSaysSoInOneLineAndExitsOne) {
    test::TempDir dir;
    std::string data = (dir / "data").string();
    std::filesystem::create_directory(dir / "first");
    // Without --quit-after-frames this game keeps running, and holding the save, until it is
    // signalled below.
    test::ChildProcess first({Program(), "--mode", "editor", "--data-dir", data}, Headless(),
                             dir / "first");
    // The first game holds the save once its store file is there.
    for (int i = 0; i < 500 && !std::filesystem::exists(dir / "data" / "prefs.sqlite3.lock"); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(dir / "data" / "prefs.sqlite3.lock"));
    // The save is held before the window's library takes SIGTERM over; a signal sent before that
    // would end the game the default way. Wait until the process catches it.
    auto catchesTerm = [&] {
        // If the process has ended, the file cannot be opened, the loop reads nothing and the
        // answer is false.
        std::ifstream status("/proc/" + std::to_string(first.Pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            // SigCgt is a hexadecimal mask of caught signals in which signal n has bit n - 1.
            // SIGTERM is 15, so a mask of 4000 shifted right by 14 gives 1. stoull skips the tab
            // after the colon.
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
        }
        return false;
    };
    // Waits up to 2000 times 10 ms, about 20 seconds, and stops as soon as the handler is seen.
    for (int i = 0; i < 2000 && !catchesTerm(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(catchesTerm()) << first.Err();

    ProgramRun second = Pomora({"--mode", "editor", "--data-dir", data, "--quit-after-frames", "1"},
                               Headless(), dir);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("in use by another game"), std::string::npos) << second.err;
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1)
        << "one line: " << second.err;

    first.Signal(SIGTERM);
    // Exit status 0 shows that the game caught the signal and quit in the normal way.
    EXPECT_EQ(first.Wait(20s), 0) << first.Err();
    // Once the first game is gone the save is free again.
    ProgramRun third = Pomora({"--mode", "editor", "--data-dir", data, "--quit-after-frames", "1"},
                              Headless(), dir);
    EXPECT_EQ(third.status, 0) << third.err;
}

}  // namespace
}  // namespace pomora
