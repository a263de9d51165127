// The visitors' reward dialogs against the real devserver and the simulated SDK: the chest and
// the rabbit pay the backend's cash after a video and go with the popup, the turtle pays coins
// on the phone; what a failed preview, a failed grant or a failed video leaves; the chest's
// openings of the day; and every reward button paying once however fast it is tapped.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "app/Visitors.h"
#include "dialogs/DialogMrTurtle.h"
#include "platform/Widgets.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "state/UnitSizeUtils.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"

namespace pomora {
namespace {

constexpr const char* kChest = "TreasureChest.gmButton";
constexpr const char* kRabbit = "Rabbit.gmButton";
constexpr const char* kTurtle = "Turtle.gmButton";

class VisitorDialogsTest : public test::GameFixture {
public:
    using GameFixture::Data;
    using GameFixture::Front;
    using GameFixture::host;
    using GameFixture::Tap;
    using GameFixture::TextOf;
    using GameFixture::Visible;
    using GameFixture::Widget;

    ~VisitorDialogsTest() override { host.reset(); }  // its connections go first

    // A logged-in player on the phone against a devserver of this test's own, the balances
    // heard once; the visitors come when the test sends them.
    void Start(Prefs prefs = Finished()) {
        backend = std::make_unique<test::LocalBackend>();
        HeadlessOptions o = Options(RunMode::Device);
        o.http = nullptr;
        backend->Apply(o.settings);
        o.prefs = std::move(prefs);
        LaunchWith(std::move(o));
        host->World().Find<Visitors>()->CancelAllInvokes();
        host->Advance(1.5);
        Settle();
        (void)Paths();
        (void)host->TakeToasts();
        (void)host->TakeSounds();
    }
    void Settle() { ASSERT_TRUE(host->Settle(10)); }
    // Sends a visitor out and lets it come to rest where the player can tap it.
    void Come(const std::string& visitor) {
        Visitors& visitors = *host->World().Find<Visitors>();
        if (visitor == kChest) visitors.PlayTreasureChest();
        if (visitor == kRabbit) visitors.PlayRabbit();
        if (visitor == kTurtle) visitors.PlayTurtle();
        host->Advance(13);  // the chest's whole path
        ASSERT_TRUE(Visible(visitor));
        Settle();
        (void)Paths();  // the balance syncs meanwhile
    }
    bool Here(const std::string& visitor) { return Widget(visitor).ActiveInHierarchy(); }

    // The backend paths the game asked since the last look ("biz/report", ...).
    std::vector<std::string> Paths() {
        (void)Dump();
        return std::exchange(_paths, {});
    }
    int Grants() {
        int n = 0;
        for (const std::string& path : Paths())
            n += path == "biz/reward";
        return n;
    }
    Json Dump() {
        Json dump = host->Dump();
        for (const auto& request : dump["http"]) {
            std::string url = request["url"];
            _paths.push_back(url.substr(url.find("biz/")));
        }
        for (const auto& call : dump["sdk"]) {
            if (call["op"] != "showAd") continue;
            _videos += Json::parse(call["args"][0].get<std::string>()).value("ad_type", "") ==
                       "REWARDED_VIDEO";
        }
        return dump;
    }
    // Rewarded videos asked of the SDK since the last look.
    int VideosAsked() {
        (void)Dump();
        return std::exchange(_videos, 0);
    }
    // The member of the JSON that the last log line beginning with `prefix` carries.
    std::string Logged(const std::string& prefix, const char* member) {
        std::string found;
        for (const auto& line : host->GetLog().Lines())
            if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
        EXPECT_FALSE(found.empty()) << "nothing logged as " << prefix;
        return Json::parse(found, nullptr, false).value(member, "");
    }
    int64_t CashCents() {
        std::string shown = TextOf("CashBalances.gmTextRedEnvelope");
        return Cents(shown.substr(0, shown.size() - std::string("元").size()));
    }
    static int64_t Cents(const std::string& yuan) { return std::llround(std::stod(yuan) * 100); }
    // The two amounts of the popup's group `group` ("gmRI", "gmCI").
    std::pair<std::string, std::string> Popup(const std::string& group) {
        Node& node = Widget("DialogReward2." + group);
        EXPECT_TRUE(node.ActiveSelf());
        return {node.Child(1)->GetText()->GetText(), node.Child(3)->GetText()->GetText()};
    }
    // A click that lands whether or not the button is still on the screen: the second of two
    // taps that both arrived before the first took the dialog away.
    void Click(const std::string& button) { Widget(button).GetButton()->Click(); }
    SimulatedSdk& Sdk() { return *SdkClient::GetInstance().Simulated(); }

    std::unique_ptr<test::LocalBackend> backend;

private:
    std::vector<std::string> _paths;
    int _videos = 0;
};

// The chest and the rabbit: one cash red envelope from the backend per video.
struct CashVisitor {
    const char* visitor;
    const char* dialog;
    const char* video;  // the button that asks for the video
    bool clicksOnVideo;
};
const CashVisitor kCashVisitors[] = {
    {kChest, "DialogGetTreasureChest", "DialogGetTreasureChest.gmButtonReceive", false},
    {kRabbit, "DialogMissRabbit", "DialogMissRabbit.gmButtonDoubleReceive", true},
};

TEST_F(VisitorDialogsTest, TheChestAndTheRabbitPayTheGrantAfterAVideoAndGoWithThePopup) {
    for (const CashVisitor& c : kCashVisitors) {
        SCOPED_TRACE(c.visitor);
        Start();
        Come(c.visitor);
        int64_t cash = CashCents();
        int32_t rewards = Data().GetRewardTimes();
        Tap(c.visitor);
        EXPECT_EQ(Front(), c.dialog);
        Settle();
        EXPECT_EQ(Paths(), std::vector<std::string>{"biz/report"});
        if (c.visitor == kChest) {
            EXPECT_EQ(TextOf("DialogGetTreasureChest.gmTextTimes"), "今日剩余次数:30");
        }
        (void)host->TakeSounds();

        Tap(c.video);
        EXPECT_EQ(host->TakeSounds(),
                  c.clicksOnVideo ? std::vector<std::string>{"CLICK"} : std::vector<std::string>{});
        Settle();
        EXPECT_EQ(Paths(), (std::vector<std::string>{"biz/reward", "biz/SyncIncome"}));
        EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
        if (c.visitor == kChest) {
            EXPECT_EQ(Data().GetTreasureChestTimes(), 29);
        }
        EXPECT_EQ(Front(), "DialogReward2");
        EXPECT_FALSE(Visible(c.video));
        std::string granted = Logged("reward data:", "amount");
        std::string income = Logged("AdListenerImpl_OnClose:", "CurrentIncome");
        EXPECT_EQ(Popup("gmRI"), std::make_pair("+" + granted + "元", "+" + income + "元"));
        EXPECT_EQ(CashCents(), cash + Cents(granted)) << "the backend's balance moved";

        EXPECT_TRUE(Here(c.visitor)) << "the visitor waits for the popup";
        Tap("DialogReward2.gmButtonReceiver");
        EXPECT_FALSE(Here(c.visitor));
        EXPECT_FALSE(Front().has_value());
        host.reset();
    }
}

// A failed preview: the chest says so, the rabbit stays silent, and the video still pays. A
// failed grant counts and refreshes, shows nothing, and leaves the visitor for another try;
// the chest's opening is spent.
TEST_F(VisitorDialogsTest, AFailedPreviewOrGrantOfTheChestAndTheRabbit) {
    for (const CashVisitor& c : kCashVisitors) {
        SCOPED_TRACE(c.visitor);
        Start();
        Come(c.visitor);
        backend->Fault("biz/report", {{"fault", "code_fail"}});
        Tap(c.visitor);
        Settle();
        EXPECT_EQ(host->TakeToasts(), c.visitor == kChest ? std::vector<std::string>{"网络请求失败"}
                                                          : std::vector<std::string>{});
        EXPECT_EQ(Front(), c.dialog);

        int64_t cash = CashCents();
        int32_t rewards = Data().GetRewardTimes();
        backend->Fault("biz/reward", {{"fault", "status"}, {"status", 500}});
        (void)Paths();
        Tap(c.video);
        Settle();
        EXPECT_EQ(Paths(), (std::vector<std::string>{"biz/reward", "biz/SyncIncome"}));
        EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
        if (c.visitor == kChest) {
            EXPECT_EQ(Data().GetTreasureChestTimes(), 29);
        }
        EXPECT_FALSE(Front().has_value()) << "no popup";
        EXPECT_EQ(CashCents(), cash);
        EXPECT_TRUE(Here(c.visitor)) << "still there for another try";

        // Closed without a reward, the visitor goes.
        Tap(c.visitor);
        Tap(std::string(c.dialog) + ".gmButtonClose");
        EXPECT_FALSE(Here(c.visitor));
        host.reset();
    }
}

// The day's openings are a limit: the last one is paid, then the chest offers no video until
// the next day.
TEST_F(VisitorDialogsTest, TheChestsLastOpeningOfTheDayIsPaidThenNoMoreVideos) {
    Start();
    Data().SetTreasureChestTimes(1);
    Come(kChest);
    Tap(kChest);
    Settle();
    EXPECT_EQ(TextOf("DialogGetTreasureChest.gmTextTimes"), "今日剩余次数:1");
    Tap("DialogGetTreasureChest.gmButtonReceive");
    Settle();
    EXPECT_EQ(Data().GetTreasureChestTimes(), 0);
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(Grants(), 1);

    Come(kChest);
    Tap(kChest);
    Settle();
    EXPECT_EQ(TextOf("DialogGetTreasureChest.gmTextTimes"), "今日剩余次数:0");
    (void)VideosAsked();
    (void)host->TakeToasts();
    int32_t rewards = Data().GetRewardTimes();
    Tap("DialogGetTreasureChest.gmButtonReceive");
    Settle();
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"今日次数已用完，明天再来吧"});
    EXPECT_EQ(VideosAsked(), 0);
    EXPECT_EQ(Grants(), 0);
    EXPECT_EQ(Data().GetRewardTimes(), rewards);
    EXPECT_EQ(Data().GetTreasureChestTimes(), 0) << "never below 0";
    EXPECT_EQ(Front(), "DialogGetTreasureChest") << "the player leaves by the close button";
    Tap("DialogGetTreasureChest.gmButtonClose");
    EXPECT_FALSE(Here(kChest));

    // The next day the chest opens 30 times again.
    host->GetClock().SetWallMs(host->GetClock().WallMs() + 24 * 3600 * 1000);
    Come(kChest);
    Tap(kChest);
    EXPECT_EQ(TextOf("DialogGetTreasureChest.gmTextTimes"), "今日剩余次数:30");
    Tap("DialogGetTreasureChest.gmButtonReceive");
    Settle();
    EXPECT_EQ(Grants(), 1);
    EXPECT_EQ(Data().GetTreasureChestTimes(), 29);
}

TEST_F(VisitorDialogsTest, TheRabbitsOrdinaryReceiveOnlyClicks) {
    Start();
    Come(kRabbit);
    Tap(kRabbit);
    Settle();
    (void)Paths();
    (void)VideosAsked();
    (void)host->TakeSounds();
    int32_t rewards = Data().GetRewardTimes();
    Tap("DialogMissRabbit.gmButtonOrdinaryReceive");
    Settle();
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(VideosAsked(), 0);
    EXPECT_EQ(Grants(), 0);
    EXPECT_EQ(Data().GetRewardTimes(), rewards);
    EXPECT_EQ(Front(), "DialogMissRabbit");
    EXPECT_TRUE(Here(kRabbit));
}

// The turtle pays coins on the phone: its small amount at once, or after a video ten recycling
// prices of the highest fruit, shown as credited; it asks the backend nothing.
TEST_F(VisitorDialogsTest, TheTurtlePaysItsSmallAmountOrTenRecyclingPricesAfterAVideo) {
    const int32_t level = 9;
    Prefs prefs = WithCoins(1000);
    prefs["_current_level"] = level;
    Start(prefs);
    const int64_t price = Data().recyclingPrice().at(level);

    // The small amount is drawn anew at each showing, within 100 to 159.
    auto& dialog = *host->World().Find<DialogMrTurtle>();
    for (int i = 0; i < 40; ++i) {
        dialog.Show([] {});
        std::string shown = TextOf("DialogMrTurtle.gmTextRewardValue");
        int64_t value = std::stoll(shown);
        EXPECT_GE(value, 100);
        EXPECT_LT(value, 160);
        EXPECT_EQ(shown, UnitSizeUtils::GetUnit(value));
        Tap("DialogMrTurtle.gmButtonClose");
    }

    Come(kTurtle);
    Tap(kTurtle);
    EXPECT_EQ(Front(), "DialogMrTurtle");
    int64_t small = std::stoll(TextOf("DialogMrTurtle.gmTextRewardValue"));
    int64_t coins = Data().GetCoin();
    (void)host->TakeSounds();
    Tap("DialogMrTurtle.gmButtonOrdinaryReceive");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(Data().GetCoin(), coins + small);
    EXPECT_FALSE(Front().has_value()) << "paid, the turtle goes";
    EXPECT_FALSE(Here(kTurtle));

    Come(kTurtle);
    Tap(kTurtle);
    coins = Data().GetCoin();
    (void)Paths();
    Tap("DialogMrTurtle.gmButtonDoubleReceive");
    Settle();
    EXPECT_EQ(Data().GetCoin(), coins + 10 * price);
    EXPECT_EQ(Front(), "DialogReward2");
    std::string income = Logged("AdListenerImpl_OnClose:", "CurrentIncome");
    EXPECT_EQ(Popup("gmCI"),
              std::make_pair("+" + UnitSizeUtils::GetUnit(10 * price), "+" + income + "元"))
        << "the coins credited";
    for (const std::string& path : Paths())
        EXPECT_EQ(path, "biz/SyncIncome") << "no grant asked for coins";
    EXPECT_TRUE(Here(kTurtle)) << "the turtle waits for the popup";
    (void)host->TakeSounds();
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_FALSE(Here(kTurtle));
    EXPECT_FALSE(Front().has_value());
    EXPECT_EQ(Data().GetCoin(), coins + 10 * price);
}

TEST_F(VisitorDialogsTest, AFailedVideoIsAToastForTheTurtleAndSilenceForTheOthers) {
    struct Case {
        const char* visitor;
        const char* video;
        const char* toast;  // nullptr: none
    };
    const Case cases[] = {
        {kTurtle, "DialogMrTurtle.gmButtonDoubleReceive", "广告加载失败"},
        {kChest, "DialogGetTreasureChest.gmButtonReceive", nullptr},
        {kRabbit, "DialogMissRabbit.gmButtonDoubleReceive", nullptr},
    };
    Start();
    for (const Case& c : cases) {
        for (SimulatedSdk::AdEnd end : {SimulatedSdk::AdEnd::Fail, SimulatedSdk::AdEnd::Exception,
                                        SimulatedSdk::AdEnd::Skip}) {
            SCOPED_TRACE(std::string(c.visitor) + " " + std::to_string(static_cast<int>(end)));
            Come(c.visitor);
            Tap(c.visitor);
            Settle();
            (void)host->TakeToasts();
            int64_t coins = Data().GetCoin();
            int32_t chest = Data().GetTreasureChestTimes();
            (void)Paths();
            Sdk().SetNextAd(end);
            Tap(c.video);
            Settle();
            bool toast = c.toast != nullptr && end != SimulatedSdk::AdEnd::Skip;
            EXPECT_EQ(host->TakeToasts(),
                      toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
            EXPECT_EQ(Grants(), 0);
            EXPECT_EQ(Data().GetCoin(), coins);
            EXPECT_EQ(Data().GetTreasureChestTimes(), chest);
            EXPECT_TRUE(Visible(c.video)) << "the dialog stays for another try";
            Tap(c.visitor == kTurtle  ? "DialogMrTurtle.gmButtonClose"
                : c.visitor == kChest ? "DialogGetTreasureChest.gmButtonClose"
                                      : "DialogMissRabbit.gmButtonClose");
        }
    }
}

// Two taps that both land before the first has taken the dialog away.
TEST_F(VisitorDialogsTest, EachRewardButtonPaysOnceUnderADoubleTap) {
    struct Case {
        const char* name;
        const char* visitor;
        std::function<void(VisitorDialogsTest&)> taps;
        int videos;
        int grants;
        bool coinsSmall;  // the turtle's small amount was paid
        bool coinsVideo;  // the turtle's video reward was paid
    };
    const Case cases[] = {
        {"the chest's receive", kChest,
         [](VisitorDialogsTest& t) {
             t.Tap("DialogGetTreasureChest.gmButtonReceive");
             t.Click("DialogGetTreasureChest.gmButtonReceive");
         },
         1, 1, false, false},
        {"the rabbit's double receive", kRabbit,
         [](VisitorDialogsTest& t) {
             t.Tap("DialogMissRabbit.gmButtonDoubleReceive");
             t.Click("DialogMissRabbit.gmButtonDoubleReceive");
         },
         1, 1, false, false},
        {"the turtle's double receive", kTurtle,
         [](VisitorDialogsTest& t) {
             t.Tap("DialogMrTurtle.gmButtonDoubleReceive");
             t.Click("DialogMrTurtle.gmButtonDoubleReceive");
         },
         1, 0, false, true},
        {"the turtle's ordinary receive", kTurtle,
         [](VisitorDialogsTest& t) {
             t.Tap("DialogMrTurtle.gmButtonOrdinaryReceive");
             t.Click("DialogMrTurtle.gmButtonOrdinaryReceive");
             t.Click("DialogMrTurtle.gmButtonDoubleReceive");
         },
         0, 0, true, false},
        {"the turtle's video, then its ordinary receive", kTurtle,
         [](VisitorDialogsTest& t) {
             t.Tap("DialogMrTurtle.gmButtonDoubleReceive");
             t.Click("DialogMrTurtle.gmButtonOrdinaryReceive");
         },
         1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Come(c.visitor);
        Tap(c.visitor);
        Settle();
        (void)Paths();
        (void)VideosAsked();
        const int64_t coins = Data().GetCoin();
        const int64_t small = std::stoll(TextOf("DialogMrTurtle.gmTextRewardValue"));
        const int64_t video = 10 * Data().recyclingPrice().at(Data().GetCurrentLevel());
        const int32_t rewards = Data().GetRewardTimes();
        const int32_t chest = Data().GetTreasureChestTimes();
        c.taps(*this);
        Settle();
        if (Front() == "DialogReward2") Tap("DialogReward2.gmButtonReceiver");
        Settle();
        EXPECT_EQ(VideosAsked(), c.videos);
        EXPECT_EQ(Grants(), c.grants);
        EXPECT_EQ(Data().GetRewardTimes(), rewards + c.grants);
        EXPECT_EQ(Data().GetTreasureChestTimes(), chest - (c.visitor == kChest ? 1 : 0));
        if (c.visitor == kTurtle) {
            EXPECT_EQ(Data().GetCoin(),
                      coins + (c.coinsSmall ? small : 0) + (c.coinsVideo ? video : 0));
        }
        EXPECT_FALSE(Front().has_value());
        EXPECT_FALSE(Here(c.visitor));
        host.reset();
    }
}

}  // namespace
}  // namespace pomora
