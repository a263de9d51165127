#pragma once

// The single owner of the player's state on the phone: typed operations over the preference
// store's keys (coins, counters, flags, daily counters, the WeChat identity, tutorial
// progress, the twelve board slots), a few values that live only while the game runs, and
// the economy tables.
//
// A setter writes its key and flushes the store at once unless its comment says otherwise.
// Daily values live under keys that hold today's local date, so a new day starts from the
// key's default. Main loop only; the lock guards only the creation of the instance.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "board/SyntheticItem.h"
#include "state/GameTables.h"

namespace pomora {

class PreferenceStore;

class CommonData {
public:
    static constexpr int32_t MaxAnimal = 12;
    static constexpr std::string_view Coin = "_COIN";
    static constexpr int64_t InitCoin = 2000;

    // The one instance, made on first use: it loads the board and the tables, and throws
    // ConfigError when a table is broken.
    static CommonData& GetInstance();
    // Drops the instance; the next GetInstance builds a fresh one (a new world in tests).
    static void ResetInstance();

    // ----- coins
    // The first call on a fresh store gives the starting coins.
    int64_t GetCoin();
    void SetCoin(int64_t coin);
    // Saturates at the limits of the 64-bit balance.
    void AddCoin(int64_t coin);
    // What GetCoin would answer, without giving the starting coins (for tools that look).
    int64_t PeekCoin() const;

    // ----- purchases and levels
    int32_t GetBuyTimes();
    void SetBuyTimes(int32_t times);  // the cached copy is left as it is
    void AddBuyTimes();
    int32_t GetCurrentLevel();
    // Raises the highest level reached; a lower or equal level changes nothing.
    void SetCurrentLevel(int32_t level);
    bool IsItemUnlock(int32_t level);
    bool GetItemUnlock(int32_t level);
    void SetItemUnlock(int32_t level);
    int32_t GetBuyLevelTimes(int32_t level);
    void AddBuyLevelTimes(int32_t level);
    int32_t GetItemTotalAmount();
    void SetItemTotalAmount(int32_t amount);

    // ----- merges
    int32_t GetSynthesisTimes();
    void AddSynthesisTimes();
    // Cached for the run: after midnight the count goes on from the loaded value.
    int32_t GetCurrentDaySynthesisTimes();
    void AddCurrentDaySynthesisTimes();
    int32_t GetAutomaticSynthesisTime();
    void SetAutomaticSynthesisTime(int32_t time);  // stored never below 0
    int32_t GetAutomaticSynthesisTimes();
    void SetAutomaticSynthesisTimes(int32_t times);  // stored never below 0

    // ----- daily offers and rewards
    int32_t GetTurntableTimes();  // cached for the run; 1 on a day without a stored value
    void SetTurntableTimes(int32_t times);
    int32_t GetTreasureChestTimes();
    void SetTreasureChestTimes(int32_t times);
    int32_t GetCurrentDayRewardedVideoTimes();
    void AddCurrentDayRewardedVideoTimes();
    int32_t GetRewardTimes();
    void AddRewardTimes();
    int32_t Get38LotteryTimes();
    void Add38LotteryTimes();  // not flushed: the next flush of any other write saves it
    bool Get12();
    void Set12(bool f);
    bool GetGuide(int32_t id);
    void SetGuide(int32_t id);
    bool IsFinger();
    void SetFinger();
    int32_t GetNextAdInterstitialfull();
    void SetNextAdInterstitialfull(int32_t next);
    // Milliseconds since 1970-01-01 UTC, despite the parameter's name.
    void SetOnLineTimestamp(int64_t nowSecond);
    std::string GetOnLineTimestamp();

    // ----- identity
    std::optional<std::string> GetWeChatOpenId();
    void SetWeChatOpenId(std::string openId);
    std::optional<std::string> GetNickname();
    void SetNickname(std::string nickname);
    std::optional<std::string> GetAvatar();
    void SetAvatar(std::string headimgurl);
    // The backend's user id: the editor's test id, else the stored id, else the SDK's. Held
    // in memory, never stored.
    std::optional<std::string> getUserId();

    // ----- the board
    std::map<int32_t, SyntheticItem>& GameItems() { return _gameItems; }
    // Writes every slot's level and picture, then flushes once.
    void UpdateGameItemsData();
    int64_t GetGenCoin(int32_t level) const;  // throws std::out_of_range for a missing level

    // ----- values of the run
    const std::optional<std::string>& GetCurrentUI() const { return _currentUI; }
    void SetCurrentUI(std::optional<std::string> name) { _currentUI = std::move(name); }
    int64_t GetCurrentGenCoin() const { return _currentGenCoin; }
    void SetCurrentGenCoin(int64_t price) { _currentGenCoin = price; }
    void AddDialogEnterTimes() { ++_dialogEnterTimes; }
    int32_t GetDialogEnterTimes() const { return _dialogEnterTimes; }
    void SetDialogEnterTimes(int32_t r) { _dialogEnterTimes = r; }
    bool IsNewUser() const { return IsNewUser_; }
    void SetNewUser(bool f) { IsNewUser_ = f; }
    const std::optional<std::string>& GetAmount() const { return _amount; }
    void setAmount(std::optional<std::string> amount) { _amount = std::move(amount); }
    const std::optional<std::string>& GetIncome() const { return _income; }
    void setIncome(std::optional<std::string> income) { _income = std::move(income); }

    void DeleteAll();

    // ----- the tables
    const std::map<int32_t, int64_t>& recyclingPrice() const { return _tables.recyclingPrice; }
    const std::map<int32_t, ItemInfo>& ItemInfos() const { return _tables.itemInfos; }
    const std::map<int32_t, int32_t>& ItemProce() const { return _tables.itemPrice; }
    const std::map<int32_t, int64_t>& GenCoinConfig() const { return _tables.genCoin; }

private:
    CommonData();
    static std::mutex Padlock;

    PreferenceStore& Store() const;
    void WriteInt(std::string_view key, int32_t value);
    void WriteString(std::string_view key, std::string value);
    std::optional<std::string> CachedString(std::optional<std::string>& cache,
                                            std::string_view key);

    std::map<int32_t, SyntheticItem> _gameItems;
    GameTables _tables;
    int32_t buyTimes = -1;
    int32_t _currentLevel = -1;
    int32_t SynthesisTimes_ = -1;
    int32_t CurrentDaySynthesisTimes_ = -1;
    int32_t _currentDayTurntableTimes = -2;
    int32_t rewardTimes = -1;
    std::optional<std::string> _userId, _weChatOpenId, _avatar, _nickname;
    std::optional<std::string> _currentUI;
    int64_t _currentGenCoin = 0;
    int32_t _dialogEnterTimes = 0;
    bool IsNewUser_ = false;
    std::optional<std::string> _amount, _income;
};

}  // namespace pomora
