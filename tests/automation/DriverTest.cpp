/*
 * Plays scripts of JSON commands against the headless game and checks the JSON lines, the error
 * text and the exit status that come back. Most tests go through Drive, which runs the driver in
 * this process on string streams: status 0 means that the script ran to its end, 1 that the start
 * was refused, 2 that the script stopped early. Other tests hold a host themselves, to run single
 * lines, open popups or compare a dump with the save file. One test starts the real program and
 * talks to it through pipes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "automation/HeadlessHost.h"
#include "automation/HeadlessMain.h"
#include "automation/ScriptRunner.h"
#include "dialogs/DialogReward2.h"
#include "support/GameFixture.h"
#include "support/SaveFile.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pomora {
namespace {

// What one run left behind: the driver's return value, its standard output parsed line by line,
// and its error text as it stands.
struct DriverRun {
    int status = 0;
    std::vector<Json> lines;
    std::string err;
};

// Runs the driver in this process over a script text.
DriverRun Drive(const std::string& script, std::vector<std::string> flags = {}) {
    std::istringstream in(script);
    std::ostringstream out, err;
    std::vector<std::string> args = {"--script", "-", "--start-wall-ms", "1709870400000"};
    // The development host unless a test names the mode: the phone would log in first.
    if (std::find(flags.begin(), flags.end(), "--mode") == flags.end())
        args.insert(args.end(), {"--mode", "editor"});
    // The caller's flags come last so that they override the defaults when a flag is given twice,
    // such as --script or --start-wall-ms.
    args.insert(args.end(), flags.begin(), flags.end());
    DriverRun run;
    run.status = RunHeadless(args, in, out, err, test::AssetsDir().string());
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        run.lines.push_back(Json::parse(line));
    run.err = err.str();
    return run;
}

TEST(Driver, TheCommittedScriptPlaysAFreshStoreToALevelFiveFruit) {
    std::ifstream file(test::SourceDir() / "tests/automation/scripts/fresh_to_level5.jsonl");
    std::stringstream script;
    script << file.rdbuf();
    DriverRun run = Drive(script.str(), {"--utc-offset", "+08:00", "--seed", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.lines.empty());
    // The script's last answer is read as a dump, whose board lists the level of the fruit in each
    // slot; the largest entry is the best fruit reached.
    const Json& last = run.lines.back();
    auto board = last["board"].get<std::vector<int>>();
    EXPECT_GE(*std::max_element(board.begin(), board.end()), 5);
    EXPECT_EQ(last["prefs"]["_guide_1"], 1);  // the first-time steps were played through
}

TEST(Driver, ADumpHoldsEveryMemberATesterReads) {
    test::TempDir dir;
    std::ofstream(dir / "prefs.json") << R"({"_weChatOpenId": "o-1", "_guide_1": 1})";
    DriverRun run = Drive(
        "{\"op\":\"advance\",\"seconds\":5}\n{\"op\":\"tap\",\"widget\":\"Home.gmButtonCoin\"}\n"
        "{\"op\":\"frames\",\"n\":1}\n{\"op\":\"dump\"}\n{\"op\":\"dump\"}\n",
        {"--mode", "device", "--utc-offset", "+08:00", "--prefs", (dir / "prefs.json").string(),
         "--backend", "http://127.0.0.1:1/"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    const Json& d = run.lines[0];
    // Five seconds are 300 frames at 60 a second, the tap takes two more and the frames line one.
    // The 303 frames last 5.05 seconds, hence the 5050 ms added to the start time below.
    EXPECT_EQ(d["frame"], 302 + 1);
    EXPECT_NEAR(d["time"].get<double>(), 303.0 / 60, 1e-6);
    EXPECT_EQ(d["wall_ms"], 1709870400000 + 5050);
    EXPECT_EQ(d["board"].size(), 12u);
    EXPECT_EQ(d["coins"], 2000);
    EXPECT_TRUE(d["current_ui"].is_null());
    EXPECT_TRUE(d["prefs"].is_object());
    EXPECT_EQ(d["toasts"], Json::array({"水果等级越高，生成金币越快"}));
    EXPECT_EQ(d["sounds"], Json::array({"BGM"}));
    EXPECT_EQ(d["log"][0], "weChatOpenId:o-1");
    // What the game asked of the SDK and the backend: the balance sync asks both.
    EXPECT_TRUE(d["sdk"].is_array());
    EXPECT_FALSE(d["sdk"].empty());
    ASSERT_FALSE(d["http"].empty());
    EXPECT_EQ(d["http"][0]["url"], "http://127.0.0.1:1/biz/SyncIncome");
    EXPECT_EQ(d["http"][0]["method"], "POST");
    EXPECT_EQ(d["widgets"]["Home.gmTextBuyCoin"]["text"], "105");
    EXPECT_EQ(d["widgets"]["Home.gmTextBuyCoin"]["visible"], true);
    EXPECT_EQ(d["widgets"]["Loading.gmTextProgress"]["text"], "100%");
    EXPECT_EQ(d["widgets"]["Loading.gmTextProgress"]["visible"], false);  // moved off the screen
    // What is "since the previous dump" is not repeated.
    EXPECT_TRUE(run.lines[1]["toasts"].empty());
    EXPECT_TRUE(run.lines[1]["log"].empty());
    EXPECT_TRUE(run.lines[1]["http"].empty());
}

TEST(Driver, ABadLineStopsTheScriptWithStatusTwoAndSaysWhy) {
    using namespace std::string_literals;
    // The lines are std::string because the last one holds a NUL: the s suffix keeps what follows
    // it, and after the 13 characters of the first object the NUL is byte 14, counted from 1. The
    // board has 12 slots, 0 to 11, so slot:12 is the first name past its end. 253402300800000 is
    // the first millisecond of the year 10000.
    const std::pair<std::string, const char*> cases[] = {
        {"{\"op\":\"jump\"}", "unknown op: jump"},
        {"{\"op\":\"tap\",\"widget\":\"Home.gmButtonNope\"}", "unknown widget: Home.gmButtonNope"},
        {"{\"op\":\"tap\",\"widget\":\"slot:12\"}", "unknown widget: slot:12"},
        {"{\"op\":\"drag\",\"from\":\"slot:0\",\"to\":\"Home.nope\"}", "unknown widget: Home.nope"},
        {"{\"op\":\"advance\"}", "needs \"seconds\""},
        {"{\"op\":\"advance\",\"seconds\":-1}", "advance needs"},
        {"{\"op\":\"dump\",\"extra\":1}", "unknown member: extra"},
        {"{\"op\":", "malformed line"},
        {"[1,2]", "needs {\"op\""},
        {"{\"op\":\"screenshot\",\"file\":\"x.png\"}", "needs the renderer"},
        {"{\"op\":\"tap\",\"widget\":7}", "tap needs a widget name"},
        {"{\"op\":\"tap\",\"widget\":\"/Main/Canvas/Nope\"}", "unknown widget: /Main/Canvas/Nope"},
        {"{\"op\":\"tap\",\"widget\":\"/\"}", "unknown widget: /"},
        {"{\"op\":\"hierarchy\",\"under\":\"/Main/Nope\"}", "unknown widget: /Main/Nope"},
        {"{\"op\":\"hierarchy\",\"under\":\"Home.gmNope\"}", "unknown widget: Home.gmNope"},
        {"{\"op\":\"hierarchy\",\"under\":3}", "hierarchy needs under"},
        {"{\"op\":\"hierarchy\",\"under\":\"\"}", "hierarchy needs under"},
        {"{\"op\":\"hierarchy\",\"depth\":2}", "unknown member: depth"},
        // Wall times the clock cannot hold, the largest unsigned one included (not -1).
        {"{\"op\":\"set_wall_ms\",\"value\":18446744073709551615}", "set_wall_ms needs"},
        {"{\"op\":\"set_wall_ms\",\"value\":9300000000000000}", "set_wall_ms needs"},
        {"{\"op\":\"set_wall_ms\",\"value\":-9300000000000000}", "set_wall_ms needs"},
        {"{\"op\":\"set_wall_ms\",\"value\":253402300800000}", "years 1 to 9999"},
        {"{\"op\":\"dump\",\"x\":" + std::string(200, '[') + std::string(200, ']') + "}",
         "nested deeper than"},
        {"{\"op\":\"dump\"}\0{\"op\":\"jump\"}"s, "a NUL byte at byte 14"},
    };
    for (const auto& [line, message] : cases) {
        DriverRun run = Drive(std::string("{\"op\":\"advance\",\"seconds\":5}\n") + line +
                              "\n{\"op\":\"dump\"}\n");
        EXPECT_EQ(run.status, 2) << line;
        ASSERT_EQ(run.lines.size(), 1u) << line;  // the dump after the bad line never runs
        EXPECT_NE(run.lines[0]["error"].get<std::string>().find(message), std::string::npos)
            << run.lines[0];
        EXPECT_EQ(run.lines[0]["line"], 2);
    }
}

TEST(Driver, AFailingLineAppliesNothing) {
    HeadlessOptions o;
    o.assets = test::AssetsDir();
    HeadlessHost host(o);
    host.Start();
    std::ostringstream out;
    ScriptRunner runner(host, out);
    ASSERT_TRUE(runner.RunLine(R"({"op":"advance","seconds":5})"));
    int64_t frame = host.World().GetEngine().FrameCount();
    // The drag starts at a slot that exists and ends at a name that does not. Both ends have to be
    // looked up before the pointer goes down, or the failure would leave it held with frames
    // already played.
    EXPECT_FALSE(runner.RunLine(R"({"op":"drag","from":"slot:0","to":"Home.gmNothing"})"));
    EXPECT_EQ(host.World().GetEngine().FrameCount(), frame);
    EXPECT_FALSE(host.World().GetEngine().GetInput().PointerHeld());
}

TEST(Driver, AScriptOrDataFolderThatWouldDoNothingOrTheWrongThingIsAnError) {
    test::TempDir dir;
    DriverRun folder = Drive("", {"--script", dir.Path().string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("--script names a folder"), std::string::npos) << folder.err;

    auto before = std::filesystem::current_path();
    // The run happens inside the empty folder so that anything the driver wrote into the current
    // folder would show up in the is_empty check. The old folder is restored before the checks, as
    // the current folder belongs to the whole test process.
    std::filesystem::current_path(dir.Path());
    DriverRun here = Drive("{\"op\":\"dump\"}\n", {"--data-dir", ""});
    std::filesystem::current_path(before);
    EXPECT_EQ(here.status, 1);
    EXPECT_NE(here.err.find("--data-dir needs a folder"), std::string::npos) << here.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing written into the current folder";

    // A script that cannot be read on ends as an error, not as a script that ended.
    struct Broken : std::streambuf {
        // The stream catches this exception while reading and only sets its bad bit, so to the
        // reader the read just fails, much as it does at the end of a script. Run has to tell the
        // two apart and return 2.
        int_type underflow() override { throw std::ios_base::failure("read error"); }
    } broken;
    std::istream in(&broken);
    HeadlessOptions o;
    o.assets = test::AssetsDir();
    HeadlessHost host(o);
    host.Start();
    std::ostringstream out;
    EXPECT_EQ(ScriptRunner(host, out).Run(in), 2);
    EXPECT_NE(out.str().find("cannot read the script on"), std::string::npos) << out.str();
}

// Shipped data is checked whole at the start, so a fault stops the start (status 1, the file
// named) instead of the game at the first toast, sale or merge that reads it.
TEST(Driver, BrokenShippedDataStopsTheStartWithStatusOneNamingTheFile) {
    auto edit = [](const std::filesystem::path& file, const std::function<void(Json&)>& change) {
        // The file is parsed to its end before the output stream below opens it and cuts it to
        // nothing.
        std::ifstream in(file);
        Json json = Json::parse(in);
        change(json);
        std::ofstream(file) << json.dump(2);
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& assets)> damage;
        // Text that both the error output and the printed error line have to contain.
        const char* named;
    };
    const Case cases[] = {
        {"a template",
         [](const auto& assets) {
             // The replacement is well-formed JSON, so parsing alone does not catch it; the
             // template's content has to be checked.
             std::ofstream(assets / "Prefab/Toast.json")
                 << R"({"name": "Toast", "image": {"picture": "Texture/none"}})";
         },
         "Prefab/Toast.json"},
        {"a negative price",
         [&](const auto& assets) {
             edit(assets / "Config/RecyclingPrice.json", [](Json& j) { j["5"] = -1000; });
         },
         "Config/RecyclingPrice"},
        {"a missing row",
         [&](const auto& assets) {
             edit(assets / "Config/GenCoin.json", [](Json& j) { j.erase("38"); });
         },
         "Config/GenCoin"},
        {"an override in the main scene",
         [&](const auto& assets) {
             edit(assets / "Scene/Main.json", [](Json& j) {
                 for (auto& child : j["children"]) {
                     // Skipped because [] on a changeable Json object adds a missing member as
                     // null, which would alter the scene beyond the intended damage.
                     if (!child.contains("children")) continue;
                     for (auto& entry : child["children"])
                         if (entry.value("include", "") == "Layout/Home") entry["active"] = "no";
                 }
             });
         },
         "Scene/Main.json"},
        {"a page a button opens",
         [&](const auto& assets) {
             edit(assets / "Scene/Main.json", [](Json& j) {
                 for (auto& child : j["children"]) {
                     if (!child.contains("children")) continue;
                     auto& entries = child["children"];
                     for (auto it = entries.begin(); it != entries.end(); ++it) {
                         if (it->value("include", "") != "Layout/DialogPokedex") continue;
                         entries.erase(it);
                         // erase leaves the iterator invalid, so the inner loop has to end here;
                         // the outer one goes on with the next child.
                         break;
                     }
                 }
             });
         },
         "no DialogPokedex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // A copy per case keeps one fault from hiding or adding to another, and leaves the shared
        // assets as they are.
        std::filesystem::copy(test::AssetsDir(), dir / "assets",
                              std::filesystem::copy_options::recursive);
        c.damage(dir / "assets");
        DriverRun run = Drive("{\"op\":\"dump\"}\n", {"--assets", (dir / "assets").string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_NE(run.lines[0]["error"].get<std::string>().find(c.named), std::string::npos);
    }
}

// The driver over a game the test reaches into, to open a popup that only play would open.
class DriverScene : public test::GameFixture {
protected:
    void SetUp() override {
        Launch(Finished(), RunMode::Editor);
        // Built after Launch, because the runner works on the host that Launch sets up.
        runner = std::make_unique<ScriptRunner>(*host, out);
    }
    // Runs one line that must succeed; what it printed.
    Json Run(const std::string& line) {
        // Drops the previous answer, so that only this line's output is parsed. An op that prints
        // nothing, such as a tap, gives a null Json.
        out.str("");
        EXPECT_TRUE(runner->RunLine(line)) << out.str();
        return out.str().empty() ? Json() : Json::parse(out.str());
    }
    DialogReward2& Popup() { return *host->World().Find<DialogReward2>(); }

    // Declared before the runner, which writes to it, so that it is destroyed after the runner.
    std::ostringstream out;
    std::unique_ptr<ScriptRunner> runner;
};

const std::string kAmounts = "/Main/Canvas/DialogReward2/gmFrame/gmRI";

TEST_F(DriverScene, TheHierarchyReadsAPopupsAmountsThatNoControllerBinds) {
    Popup().ShowRedEnvelopeIngots([] {}, "1", "2");
    host->Frames(1);

    Json group = Run(R"({"op":"hierarchy","under":"DialogReward2.gmRI"})")["nodes"];
    EXPECT_EQ(Run(R"({"op":"hierarchy","under":")" + kAmounts + "\"}")["nodes"], group)
        << "a path names the same node as its field";
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(group[0]["path"], kAmounts);
    std::map<std::string, Json> byPath;
    for (const Json& node : group)
        byPath[node["path"]] = node;
    // The popup was given "1" and "2": amounts are shown with a sign, two decimals and the unit,
    // so 1 reads +1.00元.
    for (auto [child, amount] : {std::pair{"/Amount1", "+1.00元"}, {"/Amount2", "+2.00元"}}) {
        SCOPED_TRACE(child);
        const Json& node = byPath[kAmounts + child];
        EXPECT_EQ(node["text"], amount);
        EXPECT_EQ(node["visible"], true);
        Rect bounds = Widget(kAmounts + child).WorldBounds();
        EXPECT_NEAR(node["rect"]["x"].get<double>(), bounds.x, 0.01);
        EXPECT_NEAR(node["rect"]["y"].get<double>(), bounds.y, 0.01);
        EXPECT_NEAR(node["rect"]["w"].get<double>(), bounds.w, 0.01);
        EXPECT_NEAR(node["rect"]["h"].get<double>(), bounds.h, 0.01);
    }
    EXPECT_TRUE(byPath[kAmounts + "/Icon1"]["picture"].is_string());

    // The whole scene, depth first: each node right below its parent's line or its elder
    // siblings' subtrees, and nothing below a node that is switched off.
    Json all = Run(R"({"op":"hierarchy"})")["nodes"];
    // Holds the chain of ancestors of the node being read. For /A, /A/B, /A/B/C, /A/D the last one
    // pops C and B until /A is on top; a node whose parent is not in the chain empties the stack
    // and fails.
    std::vector<std::pair<std::string, bool>> stack;  // path and active, from the top down
    std::map<std::string, Json> scene;
    for (const Json& node : all) {
        std::string path = node["path"];
        // Cuts off the last name: /Main/Canvas gives /Main, and /Main gives an empty parent, which
        // marks the root and skips the checks.
        std::string parent = path.substr(0, path.rfind('/'));
        while (!stack.empty() && stack.back().first != parent)
            stack.pop_back();
        if (!parent.empty()) {
            ASSERT_FALSE(stack.empty()) << path << " is not right below its parent";
            EXPECT_TRUE(stack.back().second) << path << " lies below an inactive node";
        }
        stack.emplace_back(path, node["active"].get<bool>());
        scene[path] = node;
    }
    EXPECT_EQ(all[0]["path"], "/Main");
    EXPECT_EQ(scene[kAmounts + "/Amount1"], byPath[kAmounts + "/Amount1"]);
    // Cash alone has its own group, switched off while both amounts show.
    const std::string cashAlone = "/Main/Canvas/DialogReward2/gmFrame/gmR";
    // The whole node is compared, so a switched-off node must carry these four members and no
    // others, neither a rectangle nor a text.
    EXPECT_EQ(scene[cashAlone], Json::parse(R"({"path":")" + cashAlone +
                                            R"(","name":"gmR","active":false,"visible":false})"));
    EXPECT_EQ(Run(R"({"op":"hierarchy","under":"DialogReward2.gmR"})")["nodes"],
              Json::array({scene[cashAlone]}));
    // A page waits active off the screen's edge.
    EXPECT_EQ(scene["/Main/Canvas/Loading"]["active"], true);
    EXPECT_EQ(scene["/Main/Canvas/Loading"]["visible"], false);
    EXPECT_EQ(scene["/Main/Canvas/DialogReward2/gmFrame/gmButtonReceiver"]["button"], true);
    EXPECT_FALSE(scene[kAmounts].contains("button"));
}

TEST_F(DriverScene, ATapByPathTapsWhatTheFieldNameTaps) {
    const std::string field = "DialogReward2.gmButtonReceiver";
    const std::string path = "/Main/Canvas/DialogReward2/gmFrame/gmButtonReceiver";
    // Without this check the comparison below would also hold if both lookups found nothing.
    ASSERT_NE(host->FindWidget(path), nullptr);
    EXPECT_EQ(host->FindWidget(path), host->FindWidget(field));
    for (const std::string& name : {field, path}) {
        SCOPED_TRACE(name);
        int closed = 0;
        Popup().ShowIngots([&closed] { ++closed; }, "1");
        host->Frames(1);
        ASSERT_EQ(Front(), "DialogReward2");
        Run(R"({"op":"tap","widget":")" + name + "\"}");
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(Front().has_value());
    }
}

// A tester sees where the tutorial's mask leaves its hole: over the buy button, then over the
// board, in screen pixels like the rectangles.
TEST(Driver, TheHierarchyShowsWhereTheTutorialsMaskHasItsHole) {
    // No store is given, so the game starts fresh with its guide. Of the nine lines only the four
    // hierarchy ones print, in pairs: answers 0 and 2 hold the mask, 1 and 3 the thing it leaves
    // open.
    DriverRun run = Drive(
        "{\"op\":\"advance\",\"seconds\":5}\n"
        "{\"op\":\"tap\",\"widget\":\"Guide1.gmButtonStart\"}\n"
        "{\"op\":\"advance\",\"seconds\":1}\n"
        "{\"op\":\"hierarchy\",\"under\":\"Tutorial.gmGuide3\"}\n"
        "{\"op\":\"hierarchy\",\"under\":\"Home.gmButtonBuy\"}\n"
        "{\"op\":\"tap\",\"widget\":\"Home.gmButtonBuy\"}\n"
        "{\"op\":\"advance\",\"seconds\":1}\n"
        "{\"op\":\"hierarchy\",\"under\":\"Tutorial.gmGuide2\"}\n"
        "{\"op\":\"hierarchy\",\"under\":\"/Main/Canvas/Home/BoardArea\"}\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 4u);
    for (size_t i : {0u, 2u}) {
        SCOPED_TRACE(i);
        const Json& mask = run.lines[i]["nodes"][0];
        const Json& target = run.lines[i + 1]["nodes"][0];
        ASSERT_TRUE(mask.contains("hole")) << mask.dump();
        EXPECT_EQ(mask["hole"]["shape"], "rect");
        for (const char* m : {"x", "y", "w", "h"})
            EXPECT_NEAR(mask["hole"][m].get<double>(), target["rect"][m].get<double>(), 0.01) << m;
    }
    EXPECT_FALSE(run.lines[1]["nodes"][0].contains("hole")) << "only a mask has one";
}

// A tester who kills the game reads in the dump what the file holds: every value of "prefs"
// but those "unsaved" names, as shown. The board's income is saved a few seconds late.
class DriverSaved : public test::GameFixture {};

TEST_F(DriverSaved, ADumpNamesTheValuesTheFileDoesNotHoldYet) {
    test::TempDir dir;
    HeadlessOptions o = Options(RunMode::Editor);
    o.dataDir = dir.Path();
    o.prefs = WithCoins(1000, WithBoard({5, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host = std::make_unique<HeadlessHost>(o);
    host->Start();
    // Takes a dump, reads the file next to it and checks the rule both ways: a value named unsaved
    // must differ from the file or be absent there, and a value not named must match it. Returns
    // the unsaved names for the callers.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        Json dump = host->Dump();
        auto file = test::ReadSaveFile(dir / "prefs.sqlite3");
        std::set<std::string> unsaved;
        for (const auto& key : dump["unsaved"]) {
            unsaved.insert(key.get<std::string>());
            EXPECT_TRUE(dump["prefs"].contains(key));
        }
        for (const auto& [key, shown] : dump["prefs"].items()) {
            auto it = file.find(key);
            // The value is rebuilt with the type the dump shows, integer or string, so that it can
            // be compared with what the file holds.
            PreferenceValue value = shown.is_number_integer()
                                        ? PreferenceValue(shown.get<int32_t>())
                                        : PreferenceValue(shown.get<std::string>());
            bool holds = it != file.end() && it->second == value;
            EXPECT_EQ(holds, unsaved.count(key) == 0) << key;
        }
        return unsaved;
    };
    bool incomeWaited = false;
    for (int i = 0; i < 30; ++i) {
        host->Advance(0.5);
        // check stands on the left so that it runs in each turn; after the or, it would be skipped
        // once incomeWaited is true. The 30 turns cover 15 seconds.
        incomeWaited = check("income").count("_COIN") != 0 || incomeWaited;
    }
    EXPECT_TRUE(incomeWaited);
    Tap("Home.gmButtonBuy");  // a purchase saves at once, and what waited with it
    EXPECT_TRUE(check("purchase").empty());
}

TEST(Driver, FlagsSetUpTheClockTheZoneAndTheStore) {
    test::TempDir dir;
    std::ofstream(dir / "prefs.json")
        << R"({"_guide_1": 1, "_INIT": 1, "_COIN": "777", "game_item_level4": 9})";
    DriverRun run = Drive("{\"op\":\"advance\",\"seconds\":5}\n{\"op\":\"dump\"}\n",
                          {"--prefs", (dir / "prefs.json").string(), "--utc-offset", "-05:00",
                           "--start-wall-ms", "1709874000000", "--data-dir", dir.Path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& d = run.lines[0];
    EXPECT_EQ(d["board"][4], 9);
    EXPECT_GE(d["coins"].get<int64_t>(), 777);
    EXPECT_EQ(d["prefs"]["_guide_1"], 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite3"));

    std::ofstream(dir / "deep.json") << "{\"_COIN\":" << std::string(100'000, '[');
    // The length 16 takes the 14 characters of the object, the NUL and the brace after it; built
    // from a plain C string, the text would end before the NUL and be valid JSON.
    std::ofstream(dir / "nul.json") << std::string("{\"_COIN\": \"1\"}\0{", 16);
    std::filesystem::create_directory(dir / "folder.json");
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--mode", "phone"}, "--mode is"},
        {{"--seed", "x"}, "--seed needs"},
        {{"--utc-offset", "8"}, "--utc-offset looks like"},
        {{"--prefs", "/nonexistent.json"}, "cannot read /nonexistent.json"},
        {{"--prefs", (dir / "folder.json").string()}, "--prefs names a folder"},
        {{"--prefs", (dir / "deep.json").string()}, "nested deeper than"},
        {{"--prefs", (dir / "nul.json").string()}, "a NUL byte"},
        {{"--start-wall-ms", "9223372036854775807"}, "--start-wall-ms needs"},
        {{"--start-wall-ms", "-9223372036854775808"}, "--start-wall-ms needs"},
        {{"--start-wall-ms", "9300000000000000"}, "within the years 1 to 9999"},
        {{"--what"}, "unknown flag"},
    };
    // The script is empty, so status 1 and the message come from the flags alone.
    for (const auto& [flags, message] : bad) {
        SCOPED_TRACE(flags[0] + " " + flags.back());
        DriverRun refused = Drive("", flags);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
    }
}

// The real program, driven line by line through a pipe: each answer must arrive before the
// next line is written.
TEST(Driver, AnotherProgramCanDriveTheGameThroughAPipe) {
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // The child must give up its copy of the parent's writing end, or its own input would
        // never end after the parent closes its copy.
        close(toChild[1]);
        close(fromChild[0]);
        std::string binary = (test::BinaryDir() / "src/pomora").string();
        std::string assets = test::AssetsDir().string();
        execl(binary.c_str(), binary.c_str(), "--headless", "--assets", assets.c_str(), "--script",
              "-", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without running the test process's exit
        // handlers or flushing its copied stream buffers, and 127 does not match the status
        // checked at the end.
        _exit(127);
    }
    close(toChild[0]);
    // With the parent's copy of the child's writing end closed, a child that dies ends the read in
    // `ask` instead of leaving it to wait for ever.
    close(fromChild[1]);
    FILE* in = fdopen(fromChild[0], "r");
    // Sends one line and reads until the newline of its answer, joining pieces when an answer is
    // longer than the 64 KiB buffer. It suits only ops that print: for one that does not, the read
    // would block.
    auto ask = [&](const std::string& line) {
        std::string text = line + "\n";
        EXPECT_EQ(write(toChild[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        char buffer[1 << 16];
        std::string answer;
        while (fgets(buffer, sizeof buffer, in) != nullptr) {
            answer += buffer;
            if (!answer.empty() && answer.back() == '\n') break;
        }
        return Json::parse(answer);
    };
    // Written without `ask` because advance prints nothing; 29 is the length of the line with its
    // newline.
    EXPECT_EQ(write(toChild[1], "{\"op\":\"advance\",\"seconds\":5}\n", 29), 29);
    Json first = ask(R"({"op":"dump"})");
    EXPECT_EQ(first["frame"], 300);
    // The frame count stays at 300, five seconds of 60 frames, because waiting for input does not
    // move the game on.
    Json second = ask(R"({"op":"dump"})");
    EXPECT_EQ(second["frame"], 300);
    Json error = ask(R"({"op":"nope"})");
    EXPECT_EQ(error["error"], "unknown op: nope");
    close(toChild[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(in);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(Driver, ADataFolderItMakesAndTheStoreInItAreThePlayersAlone) {
    test::TempDir dir;
    // Two levels that do not exist yet, so the mode of the folder made on the way is checked as
    // well as that of the last one.
    std::filesystem::path data = dir / "new" / "data";
    DriverRun run = Drive("{\"op\":\"advance\",\"seconds\":1}\n",
                          {"--mode", "editor", "--data-dir", data.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Gives the permission bits alone: the mask drops the file type that st_mode also holds.
    auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(dir / "new"), 0700u);
    EXPECT_EQ(mode(data), 0700u);
    for (const char* file : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3.lock"}) {
        // The write-ahead log and the lock may be gone once the run has ended, so a file is
        // checked only where it exists; the store itself must be there, as the last check demands.
        if (std::filesystem::exists(data / file)) {
            EXPECT_EQ(mode(data / file), 0600u) << file;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(data / "prefs.sqlite3"));
}

}  // namespace
}  // namespace pomora
