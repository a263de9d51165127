/*
 * Drives the board through a headless game: a test seeds the saved preferences, launches, then
 * acts by pointer drags or direct board calls and reads the result back from the slot levels, the
 * item data, the store, the log and the widgets. Levels are indexed by slot, with 0 for an empty
 * one. Game time moves only when a test advances it, so flights, coin ticks and automatic runs can
 * be checked halfway. The preferences must be complete before the launch, since the game starts
 * from them. Sounds and toasts are drained before the action under test, so that only its own are
 * counted.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "board/SyntheticArea.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

using Board12 = std::array<int, 12>;

class SyntheticAreaTest : public test::GameFixture {};

// Each row starts its own game and drags slot 0 onto slot 1, so the outcome depends on the two
// levels alone. A merge leaves its result in the slot dropped on and empties the slot dragged
// from: 5 onto 5 gives 0 and 6. Every other row must leave both merge counters at 0 and play no
// merge sound.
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
        // Slots 0 and 1 get different pictures because the row with 38 on both sides ends with the
        // same levels it began with; only the pictures can show that the exchange took place.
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
        // The store is read without advancing time or closing the game, so a write put off to a
        // later frame would fail here.
        EXPECT_EQ(Store().GetInt("game_item_level1"), c.afterEnd);  // written back at once
        if (c.start == 38) {
            // The pictures travel with the fruits.
            EXPECT_EQ(Data().GameItems().at(1).GetSprite(), "Texture/items/41");
            // With 38 on both sides slot 0 now shows the picture that slot 1 had. With an ordinary
            // fruit of level 4 it shows the picture numbered after that level, and the picture
            // seeded for slot 1 is not used.
            EXPECT_EQ(Data().GameItems().at(0).GetSprite(),
                      c.end == 38 ? "Texture/items/39" : "Texture/items/4");
        }
        if (c.start == 37) {
            EXPECT_TRUE(Visible("DialogReceiveDividends.gmFrame"));
            EXPECT_EQ(Front(), std::nullopt) << "the draw leaves the board taking input";
        }
        // The running game has to go before the next row launches another from its own
        // preferences.
        host.reset();
    }
}

TEST_F(SyntheticAreaTest, AMergeShowsTheStarAndALevelAboveTheHighestIsRecorded) {
    Launch(WithBoard({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    DragSlot(0, 1);
    Node* star = Board().Slots()[1]->Find("StarAnim");
    EXPECT_EQ(star->GetAnimator()->CurrentState(), "star");
    // The store sets no highest level here, so the merge of two 3s is what raises it to 4.
    EXPECT_EQ(Data().GetCurrentLevel(), 4);
    // The levels change with the drop, while the slot's children are checked after one more frame.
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
    // The press on the empty slot opened no drag, so letting go over the level 2 fruit in slot 1
    // has nothing to drop and the level stays.
    host->Release(SlotCenter(1));
    EXPECT_EQ(Levels()[1], 2);
}

TEST_F(SyntheticAreaTest, WhileADialogIsInFrontPressesAndDropsAreIgnored) {
    Launch(WithBoard({2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host->Press(FruitCenter(0));
    EXPECT_TRUE(Widget("Home.gmRecycel").ActiveSelf());
    // The dialog has to come up between the press and the release: the drag is then already open,
    // and the release is the first input to be ignored.
    Busy().Show();
    host->Release(SlotCenter(1));
    // The drag stays open under the dialog.
    EXPECT_EQ(Levels()[1], 2);
    EXPECT_TRUE(Widget("SyntheticArea.gmSyntheticItemManual").ActiveSelf());
    host->Press(FruitCenter(1));
    // A press that got through would have made slot 1 the start. Slot 0 still being the start is
    // what lets the release below merge 2 and 2 into 3.
    EXPECT_EQ(Board().StartPosition(), 0);  // the press did not pick anything up
    Busy().Hide();
    host->Release(SlotCenter(1));
    EXPECT_EQ(Levels()[1], 3);
}

TEST_F(SyntheticAreaTest, TheHundredthMergeOfTheDayIsReportedOnce) {
    Prefs prefs = WithBoard({4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0});
    // The counter's key carries the day. Starting from 99, the first drag makes it 100 and sends
    // the report; the second makes it 101 and must not send another.
    prefs["2024_03_08_CurrentDaySynthesisTimes"] = 99;
    // Both merges give level 5, below the 9 already reached, so no new level is announced between
    // the two drags.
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
    // Slot 1 is empty but marked, and slot 2 is taken, so the purchase has to land in slot 3.
    items.at(1).Status = SyntheticItem::StatusAutoSynthesisMove;  // a move was cut short here
    Board().Buy(7);
    EXPECT_EQ(Levels(), (Board12{1, 0, 2, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Moving a fruit away from a marked slot frees it for purchases.
    items.at(0).Status = SyntheticItem::StatusAutoSynthesisMove;
    DragSlot(0, 4);
    EXPECT_EQ(items.at(0).Status, SyntheticItem::StatusNormal);
    // Slot 1 still carries its mark, while slot 0 was emptied and unmarked by the drag, so the
    // purchase goes to slot 0.
    Board().Buy(9);
    EXPECT_EQ(Levels()[0], 9);
}

TEST_F(SyntheticAreaTest, TheCoinTickPaysFourSecondsOfEveryFruit) {
    Launch(WithBoard({3, 3, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Two fruits of level 3 and one of level 10 earn per second; a tick pays four times this sum
    // in one go.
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
    // One sound for each of the three fruits, not one for the tick.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "GEN_COIN"), 3);
    // The board's own tick comes every 4 s, whether or not a dialog is in front.
    Busy().Show();
    before = Data().GetCoin();
    // The tick repeats every 4 s, so a span of 4 s takes in one payment wherever in the period it
    // starts.
    host->Advance(4.0);
    EXPECT_EQ(Data().GetCoin(), before + 4 * perSecond);
}

// "Lowest" refers to the level, not the slot: the 3s in slots 1 and 4 go before the 5s in slots 0
// and 3, although a 5 sits in the first slot. The result lands in the later slot of the pair, and
// each call starts at most one merge.
TEST_F(SyntheticAreaTest, AutomaticMergingTakesTheLowestPairOneRunAtATime) {
    Prefs prefs = WithBoard({5, 3, 0, 5, 3, 0, 9, 0, 0, 0, 0, 0});
    prefs["_current_level"] = 20;
    Launch(prefs);
    Board().SetAutomaticSynthesisEnabled(true);
    Board().StartAutomaticSynthesis();
    // The levels stay untouched while the fruit flies. The merge is applied on landing, between
    // 0.3 and 0.4 s after the start.
    host->Advance(0.3);
    EXPECT_EQ(Levels(), (Board12{5, 3, 0, 5, 3, 0, 9, 0, 0, 0, 0, 0}));  // in flight
    host->Advance(0.1);
    EXPECT_EQ(Levels(), (Board12{5, 0, 0, 5, 4, 0, 9, 0, 0, 0, 0, 0}));
    Board().StartAutomaticSynthesis();
    host->Advance(0.5);
    EXPECT_EQ(Levels(), (Board12{0, 0, 0, 6, 4, 0, 9, 0, 0, 0, 0, 0}));
    // Both slots of a finished pair must lose their move mark, or purchases would go on skipping
    // the emptied one.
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
    // Two frames put the fruit in the air before the dialog opens; the 0.5 s that follow are
    // longer than the flight, so it lands while the dialog is in front.
    host->Frames(2);
    Busy().Show();
    host->Advance(0.5);
    EXPECT_EQ(Levels()[1], 2);
    EXPECT_EQ(Data().GameItems().at(0).Status, SyntheticItem::StatusAutoSynthesisMove);
    Busy().Hide();
    // The marks left behind must not keep the pair out of the search: this run takes the same two
    // fruits again, merges them and clears the marks.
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
    // Sixteen steps of half a second cover 8 s, and a board is stored only when it differs from
    // the one before. The first entry is therefore the board before any merge.
    for (int i = 0; i < 16; ++i) {
        host->Advance(0.5);
        if (seen.empty() || seen.back() != Levels()) seen.push_back(Levels());
    }
    ASSERT_EQ(seen.size(), 3u) << "two pairs, two merges, then nothing to pair";
    EXPECT_EQ(seen[1], (Board12{0, 4, 5, 5, 8, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(seen[2], (Board12{0, 4, 0, 6, 8, 0, 0, 0, 0, 0, 0, 0}));

    // When the time runs out the mode goes off and nothing merges any more.
    Data().SetAutomaticSynthesisTime(1);
    // The stored second is still on the label after this step; it takes one more second for the
    // label to return to its idle text and the mode to switch off.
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
    // Twice the 2 s between runs, so a mode still on would have had time to pair the two new
    // fruits.
    host->Advance(4);
    Board12 after = Levels();
    EXPECT_EQ(std::count(after.begin(), after.end(), 1), 2);
    // The board had 9 empty slots before the purchases, so 7 must remain. A merge of any pair
    // would have freed another.
    EXPECT_EQ(std::count(before.begin(), before.end(), 0) - 2,
              std::count(after.begin(), after.end(), 0));

    // The last offer of the day, then none: the dialog says so and plays no video.
    Tap("AutomaticSynthesisCountdown.gmButtonAutomaticSynthesis");
    Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(Data().GetAutomaticSynthesisTimes(), 0);
    // The offer just taken granted new seconds. They are cleared so that the 0 expected at the end
    // proves the refused offer added none.
    Data().SetAutomaticSynthesisTime(0);
    host->Advance(2.5);
    (void)host->TakeToasts();
    Tap("AutomaticSynthesisCountdown.gmButtonAutomaticSynthesis");
    EXPECT_EQ(TextOf("DialogAutomaticSynthesis.gmTextTimes"),
              "今日剩余<color='#FF1500'>0</color>次");
    Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"今日自动合成次数已用完，明天再来吧～"});
    // With no offers left the tap must not lead on to the reward popup, as it did on the two
    // earlier offers.
    EXPECT_EQ(Front(), "DialogAutomaticSynthesis");
    EXPECT_EQ(Data().GetAutomaticSynthesisTime(), 0);
}

}  // namespace
}  // namespace pomora
