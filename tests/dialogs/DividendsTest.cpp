// The dividend draw of two level-37 fruits: where and when the light stops, and what the board
// does with the prize: it merges the pair it was opened for, once, while both still hold 37,
// and its automatic runs do not fly a waiting pair onto itself again and again.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/DialogNewItemUnlock.h"
#include "dialogs/DialogReceiveDividends.h"
#include "platform/Random.h"
#include "platform/Widgets.h"
#include "state/RandomUtils.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"

namespace pomora {
namespace {

constexpr int kTop = SyntheticItem::MaxFruitLevel;

class DividendsTest : public test::GameFixture {
public:
    // The cases below are tables of lambdas that drive the game through the fixture.
    using GameFixture::Data;
    using GameFixture::DragSlot;
    using GameFixture::host;
    using GameFixture::Levels;
    using GameFixture::Tap;

    ~DividendsTest() override { host.reset(); }  // its connections go first

    // A logged-in player on the phone against a devserver of this test's own, with the
    // simulated SDK placing the draw's advertisements.
    void StartGame(Prefs prefs) {
        backend = std::make_unique<test::LocalBackend>();
        HeadlessOptions o = Options(RunMode::Device);
        o.http = nullptr;
        backend->Apply(o.settings);
        o.prefs = std::move(prefs);
        LaunchWith(std::move(o));
        ASSERT_TRUE(host->Settle(10));
    }

    DialogReceiveDividends& Draw() { return *host->World().Find<DialogReceiveDividends>(); }
    bool DrawShown() { return host->Visible(Draw().GetNode()); }
    // The cells whose highlight is on.
    std::vector<int> Lit() {
        std::vector<int> lit;
        for (size_t i = 0; i < Draw().gmItems.size(); ++i) {
            if (Draw().gmItems[i]->Child(0)->ActiveSelf()) lit.push_back(static_cast<int>(i));
        }
        return lit;
    }
    void Start() { Tap("DialogReceiveDividends.gmButtonStart"); }
    void CloseDraw() { Tap("DialogReceiveDividends.gmButtonClose"); }
    // Seconds from the start to the end of the draw that stops on `cell`: a wait before each
    // of its cell + 25 steps, then the rest on the prize.
    static double Length(int cell) {
        return (cell + 25) * double{DialogReceiveDividends::kStep} +
               double{DialogReceiveDividends::kPrizeRest};
    }
    // The native advertisements the draw placed since the last look: one per showing.
    int DrawShowings() {
        int n = 0;
        Json dump = host->Dump();
        for (const auto& call : dump["sdk"]) {
            if (call["op"] != "showAd") continue;
            Json params = Json::parse(call["args"][0].get<std::string>());
            n += params.value("page_name", "") == "DialogReceiveDividends";
        }
        return n;
    }
    static constexpr double kRest = DialogReceiveDividends::kPrizeRest;
    static Prefs TwoTopFruits(int current = kTop) {
        Prefs prefs = WithBoard({kTop, kTop, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        prefs["_current_level"] = current;
        return prefs;
    }

    std::unique_ptr<test::LocalBackend> backend;
};

TEST_F(DividendsTest, TheFirstFiveDrawsLandOnThePrizeCellsInTurnAtTheLightsPace) {
    StartGame(Finished());
    const int prizes[] = {41, 40, 39, 38, 43};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("draw " + std::to_string(k + 1));
        const int cell = 7 + k;
        std::vector<int> heard;
        Draw().Show([&heard](int32_t id) { heard.push_back(id); });
        EXPECT_EQ(Lit(), std::vector<int>{0});
        EXPECT_EQ(Front(), std::nullopt);
        if (k == 0) {
            Json widgets = host->Dump()["widgets"];
            for (int i = 0; i < 12; ++i) {
                std::string cellName = "DialogReceiveDividends.gmItems[" + std::to_string(i) + "]";
                EXPECT_TRUE(widgets.contains(cellName) && widgets[cellName]["visible"] == true)
                    << "the driver's dump names each cell: " << cellName;
            }
        }
        Start();
        Start();  // a second tap while the light runs starts nothing
        EXPECT_EQ(Data().Get38LotteryTimes(), k + 1) << "counted when the draw starts";
        // One step short of the prize the light is on the cell before it, one round on.
        host->Advance(Length(cell) - kRest - 0.1);
        EXPECT_EQ(Lit(), std::vector<int>{(cell + 11) % 12});
        host->Advance(0.2);
        EXPECT_EQ(Lit(), std::vector<int>{cell});
        host->Advance(kRest - 0.2);
        EXPECT_TRUE(DrawShown()) << "the prize rests a second before it is handed over";
        EXPECT_TRUE(heard.empty());
        host->Advance(0.2);
        EXPECT_FALSE(DrawShown());
        EXPECT_EQ(heard, std::vector<int>{prizes[k]});
    }
}

TEST_F(DividendsTest, FromTheSixthDrawTheSharedGeneratorPicksAPrizeCell) {
    Prefs prefs = Finished();
    prefs["38_Lottery_Times"] = 5;
    Launch(prefs, RunMode::Editor);
    std::set<int> won;
    for (uint64_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        int heard = 0;
        Draw().Show([&heard](int32_t id) { heard = id; });
        Random same(seed);
        const int cell = 11 - same.Next(0, 5);
        RandomUtils::Random().Seed(seed);
        Draw().gmButtonStart->Click();
        host->Advance(Length(cell) + 0.1);
        EXPECT_EQ(heard, DialogReceiveDividends::getImagePath(cell));
        EXPECT_EQ(Lit(), std::vector<int>{cell});
        won.insert(heard);
    }
    EXPECT_EQ(won, (std::set<int>{38, 39, 40, 41, 43})) << "every prize cell can come";
}

TEST_F(DividendsTest, ThePrizeMergesItsPairOnceAndOnlyWhileBothStillHoldTheTopLevel) {
    struct Case {
        const char* what;
        std::function<void(DividendsTest&)> play;
        std::array<int, 12> after;
        int announced;  // dividend fruits announced (and their amounts counted)
    };
    const std::array<int, 12> merged = {0, 38, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::array<int, 12> kept = {kTop, kTop, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"the draw's prize", [](DividendsTest& t) { t.Start(); }, merged, 1},
        {"a double tap on start: one draw, one prize",
         [](DividendsTest& t) {
             t.Draw().gmButtonStart->Click();
             t.Draw().gmButtonStart->Click();
             EXPECT_EQ(t.Data().Get38LotteryTimes(), 1);
         },
         merged, 1},
        {"closed before the draw: nothing drawn, both stay",
         [](DividendsTest& t) { t.CloseDraw(); }, kept, 0},
        {"closed during the draw: the draw goes on and its prize merges",
         [](DividendsTest& t) {
             t.Start();
             t.host->Advance(1);
             t.CloseDraw();
             EXPECT_EQ(t.Levels()[0], kTop) << "a close hands over no prize";
         },
         merged, 1},
        {"a fruit of the pair moved away during the draw",
         [](DividendsTest& t) {
             t.Start();
             t.DragSlot(0, 5);  // the board under the draw still takes drags
         },
         {0, kTop, 0, 0, 0, kTop, 0, 0, 0, 0, 0, 0},
         0},
        {"closed on the prize, then a new pair in the same slots before the draw ends",
         [](DividendsTest& t) {
             t.Start();
             t.host->Advance(Length(7) - 0.5);  // resting on the prize
             t.CloseDraw();
             ASSERT_EQ(t.Levels()[1], 38) << "the close hands the prize over at once";
             t.Tap("DialogNewItemUnlock.gmButtonReceive");
             for (int slot : {0, 1}) {
                 t.Data().GameItems().at(slot).Level = kTop;
                 t.Data().GameItems().at(slot).Sprite.reset();
             }
         },
         kept, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartGame(TwoTopFruits());
        DragSlot(0, 1);
        ASSERT_TRUE(DrawShown());
        const int32_t amounts = Data().GetItemTotalAmount();
        c.play(*this);
        host->Advance(Length(11) + 0.5);
        EXPECT_EQ(Levels(), c.after);
        EXPECT_EQ(Data().GetItemTotalAmount(),
                  amounts + c.announced * Data().ItemInfos().at(41).amount);
        if (c.after == merged) {
            EXPECT_EQ(Data().GameItems().at(1).GetSprite(), "Texture/items/41");
            EXPECT_EQ(Data().GameItems().at(0).Sprite, std::nullopt);
            EXPECT_EQ(Front(), "DialogNewItemUnlock");
            EXPECT_EQ(Store().GetInt("game_item_level1"), 38) << "saved at once";
        }
        host.reset();
    }
}

TEST_F(DividendsTest, AnAutomaticRunOpensTheDrawOnceAndLeavesThePairFreeWhileItWaits) {
    Prefs prefs = TwoTopFruits();
    prefs["automatic_synthesis_time"] = 300;
    StartGame(prefs);
    (void)DrawShowings();
    host->Advance(6);
    ASSERT_TRUE(DrawShown()) << "a run flew one top fruit onto the other";
    for (int slot : {0, 1})
        EXPECT_EQ(Data().GameItems().at(slot).Status, SyntheticItem::StatusNormal);
    EXPECT_EQ(Board().StartPosition(), -1);
    host->Advance(10);  // five more runs
    EXPECT_EQ(DrawShowings(), 1);
    EXPECT_TRUE(Board().Slots()[0]->Child(1)->ActiveSelf()) << "no flight hides the pair";
    EXPECT_FALSE(Widget("SyntheticArea.gmSyntheticItemAutomatic").ActiveSelf());

    // Other pairs still merge meanwhile; a pair the player declined is not offered again.
    Data().GameItems().at(4).Level = 3;
    Data().GameItems().at(5).Level = 3;
    CloseDraw();
    host->Advance(10);
    EXPECT_EQ(Levels()[5], 4);
    EXPECT_EQ(DrawShowings(), 0);
    EXPECT_EQ((std::array<int, 2>{Levels()[0], Levels()[1]}), (std::array<int, 2>{kTop, kTop}));

    // The player's own drop opens it again, and the prize ends the wait.
    DragSlot(0, 1);
    Start();
    host->Advance(Length(8) + 0.5);
    EXPECT_EQ(Levels()[1], 38);
}

}  // namespace
}  // namespace pomora
