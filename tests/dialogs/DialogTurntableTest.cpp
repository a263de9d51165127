// The lucky wheel, played from the home screen's lottery button: the day's free spins and the
// video spins with what they store, where each prize stops, what each pays and the popup that
// names it, and the taps and closings that must not pay twice.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/DialogCongratulations.h"
#include "dialogs/DialogReward2.h"
#include "dialogs/DialogTurntable.h"
#include "platform/Random.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "state/PriceUtils.h"
#include "state/RandomUtils.h"
#include "state/UnitSizeUtils.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"

namespace pomora {
namespace {

constexpr int64_t kCoins = 5000;
constexpr const char* kTimesKey = "_turntable_times_2024_03_08";  // the fixture's day

class DialogTurntableTest : public test::GameFixture {
protected:
    ~DialogTurntableTest() override { host.reset(); }  // before a backend goes

    // A player with `times` free spins left today and kCoins coins, the wheel opened from the
    // home screen.
    void Open(int32_t times, RunMode mode = RunMode::Editor) {
        Prefs prefs = WithCoins(kCoins);
        prefs[kTimesKey] = times;
        Launch(prefs, mode);
        AnswerCash("0.35");
        (void)host->TakeSounds();
        Tap("Home.gmButtonLottery");
        ASSERT_EQ(Front(), std::optional<std::string>("DialogTurntable"));
        (void)host->TakeSounds();
    }
    // The backend previews and grants `amount` for every reward.
    void AnswerCash(const std::string& amount) {
        http.SetHandler([this, amount](const HttpRequest& r) -> std::optional<HttpResponse> {
            // The balances' own timer asks for them every few seconds; the rest is the wheel's.
            std::string path = r.url.substr(r.url.rfind('/') + 1);
            if (path != "SyncIncome") paths.push_back(path);
            return HttpResponse{200, R"({"code":0,"data":{"amount":")" + amount + R"("}})", ""};
        });
    }
    // Makes the next draw of the shared generator land on `red` (the wheel's only draw).
    static void Next(bool red) {
        for (uint64_t seed = 1;; ++seed) {
            Random probe(seed);
            if ((probe.Next(0, 2) == 1) == red) {
                RandomUtils::Random().Seed(seed);
                return;
            }
        }
    }
    DialogTurntable& Wheel() { return *host->World().Find<DialogTurntable>(); }
    float Angle() { return Widget("DialogTurntable.gmItems").LocalRotationZ(); }
    // Through the turn and the blinking, and whatever answers follow.
    void Stop() {
        host->Advance(DialogTurntable::kSpinSeconds + 0.6f);
        host->Frames(3);
    }
    int64_t Twelve() {
        int64_t sum = 0;
        for (int32_t k = 0; k < 12; ++k)
            sum += PriceUtils::GetPrice(Data().GetBuyTimes() + k);
        return sum;
    }
    std::string Amount(const char* group, size_t child) {
        return Widget(std::string("DialogReward2.") + group).Child(child)->GetText()->GetText();
    }
    int VideosAsked() {
        int n = 0;
        Json dump = host->Dump();
        for (const auto& call : dump["sdk"]) {
            if (call["op"] != "showAd") continue;
            n += Json::parse(call["args"][0].get<std::string>()).value("ad_type", "") ==
                 "REWARDED_VIDEO";
        }
        return n;
    }
    // Dismisses whichever popup the spin opened.
    void ClosePopup() {
        Tap(Front() == std::optional<std::string>("DialogReward2")
                ? "DialogReward2.gmButtonReceiver"
                : "DialogCongratulations.gmButtonClose");
    }
    void ShowsButtons(bool start) {
        EXPECT_EQ(Visible("DialogTurntable.gmButtonStart"), start);
        EXPECT_EQ(Visible("DialogTurntable.gmButtonRewardVideoAddTimes"), !start);
    }

    std::vector<std::string> paths;
};

TEST_F(DialogTurntableTest, FreeSpinsAreSpentAsTheWheelStartsAndEveryVideoGrantsOneMore) {
    Open(2);
    EXPECT_EQ(TextOf("DialogTurntable.gmTextTimes"), "2");
    ShowsButtons(true);

    Tap("DialogTurntable.gmButtonStart");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(Store().GetInt(kTimesKey, -1), 1) << "spent at once, before the wheel stops";
    EXPECT_EQ(TextOf("DialogTurntable.gmTextTimes"), "1");
    ShowsButtons(true);
    Tap("DialogTurntable.gmButtonStart");  // while it turns: ignored, without a click
    EXPECT_TRUE(host->TakeSounds().empty());
    EXPECT_EQ(Store().GetInt(kTimesKey, -1), 1);
    Stop();
    ClosePopup();
    ASSERT_EQ(Front(), std::optional<std::string>("DialogTurntable"));

    Tap("DialogTurntable.gmButtonStart");
    EXPECT_EQ(TextOf("DialogTurntable.gmTextTimes"), "0") << "the bare number";
    ShowsButtons(false);  // at once, while the wheel still turns
    Stop();
    ClosePopup();

    // Videos have no daily limit and spend no free spin.
    for (int video = 1; video <= 2; ++video) {
        SCOPED_TRACE(video);
        (void)VideosAsked();
        Tap("DialogTurntable.gmButtonRewardVideoAddTimes");
        EXPECT_TRUE(host->TakeSounds().empty()) << "the video button plays no click";
        EXPECT_EQ(VideosAsked(), 1);
        EXPECT_TRUE(Wheel().Runing());
        EXPECT_TRUE(Visible("DialogTurntable.gmItems")) << "the wheel stays in view";
        Stop();
        ClosePopup();
        EXPECT_EQ(Store().GetInt(kTimesKey, -1), 0);
        ShowsButtons(false);
    }
}

TEST_F(DialogTurntableTest, NoFreeSpinLeftSaysComeBackTomorrow) {
    Open(0);
    ShowsButtons(false);
    // A tap that still reached the hidden button spins nothing.
    Widget("DialogTurntable.gmButtonRewardVideoAddTimes").SetActive(false);
    Widget("DialogTurntable.gmButtonStart").SetActive(true);
    Tap("DialogTurntable.gmButtonStart");
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"没有次数了，明天再来吧～"});
    EXPECT_FALSE(Wheel().Runing());
    EXPECT_EQ(Store().GetInt(kTimesKey, -1), 0);
}

TEST_F(DialogTurntableTest, EachPrizeStopsUnderThePointerAndOpensThePopupThatNamesIt) {
    struct Case {
        const char* name;
        bool video;
        bool red;
        float angle;
        const char* popup;
    };
    const Case cases[] = {
        {"free spin, coins", false, false, -1775, "DialogCongratulations"},
        {"free spin, cash", false, true, -1735, "DialogReward2"},
        {"video spin, coins", true, false, -1775, "DialogReward2"},
        {"video spin, cash", true, true, -1735, "DialogReward2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.video ? 0 : 1);
        paths.clear();
        int32_t rewards = Data().GetRewardTimes();
        const int64_t twelve = Twelve();
        const float start = 0;  // a new game's wheel stands upright
        ASSERT_EQ(Angle(), start);
        Next(c.red);
        Tap(c.video ? "DialogTurntable.gmButtonRewardVideoAddTimes"
                    : "DialogTurntable.gmButtonStart");

        // Clockwise all the way, fast at first and ever slower like a wheel let go, coming to
        // rest without a jerk: most of the way in the first half, almost still at the end.
        float last = start;
        float lastStep = 1e9f;
        for (int tick = 1; tick <= 20; ++tick) {
            host->Advance(DialogTurntable::kSpinSeconds / 20);
            float step = last - Angle();
            EXPECT_GT(step, 0.0f) << "tick " << tick;
            EXPECT_LE(step, lastStep + 1.0f) << "tick " << tick;
            if (tick == 10) {
                EXPECT_GT(start - Angle(), 0.8f * (start - c.angle));
            }
            last = Angle();
            lastStep = step;
        }
        EXPECT_LT(lastStep, 2.0f) << "the last quarter second";
        EXPECT_FLOAT_EQ(Angle(), c.angle);
        EXPECT_EQ(Front(), std::optional<std::string>("DialogTurntable")) << "it blinks first";
        Stop();
        ASSERT_EQ(Front(), std::optional<std::string>(c.popup));

        if (!c.red) {
            EXPECT_EQ(Data().GetCoin(), kCoins + twelve) << "the next twelve purchases";
            EXPECT_TRUE(paths.empty()) << "coins ask no backend";
            if (c.video) {
                EXPECT_TRUE(Widget("DialogReward2.gmCI").ActiveSelf());
                EXPECT_EQ(Amount("gmCI", 1), "+" + UnitSizeUtils::GetUnit(twelve));
                EXPECT_EQ(Amount("gmCI", 3), "+0.11元") << "the video's income";
            } else {
                EXPECT_EQ(TextOf("DialogCongratulations.gmTextReward"),
                          UnitSizeUtils::GetUnit(twelve));
            }
        } else {
            EXPECT_EQ(Data().GetCoin(), kCoins);
            EXPECT_EQ(paths, (std::vector<std::string>{"report", "reward"}));
            EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
            const char* group = c.video ? "gmRI" : "gmR";
            EXPECT_TRUE(Widget(std::string("DialogReward2.") + group).ActiveSelf());
            EXPECT_EQ(Amount(group, 1), "+0.35元");
            if (c.video) {
                EXPECT_EQ(Amount("gmRI", 3), "+0.11元");
            }
        }
        Tap(c.popup == std::string("DialogReward2") ? "DialogReward2.gmButtonReceiver"
                                                    : "DialogCongratulations.gmButtonAccept");
        EXPECT_EQ(Front(), std::optional<std::string>("DialogTurntable")) << "the wheel again";
        EXPECT_EQ(Data().GetCoin(), c.red ? kCoins : kCoins + twelve) << "paid once";
    }
}

// A free spin after a video is a spin of its own: its popup names no ingots it did not earn.
TEST_F(DialogTurntableTest, AFreeSpinAfterAVideoShowsNoIngots) {
    Open(0);
    Next(false);
    Tap("DialogTurntable.gmButtonRewardVideoAddTimes");
    Stop();
    Tap("DialogReward2.gmButtonReceiver");
    Data().SetTurntableTimes(1);
    Wheel().Show([] {});
    Next(true);
    Tap("DialogTurntable.gmButtonStart");
    Stop();
    ASSERT_EQ(Front(), std::optional<std::string>("DialogReward2"));
    EXPECT_TRUE(Widget("DialogReward2.gmR").ActiveSelf()) << "cash alone";
}

TEST_F(DialogTurntableTest, ADoubleTapOnEitherButtonSpinsAndPaysOnce) {
    struct Case {
        const char* name;
        int32_t times;
        RunMode mode;
        const char* button;
        int videos;
    };
    const Case cases[] = {
        {"the free spin", 3, RunMode::Editor, "DialogTurntable.gmButtonStart", 0},
        // The editor's video ends at once: the second tap finds the wheel turning.
        {"a video that ends at once", 0, RunMode::Editor,
         "DialogTurntable.gmButtonRewardVideoAddTimes", 1},
        // The phone's video is still playing at the second tap.
        {"a video still playing", 0, RunMode::Device, "DialogTurntable.gmButtonRewardVideoAddTimes",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.times, c.mode);
        (void)VideosAsked();
        const int64_t twelve = Twelve();
        Next(false);
        Tap(c.button);
        Tap(c.button);
        ASSERT_TRUE(host->Settle(5));
        EXPECT_EQ(VideosAsked(), c.videos);
        EXPECT_EQ(Store().GetInt(kTimesKey, -1), c.times > 0 ? c.times - 1 : 0);
        if (c.mode == RunMode::Device) Next(false);  // the close came after the taps
        Stop();
        ASSERT_TRUE(host->Settle(5));
        EXPECT_EQ(Data().GetCoin(), kCoins + twelve);
        EXPECT_FALSE(Wheel().Runing());
        ClosePopup();
        EXPECT_EQ(Data().GetCoin(), kCoins + twelve) << "nothing more";
    }
}

// Closed while it turns, the spin still ends, pays once and opens its popup; closing the popup
// leaves the front to what is really shown, the home screen. Against the real backend, whose
// balance moves.
TEST_F(DialogTurntableTest, ClosedWhileItTurnsTheSpinPaysOnceAndTheFrontFollowsWhatIsShown) {
    test::LocalBackend backend;
    HeadlessOptions o = Options(RunMode::Editor);
    o.http = nullptr;
    backend.Apply(o.settings);
    o.prefs = WithCoins(kCoins);
    LaunchWith(std::move(o));
    ASSERT_TRUE(host->Settle(10));
    const int32_t rewards = Data().GetRewardTimes();

    Tap("Home.gmButtonLottery");
    Next(true);
    Tap("DialogTurntable.gmButtonStart");
    host->Advance(1);
    Tap("DialogTurntable.gmButtonClose");
    EXPECT_FALSE(Front().has_value());
    // Opened again while it still turns: the turning spin is the only one.
    Tap("Home.gmButtonLottery");
    Tap("DialogTurntable.gmButtonStart");
    EXPECT_EQ(Data().GetTurntableTimes(), 0);
    Tap("DialogTurntable.gmButtonClose");

    host->Advance(DialogTurntable::kSpinSeconds);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(host->Settle(10));
        host->Frames(1);
    }
    ASSERT_EQ(Front(), std::optional<std::string>("DialogReward2")) << "over the home screen";
    const std::string granted = Amount("gmR", 1);
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1) << "one grant";
    EXPECT_EQ(TextOf("CashBalances.gmTextRedEnvelope"), granted.substr(1))
        << "the home's cash balance is the backend's, which holds the grant";
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_FALSE(Front().has_value()) << "the wheel is not shown, so it is not in front";
    host->Advance(10);
    ASSERT_TRUE(host->Settle(10));
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1) << "and nothing more";
}

// On the phone against the devserver: video spins that the simulated SDK pays for, the cash one
// granted by the backend, whose balance moves, and the coin one credited here, each popup with
// the ingots the video reported; a failed preview pays nothing and a failed grant still counts.
class DialogTurntableBackendTest : public DialogTurntableTest {
protected:
    void Start() {
        backend = std::make_unique<test::LocalBackend>();
        HeadlessOptions o = Options(RunMode::Device);
        o.http = nullptr;
        backend->Apply(o.settings);
        Prefs prefs = WithCoins(kCoins);
        prefs[kTimesKey] = 0;
        o.prefs = prefs;
        LaunchWith(std::move(o));
        Settle();
        Tap("Home.gmButtonLottery");
        Settle();
        ASSERT_EQ(Front(), std::optional<std::string>("DialogTurntable"));
    }
    void Settle() { ASSERT_TRUE(host->Settle(10)); }
    // A video spin that lands on `red`, through its popup.
    void VideoSpin(bool red) {
        Next(red);
        Tap("DialogTurntable.gmButtonRewardVideoAddTimes");
        Settle();
        ASSERT_TRUE(Wheel().Runing()) << "the simulated video closed and the wheel turns";
        host->Advance(DialogTurntable::kSpinSeconds);
        EXPECT_FLOAT_EQ(Angle(), red ? DialogTurntable::kRedAngle : DialogTurntable::kCoinAngle);
        host->Advance(0.6);
        for (int i = 0; i < 3; ++i) {
            Settle();
            host->Frames(1);
        }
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

    std::unique_ptr<test::LocalBackend> backend;
};

TEST_F(DialogTurntableBackendTest, VideoSpinsPayTheGrantOrTheCoinsWithTheVideosIngots) {
    Start();
    const int64_t cash = CashCents();
    const int32_t rewards = Data().GetRewardTimes();

    VideoSpin(true);
    ASSERT_EQ(Front(), std::optional<std::string>("DialogReward2"));
    const std::string granted = Logged("reward data:", "amount");
    const std::string income = Logged("AdListenerImpl_OnClose:", "CurrentIncome");
    EXPECT_TRUE(Widget("DialogReward2.gmRI").ActiveSelf());
    EXPECT_EQ(Amount("gmRI", 1), "+" + granted + "元");
    EXPECT_EQ(Amount("gmRI", 3), "+" + income + "元");
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
    EXPECT_EQ(CashCents(), cash + Cents(granted)) << "the backend's balance moved, and we heard";
    EXPECT_EQ(Data().GetCoin(), kCoins);
    Tap("DialogReward2.gmButtonReceiver");
    ASSERT_EQ(Front(), std::optional<std::string>("DialogTurntable"));
    ShowsButtons(false);

    const int64_t twelve = Twelve();
    VideoSpin(false);
    ASSERT_EQ(Front(), std::optional<std::string>("DialogReward2"));
    EXPECT_TRUE(Widget("DialogReward2.gmCI").ActiveSelf());
    EXPECT_EQ(Amount("gmCI", 1), "+" + UnitSizeUtils::GetUnit(twelve));
    EXPECT_EQ(Amount("gmCI", 3), "+" + Logged("AdListenerImpl_OnClose:", "CurrentIncome") + "元");
    EXPECT_EQ(Data().GetCoin(), kCoins + twelve);
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1) << "coins ask no grant";
    EXPECT_EQ(CashCents(), cash + Cents(granted));
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(Data().GetCoin(), kCoins + twelve);
    EXPECT_EQ(Store().GetInt(kTimesKey, -1), 0) << "no free spin spent";
}

TEST_F(DialogTurntableBackendTest, AFailedPreviewPaysNothingAndAFailedGrantStillCounts) {
    Start();
    const int64_t cash = CashCents();
    const int32_t rewards = Data().GetRewardTimes();

    backend->Fault("biz/report", {{"fault", "code_fail"}});
    VideoSpin(true);
    EXPECT_EQ(Front(), std::optional<std::string>("DialogTurntable")) << "no popup";
    EXPECT_EQ(Data().GetRewardTimes(), rewards) << "no grant asked";
    EXPECT_FALSE(Wheel().Runing()) << "the wheel takes the next spin";

    backend->Fault("biz/reward", {{"fault", "code_fail"}});
    VideoSpin(true);
    EXPECT_EQ(Front(), std::optional<std::string>("DialogTurntable")) << "no popup";
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1) << "counted all the same";
    EXPECT_EQ(CashCents(), cash);
    EXPECT_EQ(Data().GetCoin(), kCoins);
}

}  // namespace
}  // namespace pomora
