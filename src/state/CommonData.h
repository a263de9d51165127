#pragma once

// The single owner of the player's state on the phone: typed operations over the preference
// store's keys (coins, counters, flags, daily counters, the WeChat identity, tutorial
// progress, the twelve board slots), a few values that live only while the game runs, and
// the economy tables. What each key holds is described once, in state/StoredValues.h; the
// operations here are one-line wrappers over those rows.
//
// A setter writes its key and flushes the store at once unless its comment says otherwise
// (values written every second or so are saved within kSaveSoonSeconds, so an idle game does
// not commit every second and a kill loses at most those seconds), or unless a SaveTogether
// scope is open: then every write of the scope reaches the disk in
// one transaction when the scope ends, so one action of the player (a purchase, a merge, a
// sale, a reward) is never half saved. Main loop only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "state/GameContext.h"
#include "state/GameTables.h"
#include "state/StoredValues.h"
#include "state/SyntheticItem.h"

namespace pomora {

class PreferenceStore;

class CommonData {
public:
    static constexpr int32_t MaxAnimal = 12;
    static constexpr std::string_view Coin = stored::Coin.key;
    static constexpr int64_t InitCoin = 2000;
    static constexpr int64_t kSaveSoonSeconds = 10;

    // Now: saved at once. Soon: saved once the last save is kSaveSoonSeconds old (any other
    // save takes it along). Later: saved with the next save.
    enum class Flush : uint8_t { Now, Soon, Later };

    // The running game's instance. Created first of the run's services: it loads the board and
    // the tables, and throws ConfigError when a table is broken.
    static CommonData& GetInstance() { return GameContext::Current().Get<CommonData>(); }
    CommonData(GameContext::Key, GameContext& context);

    // Holds back the flushes of every write until the outermost scope ends, then saves them in
    // one transaction. A scope left by an exception saves nothing: the half-done action stays
    // in memory only and is lost with the run, never half on disk.
    class [[nodiscard]] SaveTogether {
    public:
        explicit SaveTogether(CommonData& data);
        ~SaveTogether() noexcept(false);
        SaveTogether(const SaveTogether&) = delete;
        SaveTogether& operator=(const SaveTogether&) = delete;

    private:
        CommonData& _data;
        int _exceptions;
    };

    // ----- coins
    // The first call on a fresh store gives the starting coins.
    int64_t GetCoin();
    void SetCoin(int64_t coin);
    // Saturates at the limits of the 64-bit balance. Flush::Soon for the board's steady income.
    void AddCoin(int64_t coin, Flush flush = Flush::Now);
    // What GetCoin would answer, without giving the starting coins (for tools that look).
    int64_t PeekCoin() const;

    // ----- purchases and levels
    int32_t GetBuyTimes() { return Read(stored::BuyTimes); }
    // The run's kept copy is left as it is.
    void SetBuyTimes(int32_t times) { Write(stored::BuyTimes, times, Keep::Copy); }
    // Loads first, so that a caller that did not read the count cannot store 0 over it.
    void AddBuyTimes() { Add(stored::BuyTimes); }
    int32_t GetCurrentLevel() { return Read(stored::CurrentLevel); }
    // Raises the highest level reached; a lower or equal level changes nothing.
    void SetCurrentLevel(int32_t level);
    bool IsItemUnlock(int32_t level) { return GetCurrentLevel() >= level; }
    bool GetItemUnlock(int32_t level) { return Read(stored::ItemUnlock, level) != 0; }
    void SetItemUnlock(int32_t level) { Write(stored::ItemUnlock, 1, level); }
    int32_t GetBuyLevelTimes(int32_t level) { return Read(stored::BuyLevelTimes, level); }
    void AddBuyLevelTimes(int32_t level) { Add(stored::BuyLevelTimes, level); }
    int32_t GetItemTotalAmount() { return Read(stored::ItemTotalAmount); }
    void SetItemTotalAmount(int32_t amount) { Write(stored::ItemTotalAmount, amount); }

    // ----- merges
    int32_t GetSynthesisTimes() { return Read(stored::SynthesisTimes); }
    void AddSynthesisTimes() { Add(stored::SynthesisTimes); }
    // Kept for the run: after midnight the count goes on from the loaded value.
    int32_t GetCurrentDaySynthesisTimes() { return Read(stored::CurrentDaySynthesisTimes); }
    void AddCurrentDaySynthesisTimes() { Add(stored::CurrentDaySynthesisTimes); }
    int32_t GetAutomaticSynthesisTime() { return Read(stored::AutomaticSynthesisTime); }
    // Flush::Soon for the countdown's every second.
    void SetAutomaticSynthesisTime(int32_t time, Flush flush = Flush::Now) {
        Write(stored::AutomaticSynthesisTime, time, 0, Keep::Update, flush);
    }
    int32_t GetAutomaticSynthesisTimes() { return Read(stored::AutomaticSynthesisTimes); }
    void SetAutomaticSynthesisTimes(int32_t times) {
        Write(stored::AutomaticSynthesisTimes, times);
    }

    // ----- daily offers and rewards
    // Kept for the run; 1 on a day without a stored value.
    int32_t GetTurntableTimes() { return Read(stored::TurntableTimes); }
    void SetTurntableTimes(int32_t times) { Write(stored::TurntableTimes, times); }
    int32_t GetTreasureChestTimes() { return Read(stored::TreasureChestTimes); }
    void SetTreasureChestTimes(int32_t times) { Write(stored::TreasureChestTimes, times); }
    int32_t GetCurrentDayRewardedVideoTimes() { return Read(stored::RewardedVideoTimes); }
    void AddCurrentDayRewardedVideoTimes() { Add(stored::RewardedVideoTimes); }
    int32_t GetRewardTimes() { return Read(stored::RewardTimes); }
    void AddRewardTimes() { Add(stored::RewardTimes); }
    int32_t Get38LotteryTimes() { return Read(stored::LotteryTimes38); }
    // Not flushed: the next flush of any other write saves it.
    void Add38LotteryTimes() { Add(stored::LotteryTimes38, 0, Flush::Later); }
    bool Get12() { return Read(stored::Twelve) == 1; }
    void Set12(bool f) { Write(stored::Twelve, f ? 1 : 0); }
    bool GetGuide(int32_t id) { return Read(stored::Guide, id) == 1; }
    void SetGuide(int32_t id) { Write(stored::Guide, 1, id); }
    bool GetGuideGift() { return Read(stored::GuideGift) == 1; }
    void SetGuideGift() { Write(stored::GuideGift, 1); }
    bool IsFinger() { return Read(stored::Finger) == 1; }
    void SetFinger() { Write(stored::Finger, 1); }
    int32_t GetNextAdInterstitialfull() { return Read(stored::NextAdInterstitialfull); }
    void SetNextAdInterstitialfull(int32_t next) { Write(stored::NextAdInterstitialfull, next); }
    // Milliseconds since 1970-01-01 UTC, despite the parameter's name. Saved soon, not now.
    void SetOnLineTimestamp(int64_t nowSecond);
    std::string GetOnLineTimestamp();

    // ----- identity
    std::optional<std::string> GetWeChatOpenId() {
        return KeptText(_weChatOpenId, stored::WeChatOpenId);
    }
    void SetWeChatOpenId(std::string openId) {
        WriteText(_weChatOpenId, stored::WeChatOpenId, std::move(openId));
    }
    std::optional<std::string> GetNickname() { return KeptText(_nickname, stored::Nickname); }
    void SetNickname(std::string nickname) {
        WriteText(_nickname, stored::Nickname, std::move(nickname));
    }
    std::optional<std::string> GetAvatar();
    void SetAvatar(std::string headimgurl) {
        WriteText(_avatar, stored::Avatar, std::move(headimgurl));
    }
    // The backend's user id: the editor's test id, else the stored id, else the user-id
    // source's (the native SDK's). Held in memory, never stored.
    std::optional<std::string> getUserId();
    // Where a user id comes from when the store has none; the SDK layer hands it in, so that
    // the player's state needs no SDK.
    using UserIdSource = std::function<std::optional<std::string>()>;
    void SetUserIdSource(UserIdSource source) { _userIdSource = std::move(source); }

    // ----- the board
    std::map<int32_t, SyntheticItem>& GameItems() { return _gameItems; }
    // Writes every slot's level and picture, then flushes once.
    void UpdateGameItemsData();
    int64_t GetGenCoin(int32_t level) const;  // throws std::out_of_range for a missing level

    // ----- values of the run
    int64_t GetCurrentGenCoin() const { return _currentGenCoin; }
    void SetCurrentGenCoin(int64_t price) { _currentGenCoin = price; }

    // Erases the player: every stored key (flushed like a setter) and all the run keeps in
    // memory, so that the instance answers as on a fresh install. The tables and the user-id
    // source stay.
    void DeleteAll();

    // ----- the tables
    const std::map<int32_t, int64_t>& recyclingPrice() const { return _tables.recyclingPrice; }
    const std::map<int32_t, ItemInfo>& ItemInfos() const { return _tables.itemInfos; }
    const std::map<int32_t, int32_t>& ItemProce() const { return _tables.itemPrice; }
    const std::map<int32_t, int64_t>& GenCoinConfig() const { return _tables.genCoin; }

    // ----- the rows of state/StoredValues.h, for the wrappers above and for tools
    enum class Keep : uint8_t { Update, Copy };
    // The row's key of this moment: today's date or `number` joined in as the row says.
    static std::string KeyOf(const StoredInt& row, int32_t number = 0);
    int32_t Read(const StoredInt& row, int32_t number = 0);
    // Keep::Copy leaves a run's kept value as it is (only the store changes).
    void Write(const StoredInt& row, int32_t value, int32_t number = 0, Keep keep = Keep::Update,
               Flush flush = Flush::Now);
    void Write(const StoredInt& row, int32_t value, Keep keep) { Write(row, value, 0, keep); }
    // value + 1, stopping at the row's maximum.
    void Add(const StoredInt& row, int32_t number = 0, Flush flush = Flush::Now);

private:
    PreferenceStore& Store() const { return _context.GetStore(); }
    // Saves unless a SaveTogether scope holds the flushes back or a Soon save is not yet due.
    void Commit(Flush flush = Flush::Now);
    // Saves now. A disk that is full or read-only does not end the game: the first failure
    // says so in one line, the values stay in memory and pending, and every later save
    // tries again (the first that succeeds says so too).
    void Save();
    int32_t Checked(const StoredInt& row, const std::string& key, int32_t value);
    std::optional<int64_t> ReadInt64Text(const StoredInt64Text& row) const;
    std::optional<std::string> KeptText(std::optional<std::string>& kept, std::string_view key);
    void WriteText(std::optional<std::string>& kept, std::string_view key, std::string value);

    GameContext& _context;
    std::map<int32_t, SyntheticItem> _gameItems;
    GameTables _tables;
    std::unordered_map<const StoredInt*, int32_t> _kept;  // rows cached for the run
    int _holdFlushes = 0;
    bool _flushHeld = false;
    int64_t _lastSaveMicros = 0;  // on the engine's clock
    bool _saveFailing = false;
    UserIdSource _userIdSource;
    std::optional<std::string> _userId, _weChatOpenId, _avatar, _nickname;
    int64_t _currentGenCoin = 0;
};

}  // namespace pomora
