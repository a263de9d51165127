/*
 * Plays the home screen in a headless game and checks widgets, coins and board against the store.
 * A test seeds preferences, launches, acts by taps, drags or direct calls, and advances the game's
 * time before it looks. The buy button and several captions follow the store at a check that runs
 * every second, so a test that changes the store itself waits that long first. Some tests replace
 * the preference backend or lock the data folder, to see what is saved together and how play goes
 * on when saving fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <thread>

#include "app/AutomaticSynthesisCountdown.h"
#include "app/FreeCoin.h"
#include "app/Home.h"
#include "sdk/EditorSdk.h"
#include "state/PriceUtils.h"
#include "state/UnitSizeUtils.h"
#include "support/GameFixture.h"
#include "support/ReadOnlyFolder.h"
#include "support/SaveFile.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

using Board12 = std::array<int, 12>;

// Short forms for the tests below. They need a launched host, since widgets and components are
// looked up in its world.
class HomeTest : public test::GameFixture {
protected:
    // Seconds since the home screen started its timers, measured from Launch.
    void Wait(double seconds) { host->Advance(seconds); }
    bool Shows(const std::string& widget) { return Widget(widget).ActiveSelf(); }
    AutomaticSynthesisCountdown& Countdown() {
        return *host->World().Find<AutomaticSynthesisCountdown>();
    }
};

TEST_F(HomeTest, ThePurchaseNeedsStrictlyMoreCoinsThanThePrice) {
    // The first price is 105, so 105 coins are one too few, while 106 buy the fruit and leave 1.
    Prefs prefs = WithCoins(105);
    Launch(prefs);
    Wait(1.0);  // the buy-button check runs every second
    EXPECT_FALSE(Shows("Home.gmButtonBuy"));
    EXPECT_TRUE(host->World().Find<FreeCoin>()->IsShowing());
    // The button is hidden at this point, so the purchase is called directly to reach its own
    // check of the coins.
    GetHome().BuyItem();
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"金币不足，先获取金币"});
    EXPECT_EQ(Data().GetCoin(), 105);
    // The new amount alone does not bring the button back; the next check does.
    Data().SetCoin(106);
    Wait(1.0);
    EXPECT_TRUE(Shows("Home.gmButtonBuy"));
    EXPECT_FALSE(host->World().Find<FreeCoin>()->IsShowing());
    Tap("Home.gmButtonBuy");
    EXPECT_EQ(Data().GetCoin(), 1);
    EXPECT_EQ(Levels()[0], 1);
    EXPECT_EQ(Data().GetBuyTimes(), 1);
    // The total of purchases has gone up, while the count kept for level 1 reads 0 after this
    // purchase.
    EXPECT_EQ(Store().GetInt("_BUY_LEVEL_TIMES_1"), 0);
}

TEST_F(HomeTest, AFullBoardIsRefusedBeforeTheCoinsAreLookedAt) {
    // Both reasons to refuse hold here, no coins and no free slot, so the toast shows which one is
    // tested first.
    Prefs prefs = WithCoins(0, WithBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    prefs["_current_level"] = 12;
    Launch(prefs);
    (void)host->TakeToasts();
    GetHome().BuyItem();
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"没有空位了，请先合成或者拖动回收"});
}

TEST_F(HomeTest, BuyingChargesTheOfferAndCountsItAtTheHighestLevel) {
    Prefs prefs = WithCoins(1000000);
    prefs["_current_level"] = 8;
    prefs["_BUY_LEVEL_TIMES_8"] = 2;
    Launch(prefs);
    // The price is taken before the tap, because the purchase raises the count from which it is
    // computed.
    int64_t price = PriceUtils::GetPrice(Data().GetBuyTimes());
    EXPECT_EQ(TextOf("Home.gmTextBuyLevel"), "LV.3");  // t = 2 at level 8 buys b + 2
    Tap("Home.gmButtonBuy");
    EXPECT_EQ(Levels()[0], 3);
    EXPECT_EQ(Data().GetCoin(), 1000000 - price);
    // The count belongs to the highest level reached, 8, and not to the level 3 that was bought.
    // Going from 2 to 3 moves the offer on to LV.4.
    EXPECT_EQ(Store().GetInt("_BUY_LEVEL_TIMES_8"), 3);
    EXPECT_EQ(TextOf("Home.gmTextBuyLevel"), "LV.4");
}

// Most steps stop a tenth of a second short of a mark and then go on to it, so a timer that fires
// too early fails as well as one that fires late.
TEST_F(HomeTest, TheTimersRunAtTheirFirstDelaysAndPeriods) {
    Prefs prefs = Finished();
    prefs["automatic_synthesis_time"] = 100;
    Launch(prefs);
    // Launch returns one frame after the frame that started the timers.
    Wait(2.9);
    EXPECT_EQ(Store().GetInt("automatic_synthesis_time"), 100);
    // The countdown first runs at 3 s and then every second: 100 becomes 99 here and 98 at 4 s.
    Wait(0.1);
    EXPECT_EQ(Store().GetInt("automatic_synthesis_time"), 99);
    Wait(1.0);
    EXPECT_EQ(Store().GetInt("automatic_synthesis_time"), 98);
    Wait(5.9);  // 9.9 s
    EXPECT_FALSE(Shows("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles1"));
    Wait(0.1);  // 10 s
    EXPECT_TRUE(Shows("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles1"));
    // Hidden by hand, so that only the timer's next run can show it again.
    Widget("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles1").SetActive(false);
    Wait(10.9);  // 20.9 s
    EXPECT_FALSE(Shows("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles2"));
    Wait(0.1);  // 21 s
    EXPECT_TRUE(Shows("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles2"));
    Widget("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles2").SetActive(false);
    Wait(8.9);  // 29.9 s
    EXPECT_FALSE(Shows("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles1"));
    Wait(0.1);  // 30 s: bubble 1 every 20 s
    EXPECT_TRUE(Shows("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles1"));
    Wait(5.9);  // 35.9 s
    EXPECT_FALSE(Shows("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles2"));
    Wait(0.1);  // 36 s: bubble 2 every 15 s
    EXPECT_TRUE(Shows("RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles2"));
    // The online stamp follows the clock every second.
    int64_t stamp = std::stoll(Data().GetOnLineTimestamp());
    // The stamp is written once a second, so it may lag behind the clock by up to 1000 ms.
    EXPECT_LE(host->GetClock().WallMs() - stamp, 1000);
    Wait(1.0);
    EXPECT_EQ(std::stoll(Data().GetOnLineTimestamp()), stamp + 1000);
}

TEST_F(HomeTest, TheBalancesAndTheBuyOfferFollowTheStore) {
    Prefs prefs = WithBoard({3, 3, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    prefs["_current_level"] = 10;
    // The key carries the date of the game's clock. Nine videos are stored, and the one added
    // below makes the ten that turn the progress into 已打卡.
    prefs["2024_03_08_rewarded_video"] = 9;
    Launch(prefs);
    EXPECT_EQ(TextOf("Home.gmTextGenCoin"), std::to_string(Board().GetSecondGenCoin()) + "/秒");
    EXPECT_EQ(Data().GetCurrentGenCoin(), Board().GetSecondGenCoin());
    EXPECT_EQ(TextOf("Home.gmTextSignProgress"), "9/10 ");
    Data().AddCurrentDayRewardedVideoTimes();
    Wait(1.0);
    EXPECT_EQ(TextOf("Home.gmTextSignProgress"), "已打卡");
    int32_t expected = 0;
    // The highest level reached counts too, so the sum runs from 1 to 10 inclusive.
    for (int level = 1; level <= 10; ++level)
        expected += Data().ItemInfos().at(level).amount;
    EXPECT_EQ(TextOf("Home.gmTextAllTransferValue"), std::to_string(expected) + "元");
    // One million is the first amount shown with a unit: 1000000 / 1024 is 976.56, rounded to
    // 976.6. The board could earn up to 89 coins in the next second without changing the text.
    Data().SetCoin(1'000'000);
    Wait(1.0);
    EXPECT_EQ(TextOf("Home.gmTextTotalCoin"), "976.6 K");
}

TEST_F(HomeTest, TheTotalOfUnlockedFruitsLeavesOutTheLastRow) {
    Prefs prefs = Finished();
    prefs["_current_level"] = 43;  // the highest a store can hold
    Launch(prefs);
    int32_t n = static_cast<int32_t>(Data().ItemInfos().size());
    int32_t expected = 0;
    // The sum ends at n - 1 although level 43 has been reached. For lower levels the highest one
    // is included, as the test above shows.
    for (int32_t level = 1; level < n; ++level)
        expected += Data().ItemInfos().at(level).amount;
    EXPECT_EQ(GetHome().getTotalAmount(), expected);
}

TEST_F(HomeTest, TheAutomaticCountdownSwitchesTheBoardAndItsCaption) {
    Prefs prefs = Finished();
    prefs["automatic_synthesis_time"] = 1;
    Launch(prefs);
    Text* label = Widget("AutomaticSynthesisCountdown.gmRecycleTime").FindTextInSubtree();
    // The check is called by hand, before its timer first runs at 3 s. It shows the time that was
    // stored and then takes a second off, so "1" appears while the store goes to 0.
    Countdown().AutomaticSynthesisCheck();
    EXPECT_EQ(label->GetText(), "1");
    EXPECT_TRUE(Board().AutomaticSynthesisEnabled());
    EXPECT_EQ(label->FontSize(), 28);
    // This call finds 0 left. It switches the board's automatic merging off and puts the caption
    // back, and the stored time stays at 0 instead of going negative.
    Countdown().AutomaticSynthesisCheck();
    EXPECT_EQ(label->GetText(), "自动合成");
    EXPECT_FALSE(Board().AutomaticSynthesisEnabled());
    EXPECT_EQ(Store().GetInt("automatic_synthesis_time"), 0);
    Data().SetAutomaticSynthesisTime(300);
    Countdown().AutomaticSynthesisCheck();
    // 300 seconds are shown as 05:00 although 299 is already stored.
    EXPECT_EQ(label->GetText(), "05:00");
    EXPECT_EQ(Store().GetInt("automatic_synthesis_time"), 299);
}

TEST_F(HomeTest, ADroppedFruitIsSoldOnlyWhenThePlayerSaysSoAndStaysSoldAfterARestart) {
    test::TempDir dir;
    HeadlessOptions o = Options();
    // Both hosts of this test use the same folder, which is how the second one finds the sale.
    o.dataDir = dir.Path();
    o.prefs = WithCoins(1000, WithBoard({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host = std::make_unique<HeadlessHost>(o);
    host->Start();
    host->Advance(4);
    int64_t price = Data().recyclingPrice().at(5);
    int64_t coins = Data().GetCoin();
    // Drops the fruit of slot 0 on the recycle area and leaves the dialog open, so that the caller
    // can cancel or confirm.
    auto dropOnRecycle = [&] {
        host->Drag(FruitCenter(0), HeadlessHost::Center(Widget("Home.gmRecycel")));
        EXPECT_FALSE(Shows("Home.gmRecycel"));  // hidden again once the drag ends
        EXPECT_EQ(Front(), "DialogRecycle");
        EXPECT_EQ(TextOf("DialogRecycle.gmTextPrice"), UnitSizeUtils::GetUnit(price));
    };
    dropOnRecycle();
    (void)host->TakeSounds();
    Tap("DialogRecycle.gmButtonClose");
    EXPECT_TRUE(host->TakeSounds().empty());
    EXPECT_EQ(Levels()[0], 5) << "cancelled: the fruit stays";
    EXPECT_FALSE(Front().has_value());
    // Read again, because the fruit may have earned coins since the first reading.
    coins = Data().GetCoin();
    dropOnRecycle();
    Tap("DialogRecycle.gmButtonRecycle");
    EXPECT_EQ(Levels()[0], 0);
    EXPECT_EQ(Data().GetCoin(), coins + price);

    // The first run has to end before another opens the same folder.
    host.reset();
    // The seed would put the fruit and the 1000 coins back, so the second run starts from the save
    // alone.
    o.prefs.clear();
    host = std::make_unique<HeadlessHost>(o);
    host->Start();
    EXPECT_EQ(Levels()[0], 0);
    // No time is advanced after the restart, so the amount must match exactly.
    EXPECT_EQ(Data().GetCoin(), coins + price);
}

TEST_F(HomeTest, TheSideButtonsClickAndOpenTheirPages) {
    Launch();
    (void)host->TakeSounds();
    Tap("Home.gmButtonCoin");
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"水果等级越高，生成金币越快"});
    // This button answers with a toast only, without the click sound that the illustration button
    // makes.
    EXPECT_TRUE(host->TakeSounds().empty());
    Tap("Home.gmButtonIllustrate");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(Front(), "DialogIllustrate");
    Tap("DialogIllustrate.gmButtonClose");
    Tap("Home.gmButtonIngotsTransfer");
    // Opening the transfer page also dismisses the finger hint, and the store remembers it.
    EXPECT_TRUE(Data().IsFinger());
    EXPECT_FALSE(Shows("Home.gmFinger"));
    EXPECT_EQ(Front(), "Transfer");
    Tap("Transfer.gmButtonClose");
    // The press effect grows a button while it is held.
    host->Press(HeadlessHost::Center(Widget("Home.gmButtonBuy")));
    EXPECT_FLOAT_EQ(Widget("Home.gmButtonBuy").LocalScale().x, 1.2f);
    host->Release(HeadlessHost::Center(Widget("Home.gmButtonBuy")));
    EXPECT_FLOAT_EQ(Widget("Home.gmButtonBuy").LocalScale().x, 1.0f);
}

TEST_F(HomeTest, CoinCreditsStopAtTheTopInsteadOfWrapping) {
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    // Only ten coins are missing to the top, so any larger credit would pass it.
    Prefs prefs = WithCoins(kTop - 10, WithBoard({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    prefs["_buy_times"] = 800;  // twelve prices from here pass the top
    Launch(prefs);
    // Closes the video directly with the ad info, which pays the twelve prices without playing
    // one.
    host->World().Find<FreeCoin>()->OnClose(std::string(EditorSdk::AD_INFO));
    EXPECT_EQ(Data().GetCoin(), kTop);
    // The reward dialog is closed first, so that the drag below reaches the board.
    Tap("DialogReward2.gmButtonReceiver");
    host->Drag(FruitCenter(0), HeadlessHost::Center(Widget("Home.gmRecycel")));
    Tap("DialogRecycle.gmButtonRecycle");
    EXPECT_EQ(Levels()[0], 0);
    // The sale still takes the fruit when its price can no longer be added.
    EXPECT_EQ(Data().GetCoin(), kTop);
    EXPECT_EQ(Store().GetString("_COIN"), std::to_string(kTop));
}

// Stored counts at the top of their range (as a damaged or edited save may hold them) price
// and add without wrapping; the sanitizer build catches a signed overflow here.
TEST_F(HomeTest, CountsAtTheTopOfTheirRangeStayThere) {
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    Prefs prefs = WithBoard({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The offer pays twelve prices, and counting on from this value would pass the top of int32.
    prefs["_buy_times"] = kTop;
    prefs["_item_amount"] = kTop;
    prefs["_current_level"] = 3;
    Launch(prefs);
    host->World().Find<FreeCoin>()->OnClose(std::string(EditorSdk::AD_INFO));
    EXPECT_EQ(Data().GetCoin(), std::numeric_limits<int64_t>::max()) << "twelve top prices";
    Tap("DialogReward2.gmButtonReceiver");
    // Two fruits of level 3 make one of level 4, above the stored highest level 3, so the unlock
    // adds to a total that is already full.
    DragSlot(0, 1);  // the next new level adds its amount to the total
    EXPECT_EQ(Front(), "DialogNewItemUnlock");
    EXPECT_EQ(Store().GetInt("_item_amount"), kTop);
}

// The simulated SDK's video as the window shows it: a countdown, a skip that pays nothing, and
// a close once the seconds are over that pays the offer.
TEST_F(HomeTest, TheVideoOverlayCountsDownAndOnlyAVideoWatchedThroughPays) {
    HeadlessOptions o = Options(RunMode::Device);
    o.settings.sdk = SdkKind::Simulated;
    o.settings.adOverlay = true;
    // Without coins the first check of the buy button brings up the offer, which the test needs to
    // tap.
    o.prefs = WithCoins(0);
    LaunchWith(std::move(o));
    Wait(1.0);
    auto* offer = host->World().Find<FreeCoin>();
    ASSERT_TRUE(offer->IsShowing());
    // Taps the offer and returns the overlay's close button, or null after 500 rounds of 5 ms,
    // about 2.5 s. The sleep is in real time, since advancing the game's time does not move the
    // SDK's thread.
    auto play = [&]() -> Node* {
        host->Tap(offer->GetNode());
        for (int i = 0; i < 500; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the SDK's own thread
            host->Frames(1);
            if (Node* close = host->FindWidget("AdOverlay.gmButtonClose")) return close;
        }
        return nullptr;
    };
    // Looks the widget up at each call and needs it to exist, so it is used only while the overlay
    // is open.
    auto text = [&](const std::string& widget) {
        return host->FindWidget(widget)->FindTextInSubtree()->GetText();
    };

    Node* close = play();
    ASSERT_NE(close, nullptr) << "the video never showed";
    EXPECT_EQ(text("AdOverlay.gmTextCountdown"), "5");
    EXPECT_EQ(text("AdOverlay.gmButtonClose"), "跳过");
    // Closed with the countdown still at 5, so this counts as skipped.
    host->Tap(*close);
    ASSERT_TRUE(host->Settle(5));
    EXPECT_EQ(Data().GetCoin(), 0);
    // The request must be over, or the second play below could not start.
    EXPECT_FALSE(offer->VideoAsked());

    close = play();
    ASSERT_NE(close, nullptr);
    // Just past the five seconds, when the caption changes from 跳过 to 关闭.
    Wait(5.1);
    EXPECT_EQ(text("AdOverlay.gmButtonClose"), "关闭");
    EXPECT_FALSE(host->Visible(*host->FindWidget("AdOverlay.gmTextCountdown")));
    host->Tap(*close);
    ASSERT_TRUE(host->Settle(5));
    // Nothing has been bought yet, so the twelve prices are those for the counts 0 to 11.
    int64_t twelve = 0;
    for (int i = 0; i < 12; ++i)
        twelve += PriceUtils::GetPrice(i);
    EXPECT_EQ(Data().GetCoin(), twelve);
    EXPECT_EQ(host->FindWidget("AdOverlay.gmButtonClose"), nullptr);
}

// What reaches the disk, one entry per transaction.
class RecordingBackend : public PreferenceBackend {
public:
    explicit RecordingBackend(std::vector<std::set<std::string>>& commits) : _commits(commits) {}
    // Nothing is loaded, so the game starts from the seeded preferences.
    std::map<std::string, PreferenceValue> LoadAll() override { return {}; }
    void Commit(bool /*eraseAll*/,
                const std::map<std::string, std::optional<PreferenceValue>>& changes) override {
        // Only the names are kept. An erased key is listed like a written one.
        std::set<std::string> keys;
        for (const auto& [key, value] : changes)
            keys.insert(key);
        _commits.push_back(keys);
    }

private:
    std::vector<std::set<std::string>>& _commits;
};

TEST_F(HomeTest, EachActionOfThePlayerReachesTheDiskInOneTransaction) {
    std::vector<std::set<std::string>> commits;
    HeadlessOptions o = Options(RunMode::Editor);
    o.prefs = WithCoins(100000, WithBoard({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    o.backend = [&commits] { return std::make_unique<RecordingBackend>(commits); };
    LaunchWith(std::move(o));

    struct Action {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> keys;  // written together; the first only by this action
    };
    // The actions run in this order on one game, each on the board the one before left: the
    // purchase fills slot 2, the merge leaves its result in slot 1, and the sale takes that fruit.
    const Action actions[] = {
        {"buy",
         [&] { Tap("Home.gmButtonBuy"); },
         {"_buy_times", "_COIN", "game_item_level2", "_BUY_LEVEL_TIMES_1"}},
        {"merge",
         [&] { DragSlot(0, 1); },
         {"_SynthesisTimes", "2024_03_08_CurrentDaySynthesisTimes", "game_item_level0",
          "game_item_level1"}},
        {"sale",
         [&] {
             Tap("DialogNewItemUnlock.gmButtonReceive");  // the merge reached a new level
             host->Advance(3.1);                          // and brought a gift bag
             Tap("DialogGiftBag.gmButtonClose");
             host->Drag(FruitCenter(1), HeadlessHost::Center(Widget("Home.gmRecycel")));
             Tap("DialogRecycle.gmButtonRecycle");
         },
         {"game_item_level1", "_COIN"}},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        // Drops what the launch and the earlier actions have written.
        commits.clear();
        a.run();
        // The timers save their own values meanwhile (the coin tick its coins); the action's
        // keys travel together.
        std::vector<std::set<std::string>> touching;
        for (const auto& keys : commits) {
            // Picked by the action's first key, which the timers do not write. _COIN would also
            // find the transactions of the coin tick.
            if (keys.count(a.keys.front())) touching.push_back(keys);
        }
        ASSERT_EQ(touching.size(), 1u) << "one action, one transaction";
        // Further keys in the same transaction are accepted; a missing one means the action was
        // split.
        for (const std::string& key : a.keys)
            EXPECT_TRUE(touching[0].count(key)) << key;
    }
}

}  // namespace
}  // namespace pomora

namespace pomora {
namespace {

// A disk that fills up (or turns read-only) while the game runs, and comes back.
class FullDisk : public PreferenceBackend {
public:
    FullDisk(bool& full, std::map<std::string, PreferenceValue>& disk) : _full(full), _disk(disk) {}
    std::map<std::string, PreferenceValue> LoadAll() override { return _disk; }
    void Commit(bool eraseAll,
                const std::map<std::string, std::optional<PreferenceValue>>& changes) override {
        // Thrown before the map is touched, so a failed transaction leaves no part of itself
        // behind.
        if (_full) throw std::runtime_error("preference store: database or disk is full");
        // Erasing comes first, so the values of the same transaction survive it.
        if (eraseAll) _disk.clear();
        for (const auto& [key, value] : changes) {
            // A change without a value removes its key.
            if (value)
                _disk[key] = *value;
            else
                _disk.erase(key);
        }
    }

private:
    bool& _full;
    std::map<std::string, PreferenceValue>& _disk;
};

TEST_F(HomeTest, AFullDiskIsSaidOnceAndTheGamePlaysOnUntilItCanSaveAgain) {
    bool full = false;
    std::map<std::string, PreferenceValue> disk;
    HeadlessOptions o = Options(RunMode::Editor);
    o.prefs = WithCoins(100000, WithBoard({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    o.backend = [&] { return std::make_unique<FullDisk>(full, disk); };
    LaunchWith(std::move(o));
    // The disk fills up only after the launch, so the seeded save is already on it and can be
    // compared below.
    full = true;
    Tap("Home.gmButtonBuy");
    DragSlot(0, 1);
    Wait(10);  // the timers save too
    // Counts the log lines that contain the text.
    auto said = [&](const std::string& part) {
        size_t n = 0;
        for (const auto& line : host->GetLog().Lines())
            n += line.find(part) != std::string::npos;
        return n;
    };
    // The purchase, the merge and the timers all tried to save, yet the message appears once.
    EXPECT_EQ(said("save: cannot write the save (preference store: database or disk is full)"), 1u);
    // Slots 0 and 1 were taken, so the fruit went into slot 2, which the merge left alone.
    EXPECT_EQ(Levels()[2], 1) << "the purchase stands in memory";
    EXPECT_EQ(Data().GetBuyTimes(), 1);
    EXPECT_EQ(std::get<std::string>(disk.at("_COIN")), "100000") << "nothing reached the disk";

    full = false;
    // No action of the player is needed: within these seconds the game saves again by itself.
    Wait(5);
    EXPECT_EQ(said("save: written again"), 1u);
    EXPECT_EQ(std::get<int32_t>(disk.at("_buy_times")), 1) << "what waited is saved at once";
    EXPECT_EQ(std::get<int32_t>(disk.at("game_item_level2")), 1);
}

// A data folder the game cannot write at its start: the save is read, said once, the game
// plays on it and saves everything once the folder can be written again.
TEST_F(HomeTest, AReadOnlyDataFolderIsSaidOnceAndTheGamePlaysOnItsSave) {
    test::TempDir dir;
    const std::filesystem::path data = dir / "data";
    HeadlessOptions first = Options(RunMode::Editor);
    first.dataDir = data;
    first.prefs = WithCoins(100000, WithBoard({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    LaunchWith(std::move(first));
    // Ends the first run, so that its save is complete before the folder is locked.
    host.reset();

    test::ReadOnlyFolder readOnly(data);
    // A reason given here means the folder could not be made read-only, and then there is nothing
    // to test.
    if (!readOnly.Why().empty()) GTEST_SKIP() << "no read-only folder here: " << readOnly.Why();
    HeadlessOptions o = Options(RunMode::Editor);
    o.dataDir = data;
    LaunchWith(std::move(o));
    // The second run was given no seed, so this fruit can only come from the save.
    EXPECT_EQ(Levels()[0], 3) << "the save was read";
    Tap("Home.gmButtonBuy");
    DragSlot(0, 1);
    Wait(10);
    auto said = [&](const std::string& part) {
        size_t n = 0;
        for (const auto& line : host->GetLog().Lines())
            n += line.find(part) != std::string::npos;
        return n;
    };
    // Counts save messages of every kind. The next line shows that the single one names the
    // folder.
    EXPECT_EQ(said("save:"), 1u) << "said once";
    EXPECT_EQ(said("save: the data folder " + data.string() + " cannot be written"), 1u);
    EXPECT_EQ(Levels()[1], 4) << "the merge stands in memory";
    EXPECT_EQ(Data().GetBuyTimes(), 1);

    readOnly.MakeWritable();
    Wait(5);
    EXPECT_EQ(said("save: written again"), 1u);
    // The file is read after the host has ended, so that the game no longer has it open.
    host.reset();
    auto saved = test::ReadSaveFile(data / "prefs.sqlite3");
    EXPECT_EQ(std::get<int32_t>(saved.at("_buy_times")), 1) << "what waited is saved";
    // The level 4 fruit was merged while the folder was locked, so it got here only through the
    // later save.
    EXPECT_EQ(std::get<int32_t>(saved.at("game_item_level1")), 4);
}

// Elsewhere a purchase needs more coins than the price. Nothing can exceed the top of int64, so
// there an equal amount has to be enough, or the button would never return.
TEST_F(HomeTest, APriceAtTheTopCanBePaidWithCoinsAtTheTop) {
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    Prefs prefs = WithCoins(kTop);
    prefs["_buy_times"] = 1000;  // far past the price's top
    Launch(prefs);
    // Makes sure the count of 1000 really reaches the highest price, on which the rest of the test
    // depends.
    ASSERT_EQ(PriceUtils::GetPrice(Data().GetBuyTimes()), kTop);
    Wait(1.0);
    EXPECT_TRUE(Shows("Home.gmButtonBuy"));
    EXPECT_FALSE(host->World().Find<FreeCoin>()->IsShowing());
    Tap("Home.gmButtonBuy");
    EXPECT_EQ(Levels()[0], 1);
    // The whole amount is spent, and the count still goes up by one although the price can rise no
    // further.
    EXPECT_EQ(Data().GetCoin(), 0);
    EXPECT_EQ(Data().GetBuyTimes(), 1001);
}

}  // namespace
}  // namespace pomora
