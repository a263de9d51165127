// The backend client against the real devserver, over HTTPS through its CA: every operation
// is understood, rewards pay once, and each damaged answer ends in the failure the game
// expects, while the frame loop never waits for the network.

#include <gtest/gtest.h>

#include "net/Api.h"
#include "net/ErrorInfo.h"
#include "net/Signin.h"
#include "net/UserInfo.h"
#include "state/CommonData.h"
#include "support/BackendFixture.h"

namespace pomora {
namespace {

using Action = std::function<void(const Result&)>;

// Gives every test one fixed player id and short ways to the client. What the devserver already
// holds for that player is not assumed: amounts are compared with ones read earlier in the same
// test, not with a set figure.
class ApiDevServerTest : public test::BackendFixture {
protected:
    ApiDevServerTest() { memory.SetString("_user_id", "player-api-1"); }
    Api& api() { return Api::GetInstance(); }
    // Reads the balance through the whole path of request, sealed answer and check. On failure it
    // records the message and returns a null Json, on which the caller's at() throws and so ends
    // the test.
    Json Income() {
        Result r = Await([&](Action a) { return api().SyncIncome(a); });
        EXPECT_FALSE(r.Exception()) << (r.Exception() ? r.Exception()->Msg() : "");
        return r.Exception() ? Json() : Json::parse(r.DataString());
    }
};

TEST_F(ApiDevServerTest, EveryOperationIsAnsweredInTheShapeTheGameReads) {
    Json income = Income();
    EXPECT_TRUE(income.at("Amount").is_string());
    EXPECT_TRUE(income.at("Income").is_string());

    Result records = Await([&](Action a) { return api().GetTransferRecord(a); });
    ASSERT_FALSE(records.Exception());
    EXPECT_TRUE(Json::parse(records.DataString()).is_array());

    Result signin = Await([&](Action a) { return api().getSgSignLog(a); });
    ASSERT_FALSE(signin.Exception());
    EXPECT_FALSE(signin.DataAs<Signin>().List.empty());

    Result options = Await([&](Action a) { return api().RewardExplainShuiguo(a); });
    ASSERT_FALSE(options.Exception());
    Json explain = Json::parse(options.DataString());
    EXPECT_TRUE(explain.at("withdrawConfigs").is_array());

    Result guest = Await([&](Action a) { return api().GetUserInfo(a); });
    EXPECT_FALSE(guest.Exception());

    // WeChat reports a refusal inside a normal answer, so the check lets it through and whoever
    // reads the data has to look for errcode.
    Result refused = Await([&](Action a) { return api().GetUserWeChatInfo("nope", "o-1", a); });
    ASSERT_FALSE(refused.Exception()) << "WeChat refuses with status 200";
    EXPECT_TRUE(Json::parse(refused.DataString()).contains("errcode"));
}

TEST_F(ApiDevServerTest, AReportedRewardPaysOnceAndTheBalanceShowsIt) {
    // The order matters: the balance is read before anything is reported, the grant must name the
    // amount the preview promised, and the new balance becomes the mark against which the repeated
    // grant is held.
    std::string before = Income().at("Amount").get<std::string>();
    Result preview = Await([&](Action a) { return api().report(a); });
    ASSERT_FALSE(preview.Exception());
    std::string amount = Json::parse(preview.DataString()).at("amount").get<std::string>();

    Result granted = Await([&](Action a) { return api().reward(a); });
    ASSERT_FALSE(granted.Exception());
    EXPECT_EQ(Json::parse(granted.DataString()).at("amount").get<std::string>(), amount);
    std::string after = Income().at("Amount").get<std::string>();
    EXPECT_NE(after, before);

    // The same reward number again pays nothing more.
    (void)Await([&](Action a) { return api().reward(a); });
    EXPECT_EQ(Income().at("Amount").get<std::string>(), after);
    CommonData::GetInstance().AddRewardTimes();
}

TEST_F(ApiDevServerTest, EveryDamagedAnswerEndsInTheFailureTheGameExpects) {
    // Each fault is tried on two operations with different checks. SyncIncome opens the sealed
    // data and tells 401 from 500; report takes the data as it comes and has one message for its
    // failures. Hence a wrong key or bad padding fails the first and passes the second, while a
    // status of 500 gives them different messages.
    struct Case {
        const char* name;
        Json fault;
        const char* checkA;  // SyncIncome: the failure's message, or nullptr for success
        const char* checkB;  // report
    };
    const Case cases[] = {
        {"status 500", {{"fault", "status"}, {"status", 500}}, "服务器错误", "网络请求失败"},
        {"status 401", {{"fault", "status"}, {"status", 401}}, "未授权", "网络请求失败"},
        {"code as text", {{"fault", "code_text"}}, nullptr, nullptr},
        {"code 1", {{"fault", "code_fail"}}, "网络请求失败", "网络请求失败"},
        {"no data", {{"fault", "no_data"}}, "网络请求失败", "网络请求失败"},
        {"truncated", {{"fault", "truncated"}}, "网络请求失败", "网络请求失败"},
        {"garbage", {{"fault", "garbage"}}, "网络请求失败", "网络请求失败"},
        {"nested 100000 deep", {{"fault", "deep"}}, "网络请求失败", "网络请求失败"},
        {"wrong key", {{"fault", "wrong_key"}}, "网络请求失败", nullptr},
        {"bad padding", {{"fault", "bad_padding"}}, "网络请求失败", nullptr},
        // A whole answer padded to several megabytes is still an answer.
        {"several megabytes", {{"fault", "huge"}}, nullptr, nullptr},
        {"closed mid-answer", {{"fault", "close"}}, "服务器错误", "网络请求失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fault("biz/SyncIncome", c.fault);
        Result a = Await([&](Action act) { return api().SyncIncome(act); });
        if (c.checkA == nullptr) {
            EXPECT_FALSE(a.Exception());
        } else {
            ASSERT_TRUE(a.Exception());
            EXPECT_EQ(a.Exception()->Msg(), c.checkA);
        }
        Fault("biz/report", c.fault);
        Result b = Await([&](Action act) { return api().report(act); });
        if (c.checkB == nullptr) {
            EXPECT_FALSE(b.Exception());
        } else {
            ASSERT_TRUE(b.Exception());
            EXPECT_EQ(b.Exception()->Msg(), c.checkB);
        }
    }
}

TEST_F(ApiDevServerTest, ASlowAnswerNeverHoldsAFrame) {
    Fault("biz/SyncIncome", {{"fault", "slow"}, {"delay_ms", 600}});
    // A loop blocked for the 600 ms would add hardly any frames. More than 100 in that time means
    // one at least every 6 ms on average, which leaves room for a slow machine.
    int64_t framesBefore = engine.FrameCount();
    Result r = Await([&](Action a) { return api().SyncIncome(a); });
    EXPECT_FALSE(r.Exception());
    // About 600 ms of waiting, one frame per millisecond at most: the loop kept turning.
    EXPECT_GT(engine.FrameCount() - framesBefore, 100);
}

TEST_F(ApiDevServerTest, NoAnswerAndAWrongKeyFailAsTheirChecksSay) {
    GameSettings closed = settings;
    closed.backendUrl = "https://127.0.0.1:1/";  // nothing listens there
    // The old context goes before the new one is built; a plain assignment would build the new one
    // while the old still lives. Memory is passed on, so the player id stays.
    context.reset();
    context = test::MakeContext(engine, memory, closed);
    Result a = Await([&](Action act) { return api().SyncIncome(act); });
    ASSERT_TRUE(a.Exception());
    // Compares the record itself, not its text, so the failure must be the shared one.
    EXPECT_EQ(a.Exception(), ErrorInfo::ServerError());
    Result b = Await([&](Action act) { return api().report(act); });
    ASSERT_TRUE(b.Exception());
    EXPECT_EQ(b.Exception(), ErrorInfo::RequestFailure());

    GameSettings wrongKey = settings;
    // Sixteen bytes, so encryption accepts the key and the request goes out; only the backend can
    // find it wrong.
    wrongKey.payloadKey = "not-the-dev-key!";
    context.reset();
    context = test::MakeContext(engine, memory, wrongKey);
    Result sealed = Await([&](Action act) { return api().SyncIncome(act); });
    ASSERT_TRUE(sealed.Exception());
    EXPECT_EQ(sealed.Exception(), ErrorInfo::Unauthorized()) << "the backend cannot open it";
    // The body of report is plain, but its token is the timestamp encrypted under this key, so the
    // backend refuses it too.
    Result token = Await([&](Action act) { return api().report(act); });
    ASSERT_TRUE(token.Exception()) << "a token under another key is refused";
}

}  // namespace
}  // namespace pomora
