#pragma once

// What this backend pays and offers: the withdrawal options, the check-in milestones, the
// size of a reward, and the text form of money. Money is whole cents everywhere; a text is
// made only at the edge.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace devserver {

// "3.20" for 320 cents.
std::string FormatCents(int64_t cents);
// "0.15" or "2" (a yuan text with at most two decimals, at most kMaxVideoIncomeCents) as
// cents; none for anything else.
std::optional<int64_t> ParseCents(std::string_view text);

// What a cash option's progress bar counts.
enum class Progress {
    None,         // always full
    Withdrawals,  // successful withdrawals of any option
    CheckInDays,  // check-in days (the "Logins" of the check-in list)
};

// A red-envelope option, paid from the cash balance.
struct CashOption {
    int id;
    std::string_view balance;  // the text the withdrawal page shows and echoes back
    int64_t cents;
    std::string_view tipBar1;
    int uses;  // how often one player may take it
    Progress progress;
    int progressTotal;
};

// An ingot option, paid from the ingot balance, as often as the balance allows.
struct IngotOption {
    int id;
    std::string_view balance;
    int64_t cents;
    std::string_view tipBar1;
};

struct Milestone {
    int id;
    std::string_view title;
    int totalDays;
    std::string_view awardTitle;
    int64_t awardCents;
};

std::span<const CashOption> CashOptions();
std::span<const IngotOption> IngotOptions();
std::span<const std::string_view> WithdrawTips();
std::span<const Milestone> Milestones();

const CashOption* FindCashOption(int id);
const IngotOption* FindIngotOption(int id);
const Milestone* FindMilestone(int id);

// A day counts as a check-in day once this many rewards were granted on it: the check-in
// dialog asks for ten watched videos a day, and each watched video ends in one grant.
inline constexpr int kGrantsPerCheckInDay = 10;

// The cash of one reward, in cents, drawn evenly from this range; the ingots likewise.
inline constexpr int64_t kRewardCashMin = 5;
inline constexpr int64_t kRewardCashMax = 60;
inline constexpr int64_t kRewardIngotMin = 5;
inline constexpr int64_t kRewardIngotMax = 30;

// How far apart the gates that one request token serves may lie (see Store::SpendToken).
inline constexpr int64_t kGatesPerToken = 4;

// The most that one watched video may earn, in cents; the simulated SDK reports 1 to 60.
inline constexpr int64_t kMaxVideoIncomeCents = 1000;

// A friendly Chinese nickname chosen by a number (a hash of the account).
std::string NicknameFor(uint64_t pick);

}  // namespace devserver
