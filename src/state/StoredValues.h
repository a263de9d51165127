#pragma once

// Every value the player's state keeps in the preference store, described once: its key, its
// default when absent, whether it lives under today's date, whether a run keeps it in memory
// after its first read, and its valid range. CommonData's operations are one-line wrappers over
// these rows, so adding a stored value is one row here and one wrapper there.
//
// A stored value outside its range (an old build's bug, a hand-edited file) is never a reason
// to refuse a start: on read it is clamped into the range or reset to its default, as its row
// says, with a log line. Writes are clamped into the range silently.
//
// Key shapes: a fixed name; a name joined with today's date ("yyyy_MM_dd", before or after);
// a name joined with a number (a slot index, a fruit level, a tutorial step).

#include <cstdint>
#include <limits>
#include <string_view>

#include "state/SyntheticItem.h"

namespace pomora {

// What stands between the two literal parts of a key.
enum class KeyPart : uint8_t { None, Date, Number };

// What a read does with a stored value out of range.
enum class OutOfRange : uint8_t { Clamp, Reset };

struct StoredInt {
    std::string_view before;
    KeyPart part = KeyPart::None;
    std::string_view after;
    int32_t defaultValue = 0;
    int32_t min = std::numeric_limits<int32_t>::min();
    int32_t max = std::numeric_limits<int32_t>::max();
    OutOfRange outOfRange = OutOfRange::Reset;
    // Read once per run and kept: later reads (even after midnight) give the kept value, writes
    // update it and go to the key of the moment.
    bool cachedForRun = false;
};

// A decimal 64-bit integer kept as text, exactly as std::to_string writes it.
struct StoredInt64Text {
    std::string_view key;
    int64_t defaultValue = 0;
};

namespace stored {

inline constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// clang-format off
// Columns: key before, key part, key after, default, min, max, out of range, cached for the run.
inline constexpr StoredInt Init                     {"_INIT",                       KeyPart::None,   "",                          0,  0, 1,                             OutOfRange::Reset};
inline constexpr StoredInt BuyTimes                 {"_buy_times",                  KeyPart::None,   "",                          0,  0, kIntMax,                       OutOfRange::Reset,  true};
inline constexpr StoredInt CurrentLevel             {"_current_level",              KeyPart::None,   "",                          1,  1, SyntheticItem::TopItemLevel,   OutOfRange::Clamp,  true};
inline constexpr StoredInt SlotLevel                {"game_item_level",             KeyPart::Number, "",                          0,  0, SyntheticItem::DividendLevel,  OutOfRange::Reset};
inline constexpr StoredInt ItemUnlock               {"_SYNTHETIC_ITEM_UNLOCK",      KeyPart::Number, "",                          0,  0, 1,                             OutOfRange::Clamp};
inline constexpr StoredInt BuyLevelTimes            {"_BUY_LEVEL_TIMES_",           KeyPart::Number, "",                         -1, -1, kIntMax,                       OutOfRange::Reset};
inline constexpr StoredInt ItemTotalAmount          {"_item_amount",                KeyPart::None,   "",                          0,  0, kIntMax,                       OutOfRange::Reset};
inline constexpr StoredInt SynthesisTimes           {"_SynthesisTimes",             KeyPart::None,   "",                          0,  0, kIntMax,                       OutOfRange::Reset,  true};
inline constexpr StoredInt CurrentDaySynthesisTimes {"",                            KeyPart::Date,   "_CurrentDaySynthesisTimes", 0,  0, kIntMax,                       OutOfRange::Reset,  true};
inline constexpr StoredInt AutomaticSynthesisTime   {"automatic_synthesis_time",    KeyPart::None,   "",                          0,  0, 300,                           OutOfRange::Clamp};
inline constexpr StoredInt AutomaticSynthesisTimes  {"_automatic_synthesis_times_", KeyPart::Date,   "",                         20,  0, 20,                            OutOfRange::Clamp};
// A stored -1 (the old "never set") reads as the day's one free turn, like an absent key.
inline constexpr StoredInt TurntableTimes           {"_turntable_times_",           KeyPart::Date,   "",                          1,  0, kIntMax,                       OutOfRange::Reset,  true};
inline constexpr StoredInt TreasureChestTimes       {"",                            KeyPart::Date,   "_GetTreasureChestTimes",   30,  0, 30,                            OutOfRange::Clamp};
inline constexpr StoredInt RewardedVideoTimes       {"",                            KeyPart::Date,   "_rewarded_video",           0,  0, kIntMax,                       OutOfRange::Reset};
inline constexpr StoredInt RewardTimes              {"rewardTimes",                 KeyPart::None,   "",                          1,  1, kIntMax,                       OutOfRange::Reset,  true};
inline constexpr StoredInt LotteryTimes38           {"38_Lottery_Times",            KeyPart::None,   "",                          0,  0, kIntMax,                       OutOfRange::Reset};
inline constexpr StoredInt Twelve                   {"___12",                       KeyPart::None,   "",                          1,  0, 1,                             OutOfRange::Reset};
inline constexpr StoredInt Guide                    {"_guide_",                     KeyPart::Number, "",                         -1, -1, 1,                             OutOfRange::Reset};
// The tutorial's free fruit was given (once per install).
inline constexpr StoredInt GuideGift                {"_guide_gift",                 KeyPart::None,   "",                          0,  0, 1,                             OutOfRange::Reset};
inline constexpr StoredInt Finger                   {"finger",                      KeyPart::None,   "",                          0,  0, 1,                             OutOfRange::Reset};
// Any target is meaningful: the interstitial rule reads the ones it does not expect as its default.
inline constexpr StoredInt NextAdInterstitialfull   {"next_ad_interstitial_full",   KeyPart::None,   "",                         -1};
// clang-format on

// Negative balances are kept as written and read as 0.
inline constexpr StoredInt64Text Coin{"_COIN", 0};
// Milliseconds since 1970-01-01 UTC of the last second the game ran.
inline constexpr StoredInt64Text OnLineTimestamp{"on_line_time_timestamp", 0};

// Texts, absent until written; a run keeps what it read.
inline constexpr std::string_view WeChatOpenId = "_weChatOpenId";
inline constexpr std::string_view Avatar = "_avatar";
inline constexpr std::string_view Nickname = "_nickname";
inline constexpr std::string_view UserId = "_user_id";               // read, never written
inline constexpr std::string_view SlotSprite = "game_item_sprite_";  // + slot index

inline constexpr const StoredInt* kAllInts[] = {
    &Init,
    &BuyTimes,
    &CurrentLevel,
    &SlotLevel,
    &ItemUnlock,
    &BuyLevelTimes,
    &ItemTotalAmount,
    &SynthesisTimes,
    &CurrentDaySynthesisTimes,
    &AutomaticSynthesisTime,
    &AutomaticSynthesisTimes,
    &TurntableTimes,
    &TreasureChestTimes,
    &RewardedVideoTimes,
    &RewardTimes,
    &LotteryTimes38,
    &Twelve,
    &Guide,
    &GuideGift,
    &Finger,
    &NextAdInterstitialfull,
};

}  // namespace stored

}  // namespace pomora
