/*
 * Builds backend requests, sends them and turns the answers into a Result for the caller's
 * callback. Params gathers named members from the clock, the SDK and the saved data, and Wrapped
 * encrypts them for the operations that use that form. Send is the one way out and also keeps the
 * driver's record. After the exchange one of the three checks judges the response, and Converted
 * reshapes decrypted data where an operation promises a record or an array. Failures from the
 * checks and conversions travel as a Result holding an ErrorInfo, so callbacks must test
 * Exception() before using the data.
 */
#include "net/Api.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "net/AESUtils.h"
#include "net/ErrorInfo.h"
#include "net/Signin.h"
#include "net/UserInfo.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/TimeUtils.h"

namespace pomora {

namespace {

constexpr const char* kContentType = "application/json";

// A shape the operation cannot convert: the callback gets RequestFailure, never half a record.
struct WrongShape : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An absent value is sent as JSON null, so the member stays in the body instead of disappearing.
Json Optional(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
}

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A member whose name matches regardless of letter case, or nullptr.
const Json* Member(const Json& object, std::string_view name) {
    // The scan returns the first match in the object's iteration order. The pointer leads into the
    // object itself, so it must not outlive it.
    std::string wanted = Lower(std::string(name));
    for (const auto& [key, value] : object.items()) {
        if (Lower(key) == wanted) return &value;
    }
    return nullptr;
}

// A missing or null member counts as 0, but a member of another kind is refused: the text "5" and
// the fraction 5.0 both throw, and so does 2147483648, one past the 32-bit limit.
int32_t IntMember(const Json& object, std::string_view name) {
    const Json* value = Member(object, name);
    if (value == nullptr || value->is_null()) return 0;
    if (!value->is_number_integer()) throw WrongShape(std::string(name) + " is not an integer");
    int64_t n = value->get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) throw WrongShape(std::string(name) + " is out of range");
    return static_cast<int32_t>(n);
}

// Missing and null both become an empty text, so callers cannot tell them from a text that was
// sent empty.
std::string TextMember(const Json& object, std::string_view name) {
    const Json* value = Member(object, name);
    if (value == nullptr || value->is_null()) return {};
    if (!value->is_string()) throw WrongShape(std::string(name) + " is not a text");
    return value->get<std::string>();
}

Json ParseObject(const std::string& text) {
    Json object = JsonUtils::TryParse(text);
    if (!object.is_object()) throw WrongShape("not a JSON object");
    return object;
}

Signin ReadSignin(const std::string& plaintext) {
    Json object = ParseObject(plaintext);
    Signin signin;
    signin.Logins = IntMember(object, "Logins");
    // A missing or null List leaves the list empty and still counts as success, while one
    // malformed entry throws and rejects the whole answer. The initialiser below is positional, so
    // its order must follow Signin's entry fields.
    if (const Json* list = Member(object, "List"); list != nullptr && !list->is_null()) {
        if (!list->is_array()) throw WrongShape("List is not an array");
        for (const Json& entry : *list) {
            if (!entry.is_object()) throw WrongShape("a List entry is not an object");
            signin.List.push_back({IntMember(entry, "ID"), TextMember(entry, "Title"),
                                   IntMember(entry, "TotalDays"), IntMember(entry, "State"),
                                   TextMember(entry, "AwardTitle")});
        }
    }
    return signin;
}

UserInfo ReadUserInfo(const std::string& plaintext) {
    // Being an object is the only demand on the shape as a whole: {} yields a UserInfo with three
    // empty texts, and it is for the caller to decide whether that is enough.
    Json object = ParseObject(plaintext);
    return {TextMember(object, "userId"), TextMember(object, "nickname"),
            TextMember(object, "avatar")};
}

// Parsing and writing again guarantees that the callback's text is a JSON array, though its
// spacing may differ from what was sent.
std::string RewriteArray(const std::string& plaintext) {
    Json array = JsonUtils::TryParse(plaintext);
    if (!array.is_array()) throw WrongShape("not a JSON array");
    return JsonUtils::Indented(array);
}

// A successful check's data converted for the operation, or RequestFailure when it has another
// shape.
template <class Convert>
Result Converted(const Result& checked, Convert convert, Log& log, const char* what) {
    // A failed check passes through with its own error, so Unauthorized and ServerError are not
    // flattened into RequestFailure. Only data that passed the check reaches the conversion.
    if (checked.Exception()) return checked;
    try {
        return Result(convert(checked.DataString()));
    } catch (const std::exception& e) {
        log.Write(std::string(what) + " answer of the wrong shape: " + e.what());
        return Result(ErrorInfo::RequestFailure());
    }
}

}  // namespace

// The settings are copied once here, so a later change to them does not reach this client. Only
// the context is held by reference, and it must outlive the client.
Api::Api(GameContext::Key /*key*/, GameContext& context)
    : _context(context),
      _url(context.Settings().backendUrl),
      _key(context.Settings().payloadKey),
      _weChatOrigin(context.Settings().weChatOrigin),
      _recording(context.Settings().recordCalls) {}

Log& Api::GameLog() const {
    return _context.GetEngine().GetLog();
}

// ----- building bodies

Json Api::Params(const std::vector<std::string_view>& members, const std::string& id) const {
    // "timestamp" is read once, before anything else; "ts" when it is added.
    int64_t timestamp = TimeUtils::Timestamp();
    SdkClient& sdk = SdkClient::GetInstance();
    CommonData& data = CommonData::GetInstance();
    Json params = Json::object();
    for (std::string_view name : members) {
        std::string member(name);
        // Both names carry the same user id, and a request may list either or both.
        if (name == "phoneId" || name == "userId") {
            params[member] = Optional(data.getUserId());
        } else if (name == "pkg") {
            params[member] = Optional(sdk.GetParamsSync(SdkClient::GET_APP_PACKAGE_NAME));
        } else if (name == "vn") {
            params[member] = Optional(sdk.GetParamsSync(SdkClient::GET_VERSION_NAME));
        } else if (name == "vc") {
            params[member] = Optional(sdk.GetParamsSync(SdkClient::GET_VERSION_CODE));
        } else if (name == "ab") {
            params[member] = Optional(sdk.GetParamsSync(SdkClient::GET_PARAMS_AB));
        } else if (name == "mobileInfo") {
            params[member] = Optional(sdk.GetParamsSync(SdkClient::GET_PARAMS_MOBILEINFO));
        } else if (name == "flag") {
            params[member] = Optional(sdk.GetParamsSync(SdkClient::GET_PARAMS_FLAG));
        } else if (name == "ts") {
            // This is a second reading of the clock, so "ts" can be later than "timestamp" in the
            // same body.
            params[member] = TimeUtils::Timestamp();
        } else if (name == "timestamp") {
            params[member] = timestamp;
        } else if (name == "token") {
            // The token encrypts the decimal digits of the very reading sent as "timestamp": for
            // 1700000000 it seals the text "1700000000". Reading the clock again here could make
            // the two disagree.
            params[member] = AESUtils::Encrypt(std::to_string(timestamp), _key);
        } else if (name == "gateNumber" || name == "questionId") {
            params[member] = data.GetRewardTimes();
        } else if (name == "openTag" || name == "rewardType") {
            params[member] = 0;
        } else if (name == "id") {
            params[member] = id;
        } else {
            // A name without a branch above is a mistake in the calling operation. It throws while
            // the body is being built, before a request is recorded or sent.
            throw std::logic_error("Api: no source for member " + member);
        }
    }
    return params;
}

std::string Api::Wrapped(const Json& params) const {
    Json wrapper = Json::object();
    // The parameters become text first and are encrypted as one piece, so the outer object shows a
    // single hex member. Encrypt throws when the configured key has a wrong length.
    wrapper["param"] = AESUtils::Encrypt(JsonUtils::Indented(params), _key);
    return JsonUtils::Indented(wrapper);
}

HttpAwaiter Api::Send(const char* method, std::string url, std::string body, bool holdsToken,
                      std::string_view shownUrl) {
    // The record must be made before the request is built, because url and body are moved into it
    // below. shownUrl is a view that is copied here, during the call, so a caller may pass a
    // temporary string.
    if (_recording) {
        Json sent = Json::object();
        sent["method"] = method;
        sent["url"] = shownUrl.empty() ? url : std::string(shownUrl);
        sent["body"] = holdsToken ? std::string("(token)") : body;
        _requests.push_back(std::move(sent));
    }
    // Only the exact text "GET" selects Get; anything else is sent as Post.
    HttpRequest request{std::string_view(method) == "GET" ? HttpMethod::Get : HttpMethod::Post,
                        std::move(url),
                        {{"Content-Type", kContentType}},
                        std::move(body)};
    return _context.GetEngine().GetHttp().Exchange(std::move(request));
}

Json Api::TakeRequests() {
    Json requests = std::move(_requests);
    // The moved-from member is set to an empty array again, so a take with no requests since the
    // last one still returns an array.
    _requests = Json::array();
    return requests;
}

// ----- the three answer checks

Result Api::CheckSuccess(const HttpResponse& response) const {
    // The status is judged before the body: 401 gives Unauthorized and any other status but 200
    // gives ServerError, even if the body would parse.
    if (response.status == 401) return Result(ErrorInfo::Unauthorized());
    if (response.status != 200) return Result(ErrorInfo::ServerError());
    Json body = JsonUtils::TryParse(response.body);
    if (!body.is_object() || !body.contains("code") || !body.contains("data"))
        return Result(ErrorInfo::RequestFailure());
    const Json& code = body.at("code");
    // The code may be the integer 0 or the text "0"; 0.0, "00" and null all fail. The data must
    // then be a text, since it is about to be decrypted.
    bool zero = (code.is_number_integer() && code.get<int64_t>() == 0) ||
                (code.is_string() && code.get<std::string>() == "0");
    if (!zero || !body.at("data").is_string()) return Result(ErrorInfo::RequestFailure());
    try {
        return Result(AESUtils::Decrypt(body.at("data").get<std::string>(), _key));
    } catch (const std::exception& e) {
        // Not hexadecimal, or not sealed under our key: no answer we can use.
        GameLog().Write(std::string("answer data does not decrypt: ") + e.what());
        return Result(ErrorInfo::RequestFailure());
    }
}

Result Api::CheckReport(const HttpResponse& response) {
    // Unlike CheckSuccess, this check gives a 401 no error of its own and takes the data as plain,
    // without decrypting it.
    if (response.status != 200) return Result(ErrorInfo::RequestFailure());
    Json body = JsonUtils::TryParse(response.body);
    if (!body.is_object() || !body.contains("code") || !body.contains("data"))
        return Result(ErrorInfo::RequestFailure());
    const Json& code = body.at("code");
    // Comparing as text accepts both 0 and "0", as dump() writes the integer as 0. A fraction 0.0
    // is written with its decimals and is refused.
    std::string codeText = code.is_string() ? code.get<std::string>() : code.dump();
    if (codeText != "0") return Result(ErrorInfo::RequestFailure());
    const Json& data = body.at("data");
    // A text is passed on without its JSON quotes, and any other value is written out as JSON, so
    // a null arrives as the text "null" and counts as success.
    return Result(data.is_string() ? data.get<std::string>() : JsonUtils::Indented(data));
}

Result Api::CheckWeChat(const HttpResponse& response) {
    if (response.status != 200) return Result(ErrorInfo::GetUserInfoFailure());
    // The body is not parsed, so whatever comes with status 200 reaches the callback as data, and
    // the callback has to examine it.
    return Result(response.body);
}

// ----- the operations

Routine Api::SyncIncome(Action action) {
    std::string body = Wrapped(Params({"phoneId", "pkg", "vn", "vc"}));
    HttpResponse response = co_await PostTo("biz/SyncIncome", std::move(body));
    action(CheckSuccess(response));
}

Routine Api::GetTransferRecord(Action action) {
    // These parameters travel as readable JSON, without Wrapped, yet the answer is still expected
    // to be encrypted.
    std::string body = JsonUtils::Indented(Params({"phoneId", "pkg", "ts"}));
    HttpResponse response = co_await PostTo("ballBiz/GetWithdrawLog", std::move(body));
    action(Converted(CheckSuccess(response), RewriteArray, GameLog(), "GetWithdrawLog"));
}

Routine Api::getSgSignLog(Action action) {
    GameLog().Write("getSgSignLog");
    std::string body = Wrapped(Params({"userId", "ts"}));
    // The logged body holds the parameters only in their encrypted form.
    GameLog().Write("reqParams:" + body);
    HttpResponse response = co_await PostTo("biz/getSgSignLog", std::move(body));
    action(Converted(CheckSuccess(response), ReadSignin, GameLog(), "getSgSignLog"));
}

Routine Api::getSgSignLog(Action action, std::string id) {
    GameLog().Write("getSgSignLog");
    std::string body = Wrapped(Params({"userId", "ts", "id"}, id));
    GameLog().Write("reqParams:" + body);
    // This overload uses another path and adds the id, but expects an answer of the same shape.
    // Both overloads log "getSgSignLog" at the start, so only the path name given to Converted
    // tells their shape errors apart.
    HttpResponse response = co_await PostTo("biz/getSigninReward/", std::move(body));
    action(Converted(CheckSuccess(response), ReadSignin, GameLog(), "getSigninReward"));
}

Routine Api::RewardExplainShuiguo(Action action) {
    Log& log = GameLog();
    log.Write("RewardExplainShuiguo");
    std::string body = JsonUtils::Indented(Params({"userId", "phoneId", "ts", "pkg"}));
    log.Write("RewardExplainShuiguo reqParams:" + body);
    HttpResponse response = co_await PostTo("ballBiz/RewardExplainShuiguo", std::move(body));
    log.Write("responseCode:" + std::to_string(response.status));
    // The raw answer is logged before the check, so a refused code can still be read in the log.
    // The callback runs for failures too.
    if (response.status == 200) log.Write("body:" + response.body);
    Result result = CheckReport(response);
    if (!result.Exception()) log.Write("r:" + result.DataString());
    action(result);
}

Routine Api::CashRequest(const char* path, std::vector<std::string_view> members,
                         const char* bodyPrefix, const char* dataPrefix, Action action) {
    // The path and both prefixes are bare pointers used after the routine has started, the
    // prefixes even after the wait, and the members are views. All must point to storage that
    // outlives the routine, as the string literals of report and reward do.
    std::string body = JsonUtils::Indented(Params(members));
    HttpResponse response = co_await PostTo(path, std::move(body), true);
    Log& log = GameLog();
    if (response.status == 200) log.Write(bodyPrefix + response.body);
    Result result = CheckReport(response);
    if (!result.Exception()) log.Write(dataPrefix + result.DataString());
    action(result);
}

Routine Api::report(Action action) {
    // This is no coroutine itself: it hands back CashRequest's routine, whose frame keeps the
    // callback and the member list.
    return CashRequest("biz/report",
                       {"ab", "mobileInfo", "flag", "timestamp", "token", "phoneId", "ts",
                        "gateNumber", "questionId", "openTag"},
                       "report body:", "data:", std::move(action));
}

Routine Api::reward(Action action) {
    // Compared with report, this body adds "rewardType" and leaves out "ts". Params fills both, so
    // changing a member's source there changes both requests.
    return CashRequest("biz/reward",
                       {"ab", "mobileInfo", "flag", "timestamp", "token", "gateNumber",
                        "questionId", "phoneId", "openTag", "rewardType"},
                       "body:", "reward data:", std::move(action));
}

Routine Api::Registered(std::string paramsJson, Action action) {
    // The caller's text is sent unparsed and unencrypted, while the answer must be encrypted and
    // hold a JSON object.
    HttpResponse response = co_await PostTo("LoginV2/RegisterV3/", std::move(paramsJson));
    action(Converted(CheckSuccess(response), ReadUserInfo, GameLog(), "RegisterV3"));
}

// The same request as Registered, under the name the login flow of other builds uses.
Routine Api::WeChatAuth(std::string paramsJson, Action action) {
    return Registered(std::move(paramsJson), std::move(action));
}

Routine Api::GetUserInfo(Action action) {
    HttpResponse response = co_await PostTo("aa", JsonUtils::Indented(Json::object()));
    action(Converted(CheckSuccess(response), ReadUserInfo, GameLog(), "aa"));
}

Routine Api::GetUserWeChatInfo(std::string access_token, std::string openid, Action action) {
    // The URL carries the access token: it is never logged, and the driver sees the token's
    // place only.
    const std::string path = _weChatOrigin + "sns/userinfo?access_token=";
    // The arguments are taken by value, so the routine owns the token and the id however late it
    // is started.
    HttpResponse response = co_await Send("GET", path + access_token + "&openid=" + openid, {},
                                          false, path + "(token)&openid=" + openid);
    action(CheckWeChat(response));
}

}  // namespace pomora
