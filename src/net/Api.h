#pragma once

// The game's one client of its backend, plus WeChat's user-information call of the login.
// Every operation returns a routine that the caller starts on its own behaviour:
//
//     StartRoutine(Api::GetInstance().SyncIncome([this](const Result& r) { ... }));
//
// When started it reads the clock, the user id, the reward number and the SDK's parameters,
// sends one request and, once the exchange has ended, checks the answer and calls the
// callback exactly once, on the main loop, with a Result. A routine that is never started
// sends nothing; one that ends with its behaviour cancels its exchange and calls nobody.
// Nothing is retried and there is no time limit.
//
// Sections of Api.cpp: building bodies, the three answer checks, the conversions, the
// operations.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Routine.h"
#include "sdk/Result.h"
#include "state/GameContext.h"

namespace pomora {

class Log;

class Api {
public:
    using Action = std::function<void(const Result&)>;

    static Api& GetInstance() { return GameContext::Current().Get<Api>(); }
    Api(GameContext::Key, GameContext& context);

    // Check A, data: the decrypted text.
    Routine SyncIncome(Action action);
    // Check A, data: the decrypted JSON array written again as text.
    Routine GetTransferRecord(Action action);
    // Check A, data: a Signin.
    Routine getSgSignLog(Action action);
    Routine getSgSignLog(Action action, std::string id);
    // Check B, data: the text of "data".
    Routine RewardExplainShuiguo(Action action);
    Routine report(Action action);
    Routine reward(Action action);
    // Check A, data: a UserInfo. `paramsJson` is the body as it is.
    Routine Registered(std::string paramsJson, Action action);
    Routine WeChatAuth(std::string paramsJson, Action action);
    Routine GetUserInfo(Action action);
    // Check C, data: WeChat's answer text.
    Routine GetUserWeChatInfo(std::string access_token, std::string openid, Action action);

    // The answer checks, for what the backend may send.
    Result CheckSuccess(const HttpResponse& response) const;
    static Result CheckReport(const HttpResponse& response);
    static Result CheckWeChat(const HttpResponse& response);

    // Every request sent since the previous take: method, URL and body ("(token)" for a body
    // that holds the token). Kept only when the settings ask for it (the automation driver).
    Json TakeRequests();

private:
    // The exchange of one request, recorded for the driver as `shownUrl` (the URL itself when
    // empty) with its body, or "(token)" for a body that holds the token; `co_await` it for
    // the answer.
    HttpAwaiter Send(const char* method, std::string url, std::string body, bool holdsToken,
                     std::string_view shownUrl = {});
    HttpAwaiter PostTo(const char* path, std::string body, bool holdsToken = false) {
        return Send("POST", _url + path, std::move(body), holdsToken);
    }
    // The parameter object with these members in this order, read now.
    Json Params(const std::vector<std::string_view>& members, const std::string& id = {}) const;
    // The encrypted-parameter form's body: {"param": hex}.
    std::string Wrapped(const Json& params) const;
    // A cash request (a preview or a grant): the members in their order, check B, the answer's
    // body and data logged under the two prefixes. The body holds the token: it is never logged.
    Routine CashRequest(const char* path, std::vector<std::string_view> members,
                        const char* bodyPrefix, const char* dataPrefix, Action action);
    Log& GameLog() const;

    GameContext& _context;
    std::string _url;
    std::string _key;
    std::string _weChatOrigin;
    bool _recording = false;
    Json _requests = Json::array();
};

}  // namespace pomora
