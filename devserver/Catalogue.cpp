/*
 * Holds the fixed tables of withdrawal options, tips and check-in milestones, and converts money
 * between text and cents. The tables are compile-time constants handed out as spans or row
 * pointers, so callers can keep these for the whole run and never free them. ParseCents is strict
 * about what it accepts, while FormatCents takes any 64-bit amount.
 */
#include "Catalogue.h"

#include <algorithm>
#include <array>

namespace devserver {

namespace {

// Option 1 is the only cash option the game sends to the payout; the others show their
// condition once the balance covers them, so their bars tell the player how far off it is.
constexpr std::array kCashOptions = {
    CashOption{1, "0.3", 30, "新人专享，满0.3元即可提现", 3, Progress::None, 1},
    CashOption{2, "5", 500, "累计提现3次后可提现", 1, Progress::Withdrawals, 3},
    CashOption{3, "20", 2000, "累计打卡7天后可提现", 1, Progress::CheckInDays, 7},
    CashOption{4, "50", 5000, "累计打卡30天后可提现", 1, Progress::CheckInDays, 30},
};

// Ids start at 101, clear of the cash options' 1 to 4, so an id alone tells which table it belongs
// to.
constexpr std::array kIngotOptions = {
    IngotOption{101, "1", 100, "秒到账"},
    IngotOption{102, "5", 500, "热门"},
    IngotOption{103, "10", 1000, "超值"},
};

constexpr std::array<std::string_view, 3> kTips = {
    "1. 红包余额满足条件即可提现到微信零钱",
    "2. 元宝可按面额兑换现金，兑换后立即到账",
    "3. 每个红包提现项目的次数有限，用完即止",
};

// The award is written twice, as text for the player and as cents for the payout (0.5 yuan is 50),
// so both must change together.
constexpr std::array kMilestones = {
    Milestone{1, "累计打卡1天", 1, "领0.5元", 50},
    Milestone{2, "累计打卡3天", 3, "领1元", 100},
    Milestone{3, "累计打卡7天", 7, "领2元", 200},
    Milestone{4, "累计打卡15天", 15, "领5元", 500},
    Milestone{5, "累计打卡30天", 30, "领10元", 1000},
};

constexpr std::array<std::string_view, 8> kMoods = {"开心的", "勤劳的", "幸运的", "快乐的",
                                                    "悠闲的", "机灵的", "可爱的", "阳光的"};
constexpr std::array<std::string_view, 8> kFruits = {"西瓜", "橙子", "葡萄", "草莓",
                                                     "菠萝", "芒果", "桃子", "柠檬"};

// Returns null for an unknown id. Ids must be unique within a table, as the first match wins.
template <class T, size_t N>
const T* FindById(const std::array<T, N>& table, int id) {
    for (const T& row : table) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace

std::optional<int64_t> ParseCents(std::string_view text) {
    size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The digit test refuses signs and spaces, and at most four digits keep stoll from
    // overflowing. A text such as ".5" fails because its whole part is empty.
    if (whole.empty() || whole.size() > 4 || !digits(whole)) return std::nullopt;
    if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 2))
        return std::nullopt;
    if (!digits(fraction)) return std::nullopt;
    // A single decimal counts tens of cents: "2.5" gives 200 + 5 * 10 = 250, while "0.15" gives 0
    // + 15.
    int64_t cents = std::stoll(std::string(whole)) * 100;
    if (!fraction.empty())
        cents += std::stoll(std::string(fraction)) * (fraction.size() == 1 ? 10 : 1);
    if (cents > kMaxVideoIncomeCents) return std::nullopt;
    return cents;
}

std::string FormatCents(int64_t cents) {
    std::string sign = cents < 0 ? "-" : "";
    // Negating in unsigned arithmetic is defined even for the smallest int64_t, whose magnitude
    // doesn't fit the signed type.
    uint64_t magnitude =
        cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    uint64_t fraction = magnitude % 100;
    // The sign is kept apart because the whole part may be 0: -5 gives "-0.05". A fraction below
    // 10 needs the extra zero, so 305 gives "3.05".
    return sign + std::to_string(magnitude / 100) + (fraction < 10 ? ".0" : ".") +
           std::to_string(fraction);
}

std::span<const CashOption> CashOptions() {
    return kCashOptions;
}
std::span<const IngotOption> IngotOptions() {
    return kIngotOptions;
}
std::span<const std::string_view> WithdrawTips() {
    return kTips;
}
std::span<const Milestone> Milestones() {
    return kMilestones;
}

const CashOption* FindCashOption(int id) {
    return FindById(kCashOptions, id);
}
const IngotOption* FindIngotOption(int id) {
    return FindById(kIngotOptions, id);
}
const Milestone* FindMilestone(int id) {
    return FindById(kMilestones, id);
}

// The low three bits pick the mood and the next three the fruit: 19 takes mood 3 and fruit 2.
// There are 64 names, so players can share one.
std::string NicknameFor(uint64_t pick) {
    std::string name(kMoods[pick % kMoods.size()]);
    name += kFruits[(pick / kMoods.size()) % kFruits.size()];
    return name;
}

}  // namespace devserver
