/*
 * Implements the store's operations as SQL on one SQLite database. Public methods take the mutex,
 * and those with several writes also open a Transaction, which undoes its work when it ends
 * without Commit; the early returns rely on that. The private helpers take no lock, so a caller
 * must already hold it, and since the mutex is not recursive a public method must not call another
 * one. "Only once" rules rest on primary keys with INSERT OR IGNORE: the row read back, or the
 * change count, then tells whether the insert took effect.
 */
#include "Store.h"

#include <algorithm>

namespace devserver {

namespace {

// Raise this together with a new step in Migrate whenever an existing table changes.
constexpr int kSchemaVersion = 3;

// IF NOT EXISTS leaves a table that is already there as it is, so an edit here reaches new files
// only. The primary keys carry the once-only rules that the inserts depend on. In rewards a NULL
// granted_day means drawn but not yet paid; in withdrawals "ingots" is a flag, 1 for an ingot
// option and 0 for a cash one. An open id and a player pair one to one, through the primary key
// and the UNIQUE user_id.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users(
    user_id TEXT PRIMARY KEY,
    cash_cents INTEGER NOT NULL DEFAULT 0,
    ingot_cents INTEGER NOT NULL DEFAULT 0,
    created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS rewards(
    user_id TEXT NOT NULL REFERENCES users(user_id),
    gate INTEGER NOT NULL,
    cash_cents INTEGER NOT NULL,
    ingot_cents INTEGER NOT NULL,
    granted_day TEXT,
    PRIMARY KEY(user_id, gate));
CREATE INDEX IF NOT EXISTS rewards_by_day ON rewards(user_id, granted_day);
CREATE TABLE IF NOT EXISTS checkin_days(
    user_id TEXT NOT NULL REFERENCES users(user_id),
    day TEXT NOT NULL,
    PRIMARY KEY(user_id, day));
CREATE TABLE IF NOT EXISTS claims(
    user_id TEXT NOT NULL REFERENCES users(user_id),
    milestone INTEGER NOT NULL,
    claimed_ms INTEGER NOT NULL,
    PRIMARY KEY(user_id, milestone));
CREATE TABLE IF NOT EXISTS withdrawals(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL REFERENCES users(user_id),
    option_id INTEGER NOT NULL,
    ingots INTEGER NOT NULL,
    cents INTEGER NOT NULL,
    created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS withdrawals_by_user ON withdrawals(user_id, id);
CREATE TABLE IF NOT EXISTS wechat_accounts(
    openid TEXT PRIMARY KEY,
    user_id TEXT NOT NULL UNIQUE REFERENCES users(user_id),
    unionid TEXT NOT NULL,
    nickname TEXT NOT NULL,
    sex INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS wechat_tokens(
    digest TEXT PRIMARY KEY,
    openid TEXT NOT NULL REFERENCES wechat_accounts(openid),
    expires_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS token_gates(
    digest TEXT NOT NULL,
    user_id TEXT NOT NULL,
    gate INTEGER NOT NULL,
    used_ms INTEGER NOT NULL,
    PRIMARY KEY(digest, user_id, gate));
CREATE TABLE IF NOT EXISTS token_owners(
    digest TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    used_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS spent_params(
    digest TEXT PRIMARY KEY,
    used_ms INTEGER NOT NULL);
)sql";

// Caps the count at the option's total: with a total of 7, 3 check-in days give 3 and 10 give 7.
// An option without a condition reports its full total, so the progress test in Transfer lets it
// through.
int ProgressOf(const CashOption& option, int logins, int withdrawals) {
    switch (option.progress) {
        case Progress::Withdrawals:
            return std::min(withdrawals, option.progressTotal);
        case Progress::CheckInDays:
            return std::min(logins, option.progressTotal);
        case Progress::None:
            break;
    }
    return option.progressTotal;
}

// Reads by position, so the query must select the columns in the order of kAccountColumns.
// AccountForToken spells out the same order with a table prefix; change all three together.
WeChatAccount ReadAccount(const Statement& row) {
    return WeChatAccount{row.Text(0), row.Text(1), row.Text(2), row.Text(3),
                         static_cast<int>(row.Int(4))};
}

constexpr const char* kAccountColumns = "user_id, openid, unionid, nickname, sex";

}  // namespace

Store::Store(const std::filesystem::path& file) : _db(file) {
    Migrate();
}

// Runs once, from the constructor, before any other thread can reach the store, hence no lock. A
// new file reports version 0 and skips both upgrade steps.
void Store::Migrate() {
    Statement version = _db.Prepare("PRAGMA user_version");
    version.Step();
    int64_t found = version.Int(0);
    if (found > kSchemaVersion) {
        throw DatabaseError("the data file was written by a newer devserver (schema " +
                            std::to_string(found) + ")");
    }
    // Tables, copied rows and the version number commit together, so a failure halfway leaves the
    // old file to be upgraded again on the next start.
    Transaction tx(_db);
    _db.Exec(kSchema);
    if (found == 1) {
        // Version 1 kept one gate per token; its tokens stay spent on the gates they served.
        _db.Exec(
            "INSERT OR IGNORE INTO token_gates(digest, user_id, gate, used_ms) "
            "SELECT digest, user_id, gate, used_ms FROM spent_tokens");
        // Only after the copy above. With the table gone, the version must move on too, or the
        // next start would look for it again.
        _db.Exec("DROP TABLE spent_tokens");
    }
    // Runs after the step for version 1, because it reads the token_gates rows that step has just
    // filled. SQLite takes the bare user_id from the row holding the MIN: a digest used by A at
    // 100 and by B at 200 goes to A.
    if (found >= 1 && found < 3) {
        // Before version 3 a token was spent per player, so one may have served several: it
        // now belongs to whoever spent it first.
        _db.Exec(
            "INSERT OR IGNORE INTO token_owners(digest, user_id, used_ms) "
            "SELECT digest, user_id, MIN(used_ms) FROM token_gates GROUP BY digest");
    }
    _db.Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    tx.Commit();
}

// Leaves a known player's balances and creation time alone; a new row starts with both balances at
// 0. Writers call it before they pay, because an UPDATE on a missing row changes nothing and the
// amount would be lost.
void Store::Ensure(const std::string& userId, int64_t nowMs) {
    _db.Prepare("INSERT OR IGNORE INTO users(user_id, created_ms) VALUES(?, ?)")
        .Bind(1, userId)
        .Bind(2, nowMs)
        .Run();
}

void Store::EnsureUser(const std::string& userId, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Ensure(userId, nowMs);
}

Balances Store::GetBalances(const std::string& userId) {
    std::lock_guard lock(_mutex);
    Statement row = _db.Prepare("SELECT cash_cents, ingot_cents FROM users WHERE user_id = ?");
    row.Bind(1, userId);
    // An unknown player reads as two zero balances, and no row is made.
    if (!row.Step()) return {};
    return Balances{row.Int(0), row.Int(1)};
}

// The first draw of a gate is the one it keeps: a preview fixes it, a reward without one
// draws it then.
void Store::KeepDraw(const std::string& userId, int64_t gate, int64_t drawnCash,
                     int64_t drawnIngots) {
    // The key (user_id, gate) makes a second insert a no-op, so the amounts passed in may not be
    // the ones kept. Callers must read the row back.
    _db.Prepare(
           "INSERT OR IGNORE INTO rewards(user_id, gate, cash_cents, ingot_cents) "
           "VALUES(?, ?, ?, ?)")
        .Bind(1, userId)
        .Bind(2, gate)
        .Bind(3, drawnCash)
        .Bind(4, drawnIngots)
        .Run();
}

int64_t Store::Preview(const std::string& userId, int64_t gate, int64_t drawnCash,
                       int64_t drawnIngots, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Ensure(userId, nowMs);
    KeepDraw(userId, gate, drawnCash, drawnIngots);
    // Returns the stored draw rather than the argument: if 30 was kept earlier and 50 is drawn
    // now, the answer is 30. The ingot share is fixed by the same row, though only the cash is
    // returned.
    Statement row = _db.Prepare("SELECT cash_cents FROM rewards WHERE user_id = ? AND gate = ?");
    row.Bind(1, userId).Bind(2, gate);
    row.Step();
    int64_t cents = row.Int(0);
    tx.Commit();
    return cents;
}

Grant Store::GrantReward(const std::string& userId, int64_t gate, int64_t drawnCash,
                         int64_t drawnIngots, const std::string& day, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Ensure(userId, nowMs);
    // A reward without a preview (the preview request failed) is drawn here.
    KeepDraw(userId, gate, drawnCash, drawnIngots);
    Statement row = _db.Prepare(
        "SELECT cash_cents, ingot_cents, granted_day IS NOT NULL FROM rewards "
        "WHERE user_id = ? AND gate = ?");
    row.Bind(1, userId).Bind(2, gate);
    row.Step();
    // The third column is 0 while granted_day is NULL, so paidNow is true just for the call that
    // is about to pay.
    Grant grant{row.Int(0), row.Int(1), row.Int(2) == 0};
    if (!grant.paidNow) return grant;  // rolled back: nothing changed

    // Marking the gate comes before the count below, which therefore includes this grant.
    _db.Prepare("UPDATE rewards SET granted_day = ? WHERE user_id = ? AND gate = ?")
        .Bind(1, day)
        .Bind(2, userId)
        .Bind(3, gate)
        .Run();
    // Adds the amounts read from the row, so the player gets what a preview showed even if this
    // call brought another draw.
    _db.Prepare(
           "UPDATE users SET cash_cents = cash_cents + ?, ingot_cents = ingot_cents + ? "
           "WHERE user_id = ?")
        .Bind(1, grant.cashCents)
        .Bind(2, grant.ingotCents)
        .Bind(3, userId)
        .Run();
    Statement today =
        _db.Prepare("SELECT COUNT(*) FROM rewards WHERE user_id = ? AND granted_day = ?");
    today.Bind(1, userId).Bind(2, day);
    today.Step();
    // The grant that reaches the threshold adds the day; later ones that day, or a day already
    // entered by CheckIn, hit the primary key and add nothing.
    if (today.Int(0) >= kGrantsPerCheckInDay) {
        _db.Prepare("INSERT OR IGNORE INTO checkin_days(user_id, day) VALUES(?, ?)")
            .Bind(1, userId)
            .Bind(2, day)
            .Run();
    }
    tx.Commit();
    return grant;
}

// Days on which the player checked in or earned enough grants; each day has one row, so it counts
// once.
int Store::CountLogins(const std::string& userId) {
    Statement row = _db.Prepare("SELECT COUNT(*) FROM checkin_days WHERE user_id = ?");
    row.Bind(1, userId);
    row.Step();
    return static_cast<int>(row.Int(0));
}

// Counts cash and ingot withdrawals alike, unlike CountUses, so an ingot payout also advances
// options that ask for withdrawals.
int Store::CountWithdrawals(const std::string& userId) {
    Statement row = _db.Prepare("SELECT COUNT(*) FROM withdrawals WHERE user_id = ?");
    row.Bind(1, userId);
    row.Step();
    return static_cast<int>(row.Int(0));
}

// Cash withdrawals only: the ingots = 0 filter keeps ingot payouts from using up a cash option.
int Store::CountUses(const std::string& userId, int optionId) {
    Statement row = _db.Prepare(
        "SELECT COUNT(*) FROM withdrawals WHERE user_id = ? AND option_id = ? AND ingots = 0");
    row.Bind(1, userId).Bind(2, optionId);
    row.Step();
    return static_cast<int>(row.Int(0));
}

void Store::CheckIn(const std::string& userId, const std::string& day, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Ensure(userId, nowMs);
    _db.Prepare("INSERT OR IGNORE INTO checkin_days(user_id, day) VALUES(?, ?)")
        .Bind(1, userId)
        .Bind(2, day)
        .Run();
    tx.Commit();
}

SigninState Store::GetSignin(const std::string& userId) {
    std::lock_guard lock(_mutex);
    SigninState state;
    state.logins = CountLogins(userId);
    for (const Milestone& m : Milestones()) {
        Statement row = _db.Prepare("SELECT 1 FROM claims WHERE user_id = ? AND milestone = ?");
        row.Bind(1, userId).Bind(2, m.id);
        // A found row means claimed. One entry is pushed per milestone, found or not, which keeps
        // the list aligned with Milestones().
        state.claimed.push_back(row.Step());
    }
    return state;
}

ClaimOutcome Store::Claim(const std::string& userId, int milestoneId, int64_t nowMs) {
    const Milestone* milestone = FindMilestone(milestoneId);
    if (milestone == nullptr) return ClaimOutcome::UnknownMilestone;
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    // No player is created here: an unknown one has 0 days and fails for any milestone that needs
    // at least one.
    if (CountLogins(userId) < milestone->totalDays) return ClaimOutcome::NotReached;
    _db.Prepare("INSERT OR IGNORE INTO claims(user_id, milestone, claimed_ms) VALUES(?, ?, ?)")
        .Bind(1, userId)
        .Bind(2, milestoneId)
        .Bind(3, nowMs)
        .Run();
    // No change means the (user_id, milestone) key was already there. Read the count straight
    // after the insert, since the next write replaces it, and before the payment, so a second
    // claim returns without being paid.
    if (_db.Changes() == 0) return ClaimOutcome::AlreadyClaimed;
    _db.Prepare("UPDATE users SET cash_cents = cash_cents + ? WHERE user_id = ?")
        .Bind(1, milestone->awardCents)
        .Bind(2, userId)
        .Run();
    tx.Commit();
    return ClaimOutcome::Claimed;
}

WithdrawalOptions Store::GetWithdrawalOptions(const std::string& userId) {
    std::lock_guard lock(_mutex);
    WithdrawalOptions options;
    options.logins = CountLogins(userId);
    options.withdrawals = CountWithdrawals(userId);
    for (const CashOption& option : CashOptions()) {
        // Held at 0 in case more uses are on record than the catalogue now allows: 1 allowed and 3
        // recorded gives 0, not -2.
        int residue = std::max(0, option.uses - CountUses(userId, option.id));
        // Keeps a pointer to the catalogue entry, not a copy, so the entries of CashOptions() must
        // outlive the returned state.
        options.cash.push_back(CashOptionState{
            &option, residue, ProgressOf(option, options.logins, options.withdrawals)});
    }
    return options;
}

// The refusals up to the balance test come before any write. All checks and the payment share one
// lock and one transaction, so two transfers at once cannot both take the last use.
TransferResult Store::Transfer(const std::string& openid, int optionId, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Statement account = _db.Prepare("SELECT user_id FROM wechat_accounts WHERE openid = ?");
    account.Bind(1, openid);
    if (!account.Step()) return {TransferOutcome::UnknownOpenId, ""};
    std::string userId = account.Text(0);

    const CashOption* cash = FindCashOption(optionId);
    const IngotOption* ingot = FindIngotOption(optionId);
    if (cash == nullptr && ingot == nullptr) return {TransferOutcome::UnknownOption, userId};

    int64_t cents = 0;
    const char* pay = nullptr;
    // An id found in both catalogues is treated as a cash option. Ingot options have no use limit
    // or progress test, just the balance.
    if (cash != nullptr) {
        if (CountUses(userId, optionId) >= cash->uses) return {TransferOutcome::UsedUp, userId};
        if (ProgressOf(*cash, CountLogins(userId), CountWithdrawals(userId)) <
            cash->progressTotal) {
            return {TransferOutcome::NotReached, userId};
        }
        cents = cash->cents;
        pay =
            "UPDATE users SET cash_cents = cash_cents - ?1 WHERE user_id = ?2 AND "
            "cash_cents >= ?1";
    } else {
        cents = ingot->cents;
        pay =
            "UPDATE users SET ingot_cents = ingot_cents - ?1 WHERE user_id = ?2 AND "
            "ingot_cents >= ?1";
    }
    // Test and debit are one statement, with ?1 bound once for both places. For 30 cents, a
    // balance of 100 becomes 70, while a balance of 20 matches no row, changes nothing and is
    // reported as LowBalance.
    _db.Prepare(pay).Bind(1, cents).Bind(2, userId).Run();
    if (_db.Changes() == 0) return {TransferOutcome::LowBalance, userId};
    // This row is what CountUses and CountWithdrawals see on the next transfer, so it has to
    // commit together with the debit.
    _db.Prepare(
           "INSERT INTO withdrawals(user_id, option_id, ingots, cents, created_ms) "
           "VALUES(?, ?, ?, ?, ?)")
        .Bind(1, userId)
        .Bind(2, optionId)
        .Bind(3, int64_t{cash == nullptr ? 1 : 0})
        .Bind(4, cents)
        .Bind(5, nowMs)
        .Run();
    tx.Commit();
    return {TransferOutcome::Done, userId};
}

std::vector<WithdrawalRecord> Store::WithdrawLog(const std::string& userId) {
    std::lock_guard lock(_mutex);
    // Sorted by id, not by time, so rows of the same millisecond or from a clock set back still
    // come in the order they were made.
    Statement rows = _db.Prepare(
        "SELECT option_id, ingots, cents, created_ms FROM withdrawals WHERE user_id = ? "
        "ORDER BY id DESC");
    rows.Bind(1, userId);
    std::vector<WithdrawalRecord> records;
    while (rows.Step()) {
        records.push_back(WithdrawalRecord{static_cast<int>(rows.Int(0)), rows.Int(1) != 0,
                                           rows.Int(2), rows.Int(3)});
    }
    return records;
}

WeChatAccount Store::LinkWeChat(const std::string& userId, const WeChatAccount& candidate,
                                int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Ensure(userId, nowMs);
    // Ignored in two cases: the player already has an account, or the open id is taken. Reading
    // back by player tells them apart: a row is the old or the new account, and no row means
    // another player holds the open id. The throw then undoes the new player row as well.
    _db.Prepare(
           "INSERT OR IGNORE INTO wechat_accounts(openid, user_id, unionid, nickname, sex) "
           "VALUES(?, ?, ?, ?, ?)")
        .Bind(1, candidate.openid)
        .Bind(2, userId)
        .Bind(3, candidate.unionid)
        .Bind(4, candidate.nickname)
        .Bind(5, int64_t{candidate.sex})
        .Run();
    Statement row = _db.Prepare(std::string("SELECT ") + kAccountColumns +
                                " FROM wechat_accounts WHERE user_id = ?");
    row.Bind(1, userId);
    if (!row.Step()) throw DatabaseError("open id already belongs to another player");
    WeChatAccount account = ReadAccount(row);
    tx.Commit();
    return account;
}

std::optional<WeChatAccount> Store::AccountOfUser(const std::string& userId) {
    std::lock_guard lock(_mutex);
    Statement row = _db.Prepare(std::string("SELECT ") + kAccountColumns +
                                " FROM wechat_accounts WHERE user_id = ?");
    row.Bind(1, userId);
    if (!row.Step()) return std::nullopt;
    return ReadAccount(row);
}

void Store::SaveAccessToken(const std::string& tokenDigest, const std::string& openid,
                            int64_t expiresMs, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    // Clears tokens at the very millisecond they expire, matching the strict test in
    // AccountForToken: one that expires at 1000 is refused at 1000.
    _db.Prepare("DELETE FROM wechat_tokens WHERE expires_ms <= ?").Bind(1, nowMs).Run();
    _db.Prepare("INSERT INTO wechat_tokens(digest, openid, expires_ms) VALUES(?, ?, ?)")
        .Bind(1, tokenDigest)
        .Bind(2, openid)
        .Bind(3, expiresMs)
        .Run();
    tx.Commit();
}

std::optional<WeChatAccount> Store::AccountForToken(const std::string& tokenDigest,
                                                    const std::string& openid, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    // The token must have been issued for this very open id. An unknown token, an expired one and
    // a mismatched open id all give the same empty result.
    Statement row = _db.Prepare(
        "SELECT a.user_id, a.openid, a.unionid, a.nickname, a.sex FROM wechat_tokens t "
        "JOIN wechat_accounts a ON a.openid = t.openid "
        "WHERE t.digest = ? AND t.openid = ? AND t.expires_ms > ?");
    row.Bind(1, tokenDigest).Bind(2, openid).Bind(3, nowMs);
    if (!row.Step()) return std::nullopt;
    return ReadAccount(row);
}

TokenUse Store::SpendToken(const std::string& tokenDigest, const std::string& userId, int64_t gate,
                           int64_t nowMs, int64_t forgetBeforeMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    // forgetBeforeMs must lie before the oldest token the caller still accepts; a digest dropped
    // sooner could be spent afresh.
    _db.Prepare("DELETE FROM token_gates WHERE used_ms < ?").Bind(1, forgetBeforeMs).Run();
    _db.Prepare("DELETE FROM token_owners WHERE used_ms < ?").Bind(1, forgetBeforeMs).Run();
    // The first player's row stays and later inserts are ignored, so the row read back names the
    // owner whichever request came first.
    _db.Prepare("INSERT OR IGNORE INTO token_owners(digest, user_id, used_ms) VALUES(?, ?, ?)")
        .Bind(1, tokenDigest)
        .Bind(2, userId)
        .Bind(3, nowMs)
        .Run();
    Statement owner = _db.Prepare("SELECT user_id FROM token_owners WHERE digest = ?");
    owner.Bind(1, tokenDigest);
    owner.Step();
    if (owner.Text(0) != userId) return TokenUse::OtherPlayer;  // rolled back: nothing changed
    Statement span = _db.Prepare(
        "SELECT MIN(gate), MAX(gate), COUNT(*) FROM token_gates WHERE digest = ? AND user_id = ?");
    span.Bind(1, tokenDigest).Bind(2, userId);
    span.Step();
    // Without earlier gates MIN and MAX are NULL, so the first gate of a token skips the span
    // test.
    if (span.Int(2) > 0) {
        int64_t low = std::min(span.Int(0), gate);
        int64_t high = std::max(span.Int(1), gate);
        // The span includes the new gate, on either side of the old ones. If kGatesPerToken were
        // 3, a token used for gates 5 and 6 would still serve 7 (7 - 5 = 2) but not 8 (8 - 5 = 3).
        if (high - low >= kGatesPerToken) return TokenUse::TooFar;
    }
    // A repeated gate keeps its first used_ms and still answers Spent; GrantReward is what stops a
    // second payment.
    _db.Prepare(
           "INSERT OR IGNORE INTO token_gates(digest, user_id, gate, used_ms) "
           "VALUES(?, ?, ?, ?)")
        .Bind(1, tokenDigest)
        .Bind(2, userId)
        .Bind(3, gate)
        .Bind(4, nowMs)
        .Run();
    tx.Commit();
    return TokenUse::Spent;
}

void Store::CreditIngots(const std::string& userId, int64_t cents, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Ensure(userId, nowMs);
    _db.Prepare("UPDATE users SET ingot_cents = ingot_cents + ? WHERE user_id = ?")
        .Bind(1, cents)
        .Bind(2, userId)
        .Run();
    tx.Commit();
}

bool Store::SpendOnce(const std::string& digest, int64_t nowMs, int64_t forgetBeforeMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    _db.Prepare("DELETE FROM spent_params WHERE used_ms < ?").Bind(1, forgetBeforeMs).Run();
    _db.Prepare("INSERT OR IGNORE INTO spent_params(digest, used_ms) VALUES(?, ?)")
        .Bind(1, digest)
        .Bind(2, nowMs)
        .Run();
    // Counts the insert, not the DELETE before it: 1 for a new digest, 0 for a known one. The
    // commit follows in both cases, so the cleanup is kept.
    bool fresh = _db.Changes() == 1;
    tx.Commit();
    return fresh;
}

}  // namespace devserver
