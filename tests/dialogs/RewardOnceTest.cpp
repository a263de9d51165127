// A reward is paid once, whatever the player taps and whatever the SDK reports, and what marks
// it as taken reaches the disk with it: each way a rewarded video or an offer can go wrong, on
// the three offers that pay (the automatic synthesis, welcome back's double receive, the free
// coins), and a kill right after each payment.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/FreeCoin.h"
#include "dialogs/DialogAutomaticSynthesis.h"
#include "dialogs/DialogWelcomeBack.h"
#include "sdk/RewardedVideo.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "state/PriceUtils.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

using AdEnd = SimulatedSdk::AdEnd;

// Few enough coins that the free-coin offer stays up.
constexpr int64_t kStartCoins = 0;
constexpr int64_t kOffer = 840;  // welcome back's offer

class RewardOnceTest : public test::GameFixture {
public:
    // The cases below are tables of lambdas that drive the game through the fixture.
    using GameFixture::Front;
    using GameFixture::host;
    using GameFixture::Tap;

    // An offer that pays for a rewarded video: how it is opened, its video button, how the
    // player leaves it, the controller it is, and what one paid video leaves (the coins, the
    // day's automatic-synthesis offers).
    struct Offer {
        const char* name;
        std::function<void(RewardOnceTest&)> open;
        std::function<void(RewardOnceTest&)> tap;
        std::function<void(RewardOnceTest&)> leave;
        std::function<Node&(RewardOnceTest&)> node;
        int64_t coinsPaid;
        int32_t synthesisLeft;
    };
    static std::vector<Offer> Offers() {
        return {
            {"automatic synthesis",
             [](RewardOnceTest& t) { t.Get<DialogAutomaticSynthesis>().Show([] {}, [] {}); },
             [](RewardOnceTest& t) {
                 t.Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
             },
             [](RewardOnceTest& t) { t.Tap("DialogAutomaticSynthesis.gmButtonClose"); },
             [](RewardOnceTest& t) -> Node& { return t.Get<DialogAutomaticSynthesis>().GetNode(); },
             kStartCoins, 19},
            {"welcome back's double receive",
             [](RewardOnceTest& t) { t.Get<DialogWelcomeBack>().Show([] {}, 7200, kOffer); },
             [](RewardOnceTest& t) { t.Tap("DialogWelcomeBack.gmButtonDoubleReceive"); },
             [](RewardOnceTest& t) { t.Tap("DialogWelcomeBack.gmButtonClose"); },
             [](RewardOnceTest& t) -> Node& { return t.Get<DialogWelcomeBack>().GetNode(); },
             kStartCoins + 2 * kOffer, 20},
            {"free coins", [](RewardOnceTest& t) { t.Get<FreeCoin>().Show(); },
             [](RewardOnceTest& t) { t.host->Tap(t.Get<FreeCoin>().GetNode()); },
             [](RewardOnceTest& t) { t.Get<FreeCoin>().Hide(); },
             [](RewardOnceTest& t) -> Node& { return t.Get<FreeCoin>().GetNode(); },
             kStartCoins + Twelve(), 20},
        };
    }
    static int64_t Twelve() {
        int64_t sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += PriceUtils::GetPrice(i);
        return sum;
    }

    template <class T>
    T& Get() {
        return *host->World().Find<T>();
    }
    void LaunchDevice(std::optional<std::filesystem::path> dataDir = std::nullopt,
                      Prefs prefs = WithCoins(kStartCoins)) {
        HeadlessOptions o = Options(RunMode::Device);
        o.prefs = std::move(prefs);
        o.dataDir = std::move(dataDir);
        LaunchWith(std::move(o));
    }
    SimulatedSdk& Sdk() { return *SdkClient::GetInstance().Simulated(); }
    // Rewarded videos asked of the SDK since the last look.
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
    void Settle() { ASSERT_TRUE(host->Settle(5)); }
};

TEST_F(RewardOnceTest, EachVideoPaysAtMostOnceWhateverThePlayerAndTheSdkDo) {
    struct Case {
        const char* name;
        std::function<void(RewardOnceTest&, const Offer&)> play;
        bool paid;
    };
    const Case cases[] = {
        {"a second tap while the video is asked for",
         [](RewardOnceTest& t, const Offer& offer) {
             offer.tap(t);
             offer.tap(t);
             t.Settle();
             EXPECT_EQ(t.VideosAsked(), 1);
         },
         true},
        {"a close the SDK reports twice",
         [](RewardOnceTest& t, const Offer& offer) {
             t.Sdk().SetNextAd(AdEnd::CloseTwice);
             offer.tap(t);
             t.Settle();
         },
         true},
        {"a close after the player left the offer",
         [](RewardOnceTest& t, const Offer& offer) {
             offer.tap(t);
             offer.leave(t);  // before the SDK answered: the watched video still pays, once
             t.Settle();
         },
         true},
        {"a close after the offer was destroyed",
         [](RewardOnceTest& t, const Offer& offer) {
             offer.tap(t);
             t.host->World().GetEngine().GetScene().Destroy(offer.node(t));
             t.host->Frames(1);
             t.Settle();
         },
         false},
        {"no answer: the offer takes a tap again after the limit",
         [](RewardOnceTest& t, const Offer& offer) {
             t.Sdk().SetNextAd(AdEnd::Never);
             offer.tap(t);
             t.Settle();
             offer.tap(t);  // still waiting: nothing asked
             EXPECT_EQ(t.VideosAsked(), 1);
             // The video showed: the longer limit.
             t.host->Advance(RewardedVideo::kAnswerLimit + 1);
             offer.tap(t);
             EXPECT_EQ(t.VideosAsked(), 0) << "a video that shows may take a while";
             t.host->Advance(RewardedVideo::kPlayLimit);
             offer.tap(t);
             t.Settle();
             EXPECT_EQ(t.VideosAsked(), 1) << "a second video, once the first was given up";
         },
         true},
    };
    for (size_t o = 0; o < 3; ++o) {
        for (const Case& c : cases) {
            LaunchDevice();
            const Offer offer = Offers()[o];  // the prices need the running game
            SCOPED_TRACE(std::string(offer.name) + ": " + c.name);
            offer.open(*this);
            (void)VideosAsked();
            c.play(*this, offer);
            EXPECT_EQ(Data().GetCoin(), c.paid ? offer.coinsPaid : kStartCoins);
            EXPECT_EQ(Data().GetAutomaticSynthesisTimes(), c.paid ? offer.synthesisLeft : 20);
            if (c.paid) {
                EXPECT_EQ(Data().GetCurrentDayRewardedVideoTimes(), 1) << "one video counted";
            }
        }
    }
}

// Killed right after a payment (nothing more saved), the next start has the reward and does
// not offer it again.
TEST_F(RewardOnceTest, ARewardAndWhatMarksItTakenSurviveAKillTogether) {
    const int64_t now = test::kMarch8Noon;
    constexpr int64_t kTwelve = -1;  // the next twelve prices, read once the game runs
    struct Case {
        const char* name;
        std::function<void(RewardOnceTest&)> pay;
        int64_t coins;
        int32_t synthesisLeft;
        int32_t videos;
        bool absencePaid;  // declined, the absence is offered again
    };
    const Case cases[] = {
        {"welcome back's ordinary receive",
         [](RewardOnceTest& t) { t.Tap("DialogWelcomeBack.gmButtonOrdinaryReceive"); },
         kStartCoins + kOffer, 20, 0, true},
        {"welcome back's double receive",
         [](RewardOnceTest& t) {
             t.Tap("DialogWelcomeBack.gmButtonDoubleReceive");
             t.Settle();
         },
         kStartCoins + 2 * kOffer, 20, 1, true},
        {"the automatic synthesis",
         [](RewardOnceTest& t) {
             t.Tap("DialogWelcomeBack.gmButtonClose");
             t.Get<DialogAutomaticSynthesis>().Show([] {}, [] {});
             t.Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
             t.Settle();
         },
         kStartCoins, 19, 1, false},
        {"the free coins",
         [](RewardOnceTest& t) {
             t.Tap("DialogWelcomeBack.gmButtonClose");
             t.Get<FreeCoin>().Show();
             t.host->Tap(t.Get<FreeCoin>().GetNode());
             t.Settle();
         },
         kTwelve, 20, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // Away for two hours: the home screen offers what an empty board earned (nothing), and
        // the offer is then made again with coins in it.
        Prefs prefs = WithCoins(kStartCoins);
        prefs["on_line_time_timestamp"] = std::to_string(now - 2 * 3'600'000);
        LaunchDevice(dir.Path(), prefs);
        ASSERT_EQ(Front(), std::optional<std::string>("DialogWelcomeBack"));
        Get<DialogWelcomeBack>().Show([] {}, 7200, kOffer);
        c.pay(*this);
        host.reset();  // killed: what was not saved is lost

        HeadlessOptions o = Options(RunMode::Device);
        o.dataDir = dir.Path();
        LaunchWith(std::move(o));
        EXPECT_EQ(Front() == std::optional<std::string>("DialogWelcomeBack"), !c.absencePaid);
        EXPECT_EQ(Data().GetCoin(), c.coins == kTwelve ? kStartCoins + Twelve() : c.coins);
        EXPECT_EQ(Data().GetAutomaticSynthesisTimes(), c.synthesisLeft);
        EXPECT_EQ(Data().GetCurrentDayRewardedVideoTimes(), c.videos);
    }
}

}  // namespace
}  // namespace pomora
