// The devserver as the game meets it: one server (fault mode on) for the whole suite, reached
// over HTTPS through its own CA, every path answering in the shape the game's checks read,
// tokens, the money moving once, the simulated SDK's withdrawal, check-in claims, WeChat's
// user information, the fault queue and the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>

#include "net/AESUtils.h"
#include "support/DevServer.h"
#include "support/TempDir.h"

namespace pomora::test {
namespace {

// "3.20" -> 320, without a float in between.
int64_t Cents(const Json& text) {
    // Both checks only record a failure and let the function go on, because the fatal kind cannot
    // be used in a function that returns a value. For "0.05" the point is at 1 and the length is
    // 4, so 4 - 1 = 3 passes, and the result is 0 * 100 + 5 = 5.
    std::string s = text.get<std::string>();
    size_t dot = s.find('.');
    EXPECT_NE(dot, std::string::npos) << s;
    EXPECT_EQ(s.size() - dot, 3u) << s;
    return std::stoll(s.substr(0, dot)) * 100 + std::stoll(s.substr(dot + 1));
}

// The suite shares one server, so tests are kept apart by player: SetUp names `user` after the
// running test, and a test that needs more players adds a suffix to that name. Cash, check-ins,
// gates and tokens all hang on the player, so no test sees another's. The helpers wrap one request
// each and return its checked data; where a refusal is the point, tests post directly and read the
// status.
class DevserverProtocol : public ::testing::Test {
protected:
    // The order is fixed by what each step needs: the folder, then the key file in it, then the
    // server that reads the key and writes beside it. A fixed seed is passed so that runs start
    // alike.
    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>();
        WriteKeyFile(*dir / "key", kDevKey);
        server = std::make_unique<DevServer>(*dir / "data", *dir / "key",
                                             std::vector<std::string>{"--faults", "--seed", "7"},
                                             dir->Path());
    }
    static void TearDownTestSuite() {
        // A clean exit after the whole session: no crash, no leak under the sanitizers.
        EXPECT_EQ(server->Stop(), 0) << server->Log();
        // The server goes before the folder it keeps its data in.
        server.reset();
        dir.reset();
    }

    void SetUp() override {
        https = server->Https();
        user = std::string("player-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The fault queue belongs to the server and outlives a test. One left behind by a test
        // that failed halfway would damage the first answers of this one.
        https->Delete("/__faults");
    }

    // Distinct timestamps, so that each request carries its own token.
    static int64_t Timestamp() {
        // Kept for the whole suite, so no two calls return the same number. Two calls in
        // millisecond 1000 give 1000 and 1001; after a quick burst the value runs slightly ahead
        // of the clock until the clock catches up.
        static int64_t last = 0;
        last = std::max(last + 1, NowMs());
        return last;
    }

    Json SyncIncome(const std::string& id) {
        Json params = {{"phoneId", id}, {"pkg", "com.kv.pomora"}, {"vn", "1.0.0"}, {"vc", "100"}};
        return CheckA(https->Post("/biz/SyncIncome", Sealed(params), "application/json"));
    }
    // Reads the cash, "Amount", in cents; the ingots are the "Income" of the same answer. Each
    // call is a real request, so it would also use up a fault queued for this path or for "*".
    int64_t Cash(const std::string& id) { return Cents(SyncIncome(id)["Amount"]); }

    // Every call carries a fresh token, so two calls for one gate differ in everything but the
    // player and the gate. Tests use this to show that the gate is what an answer is tied to.
    Json Report(const std::string& id, int64_t gate) {
        return CheckB(
            https->Post("/biz/report", RewardBody(id, gate, Timestamp()), "application/json"));
    }
    Json Reward(const std::string& id, int64_t gate) {
        return CheckB(
            https->Post("/biz/reward", RewardBody(id, gate, Timestamp()), "application/json"));
    }
    Json Signin(const std::string& id) {
        return CheckA(https->Post("/biz/getSgSignLog",
                                  Sealed({{"userId", id}, {"ts", Timestamp()}}),
                                  "application/json"));
    }
    // Hands back the raw result, since a refused claim arrives as HTTP 200 with a code other than
    // 0 and tests have to read that code. The trailing slash belongs to the path.
    httplib::Result Claim(const std::string& id, const std::string& milestone) {
        return https->Post("/biz/getSigninReward/",
                           Sealed({{"userId", id}, {"ts", Timestamp()}, {"id", milestone}}),
                           "application/json");
    }
    Json Options(const std::string& id) {
        Json body = {
            {"userId", id}, {"phoneId", id}, {"ts", Timestamp()}, {"pkg", "com.kv.pomora"}};
        return CheckB(
            https->Post("/ballBiz/RewardExplainShuiguo", body.dump(2), "application/json"));
    }
    Json WithdrawLog(const std::string& id) {
        Json body = {{"phoneId", id}, {"pkg", "com.kv.pomora"}, {"ts", Timestamp()}};
        return CheckA(https->Post("/ballBiz/GetWithdrawLog", body.dump(2), "application/json"));
    }
    Json WeChatAuth(const std::string& id) {
        return CheckA(https->Post("/sim-sdk/wechat-auth",
                                  Sealed({{"userId", id}, {"timestamp", Timestamp()}}),
                                  "application/json"));
    }
    // The option id is a Json, so a test can send the text "1" where the number 1 is expected.
    Json Transfer(const Json& wid, const std::string& openid) {
        Json params = {
            {"wid", wid}, {"openid", openid}, {"user_name", "玩家"}, {"timestamp", Timestamp()}};
        return CheckA(https->Post("/sim-sdk/transfer", Sealed(params), "application/json"));
    }
    // Grants rewards on fresh gates until the cash reaches `cents`.
    void EarnAtLeast(const std::string& id, int64_t cents, int64_t& gate) {
        // The gate is the caller's own counter and only grows, because a gate that has been paid
        // pays nothing again. Forty grants are the limit, so a server that stops paying fails the
        // check below instead of looping for ever.
        for (int i = 0; i < 40 && Cash(id) < cents; ++i)
            Reward(id, ++gate);
        // A fatal check leaves only this helper; the calling test goes on.
        ASSERT_GE(Cash(id), cents);
    }
    void QueueFault(const Json& fault) {
        auto result = https->Post("/__faults", fault.dump(), "application/json");
        // A fault that was not accepted would let the next answer through undamaged, so the test
        // is failed here with the fault's text.
        ASSERT_TRUE(result && result->status == 200) << fault.dump();
    }

    // Static, as every test gets a new fixture object while the folder and the server have to last
    // for the whole suite.
    static std::unique_ptr<TempDir> dir;
    static std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::SSLClient> https;
    std::string user;
};

std::unique_ptr<TempDir> DevserverProtocol::dir;
std::unique_ptr<DevServer> DevserverProtocol::server;

TEST_F(DevserverProtocol, EveryPathAnswersInTheShapeTheGameReads) {
    // Compares whole answers, so an extra member fails as well as a wrong amount.
    EXPECT_EQ(SyncIncome(user), Json({{"Amount", "0.00"}, {"Income", "0.00"}}));
    EXPECT_EQ(WithdrawLog(user), Json::array());

    Json signin = Signin(user);
    EXPECT_EQ(signin["Logins"], 1) << "asking for the list is today's check-in";
    ASSERT_TRUE(signin["List"].is_array() && !signin["List"].empty());
    for (const Json& m : signin["List"]) {
        EXPECT_TRUE(m["ID"].is_number_integer() && m["Title"].is_string() &&
                    m["TotalDays"].is_number_integer() && m["State"] == 0 &&
                    m["AwardTitle"].is_string())
            << m.dump();
    }

    Json options = Options(user);
    EXPECT_TRUE(options["dayCount"].is_number_integer() && options["level"].is_number_integer());
    for (const Json& tip : options["tipBarList"])
        EXPECT_TRUE(tip.is_string());
    ASSERT_FALSE(options["withdrawConfigs"].empty());
    EXPECT_EQ(options["withdrawConfigs"][0]["id"], 1);  // the one the game pays out
    for (const Json& o : options["withdrawConfigs"]) {
        SCOPED_TRACE(o.dump());
        EXPECT_TRUE(o["id"].is_number_integer() && o["balance"].is_string() &&
                    o["tipBar1"].is_string());
        EXPECT_GT(o["residue"].get<int>(), 0);
        EXPECT_GT(o["progressTotal"].get<int>(), 0);
        EXPECT_LE(o["progressCurrent"].get<int>(), o["progressTotal"].get<int>());
        EXPECT_GT(std::stod(o["balance"].get<std::string>()), 0.0);
    }
    ASSERT_FALSE(options["withdrawMoreConfigs"].empty());
    for (const Json& o : options["withdrawMoreConfigs"]) {
        EXPECT_TRUE(o["id"].is_number_integer() && o["balance"].is_string() &&
                    o["tipBar1"].is_string())
            << o.dump();
    }

    Json registered = CheckA(
        https->Post("/LoginV2/RegisterV3/", Json{{"userId", user}}.dump(2), "application/json"));
    EXPECT_EQ(registered["userId"], user);
    EXPECT_FALSE(registered["nickname"].get<std::string>().empty());
    // The picture's address is a full URL while the client takes only a path, so the origin is
    // checked first and then cut off. This also proves that the address points at this very server
    // and its HTTPS port.
    std::string origin = "https://127.0.0.1:" + std::to_string(server->HttpsPort());
    std::string avatar = registered["avatar"].get<std::string>();
    ASSERT_TRUE(avatar.starts_with(origin + "/avatar/")) << avatar;
    auto picture = https->Get(avatar.substr(origin.size()));
    ASSERT_TRUE(picture && picture->status == 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    // A PNG file begins with one byte that is not a letter, followed by these three.
    EXPECT_EQ(picture->body.substr(1, 3), "PNG");

    EXPECT_EQ(CheckA(https->Post("/aa", Json{{"userId", user}}.dump(2), "application/json")),
              registered);
    // A body without a player still gets an account with an id of its own.
    Json guest = CheckA(https->Post("/aa", "{}", "application/json"));
    EXPECT_FALSE(guest["userId"].get<std::string>().empty());

    // Paths are taken as the game appends them: the trailing slash is part of the path.
    int status = 0;
    Post(*https, "/LoginV2/RegisterV3", "{}", &status);
    EXPECT_EQ(status, 404);
    Post(*https, "/biz/getSigninReward", Sealed({{"userId", user}, {"id", "1"}}), &status);
    EXPECT_EQ(status, 404);
}

TEST_F(DevserverProtocol, SealedParamsThatDoNotOpenUnderTheKeyAreUnauthorised) {
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    Json params = {{"phoneId", user}, {"pkg", "p"}, {"vn", "1"}, {"vc", "1"}};
    // The statuses divide the cases. The first three bring a `param` that cannot be opened and
    // read, which is 401; the last two bring no `param` at all, which is 400. "not JSON inside"
    // decrypts properly under the right key and fails only on its content.
    const Case cases[] = {
        {"another key", Sealed(params, "Another-Key-0016"), 401},
        {"not hex", R"({"param": "zz"})", 401},
        {"not JSON inside", Json{{"param", AESUtils::Encrypt("hello", kDevKey)}}.dump(), 401},
        {"plain body", params.dump(2), 400},
        {"not JSON", "{", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        Post(*https, "/biz/SyncIncome", c.body, &status);
        EXPECT_EQ(status, c.status);
    }
}

TEST_F(DevserverProtocol, ABodyNestedTooDeepIsRefusedAndTheServerGoesOn) {
    // Written as text: the test's own writer would recurse as deep as the server used to.
    auto deepParams = [&](int depth) {
        // The result is valid JSON with a good player and a new timestamp; only the nesting of "x"
        // is out of the ordinary. Depth 3 would give "x":[[[]]].
        return "{\"userId\":\"" + user + "\",\"timestamp\":" + std::to_string(Timestamp()) +
               ",\"x\":" + std::string(static_cast<size_t>(depth), '[') +
               std::string(static_cast<size_t>(depth), ']') + "}";
    };
    struct Case {
        const char* name;
        const char* path;
        std::string body;
        int status;
    };
    // Each case enters the server by a different way of reading a body, sealed or plain. The
    // sealed ones end in 401 like other parameters that cannot be read, the plain ones in 400.
    const Case cases[] = {
        {"sealed, replay-checked parameters", "/sim-sdk/wechat-auth",
         Json{{"param", AESUtils::Encrypt(deepParams(35'000), kDevKey)}}.dump(), 401},
        {"sealed backend parameters", "/biz/SyncIncome",
         Json{{"param", AESUtils::Encrypt(deepParams(35'000), kDevKey)}}.dump(), 401},
        {"a plain body", "/LoginV2/RegisterV3/", deepParams(100'000), 400},
        {"a fault request", "/__faults", std::string(100'000, '['), 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        Post(*https, c.path, c.body, &status);
        EXPECT_EQ(status, c.status);
    }
    // A crash while reading a deep body would also have ended the server, so an ordinary request
    // has to succeed afterwards.
    EXPECT_FALSE(WeChatAuth(user)["openid"].get<std::string>().empty()) << "still serving";
}

TEST_F(DevserverProtocol, WrongOrMissingTokensAreAnsweredWith401) {
    int64_t t = Timestamp();
    // Starts from a body that is right in every respect and applies one change, so each case below
    // is refused for that change alone.
    auto with = [&](auto change) {
        Json body = Json::parse(RewardBody(user, 1, t));
        change(body);
        return body.dump(2);
    };
    struct Case {
        const char* name;
        std::string body;
    };
    // In "token of another time" the cipher is genuine but encrypts t - 1 while the body says t.
    // The hour-old and hour-ahead bodies agree with themselves and are refused for their distance
    // from the clock, 3,600,000 ms. The text timestamp has the same digits but the wrong JSON
    // type.
    const Case cases[] = {
        {"no token", with([](Json& b) { b.erase("token"); })},
        {"no timestamp", with([](Json& b) { b.erase("timestamp"); })},
        {"token of another time",
         with([&](Json& b) { b["token"] = AESUtils::Encrypt(std::to_string(t - 1), kDevKey); })},
        {"token under another key", RewardBody(user, 1, t, "Another-Key-0016")},
        {"token not hex", with([](Json& b) { b["token"] = "not a cipher"; })},
        {"timestamp as text", with([&](Json& b) { b["timestamp"] = std::to_string(t); })},
        {"an hour old", RewardBody(user, 1, t - 3'600'000)},
        {"an hour ahead", RewardBody(user, 1, t + 3'600'000)},
    };
    for (const char* path : {"/biz/report", "/biz/reward"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path) + ": " + c.name);
            int status = 0;
            Post(*https, path, c.body, &status);
            EXPECT_EQ(status, 401);
        }
    }
    // A refused grant must not have been paid before it was refused.
    EXPECT_EQ(Cash(user), 0);
}

// A game builds requests for neighbouring gates in one millisecond (a grant's answer advances
// its count and the next request goes out in the same frame), and they share the token; a
// token seen for one gate must not open gates further away.
TEST_F(DevserverProtocol, ATokenServesNeighbouringGatesOfAPlayerAndNoFurther) {
    int64_t t = Timestamp();
    int status = 0;
    std::string first = Post(*https, "/biz/report", RewardBody(user, 5, t), &status);
    EXPECT_EQ(status, 200);
    // The answers are compared as text, byte for byte.
    EXPECT_EQ(Post(*https, "/biz/report", RewardBody(user, 5, t), &status), first)
        << "the same request again is harmless and answers the same";
    struct Case {
        const char* path;
        int64_t gate;
        int status;
    };
    // The order matters, because each accepted gate joins those that later ones are measured
    // against. Gates 5, 6 and 8 have been served when 9 and 4 are tried: 9 - 5 and 8 - 4 are both
    // 4, one more than the 3 that was accepted for 8. Gate 7 lies inside the range and widens
    // nothing.
    const Case cases[] = {
        {"/biz/reward", 5, 200},                           // the grant of the same gate
        {"/biz/report", 6, 200},                           // the next gate, in the same millisecond
        {"/biz/reward", 6, 200}, {"/biz/report", 8, 200},  // 5 to 8: still neighbours
        {"/biz/report", 9, 401},  // 5 to 9: too far, a seen token farming gates
        {"/biz/reward", 4, 401},  // 4 to 8: as far the other way
        {"/biz/reward", 7, 200},  // between the gates it served
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " gate " + std::to_string(c.gate));
        Post(*https, c.path, RewardBody(user, c.gate, t), &status);
        EXPECT_EQ(status, c.status);
    }
}

// A token is only a timestamp's cipher: one copied from another player's request must pay
// nobody else, whichever gate they name. Its owner keeps using it.
TEST_F(DevserverProtocol, ATokenBelongsToThePlayerWhoSpentItFirst) {
    int64_t t = Timestamp();
    Json paid = CheckB(https->Post("/biz/reward", RewardBody(user, 1, t), "application/json"));
    ASSERT_TRUE(paid.is_object());
    // Taken after the owner's first grant, so that the last check of the owner sees only what gate
    // 2 adds.
    int64_t ownerCash = Cash(user);
    for (const std::string& other : {user + "-a", user + "-b"}) {
        for (const char* path : {"/biz/report", "/biz/reward"}) {
            // Gate 1 is the one the owner was paid for, 2 is its neighbour and 40 is far from
            // both; ownership has to refuse all three.
            for (int64_t gate : {1, 2, 40}) {
                SCOPED_TRACE(other + " " + path + " gate " + std::to_string(gate));
                int status = 0;
                Json answer = Json::parse(Post(*https, path, RewardBody(other, gate, t), &status));
                EXPECT_EQ(status, 401);
                // The text matters as well as the status, since a gate too far away is also
                // answered with 401.
                EXPECT_EQ(answer["msg"], "token already spent by another player");
            }
        }
        EXPECT_EQ(Cash(other), 0) << other << " was paid with " << user << "'s token";
    }
    int status = 0;
    Post(*https, "/biz/reward", RewardBody(user, 2, t), &status);
    EXPECT_EQ(status, 200) << "the owner's next gate in the same millisecond";
    EXPECT_GT(Cash(user), ownerCash);
    // A player's own fresh token is still good after a refusal.
    EXPECT_TRUE(Reward(user + "-a", 1).is_object());
}

// The advertising network's callback after a watched video pays what the SDK reported into the
// ingots once; the next balance sync shows it.
TEST_F(DevserverProtocol, AWatchedVideosIncomeIsPaidIntoTheIngotsOnce) {
    // The amount is a Json so that a number can be sent where text is expected. The nonce is made
    // from the timestamp, so calling with the same timestamp repeats the very same parameters.
    auto income = [&](const Json& amount, int64_t timestamp, int* status) {
        Json params = {{"userId", user},
                       {"CurrentIncome", amount},
                       {"timestamp", timestamp},
                       {"nonce", "n" + std::to_string(timestamp)}};
        return Post(*https, "/sim-sdk/video-income", Sealed(params), status);
    };
    int64_t before = Cents(SyncIncome(user)["Income"]);
    int status = 0;
    int64_t t = Timestamp();
    income("0.15", t, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(Cents(SyncIncome(user)["Income"]), before + 15);
    income("0.15", t, &status);
    EXPECT_EQ(status, 401) << "the same callback again pays nothing";
    income("2", Timestamp(), &status);
    EXPECT_EQ(status, 200);
    // 15 cents from the first callback and 200 from "2", which is accepted without any decimals.
    EXPECT_EQ(Cents(SyncIncome(user)["Income"]), before + 215);
    // Negative, three decimals, just above ten, not a number, a JSON number instead of text,
    // empty, and no digit before the point. Each has a fresh timestamp, so none is refused as a
    // repeat.
    for (const Json& bad :
         {Json("-1"), Json("0.151"), Json("10.01"), Json("abc"), Json(0.5), Json(""), Json(".5")}) {
        SCOPED_TRACE(bad.dump());
        income(bad, Timestamp(), &status);
        EXPECT_EQ(status, 400);
    }
    EXPECT_EQ(Cents(SyncIncome(user)["Income"]), before + 215);
    Post(*https, "/sim-sdk/video-income",
         Json{{"userId", user}, {"CurrentIncome", "1"}, {"timestamp", Timestamp()}}.dump(),
         &status);
    EXPECT_EQ(status, 400) << "unsealed, as anyone could send it";
    EXPECT_EQ(Cents(SyncIncome(user)["Income"]), before + 215);
}

// Fault mode keeps what each path received, as it came.
TEST_F(DevserverProtocol, FaultModeKeepsTheBodiesEachPathReceived) {
    // The record belongs to the shared server and holds what earlier tests sent, so it is emptied
    // before the one request that is to be found in it.
    https->Delete("/__received");
    std::string body = RewardBody(user, 1, Timestamp());
    Post(*https, "/biz/report", body);
    auto result = https->Get("/__received?path=biz/report");
    ASSERT_TRUE(result && result->status == 200);
    EXPECT_EQ(Json::parse(result->body)["data"], Json::array({body}));
    result = https->Get("/__received?path=/biz/reward");
    ASSERT_TRUE(result && result->status == 200);
    // A path that received nothing answers with an empty list, not with an error.
    EXPECT_EQ(Json::parse(result->body)["data"], Json::array());
}

TEST_F(DevserverProtocol, ReportPreviewsAndRewardPaysThatAmountOnce) {
    Json preview = Report(user, 1);
    ASSERT_TRUE(preview.is_object());
    std::string amount = preview["amount"].get<std::string>();
    // Also fixes the range: a preview for gate 1 stays below one yuan.
    EXPECT_TRUE(std::regex_match(amount, std::regex(R"(0\.\d\d)"))) << amount;
    // The second report carries another token, so the amount is remembered for the player and gate
    // and not for the request.
    EXPECT_EQ(Report(user, 1), preview) << "a gate's preview is drawn once";
    EXPECT_EQ(Cash(user), 0) << "a preview pays nothing";

    Json granted = Reward(user, 1);
    EXPECT_EQ(granted["amount"], amount);
    EXPECT_EQ(Cash(user), Cents(preview["amount"]));
    Json income = SyncIncome(user);
    EXPECT_GT(Cents(income["Income"]), 0) << "a grant brings ingots too";

    // The repeated grant has a fresh token that the server would accept; it pays nothing because
    // gate 1 is already paid. Comparing the whole balance answer covers the ingots as well as the
    // cash.
    EXPECT_EQ(Reward(user, 1)["amount"], amount) << "a repeated grant answers the same";
    EXPECT_EQ(SyncIncome(user), income) << "and pays nothing";

    // A grant whose preview was lost is drawn when it is paid.
    Json unannounced = Reward(user, 2);
    EXPECT_EQ(Cash(user), Cents(preview["amount"]) + Cents(unannounced["amount"]));
}

TEST_F(DevserverProtocol, AWithdrawalMovesBalanceResidueProgressAndLog) {
    Json auth = WeChatAuth(user);
    std::string openid = auth["openid"].get<std::string>();
    // A new player has no cash, so the first try fails on the balance before anything has been
    // moved.
    EXPECT_EQ(Transfer(1, openid), Json({{"Code", 1}, {"Msg", "余额不足"}}));

    // Counts up across the whole test, so that every later call of EarnAtLeast continues on gates
    // that have not been paid.
    int64_t gate = 0;
    EarnAtLeast(user, 30, gate);
    int64_t before = Cash(user);
    // Option 1 costs 30 cents, as the balance check below shows.
    Json done = Transfer(1, openid);
    EXPECT_EQ(done["Code"], 0) << done.dump();
    EXPECT_EQ(Cash(user), before - 30);

    Json options = Options(user);
    // Index 0 is the option with id 1: three uses less the one just made.
    EXPECT_EQ(options["withdrawConfigs"][0]["residue"], 2);
    EXPECT_EQ(options["withdrawConfigs"][1]["progressCurrent"], 1) << "option 2 counts withdrawals";
    Json log = WithdrawLog(user);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["Amount"], "0.30");
    EXPECT_EQ(log[0]["State"], 1);
    EXPECT_TRUE(log[0]["Title"].is_string());
    EXPECT_TRUE(std::regex_match(log[0]["Createtime"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

    struct Case {
        const char* name;
        Json wid;
        std::string openid;
        int code;
    };
    // Each case is wrong in one way and has its own code: 3, 4, 5, 1 and 6 in this order. Option 2
    // is known but its condition is not met; option 101 is paid from the ingots, and the few that
    // the grants brought do not cover it.
    const Case refused[] = {
        {"unknown option", 999, openid, 3},      {"unknown open id", 1, "o-nobody", 4},
        {"condition not reached", 2, openid, 5}, {"ingots too low", 101, openid, 1},
        {"option id as text", "1", openid, 6},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        Json answer = Transfer(c.wid, c.openid);
        EXPECT_EQ(answer["Code"], c.code);
        EXPECT_FALSE(answer["Msg"].get<std::string>().empty());
    }
    EXPECT_EQ(WithdrawLog(user).size(), 1u) << "refusals leave no record";

    // Option 1 has three uses; the fourth is refused.
    for (int i = 0; i < 2; ++i) {
        // Each withdrawal takes 30 cents, so the cash is filled up again before every try.
        EarnAtLeast(user, 30, gate);
        EXPECT_EQ(Transfer(1, openid)["Code"], 0);
    }
    // Earned once more so that the balance would cover a fourth withdrawal. The refusal is then
    // code 2, for the used-up option, and not code 1, for too little cash.
    EarnAtLeast(user, 30, gate);
    EXPECT_EQ(Transfer(1, openid)["Code"], 2);
    EXPECT_EQ(Options(user)["withdrawConfigs"][0]["residue"], 0);
    EXPECT_EQ(WithdrawLog(user).size(), 3u);
}

// The ingot options are paid from the ingots, as often as they cover them, and logged apart
// from the cash withdrawals.
TEST_F(DevserverProtocol, AnIngotWithdrawalIsPaidFromTheIngotsAsOftenAsTheyCover) {
    std::string openid = WeChatAuth(user)["openid"].get<std::string>();
    // Two callbacks bring the 12 yuan, because one above 10 is refused. No grants are made, as
    // they would add ingots of their own and spoil the exact sums.
    for (const char* income : {"10", "2"}) {
        int status = 0;
        int64_t t = Timestamp();
        Post(*https, "/sim-sdk/video-income",
             Sealed({{"userId", user},
                     {"CurrentIncome", income},
                     {"timestamp", t},
                     {"nonce", "n" + std::to_string(t)}}),
             &status);
        ASSERT_EQ(status, 200);
    }
    Json before = SyncIncome(user);
    ASSERT_EQ(before["Income"], "12.00");

    // The sums run 12 - 10 = 2, then 10 is refused with 2 left, then 2 - 1 - 1 = 0. The refusal in
    // the middle must take nothing, or the last withdrawal would fail.
    EXPECT_EQ(Transfer(103, openid)["Code"], 0) << "10 of the 12 yuan";
    EXPECT_EQ(Transfer(103, openid), Json({{"Code", 1}, {"Msg", "余额不足"}})) << "2 left";
    EXPECT_EQ(Transfer(101, openid)["Code"], 0);
    EXPECT_EQ(Transfer(101, openid)["Code"], 0) << "an ingot option has no use limit";
    Json after = SyncIncome(user);
    EXPECT_EQ(after["Income"], "0.00");
    EXPECT_EQ(after["Amount"], before["Amount"]) << "the cash is not touched";

    Json log = WithdrawLog(user);
    ASSERT_EQ(log.size(), 3u);
    std::vector<std::string> amounts;
    for (const Json& record : log) {
        EXPECT_EQ(record["Title"], "元宝兑换");
        EXPECT_EQ(record["State"], 1);
        amounts.push_back(record["Amount"]);
    }
    // Newest first; two payouts of one second may share their time, so only the set is fixed.
    std::sort(amounts.begin(), amounts.end());
    // Sorted as text, "1.00" comes before "10.00" because the point sorts before the digit 0.
    EXPECT_EQ(amounts, (std::vector<std::string>{"1.00", "1.00", "10.00"}));
    Json options = Options(user);
    // Three withdrawals were paid, so the level is 4; the refused one does not count.
    EXPECT_EQ(options["level"], 4) << "one more than the withdrawals";
}

TEST_F(DevserverProtocol, SimulatedSdkCallsNeedTheKeyAndCannotBeReplayed) {
    std::string openid = WeChatAuth(user)["openid"].get<std::string>();
    int64_t gate = 0;
    // Enough for two withdrawals of 30 cents, so the repeated request below cannot be turned away
    // merely for lack of cash.
    EarnAtLeast(user, 60, gate);
    // Kept, because one case below seals the same withdrawal again with the same timestamp.
    int64_t sent = Timestamp();
    std::string body =
        Sealed({{"wid", 1}, {"openid", openid}, {"user_name", "玩家"}, {"timestamp", sent}});
    int status = 0;
    Post(*https, "/sim-sdk/transfer", body, &status);
    EXPECT_EQ(status, 200);
    int64_t after = Cash(user);
    Post(*https, "/sim-sdk/transfer", body, &status);
    EXPECT_EQ(status, 401) << "the same withdrawal twice";

    struct Case {
        const char* name;
        std::string body;
    };
    // The first case holds the same values in another order, which gives a different cipher text;
    // it has to be recognised by its content. The others use a new, a stale or no timestamp, so
    // that each fails for the reason in its name.
    const Case cases[] = {
        {"the same withdrawal with its members in another order",
         Sealed({{"timestamp", sent}, {"user_name", "玩家"}, {"openid", openid}, {"wid", 1}})},
        {"another key",
         Sealed({{"wid", 1}, {"openid", openid}, {"timestamp", Timestamp()}}, "Another-Key-0016")},
        {"no timestamp", Sealed({{"wid", 1}, {"openid", openid}})},
        {"a stale timestamp",
         Sealed({{"wid", 1}, {"openid", openid}, {"timestamp", NowMs() - 3'600'000}})},
        {"plain parameters", Json{{"wid", 1}, {"openid", openid}}.dump()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Post(*https, "/sim-sdk/transfer", c.body, &status);
        // Plain parameters are a malformed request and sealed ones that fail are unauthorised;
        // either way it must not be 200.
        EXPECT_TRUE(status == 401 || status == 400) << status;
    }
    Post(*https, "/sim-sdk/wechat-auth",
         Sealed({{"userId", user}, {"timestamp", Timestamp()}}, "Another-Key-0016"), &status);
    EXPECT_EQ(status, 401);
    // The sum was taken after the one accepted withdrawal, so none of the refused ones moved any
    // cash.
    EXPECT_EQ(Cash(user), after);
}

TEST_F(DevserverProtocol, AReachedMilestonePaysOnceAndShowsClaimed) {
    // A missing code reads as -1, which is not mistaken for success. The default is a Json and not
    // an int, so a code of another type comes back as it is instead of throwing.
    auto code = [](const httplib::Result& r) {
        EXPECT_TRUE(r && r->status == 200);
        return r ? Json::parse(r->body).value("code", Json(-1)) : Json(-1);
    };
    EXPECT_NE(code(Claim(user, "1")), 0) << "not reached before any check-in day";

    // Ten grants make today a check-in day.
    for (int gate = 1; gate <= 10; ++gate)
        Reward(user, gate);
    Json signin = Signin(user);
    // The claim tried before the grants and the ten grants all fall on one day, which counts once.
    EXPECT_EQ(signin["Logins"], 1);
    int64_t before = Cash(user);

    Json claimed = CheckA(Claim(user, "1"));
    // The list in the claim's own answer is already up to date: index 0 is milestone 1, now
    // claimed, and index 1 is untouched.
    EXPECT_EQ(claimed["List"][0]["State"], 1);
    EXPECT_EQ(claimed["List"][1]["State"], 0);
    // The first milestone pays 50 cents, at once and into the cash.
    EXPECT_EQ(Cash(user), before + 50);
    EXPECT_EQ(Signin(user)["List"][0]["State"], 1);

    EXPECT_NE(code(Claim(user, "1")), 0) << "claimed already";
    EXPECT_NE(code(Claim(user, "2")), 0) << "three days needed";
    EXPECT_NE(code(Claim(user, "99")), 0) << "no such milestone";
    EXPECT_EQ(Cash(user), before + 50);
}

// The server's local date decides the day. Two zones 26 hours apart put the same moment on
// two dates, the second later: a run under the first and then one under the second over the
// same data is a check-in on one day and then on a later one.
TEST_F(DevserverProtocol, CheckInDaysCountOncePerLocalDayAndAClaimIsPaidOnce) {
    // Changes the time zone of this process for as long as the object lives. A server started
    // meanwhile inherits it, which is how the test chooses the server's local date.
    struct Zone {
        explicit Zone(const char* tz) {
            // Copied into a string before setenv, which may overwrite the text that getenv points
            // to.
            if (const char* old = std::getenv("TZ")) saved = old;
            setenv("TZ", tz, 1);
        }
        // A zone that was not set before is removed again and not left as an empty value, which
        // would mean something else to the time functions.
        ~Zone() { saved ? setenv("TZ", saved->c_str(), 1) : unsetenv("TZ"); }
        std::optional<std::string> saved;
    };
    // The suite's server runs in the machine's own zone, so this test keeps its two servers and
    // their data apart from it.
    TempDir own;
    WriteKeyFile(own / "key", kDevKey);
    // Starts a server under the given zone and points the fixture's client at it, so Signin, Cash
    // and Claim talk to that server from here on. The zone is restored when this returns, while
    // the started process keeps the one it got. Both runs share the data folder and differ in the
    // folder `name`.
    auto run = [&](const char* tz, const char* name) {
        Zone zone(tz);
        std::filesystem::create_directories(own / name);
        auto started = std::make_unique<DevServer>(own / "data", own / "key",
                                                   std::vector<std::string>{}, own / name);
        https = started->Https();
        return started;
    };
    // Returns the code and the message together, so that the two reasons for refusing a claim,
    // already claimed and not yet reached, are told apart.
    auto refusal = [](const httplib::Result& r) {
        EXPECT_TRUE(r && r->status == 200);
        Json answer = r ? Json::parse(r->body) : Json();
        return std::pair(answer.value("code", Json(-1)), answer.value("msg", Json("")));
    };

    // In this notation the sign is reversed: plus means behind UTC. At 11:00 UTC on the 5th this
    // zone still has the 4th, while "EAST-14" already has the 6th.
    auto yesterday = run("WEST+12", "first");  // UTC-12
    EXPECT_EQ(Signin(user)["Logins"], 1);
    EXPECT_EQ(Signin(user)["Logins"], 1) << "the same day counts once";
    int64_t before = Cash(user);
    EXPECT_EQ(CheckA(Claim(user, "1"))["List"][0]["State"], 1);
    EXPECT_EQ(refusal(Claim(user, "1")), std::pair(Json(2), Json("已经领取奖励")));
    EXPECT_EQ(refusal(Claim(user, "2")), std::pair(Json(1), Json("未满足条件")));
    EXPECT_EQ(Cash(user), before + 50);
    // The first server must be finished with the shared data before the second one opens it.
    EXPECT_EQ(yesterday->Stop(), 0);

    auto today = run("EAST-14", "second");  // UTC+14
    Json signin = Signin(user);
    EXPECT_EQ(signin["Logins"], 2) << "a later day counts again";
    EXPECT_EQ(signin["List"][0]["State"], 1) << "a claim is kept across days";
    EXPECT_EQ(refusal(Claim(user, "1")), std::pair(Json(2), Json("已经领取奖励")));
    // Milestone 1 was paid under the first date, and the claim repeated on a later one adds
    // nothing.
    EXPECT_EQ(Cash(user), before + 50);
    EXPECT_EQ(today->Stop(), 0);
    // Replaces the client of the stopped server with one for the suite's server.
    https = server->Https();
}

TEST_F(DevserverProtocol, WeChatUserInfoAnswersOnlyALiveTokenOfItsOpenId) {
    Json auth = WeChatAuth(user);
    std::string token = auth["access_token"].get<std::string>();
    std::string openid = auth["openid"].get<std::string>();
    EXPECT_EQ(auth["expires_in"], 7200);
    // A refusal also arrives as HTTP 200, so the status is checked here and the errcode by the
    // caller. Text that is not JSON gives a discarded value instead of an exception, and the
    // comparison then fails.
    auto info = [&](const std::string& query) {
        auto result = https->Get("/wechat/sns/userinfo?" + query);
        EXPECT_TRUE(result && result->status == 200);
        return result ? Json::parse(result->body, nullptr, false) : Json();
    };

    Json profile = info("access_token=" + token + "&openid=" + openid);
    std::vector<std::string> members;
    for (const auto& [name, value] : profile.items())
        members.push_back(name);
    // The order of the members is checked along with their names, so adding or moving one in the
    // server's answer breaks this.
    EXPECT_EQ(members, (std::vector<std::string>{"openid", "nickname", "sex", "province", "city",
                                                 "country", "headimgurl", "privilege", "unionid"}));
    EXPECT_EQ(profile["openid"], openid);
    EXPECT_EQ(profile["privilege"], Json::array());
    std::string origin = "https://127.0.0.1:" + std::to_string(server->HttpsPort());
    std::string picture = profile["headimgurl"].get<std::string>();
    ASSERT_TRUE(picture.starts_with(origin));
    auto png = https->Get(picture.substr(origin.size()));
    ASSERT_TRUE(png && png->status == 200 && png->body.substr(1, 3) == "PNG");

    Json again = WeChatAuth(user);
    EXPECT_EQ(again["openid"], openid) << "one open id per player";
    // Logging in again gives a new token for the same open id.
    EXPECT_NE(again["access_token"], token);
    EXPECT_NE(WeChatAuth(user + "-other")["openid"], openid);

    std::string otherOpenId = WeChatAuth(user + "-other")["openid"].get<std::string>();
    const Json refused = {{"errcode", 40001}, {"errmsg", "invalid credential"}};
    // An unknown token, a live token with another player's open id, a token alone and an open id
    // alone. All four get the same answer, so it does not tell which part was wrong.
    for (const std::string& query : {"access_token=" + std::string(64, 'a') + "&openid=" + openid,
                                     "access_token=" + token + "&openid=" + otherOpenId,
                                     "access_token=" + token, "openid=" + openid}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(info(query), refused);
    }
}

TEST_F(DevserverProtocol, FaultsDamageTheNextAnswersOfAPath) {
    const std::string path = "/biz/SyncIncome";
    const std::string body = Sealed({{"phoneId", user}, {"pkg", "p"}, {"vn", "1"}, {"vc", "1"}});
    // The undamaged answer to compare with. Nothing in this test earns or spends, so it stays
    // right to the end.
    const Json real = SyncIncome(user);

    struct Case {
        Json fault;
        // A fatal check inside one of these functions leaves only that function, so the remaining
        // faults are still tried.
        std::function<void(const httplib::Result&)> check;
    };
    auto parsed = [](const httplib::Result& r) { return Json::parse(r->body, nullptr, false); };
    const Case cases[] = {
        {{{"fault", "status"}, {"status", 503}},
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->status, 503);
         }},
        {{{"fault", "status"}, {"status", 401}},
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->status, 401);
         }},
        {{{"fault", "truncated"}},
         [&](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_TRUE(parsed(r).is_discarded());
         }},
        {{{"fault", "garbage"}},
         [&](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_TRUE(parsed(r).is_discarded());
         }},
        {{{"fault", "wrong_key"}},
         [&](const httplib::Result& r) {
             ASSERT_TRUE(r);
             std::string data = parsed(r)["data"].get<std::string>();
             // Decrypting with the wrong key may throw or may happen to give some bytes. Both are
             // accepted: after a throw `plain` is still empty, which differs from the real answer
             // too.
             std::string plain;
             try {
                 plain = AESUtils::Decrypt(data, kDevKey);
             } catch (const std::exception&) {
             }
             EXPECT_NE(plain, real.dump());
         }},
        {{{"fault", "bad_padding"}},
         [&](const httplib::Result& r) {
             ASSERT_TRUE(r);
             // Here the exception is required, unlike with the wrong key, where it depends on how
             // the last bytes turn out.
             EXPECT_THROW(AESUtils::Decrypt(parsed(r)["data"].get<std::string>(), kDevKey),
                          CryptographicError);
         }},
        {{{"fault", "huge"}},
         [&](const httplib::Result& r) {
             ASSERT_TRUE(r);
             // 4 shifted by 20 is 4,194,304, so the body is at least 4 MiB.
             EXPECT_GE(r->body.size(), 4u << 20);
             EXPECT_EQ(CheckA(r), real) << "still a valid answer";
         }},
        {{{"fault", "close"}}, [](const httplib::Result& r) { EXPECT_FALSE(r); }},
        {{{"fault", "slow"}, {"delay_ms", 300}},
         [&](const httplib::Result& r) { EXPECT_EQ(CheckA(r), real); }},
        {{{"fault", "code_text"}},
         [&](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(parsed(r)["code"], "0");
             // The game's check has to take the text "0" for success just as it takes the number.
             EXPECT_EQ(CheckA(r), real);
         }},
        {{{"fault", "code_fail"}},
         [&](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->status, 200);
             EXPECT_NE(parsed(r)["code"], 0);
             EXPECT_FALSE(parsed(r).contains("data"));
         }},
        {{{"fault", "no_data"}},
         [&](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(parsed(r), Json({{"code", 0}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        // The case is const, so the path is added to a copy. It is written without its leading
        // slash, though the request below has one.
        Json fault = c.fault;
        fault["path"] = "biz/SyncIncome";
        QueueFault(fault);
        auto start = std::chrono::steady_clock::now();
        c.check(https->Post(path, body, "application/json"));
        if (c.fault["fault"] == "slow") {
            // Only the lower bound is checked, because a busy machine can make any answer later.
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
        }
        // The next answer of the same path is whole again, so the fault was used up by the request
        // before it. This also proves that the connection recovers after "close".
        EXPECT_EQ(SyncIncome(user), real) << "one fault, one answer";
    }

    // "count" damages that many answers; "*" any path.
    QueueFault({{"path", "*"}, {"fault", "status"}, {"count", 2}});
    int status = 0;
    // The fault names no status, so the answer is 500. This request and the next go to different
    // paths and use up the count of two; the third gets through.
    Post(*https, "/ballBiz/GetWithdrawLog", Json{{"phoneId", user}}.dump(), &status);
    EXPECT_EQ(status, 500);
    Post(*https, path, body, &status);
    EXPECT_EQ(status, 500);
    Post(*https, path, body, &status);
    EXPECT_EQ(status, 200);

    QueueFault({{"path", "biz/reward"}, {"fault", "garbage"}});
    auto listed = https->Get("/__faults");
    ASSERT_TRUE(listed);
    // The queue is listed as an object from path to the names of its waiting faults, in a list.
    EXPECT_EQ(Json::parse(listed->body)["data"], Json({{"biz/reward", {"garbage"}}}));
    https->Delete("/__faults");
    EXPECT_EQ(Json::parse(https->Get("/__faults")->body)["data"], Json::object());

    int bad = 0;
    Post(*https, "/__faults", Json{{"path", "*"}, {"fault", "melt"}}.dump(), &bad);
    // An unknown fault name is refused when it is queued, so a misspelt one cannot go unnoticed.
    EXPECT_EQ(bad, 400);
}

// A refusal stands in for the work; a damaged answer comes after it. A game test can tell
// "not paid" from "paid but the answer was lost".
TEST_F(DevserverProtocol, AStatusFaultPaysNothingButALostAnswerWasPaid) {
    QueueFault({{"path", "biz/reward"}, {"fault", "status"}});
    int status = 0;
    Post(*https, "/biz/reward", RewardBody(user, 1, Timestamp()), &status);
    EXPECT_EQ(status, 500);
    // The player is new to the server and the refused grant was its only one, so the cash has to
    // be exactly 0.
    EXPECT_EQ(Cash(user), 0);

    QueueFault({{"path", "biz/reward"}, {"fault", "close"}});
    EXPECT_FALSE(https->Post("/biz/reward", RewardBody(user, 2, Timestamp()), "application/json"));
    // Gate 1 was never paid, so all of this cash comes from gate 2, whose answer did not arrive.
    EXPECT_GT(Cash(user), 0);
}

TEST_F(DevserverProtocol, TheLogHasALinePerRequestAndNoSecret) {
    // Fixed here, because the same timestamp is needed twice: for the token looked for in the log
    // and for the request that carries it.
    int64_t t = Timestamp();
    std::string token = AESUtils::Encrypt(std::to_string(t), kDevKey);
    https->Post("/biz/report", RewardBody(user, 1, t), "application/json");
    Json auth = WeChatAuth(user);
    std::string access = auth["access_token"].get<std::string>();
    https->Get(("/wechat/sns/userinfo?access_token=" + access +
                "&openid=" + auth["openid"].get<std::string>()));
    SyncIncome(user);

    std::string log = server->Log();
    EXPECT_EQ(log.find(kDevKey), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
    EXPECT_EQ(log.find(access), std::string::npos);
    // Not even the parameter's name may appear, which means that the query is left out of the
    // logged path.
    EXPECT_EQ(log.find("access_token"), std::string::npos);
    for (const std::string& line : {"https POST /biz/report 200 user=" + user,
                                    "https POST /sim-sdk/wechat-auth 200 user=" + user,
                                    "https GET /wechat/sns/userinfo 200 user=" + user,
                                    "https POST /biz/SyncIncome 200 user=" + user}) {
        // The space after the player's name makes the match end there, so a line of a player whose
        // name merely begins the same does not count.
        EXPECT_NE(log.find(line + " "), std::string::npos) << line << "\n" << log;
    }
}

}  // namespace
}  // namespace pomora::test
