// When frames are due: at most 60 a second however fast the loop runs, on time on average
// however late it wakes, and no burst of frames after a stall.

#include <gtest/gtest.h>

#include "desktop/FramePacer.h"

namespace pomora {
namespace {

using namespace std::chrono_literals;
using Time = FramePacer::TimePoint;

constexpr int64_t kPeriod = 1'000'000 / 60;

TEST(FramePacer, AFastLoopWaitsForEachFrameAndALateOneCatchesUp) {
    FramePacer pacer(kPeriod);
    Time t0{};
    EXPECT_EQ(pacer.WaitMicros(t0), 0) << "the first frame starts at once";
    pacer.Next(t0);
    // A frame that took 1 ms waits out the rest of its period.
    EXPECT_EQ(pacer.WaitMicros(t0 + 1ms), kPeriod - 1000);
    Time due = t0 + std::chrono::microseconds(kPeriod);
    pacer.Next(due + 3ms);  // woke 3 ms late
    // The next frame is due a period after the first was due, not after the late wake-up.
    EXPECT_EQ(pacer.WaitMicros(due + 4ms), kPeriod - 4000);
}

TEST(FramePacer, ALoopThatNeverWaitsStillRunsAtMostSixtyFramesASecond) {
    FramePacer pacer(kPeriod);
    Time now{};
    int frames = 0;
    while (now < Time{} + 1s) {
        now += std::chrono::microseconds(pacer.WaitMicros(now));  // sleeps exactly as told
        pacer.Next(now);
        ++frames;
        now += 100us;  // the frame's work
    }
    EXPECT_LE(frames, 61);
    EXPECT_GE(frames, 59);
}

TEST(FramePacer, AfterAStallFramesStartAfreshInsteadOfRacing) {
    FramePacer pacer(kPeriod);
    Time t0{};
    pacer.Next(t0);
    Time late = t0 + 2s;  // the window was dragged
    pacer.Next(late);
    EXPECT_EQ(pacer.WaitMicros(late), kPeriod);
}

}  // namespace
}  // namespace pomora
