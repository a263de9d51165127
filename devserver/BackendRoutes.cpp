/*
 * Registers the game's backend paths on the router. A handler parses or unseals the body, takes
 * the player's id from it, asks the store to read or change that player's state, and shapes the
 * result as a sealed or plain answer. Bad requests leave by exception, while a check-in reward
 * that can't be paid gets an ordinary "declined" answer. The report and reward paths first go
 * through a shared token check that must succeed before the store is asked for an amount. Money
 * stays in whole cents until FormatCents puts it into the JSON.
 */
#include "BackendRoutes.h"

#include <ctime>
#include <limits>

#include "Avatar.h"
#include "Catalogue.h"
#include "Secrets.h"

namespace devserver {

namespace {

// Sections: time texts; authorisation of the reward requests; answers built from the store;
// the routes.

std::tm LocalTime(int64_t unixMs) {
    std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm local{};
    // localtime_r fills the caller's struct, whereas localtime would hand out a static buffer
    // shared between threads.
    localtime_r(&seconds, &local);
    return local;
}

// The report and reward requests carry "token", the cipher of "timestamp". A token is only a
// timestamp's cipher, so whoever saw one could send any body with it: a token belongs to the
// player who spent it first and serves only gates near the one it first served (repeating that
// same request is harmless, since a gate pays once), and with the window on it must be recent.
void AuthoriseReward(const Services& services, const Json& body, const std::string& userId,
                     int64_t gate) {
    int64_t now = NowMs();
    int64_t timestamp = body["timestamp"].get<int64_t>();
    // The bound is needed by SpendToken below, so this has to run first.
    int64_t forgetBefore = services.ForgetSpentBefore(timestamp, now, "token too old or too new");
    // One token per timestamp under a key: the digest of the digits names the token however
    // its hex was written.
    std::string digest = Sha256Hex("token:" + std::to_string(timestamp));
    // Only Spent returns normally. The other outcomes throw, so the calling handler stops before
    // it reaches Preview or GrantReward.
    switch (services.store.SpendToken(digest, userId, gate, now, forgetBefore)) {
        case TokenUse::Spent:
            return;
        case TokenUse::TooFar:
            throw Refusal(401, "token already spent on another gate");
        case TokenUse::OtherPlayer:
            throw Refusal(401, "token already spent by another player");
    }
}

// Fills userId and gate for the report and reward handlers. The order matters: the token is
// matched against the body first, the id and gate are validated next, and the token is spent last,
// so a request with a negative gate doesn't use up its token.
void ReadRewardRequest(const Services& services, const Request& request, std::string& userId,
                       int64_t& gate) {
    Json body = ParseObject(request.body);
    if (!services.payload.TokenMatches(body)) throw Refusal(401, "wrong or missing token");
    userId = RequireId(body, "phoneId");
    gate = RequireInt(body, "gateNumber");
    if (gate < 0) throw Refusal(400, "gateNumber below 0");
    AuthoriseReward(services, body, userId, gate);
}

Json SigninJson(const SigninState& state) {
    Json list = Json::array();
    auto milestones = Milestones();
    for (size_t i = 0; i < milestones.size(); ++i) {
        const Milestone& m = milestones[i];
        list.push_back(Json{{"ID", m.id},
                            {"Title", m.title},
                            {"TotalDays", m.totalDays},
                            {"State", state.claimed[i] ? 1 : 0},
                            {"AwardTitle", m.awardTitle}});
    }
    return Json{{"Logins", state.logins}, {"List", list}};
}

// A player linked to a WeChat account shows that account's nickname and a picture keyed by its
// openid. Without a link both are derived from the user id, so they needn't be stored.
Json UserInfoJson(Services& services, const Request& request, const std::string& userId) {
    std::optional<WeChatAccount> account = services.store.AccountOfUser(userId);
    std::string nickname = account ? account->nickname : NicknameFor(StableHash(userId));
    std::string avatar = AvatarUrl(request.origin, account ? account->openid : userId);
    return Json{{"userId", userId}, {"nickname", nickname}, {"avatar", avatar}};
}

// The member naming the player in a registration body, which the game passes through as its
// caller wrote it.
std::optional<std::string> FindId(const Json& body) {
    // The first member present wins: a body with both userId and phoneId is read by userId. A
    // present member goes straight to RequireId, so a bad value isn't passed over in favour of the
    // next name.
    for (const char* member : {"userId", "phoneId", "user_id"}) {
        if (body.contains(member)) return RequireId(body, member);
    }
    return std::nullopt;
}

// The presence of "param" marks a sealed body. OpenParams is given the original text, not the
// object parsed here.
Json MaybeSealedParams(const Services& services, const std::string& text) {
    Json body = ParseObject(text);
    if (body.contains("param")) return services.payload.OpenParams(text);
    return body;
}

// Tags the answer with the player it concerns, so the id travels with the answer apart from its
// body.
Answer WithUser(Answer answer, const std::string& userId) {
    answer.userId = userId;
    return answer;
}

}  // namespace

std::string LocalDateTime(int64_t unixMs) {
    std::tm local = LocalTime(unixMs);
    char text[32];
    // strftime returns the number of characters written, which becomes the string's length; the 19
    // characters and the terminator fit in 32 bytes.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local));
}

std::string LocalDate(int64_t unixMs) {
    std::tm local = LocalTime(unixMs);
    char text[16];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d", &local));
}

void AddBackendRoutes(Router& router, Services& services) {
    // The handlers copy this pointer and run later, so the Services object must live as long as
    // the router can call them.
    Services* s = &services;

    router.Add("POST", "/biz/SyncIncome", [s](const Request& request) {
        Json params = s->payload.OpenParams(request.body);
        std::string userId = RequireId(params, "phoneId");
        Balances balances = s->store.GetBalances(userId);
        Json income = {{"Amount", FormatCents(balances.cashCents)},
                       {"Income", FormatCents(balances.ingotCents)}};
        return WithUser(s->payload.Sealed(income), userId);
    });

    router.Add("POST", "/ballBiz/GetWithdrawLog", [s](const Request& request) {
        // This body is plain JSON, unlike that of SyncIncome, although the answer is sealed in
        // both.
        Json body = ParseObject(request.body);
        std::string userId = RequireId(body, "phoneId");
        Json records = Json::array();
        for (const WithdrawalRecord& record : s->store.WithdrawLog(userId)) {
            records.push_back(Json{{"Title", record.ingots ? "元宝兑换" : "红包提现"},
                                   {"Amount", FormatCents(record.cents)},
                                   {"Createtime", LocalDateTime(record.createdMs)},
                                   {"State", 1}});
        }
        return WithUser(s->payload.Sealed(records), userId);
    });

    router.Add("POST", "/biz/getSgSignLog", [s](const Request& request) {
        Json params = s->payload.OpenParams(request.body);
        std::string userId = RequireId(params, "userId");
        // Asking for the check-in list is the day's check-in.
        int64_t now = NowMs();
        // The check-in comes before GetSignin so that the list returned already reflects it. The
        // date is derived from the same now, so a call around midnight can't record one day with
        // the time of another.
        s->store.CheckIn(userId, LocalDate(now), now);
        return WithUser(s->payload.Sealed(SigninJson(s->store.GetSignin(userId))), userId);
    });

    router.Add("POST", "/biz/getSigninReward/", [s](const Request& request) {
        Json params = s->payload.OpenParams(request.body);
        std::string userId = RequireId(params, "userId");
        int64_t id = RequireInt(params, "id");
        // The range is checked before the cast to int, which would otherwise cut the value down:
        // 4294967297 would become 1 and claim the first milestone. Such ids get the same answer as
        // an unknown milestone.
        if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
            return WithUser(Declined(3, "没有这个打卡奖励"), userId);
        }
        // Only Claimed falls through to the refreshed list below; the other outcomes answer with
        // their own code, 1 to 3, and leave at once.
        switch (s->store.Claim(userId, static_cast<int>(id), NowMs())) {
            case ClaimOutcome::Claimed:
                break;
            case ClaimOutcome::NotReached:
                return WithUser(Declined(1, "未满足条件"), userId);
            case ClaimOutcome::AlreadyClaimed:
                return WithUser(Declined(2, "已经领取奖励"), userId);
            case ClaimOutcome::UnknownMilestone:
                return WithUser(Declined(3, "没有这个打卡奖励"), userId);
        }
        return WithUser(s->payload.Sealed(SigninJson(s->store.GetSignin(userId))), userId);
    });

    router.Add("POST", "/ballBiz/RewardExplainShuiguo", [s](const Request& request) {
        Json body = ParseObject(request.body);
        std::string userId =
            body.contains("userId") ? RequireId(body, "userId") : RequireId(body, "phoneId");
        WithdrawalOptions options = s->store.GetWithdrawalOptions(userId);
        Json tips = Json::array();
        for (std::string_view tip : WithdrawTips())
            tips.push_back(tip);
        Json cash = Json::array();
        // Residue and current progress belong to this player; the other members come from the
        // shared catalogue row that state.option points to.
        for (const CashOptionState& state : options.cash) {
            cash.push_back(Json{{"id", state.option->id},
                                {"balance", state.option->balance},
                                {"tipBar1", state.option->tipBar1},
                                {"residue", state.residue},
                                {"progressTotal", state.option->progressTotal},
                                {"progressCurrent", state.progressCurrent}});
        }
        Json ingots = Json::array();
        // Ingot options have no use limit or progress, so the catalogue table is sent as it is,
        // the same for all players.
        for (const IngotOption& option : IngotOptions()) {
            ingots.push_back(
                Json{{"id", option.id}, {"balance", option.balance}, {"tipBar1", option.tipBar1}});
        }
        // The level starts at 1 and rises with each withdrawal: two withdrawals give level 3.
        Json data = {{"dayCount", options.logins},
                     {"level", 1 + options.withdrawals},
                     {"tipBarList", tips},
                     {"withdrawConfigs", cash},
                     {"withdrawMoreConfigs", ingots}};
        return WithUser(Plain(data), userId);
    });

    router.Add("POST", "/biz/report", [s](const Request& request) {
        std::string userId;
        int64_t gate = 0;
        ReadRewardRequest(*s, request, userId, gate);
        // Cash and ingots are both drawn and handed to the store, but only the amount that Preview
        // returns is shown.
        int64_t cents =
            s->store.Preview(userId, gate, s->dice.Between(kRewardCashMin, kRewardCashMax),
                             s->dice.Between(kRewardIngotMin, kRewardIngotMax), NowMs());
        return WithUser(Plain(Json{{"amount", FormatCents(cents)}}), userId);
    });

    router.Add("POST", "/biz/reward", [s](const Request& request) {
        std::string userId;
        int64_t gate = 0;
        ReadRewardRequest(*s, request, userId, gate);
        int64_t now = NowMs();
        // Fresh amounts are drawn on every request, even for a gate already paid, so the answer
        // must use what the store returns in grant and not the draw.
        Grant grant = s->store.GrantReward(
            userId, gate, s->dice.Between(kRewardCashMin, kRewardCashMax),
            s->dice.Between(kRewardIngotMin, kRewardIngotMax), LocalDate(now), now);
        // A repeated grant answers as the first did, and pays nothing.
        return WithUser(Plain(Json{{"amount", FormatCents(grant.cashCents)},
                                   {"income", FormatCents(grant.ingotCents)}}),
                        userId);
    });

    router.Add("POST", "/LoginV2/RegisterV3/", [s](const Request& request) {
        Json params = MaybeSealedParams(*s, request.body);
        // A body that names no player registers a new one under a random id. The user is ensured
        // in the store before UserInfoJson looks up its account.
        std::string userId = FindId(params).value_or(RandomHex(16));
        s->store.EnsureUser(userId, NowMs());
        return WithUser(s->payload.Sealed(UserInfoJson(*s, request, userId)), userId);
    });

    // Asks about the player the body names; the game's own call names nobody and gets a
    // guest, which is not stored until it is used.
    router.Add("POST", "/aa", [s](const Request& request) {
        Json params = MaybeSealedParams(*s, request.body);
        std::optional<std::string> userId = FindId(params);
        if (!userId) {
            std::string guest = RandomHex(16);
            Json info = {{"userId", guest},
                         {"nickname", "游客"},
                         {"avatar", AvatarUrl(request.origin, guest)}};
            // Returned without WithUser, so the answer carries no player id: the guest exists only
            // in this JSON.
            return s->payload.Sealed(info);
        }
        // Unlike RegisterV3, this path doesn't call EnsureUser; asking about a player isn't meant
        // to register one.
        return WithUser(s->payload.Sealed(UserInfoJson(*s, request, *userId)), *userId);
    });
}

}  // namespace devserver
