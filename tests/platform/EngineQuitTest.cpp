#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace pomora {
namespace {

class EngineQuitTest : public test::ProbeFixture {};

// What quits (a log-out that erased the player) is the last thing the game does: a timer due
// in the same frame, and every later frame, run nothing.
TEST_F(EngineQuitTest, AQuitEndsTheFrameThatAskedAndEveryLaterOne) {
    int fired = 0;
    probe->InvokeRepeating([&] { ++fired; }, 1, 1);
    Frames(59);
    ASSERT_EQ(fired, 0);
    engine.GetDispatcher().Enqueue([&] { engine.RequestQuit(); });
    Frames(1);  // the timer is due in this frame, after the dispatcher's actions
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(fired, 0);
    int64_t frame = engine.FrameCount();
    double time = clock.Time();
    Advance(5);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(engine.FrameCount(), frame);
    EXPECT_EQ(clock.Time(), time);
}

}  // namespace
}  // namespace pomora
