// The gift bag against the real devserver and the simulated SDK: a new fruit level brings it,
// it previews on showing and keeps its close button away for three seconds, its video pays
// the backend's grant with the video's ingots, a failed grant counts but closes nothing, and a
// double tap on its button pays once.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/DialogGiftBag.h"
#include "platform/Widgets.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"

namespace pomora {
namespace {

constexpr const char* kOpen = "DialogGiftBag.gmButtonOpen";
constexpr const char* kClose = "DialogGiftBag.gmButtonClose";

class GiftBagTest : public test::GameFixture {
protected:
    ~GiftBagTest() override { host.reset(); }  // its connections go first

    // A logged-in player on the phone against a devserver of this test's own, the balances
    // heard once.
    void Start(Prefs prefs = Finished()) {
        backend = std::make_unique<test::LocalBackend>();
        HeadlessOptions o = Options(RunMode::Device);
        o.http = nullptr;
        backend->Apply(o.settings);
        o.prefs = std::move(prefs);
        LaunchWith(std::move(o));
        host->Advance(1.5);
        Settle();
        (void)Dump();
    }
    void Settle() { ASSERT_TRUE(host->Settle(10)); }

    DialogGiftBag& Bag() { return *host->World().Find<DialogGiftBag>(); }
    void ShowBag() {
        Bag().Show([this] { ++closes; });
    }
    // The dump, the backend paths ("biz/report", ...) and the SDK calls kept for the looks below.
    Json Dump() {
        Json dump = host->Dump();
        for (const auto& request : dump["http"]) {
            std::string url = request["url"];
            _paths.push_back(url.substr(url.find("biz/")));
        }
        for (const auto& call : dump["sdk"]) {
            if (call["op"] == "showAd") _ads.push_back(call["args"][0].get<std::string>());
        }
        return dump;
    }
    std::vector<std::string> Paths() {
        (void)Dump();
        return std::exchange(_paths, {});
    }
    // The advertisements asked of the SDK since the last look, by their "ad_type".
    std::vector<std::string> Ads() {
        (void)Dump();
        std::vector<std::string> types;
        for (const std::string& ad : std::exchange(_ads, {}))
            types.push_back(Json::parse(ad).value("ad_type", ""));
        return types;
    }
    int Videos() {
        int n = 0;
        for (const std::string& type : Ads())
            n += type == "REWARDED_VIDEO";
        return n;
    }
    int Grants() {
        int n = 0;
        for (const std::string& path : Paths())
            n += path == "biz/reward";
        return n;
    }
    // The member of the JSON that the last log line beginning with `prefix` carries: what the
    // backend or the SDK answered, which the devserver and the simulated SDK draw at random.
    std::string LoggedMember(const std::string& prefix, const char* member) {
        std::string found;
        for (const auto& line : host->GetLog().Lines())
            if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
        EXPECT_FALSE(found.empty()) << "nothing logged as " << prefix;
        return Json::parse(found, nullptr, false).value(member, "");
    }
    // The cash balance the home screen shows, in cents.
    int64_t CashCents() {
        std::string shown = TextOf("CashBalances.gmTextRedEnvelope");
        return Cents(shown.substr(0, shown.size() - std::string("元").size()));
    }
    static int64_t Cents(const std::string& yuan) { return std::llround(std::stod(yuan) * 100); }
    std::pair<std::string, std::string> Popup() {
        Node& group = Widget("DialogReward2.gmRI");
        EXPECT_TRUE(group.ActiveSelf());
        return {group.Child(1)->GetText()->GetText(), group.Child(3)->GetText()->GetText()};
    }
    // The close button comes back only after the bag's first three seconds.
    void ExpectCloseAfterThreeSeconds() {
        EXPECT_FALSE(Visible(kClose));
        host->Advance(double{DialogGiftBag::kCloseDelay} - 0.1);
        EXPECT_FALSE(Visible(kClose));
        host->Advance(0.2);
        EXPECT_TRUE(Visible(kClose));
    }

    std::unique_ptr<test::LocalBackend> backend;
    int closes = 0;

private:
    std::vector<std::string> _paths;
    std::vector<std::string> _ads;
};

TEST_F(GiftBagTest, ANewFruitLevelBringsTheBagWhoseVideoPaysTheGrantWithItsIngots) {
    Prefs prefs = WithBoard({5, 5, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0});
    prefs["_current_level"] = 6;
    Start(prefs);

    // A merge to a level already reached brings no bag.
    DragSlot(0, 1);
    host->Frames(2);
    EXPECT_NE(Front(), "DialogGiftBag");
    EXPECT_FALSE(Visible(kOpen));

    DragSlot(1, 2);
    ASSERT_EQ(Front(), "DialogNewItemUnlock");
    EXPECT_FALSE(Visible(kOpen)) << "the announcement comes first";
    (void)Ads();
    (void)Paths();
    Tap("DialogNewItemUnlock.gmButtonReceive");
    EXPECT_EQ(Front(), "DialogGiftBag");
    EXPECT_TRUE(Ads().empty()) << "no interstitial check, no native advertisement";
    Settle();
    EXPECT_EQ(Paths(), std::vector<std::string>{"biz/report"});
    ExpectCloseAfterThreeSeconds();

    int64_t cash = CashCents();
    int32_t rewards = Data().GetRewardTimes();
    (void)host->TakeSounds();
    Tap(kOpen);
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    Settle();
    EXPECT_EQ(Videos(), 1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"biz/reward", "biz/SyncIncome"}));
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
    EXPECT_EQ(Front(), "DialogReward2");
    EXPECT_FALSE(Visible(kOpen));
    std::string granted = LoggedMember("reward data:", "amount");
    std::string income = LoggedMember("AdListenerImpl_OnClose:", "CurrentIncome");
    EXPECT_EQ(Popup(), std::make_pair("+" + granted + "元", "+" + income + "元"));
    EXPECT_EQ(CashCents(), cash + Cents(granted)) << "the backend's balance moved, and we heard";
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_FALSE(Front().has_value());

    // The dividend fruit's announcement brings none.
    Data().GameItems().at(6).Level = SyntheticItem::MaxFruitLevel;
    Data().GameItems().at(7).Level = SyntheticItem::MaxFruitLevel;
    host->Frames(1);  // the board shows them
    DragSlot(6, 7);
    Tap("DialogReceiveDividends.gmButtonStart");
    host->Advance(8);
    ASSERT_EQ(Front(), "DialogNewItemUnlock");
    Tap("DialogNewItemUnlock.gmButtonReceive");
    EXPECT_FALSE(Front().has_value());
}

TEST_F(GiftBagTest, EveryShowingHidesTheCloseAWhileAndAClosedBagPaysNothing) {
    Start();
    int32_t rewards = Data().GetRewardTimes();
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        ShowBag();
        EXPECT_EQ(Front(), "DialogGiftBag");
        ExpectCloseAfterThreeSeconds();
        (void)host->TakeSounds();
        Tap(kClose);
        EXPECT_TRUE(host->TakeSounds().empty()) << "the bag closes without a click";
        EXPECT_FALSE(Front().has_value());
        EXPECT_EQ(closes, showing);
    }
    Settle();
    EXPECT_EQ(Grants(), 0);
    EXPECT_EQ(Data().GetRewardTimes(), rewards);
}

TEST_F(GiftBagTest, ADoubleTapOnOpenPaysOnceAndAFailedGrantCountsButClosesNothing) {
    Start();
    int64_t cash = CashCents();
    int32_t rewards = Data().GetRewardTimes();
    ShowBag();
    Settle();
    (void)Ads();
    // Two taps that both land before the first has taken the bag away.
    Widget(kOpen).GetButton()->Click();
    Widget(kOpen).GetButton()->Click();
    Settle();
    EXPECT_EQ(Videos(), 1);
    EXPECT_EQ(Grants(), 1);
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
    EXPECT_EQ(CashCents(), cash + Cents(LoggedMember("reward data:", "amount")));
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(closes, 1);

    backend->Fault("biz/reward", {{"fault", "status"}, {"status", 500}});
    cash = CashCents();
    ShowBag();
    Settle();
    Tap(kOpen);
    Settle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"biz/report", "biz/reward", "biz/SyncIncome"}));
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 2) << "a failed grant still counts";
    EXPECT_FALSE(Front().has_value()) << "no popup";
    EXPECT_FALSE(Visible(kOpen));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(CashCents(), cash);
}

}  // namespace
}  // namespace pomora
