/*
 * Serves the simulated SDK's POST routes, whose parameters and successful answers are sealed under
 * the payload key. Each handler starts with OpenOnce, so a repeated request stops before it
 * touches an account or a balance. The routes build on each other through the store: one links a
 * player to an openid, one credits the player's ingots, and the transfer names only the openid and
 * learns the player from the store's result.
 */
#include "SimSdkRoutes.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "Catalogue.h"
#include "Secrets.h"

namespace devserver {

namespace {

// The request is spent before the caller checks its other members, so one that is then refused,
// say for a bad userId, cannot be sent again unchanged.
Json OpenOnce(const Services& services, const Request& request) {
    Json params = services.payload.OpenParams(request.body);
    auto timestamp = params.find("timestamp");
    if (timestamp == params.end() || !timestamp->is_number_integer()) {
        throw Refusal(401, "missing timestamp");
    }
    // One clock reading serves both the window and the store. With a window of 600 s, a request
    // stamped 600 s ahead stays acceptable for 1200 s after it was spent, which is why its digest
    // must be kept for twice the window.
    int64_t now = NowMs();
    int64_t forgetBefore =
        services.ForgetSpentBefore(timestamp->get<int64_t>(), now, "timestamp too old or too new");
    // The digest covers what the request means, not how it was spelt: members in another order
    // (at any depth) are the same request. The sorted form of the reader gives that order.
    std::string canonical = nlohmann::json::parse(params.dump()).dump();
    if (!services.store.SpendOnce(Sha256Hex("sim-sdk:" + canonical), now, forgetBefore)) {
        throw Refusal(401, "request already used");
    }
    return params;
}

// The userId goes into the Answer for the log line, not into the sealed body; an empty one is
// logged as "-".
Answer TransferAnswer(const Services& services, int code, const std::string& message,
                      const std::string& userId) {
    Answer answer = services.payload.Sealed(Json{{"Code", code}, {"Msg", message}});
    answer.userId = userId;
    return answer;
}

}  // namespace

void AddSimSdkRoutes(Router& router, Services& services) {
    Services* s = &services;

    router.Add("POST", "/sim-sdk/wechat-auth", [s](const Request& request) {
        Json params = OpenOnce(*s, request);
        std::string userId = RequireId(params, "userId");
        int64_t now = NowMs();
        // The hash depends on userId alone, so the nickname's pick and the last field (1 for an
        // even hash, 2 for an odd one) repeat on every call, while the two random ids do not.
        uint64_t pick = StableHash(userId);
        WeChatAccount candidate{userId, "o" + RandomAlphanumeric(27), "u" + RandomAlphanumeric(27),
                                NicknameFor(pick), static_cast<int>(pick % 2) + 1};
        // From here on the account the store returns counts, not the candidate, whose ids are new
        // each time.
        WeChatAccount account = s->store.LinkWeChat(userId, candidate, now);
        std::string token = RandomHex(32);
        s->store.SaveAccessToken(Sha256Hex(token), account.openid, now + s->wechatTokenTtlMs, now);
        // The lifetime is kept in milliseconds but told in seconds: 7200000 becomes 7200.
        Json grant = {{"access_token", token},
                      {"expires_in", s->wechatTokenTtlMs / 1000},
                      {"openid", account.openid},
                      {"scope", "snsapi_userinfo"},
                      {"unionid", account.unionid}};
        Answer answer = s->payload.Sealed(grant);
        answer.userId = userId;
        return answer;
    });

    // The advertising network's word that a player watched a rewarded video to its end, and what
    // the video earned: paid into the ingots, as the network's server callback would. Each
    // report counts once (the SDK's nonce tells two videos of one millisecond apart).
    router.Add("POST", "/sim-sdk/video-income", [s](const Request& request) {
        Json params = OpenOnce(*s, request);
        std::string userId = RequireId(params, "userId");
        auto income = params.find("CurrentIncome");
        // Stays empty when the member is absent or not a text, so a JSON number such as 0.5 ends
        // in the same 400.
        std::optional<int64_t> cents;
        if (income != params.end() && income->is_string()) {
            cents = ParseCents(income->get_ref<const std::string&>());
        }
        if (!cents) throw Refusal(400, "CurrentIncome is not an amount in yuan");
        s->store.CreditIngots(userId, *cents, NowMs());
        // Income is the ingot balance read after the credit, not the amount this video earned.
        Answer answer = s->payload.Sealed(
            Json{{"Income", FormatCents(s->store.GetBalances(userId).ingotCents)}});
        answer.userId = userId;
        return answer;
    });

    router.Add("POST", "/sim-sdk/transfer", [s](const Request& request) {
        Json params = OpenOnce(*s, request);
        auto wid = params.find("wid");
        auto openid = params.find("openid");
        if (wid == params.end() || !wid->is_number_integer() || openid == params.end() ||
            !openid->is_string()) {
            // Bad parameters are answered with a sealed Code instead of a thrown Refusal, so the
            // client reads them like the other transfer outcomes.
            return TransferAnswer(*s, 6, "提现参数错误", "");
        }
        int64_t optionId = wid->get<int64_t>();
        // Checked while still 64 bits wide: 4294967297 cut down to an int would become 1 and
        // select another option.
        if (optionId < 0 || optionId > std::numeric_limits<int>::max()) {
            return TransferAnswer(*s, 3, "提现项目不存在", "");
        }
        const std::string& open = openid->get_ref<const std::string&>();
        int id = static_cast<int>(optionId);
        TransferResult result = s->store.Transfer(open, id, NowMs());
        const std::string& userId = result.userId;
        switch (result.outcome) {
            case TransferOutcome::Done: {
                // Cash options are tried first, then ingot options. The second lookup is used
                // without a null check, so Done must only come for an id that one of the two has.
                const CashOption* cash = FindCashOption(id);
                std::string_view balance =
                    cash != nullptr ? cash->balance : FindIngotOption(id)->balance;
                return TransferAnswer(*s, 0, "提现成功，" + std::string(balance) + "元已打款到微信",
                                      userId);
            }
            case TransferOutcome::LowBalance:
                return TransferAnswer(*s, 1, "余额不足", userId);
            case TransferOutcome::UsedUp:
                return TransferAnswer(*s, 2, "该提现项目已领完", userId);
            case TransferOutcome::UnknownOption:
                return TransferAnswer(*s, 3, "提现项目不存在", userId);
            case TransferOutcome::UnknownOpenId:
                return TransferAnswer(*s, 4, "微信账号未授权", "");
            // This outcome must belong to a cash option, since the tip is read from one unchecked.
            case TransferOutcome::NotReached:
                return TransferAnswer(
                    *s, 5, "未达到提现条件：" + std::string(FindCashOption(id)->tipBar1), userId);
        }
        // Reached only by an outcome that has no case above, as each case returns.
        return TransferAnswer(*s, 6, "提现参数错误", "");
    });
}

}  // namespace devserver
