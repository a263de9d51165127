// The backend client: what each operation sends, byte for byte, and what it makes of every
// kind of answer. Requests are captured by the scripted network; the protocol against the
// real backend is ApiDevServerTest.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/AESUtils.h"
#include "net/Api.h"
#include "net/ErrorInfo.h"
#include "net/Signin.h"
#include "net/UserInfo.h"
#include "sdk/EditorSdk.h"
#include "sdk/SdkClient.h"
#include "support/StateFixture.h"

namespace pomora {
namespace {

// Puts the client between stored state and the scripted network: a test runs an operation, then
// reads the captured request or the converted result. The stored id appears in bodies as phoneId
// or userId, and the reward count 3 as gateNumber and questionId.
class ApiTest : public test::StateFixture {
protected:
    ApiTest() {
        memory.SetString("_user_id", "u-42");
        memory.SetInt("rewardTimes", 3);
    }

    // Starts `op` on a behaviour, answers its request with `answer`, and gives the result.
    Result Run(const std::function<Routine(Api::Action)>& op, HttpResponse answer) {
        std::optional<Result> result;
        // The handler holds a reference to the parameter, so it is good only while this call runs;
        // the next Run puts its own in place. Five frames bound the wait, and the loop ends early
        // once the callback has stored a result.
        http.SetHandler([&answer](const HttpRequest&) { return answer; });
        Owner().StartRoutine(op([&result](const Result& r) { result = r; }));
        for (int i = 0; i < 5 && !result; ++i)
            Frames(1);
        EXPECT_TRUE(result.has_value()) << "the callback never ran";
        // When the callback never ran, the check above has already failed the test; a failure
        // result keeps the caller from reading an empty optional.
        return result.value_or(Result(ErrorInfo::REQUEST_FAILURE()));
    }
    static HttpResponse Ok(const std::string& body) { return {200, body, {}}; }
    // Builds a successful answer as the backend would seal it. Hex digits need no JSON escaping,
    // so joining strings is enough.
    std::string Sealed(const std::string& plaintext) const {
        return R"({"code":0,"data":")" + AESUtils::Encrypt(plaintext, settings.payloadKey) + "\"}";
    }
    std::string Param(const std::string& body) const {
        return AESUtils::Decrypt(Json::parse(body).at("param").get<std::string>(),
                                 settings.payloadKey);
    }
    // Takes the expected value from the editor SDK's own samples, so the bodies follow when a
    // sample changes. The result is dereferenced unchecked: ask only for keys that have a sample.
    static std::string Sample(std::string_view key) {
        return *EditorSdk::SampleParams(std::string(key));
    }
    Api& api() { return Api::GetInstance(); }
};

// The indented JSON text the backend receives, written out as it must be.
std::string Indented(const std::vector<std::pair<std::string, std::string>>& members) {
    // Written by hand so that order, spacing and quoting do not rest on a JSON writer. Values
    // arrive as finished JSON: a 5 with its quotes gives a text, a bare 3 a number. An empty list
    // would put the two braces on separate lines, unlike the short {} that GetUserInfo sends.
    std::string text = "{";
    for (size_t i = 0; i < members.size(); ++i) {
        text += (i == 0 ? "\n  \"" : ",\n  \"") + members[i].first + "\": " + members[i].second;
    }
    return text + "\n}";
}

std::string Quoted(const std::string& s) {
    return Json(s).dump();
}

TEST_F(ApiTest, EachOperationSendsItsMembersInOrderAsIndentedJson) {
    // The clock at the moment a request is built (it moves with every frame run).
    std::string ts, token;
    const std::string user = Quoted("u-42");
    const std::string pkg = Quoted(Sample(SdkClient::GET_APP_PACKAGE_NAME));
    const std::string ab = Quoted(Sample(SdkClient::GET_PARAMS_AB));
    const std::string mobile = Quoted(Sample(SdkClient::GET_PARAMS_MOBILEINFO));
    // The body is a function, not a string, because ts and token are filled in just before each
    // row runs; a string built with the table would hold them empty.
    struct Case {
        const char* name;
        std::function<Routine(Api::Action)> op;
        std::string path;
        bool encrypted;
        std::function<std::string()> body;  // the parameter object ("param" when encrypted)
    };
    const Case cases[] = {
        {"SyncIncome", [&](Api::Action a) { return api().SyncIncome(a); }, "biz/SyncIncome", true,
         [&] {
             // vc is a text although it looks like a number, and of the sealed bodies this one
             // alone carries no ts.
             return Indented(
                 {{"phoneId", user}, {"pkg", pkg}, {"vn", "\"1.0.0\""}, {"vc", "\"100\""}});
         }},
        {"GetTransferRecord", [&](Api::Action a) { return api().GetTransferRecord(a); },
         "ballBiz/GetWithdrawLog", false,
         [&] {
             return Indented({{"phoneId", user}, {"pkg", pkg}, {"ts", ts}});
         }},
        {"getSgSignLog", [&](Api::Action a) { return api().getSgSignLog(a); }, "biz/getSgSignLog",
         true,
         [&] {
             return Indented({{"userId", user}, {"ts", ts}});
         }},
        {"getSigninReward", [&](Api::Action a) { return api().getSgSignLog(a, "5"); },
         "biz/getSigninReward/", true,
         [&] {
             // Passing an id to the same method changes the path and adds the id after ts, as a
             // text.
             return Indented({{"userId", user}, {"ts", ts}, {"id", "\"5\""}});
         }},
        {"RewardExplainShuiguo", [&](Api::Action a) { return api().RewardExplainShuiguo(a); },
         "ballBiz/RewardExplainShuiguo", false,
         [&] {
             return Indented({{"userId", user}, {"phoneId", user}, {"ts", ts}, {"pkg", pkg}});
         }},
        {"report", [&](Api::Action a) { return api().report(a); }, "biz/report", false,
         [&] {
             // The clock value goes out three times: as timestamp, as ts and, encrypted, as token.
             return Indented({{"ab", ab},
                              {"mobileInfo", mobile},
                              {"flag", "\"285\""},
                              {"timestamp", ts},
                              {"token", token},
                              {"phoneId", user},
                              {"ts", ts},
                              {"gateNumber", "3"},
                              {"questionId", "3"},
                              {"openTag", "0"}});
         }},
        {"reward", [&](Api::Action a) { return api().reward(a); }, "biz/reward", false,
         [&] {
             // Close to the report body but not the same: ts is gone, phoneId comes after
             // questionId, and rewardType closes the object.
             return Indented({{"ab", ab},
                              {"mobileInfo", mobile},
                              {"flag", "\"285\""},
                              {"timestamp", ts},
                              {"token", token},
                              {"gateNumber", "3"},
                              {"questionId", "3"},
                              {"phoneId", user},
                              {"openTag", "0"},
                              {"rewardType", "0"}});
         }},
        {"Registered", [&](Api::Action a) { return api().Registered("{\"raw\": 1}", a); },
         "LoginV2/RegisterV3/", false, [] { return std::string("{\"raw\": 1}"); }},
        {"GetUserInfo", [&](Api::Action a) { return api().GetUserInfo(a); }, "aa", false,
         [] { return std::string("{}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = http.Requests().size();
        // Read before the operation starts, since the body must carry this moment and not that of
        // a later frame. The expected token can be computed here because encrypting the same text
        // under the same key gives the same digits.
        ts = std::to_string(clock.WallMs());
        token = Quoted(AESUtils::Encrypt(ts, settings.payloadKey));
        std::string body = c.body();
        // Any answer will do, as only the request is looked at. The count after it also shows that
        // a 500 is not followed by another try.
        Run(c.op, {500, "", ""});
        ASSERT_EQ(http.Requests().size(), before + 1);
        const HttpRequest& sent = http.Requests().back();
        EXPECT_EQ(sent.method, HttpMethod::Post);
        EXPECT_EQ(sent.url, settings.backendUrl + c.path);
        EXPECT_EQ(sent.headers, (std::vector<std::pair<std::string, std::string>>{
                                    {"Content-Type", "application/json"}}));
        // The opened text is compared first so that a difference is readable; the second check
        // then holds the wrapper, which must have param as its one member.
        if (c.encrypted) {
            EXPECT_EQ(Param(sent.body), body);
            EXPECT_EQ(sent.body,
                      Indented({{"param", Quoted(AESUtils::Encrypt(body, settings.payloadKey))}}));
        } else {
            EXPECT_EQ(sent.body, body);
        }
    }

    Run([&](Api::Action a) { return api().GetUserWeChatInfo("tok en", "o-1", a); }, Ok("{}"));
    const HttpRequest& wechat = http.Requests().back();
    EXPECT_EQ(wechat.method, HttpMethod::Get);
    // The space in the token stays as it is: the client puts both values into the address without
    // percent-encoding.
    EXPECT_EQ(wechat.url, settings.weChatOrigin + "sns/userinfo?access_token=tok en&openid=o-1");
}

TEST_F(ApiTest, AMissingSdkParameterIsSentAsNullAndAStoppedRoutineSendsNothing) {
    // With the stored id gone, the id is asked of the source, and here that has none. The members
    // must still be there, as null, not left out or empty.
    memory.DeleteKey("_user_id");
    CommonData::GetInstance().SetUserIdSource([] { return std::nullopt; });
    Run([&](Api::Action a) { return api().RewardExplainShuiguo(a); }, {500, "", ""});
    Json body = Json::parse(http.Requests().back().body);
    EXPECT_TRUE(body.at("userId").is_null());
    EXPECT_TRUE(body.at("phoneId").is_null());

    size_t before = http.Requests().size();
    {
        Routine dropped = api().SyncIncome([](const Result&) {});
    }
    Frames(2);
    EXPECT_EQ(http.Requests().size(), before) << "a routine never started sends nothing";
}

// The SDK's texts are raw bytes: one that is no UTF-8 is sent with U+FFFD in place of each bad
// byte, in the plain and in the sealed body, and the request still gets its answer.
TEST_F(ApiTest, AnSdkParameterThatIsNoUtf8IsSentWithReplacementCharacters) {
    memory.DeleteKey("_user_id");
    // The bytes ff and fe never occur in UTF-8, and each becomes its own U+FFFD, the three bytes
    // ef bf bd. The JSON library's writer throws on such text unless told to replace, so without
    // the replacement building the body would fail.
    CommonData::GetInstance().SetUserIdSource([] { return std::string("u\xff\xfe-1"); });
    const std::string replaced = "u\xef\xbf\xbd\xef\xbf\xbd-1";
    Result plain = Run([&](Api::Action a) { return api().report(a); },
                       Ok(R"({"code":0,"data":{"amount":"0.30"}})"));
    EXPECT_FALSE(plain.Exception());
    EXPECT_EQ(Json::parse(http.Requests().back().body).at("phoneId"), replaced);
    Result sealed =
        Run([&](Api::Action a) { return api().SyncIncome(a); }, Ok(Sealed(R"({"Amount":"1"})")));
    EXPECT_FALSE(sealed.Exception());
    EXPECT_EQ(Json::parse(Param(http.Requests().back().body)).at("phoneId"), replaced);
}

TEST_F(ApiTest, TheThreeChecksDecideEveryAnswer) {
    const std::string secret = Sealed(R"({"Amount":"3.20"})");
    // A nullptr here means the row says nothing about that check, and no comparison is made. The
    // texts show how the checks differ: A opens sealed data, B hands data on as text without
    // opening it, so zz passes, and C passes a body of status 200 even when it is no JSON.
    struct Case {
        const char* name;
        HttpResponse answer;
        // For check A (SyncIncome), B (report), C (WeChat): the data, or the failure's message.
        const char* a;
        const char* b;
        const char* c;
    };
    // Another key of valid length, so the data is well-formed hex and the failure comes from
    // opening it.
    const std::string wrongKey =
        R"({"code":0,"data":")" + AESUtils::Encrypt("{}", "another-16-key!!") + "\"}";
    const Case cases[] = {
        {"sealed, code 0", Ok(secret), R"({"Amount":"3.20"})", nullptr, nullptr},
        {"code as text", Ok(R"({"code":"0","data":"plain"})"), "网络请求失败", "plain", nullptr},
        {"data an object", Ok(R"({"code":0,"data":{"amount":"0.30"}})"), "网络请求失败",
         "{\n  \"amount\": \"0.30\"\n}", nullptr},
        {"no data", Ok(R"({"code":0})"), "网络请求失败", "网络请求失败", nullptr},
        {"code 1", Ok(R"({"code":1,"data":"x"})"), "网络请求失败", "网络请求失败", nullptr},
        {"not JSON", Ok("<html>"), "网络请求失败", "网络请求失败", "<html>"},
        {"wrong key", Ok(wrongKey), "网络请求失败", nullptr, nullptr},
        {"not hex", Ok(R"({"code":0,"data":"zz"})"), "网络请求失败", "zz", nullptr},
        {"401", {401, "", ""}, "未授权", "网络请求失败", "获取用户信息失败"},
        {"500", {500, "", ""}, "服务器错误", "网络请求失败", "获取用户信息失败"},
        {"no answer", {0, "", "refused"}, "服务器错误", "网络请求失败", "获取用户信息失败"},
    };
    // One expected text serves both outcomes: it is compared with the message when the result is a
    // failure and with the data otherwise.
    auto expect = [](const Result& r, const char* want, const char* check) {
        SCOPED_TRACE(check);
        if (want == nullptr) return;
        if (r.Exception()) {
            EXPECT_EQ(r.Exception()->Msg(), want);
        } else {
            EXPECT_EQ(r.DataString(), want);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect(api().CheckSuccess(c.answer), c.a, "A");
        expect(Api::CheckReport(c.answer), c.b, "B");
        expect(Api::CheckWeChat(c.answer), c.c, "C");
    }
    // The failures are the shared records.
    EXPECT_EQ(api().CheckSuccess({401, "", ""}).Exception(), ErrorInfo::Unauthorized());
    EXPECT_EQ(Api::CheckReport({0, "", ""}).Exception(), ErrorInfo::RequestFailure());
}

TEST_F(ApiTest, AnswersAreConvertedOrRefusedWholeNeverHalf) {
    // Member names match whatever their case: logins and LIST fill Logins and List. The unknown
    // member extra is passed over, and the empty second entry still makes an element.
    Result signin = Run([&](Api::Action a) { return api().getSgSignLog(a); },
                        Ok(Sealed(R"({"logins":4,"LIST":[{"id":1,"title":"第1天","totaldays":1,)"
                                  R"("State":2,"AwardTitle":"0.3元","extra":true},{}]})")));
    ASSERT_FALSE(signin.Exception());
    const auto& s = signin.DataAs<Signin>();
    EXPECT_EQ(s.Logins, 4);
    ASSERT_EQ(s.List.size(), 2u);
    EXPECT_EQ(s.List[0].ID, 1);
    EXPECT_EQ(s.List[0].Title, "第1天");
    EXPECT_EQ(s.List[0].State, 2);
    EXPECT_EQ(s.List[1].Title, "") << "a missing member is empty";

    Result user = Run([&](Api::Action a) { return api().GetUserInfo(a); },
                      Ok(Sealed(R"({"UserId":"u","NickName":"果","avatar":"http://a"})")));
    ASSERT_FALSE(user.Exception());
    EXPECT_EQ(user.DataAs<UserInfo>().nickname, "果");

    Result records = Run([&](Api::Action a) { return api().GetTransferRecord(a); },
                         Ok(Sealed(R"([{"Amount":"0.3"}])")));
    ASSERT_FALSE(records.Exception());
    // Records stay JSON text, written anew with two spaces of indent, instead of becoming a type.
    EXPECT_EQ(records.DataString(), "[\n  {\n    \"Amount\": \"0.3\"\n  }\n]");

    // Each text is sealed properly and answered with code 0, so the check passes and the
    // conversion must refuse it: text for a number, an object for a list, or the wrong outer
    // shape.
    const std::pair<std::function<Routine(Api::Action)>, std::string> wrong[] = {
        {[&](Api::Action a) { return api().getSgSignLog(a); }, R"({"Logins":"four"})"},
        {[&](Api::Action a) { return api().getSgSignLog(a); }, R"({"List":{}})"},
        {[&](Api::Action a) { return api().getSgSignLog(a); }, R"([1,2])"},
        {[&](Api::Action a) { return api().GetUserInfo(a); }, R"("just text")"},
        {[&](Api::Action a) { return api().GetTransferRecord(a); }, R"({"not":"an array"})"},
    };
    for (const auto& [op, plaintext] : wrong) {
        SCOPED_TRACE(plaintext);
        Result r = Run(op, Ok(Sealed(plaintext)));
        ASSERT_TRUE(r.Exception());
        EXPECT_EQ(r.Exception(), ErrorInfo::RequestFailure());
    }
}

TEST_F(ApiTest, TheLogNeverHoldsTheKeyTheTokenOrABodyWithTheToken) {
    Run([&](Api::Action a) { return api().report(a); },
        Ok(R"({"code":0,"data":{"amount":"0.12"}})"));
    Run([&](Api::Action a) { return api().reward(a); }, Ok(R"({"code":"0","data":{"amount":1}})"));
    Run([&](Api::Action a) { return api().RewardExplainShuiguo(a); },
        Ok(R"({"code":0,"data":[]})"));
    const std::string token =
        AESUtils::Encrypt(std::to_string(clock.WallMs()), settings.payloadKey);
    bool sawReport = false;
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(settings.payloadKey), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        // Looks for the member name as well, which finds a logged request body whatever moment its
        // token belongs to.
        EXPECT_EQ(line.find("\"token\""), std::string::npos) << line;
        sawReport = sawReport || line == R"(report body:{"code":0,"data":{"amount":"0.12"}})";
    }
    EXPECT_TRUE(sawReport);
    // Whole lines are compared. The data is logged in indented form, and an amount sent as a
    // number stays 1 without quotes.
    for (const char* line : {"data:{\n  \"amount\": \"0.12\"\n}",
                             "reward data:{\n  \"amount\": 1\n}", "responseCode:200", "r:[]"}) {
        auto lines = log.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

TEST_F(ApiTest, TheDriversRecordShowsEachRequestButNeverATokenInItsUrlOrBody) {
    GameSettings recording = settings;
    recording.recordCalls = true;
    Restart(memory, recording);
    Run([&](Api::Action a) { return api().GetUserWeChatInfo("SECRET-TOKEN", "o-1", a); }, Ok("{}"));
    Run([&](Api::Action a) { return api().report(a); }, {500, "", ""});
    Run([&](Api::Action a) { return api().GetUserInfo(a); }, {500, "", ""});
    Json requests = api().TakeRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["method"], "GET");
    // Only the token's value is replaced in the address; openid stays readable. A body that holds
    // a token is replaced as a whole, so none of the report's members are shown.
    EXPECT_EQ(requests[0]["url"],
              settings.weChatOrigin + "sns/userinfo?access_token=(token)&openid=o-1");
    EXPECT_EQ(requests[0]["body"], "");
    EXPECT_EQ(requests[1]["method"], "POST");
    EXPECT_EQ(requests[1]["url"], settings.backendUrl + "biz/report");
    EXPECT_EQ(requests[1]["body"], "(token)");
    EXPECT_EQ(requests[2]["url"], settings.backendUrl + "aa");
    EXPECT_EQ(requests[2]["body"], "{}");
    EXPECT_TRUE(api().TakeRequests().empty()) << "each request is taken once";
}

TEST_F(ApiTest, TwoReportsOfOneMillisecondCarryTheSameTimestampAndToken) {
    int64_t wall = clock.WallMs();
    std::vector<std::string> bodies;
    http.SetHandler([&bodies](const HttpRequest& r) -> std::optional<HttpResponse> {
        bodies.push_back(r.body);
        return HttpResponse{500, "", ""};
    });
    // Both routines start before a frame runs, so the clock stands still between them. Equal
    // bodies then also mean equal tokens, which works because encryption adds nothing random.
    Owner().StartRoutine(api().report([](const Result&) {}));
    Owner().StartRoutine(api().report([](const Result&) {}));
    Frames(1);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(Json::parse(bodies[0]).at("timestamp").get<int64_t>(), wall);
}

}  // namespace
}  // namespace pomora
