// The real windowed program on a virtual X display, driven by a real mouse: a drag of one
// fruit onto its equal merges them, and SIGTERM ends the game cleanly with the store saved.
// Two drags: one along the board's top row, which lies near the middle of the screen, and one
// along its bottom row, which a pointer with y the wrong way up would miss.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "automation/HeadlessHost.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "support/ChildProcess.h"
#include "support/SaveFile.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pomora {
namespace {

using namespace std::chrono_literals;
using Env = std::map<std::string, std::optional<std::string>>;

// The window is half the design size, so one window pixel is two design pixels.
constexpr float kWindowScale = 0.5f;

// Levels 4 and 6 were reached before, so the merges announce nothing.
const std::map<std::string, PreferenceValue> kPrefs = {
    {"_guide_1", 1},         {"_guide_3", 1},         {"game_item_level0", 3},
    {"game_item_level1", 3}, {"game_item_level8", 5}, {"game_item_level9", 5},
    {"_current_level", 10},
};

struct Drag {
    int from;
    int to;
    int merged;  // the level slot `to` holds afterwards
    Vec2 fruit;  // design centres, from the headless game
    Vec2 slot;
};

// Where the fruits and slots stand, from the headless game over the same assets.
void FindCentres(std::vector<Drag>& drags) {
    HeadlessOptions o;
    o.assets = test::AssetsDir();
    o.mode = RunMode::Editor;
    o.prefs = kPrefs;
    HeadlessHost host(o);
    host.Start();
    for (int i = 0; i < 600 && host.FindWidget("slot:11") == nullptr; ++i)
        host.Frames(1);
    for (Drag& d : drags) {
        Node* from = host.FindWidget("slot:" + std::to_string(d.from));
        Node* to = host.FindWidget("slot:" + std::to_string(d.to));
        ASSERT_NE(from, nullptr) << "the headless board never set up";
        ASSERT_NE(to, nullptr);
        ASSERT_NE(from->Child(1), nullptr) << "slot " << d.from << " holds no fruit picture";
        d.fruit = HeadlessHost::Center(*from->Child(1));
        d.slot = HeadlessHost::Center(*to);
    }
}

// The store file as another process sees it now.
std::map<std::string, PreferenceValue, std::less<>> ReadStore(const std::filesystem::path& file) {
    return test::ReadSaveFile(file);
}

int32_t IntOf(const std::map<std::string, PreferenceValue, std::less<>>& entries,
              const std::string& key, int32_t otherwise) {
    auto it = entries.find(key);
    if (it == entries.end() || !std::holds_alternative<int32_t>(it->second)) return otherwise;
    return std::get<int32_t>(it->second);
}

template <class Check>
bool PollFor(std::chrono::milliseconds timeout, Check check) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return check();
}

TEST(Window, ARealMouseDragMergesTwoEqualFruitsAndSigtermSavesAndExits) {
    if (!test::OnPath("Xvfb") || !test::OnPath("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool on PATH (Debian: apt-get install xvfb xdotool)";
    }
    test::TempDir dir;
    std::filesystem::path data = dir / "data";
    std::filesystem::create_directory(data);
    std::filesystem::path storeFile = data / "prefs.sqlite3";
    {
        PreferenceStore store(OpenSqlitePreferences(storeFile.string()));
        for (const auto& [key, value] : kPrefs)
            store.SetInt(key, std::get<int32_t>(value));
        store.Save();
    }
    std::vector<Drag> drags = {{0, 1, 4, {}, {}}, {8, 9, 6, {}, {}}};
    ASSERT_NO_FATAL_FAILURE(FindCentres(drags));

    std::unique_ptr<test::ChildProcess> xvfb;
    std::string display = test::StartXvfb(xvfb, dir.Path(), "1024x768");
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << xvfb->Err();
    Env env = {{"DISPLAY", ":" + display},
               {"SDL_AUDIODRIVER", "dummy"},
               {"SDL_VIDEODRIVER", std::nullopt},
               // Mesa's software GL would otherwise take a thread per core of a shared machine.
               {"LP_NUM_THREADS", "2"}};
    // SDL 2.26's X11 video leaves 1272 bytes of libdbus behind at exit (a bare SDL window does
    // the same), which a sanitizer build would report as the game's. The game's own leaks are
    // checked by the settings tests, which run it to the end under the dummy video driver.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0";

    test::ChildProcess game(
        {(test::BinaryDir() / "src/pomora").string(), "--data-dir", data.string(), "--window",
         "375x667", "--mode", "editor", "--mute", "--no-vsync"},
        env, dir.Path());
    std::string out;
    auto found = test::RunToEnd({"xdotool", "search", "--sync", "--name", "Pomora"}, env,
                                dir.Path(), 60s, &out);
    ASSERT_EQ(found, 0) << "no window named Pomora; the game said: " << game.Err();
    std::string window = out.substr(0, out.find('\n'));

    // The home screen stamps the time online every second.
    ASSERT_TRUE(PollFor(60s, [&] { return ReadStore(storeFile).count("on_line_time_timestamp"); }))
        << "the home screen never came up: " << game.Err();
    std::this_thread::sleep_for(500ms);  // the board makes its slots a frame later

    auto windowPoint = [](Vec2 design) {
        std::ostringstream s;
        s << std::lround(design.x * kWindowScale) << " "
          << std::lround((Engine::kDesignSize.y - design.y) * kWindowScale);
        return s.str();
    };
    auto xdotool = [&](const std::string& command) {
        std::vector<std::string> args{"xdotool"};
        std::istringstream words(command);
        for (std::string w; words >> w;)
            args.push_back(w);
        return test::RunToEnd(args, env, dir.Path(), 20s);
    };
    for (const Drag& d : drags) {
        ASSERT_EQ(xdotool("mousemove --window " + window + " " + windowPoint(d.fruit)), 0);
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(xdotool("mousedown 1"), 0);
        for (int i = 1; i <= 8; ++i) {
            std::this_thread::sleep_for(50ms);
            Vec2 at = d.fruit + (d.slot - d.fruit) * (static_cast<float>(i) / 8.0f);
            ASSERT_EQ(xdotool("mousemove --window " + window + " " + windowPoint(at)), 0);
        }
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(xdotool("mouseup 1"), 0);

        std::string from = "game_item_level" + std::to_string(d.from);
        std::string to = "game_item_level" + std::to_string(d.to);
        EXPECT_TRUE(PollFor(20s,
                            [&] {
                                auto entries = ReadStore(storeFile);
                                return IntOf(entries, to, -1) == d.merged &&
                                       IntOf(entries, from, -1) == 0;
                            }))
            << "the drag from slot " << d.from << " to slot " << d.to
            << " did not merge; the game said: " << game.Err();
    }

    game.Signal(SIGTERM);
    auto status = game.Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the game did not end on SIGTERM";
    EXPECT_EQ(*status, 0) << game.Err();
    auto entries = ReadStore(storeFile);
    EXPECT_EQ(IntOf(entries, "game_item_level1", -1), 4);
    EXPECT_EQ(IntOf(entries, "game_item_level9", -1), 6);
}

}  // namespace
}  // namespace pomora
