// The dividend catalogue and the illustration page on the real scene: each built once per run
// whatever the openings, the catalogue read from its table (ten fruits at most, up to the first
// broken one), and both following the dialog base: the entry counted, the native advertisement
// placed under the dialog's own name and removed on close.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogIllustrate.h"
#include "app/DialogPokedex.h"
#include "dialogs/DialogEntries.h"
#include "platform/Json.h"
#include "platform/Widgets.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

// Opens both dialogs through the real home buttons and reads their nodes back. A test may relaunch
// the game with a catalogue table of its own, whose folder is held in _assets.
class FruitCatalogueTest : public test::GameFixture {
protected:
    // Members of this class are destroyed before those of the base, so without this line _assets
    // would go while the host still runs on it.
    ~FruitCatalogueTest() override { host.reset(); }  // before the assets it reads go

    DialogPokedex& Pokedex() { return *host->World().Find<DialogPokedex>(); }
    Node& Entries() { return *Pokedex().gmContent; }
    Node& Cards() { return *host->World().Find<DialogIllustrate>()->gmContent; }
    // Taps a home-screen button and lets the dialog's first frame pass.
    void TapAndWait(const std::string& button) {
        Tap(button);
        host->Frames(2);
    }
    // The SDK calls since the last look, as "op arg".
    std::vector<std::string> SdkCalls() {
        std::vector<std::string> calls;
        Json dump = host->Dump();
        for (const auto& call : dump["sdk"]) {
            // A call without arguments becomes the op and a trailing space. Only the first
            // argument is kept.
            std::string arg = call["args"].empty() ? "" : call["args"][0].get<std::string>();
            calls.push_back(call["op"].get<std::string>() + " " + arg);
        }
        return calls;
    }
    // The page name of the first native advertisement among the calls, or an empty text if none
    // was shown.
    static std::string NativeAdFor(const std::vector<std::string>& calls) {
        for (const std::string& call : calls) {
            // rfind from position 0 matches only at the start of the text. "showAd " is seven
            // characters long, so substr(7) below is the JSON argument alone.
            if (call.rfind("showAd ", 0) != 0) continue;
            Json params = Json::parse(call.substr(7));
            if (params.value("ad_type", "") == "NATIVE") return params.value("page_name", "");
        }
        return "";
    }
    // The shipped assets with another catalogue table.
    void LaunchWithCatalogue(const Json& table) {
        namespace fs = std::filesystem;
        // In a loop of cases the host of the previous case still uses the old folder, so it ends
        // before _assets is replaced.
        host.reset();
        _assets = std::make_unique<test::TempDir>();
        const test::TempDir& dir = *_assets;
        for (const auto& entry : fs::directory_iterator(test::AssetsDir())) {
            // The other entries are linked whole. Config must be a real folder here, because one
            // file in it differs.
            if (entry.path().filename() != "Config")
                fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
        }
        fs::create_directory(dir / "Config");
        for (const auto& entry : fs::directory_iterator(test::AssetsDir() / "Config")) {
            // Pokedex.json must not be linked: the stream below would write through the link into
            // the shipped table.
            if (entry.path().filename() != "Pokedex.json")
                fs::create_symlink(entry.path(), dir / "Config" / entry.path().filename());
        }
        std::ofstream(dir / "Config" / "Pokedex.json") << table.dump(2);
        HeadlessOptions o = Options();
        o.prefs = Finished();
        o.assets = dir.Path();
        LaunchWith(std::move(o));
    }
    // A complete entry whose texts all carry i: Fruit(3) has the name 果3 and the skill 分红+3%, so a
    // shown name tells which key it came from.
    static Json Fruit(int i) {
        Json fruit = Json::object();
        fruit["name"] = "果" + std::to_string(i);
        fruit["skill"] = "分红+" + std::to_string(i) + "%";
        fruit["introduce"] = "第" + std::to_string(i) + "颗";
        return fruit;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (size_t i = 0; i < Entries().ChildCount(); ++i)
            names.push_back(Entries().Child(i)->Child(1)->GetText()->GetText());
        return names;
    }

private:
    std::unique_ptr<test::TempDir> _assets;
};

// The expected texts are read through the game's own resources, so the test follows the shipped
// table as long as it has keys "1" to "10".
TEST_F(FruitCatalogueTest, TheCatalogueShowsTheTableOnceHoweverOftenItIsOpened) {
    Launch();
    const Json& table = *host->World().GetEngine().GetResources().LoadJson("Config/Pokedex");
    (void)SdkCalls();
    // Only the difference counts, whatever the launch itself has already entered.
    int entered = DialogEntries::Get().GetDialogEnterTimes();
    TapAndWait("Home.gmButtonPokedex");
    EXPECT_EQ(Front(), "DialogPokedex");
    EXPECT_EQ(DialogEntries::Get().GetDialogEnterTimes(), entered + 1);
    EXPECT_EQ(NativeAdFor(SdkCalls()), "DialogPokedex");
    ASSERT_EQ(Entries().ChildCount(), 10u);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE("fruit " + std::to_string(i));
        const Json& fruit = table.at(std::to_string(i));
        // Table keys start at "1" and children at 0, so key "1" is child 0.
        Node& entry = *Entries().Child(static_cast<size_t>(i - 1));
        // The picture has no field of its own in the table: its path is the folder followed by the
        // fruit's name.
        EXPECT_EQ(entry.Child(0)->GetImage()->GetPicture()->path,
                  "Texture/DialogDividend/" + fruit.at("name").get<std::string>());
        EXPECT_EQ(entry.Child(1)->GetText()->GetText(), fruit.at("name"));
        EXPECT_EQ(entry.Child(4)->GetText()->GetText(), fruit.at("skill"));
        EXPECT_EQ(entry.Child(7)->GetText()->GetText(), fruit.at("introduce"));
    }
    (void)host->TakeSounds();
    Tap("DialogPokedex.gmButtonClose");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_FALSE(Front().has_value());
    // The look after the opening took the earlier calls, so this list holds what closing caused,
    // and one extra call would fail the comparison.
    EXPECT_EQ(SdkCalls(), std::vector<std::string>{"close close:native"});

    TapAndWait("Home.gmButtonPokedex");
    // A second build that added to the first would give 20 entries.
    EXPECT_EQ(Entries().ChildCount(), 10u) << "built once per run";
}

TEST_F(FruitCatalogueTest, TheTableShowsTenFruitsAtMostAndStopsAtTheFirstBrokenOne) {
    struct Case {
        const char* what;
        int keys;      // "1" to keys
        int broken;    // a key taken out (0: none)
        bool noSkill;  // the broken key is there but lacks its skill
        std::vector<std::string> shown;
    };
    // The later whole fruits must not show either: with key 5 missing, keys 6 to 10 are present
    // and yet the list ends at 果4.
    const Case cases[] = {
        {"twelve keys",
         12,
         0,
         false,
         {"果1", "果2", "果3", "果4", "果5", "果6", "果7", "果8", "果9", "果10"}},
        {"key 5 missing", 10, 5, false, {"果1", "果2", "果3", "果4"}},
        {"key 3 without its skill", 10, 3, true, {"果1", "果2"}},
        {"no key 1", 10, 1, false, {}},
    };
    // Each case launches a new game, because a catalogue already built would not read the next
    // table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json table = Json::object();
        for (int i = 1; i <= c.keys; ++i) {
            // A broken key is either left out altogether or, with noSkill, present without its
            // skill. With broken at 0 no i matches and all keys are whole.
            if (i != c.broken) {
                table[std::to_string(i)] = Fruit(i);
            } else if (c.noSkill) {
                Json fruit = Fruit(i);
                fruit.erase("skill");
                table[std::to_string(i)] = fruit;
            }
        }
        LaunchWithCatalogue(table);
        TapAndWait("Home.gmButtonPokedex");
        EXPECT_EQ(Names(), c.shown);
    }
}

TEST_F(FruitCatalogueTest, TheIllustrationCardsAreCopiedOnceInTheirOrder) {
    Launch();
    // The page is found before it is opened. Its items are the originals against which the cards
    // are compared.
    auto& page = *host->World().Find<DialogIllustrate>();
    ASSERT_FALSE(page.items.empty());
    (void)SdkCalls();
    TapAndWait("Home.gmButtonIllustrate");
    EXPECT_EQ(Front(), "DialogIllustrate");
    EXPECT_EQ(NativeAdFor(SdkCalls()), "DialogIllustrate");
    ASSERT_EQ(Cards().ChildCount(), page.items.size());
    EXPECT_TRUE(host->Visible(*Cards().Child(0)));
    // Comparing card i with item i checks the order as well as the texts.
    for (size_t i = 0; i < page.items.size(); ++i) {
        EXPECT_EQ(Cards().Child(i)->Child(0)->GetText()->GetText(),
                  page.items[i]->Child(0)->GetText()->GetText())
            << "card " << i;
    }
    int closed = 0;
    // Show is called on a page that is already open, to hand it a callback. One tap on close must
    // then run the callback once and leave no dialog in front.
    page.Show([&closed] { ++closed; });
    (void)host->TakeSounds();
    Tap("DialogIllustrate.gmButtonClose");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_FALSE(Front().has_value());
    TapAndWait("Home.gmButtonIllustrate");
    EXPECT_EQ(Cards().ChildCount(), page.items.size()) << "built once per run";
}

}  // namespace
}  // namespace pomora
