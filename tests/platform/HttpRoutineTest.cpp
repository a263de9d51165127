// Routines that await HTTP exchanges inside the frame loop: scripted answers for the exact
// frames, the real client over loopback for frames that run while an answer is pending and
// for transfers that end with their routine.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/CurlHttpClient.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "support/EngineFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScriptedHttp.h"

namespace pomora {
namespace {

using namespace std::chrono_literals;

// What a routine saw when it resumed after its exchange.
struct Resumed {
    HttpResponse response;
    // The engine's frame count at the moment the routine resumed. The first Tick is frame 1.
    int64_t frame = 0;
    // Copied from the engine wrapper's flag, so it is true only when the resume happened during
    // Tick.
    bool insideTick = false;
    std::thread::id thread;
};

// An engine over the client `http`, with one probe behaviour to own routines.
class HttpEngine {
public:
    // The engine gets bare pointers to the members below and to `http`, so the caller's client
    // must outlive this object. `http` may be null, which is the offline case. The scene starts
    // only after the probe is attached, so the probe can own routines as soon as the constructor
    // returns.
    explicit HttpEngine(HttpClient* http)
        : resources(test::AssetsDir()),
          engine(std::make_unique<Engine>(
              EngineServices{&clock, &resources, &log, &random, &audio, http})) {
        Scene& scene = engine->GetScene();
        node = &scene.Root().AddChild(scene.CreateNode("probe"));
        probe = static_cast<test::Probe*>(&node->AddBehaviour(std::make_unique<test::Probe>()));
        scene.Start();
    }

    // The flag is up only for the length of Tick. AwaitOne reads it on resuming, which is how a
    // test can tell a resume inside the frame from one anywhere else.
    void Frame() {
        insideTick = true;
        engine->Tick(step.Next());
        insideTick = false;
    }
    // Frames with a real millisecond between them, until `done` holds or `limit` passes.
    bool FramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        auto end = std::chrono::steady_clock::now() + limit;
        // The condition is checked before the first frame and again right after each one, so no
        // extra frame runs once it holds. The limit is looked at only while the condition is still
        // false.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Awaits `request`, then keeps what it got in `out`.
    Routine AwaitOne(HttpRequest request, std::vector<Resumed>& out, int times = 1) {
        // `request` is taken by value because the coroutine outlives the call that made it; `out`
        // is only a reference and must outlive the routine. With `times` above 1 the next request
        // is sent in the same resume that recorded the previous answer.
        for (int i = 0; i < times; ++i) {
            HttpResponse r = co_await engine->GetHttp().Exchange(request);
            out.push_back(
                {std::move(r), engine->FrameCount(), insideTick, std::this_thread::get_id()});
        }
    }

    VirtualClock clock{1'700'000'000'000, 8 * 60};
    Resources resources;
    Log log;
    Random random{1};
    RecordingAudio audio;
    // Declared after the services it points to, so it is destroyed before them. One test also
    // resets it early to end the engine while the client lives on.
    std::unique_ptr<Engine> engine;
    FixedStep step;
    Node* node = nullptr;
    test::Probe* probe = nullptr;
    bool insideTick = false;
};

// Fields in order: method, address, headers, body. The body "{}" is what the first scripted test
// looks for in the recorded request.
HttpRequest Post(const std::string& url) {
    return {HttpMethod::Post, url, {{"Content-Type", "application/json"}}, "{}"};
}

// ----- scripted answers: exact frames

class ScriptedHttpRoutineTest : public ::testing::Test {
protected:
    // An address ending in "/held" gets no answer, so its exchange waits until the test calls
    // AnswerHeld. Any other address is answered with 200 and "pong".
    test::ScriptedHttp http{[](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (r.url.ends_with("/held")) return std::nullopt;
        return HttpResponse{200, "pong", {}};
    }};
    // Takes the address of `http`, so it must stay declared after it and be destroyed before it.
    HttpEngine e{&http};
    std::vector<Resumed> resumed;
};

TEST_F(ScriptedHttpRoutineTest, TheRoutineResumesInTheFrameItsAnswerArrives) {
    Routine routine = e.AwaitOne(Post("https://backend.test/ping"), resumed, 2);
    EXPECT_TRUE(http.Requests().empty());  // made, not started: nothing sent
    // Starting runs the routine up to its first wait at once, so the request is out before any
    // frame has run.
    e.probe->StartRoutine(std::move(routine));
    ASSERT_EQ(http.Requests().size(), 1u);  // sent when it first waits
    EXPECT_EQ(http.Requests()[0].body, "{}");
    e.Frame();
    // Polled before the routines: answered and resumed in frame 1, which sent the second
    // request, answered and resumed in frame 2.
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].frame, 1);
    EXPECT_EQ(resumed[0].response.status, 200);
    EXPECT_EQ(resumed[0].response.body, "pong");
    e.Frame();
    ASSERT_EQ(resumed.size(), 2u);
    EXPECT_EQ(resumed[1].frame, 2);
    // Still two: the loop ended after its second answer and sent no third request, and the
    // finished routine is no longer counted.
    EXPECT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(e.engine->Routines().Count(), 0u);
}

TEST_F(ScriptedHttpRoutineTest, ARoutineDroppedBeforeItStartsSendsNothing) {
    { Routine dropped = e.AwaitOne(Post("https://backend.test/ping"), resumed); }
    for (int i = 0; i < 5; ++i)
        e.Frame();
    EXPECT_TRUE(http.Requests().empty());
    EXPECT_TRUE(resumed.empty());
}

// The answer is handed over between frames 30 and 31, so the resume must be recorded as frame 31.
// A 503 reaches the routine as an ordinary response, not as an exception.
TEST_F(ScriptedHttpRoutineTest, FramesRunWhileTheAnswerIsHeldAndItResumesWhenItComes) {
    e.probe->StartRoutine(e.AwaitOne(Post("https://backend.test/held"), resumed));
    for (int i = 0; i < 30; ++i)
        e.Frame();
    EXPECT_TRUE(resumed.empty());
    EXPECT_EQ(e.engine->GetHttp().InFlight(), 1u);
    ASSERT_TRUE(http.AnswerHeld({503, "busy", {}}));
    e.Frame();
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].frame, 31);
    EXPECT_EQ(resumed[0].response.status, 503);
}

// In the first three cases no answer ever comes and the exchange must be cancelled. In the last
// one the stop is only scheduled, the answer is supplied next, and both fall due in the same
// frame; the routine must still record nothing.
TEST(HttpRoutineScripted, AStoppedRoutineNeverSeesItsAnswer) {
    struct Case {
        const char* what;
        std::function<void(HttpEngine&, RoutineId)> stop;
        bool answerFirst;  // the answer arrives in the frame the routine is stopped
    };
    const std::vector<Case> cases{
        {"routine stopped", [](HttpEngine& e, RoutineId id) { e.probe->StopRoutine(id); }, false},
        {"all routines stopped", [](HttpEngine& e, RoutineId) { e.probe->StopAllRoutines(); },
         false},
        {"behaviour destroyed",
         [](HttpEngine& e, RoutineId) { e.engine->GetScene().Destroy(*e.node); }, false},
        {"stopped by a timer after the answer arrived",
         [](HttpEngine& e, RoutineId id) {
             e.probe->Invoke([&e, id] { e.probe->StopRoutine(id); }, 0.0f);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedHttp held([](const HttpRequest&) { return std::nullopt; });
        HttpEngine engine(&held);
        std::vector<Resumed> seen;
        RoutineId id =
            engine.probe->StartRoutine(engine.AwaitOne(Post("https://backend.test/x"), seen));
        engine.Frame();
        c.stop(engine, id);
        if (c.answerFirst) {
            ASSERT_TRUE(held.AnswerHeld({200, "late", {}}));
        }
        // This frame carries out what `stop` may have left waiting, such as the destruction of the
        // node or the timer with zero delay. The counts are checked only after it.
        engine.Frame();
        // An exchange that was answered before the stop need not count as cancelled, so only the
        // unanswered cases check this.
        if (!c.answerFirst) {
            EXPECT_EQ(held.Cancelled(), 1u);
            EXPECT_EQ(held.Held(), 0u);
        }
        EXPECT_EQ(held.InFlight(), 0u);
        for (int i = 0; i < 5; ++i)
            engine.Frame();
        EXPECT_TRUE(seen.empty());
    }
}

// With a null client, awaiting still works: the routine gets status 0 and an error text, one frame
// later rather than during StartRoutine.
TEST(HttpRoutineOffline, AnEngineWithoutAClientAnswersStatusZeroInTheNextFrame) {
    HttpEngine e(nullptr);
    std::vector<Resumed> resumed;
    e.probe->StartRoutine(e.AwaitOne(Post("https://backend.test/ping"), resumed));
    e.Frame();
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].frame, 1);
    EXPECT_EQ(resumed[0].response.status, 0);
    EXPECT_FALSE(resumed[0].response.error.empty());
}

// ----- the real client over loopback

TEST(HttpRoutineReal, FramesKeepRunningWhileTheAnswerIsPendingAndItResumesInsideTick) {
    // Guards `arrived` and `release`, which the server's handler and the test's frame loop both
    // use.
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool release = false;
    test::LoopbackHttpServer server;
    server.Routes().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        arrived = true;
        // Waiting gives up the mutex, so the test can read `arrived` meanwhile. The limit lets the
        // handler return even if the test ends early and never sets `release`.
        changed.wait_for(lock, 10s, [&] { return release; });
        res.set_content("late", "text/plain");
    });
    server.Start();
    CurlHttpClient http;
    HttpEngine e(&http);
    std::vector<Resumed> resumed;

    e.probe->StartRoutine(e.AwaitOne(Post(server.Url("/slow")), resumed));
    ASSERT_TRUE(e.FramesUntil([&] {
        std::lock_guard lock(mutex);
        return arrived;
    }));
    int64_t before = e.engine->FrameCount();
    for (int i = 0; i < 20; ++i) {
        e.Frame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(e.engine->FrameCount(), before + 20);
    EXPECT_TRUE(resumed.empty());
    {
        // Set under the mutex so that the change cannot slip in between the handler's check of
        // `release` and its going to sleep, which would lose the wake-up.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(e.FramesUntil([&] { return !resumed.empty(); }));
    EXPECT_EQ(resumed[0].response.status, 200);
    EXPECT_EQ(resumed[0].response.body, "late");
    EXPECT_TRUE(resumed[0].insideTick);
    EXPECT_EQ(resumed[0].thread, std::this_thread::get_id());
    // FramesUntil stops right after the frame that resumed the routine, so the current count is
    // still that frame's number.
    EXPECT_EQ(resumed[0].frame, e.engine->FrameCount());
}

TEST(HttpRoutineReal, TheTransferEndsWithItsRoutine) {
    struct Case {
        const char* what;
        std::function<void(HttpEngine&, RoutineId)> stop;
    };
    const std::vector<Case> cases{
        {"routine stopped", [](HttpEngine& e, RoutineId id) { e.probe->StopRoutine(id); }},
        {"behaviour destroyed",
         [](HttpEngine& e, RoutineId) {
             // The frame is needed because Destroy does not take the node apart at once, and the
             // test checks the client straight after `stop`.
             e.engine->GetScene().Destroy(*e.node);
             e.Frame();
         }},
        {"engine destroyed", [](HttpEngine& e, RoutineId) { e.engine.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SilentListener listener;
        CurlHttpClient http;
        HttpEngine e(&http);
        std::vector<Resumed> resumed;
        RoutineId id = e.probe->StartRoutine(e.AwaitOne(
            Post("http://127.0.0.1:" + std::to_string(listener.Port()) + "/never"), resumed));
        // Frames run while the listener waits for the request, so the transfer is known to have
        // reached the peer before it is stopped.
        ASSERT_TRUE(listener.ReadRequest([&] { e.Frame(); }, 10s));
        c.stop(e, id);
        // The client is declared outside the engine, so it can still be asked after the engine is
        // gone. PeerClosed then shows that the connection itself was closed, not merely forgotten
        // by the client.
        EXPECT_EQ(http.InFlight(), 0u);
        EXPECT_TRUE(listener.PeerClosed(5s));
        // The last case has reset the engine, and Frame would dereference a null pointer there.
        for (int i = 0; i < 5 && e.engine; ++i)
            e.Frame();
        EXPECT_TRUE(resumed.empty());
    }
}

}  // namespace
}  // namespace pomora
