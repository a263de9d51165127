#pragma once

// Everything the devserver remembers, in one SQLite file of its data folder: players and their
// cash and ingot balances (whole cents), previewed and granted rewards, check-in days and
// claimed milestones, withdrawals, WeChat accounts and their access tokens, and the request
// tokens already spent. Every operation is one transaction, so a balance and the record that
// explains it change together or not at all. Safe to call from the server's threads.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "Database.h"

namespace devserver {

struct Balances {
    int64_t cashCents = 0;
    int64_t ingotCents = 0;
};

struct Grant {
    int64_t cashCents = 0;
    int64_t ingotCents = 0;
    bool paidNow = false;  // false when this reward had been granted before
};

struct SigninState {
    int logins = 0;
    std::vector<bool> claimed;  // one per entry of Milestones(), in order
};

enum class ClaimOutcome { Claimed, UnknownMilestone, NotReached, AlreadyClaimed };

struct CashOptionState {
    const CashOption* option = nullptr;
    int residue = 0;
    int progressCurrent = 0;
};

struct WithdrawalOptions {
    int logins = 0;
    int withdrawals = 0;
    std::vector<CashOptionState> cash;  // one per entry of CashOptions(), in order
};

struct WithdrawalRecord {
    int optionId = 0;
    bool ingots = false;
    int64_t cents = 0;
    int64_t createdMs = 0;
};

enum class TransferOutcome {
    Done,
    UnknownOpenId,
    UnknownOption,
    UsedUp,
    NotReached,
    LowBalance,
};

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::UnknownOpenId;
    std::string userId;  // empty for an unknown open id
};

enum class TokenUse { Spent, TooFar, OtherPlayer };

struct WeChatAccount {
    std::string userId;
    std::string openid;
    std::string unionid;
    std::string nickname;
    int sex = 0;
};

class Store {
public:
    explicit Store(const std::filesystem::path& file);

    // Creates the player when unknown; a read never does.
    void EnsureUser(const std::string& userId, int64_t nowMs);
    Balances GetBalances(const std::string& userId);

    // The reward of one gate is drawn once: later previews and the grant keep the first draw.
    int64_t Preview(const std::string& userId, int64_t gate, int64_t drawnCash, int64_t drawnIngots,
                    int64_t nowMs);
    // Pays a gate's reward once. `day` is the local date of the grant; it becomes a check-in
    // day when it reaches kGrantsPerCheckInDay grants.
    Grant GrantReward(const std::string& userId, int64_t gate, int64_t drawnCash,
                      int64_t drawnIngots, const std::string& day, int64_t nowMs);

    // Counts `day` (a local date) as a check-in day of the player: once, however often they
    // come that day.
    void CheckIn(const std::string& userId, const std::string& day, int64_t nowMs);
    SigninState GetSignin(const std::string& userId);
    ClaimOutcome Claim(const std::string& userId, int milestoneId, int64_t nowMs);

    WithdrawalOptions GetWithdrawalOptions(const std::string& userId);
    // Checks, in this order: the open id, the option, its uses left, its progress, the
    // balance; only then pays and logs.
    TransferResult Transfer(const std::string& openid, int optionId, int64_t nowMs);
    // Newest first.
    std::vector<WithdrawalRecord> WithdrawLog(const std::string& userId);

    // The player's WeChat account: the existing one, or a new one made from the candidates.
    WeChatAccount LinkWeChat(const std::string& userId, const WeChatAccount& candidate,
                             int64_t nowMs);
    std::optional<WeChatAccount> AccountOfUser(const std::string& userId);
    // Access tokens are kept as digests only.
    void SaveAccessToken(const std::string& tokenDigest, const std::string& openid,
                         int64_t expiresMs, int64_t nowMs);
    std::optional<WeChatAccount> AccountForToken(const std::string& tokenDigest,
                                                 const std::string& openid, int64_t nowMs);

    // A request token belongs to the first player who spends it: the token is only a
    // timestamp's cipher, so one seen in another player's request would otherwise pay anyone
    // who copies it (the price: of two players who send in the same millisecond, the second is
    // refused, and only its next request, with a new token, goes through). It serves that player's
    // gates that lie within kGatesPerToken of each other: a game may ask for the next gate in the
    // millisecond its previous one was granted (several answers can land in one frame), so a token
    // names a few neighbouring gates; one further away is refused, so a seen token cannot farm
    // rewards. A repeat of the same request is harmless (a gate pays once). Entries used before
    // `forgetBeforeMs` are dropped first.
    TokenUse SpendToken(const std::string& tokenDigest, const std::string& userId, int64_t gate,
                        int64_t nowMs, int64_t forgetBeforeMs);
    // Ingots a watched video earned, as the advertising network reports them.
    void CreditIngots(const std::string& userId, int64_t cents, int64_t nowMs);
    // A parameter text accepted once. False when it was seen before.
    bool SpendOnce(const std::string& digest, int64_t nowMs, int64_t forgetBeforeMs);

private:
    void KeepDraw(const std::string& userId, int64_t gate, int64_t drawnCash, int64_t drawnIngots);
    void Migrate();
    void Ensure(const std::string& userId, int64_t nowMs);
    int CountLogins(const std::string& userId);
    int CountWithdrawals(const std::string& userId);
    int CountUses(const std::string& userId, int optionId);

    std::mutex _mutex;
    Database _db;
};

}  // namespace devserver
