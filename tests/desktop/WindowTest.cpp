// The real windowed program on a virtual X display, driven by a real mouse: a drag of one
// fruit onto its equal merges them, and SIGTERM ends the game cleanly with the store saved;
// on the phone's side, a rewarded video of the simulated SDK plays over the game and pays
// once it is watched to the end.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "app/FreeCoin.h"
#include "automation/HeadlessHost.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "support/ChildProcess.h"
#include "support/DevServer.h"
#include "support/SaveFile.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pomora {
namespace {

using namespace std::chrono_literals;
using Env = std::map<std::string, std::optional<std::string>>;

// The window is half the design size, so one window pixel is two design pixels.
constexpr float kWindowScale = 0.5f;

using Prefs = std::map<std::string, PreferenceValue>;

// Levels 4 and 6 were reached before, so the merges announce nothing.
const Prefs kPrefs = {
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

// The real program in a window of half the design size on its own X display.
class WindowGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::OnPath("Xvfb") || !test::OnPath("xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool on PATH (Debian: apt-get install xvfb xdotool)";
        std::filesystem::create_directory(data);
    }

    void WriteStore(const Prefs& prefs) const {
        PreferenceStore store(OpenSqlitePreferences(storeFile.string()));
        for (const auto& [key, value] : prefs) {
            if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
            if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
        }
        store.Save();
    }

    // Starts the game and waits for its home screen.
    void Start(const std::vector<std::string>& flags) {
        display = test::StartXvfb(xvfb, dir.Path(), "1024x768");
        ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << xvfb->Err();
        env = {{"DISPLAY", ":" + display},
               {"SDL_AUDIODRIVER", "dummy"},
               {"SDL_VIDEODRIVER", std::nullopt},
               // Mesa's software GL would otherwise take a thread per core of a shared machine.
               {"LP_NUM_THREADS", "2"}};
        // SDL 2.26's X11 video leaves 1272 bytes of libdbus behind at exit (a bare SDL window
        // does the same), which a sanitizer build would report as the game's. The game's own
        // leaks are checked by the settings tests, which run it to the end under the dummy
        // video driver.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0";

        std::vector<std::string> argv = {(test::BinaryDir() / "src/pomora").string(),
                                         "--data-dir",
                                         data.string(),
                                         "--window",
                                         "375x667",
                                         "--mute",
                                         "--no-vsync"};
        argv.insert(argv.end(), flags.begin(), flags.end());
        game = std::make_unique<test::ChildProcess>(argv, env, dir.Path());
        std::string out;
        auto found = test::RunToEnd({"xdotool", "search", "--sync", "--name", "Pomora"}, env,
                                    dir.Path(), 60s, &out);
        ASSERT_EQ(found, 0) << "no window named Pomora; the game said: " << game->Err();
        window = out.substr(0, out.find('\n'));

        // The home screen stamps the time online every second.
        ASSERT_TRUE(
            PollFor(60s, [&] { return ReadStore(storeFile).count("on_line_time_timestamp"); }))
            << "the home screen never came up: " << game->Err();
        std::this_thread::sleep_for(500ms);  // the board makes its slots a frame later
    }

    int Xdotool(const std::string& command) {
        std::vector<std::string> args{"xdotool"};
        std::istringstream words(command);
        for (std::string w; words >> w;)
            args.push_back(w);
        return test::RunToEnd(args, env, dir.Path(), 20s).value_or(-1);
    }
    int MoveTo(Vec2 design) {
        std::ostringstream s;
        s << "mousemove --window " << window << " " << std::lround(design.x * kWindowScale) << " "
          << std::lround((Engine::kDesignSize.y - design.y) * kWindowScale);
        return Xdotool(s.str());
    }
    void Click(Vec2 design) {
        ASSERT_EQ(MoveTo(design), 0);
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(Xdotool("click 1"), 0);
    }

    void Stop() {
        game->Signal(SIGTERM);
        auto status = game->Wait(30s);
        ASSERT_TRUE(status.has_value()) << "the game did not end on SIGTERM";
        EXPECT_EQ(*status, 0) << game->Err();
    }

    test::TempDir dir;
    std::filesystem::path data = dir / "data";
    std::filesystem::path storeFile = data / "prefs.sqlite3";
    std::unique_ptr<test::ChildProcess> xvfb;
    std::string display;
    Env env;
    std::unique_ptr<test::ChildProcess> game;
    std::string window;
};

TEST_F(WindowGame, ARealMouseDragMergesTwoEqualFruitsAndSigtermSavesAndExits) {
    WriteStore(kPrefs);
    std::vector<Drag> drags = {{0, 1, 4, {}, {}}, {8, 9, 6, {}, {}}};
    ASSERT_NO_FATAL_FAILURE(FindCentres(drags));
    ASSERT_NO_FATAL_FAILURE(Start({"--mode", "editor"}));

    for (const Drag& d : drags) {
        ASSERT_EQ(MoveTo(d.fruit), 0);
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(Xdotool("mousedown 1"), 0);
        for (int i = 1; i <= 8; ++i) {
            std::this_thread::sleep_for(50ms);
            ASSERT_EQ(MoveTo(d.fruit + (d.slot - d.fruit) * (static_cast<float>(i) / 8.0f)), 0);
        }
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(Xdotool("mouseup 1"), 0);

        std::string from = "game_item_level" + std::to_string(d.from);
        std::string to = "game_item_level" + std::to_string(d.to);
        EXPECT_TRUE(PollFor(20s,
                            [&] {
                                auto entries = ReadStore(storeFile);
                                return IntOf(entries, to, -1) == d.merged &&
                                       IntOf(entries, from, -1) == 0;
                            }))
            << "the drag from slot " << d.from << " to slot " << d.to
            << " did not merge; the game said: " << game->Err();
    }

    ASSERT_NO_FATAL_FAILURE(Stop());
    auto entries = ReadStore(storeFile);
    EXPECT_EQ(IntOf(entries, "game_item_level1", -1), 4);
    EXPECT_EQ(IntOf(entries, "game_item_level9", -1), 6);
}

// A logged-in player with no coins, on the phone's side; the backend is never reached.
const Prefs kBrokePlayer = {{"_guide_1", 1},
                            {"_guide_3", 1},
                            {"_INIT", 1},
                            {"_weChatOpenId", std::string("o-window")},
                            {"_COIN", std::string("0")}};

struct VideoWidgets {
    Vec2 freeCoin;
    Vec2 close;
};

// Where the free-coin offer and the video's close button stand: the headless game plays the
// same video over the same assets.
void FindVideoWidgets(VideoWidgets& at) {
    HeadlessOptions o;
    o.assets = test::AssetsDir();
    o.mode = RunMode::Device;
    o.prefs = kBrokePlayer;
    o.settings.sdk = SdkKind::Simulated;
    o.settings.adOverlay = true;
    o.settings.backendUrl = "https://127.0.0.1:9";
    o.settings.payloadKey = "0123456789abcdef";
    HeadlessHost host(o);
    host.Start();
    for (int i = 0; i < 600 && host.FindWidget("slot:11") == nullptr; ++i)
        host.Frames(1);
    host.Frames(90);  // the offer shows on the home screen's one-second refresh
    auto* freeCoin = host.World().Find<FreeCoin>();
    ASSERT_NE(freeCoin, nullptr);
    Node* offer = &freeCoin->GetNode();
    ASSERT_TRUE(host.Visible(*offer)) << "a player without coins is offered none";
    at.freeCoin = HeadlessHost::Center(*offer);
    host.Tap(*offer);
    Node* close = nullptr;
    for (int i = 0; i < 500 && close == nullptr; ++i) {
        std::this_thread::sleep_for(10ms);  // the SDK answers from its own thread
        host.Frames(1);
        close = host.FindWidget("AdOverlay.gmButtonClose");
    }
    ASSERT_NE(close, nullptr) << "the video never showed";
    at.close = HeadlessHost::Center(*close);
    host.Tap(*close);  // skipped, so that the SDK's thread is not left waiting
    host.Frames(2);
}

TEST_F(WindowGame, ARewardedVideoPlaysOverTheGameAndPaysOnlyWhenWatchedToTheEnd) {
    WriteStore(kBrokePlayer);
    VideoWidgets at;
    ASSERT_NO_FATAL_FAILURE(FindVideoWidgets(at));
    std::string key = (dir / "key").string();
    test::WriteKeyFile(key, "0123456789abcdef");
    ASSERT_NO_FATAL_FAILURE(
        Start({"--mode", "device", "--backend", "https://127.0.0.1:9", "--payload-key-file", key}));
    auto coins = [&] {
        auto entries = ReadStore(storeFile);
        auto it = entries.find("_COIN");
        return it == entries.end() ? std::string() : std::get<std::string>(it->second);
    };

    // Skipped at once: nothing paid.
    ASSERT_NO_FATAL_FAILURE(Click(at.freeCoin));
    std::this_thread::sleep_for(1s);
    ASSERT_NO_FATAL_FAILURE(Click(at.close));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(coins(), "0");

    // Watched through its five seconds, then closed: the offer's coins are paid.
    ASSERT_NO_FATAL_FAILURE(Click(at.freeCoin));
    std::this_thread::sleep_for(7s);
    ASSERT_NO_FATAL_FAILURE(Click(at.close));
    EXPECT_TRUE(PollFor(20s, [&] { return coins() != "0" && !coins().empty(); }))
        << "a watched video paid nothing; the game said: " << game->Err();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
}  // namespace pomora
