#include <gtest/gtest.h>

#include <limits>

#include "state/CommonData.h"
#include "support/StateFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

using test::StateFixture;

constexpr int64_t kDayMs = 24 * 3'600'000;

TEST_F(StateFixture, AFreshStoreGivesStartingCoinsAndAnEmptyBoard) {
    EXPECT_EQ(Data().GetCoin(), 2000);
    EXPECT_EQ(memory.GetString("_COIN"), "2000");
    EXPECT_EQ(memory.GetInt("_INIT"), 1);
    ASSERT_EQ(Data().GameItems().size(), 12u);
    for (const auto& [i, item] : Data().GameItems()) {
        EXPECT_EQ(item.Level, 0);
        EXPECT_EQ(item.Status, SyntheticItem::StatusNormal);
    }
}

TEST_F(StateFixture, CoinsStoreTheirTextAndNeverReadBelowZero) {
    (void)Data().GetCoin();
    Data().SetCoin(-5);
    EXPECT_EQ(memory.GetString("_COIN"), "-5");
    EXPECT_EQ(Data().GetCoin(), 0);
    Data().SetCoin(std::numeric_limits<int64_t>::max() - 1);
    Data().AddCoin(10);
    EXPECT_EQ(Data().GetCoin(), std::numeric_limits<int64_t>::max());
    for (const char* garbage : {"12abc", "", " 5", "+5", "1e3"}) {
        memory.SetString("_COIN", garbage);
        EXPECT_EQ(Data().GetCoin(), 0) << garbage;
    }
}

TEST_F(StateFixture, CountersKeepTheirDefaultsSentinelsAndCaches) {
    CommonData& d = Data();
    EXPECT_EQ(d.GetBuyLevelTimes(7), -1);
    d.AddBuyLevelTimes(7);
    EXPECT_EQ(memory.GetInt("_BUY_LEVEL_TIMES_7"), 0);
    EXPECT_EQ(d.GetBuyLevelTimes(7), 0);

    EXPECT_EQ(d.GetTurntableTimes(), 1);  // nothing stored today
    d.SetTurntableTimes(0);
    EXPECT_EQ(d.GetTurntableTimes(), 0);
    EXPECT_EQ(memory.GetInt("_turntable_times_2024_03_08"), 0);

    EXPECT_EQ(d.GetRewardTimes(), 1);
    d.AddRewardTimes();
    EXPECT_EQ(memory.GetInt("rewardTimes"), 2);

    memory.SetInt("_buy_times", 41);
    d.AddBuyTimes();  // loads before counting on, even when nobody read the count first
    EXPECT_EQ(memory.GetInt("_buy_times"), 42);
    d.SetBuyTimes(100);  // the cached copy is not touched
    EXPECT_EQ(d.GetBuyTimes(), 42);

    EXPECT_TRUE(d.Get12());
    EXPECT_FALSE(d.GetGuide(1));
    EXPECT_FALSE(d.IsFinger());
    EXPECT_EQ(d.GetNextAdInterstitialfull(), -1);
    EXPECT_EQ(d.GetOnLineTimestamp(), "0");
    d.SetAutomaticSynthesisTime(-3);
    EXPECT_EQ(memory.GetInt("automatic_synthesis_time", 99), 0);
    d.SetAutomaticSynthesisTimes(-1);
    EXPECT_EQ(d.GetAutomaticSynthesisTimes(), 0);
}

TEST_F(StateFixture, TheHighestLevelOnlyRises) {
    memory.SetInt("_current_level", 9);
    Data().SetCurrentLevel(5);  // even before anything loaded the stored 9
    EXPECT_EQ(Data().GetCurrentLevel(), 9);
    EXPECT_EQ(memory.GetInt("_current_level"), 9);
    Data().SetCurrentLevel(10);
    EXPECT_EQ(memory.GetInt("_current_level"), 10);
    EXPECT_TRUE(Data().IsItemUnlock(10));
    EXPECT_FALSE(Data().IsItemUnlock(11));
}

TEST_F(StateFixture, DailyValuesLiveUnderTodaysLocalDate) {
    CommonData& d = Data();
    EXPECT_EQ(d.GetTreasureChestTimes(), 30);
    EXPECT_EQ(d.GetCurrentDayRewardedVideoTimes(), 0);
    d.SetTreasureChestTimes(12);
    d.AddCurrentDayRewardedVideoTimes();
    EXPECT_EQ(memory.GetInt("2024_03_08_GetTreasureChestTimes"), 12);
    EXPECT_EQ(memory.GetInt("2024_03_08_rewarded_video"), 1);
    clock.SetWallMs(test::kMarch8Noon + kDayMs);
    EXPECT_EQ(d.GetTreasureChestTimes(), 30);  // a new day, no reset step
    EXPECT_EQ(d.GetCurrentDayRewardedVideoTimes(), 0);
    EXPECT_EQ(d.GetAutomaticSynthesisTimes(), 20);
}

TEST_F(StateFixture, TheDaysMergeCountAndWheelTurnsStayCachedPastMidnight) {
    memory.SetInt("2024_03_08_CurrentDaySynthesisTimes", 5);
    memory.SetInt("_turntable_times_2024_03_08", 0);
    CommonData& d = Data();
    EXPECT_EQ(d.GetCurrentDaySynthesisTimes(), 5);
    EXPECT_EQ(d.GetTurntableTimes(), 0);
    clock.SetWallMs(test::kMarch8Noon + kDayMs);
    d.AddCurrentDaySynthesisTimes();
    EXPECT_EQ(memory.GetInt("2024_03_09_CurrentDaySynthesisTimes"), 6);
    EXPECT_EQ(d.GetTurntableTimes(), 0);  // the new day's free turn shows only in the next run
}

TEST_F(StateFixture, IdentityComesFromMemoryThenTheStoreAndTheUserIdFromTheSdk) {
    CommonData& d = Data();
    EXPECT_FALSE(d.GetWeChatOpenId().has_value());
    memory.SetString("_weChatOpenId", "");
    EXPECT_EQ(d.GetWeChatOpenId(), "");
    d.SetWeChatOpenId("o-123");
    EXPECT_EQ(d.GetWeChatOpenId(), "o-123");
    EXPECT_EQ(memory.GetString("_weChatOpenId"), "o-123");

    // Outside the phone the SDK has no user id, and nothing stores one.
    EXPECT_FALSE(d.getUserId().has_value());
    memory.SetString("_user_id", "u-9");
    EXPECT_EQ(d.getUserId(), "u-9");

    settings.mode = RunMode::Editor;
    EXPECT_EQ(d.getUserId(), settings.testUserId);
    EXPECT_EQ(d.GetAvatar(), settings.sampleAvatarUrl);
}

TEST(CommonDataStore, SettersFlushAtOnceExceptTheTwoThatWaitForTheNextWrite) {
    test::TempDir dir;
    std::string path = (dir / "prefs.sqlite3").string();
    auto open = [&] { return std::make_unique<PreferenceStore>(OpenSqlitePreferences(path)); };
    VirtualClock clock{test::kMarch8Noon, 480};
    Resources resources(test::AssetsDir());
    Log log;
    Random random{1};
    GameSettings settings;
    {
        auto store = open();
        GameServices::Install({&clock, store.get(), &resources, &log, &random, &settings});
        CommonData& d = CommonData::GetInstance();
        (void)d.GetCoin();      // "_COIN" is written and flushed, "_INIT" waits
        d.Add38LotteryTimes();  // waits too
        CommonData::ResetInstance();
        GameServices::Uninstall();
    }
    {
        auto store = open();
        EXPECT_EQ(store->GetString("_COIN"), "2000");
        EXPECT_FALSE(store->HasKey("_INIT"));
        EXPECT_FALSE(store->HasKey("38_Lottery_Times"));
        GameServices::Install({&clock, store.get(), &resources, &log, &random, &settings});
        CommonData& d = CommonData::GetInstance();
        d.Add38LotteryTimes();
        d.SetFinger();  // any flushed write takes the waiting ones along
        auto& items = d.GameItems();
        items.at(3).Level = 38;
        items.at(3).Sprite = "Texture/items/41";
        items.at(4).Level = 5;
        d.UpdateGameItemsData();
        CommonData::ResetInstance();
        GameServices::Uninstall();
    }
    {
        auto store = open();
        EXPECT_EQ(store->GetInt("38_Lottery_Times"), 1);
        EXPECT_EQ(store->GetInt("game_item_level3"), 38);
        EXPECT_EQ(store->GetString("game_item_sprite_3"), "Texture/items/41");
        EXPECT_EQ(store->GetString("game_item_sprite_4"), "Texture/items/5");
        EXPECT_EQ(store->GetString("game_item_sprite_0"), "");
        GameServices::Install({&clock, store.get(), &resources, &log, &random, &settings});
        auto& items = CommonData::GetInstance().GameItems();
        EXPECT_EQ(items.at(3).Level, 38);
        EXPECT_EQ(items.at(3).GetSprite(), "Texture/items/41");
        EXPECT_EQ(items.at(4).GetSprite(), "Texture/items/5");
        EXPECT_FALSE(items.at(0).GetSprite().has_value());
        CommonData::ResetInstance();
        GameServices::Uninstall();
    }
}

}  // namespace
}  // namespace pomora
