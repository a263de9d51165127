#include "state/CommonData.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "sdk/SdkClient.h"
#include "state/GameServices.h"
#include "state/GameSettings.h"
#include "state/TimeUtils.h"

namespace pomora {

namespace {

std::unique_ptr<CommonData> gInstance;

std::string SlotLevelKey(int32_t i) {
    return "game_item_level" + std::to_string(i);
}
std::string SlotSpriteKey(int32_t i) {
    return "game_item_sprite_" + std::to_string(i);
}
std::string Today() {
    return TimeUtils::Getyyyy_MM_dd();
}

}  // namespace

std::mutex CommonData::Padlock;

CommonData& CommonData::GetInstance() {
    std::lock_guard lock(Padlock);
    if (!gInstance) gInstance.reset(new CommonData());
    return *gInstance;
}

void CommonData::ResetInstance() {
    std::lock_guard lock(Padlock);
    gInstance.reset();
}

CommonData::CommonData() {
    PreferenceStore& store = Store();
    for (int32_t i = 0; i < MaxAnimal; ++i) {
        SyntheticItem item;
        item.Level = store.GetInt(SlotLevelKey(i), 0);
        if (auto sprite = store.GetString(SlotSpriteKey(i))) item.SetSprite(*sprite);
        _gameItems.emplace(i, std::move(item));
    }
    _tables = GameTables::Load(GameServices::GetResources());
}

PreferenceStore& CommonData::Store() const {
    return GameServices::GetStore();
}

void CommonData::WriteInt(std::string_view key, int32_t value) {
    Store().SetInt(key, value);
    Store().Save();
}

void CommonData::WriteString(std::string_view key, std::string value) {
    Store().SetString(key, std::move(value));
    Store().Save();
}

// ----- coins

int64_t CommonData::GetCoin() {
    PreferenceStore& store = Store();
    if (store.GetInt("_INIT", 0) == 0) {
        SetCoin(InitCoin);
        store.SetInt("_INIT", 1);  // saved with the next write
    }
    std::string text = store.GetString(Coin, "0").value_or("0");
    int64_t coin = 0;
    if (!ParseDecimalInt64(text, coin)) {
        GameServices::GetLog().Write("_COIN unreadable: " + text);
        return 0;
    }
    return coin < 0 ? 0 : coin;
}

int64_t CommonData::PeekCoin() const {
    PreferenceStore& store = Store();
    if (store.GetInt("_INIT", 0) == 0) return InitCoin;
    int64_t coin = 0;
    if (!ParseDecimalInt64(store.GetString(Coin, "0").value_or("0"), coin)) return 0;
    return coin < 0 ? 0 : coin;
}

void CommonData::SetCoin(int64_t coin) {
    WriteString(Coin, std::to_string(coin));
}

void CommonData::AddCoin(int64_t coin) {
    int64_t have = GetCoin();
    int64_t sum = 0;
    if (__builtin_add_overflow(coin, have, &sum)) {
        sum = coin > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    SetCoin(sum);
}

// ----- purchases and levels

int32_t CommonData::GetBuyTimes() {
    if (buyTimes == -1) buyTimes = Store().GetInt("_buy_times", 0);
    return buyTimes;
}

void CommonData::SetBuyTimes(int32_t times) {
    WriteInt("_buy_times", times);
}

void CommonData::AddBuyTimes() {
    // Loaded first, so that a caller that did not read the count cannot store 0 over it.
    buyTimes = GetBuyTimes() + 1;
    SetBuyTimes(buyTimes);
}

int32_t CommonData::GetCurrentLevel() {
    if (_currentLevel == -1) _currentLevel = Store().GetInt("_current_level", 1);
    return _currentLevel;
}

void CommonData::SetCurrentLevel(int32_t level) {
    // Compared with the stored level even when nothing loaded it yet, so a raise can never
    // lower what was stored.
    if (level > GetCurrentLevel()) {
        _currentLevel = level;
        WriteInt("_current_level", level);
    }
}

bool CommonData::IsItemUnlock(int32_t level) {
    return GetCurrentLevel() >= level;
}

bool CommonData::GetItemUnlock(int32_t level) {
    return Store().GetInt("_SYNTHETIC_ITEM_UNLOCK" + std::to_string(level), 0) != 0;
}

void CommonData::SetItemUnlock(int32_t level) {
    WriteInt("_SYNTHETIC_ITEM_UNLOCK" + std::to_string(level), 1);
}

int32_t CommonData::GetBuyLevelTimes(int32_t level) {
    return Store().GetInt("_BUY_LEVEL_TIMES_" + std::to_string(level), -1);
}

void CommonData::AddBuyLevelTimes(int32_t level) {
    WriteInt("_BUY_LEVEL_TIMES_" + std::to_string(level), GetBuyLevelTimes(level) + 1);
}

int32_t CommonData::GetItemTotalAmount() {
    return Store().GetInt("_item_amount", 0);
}

void CommonData::SetItemTotalAmount(int32_t amount) {
    WriteInt("_item_amount", amount);
}

// ----- merges

int32_t CommonData::GetSynthesisTimes() {
    if (SynthesisTimes_ == -1) SynthesisTimes_ = Store().GetInt("_SynthesisTimes", 0);
    return SynthesisTimes_;
}

void CommonData::AddSynthesisTimes() {
    SynthesisTimes_ = GetSynthesisTimes() + 1;
    WriteInt("_SynthesisTimes", SynthesisTimes_);
}

int32_t CommonData::GetCurrentDaySynthesisTimes() {
    if (CurrentDaySynthesisTimes_ == -1) {
        CurrentDaySynthesisTimes_ = Store().GetInt(Today() + "_CurrentDaySynthesisTimes", 0);
    }
    return CurrentDaySynthesisTimes_;
}

void CommonData::AddCurrentDaySynthesisTimes() {
    CurrentDaySynthesisTimes_ = GetCurrentDaySynthesisTimes() + 1;
    WriteInt(Today() + "_CurrentDaySynthesisTimes", CurrentDaySynthesisTimes_);
}

int32_t CommonData::GetAutomaticSynthesisTime() {
    return Store().GetInt("automatic_synthesis_time", 0);
}

void CommonData::SetAutomaticSynthesisTime(int32_t time) {
    WriteInt("automatic_synthesis_time", std::max(time, 0));
}

int32_t CommonData::GetAutomaticSynthesisTimes() {
    return Store().GetInt("_automatic_synthesis_times_" + Today(), 20);
}

void CommonData::SetAutomaticSynthesisTimes(int32_t times) {
    WriteInt("_automatic_synthesis_times_" + Today(), std::max(times, 0));
}

// ----- daily offers and rewards

int32_t CommonData::GetTurntableTimes() {
    if (_currentDayTurntableTimes == -2) {
        int32_t stored = Store().GetInt("_turntable_times_" + Today(), -1);
        _currentDayTurntableTimes = stored == -1 ? 1 : stored;
    }
    return _currentDayTurntableTimes;
}

void CommonData::SetTurntableTimes(int32_t times) {
    _currentDayTurntableTimes = times;
    WriteInt("_turntable_times_" + Today(), times);
}

int32_t CommonData::GetTreasureChestTimes() {
    return Store().GetInt(Today() + "_GetTreasureChestTimes", 30);
}

void CommonData::SetTreasureChestTimes(int32_t times) {
    WriteInt(Today() + "_GetTreasureChestTimes", times);
}

int32_t CommonData::GetCurrentDayRewardedVideoTimes() {
    return Store().GetInt(Today() + "_rewarded_video", 0);
}

void CommonData::AddCurrentDayRewardedVideoTimes() {
    WriteInt(Today() + "_rewarded_video", GetCurrentDayRewardedVideoTimes() + 1);
}

int32_t CommonData::GetRewardTimes() {
    if (rewardTimes == -1) rewardTimes = Store().GetInt("rewardTimes", 1);
    return rewardTimes;
}

void CommonData::AddRewardTimes() {
    rewardTimes = GetRewardTimes() + 1;
    WriteInt("rewardTimes", rewardTimes);
}

int32_t CommonData::Get38LotteryTimes() {
    return Store().GetInt("38_Lottery_Times", 0);
}

void CommonData::Add38LotteryTimes() {
    Store().SetInt("38_Lottery_Times", Get38LotteryTimes() + 1);
}

bool CommonData::Get12() {
    return Store().GetInt("___12", 1) == 1;
}

void CommonData::Set12(bool f) {
    WriteInt("___12", f ? 1 : 0);
}

bool CommonData::GetGuide(int32_t id) {
    return Store().GetInt("_guide_" + std::to_string(id), -1) == 1;
}

void CommonData::SetGuide(int32_t id) {
    WriteInt("_guide_" + std::to_string(id), 1);
}

bool CommonData::IsFinger() {
    return Store().GetInt("finger", 0) == 1;
}

void CommonData::SetFinger() {
    WriteInt("finger", 1);
}

int32_t CommonData::GetNextAdInterstitialfull() {
    return Store().GetInt("next_ad_interstitial_full", -1);
}

void CommonData::SetNextAdInterstitialfull(int32_t next) {
    WriteInt("next_ad_interstitial_full", next);
}

void CommonData::SetOnLineTimestamp(int64_t nowSecond) {
    WriteString("on_line_time_timestamp", std::to_string(nowSecond));
}

std::string CommonData::GetOnLineTimestamp() {
    return Store().GetString("on_line_time_timestamp", "0").value_or("0");
}

// ----- identity

std::optional<std::string> CommonData::CachedString(std::optional<std::string>& cache,
                                                    std::string_view key) {
    if (cache && !cache->empty()) return cache;
    cache = Store().GetString(key);
    return cache;
}

std::optional<std::string> CommonData::GetWeChatOpenId() {
    return CachedString(_weChatOpenId, "_weChatOpenId");
}

void CommonData::SetWeChatOpenId(std::string openId) {
    _weChatOpenId = openId;
    WriteString("_weChatOpenId", std::move(openId));
}

std::optional<std::string> CommonData::GetNickname() {
    return CachedString(_nickname, "_nickname");
}

void CommonData::SetNickname(std::string nickname) {
    _nickname = nickname;
    WriteString("_nickname", std::move(nickname));
}

std::optional<std::string> CommonData::GetAvatar() {
    const GameSettings& settings = GameServices::GetSettings();
    if (settings.IsEditor()) return settings.sampleAvatarUrl;
    return CachedString(_avatar, "_avatar");
}

void CommonData::SetAvatar(std::string headimgurl) {
    _avatar = headimgurl;
    WriteString("_avatar", std::move(headimgurl));
}

std::optional<std::string> CommonData::getUserId() {
    const GameSettings& settings = GameServices::GetSettings();
    if (settings.IsEditor()) return settings.testUserId;
    if (_userId && !_userId->empty()) return _userId;
    _userId = Store().GetString("_user_id");
    if (!_userId || _userId->empty())
        _userId = SdkClient::GetInstance().GetParamsSync(SdkClient::GET_USER_ID);
    return _userId;
}

// ----- the board

void CommonData::UpdateGameItemsData() {
    PreferenceStore& store = Store();
    for (const auto& [i, item] : _gameItems) {
        store.SetInt(SlotLevelKey(i), item.Level);
        store.SetString(SlotSpriteKey(i), item.GetSprite().value_or(""));
    }
    store.Save();
}

int64_t CommonData::GetGenCoin(int32_t level) const {
    auto it = _tables.genCoin.find(level);
    if (it == _tables.genCoin.end()) {
        throw std::out_of_range("Config/GenCoin has no level " + std::to_string(level));
    }
    return it->second;
}

void CommonData::DeleteAll() {
    Store().DeleteAll();
}

}  // namespace pomora
