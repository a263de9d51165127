#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/CommonData.h"
#include "support/SaveFile.h"
#include "support/StateFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

using test::StateFixture;

constexpr int64_t kDayMs = 24 * 3'600'000;

// A player who has played a while: coins, identity, a board, counters kept for the run, daily
// counters, the values of the run.
void PlayAWhile(CommonData& d, PreferenceStore& store) {
    d.AddCoin(5000);
    d.SetWeChatOpenId("o-1");
    d.SetNickname("果果");
    d.SetAvatar("https://example.invalid/a.png");
    store.SetString("_user_id", "u-1");
    auto& items = d.GameItems();
    items.at(3).Level = SyntheticItem::DividendLevel;
    items.at(3).SetSprite("Texture/items/41");
    items.at(5).Level = 7;
    items.at(5).Name = "7";
    items.at(5).Status = SyntheticItem::StatusAutoSynthesisMove;
    d.UpdateGameItemsData();
    d.AddBuyTimes();
    d.SetCurrentLevel(12);
    d.SetItemUnlock(3);
    d.AddBuyLevelTimes(3);
    d.SetItemTotalAmount(9);
    d.AddSynthesisTimes();
    d.AddCurrentDaySynthesisTimes();
    d.SetAutomaticSynthesisTime(100);
    d.SetAutomaticSynthesisTimes(5);
    d.SetTurntableTimes(0);
    d.SetTreasureChestTimes(3);
    d.AddCurrentDayRewardedVideoTimes();
    d.AddRewardTimes();
    d.Add38LotteryTimes();
    d.Set12(false);
    d.SetGuide(3);
    d.SetGuideGift();
    d.SetFinger();
    d.SetNextAdInterstitialfull(4);
    d.SetOnLineTimestamp(test::kMarch8Noon);
    d.SetCurrentGenCoin(77);
}

// Everything a run reads of the player, in one list, so that two runs can be compared. It reads
// every stored row, so it also fills every cache of the run.
std::vector<std::string> WhatItAnswers(CommonData& d) {
    auto text = [](const std::optional<std::string>& t) { return t ? '"' + *t + '"' : "none"; };
    std::vector<std::string> a;
    a.push_back("coin " + std::to_string(d.GetCoin()));
    a.push_back("open id " + text(d.GetWeChatOpenId()));
    a.push_back("nickname " + text(d.GetNickname()));
    a.push_back("avatar " + text(d.GetAvatar()));
    a.push_back("user id " + text(d.getUserId()));
    for (const auto& [i, item] : d.GameItems())
        a.push_back("slot " + std::to_string(i) + ": " + std::to_string(item.Level) + " " +
                    text(item.GetSprite()) + " " + text(item.Name) + " " +
                    std::to_string(item.Status));
    for (const StoredInt* row : stored::kAllInts)
        a.push_back(CommonData::KeyOf(*row, 3) + " " + std::to_string(d.Read(*row, 3)));
    a.push_back("online " + d.GetOnLineTimestamp());
    a.push_back("gen coin " + std::to_string(d.GetCurrentGenCoin()));
    return a;
}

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

    // The SDK's id, when the store has none; asked again in the next run, never stored.
    int asked = 0;
    PreferenceStore next;
    Restart(next);
    Data().SetUserIdSource([&asked] {
        ++asked;
        return std::optional<std::string>("sdk-7");
    });
    EXPECT_EQ(Data().getUserId(), "sdk-7");
    EXPECT_EQ(Data().getUserId(), "sdk-7");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(next.HasKey("_user_id"));

    GameSettings editor;
    editor.mode = RunMode::Editor;
    Restart(next, editor);
    EXPECT_EQ(Data().getUserId(), editor.testUserId);
    EXPECT_EQ(Data().GetAvatar(), editor.sampleAvatarUrl);
}

TEST_F(StateFixture, SettersFlushAtOnceExceptTheTwoThatWaitForTheNextWrite) {
    test::TempDir dir;
    std::string path = (dir / "prefs.sqlite3").string();
    auto open = [&] { return std::make_unique<PreferenceStore>(OpenSqlitePreferences(path)); };
    {
        auto disk = open();
        Restart(*disk);
        CommonData& d = Data();
        (void)d.GetCoin();      // "_COIN" is written and flushed, "_INIT" waits
        d.Add38LotteryTimes();  // waits too
        context.reset();
    }
    {
        auto disk = open();
        EXPECT_EQ(disk->GetString("_COIN"), "2000");
        EXPECT_FALSE(disk->HasKey("_INIT"));
        EXPECT_FALSE(disk->HasKey("38_Lottery_Times"));
        Restart(*disk);
        CommonData& d = Data();
        d.Add38LotteryTimes();
        d.SetFinger();  // any flushed write takes the waiting ones along
        auto& items = d.GameItems();
        items.at(3).Level = 38;
        items.at(3).Sprite = "Texture/items/41";
        items.at(4).Level = 5;
        d.UpdateGameItemsData();
        context.reset();
    }
    {
        auto disk = open();
        EXPECT_EQ(disk->GetInt("38_Lottery_Times"), 1);
        EXPECT_EQ(disk->GetInt("game_item_level3"), 38);
        EXPECT_EQ(disk->GetString("game_item_sprite_3"), "Texture/items/41");
        EXPECT_EQ(disk->GetString("game_item_sprite_4"), "Texture/items/5");
        EXPECT_EQ(disk->GetString("game_item_sprite_0"), "");
        Restart(*disk);
        auto& items = Data().GameItems();
        EXPECT_EQ(items.at(3).Level, 38);
        EXPECT_EQ(items.at(3).GetSprite(), "Texture/items/41");
        EXPECT_EQ(items.at(4).GetSprite(), "Texture/items/5");
        EXPECT_FALSE(items.at(0).GetSprite().has_value());
        context.reset();
    }
}

// The online stamp and the board's income come every second or so: a kill may lose the last
// few seconds of them, but an idle game must not commit each one.
TEST_F(StateFixture, SteadyValuesAreSavedOnceTheLastSaveIsTenSecondsOldOrWithAnyOtherSave) {
    test::TempDir dir;
    std::string path = (dir / "prefs.sqlite3").string();
    std::unique_ptr<PreferenceStore> disk;
    // A kill: what the run left unsaved is lost; the next run reads the disk.
    auto killAndRestart = [&] {
        context.reset();
        disk.reset();
        disk = std::make_unique<PreferenceStore>(OpenSqlitePreferences(path));
        Restart(*disk);
    };
    auto idle = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock.AdvanceFrame(1'000'000);
            Data().SetOnLineTimestamp(1000 + i);
            Data().AddCoin(1, CommonData::Flush::Soon);
        }
    };
    killAndRestart();
    (void)Data().GetCoin();  // past the starting coins
    Data().SetCoin(100);
    idle(9);
    killAndRestart();
    EXPECT_EQ(disk->GetString("_COIN"), "100");
    EXPECT_FALSE(disk->HasKey(stored::OnLineTimestamp.key));

    Data().SetCoin(100);
    idle(10);
    killAndRestart();
    // The stamp of the tenth second saved; that second's income came after and waits.
    EXPECT_EQ(disk->GetString("_COIN"), "109");
    EXPECT_EQ(disk->GetString(stored::OnLineTimestamp.key), "1009");

    idle(1);
    Data().SetFinger();  // a save now takes the waiting values along
    killAndRestart();
    EXPECT_EQ(disk->GetString("_COIN"), "110");
    EXPECT_EQ(disk->GetString(stored::OnLineTimestamp.key), "1000");
    context.reset();
}

// Log-out erases the player: the same run then answers, and writes, as a fresh install does.
TEST_F(StateFixture, DeleteAllLeavesTheRunAsAFreshInstallAndTheDiskEmpty) {
    test::TempDir dir;
    std::filesystem::path file = dir / "prefs.sqlite3";
    auto disk = std::make_unique<PreferenceStore>(OpenSqlitePreferences(file.string()));
    Restart(*disk);
    PlayAWhile(Data(), *disk);
    std::vector<std::string> played = WhatItAnswers(Data());
    ASSERT_FALSE(test::ReadSaveFile(file).empty());
    Data().DeleteAll();
    EXPECT_TRUE(test::ReadSaveFile(file).empty()) << "erased on disk at once, as a setter saves";
    std::vector<std::string> erased = WhatItAnswers(Data());
    auto erasedWrites = disk->Entries();

    PreferenceStore empty;
    Restart(empty);
    std::vector<std::string> fresh = WhatItAnswers(Data());
    EXPECT_NE(played, fresh);
    EXPECT_EQ(erased, fresh);
    EXPECT_EQ(erasedWrites, empty.Entries()) << "and it writes what a fresh install writes";

    // Erased, then the game ends at once: the next start finds nothing of the player.
    Restart(*disk);
    PlayAWhile(Data(), *disk);
    Data().DeleteAll();
    context.reset();
    disk = std::make_unique<PreferenceStore>(OpenSqlitePreferences(file.string()));
    Restart(*disk);
    EXPECT_TRUE(disk->Entries().empty());
    EXPECT_EQ(WhatItAnswers(Data()), fresh);
    context.reset();
}

TEST_F(StateFixture, AnActionSavesItsWritesTogetherAndNothingWhenItFailsHalfway) {
    test::TempDir dir;
    std::string path = (dir / "prefs.sqlite3").string();
    auto disk = std::make_unique<PreferenceStore>(OpenSqlitePreferences(path));
    Restart(*disk);
    (void)Data().GetCoin();
    auto onDisk = [&] { return std::make_unique<PreferenceStore>(OpenSqlitePreferences(path)); };
    {
        CommonData::SaveTogether save(Data());
        Data().SetCoin(1895);
        {
            CommonData::SaveTogether inner(Data());  // nested scopes save once, at the end
            Data().GameItems().at(0).Level = 1;
            Data().UpdateGameItemsData();
        }
        EXPECT_EQ(onDisk()->GetString("_COIN"), "2000") << "nothing is durable before the end";
        Data().AddBuyTimes();
    }
    auto after = onDisk();
    EXPECT_EQ(after->GetString("_COIN"), "1895");
    EXPECT_EQ(after->GetInt("game_item_level0"), 1);
    EXPECT_EQ(after->GetInt("_buy_times"), 1);

    try {
        CommonData::SaveTogether save(Data());
        Data().SetCoin(5);
        throw std::runtime_error("the action fails before it places the fruit");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(onDisk()->GetString("_COIN"), "1895");
    context.reset();
}

// A store written by an old build or by hand must never stop the game from starting, nor
// give the player something the rules cannot make.
TEST_F(StateFixture, StoredValuesOutOfRangeAreClampedOrResetWhenRead) {
    struct Case {
        const char* key;
        int32_t stored;
        std::function<int32_t(CommonData&)> read;
        int32_t expected;
    };
    const Case cases[] = {
        {"game_item_level4", 50, [](CommonData& d) { return d.GameItems().at(4).Level; }, 0},
        {"game_item_level5", -1, [](CommonData& d) { return d.GameItems().at(5).Level; }, 0},
        {"game_item_level6", 38, [](CommonData& d) { return d.GameItems().at(6).Level; }, 38},
        {"_current_level", 44, [](CommonData& d) { return d.GetCurrentLevel(); }, 43},
        {"_current_level", 0, [](CommonData& d) { return d.GetCurrentLevel(); }, 1},
        {"_buy_times", -3, [](CommonData& d) { return d.GetBuyTimes(); }, 0},
        {"automatic_synthesis_time", std::numeric_limits<int32_t>::min(),
         [](CommonData& d) { return d.GetAutomaticSynthesisTime(); }, 0},
        {"automatic_synthesis_time", 999,
         [](CommonData& d) { return d.GetAutomaticSynthesisTime(); }, 300},
        {"_turntable_times_2024_03_08", -1, [](CommonData& d) { return d.GetTurntableTimes(); }, 1},
        {"rewardTimes", 0, [](CommonData& d) { return d.GetRewardTimes(); }, 1},
        {"2024_03_08_GetTreasureChestTimes", -4,
         [](CommonData& d) { return d.GetTreasureChestTimes(); }, 0},
        {"next_ad_interstitial_full", 6,
         [](CommonData& d) { return d.GetNextAdInterstitialfull(); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        PreferenceStore next;
        next.SetInt(c.key, c.stored);
        log.Clear();
        Restart(next);
        EXPECT_EQ(c.read(Data()), c.expected);
        bool logged = false;
        for (const auto& line : log.Lines())
            logged = logged || line.find(c.key) != std::string::npos;
        EXPECT_EQ(logged, c.stored != c.expected) << "a fixed value says so in the log";
    }

    // The countdown never runs below zero, so it cannot wrap around to decades.
    PreferenceStore next;
    next.SetInt("automatic_synthesis_time", std::numeric_limits<int32_t>::min());
    Restart(next);
    Data().SetAutomaticSynthesisTime(Data().GetAutomaticSynthesisTime() - 1);
    EXPECT_EQ(next.GetInt("automatic_synthesis_time"), 0);
}

TEST_F(StateFixture, EveryStoredDefaultLiesInItsRange) {
    for (const StoredInt* row : stored::kAllInts) {
        SCOPED_TRACE(std::string(row->before) + "…" + std::string(row->after));
        EXPECT_LE(row->min, row->defaultValue);
        EXPECT_LE(row->defaultValue, row->max);
    }
    // The highest level reached can be a dividend picture, up to the item table's last row.
    EXPECT_EQ(Data().ItemInfos().rbegin()->first, SyntheticItem::TopItemLevel);
}

TEST_F(StateFixture, CoinsReadOnlyWhatTheSetterWrites) {
    for (const char* text : {"007", "-0", "00", "+5", " 5", "5 ", "0x10", "1e3", ""}) {
        SCOPED_TRACE(text);
        memory.SetInt("_INIT", 1);
        memory.SetString("_COIN", text);
        EXPECT_EQ(Data().GetCoin(), 0);
    }
    for (int64_t value : {int64_t{0}, int64_t{7}, std::numeric_limits<int64_t>::max()}) {
        Data().SetCoin(value);
        EXPECT_EQ(Data().GetCoin(), value);
    }
}

}  // namespace
}  // namespace pomora
