// What a merge pays beyond the new fruit, against the real devserver and the simulated SDK:
// the schedule over a player's first 200 merges (the cash envelope, the backend's envelopes
// with their toast and flight, the coin videos and their stored 12-or-15 turn across a
// restart), the report and reward bodies as the devserver took them, what a failed preview or
// grant leaves, and the video's ingots reaching the balance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "board/RedEnvelopeFlightAnim.h"
#include "board/SyntheticArea.h"
#include "net/AESUtils.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "state/UnitSizeUtils.h"
#include "support/OnlineGameFixture.h"

namespace pomora {
namespace {

class SyntheticAreaRewardsTest : public test::OnlineGameFixture {
protected:
    // A player whose next merges reach no new level (level 6 reached, two level-1 fruits
    // ready), on the phone against this test's devserver, the store in `dir`.
    static Prefs Player(int32_t mergesSoFar) {
        Prefs prefs = WithCoins(0, WithBoard({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        prefs["_current_level"] = 6;
        prefs["_SynthesisTimes"] = mergesSoFar;
        return prefs;
    }
    void Start(Prefs prefs) {
        HeadlessOptions o = OnlineOptions(std::move(prefs));
        o.dataDir = dir.Path();
        StartWith(std::move(o), 1.5);
    }

    // The toasts shown since the last look (the dump takes them too).
    std::vector<std::string> Toasts() {
        (void)Dump();
        return std::exchange(_toasts, {});
    }
    void Looked(const Json& dump) override {
        for (const auto& toast : dump["toasts"])
            _toasts.push_back(toast.get<std::string>());
    }
    // The bodies a backend path received, as the devserver took them.
    std::vector<std::string> Received(const std::string& path) {
        auto answer = backend->server->Https()->Get("/__received?path=" + path);
        EXPECT_TRUE(answer && answer->status == 200);
        return Json::parse(answer->body)["data"].get<std::vector<std::string>>();
    }
    int64_t Shown(const std::string& text) {
        return Cents(TextOf(text).substr(0, TextOf(text).size() - std::string("元").size()));
    }
    bool Flying() { return Board().scriptRedEnvelopeFlightAnim->GetNode().ActiveSelf(); }

private:
    std::vector<std::string> _toasts;
};

// A new player's merges 1 to 200, none reaching a new level, with a restart after the 100th.
// Each row is a merge that paid something: E the cash red envelope (and nothing else), R the
// backend's preview, G its grant shown as a toast and a flight, V the coin video. The 12-or-15
// turn of merges 76 to 156 is stored: after the 96th the next video is due at a multiple of
// 15, so a game that forgot the turn over the restart would show the 108th instead of the 105th.
TEST_F(SyntheticAreaRewardsTest, TheFirstTwoHundredMergesPayOnTheirScheduleAcrossARestart) {
    std::vector<std::string> expected;
    for (int n = 1; n <= 200; ++n) {
        std::string row;
        if (n == 3) row = "E";
        if (n % 3 == 0 && n != 3) row = "RG";
        bool video = n <= 75 || n > 156 ? n % 15 == 0 : false;
        for (int v : {84, 90, 96, 105, 108, 120, 132, 135, 144, 150, 156})
            video = video || n == v;
        if (video && n != 3) row += "V";
        if (!row.empty()) expected.push_back(std::to_string(n) + " " + row);
    }

    Start(Player(0));
    std::vector<std::string> rows;
    for (int n = 1; n <= 200; ++n) {
        SCOPED_TRACE(n);
        if (n == 101) {
            EXPECT_FALSE(Data().Get12()) << "the 96th merge's video turned it";
            host.reset();
            Start({});  // the same store file, nothing written over it
        }
        int32_t rewards = Data().GetRewardTimes();
        (void)Toasts();
        MergeTwoOnes();
        std::string row;
        if (Front() == "DialogCashRedEnvelope") {
            row += "E";
            Tap("DialogCashRedEnvelope.gmButtonOpen");  // the jackpot behind it pays on its own
            Settle();
            Tap("DialogSuperJackpot.gmButtonReceive");
            Settle();
            (void)Paths();
        }
        std::vector<std::string> paths = Paths();
        if (std::count(paths.begin(), paths.end(), "biz/report") == 1) row += "R";
        auto toasts = Toasts();
        if (std::count(paths.begin(), paths.end(), "biz/reward") == 1 && Flying() &&
            toasts ==
                std::vector<std::string>{"+" + LoggedMember("reward data:", "amount") + "元"}) {
            row += "G";
            EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
            EXPECT_EQ(paths.back(), "biz/SyncIncome") << "the balance heard after the grant";
        }
        int videos = VideosAsked();
        if (videos == 1 && Front() == "DialogReward2") {
            row += "V";
            if (n == 15) {
                // The next twelve purchases from the first: 105 + 105 + 110 + ... + 171.
                EXPECT_EQ(Widget("DialogReward2.gmCI").Child(1)->GetText()->GetText(),
                          "+" + UnitSizeUtils::GetUnit(1598));
                EXPECT_EQ(Widget("DialogReward2.gmCI").Child(3)->GetText()->GetText(),
                          "+" + LoggedMember("AdListenerImpl_OnClose:", "CurrentIncome") + "元");
                EXPECT_GE(Data().GetCoin(), 1598);
            }
            Tap("DialogReward2.gmButtonReceiver");
        }
        EXPECT_FALSE(Front().has_value());
        if (!row.empty()) rows.push_back(std::to_string(n) + " " + row);
        host->Advance(1.0);  // the flight lands before the next merge
        ASSERT_FALSE(Flying());
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(Data().GetSynthesisTimes(), 200);
}

// The preview and the grant carry the members of the backend protocol in its order, in the
// indented form, with the player, the reward count as the gate and the timestamp's token.
TEST_F(SyntheticAreaRewardsTest, TheDevserverReceivesTheReportAndRewardBodiesOfTheProtocol) {
    Start(Player(5));
    int32_t gate = Data().GetRewardTimes();
    MergeTwoOnes();  // the 6th
    auto reports = Received("biz/report");
    auto grants = Received("biz/reward");
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(grants.size(), 1u);
    const std::string userId = Data().getUserId().value_or("");
    ASSERT_FALSE(userId.empty());
    struct Case {
        std::string body;
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {reports[0],
         {"ab", "mobileInfo", "flag", "timestamp", "token", "phoneId", "ts", "gateNumber",
          "questionId", "openTag"}},
        {grants[0],
         {"ab", "mobileInfo", "flag", "timestamp", "token", "gateNumber", "questionId", "phoneId",
          "openTag", "rewardType"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Json body = Json::parse(c.body);
        std::vector<std::string> members;
        for (const auto& [name, value] : body.items())
            members.push_back(name);
        EXPECT_EQ(members, c.members);
        EXPECT_EQ(body.dump(2), c.body) << "the writer's indented form";
        EXPECT_EQ(body["phoneId"], userId);
        EXPECT_EQ(body["gateNumber"], gate) << "the grant counts after its answer";
        EXPECT_EQ(body["questionId"], gate);
        EXPECT_EQ(body["openTag"], 0);
        if (body.contains("rewardType")) {
            EXPECT_EQ(body["rewardType"], 0);
        }
        ASSERT_TRUE(body["timestamp"].is_number_integer());
        EXPECT_EQ(body["token"], AESUtils::Encrypt(std::to_string(body["timestamp"].get<int64_t>()),
                                                   test::kDevKey));
        EXPECT_EQ(body["flag"], "285");
        ASSERT_TRUE(body["mobileInfo"].is_string()) << "a JSON text, not an object";
        EXPECT_TRUE(Json::parse(body["mobileInfo"].get<std::string>()).is_object());
        EXPECT_TRUE(body["ab"].is_string());
        if (body.contains("ts")) {
            EXPECT_TRUE(body["ts"].is_number_integer());
        }
    }
    EXPECT_EQ(Data().GetRewardTimes(), gate + 1);
}

// Two envelopes asked for in one frame carry one timestamp and so one token, for two gates
// (a grant's count came in between): the devserver previews both, and each goes on to its
// grant. (Which gates the grants name depends on whether the first grant's answer is counted
// before the second grant goes out; a gate pays once either way.)
TEST_F(SyntheticAreaRewardsTest, TwoEnvelopesOfOneMillisecondForTwoGatesAreBothPreviewed) {
    Start(Player(0));
    int64_t cash = Shown("CashBalances.gmTextRedEnvelope");
    int32_t rewards = Data().GetRewardTimes();
    Vec3 at = Board().Slots().at(1)->Position();
    Board().StartRoutine(Board().Report(at));
    Data().AddRewardTimes();
    Board().StartRoutine(Board().Report(at));
    Settle();
    auto reports = Received("biz/report");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(Json::parse(reports[0])["token"], Json::parse(reports[1])["token"]);
    EXPECT_EQ(Json::parse(reports[0])["gateNumber"], rewards);
    EXPECT_EQ(Json::parse(reports[1])["gateNumber"], rewards + 1);
    auto grants = Received("biz/reward");
    ASSERT_EQ(grants.size(), 2u) << "each preview answered, so each asked for its grant";
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 3);
    host->Advance(5.0);
    Settle();
    EXPECT_GT(Shown("CashBalances.gmTextRedEnvelope"), cash);
}

// A refused preview ends the envelope; a refused grant is still counted and the balances are
// asked for again, but nothing is shown and nothing flies.
TEST_F(SyntheticAreaRewardsTest, AFailedGrantStillCountsAndRefreshesAndShowsNothing) {
    Start(Player(5));
    int64_t cash = Shown("CashBalances.gmTextRedEnvelope");
    int32_t rewards = Data().GetRewardTimes();
    backend->Fault("biz/report", {{"fault", "status"}, {"status", 500}});
    MergeTwoOnes();  // the 6th
    EXPECT_EQ(Paths(), std::vector<std::string>{"biz/report"});
    EXPECT_EQ(Data().GetRewardTimes(), rewards);

    backend->Fault("biz/reward", {{"fault", "status"}, {"status", 500}});
    for (int i = 0; i < 3; ++i)
        MergeTwoOnes();  // the 9th asks again
    EXPECT_EQ(Paths(), (std::vector<std::string>{"biz/report", "biz/reward", "biz/SyncIncome"}));
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1) << "counted though it failed";
    EXPECT_TRUE(Toasts().empty());
    EXPECT_FALSE(Flying());
    EXPECT_EQ(Shown("CashBalances.gmTextRedEnvelope"), cash) << "the backend paid nothing";

    for (int i = 0; i < 3; ++i)
        MergeTwoOnes();  // the 12th: the next gate pays
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 2);
    EXPECT_EQ(Shown("CashBalances.gmTextRedEnvelope"),
              cash + Cents(LoggedMember("reward data:", "amount")));
}

// The coin video's ingots are the network's to pay: the popup shows what the SDK reported, and
// the next balance sync shows them in the ingots. A video the SDK reports closed twice pays
// its coins and its ingots once.
TEST_F(SyntheticAreaRewardsTest, TheVideosIngotsReachTheBalanceOnceThoughItClosesTwice) {
    Start(Player(14));
    host->Advance(5.0);
    Settle();
    int64_t ingots = Shown("CashBalances.gmTextIngots");
    int64_t coins = Data().GetCoin();
    backend->Fault("biz/report", {{"fault", "status"}, {"status", 500}});  // no grant's ingots
    SdkClient::GetInstance().Simulated()->SetNextAd(SimulatedSdk::AdEnd::CloseTwice);
    MergeTwoOnes();  // the 15th
    ASSERT_EQ(Front(), "DialogReward2");
    std::string income = LoggedMember("AdListenerImpl_OnClose:", "CurrentIncome");
    EXPECT_EQ(Widget("DialogReward2.gmCI").Child(3)->GetText()->GetText(), "+" + income + "元");
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_FALSE(Front().has_value()) << "the second close opened no second popup";
    auto lines = host->GetLog().Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "当前购买次数:0"), 1) << "paid once";
    EXPECT_GE(Data().GetCoin() - coins, 1598);
    EXPECT_LT(Data().GetCoin() - coins, 2 * 1598);
    host->Advance(5.0);  // the next balance sync
    Settle();
    EXPECT_EQ(Shown("CashBalances.gmTextIngots"), ingots + Cents(income));
}

// A merge that reaches a new level runs no reward step: the third merge announces the level
// and the cash red envelope of the third merge never comes.
TEST_F(SyntheticAreaRewardsTest, AThirdMergeThatReachesANewLevelOpensNoEnvelope) {
    Prefs prefs = Player(2);
    prefs["_current_level"] = 1;
    Start(prefs);
    MergeTwoOnes();
    EXPECT_EQ(Data().GetSynthesisTimes(), 3);
    EXPECT_EQ(Front(), "DialogNewItemUnlock");
    EXPECT_FALSE(Visible("DialogCashRedEnvelope.gmButtonOpen"));
    EXPECT_TRUE(Paths().empty());
}

// The flight: one envelope launched every _sleep seconds from the merge, each hidden as it
// lands on the balance, the group gone once the last was launched.
TEST_F(SyntheticAreaRewardsTest, TheFlightLaunchesItsEnvelopesInTurnAndGoesAfterTheLast) {
    Start(Player(0));
    RedEnvelopeFlightAnim& flight = *Board().scriptRedEnvelopeFlightAnim;
    Node& group = flight.GetNode();
    Vec3 start = Board().Slots().at(1)->Position();
    Vec3 end = Board().gmRedEnvelopeFlightAnimEnd->Position();
    flight.Play(start, end);
    auto launched = [&] {
        size_t n = 0;
        for (size_t i = 0; i < group.ChildCount(); ++i)
            n += group.Child(i)->ActiveSelf();
        return n;
    };
    ASSERT_GE(group.ChildCount(), 5u);
    EXPECT_TRUE(group.ActiveSelf());
    EXPECT_EQ(launched(), 1u);
    // The driver sees the flight and its landing point.
    Json nodes = host->Hierarchy(group);
    ASSERT_EQ(nodes.size(), 1 + group.ChildCount());
    EXPECT_TRUE(nodes[1]["visible"]) << nodes[1].dump();
    EXPECT_TRUE(host->Dump()["widgets"]["SyntheticArea.gmRedEnvelopeFlightAnimEnd"]["visible"]);
    host->Advance(0.25);
    EXPECT_EQ(launched(), 3u) << "at 0, 0.1 and 0.2 s";
    host->Advance(0.1 * static_cast<double>(group.ChildCount()) - 0.25 + 0.02);
    EXPECT_FALSE(group.ActiveSelf()) << "gone once the last was launched";
}

}  // namespace
}  // namespace pomora
