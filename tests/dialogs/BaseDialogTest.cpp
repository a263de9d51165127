// The dialog base: the interstitial rule, the native advertisement's placement, and the shared
// show, video and close sequences, through a representative dialog (the automatic-synthesis
// offer) in the real scene.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs/DialogAutomaticSynthesis.h"
#include "dialogs/DialogEntries.h"
#include "dialogs/DialogException.h"
#include "dialogs/DialogRecycle.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

// Every test starts its own game with Launch, then drives the dialog through Show and Tap and
// judges it by the SDK calls, toasts and sounds the host has recorded. Reading the calls uses them
// up, so a test discards what the launch left behind before the step it measures.
class BaseDialogTest : public test::GameFixture {
protected:
    // Looked up afresh at each use, because a test may launch more than once and the dialog
    // belongs to the world of the current launch. The result is dereferenced unchecked, so the
    // dialog must exist.
    DialogAutomaticSynthesis& Offer() { return *host->World().Find<DialogAutomaticSynthesis>(); }
    // The SDK calls since the last look, as op + first argument.
    std::vector<std::pair<std::string, std::string>> SdkCalls() {
        std::vector<std::pair<std::string, std::string>> calls;
        Json dump = host->Dump();
        for (const auto& call : dump["sdk"]) {
            std::string op = call["op"];
            // Parameter reads are left out, so that a test can expect an exact number of calls.
            if (op == "getParamsSync") continue;
            // A call without arguments gets an empty string. A first argument that is not a string
            // would throw here.
            calls.emplace_back(op, call["args"].empty() ? "" : call["args"][0].get<std::string>());
        }
        return calls;
    }
    static bool IsAd(const std::pair<std::string, std::string>& call, const char* type) {
        // The order matters: only showAd is known to carry JSON, while the argument of a close is
        // plain text such as "close:native", on which the parse would throw.
        return call.first == "showAd" &&
               Json::parse(call.second).value("ad_type", std::string()) == type;
    }
    // Takes every call since the last look, not just the interstitials, so a second look at the
    // same step finds nothing.
    int Interstitials() {
        int n = 0;
        for (const auto& c : SdkCalls())
            n += IsAd(c, "INTERSTITIALFULL");
        return n;
    }
};

// Which counted entries of one run show an interstitial, by the stored target and the spacing.
TEST_F(BaseDialogTest, TheInterstitialComesEveryThreeThenFourEntriesFromTheStoredTarget) {
    struct Case {
        const char* name;
        int stored;  // the stored target (-1: never stored)
        bool newUser;
        std::vector<int> shownAt;  // entries (1-based) that show one, of 12
        int storedAfter;
    };
    // The count starts again after each interstitial and the target alternates. From 3: shown at
    // entry 3, then 4 later at 7, then 3 later at 10, which leaves 4 stored for an entry 14 that
    // the run never reaches. A new player alternates 7 and 8 instead, so twelve entries have room
    // for one.
    const Case cases[] = {
        {"fresh install", -1, false, {3, 7, 10}, 4},
        {"target 4 from the last run", 4, false, {4, 7, 11}, 3},
        {"a target of 2 never matches", 2, false, {}, 2},
        {"5 to 8 count as 3", 6, false, {3, 7, 10}, 4},
        {"a new player", -1, true, {7}, 8},
        {"a new player's 8", 8, true, {8}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs prefs = Finished();
        if (c.stored != -1) prefs["next_ad_interstitial_full"] = c.stored;
        Launch(prefs, RunMode::Editor);
        // Set in every case, false included, so that no case depends on the flag of the one
        // before.
        DialogEntries::Get().SetNewUser(c.newUser);
        (void)SdkCalls();
        std::vector<int> shown;
        for (int entry = 1; entry <= 12; ++entry) {
            Offer().Show([] {}, [] {});
            // Looked at before the next entry, so that an interstitial is put down to the entry
            // that caused it.
            if (Interstitials() > 0) shown.push_back(entry);
            Tap("DialogAutomaticSynthesis.gmButtonClose");
        }
        EXPECT_EQ(shown, c.shownAt);
        EXPECT_EQ(Store().GetInt("next_ad_interstitial_full", -1), c.storedAfter);
    }
}

TEST_F(BaseDialogTest, AnEntryCountedWithoutACheckCanMoveTheCountPastTheTarget) {
    Launch(Finished(), RunMode::Editor);
    (void)SdkCalls();
    Offer().Show([] {}, [] {});  // entry 1
    Tap("DialogAutomaticSynthesis.gmButtonClose");
    Offer().Show([] {}, [] {});  // entry 2
    Tap("DialogAutomaticSynthesis.gmButtonClose");
    // The error dialog counts without checking: entry 3 passes unseen.
    host->World().Find<DialogException>()->Show(
        "x", [] {}, [] {});
    Tap("DialogException.gmButtonExit");
    // These are entries 4 to 8. The target is still 3 and is matched by equality, so none of them
    // hits it; a test for "at least 3" would show one at entry 4.
    for (int i = 0; i < 5; ++i) {
        Offer().Show([] {}, [] {});
        Tap("DialogAutomaticSynthesis.gmButtonClose");
    }
    EXPECT_EQ(Interstitials(), 0) << "no interstitial until the next start";
}

TEST_F(BaseDialogTest, TheNativeAdvertisementStandsUnderTheFrameOfATallPhone) {
    Launch(Finished(), RunMode::Editor);
    host->World().GetEngine().SetScreenSize({1080, 2340});
    (void)SdkCalls();
    Offer().Show([] {}, [] {});
    std::string placed;
    for (const auto& c : SdkCalls())
        if (IsAd(c, "NATIVE")) placed = c.second;
    ASSERT_FALSE(placed.empty());
    Json ad = Json::parse(placed);
    // Members in this order; width the screen's, height 1080 / 16 * 13.
    std::vector<std::string> keys;
    // The expected order is not alphabetical, so this also relies on Json keeping members in the
    // order they were written.
    for (const auto& [k, v] : ad.items())
        keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"page_name", "ad_type", "width", "height", "x", "y"}));
    EXPECT_EQ(ad["page_name"], "DialogAutomaticSynthesis");
    EXPECT_EQ(ad["width"], 1080);
    // Whole-number division comes first: 1080 / 16 is 67, and 67 * 13 is 871. Multiplying first
    // would give 877.
    EXPECT_EQ(ad["height"], 871);
    EXPECT_EQ(ad["x"], 0);
    // |whole(fh / 2 - ty + H)|: ty the canvas's transform of the frame's position, in pixels
    // of a screen 1080 wide (1080 / 750 to the design unit), fh the frame's height.
    Node& frame = Widget("DialogAutomaticSynthesis.gmFrame");
    Node& canvas = Widget("MainScene.gmCanvas");
    double ty =
        static_cast<double>(
            canvas.LocalToWorld().Apply({frame.LocalPosition().x, frame.LocalPosition().y}).y) *
        1080.0 / 750.0;
    double fh = frame.LocalRect().h;
    EXPECT_EQ(ad["y"], std::abs(static_cast<int>(std::trunc(fh * 0.5 - ty + 2340))));
    Tap("DialogAutomaticSynthesis.gmButtonClose");
    bool removed = false;
    for (const auto& c : SdkCalls())
        removed = removed || (c.first == "close" && c.second == "close:native");
    EXPECT_TRUE(removed) << "closing removes it";
}

TEST_F(BaseDialogTest, TheShowSequenceCountsShowsInFrontAndPlacesTheAdvertisement) {
    Launch(Finished(), RunMode::Editor);
    int entries = DialogEntries::Get().GetDialogEnterTimes();
    (void)SdkCalls();
    (void)host->TakeSounds();
    Offer().Show([] {}, [] {});
    EXPECT_EQ(DialogEntries::Get().GetDialogEnterTimes(), entries + 1);
    EXPECT_EQ(Front(), "DialogAutomaticSynthesis");
    EXPECT_TRUE(Visible("DialogAutomaticSynthesis.gmButtonClose"));
    EXPECT_EQ(TextOf("DialogAutomaticSynthesis.gmTextTimes"),
              "今日剩余<color='#FF1500'>20</color>次");
    auto calls = SdkCalls();
    // The first entry is below the target of 3, so the native advertisement is the only call. The
    // size is asserted because the next line indexes the list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(IsAd(calls[0], "NATIVE"));

    int cancelled = 0;
    // Shown again while still open: one tap on close then cancels once and leaves nothing in
    // front.
    Offer().Show([&cancelled] { ++cancelled; }, [] {});
    Tap("DialogAutomaticSynthesis.gmButtonClose");
    EXPECT_EQ(cancelled, 1);
    // Covers both shows and the closing tap, so showing the dialog makes no sound of its own.
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_FALSE(Front().has_value());
    EXPECT_FALSE(Visible("DialogAutomaticSynthesis.gmButtonClose"));
}

TEST_F(BaseDialogTest, OnlyAClosedVideoPaysAndAFailureSaysSo) {
    // The simulated SDK, told how each video ends.
    Launch(Finished(), RunMode::Device);
    SimulatedSdk& sdk = *SdkClient::GetInstance().Simulated();
    struct Case {
        SimulatedSdk::AdEnd end;
        bool paid;
        const char* toast;  // nullptr: none
    };
    // The paying case stands last: it uses up one of the day's 20 times and leaves the reward
    // popup in front, while the others expect 20 and the offer still open.
    const Case cases[] = {
        {SimulatedSdk::AdEnd::Skip, false, nullptr},
        {SimulatedSdk::AdEnd::Fail, false, "广告加载失败，请稍后在试"},
        {SimulatedSdk::AdEnd::Exception, false, "发生错误"},
        {SimulatedSdk::AdEnd::Close, true, "自动合成增加+300秒"},
    };
    int executed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        Offer().Show([] {}, [&executed] { ++executed; });
        (void)host->TakeToasts();
        // A toast raised while another is up is not shown, so without this wait a case could miss
        // its own message.
        host->Advance(2.5);  // the last toast has gone
        (void)host->TakeToasts();
        sdk.SetNextAd(c.end);
        Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
        // The video's end arrives after the tap, so the results can be read only once the host has
        // settled.
        ASSERT_TRUE(host->Settle(5));
        std::vector<std::string> toasts = host->TakeToasts();
        EXPECT_EQ(toasts, c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        EXPECT_EQ(Front(), c.paid ? "DialogReward2" : "DialogAutomaticSynthesis")
            << "a video that was not watched leaves the offer open";
        EXPECT_EQ(Data().GetAutomaticSynthesisTimes(), c.paid ? 19 : 20);
    }
    // The counter runs over all four cases, so zero also shows that no failed video ran the
    // callback.
    EXPECT_EQ(executed, 0) << "the seconds wait for the popup";
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(executed, 1);
}

TEST_F(BaseDialogTest, ALateVideoForADialogThatIsGoneReachesNobody) {
    Launch(Finished(), RunMode::Device);
    Offer().Show([] {}, [] {});
    Tap("DialogAutomaticSynthesis.gmButtonButtonAutomaticSynthesis");
    // The dialog goes before the SDK has answered.
    auto& scene = host->World().GetEngine().GetScene();
    // The video is still pending here, so its answer arrives when the dialog that asked for it no
    // longer exists.
    scene.Destroy(Offer().GetNode());
    host->Frames(1);
    ASSERT_TRUE(host->Settle(5));
    EXPECT_EQ(Data().GetAutomaticSynthesisTimes(), 20) << "nothing was paid to nobody";
    // The day's video count does not depend on the dialog, so it rises even though the offer's own
    // times stay at 20.
    EXPECT_EQ(Data().GetCurrentDayRewardedVideoTimes(), 1) << "the video still counts";
}

}  // namespace
}  // namespace pomora
