// The listener adapters: what the SDK calls on its own threads reaches the game only on the
// main loop, in order, and only while the controller that asked still lives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sdk/AdListenerImpl.h"
#include "sdk/NativeBridgeListenerImpl.h"
#include "support/StateFixture.h"

namespace pomora {
namespace {

using test::StateFixture;

// A controller that writes down what it heard, and on which thread.
class Heard : public IAdListener {
public:
    // Each callback leaves one entry, a word plus the untouched payload, so a test can check kind,
    // payload and order with a single vector comparison.
    void OnLoadSuccess(const std::string& i) override { Note("load " + i); }
    void OnLoadFailure(const std::string& i) override { Note("fail " + i); }
    void OnException(const std::string& i) override { Note("exception " + i); }
    void OnShow(const std::string& i) override { Note("show " + i); }
    void OnClose(const std::string& i) override { Note("close " + i); }
    void OnSkip(const std::string& i) override { Note("skip " + i); }

    std::vector<std::string> calls;
    // Taken when the object is built, so a Heard has to be created on the thread that runs the
    // frames.
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;

private:
    void Note(std::string call) {
        // The flag is sticky: one call from a foreign thread sets it for good, and later calls on
        // the right thread do not clear it.
        offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
        calls.push_back(std::move(call));
    }
};

class ListenerTest : public StateFixture {
protected:
    // Calls the adapter from another thread, as the SDK does, and waits for that thread.
    template <class F>
    void FromSdkThread(F call) {
        // The join means every call has been made by the time this returns. Callers may therefore
        // capture locals by reference and read the log without waiting.
        std::thread(call).join();
    }
};

TEST_F(ListenerTest, AdCallbacksLogOnTheSdkThreadAndReachTheListenerOnTheMainLoopInOrder) {
    Heard heard;
    auto adapter = std::make_shared<AdListenerImpl>(engine.GetDispatcher(), log, &heard);
    FromSdkThread([&] {
        adapter->OnLoadSuccess("{}");
        adapter->OnShow("{}");
        adapter->OnClose(R"({"ad_type":"REWARDED_VIDEO","CurrentIncome":"0.25"})");
    });
    // The SDK thread has already ended here, so an empty list shows that the calls were queued and
    // not merely slow.
    EXPECT_TRUE(heard.calls.empty()) << "nothing before the main loop runs";
    std::vector<std::string> lines = log.Lines();
    // Logging does not wait for a frame: all three lines are present while the listener has heard
    // nothing. The size is asserted first because the next checks index into the vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "AdListenerImpl_OnLoadSuccess:{}");
    EXPECT_EQ(lines[2],
              R"(AdListenerImpl_OnClose:{"ad_type":"REWARDED_VIDEO","CurrentIncome":"0.25"})");
    // A single frame delivers everything that was queued, in the order the SDK thread made the
    // calls.
    Frames(1);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{
                               "load {}", "show {}",
                               R"(close {"ad_type":"REWARDED_VIDEO","CurrentIncome":"0.25"})"}));
    EXPECT_FALSE(heard.offMainThread);
    EXPECT_EQ(Data().GetCurrentDayRewardedVideoTimes(), 1);
}

TEST_F(ListenerTest, OnlyAClosedRewardedVideoCountsForTheDayWhateverTheListener) {
    struct Case {
        const char* adInfo;
        bool withListener;
        // The day's count expected after this one close.
        int counted;
    };
    const Case cases[] = {
        {R"({"ad_type":"REWARDED_VIDEO"})", false, 1},  // counted without a listener
        {R"({"ad_type":"INTERSTITIALFULL"})", true, 0},
        {R"({"CurrentIncome":"0.11"})", true, 0},
        {"not json", true, 0},
        {R"({"ad_type":7})", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adInfo);
        PreferenceStore fresh;
        // A new store and a restart for each case make the count begin at zero. Without them the 1
        // from the first case would carry over into the cases that expect 0.
        Restart(fresh);
        Heard heard;
        auto adapter = std::make_shared<AdListenerImpl>(engine.GetDispatcher(), log,
                                                        c.withListener ? &heard : nullptr);
        FromSdkThread([&] { adapter->OnClose(c.adInfo); });
        Frames(1);
        EXPECT_EQ(Data().GetCurrentDayRewardedVideoTimes(), c.counted);
        if (c.withListener) {
            EXPECT_EQ(heard.calls, std::vector<std::string>{std::string("close ") + c.adInfo})
                << "forwarded even when it cannot be read";
        }
    }
}

TEST_F(ListenerTest, AnAnswerForAControllerThatIsGoneReachesNobody) {
    // Held by pointer so that the test can destroy the listener between the SDK's call and the
    // frame that would deliver it.
    auto heard = std::make_unique<Heard>();
    auto adapter = std::make_shared<AdListenerImpl>(engine.GetDispatcher(), log, heard.get());
    FromSdkThread([&] { adapter->OnClose(R"({"ad_type":"REWARDED_VIDEO"})"); });
    heard.reset();  // the dialog went before the main loop ran
    Frames(1);      // would touch freed memory if it were called (the sanitizers tell)
    EXPECT_EQ(Data().GetCurrentDayRewardedVideoTimes(), 1) << "the day's count is not the dialog's";

    bool ran = false;
    // The bridge adapter is given a watch on its owner, not a bare listener pointer, and so can
    // find out at delivery that the owner is gone.
    test::Probe& owner = Owner();
    auto bridge = std::make_shared<NativeBridgeListenerImpl>(engine.GetDispatcher(), owner.Watch(),
                                                             [&ran](const Result&) { ran = true; });
    FromSdkThread([&] { bridge->OnSuccess("{}"); });
    // The answer was queued while the owner was still alive. Its removal is carried through before
    // the next frame, so the check on the owner has to happen at delivery and not when OnSuccess
    // is called.
    engine.GetScene().Destroy(owner.GetNode());
    engine.GetScene().FlushDestroyed();
    Frames(1);
    EXPECT_FALSE(ran);
}

// Success text becomes the data unread. Failure text is parsed for a code and a message, and when
// that does not work the whole text becomes the message under code -1.
TEST_F(ListenerTest, BridgeAnswersBecomeResults) {
    struct Case {
        bool success;
        const char* message;
        // Compared for failures only; the 0 in the success rows is just a filler.
        int code;              // of the exception
        const char* expected;  // data, or the exception's message
    };
    // In the last row the code is the string "7" and not a number, so the text falls back as a
    // whole to -1, although its message field could have been read.
    const Case cases[] = {
        {true, R"({"access_token":"t","openid":"o"})", 0, R"({"access_token":"t","openid":"o"})"},
        {true, "not even json", 0, "not even json"},  // passed on unparsed
        {false, R"({"code":7,"message":"用户取消"})", 7, "用户取消"},
        {false, "broken", -1, "broken"},
        {false, R"({"code":"7","message":"x"})", -1, R"({"code":"7","message":"x"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A list and not a single value, so that an answer delivered twice would fail the size
        // check.
        std::vector<Result> results;
        auto bridge = std::make_shared<NativeBridgeListenerImpl>(
            engine.GetDispatcher(), Owner().Watch(),
            [&results](const Result& r) { results.push_back(r); });
        FromSdkThread([&] {
            if (c.success) {
                bridge->OnSuccess(c.message);
            } else {
                bridge->OnFailure(c.message);
            }
        });
        bridge.reset();  // the SDK may drop its adapter at once
        Frames(1);
        ASSERT_EQ(results.size(), 1u);
        if (c.success) {
            // Asserted before the data is read, because DataString throws on a failed Result.
            ASSERT_FALSE(results[0].Exception());
            EXPECT_EQ(results[0].DataString(), c.expected);
        } else {
            ASSERT_TRUE(results[0].Exception());
            EXPECT_EQ(results[0].Exception()->Code(), c.code);
            EXPECT_EQ(results[0].Exception()->Msg(), c.expected);
        }
    }
}

}  // namespace
}  // namespace pomora
