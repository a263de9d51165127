// The red-envelope dialogs against the real devserver: a bubble's preview, its video paying
// the granted cash into the backend's balance, the bubble hidden once the popup goes, what a
// failed preview or grant leaves, the closed envelope leading to the jackpot that reports and
// then grants on its own, and every reward button paying once however fast it is tapped.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "dialogs/DialogCashRedEnvelope.h"
#include "dialogs/DialogRedEnvelopeBubbles.h"
#include "dialogs/DialogSuperJackpot.h"
#include "platform/Widgets.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "support/OnlineGameFixture.h"

namespace pomora {
namespace {

constexpr const char* kBubble = "RedEnvelopeBubbles.gmButtonRedEnvelopeBubbles1";

// The using-declarations make the inherited names public. A lambda in a test body belongs to that
// test's generated subclass, and C++ lets it reach a protected member only through its own type,
// not through a plain RedEnvelopeDialogsTest&.
class RedEnvelopeDialogsTest : public test::OnlineGameFixture {
public:
    // The cases below are tables of lambdas that drive the game through the fixture.
    using GameFixture::Tap;
    using GameFixture::Widget;
    using OnlineGameFixture::Click;
    using OnlineGameFixture::closes;
    using OnlineGameFixture::Get;
    using OnlineGameFixture::Settle;
    using OnlineGameFixture::VideosAsked;

    // The balances heard once and the first bubble up.
    void Start() {
        StartOnline(Finished(), 10.5);
        // A fatal assertion needs a function returning void and leaves only that function, so a
        // failure here ends Start, not the test that called it.
        ASSERT_TRUE(Visible(kBubble));
    }
};

TEST_F(RedEnvelopeDialogsTest, ABubblePaysTheGrantAfterItsVideoAndGoesWhenThePopupDoes) {
    Start();
    // Both baselines are taken before the tap. The backend chooses the amounts, so the test can
    // check only differences against what was logged.
    int64_t cash = CashCents();
    int32_t rewards = Data().GetRewardTimes();
    Tap(kBubble);
    EXPECT_EQ(Front(), "DialogRedEnvelopeBubbles");
    Settle();
    EXPECT_EQ(Paths(), std::vector<std::string>{"biz/report"});
    // Preview and grant are separate answers, logged under separate prefixes: "data:" for this
    // one, "reward data:" for the grant read further down.
    EXPECT_EQ(TextOf("DialogRedEnvelopeBubbles.gmTextRewardValue"),
              LoggedMember("data:", "amount") + "元")
        << "the preview is the backend's text as it came";

    Tap("DialogRedEnvelopeBubbles.gmButtonDoubleReceive");
    Settle();
    // Paths gives what was requested since the last look, so the preview's report is not listed
    // again. The order matters: the balance is asked for only after the grant.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"biz/reward", "biz/SyncIncome"}));
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
    EXPECT_EQ(Front(), "DialogReward2");
    EXPECT_FALSE(Visible("DialogRedEnvelopeBubbles.gmButtonDoubleReceive"));
    std::string granted = LoggedMember("reward data:", "amount");
    std::string income = LoggedMember("AdListenerImpl_OnClose:", "CurrentIncome");
    EXPECT_EQ(Popup(), std::make_pair("+" + granted + "元", "+" + income + "元"))
        << "the granted cash (which may differ from the preview) and the video's ingots";
    EXPECT_EQ(CashCents(), cash + Cents(granted)) << "the backend's balance moved, and we heard";

    // Hiding the bubble is the job of the callback passed to the dialog, and it runs when the
    // popup is received, not when the grant arrives.
    EXPECT_TRUE(Widget(kBubble).ActiveSelf()) << "the bubble waits for the popup";
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_FALSE(Widget(kBubble).ActiveSelf());
    EXPECT_FALSE(Front().has_value());
}

// The preview is the backend's text with the yuan sign, however the backend wrote it; the
// ordinary receive changes nothing.
TEST_F(RedEnvelopeDialogsTest, ThePreviewIsTheBackendsTextAsItCame) {
    // Only the preview gets a canned answer; for any other URL the handler returns nullopt and so
    // supplies none.
    http.SetHandler([](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (r.url.find("biz/report") == std::string::npos) return std::nullopt;
        return HttpResponse{200, R"({"code":0,"data":{"amount":"0.3"}})", ""};
    });
    Launch(Finished(), RunMode::Editor);
    Get<DialogRedEnvelopeBubbles>().Show([] {});
    host->Frames(2);
    // An amount such as 0.3 shows the difference: parsing it and printing two decimals would give
    // 0.30元, while passing the text through keeps 0.3元.
    EXPECT_EQ(TextOf("DialogRedEnvelopeBubbles.gmTextRewardValue"), "0.3元");
    (void)Dump();
    int32_t rewards = Data().GetRewardTimes();
    Tap("DialogRedEnvelopeBubbles.gmButtonOrdinaryReceive");
    host->Frames(2);
    EXPECT_EQ(Front(), "DialogRedEnvelopeBubbles");
    EXPECT_EQ(VideosAsked(), 0);
    // Only the grant is ruled out here, not all traffic, so an unrelated request does not fail the
    // test.
    for (const std::string& path : Paths())
        EXPECT_NE(path, "biz/reward");
    EXPECT_EQ(Data().GetRewardTimes(), rewards);
}

TEST_F(RedEnvelopeDialogsTest, AFailedPreviewIsAToastAndAFailedGrantCountsButClosesNothing) {
    Start();
    auto& dialog = Get<DialogRedEnvelopeBubbles>();
    dialog.Show([] {});
    Settle();
    // This first, successful preview leaves a known text on the label, which the failed one below
    // must not change.
    std::string previewed = TextOf("DialogRedEnvelopeBubbles.gmTextRewardValue");
    Tap("DialogRedEnvelopeBubbles.gmButtonClose");
    (void)host->TakeToasts();
    backend->Fault("biz/report", {{"fault", "code_fail"}});
    dialog.Show([] {});
    Settle();
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"网络请求失败"});
    // The bubble dialog keeps its old text when a preview fails; the jackpot, in the last test of
    // its own, shows an empty one instead.
    EXPECT_EQ(TextOf("DialogRedEnvelopeBubbles.gmTextRewardValue"), previewed);
    Tap("DialogRedEnvelopeBubbles.gmButtonClose");

    // The bubble's own showing, and a grant that fails: counted and refreshed, nothing shown,
    // the bubble stays for another try.
    int64_t cash = CashCents();
    int32_t rewards = Data().GetRewardTimes();
    backend->Fault("biz/reward", {{"fault", "status"}, {"status", 500}});
    Tap(kBubble);
    Settle();
    (void)Paths();
    Tap("DialogRedEnvelopeBubbles.gmButtonDoubleReceive");
    Settle();
    // The balance is asked for again even after a failed grant, so the unchanged cash below is a
    // fresh answer and not just an old label.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"biz/reward", "biz/SyncIncome"}));
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
    EXPECT_FALSE(Front().has_value()) << "no popup";
    // The dialog has gone, yet its callback has not run: that callback is what would have hidden
    // the bubble.
    EXPECT_TRUE(Widget(kBubble).ActiveSelf());
    EXPECT_EQ(CashCents(), cash);

    // Closed without a reward, the bubble goes as the home screen's callback says.
    Tap(kBubble);
    Tap("DialogRedEnvelopeBubbles.gmButtonClose");
    EXPECT_FALSE(Widget(kBubble).ActiveSelf());
}

TEST_F(RedEnvelopeDialogsTest, TheCashEnvelopeLeadsToTheJackpotWhichReportsThenGrantsUntapped) {
    Start();
    int64_t cash = CashCents();
    int32_t rewards = Data().GetRewardTimes();
    // Counts runs of the callback given to the envelope. It has to survive the change to the
    // jackpot and run only when that one is left.
    int closed = 0;
    (void)Paths();
    Get<DialogCashRedEnvelope>().Show([&closed] { ++closed; });
    EXPECT_EQ(Front(), "DialogCashRedEnvelope");
    Json dump = Dump();
    // Looked at before the tap, because the jackpot that follows does place an advertisement.
    EXPECT_TRUE(dump["sdk"].empty()) << "no interstitial check, no native advertisement";
    (void)host->TakeSounds();
    Tap("DialogCashRedEnvelope.gmButtonOpen");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(Front(), "DialogSuperJackpot");
    EXPECT_FALSE(Visible("DialogCashRedEnvelope.gmButtonOpen"));
    bool placed = false;
    dump = Dump();
    for (const auto& call : dump["sdk"]) {
        if (call["op"] != "showAd") continue;
        // The advertisement's parameters are a JSON text inside the JSON dump, hence the second
        // parse. One match is enough; other advertisements are allowed.
        Json params = Json::parse(call["args"][0].get<std::string>());
        placed = placed || params.value("page_name", "") == "DialogSuperJackpot";
    }
    EXPECT_TRUE(placed) << "the jackpot places its advertisement";

    Settle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"biz/report", "biz/reward", "biz/SyncIncome"}))
        << "the preview, then at once the grant, with no tap";
    EXPECT_EQ(TextOf("DialogSuperJackpot.gmTextAmount"), LoggedMember("data:", "amount") + "元");
    // Already counted while the jackpot is still up, before its receive button is touched.
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
    EXPECT_EQ(CashCents(), cash + Cents(LoggedMember("reward data:", "amount")));
    EXPECT_EQ(closed, 0);
    Tap("DialogSuperJackpot.gmButtonReceive");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Front().has_value());
    Settle();
    // Receiving sends no second grant; it only asks for the balance again.
    EXPECT_EQ(Paths(), std::vector<std::string>{"biz/SyncIncome"}) << "receive hears again";

    // A failed preview pays nothing.
    backend->Fault("biz/report", {{"fault", "status"}, {"status", 500}});
    Get<DialogSuperJackpot>().Show([] {});
    Settle();
    EXPECT_EQ(Paths(), std::vector<std::string>{"biz/report"});
    // Still the one grant from the first jackpot: the grant follows a successful preview, so
    // without one there is no request and no count.
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
    EXPECT_EQ(TextOf("DialogSuperJackpot.gmTextAmount"), "") << "not the last jackpot's amount";
}

// Two taps that both land before the first has taken the dialog away.
TEST_F(RedEnvelopeDialogsTest, EachRewardButtonPaysOnceUnderADoubleTap) {
    // Each case plays its taps, then the loop compares the grants requested and the runs of the
    // counting callback with these two numbers.
    struct Case {
        const char* name;
        std::function<void(RedEnvelopeDialogsTest&)> play;
        int32_t grants;
        int closes;
    };
    const Case cases[] = {
        {"the bubble's double receive",
         [](RedEnvelopeDialogsTest& t) {
             t.Tap(kBubble);
             t.Settle();
             (void)t.VideosAsked();
             t.Tap("DialogRedEnvelopeBubbles.gmButtonDoubleReceive");
             t.Tap("DialogRedEnvelopeBubbles.gmButtonDoubleReceive");
             // Counted before settling: two taps have asked for one video. This case expects no
             // closes because the bubble uses the home screen's callback, not the counting one.
             EXPECT_EQ(t.VideosAsked(), 1);
             t.Settle();
             t.Tap("DialogReward2.gmButtonReceiver");
             EXPECT_FALSE(t.Widget(kBubble).ActiveSelf());
         },
         1, 0},
        {"the envelope's open",
         [](RedEnvelopeDialogsTest& t) {
             t.Get<DialogCashRedEnvelope>().Show([&t] { ++t.closes; });
             // The jackpot grants by itself when shown, so an envelope that opened it twice would
             // pay twice.
             t.Click("DialogCashRedEnvelope.gmButtonOpen");
             t.Click("DialogCashRedEnvelope.gmButtonOpen");
             t.Settle();
             t.Tap("DialogSuperJackpot.gmButtonClose");
         },
         1, 1},
        {"the jackpot's receive",
         [](RedEnvelopeDialogsTest& t) {
             t.Get<DialogSuperJackpot>().Show([&t] { ++t.closes; });
             t.Settle();
             // The grant was made while settling, so these three clicks must add none, and
             // together they run the callback once.
             t.Click("DialogSuperJackpot.gmButtonReceive");
             t.Click("DialogSuperJackpot.gmButtonReceive");
             t.Click("DialogSuperJackpot.gmButtonClose");
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        // The fixture lives through all the cases, so the count starts again for each.
        closes = 0;
        int64_t cash = CashCents();
        int32_t rewards = Data().GetRewardTimes();
        c.play(*this);
        // Settling once more lets a late second grant arrive before the counting. With 3 rewards
        // at the start, one payment gives 4 and a double one would give 5.
        Settle();
        int grants = 0;
        for (const std::string& path : Paths())
            grants += path == "biz/reward";
        EXPECT_EQ(grants, c.grants);
        EXPECT_EQ(Data().GetRewardTimes(), rewards + c.grants);
        EXPECT_EQ(CashCents(), cash + Cents(LoggedMember("reward data:", "amount")));
        EXPECT_EQ(closes, c.closes);
        EXPECT_FALSE(Front().has_value());
        // The game is dropped before the next case starts its own.
        host.reset();
    }
}

}  // namespace
}  // namespace pomora
