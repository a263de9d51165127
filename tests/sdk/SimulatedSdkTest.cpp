// The simulated SDK of a local run: it answers from its own thread through the listener
// adapters, authorises with the devserver's WeChat stand-in, pays withdrawals out through it,
// and ends each advertisement as it was told.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/GameControllers.h"
#include "net/Api.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "sdk/IAdListener.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "state/Shell.h"
#include "support/BackendFixture.h"

namespace pomora {
namespace {

// Notes one word per callback, which is enough to compare the order, and keeps the parsed payload
// of a close for closer checks.
class HeardAd : public IAdListener {
public:
    void OnLoadSuccess(const std::string&) override { calls.push_back("load"); }
    void OnLoadFailure(const std::string&) override { calls.push_back("fail"); }
    void OnException(const std::string&) override { calls.push_back("exception"); }
    void OnShow(const std::string&) override { calls.push_back("show"); }
    void OnClose(const std::string& info) override {
        calls.push_back("close");
        // Parsing throws on malformed text, so a close must carry valid JSON for this listener.
        closedWith = Json::parse(info);
    }
    void OnSkip(const std::string&) override { calls.push_back("skip"); }
    std::vector<std::string> calls;
    Json closedWith;
};

class SimulatedSdkTest : public test::BackendFixture {
protected:
    SdkClient& sdk() { return SdkClient::GetInstance(); }
    // Turns an asynchronous SDK call into a plain return value: it passes in an action that stores
    // the answer, then runs frames until the answer is there.
    Result Bridge(const std::function<void(SdkClient::Action)>& call) {
        std::optional<Result> result;
        call([&result](const Result& r) { result = r; });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        // After a timeout the expectation above has already failed the test. The caller still gets
        // a failed Result, with code 0 and text "none", instead of an empty optional.
        return result.value_or(Result(std::make_shared<const AppException>(0, "none")));
    }
};

TEST_F(SimulatedSdkTest, ItIsTheDeviceModesSdkAndKeepsOneUserIdPerDataFolder) {
    ASSERT_NE(sdk().Simulated(), nullptr);
    std::optional<std::string> id = sdk().GetParamsSync(SdkClient::GET_USER_ID);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 32u);
    EXPECT_EQ(sdk().GetParamsSync(SdkClient::GET_APP_PACKAGE_NAME), "com.kv.pomora");
    // The old context goes first, then a new one is built over the same memory store, so an equal
    // id can only have come from what was stored.
    context.reset();  // the next run on the same folder
    context = test::MakeContext(engine, memory, settings);
    EXPECT_EQ(sdk().GetParamsSync(SdkClient::GET_USER_ID), id);
    sdk().ClearAll();
    EXPECT_NE(sdk().GetParamsSync(SdkClient::GET_USER_ID), id) << "cleared data, a new device";
}

TEST_F(SimulatedSdkTest, AWeChatAuthorisationIsOneThatWeChatsUserInfoAccepts) {
    Result grant = Bridge([&](SdkClient::Action a) { sdk().WeChatAuth(owner->Watch(), a); });
    // The message is evaluated only when the assertion fails, so the null exception of a good
    // grant is never dereferenced.
    ASSERT_FALSE(grant.Exception()) << grant.Exception()->Msg();
    Json g = Json::parse(grant.DataString());
    std::string token = g.at("access_token").get<std::string>();
    std::string openid = g.at("openid").get<std::string>();

    std::optional<Result> profile;
    // The request is a routine of the owner and moves on with the frames, which is why RunUntil
    // has to drive it.
    owner->StartRoutine(Api::GetInstance().GetUserWeChatInfo(
        token, openid, [&profile](const Result& r) { profile = r; }));
    ASSERT_TRUE(RunUntil([&] { return profile.has_value(); }));
    ASSERT_FALSE(profile->Exception());
    Json p = Json::parse(profile->DataString());
    EXPECT_EQ(p.at("openid").get<std::string>(), openid);
    // WeChat reports errors as an errcode field inside an ordinary JSON reply, so a Result without
    // an exception does not yet prove success.
    EXPECT_FALSE(p.contains("errcode"));
    EXPECT_TRUE(p.at("headimgurl").is_string());
}

// A refusal by the backend is data with a Code other than 0, not an exception in the Result.
// Callers have to look at both.
TEST_F(SimulatedSdkTest, AWithdrawalIsPaidOutOrRefusedWithCodeAndMessage) {
    Result grant = Bridge([&](SdkClient::Action a) { sdk().WeChatAuth(owner->Watch(), a); });
    ASSERT_FALSE(grant.Exception());
    std::string openid = Json::parse(grant.DataString()).at("openid").get<std::string>();
    Json params = {{"wid", 1}, {"openid", openid}, {"user_name", "果果"}};
    Result outcome =
        Bridge([&](SdkClient::Action a) { sdk().Transfer(params.dump(), owner->Watch(), a); });
    ASSERT_FALSE(outcome.Exception());
    Json answer = Json::parse(outcome.DataString());
    // The type is asserted first because get<int> below would throw on a string.
    ASSERT_TRUE(answer.at("Code").is_number_integer());
    EXPECT_TRUE(answer.at("Msg").is_string());
    EXPECT_NE(answer.at("Code").get<int>(), 0) << "a fresh player has no cash to withdraw";

    // Well-formed parameters with an openid that no grant in this test handed out: still an answer
    // with a code, not a failed call.
    Json unknown = {{"wid", 1}, {"openid", "o-nobody"}, {"user_name", "x"}};
    Result refused =
        Bridge([&](SdkClient::Action a) { sdk().Transfer(unknown.dump(), owner->Watch(), a); });
    ASSERT_FALSE(refused.Exception());
    EXPECT_NE(Json::parse(refused.DataString()).at("Code").get<int>(), 0);
}

TEST_F(SimulatedSdkTest, NoBackendMeansAFailureResultNotSilence) {
    GameSettings closed = settings;
    // Port 1 on the local machine normally has nobody listening, so the connection fails without a
    // backend being involved.
    closed.backendUrl = "https://127.0.0.1:1/";
    context.reset();
    context = test::MakeContext(engine, memory, closed);
    Result grant = Bridge([&](SdkClient::Action a) { sdk().WeChatAuth(owner->Watch(), a); });
    ASSERT_TRUE(grant.Exception());
    // The caller sees the SDK's own authorisation text, not the text of the network error
    // underneath.
    EXPECT_EQ(grant.Exception()->Msg(), "微信授权失败");
}

TEST_F(SimulatedSdkTest, EachAdvertisementEndsAsItWasTold) {
    struct Case {
        SimulatedSdk::AdEnd end;
        // The expected calls in order. Their number also tells the wait below when to stop.
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {SimulatedSdk::AdEnd::Close, {"load", "show", "close"}},
        {SimulatedSdk::AdEnd::Fail, {"fail"}},
        {SimulatedSdk::AdEnd::Exception, {"load", "exception"}},
        {SimulatedSdk::AdEnd::Skip, {"load", "show", "skip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls.back());
        HeardAd heard;
        // Holds for one advertisement only, as the run after the loop shows, so it is set again in
        // each case.
        sdk().Simulated()->SetNextAd(c.end);
        sdk().ShowAd(R"({"ad_type":"REWARDED_VIDEO"})", &heard);
        // Waiting for Pending() to reach 0 as well keeps heard in scope until the SDK has no work
        // left, since the SDK was given its address.
        ASSERT_TRUE(RunUntil(
            [&] { return heard.calls.size() == c.calls.size() && sdk().Native().Pending() == 0; }));
        EXPECT_EQ(heard.calls, c.calls);
        if (c.end == SimulatedSdk::AdEnd::Close) {
            // The close repeats the requested ad_type and adds an income, which is a string and
            // not a number.
            EXPECT_EQ(heard.closedWith.at("ad_type"), "REWARDED_VIDEO");
            EXPECT_TRUE(heard.closedWith.at("CurrentIncome").is_string());
        }
    }
    // The next one closes again, and the day counts the closed videos only.
    HeardAd heard;
    // No ending is chosen here, although the last case chose Skip, so this shows the return to the
    // default.
    sdk().ShowAd(R"({"ad_type":"REWARDED_VIDEO"})", &heard);
    ASSERT_TRUE(RunUntil([&] { return !heard.calls.empty() && heard.calls.back() == "close"; }));
    // One from the Close case and one from the video just now. Fail, Exception and Skip add
    // nothing.
    EXPECT_EQ(CommonData::GetInstance().GetCurrentDayRewardedVideoTimes(), 2);
}

// A shell that puts what goes over everything on a node of the test's scene, as the window's
// shell puts it on its canvas.
class OverlayShell : public SilentShell {
public:
    explicit OverlayShell(Node& parent) : _parent(parent) {}
    Node* OverlayParent() const override { return &_parent; }

private:
    // A reference, so the parent node has to outlive the shell.
    Node& _parent;
};

// The simulated SDK as the window plays it: each advertisement is the overlay from assets/.
class SimulatedSdkOverlayTest : public SimulatedSdkTest {
protected:
    // The base fixture has already made a context from the earlier settings. It is dropped and
    // rebuilt after adOverlay is set, and the shell is attached last because it is set on the new
    // context.
    SimulatedSdkOverlayTest()
        : canvas(engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("canvas"))),
          shell(canvas) {
        RegisterGameControllers(engine.GetScene().Registry());
        settings.adOverlay = true;
        context.reset();
        context = test::MakeContext(engine, memory, settings);
        context->SetShell(shell);
    }
    // Members of a derived class are destroyed before those of its base, so without this reset the
    // context would outlive the shell it was given.
    ~SimulatedSdkOverlayTest() override { context.reset(); }  // before the shell goes

    // Null when no overlay is on the canvas, which lets the tests use it both to wait for one and
    // to check that it is gone.
    Node* Overlay() const { return canvas.Find("AdOverlay"); }
    // Shows an advertisement of `adType` and runs frames until its overlay is up.
    Node* ShowUntilOverlay(const std::string& adType, HeardAd& heard) {
        sdk().ShowAd(Json{{"ad_type", adType}}.dump(), &heard);
        EXPECT_TRUE(RunUntil([&] { return Overlay() != nullptr; })) << "no overlay";
        return Overlay();
    }
    // Works on the scene's nodes alone, so it can be used after the SDK has gone.
    static void TapClose(Node& overlay) {
        overlay.FindDescendant("gmButtonClose")->GetButton()->Click();
    }

    Node& canvas;
    OverlayShell shell;
};

TEST_F(SimulatedSdkOverlayTest, OnlyARewardedVideoPromisesAReward) {
    struct Case {
        std::string adType;
        bool promise;
    };
    const Case cases[] = {
        {std::string(SdkClient::AD_TYPE_REWARDED_VIDEO), true},
        {std::string(SdkClient::AD_TYPE_INTERSTITIAL_FULL), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adType);
        HeardAd heard;
        // Null after a timeout, hence the assertion before the node is used.
        Node* overlay = ShowUntilOverlay(c.adType, heard);
        ASSERT_NE(overlay, nullptr);
        Node* hint = overlay->FindDescendant("gmTextHint");
        // The hint node is there for both types; only its being active differs, so existence would
        // prove nothing.
        EXPECT_EQ(hint->ActiveInHierarchy(), c.promise);
        if (c.promise) {
            EXPECT_EQ(hint->GetText()->GetText(), "观看完整视频可获得奖励");
        }
        // Closing at once, before the video has played out, counts as a skip for either type.
        TapClose(*overlay);
        ASSERT_TRUE(RunUntil([&] {
            return !heard.calls.empty() && heard.calls.back() == "skip" &&
                   sdk().Native().Pending() == 0;
        }));
        EXPECT_EQ(Overlay(), nullptr);
    }
}

// The game may end (and its SDK with it) while a video is on the screen, or while the SDK's
// thread has asked the main loop to show one: nothing of the SDK may run after it is gone, and
// the video calls nobody back.
TEST_F(SimulatedSdkOverlayTest, AnSdkThatGoesWhileItsVideoIsUpOrAskedForCallsNobody) {
    // What a listener has heard once the video is on the screen; in both blocks nothing may be
    // added to it.
    const std::vector<std::string> shown = {"load", "show"};
    {
        SCOPED_TRACE("the overlay is up");
        HeardAd heard;
        Node* overlay = ShowUntilOverlay(std::string(SdkClient::AD_TYPE_REWARDED_VIDEO), heard);
        ASSERT_NE(overlay, nullptr);
        ASSERT_EQ(heard.calls, shown);
        // Ends the SDK while its overlay still stands in the scene with a working close button.
        context.reset();
        TapClose(*overlay);  // the overlay belongs to the scene, which stays
        // A fixed number of frames, because the test expects no event it could wait for: a late
        // callback gets ten chances to show itself.
        for (int i = 0; i < 10; ++i)
            engine.Tick(step.Next());
        // The tap still removes the overlay, even though nobody is left to be told.
        EXPECT_EQ(Overlay(), nullptr);
        EXPECT_EQ(heard.calls, shown) << "no skip, no close";
    }
    // The settings still ask for the overlay, but the shell belonged to the old context and has to
    // be attached again.
    context = test::MakeContext(engine, memory, settings);
    context->SetShell(shell);
    {
        SCOPED_TRACE("the overlay is asked for");
        HeardAd heard;
        // Throws away the lines logged so far, so that the ShowOverlay line of the first block is
        // not taken for the new request.
        log.TakeNew();
        sdk().ShowAd(Json{{"ad_type", SdkClient::AD_TYPE_REWARDED_VIDEO}}.dump(), &heard);
        // No frame runs meanwhile: the request to show waits on the main loop.
        bool asked = false;
        // RunUntil cannot be used, as it runs frames and would let the request through. The wait
        // goes by the clock instead and gives up after ten seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!asked && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const std::string& line : log.TakeNew())
                asked = asked || line.starts_with("SimulatedSdk_ShowOverlay:");
        }
        ASSERT_TRUE(asked);
        // The request is now queued but not carried out, and the SDK that made it is destroyed
        // before the next frame.
        context.reset();
        for (int i = 0; i < 10; ++i)
            engine.Tick(step.Next());
        EXPECT_EQ(Overlay(), nullptr) << "the overlay of a gone SDK is not shown";
        // Load and show were queued before the reset and no frame had delivered them yet. They
        // arrive in the ticks above, while heard is still in scope, but the queued overlay does
        // not appear.
        EXPECT_EQ(heard.calls, shown) << "what was said before the end still arrives";
    }
}

}  // namespace
}  // namespace pomora
