/*
 * Tests coroutines that the engine resumes frame by frame, at 60 frames a second. A test hands one
 * to the probe behaviour, which runs it at once to its first wait; Frames then moves time on, and
 * counters and the trace show how far the body got. The engine's routine count tells whether it
 * still holds one.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "support/EngineFixture.h"

namespace pomora {
namespace {

class RoutineTest : public test::ProbeFixture {
protected:
    std::vector<std::string> trace;
};

// The parameters are references kept in the coroutine, so the caller's trace and counter must
// outlive it.
Routine Counter(std::vector<std::string>& trace, int& loops, float wait) {
    trace.push_back("start");
    for (int i = 0; i < 3; ++i) {
        co_await Seconds{wait};
        ++loops;
    }
    trace.push_back("end");
}

TEST_F(RoutineTest, RunsToItsFirstWaitWhenStartedAndNotBefore) {
    int loops = 0;
    Routine r = Counter(trace, loops, 1.0f);
    EXPECT_TRUE(trace.empty());  // made, not started
    probe->StartRoutine(std::move(r));
    EXPECT_EQ(trace, std::vector<std::string>{"start"});
    Frames(59);  // 0.983 s
    EXPECT_EQ(loops, 0);
    Frames(1);  // exactly 1 s
    EXPECT_EQ(loops, 1);
    // Two more waits of 1 s bring loops to 3 and let the body end, after which the engine holds no
    // routine.
    Advance(2.0);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(trace.back(), "end");
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineDroppedUnstartedDoesNothing) {
    int loops = 0;
    { Routine r = Counter(trace, loops, 0.0f); }
    Frames(5);
    EXPECT_TRUE(trace.empty());
}

TEST_F(RoutineTest, AWaitNeverEndsBeforeTheNextFrame) {
    int loops = 0;
    probe->StartRoutine(Counter(trace, loops, 0.0f));
    // A wait of zero still suspends: the first pass is counted one frame after the start, not
    // within it.
    EXPECT_EQ(loops, 0);
    Frames(1);
    EXPECT_EQ(loops, 1);
    Frames(1);
    EXPECT_EQ(loops, 2);
}

Routine Steps(int& waits, int& done) {
    for (int i = 0; i <= 100; ++i) {
        co_await Seconds{0.02f};
        ++waits;
    }
    ++done;
}

TEST_F(RoutineTest, ShortWaitsTakeWholeFramesAt60PerSecond) {
    // 0.02 s is longer than one frame of 1/60 s, so each wait takes two frames.
    int waits = 0, done = 0;
    probe->StartRoutine(Steps(waits, done));
    Frames(2);
    EXPECT_EQ(waits, 1);
    Frames(200);
    // 101 waits of two frames are 202 frames: the 2 above and these 200.
    EXPECT_EQ(waits, 101);
    EXPECT_EQ(done, 1);
}

Routine Child(std::vector<std::string>& trace) {
    trace.push_back("child");
    co_await NextFrame{};
    trace.push_back("child done");
}

Routine Parent(std::vector<std::string>& trace) {
    trace.push_back("parent");
    // The child runs at once up to its own wait, and the parent goes on in the same frame in which
    // the child ends.
    co_await Child(trace);
    trace.push_back("parent done");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
    probe->StartRoutine(Parent(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent", "child"}));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent", "child", "child done", "parent done"}));
}

Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
}

TEST_F(RoutineTest, AnEscapingExceptionIsLoudAndEndsTheRoutine) {
    probe->StartRoutine(Throws());
    // The exception comes out of the frame that resumed the routine. The routine is then gone, so
    // the next frame is quiet.
    EXPECT_THROW(Frames(1), std::runtime_error);
    EXPECT_EQ(engine.Routines().Count(), 0u);
    EXPECT_NO_THROW(Frames(1));
}

Routine Until(bool& flag, int& done) {
    // The condition reads the caller's flag through a reference, so a change made between frames
    // is seen at the next check.
    co_await WaitUntil{[&flag] { return flag; }};
    ++done;
}

TEST_F(RoutineTest, WaitUntilResumesInTheFirstFrameItsConditionHolds) {
    bool flag = false;
    int done = 0;
    probe->StartRoutine(Until(flag, done));
    Frames(3);
    EXPECT_EQ(done, 0);
    flag = true;
    Frames(1);
    EXPECT_EQ(done, 1);
}

TEST_F(RoutineTest, RoutinesEndWithTheirNode) {
    int loops = 0;
    probe->StartRoutine(Counter(trace, loops, 0.0f));
    engine.GetScene().Destroy(*node);
    Frames(1);  // the destruction happens at the end of this frame, after the routine ran
    // One of the three passes is done by now, so a routine left alive would still raise loops in
    // the five frames that follow.
    int seen = loops;
    Frames(5);
    EXPECT_EQ(loops, seen);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

}  // namespace
}  // namespace pomora
