#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/SyntheticArea.h"
#include "platform/Lifetime.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "state/UnitSizeUtils.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

using Board12 = std::array<int, 12>;

class SyntheticAreaTest : public test::GameFixture {
protected:
    // The backend's cash requests answered with `amount`, or refused with `status`; every other
    // request gets no answer.
    void AnswerCash(int status, const std::string& amount = "0.23") {
        http.SetHandler([status, amount](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (!r.url.ends_with("biz/report") && !r.url.ends_with("biz/reward"))
                return HttpResponse{0, {}, "no script"};
            return HttpResponse{status, R"({"code":0,"data":{"amount":")" + amount + R"("}})", {}};
        });
    }
    size_t Sent(const std::string& path) {
        return static_cast<size_t>(
            std::count_if(http.Requests().begin(), http.Requests().end(),
                          [&](const HttpRequest& r) { return r.url.ends_with(path); }));
    }
    size_t LoggedCount(const std::string& line) {
        auto lines = host->GetLog().Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Two level-1 fruits in slots 0 and 1, dropped on each other.
    void MergeTwoOnes() {
        Data().GameItems().at(0).Level = 1;
        Data().GameItems().at(1).Level = 1;
        Data().UpdateGameItemsData();
        Board().RefreshItems();
        DragSlot(0, 1);
    }
};

TEST_F(SyntheticAreaTest, DropsMergeMoveOrExchangeByTheLevelsTheyMeet) {
    struct Case {
        const char* what;
        int start, end;  // levels of slots 0 and 1
        int afterStart, afterEnd;
        bool merged;
    } cases[] = {
        {"equal fruits merge", 5, 5, 0, 6, true},
        {"onto an empty slot moves", 5, 0, 0, 5, false},
        {"different levels exchange", 5, 7, 7, 5, false},
        {"two dividend fruits only exchange", 38, 38, 38, 38, false},
        {"a dividend fruit onto a fruit exchanges", 38, 4, 4, 38, false},
        {"two top fruits wait for the dividend draw", 37, 37, 37, 37, false},
        {"the highest fruit merges into the top fruit", 36, 36, 0, 37, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs prefs = WithBoard({c.start, c.end, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        prefs["_current_level"] = 40;  // no new level: the plain merge path
        prefs["game_item_sprite_0"] = std::string("Texture/items/41");
        prefs["game_item_sprite_1"] = std::string("Texture/items/39");
        Launch(prefs);
        (void)host->TakeSounds();
        DragSlot(0, 1);
        EXPECT_EQ(Levels()[0], c.afterStart);
        EXPECT_EQ(Levels()[1], c.afterEnd);
        auto sounds = host->TakeSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SYNTHESIS"), c.merged ? 1 : 0);
        EXPECT_EQ(Data().GetSynthesisTimes(), c.merged ? 1 : 0);
        EXPECT_EQ(Data().GetCurrentDaySynthesisTimes(), c.merged ? 1 : 0);
        EXPECT_EQ(Store().GetInt("game_item_level1"), c.afterEnd);  // written back at once
        if (c.start == 38) {
            // The pictures travel with the fruits.
            EXPECT_EQ(Data().GameItems().at(1).GetSprite(), "Texture/items/41");
            EXPECT_EQ(Data().GameItems().at(0).GetSprite(),
                      c.end == 38 ? "Texture/items/39" : "Texture/items/4");
        }
        if (c.start == 37) {
            EXPECT_TRUE(Logged("DialogReceiveDividends not available yet"));
        }
        host.reset();
    }
}

TEST_F(SyntheticAreaTest, AMergeShowsTheStarAndALevelAboveTheHighestIsRecorded) {
    Launch(WithBoard({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    DragSlot(0, 1);
    Node* star = Board().Slots()[1]->Find("StarAnim");
    EXPECT_EQ(star->GetAnimator()->CurrentState(), "star");
    EXPECT_EQ(Data().GetCurrentLevel(), 4);
    host->Frames(1);
    EXPECT_FALSE(Board().Slots()[0]->Child(1)->ActiveSelf());  // the emptied slot shows no fruit
    EXPECT_EQ(Board().Slots()[1]->Child(2)->Child(0)->GetText()->GetText(), "4");
}

TEST_F(SyntheticAreaTest, DropsOutsideTheSlotsAndPressesOnNothingChangeNothing) {
    Launch(WithBoard({2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host->Drag(FruitCenter(0), {375, 1300});  // released above the board
    EXPECT_EQ(Levels()[0], 2);
    EXPECT_EQ(Levels()[1], 2);
    EXPECT_TRUE(Board().Slots()[0]->Child(1)->ActiveSelf());
    host->Press(SlotCenter(5));  // an empty slot: nothing to pick up
    EXPECT_FALSE(Widget("SyntheticArea.gmSyntheticItemManual").ActiveSelf());
    EXPECT_FALSE(Widget("Home.gmRecycel").ActiveSelf());
    host->Release(SlotCenter(1));
    EXPECT_EQ(Levels()[1], 2);
}

TEST_F(SyntheticAreaTest, WhileADialogIsInFrontPressesAndDropsAreIgnored) {
    Launch(WithBoard({2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host->Press(FruitCenter(0));
    EXPECT_TRUE(Widget("Home.gmRecycel").ActiveSelf());
    Busy().Show();
    host->Release(SlotCenter(1));
    // The drag stays open under the dialog.
    EXPECT_EQ(Levels()[1], 2);
    EXPECT_TRUE(Widget("SyntheticArea.gmSyntheticItemManual").ActiveSelf());
    host->Press(FruitCenter(1));
    EXPECT_EQ(Board().StartPosition(), 0);  // the press did not pick anything up
    Busy().Hide();
    host->Release(SlotCenter(1));
    EXPECT_EQ(Levels()[1], 3);
}

TEST_F(SyntheticAreaTest, TheHundredthMergeOfTheDayIsReportedOnce) {
    Prefs prefs = WithBoard({4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0});
    prefs["2024_03_08_CurrentDaySynthesisTimes"] = 99;
    prefs["_current_level"] = 9;
    Launch(prefs);
    DragSlot(0, 1);
    EXPECT_TRUE(Logged("SdkClient_Task:task_hc_100_sg"));
    DragSlot(2, 3);
    auto lines = host->GetLog().Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SdkClient_Task:task_hc_100_sg"), 1);
    EXPECT_EQ(Store().GetInt("2024_03_08_CurrentDaySynthesisTimes"), 101);
}

TEST_F(SyntheticAreaTest, BuyingFillsTheLowestEmptySlotThatNoMoveHolds) {
    Launch(WithBoard({1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto& items = Data().GameItems();
    items.at(1).Status = SyntheticItem::StatusAutoSynthesisMove;  // a move was cut short here
    Board().Buy(7);
    EXPECT_EQ(Levels(), (Board12{1, 0, 2, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Moving a fruit away from a marked slot frees it for purchases.
    items.at(0).Status = SyntheticItem::StatusAutoSynthesisMove;
    DragSlot(0, 4);
    EXPECT_EQ(items.at(0).Status, SyntheticItem::StatusNormal);
    Board().Buy(9);
    EXPECT_EQ(Levels()[0], 9);
}

TEST_F(SyntheticAreaTest, TheCoinTickPaysFourSecondsOfEveryFruit) {
    Launch(WithBoard({3, 3, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    int64_t perSecond = 2 * Data().GetGenCoin(3) + Data().GetGenCoin(10);
    EXPECT_EQ(Board().GetSecondGenCoin(), perSecond);
    int64_t before = Data().GetCoin();
    (void)host->TakeSounds();
    Board().AddCoinAnim();
    EXPECT_EQ(Data().GetCoin(), before + 4 * perSecond);
    Node* text = Board().Slots()[2]->Child(3);
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_EQ(text->GetText()->GetText(), "+" + std::to_string(4 * Data().GetGenCoin(10)));
    EXPECT_EQ(text->GetAnimator()->CurrentState(), "add_coin");
    EXPECT_FALSE(Board().Slots()[5]->Child(3)->ActiveSelf());
    auto sounds = host->TakeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "GEN_COIN"), 3);
    // The board's own tick comes every 4 s, whether or not a dialog is in front.
    Busy().Show();
    before = Data().GetCoin();
    host->Advance(4.0);
    EXPECT_EQ(Data().GetCoin(), before + 4 * perSecond);
}

TEST_F(SyntheticAreaTest, AutomaticMergingTakesTheLowestPairOneRunAtATime) {
    Prefs prefs = WithBoard({5, 3, 0, 5, 3, 0, 9, 0, 0, 0, 0, 0});
    prefs["_current_level"] = 20;
    Launch(prefs);
    Board().SetAutomaticSynthesisEnabled(true);
    Board().StartAutomaticSynthesis();
    host->Advance(0.3);
    EXPECT_EQ(Levels(), (Board12{5, 3, 0, 5, 3, 0, 9, 0, 0, 0, 0, 0}));  // in flight
    host->Advance(0.1);
    EXPECT_EQ(Levels(), (Board12{5, 0, 0, 5, 4, 0, 9, 0, 0, 0, 0, 0}));
    Board().StartAutomaticSynthesis();
    host->Advance(0.5);
    EXPECT_EQ(Levels(), (Board12{0, 0, 0, 6, 4, 0, 9, 0, 0, 0, 0, 0}));
    for (const auto& [i, item] : Data().GameItems())
        EXPECT_EQ(item.Status, SyntheticItem::StatusNormal);
    Board().StartAutomaticSynthesis();  // nothing left to pair
    host->Advance(0.5);
    EXPECT_EQ(Levels(), (Board12{0, 0, 0, 6, 4, 0, 9, 0, 0, 0, 0, 0}));
}

TEST_F(SyntheticAreaTest, AFlightThatLandsUnderADialogKeepsItsMarksForTheNextRun) {
    Prefs prefs = WithBoard({2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    prefs["_current_level"] = 20;
    Launch(prefs);
    Board().SetAutomaticSynthesisEnabled(true);
    Board().StartAutomaticSynthesis();
    host->Frames(2);
    Busy().Show();
    host->Advance(0.5);
    EXPECT_EQ(Levels()[1], 2);
    EXPECT_EQ(Data().GameItems().at(0).Status, SyntheticItem::StatusAutoSynthesisMove);
    Busy().Hide();
    Board().StartAutomaticSynthesis();
    host->Advance(0.5);
    EXPECT_EQ(Levels()[1], 3);
    EXPECT_EQ(Data().GameItems().at(0).Status, SyntheticItem::StatusNormal);
}

// The whole offer as a player meets it: the video, the popup, five minutes of merges every
// two seconds, the end of the time, and the day's offers running out.
TEST_F(SyntheticAreaTest, TheAutomaticOfferMergesEveryTwoSecondsUntilItsTimeRunsOut) {
    Prefs prefs = WithBoard({3, 3, 5, 5, 8, 0, 0, 0, 0, 0, 0, 0});
    prefs["_current_level"] = 20;  // no new level to announce
    prefs["_automatic_synthesis_times_2024_03_08"] = 2;
    Launch(prefs, RunMode::Editor);  // the editor's video closes at once
    Tap("AutomaticSynthesisCountdown.gmButtonAutomaticSynthesis");
    EXPECT_EQ(Front(), "DialogAutomaticSynthesis");
    Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
    EXPECT_EQ(Front(), "DialogReward2");
    EXPECT_EQ(Data().GetAutomaticSynthesisTimes(), 1) << "a watched offer is one of the day's";
    EXPECT_EQ(Data().GetAutomaticSynthesisTime(), 0) << "the seconds wait for the popup";
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(Data().GetAutomaticSynthesisTime(), 299) << "300 stored, one counted at once";
    EXPECT_TRUE(Board().AutomaticSynthesisEnabled());

    // The lowest pair first, then the next one a run (2 s) later (the runs began 4 s after the
    // board came up).
    std::vector<Board12> seen;
    for (int i = 0; i < 16; ++i) {
        host->Advance(0.5);
        if (seen.empty() || seen.back() != Levels()) seen.push_back(Levels());
    }
    ASSERT_EQ(seen.size(), 3u) << "two pairs, two merges, then nothing to pair";
    EXPECT_EQ(seen[1], (Board12{0, 4, 5, 5, 8, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(seen[2], (Board12{0, 4, 0, 6, 8, 0, 0, 0, 0, 0, 0, 0}));

    // When the time runs out the mode goes off and nothing merges any more.
    Data().SetAutomaticSynthesisTime(1);
    host->Advance(1.0);
    EXPECT_EQ(Widget("AutomaticSynthesisCountdown.gmRecycleTime").FindTextInSubtree()->GetText(),
              "1");
    host->Advance(1.0);
    EXPECT_EQ(Widget("AutomaticSynthesisCountdown.gmRecycleTime").FindTextInSubtree()->GetText(),
              "自动合成");
    EXPECT_FALSE(Board().AutomaticSynthesisEnabled());
    Board12 before = Levels();
    Board().Buy(1);
    Board().Buy(1);  // two new level-1 fruits: a pair the mode would take
    host->Advance(4);
    Board12 after = Levels();
    EXPECT_EQ(std::count(after.begin(), after.end(), 1), 2);
    EXPECT_EQ(std::count(before.begin(), before.end(), 0) - 2,
              std::count(after.begin(), after.end(), 0));

    // The last offer of the day, then none: the dialog says so and plays no video.
    Tap("AutomaticSynthesisCountdown.gmButtonAutomaticSynthesis");
    Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(Data().GetAutomaticSynthesisTimes(), 0);
    Data().SetAutomaticSynthesisTime(0);
    host->Advance(2.5);
    (void)host->TakeToasts();
    Tap("AutomaticSynthesisCountdown.gmButtonAutomaticSynthesis");
    EXPECT_EQ(TextOf("DialogAutomaticSynthesis.gmTextTimes"),
              "今日剩余<color='#FF1500'>0</color>次");
    Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"今日自动合成次数已用完，明天再来吧～"});
    EXPECT_EQ(Front(), "DialogAutomaticSynthesis");
    EXPECT_EQ(Data().GetAutomaticSynthesisTime(), 0);
}

}  // namespace
}  // namespace pomora

namespace pomora {
namespace {

// A player's first 200 merges that reach no new level, with a restart after the 100th: the
// third opens the cash red envelope and nothing else, every other third asks the backend for a
// red envelope (a toast and a flight), and the coin videos follow the 15 / 12-or-15 / 15
// schedule, whose 12-or-15 turn is stored and so survives the restart.
TEST_F(SyntheticAreaTest, MergeRewardsFollowTheMergeCountAcrossARestart) {
    test::TempDir dir;
    AnswerCash(200);
    Lifetime life;
    std::set<int> envelopes, backend, flights, videos;
    int n = 0;
    auto start = [&](Prefs prefs) {
        HeadlessOptions o = Options(RunMode::Editor);  // the editor's video closes at once
        o.prefs = std::move(prefs);
        o.dataDir = dir.Path();
        LaunchWith(std::move(o));
        Board().onCashRedEnvelope.Connect(life.Watch(), [&] { envelopes.insert(n); });
        Board().onRedEnvelopeFlight.Connect(life.Watch(), [&](Vec3) { flights.insert(n); });
    };
    Prefs prefs = WithCoins(0, WithBoard({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    prefs["_current_level"] = 6;  // no new level, and the prices of the lowest levels
    start(prefs);
    for (n = 1; n <= 200; ++n) {
        SCOPED_TRACE(n);
        if (n == 101) {
            host.reset();
            start({});  // the same store file, nothing written over it
        }
        size_t reports = Sent("biz/report");
        MergeTwoOnes();
        host->Frames(4);  // the report's answer, then the grant's
        if (Sent("biz/report") > reports) backend.insert(n);
        if (Front() == "DialogReward2") {
            videos.insert(n);
            if (n == 15) {
                // The next twelve purchases from the first: 105 + 105 + 110 + ... + 171.
                EXPECT_EQ(Widget("DialogReward2.gmCI").Child(1)->GetText()->GetText(),
                          "+" + UnitSizeUtils::GetUnit(1598));
                EXPECT_EQ(Widget("DialogReward2.gmCI").Child(3)->GetText()->GetText(), "+0.11元");
                EXPECT_GE(Data().GetCoin(), 1598);
            }
            Tap("DialogReward2.gmButtonReceiver");
        }
        if (n == 6) {
            auto toasts = host->TakeToasts();
            EXPECT_NE(std::find(toasts.begin(), toasts.end(), "+0.23元"), toasts.end());
        }
    }
    std::set<int> everyThird;
    for (int m = 6; m <= 200; m += 3)
        everyThird.insert(m);
    EXPECT_EQ(envelopes, std::set<int>{3});
    EXPECT_EQ(backend, everyThird);
    EXPECT_EQ(flights, everyThird);
    EXPECT_EQ(Data().GetRewardTimes(), 1 + static_cast<int32_t>(everyThird.size()));
    EXPECT_EQ(videos, (std::set<int>{15, 30, 45, 60, 75, 84, 90, 96, 105, 108, 120, 132, 135, 144,
                                     150, 156, 165, 180, 195}));
    EXPECT_EQ(Data().GetSynthesisTimes(), 200);
}

// A merge that reaches a new level runs no reward step: the third merge announces the level
// and the cash red envelope of the third merge never comes.
TEST_F(SyntheticAreaTest, AThirdMergeThatReachesANewLevelOpensNoEnvelope) {
    Prefs prefs = WithBoard({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    prefs["_SynthesisTimes"] = 2;
    prefs["_current_level"] = 3;
    Launch(prefs);
    DragSlot(0, 1);
    EXPECT_EQ(Data().GetSynthesisTimes(), 3);
    EXPECT_EQ(Front(), "DialogNewItemUnlock");
    EXPECT_FALSE(Logged("DialogCashRedEnvelope not available yet"));
}

// The grant counts and refreshes the balances whatever the backend answers, but only a granted
// amount is shown; and a video the SDK reports closed twice pays once.
TEST_F(SyntheticAreaTest, AFailedGrantStillCountsAndRefreshesAndADoubleCloseOfTheVideoPaysOnce) {
    AnswerCash(500);
    Prefs prefs = WithCoins(0, WithBoard({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    prefs["_SynthesisTimes"] = 14;  // the next merge both asks the backend and plays a video
    prefs["_current_level"] = 6;
    Launch(prefs);
    SdkClient::GetInstance().Simulated()->SetNextAd(SimulatedSdk::AdEnd::CloseTwice);
    (void)host->TakeToasts();
    size_t syncs = Sent("biz/SyncIncome");
    MergeTwoOnes();
    ASSERT_TRUE(host->Settle(10));
    host->Frames(4);
    EXPECT_EQ(Sent("biz/report"), 1u);
    EXPECT_EQ(Sent("biz/reward"), 0u) << "a failed preview ends the envelope";

    // The preview answers now, the grant fails.
    http.SetHandler([](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (r.url.ends_with("biz/report"))
            return HttpResponse{200, R"({"code":0,"data":{"amount":"0.23"}})", {}};
        return HttpResponse{r.url.ends_with("biz/reward") ? 500 : 0, "", {}};
    });
    ASSERT_EQ(Front(), "DialogReward2");
    Tap("DialogReward2.gmButtonReceiver");
    int32_t rewardTimes = Data().GetRewardTimes();
    for (int i = 0; i < 3; ++i)
        MergeTwoOnes();  // the 16th, 17th and 18th merges
    host->Frames(6);
    EXPECT_EQ(Sent("biz/reward"), 1u);
    EXPECT_EQ(Data().GetRewardTimes(), rewardTimes + 1) << "counted though it failed";
    EXPECT_GT(Sent("biz/SyncIncome"), syncs) << "and the balances asked for again";
    auto toasts = host->TakeToasts();
    EXPECT_EQ(std::count_if(toasts.begin(), toasts.end(),
                            [](const std::string& t) { return t.ends_with("元"); }),
              0);
    EXPECT_EQ(LoggedCount("当前购买次数:0"), 1u) << "the video closed twice and paid once";
}

}  // namespace
}  // namespace pomora
