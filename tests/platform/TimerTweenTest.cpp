/*
 * Drives repeating timers and tweens, both created through the fixture's probe, by moving the
 * engine's clock and then checking what fired or where the node stands. Tick advances one frame of
 * a given length, while Frames and Advance run many frames of a sixtieth of a second. Destroying
 * the node must end both its timers and its tweens.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Tween.h"
#include "support/EngineFixture.h"

namespace pomora {
namespace {

class TimerTweenTest : public test::ProbeFixture {
protected:
    // Frame times (seconds) at which a repeating timer fired.
    std::vector<double> fired;
};

TEST_F(TimerTweenTest, RepeatingTimersFireAtTheirFirstDelayAndThenEveryPeriod) {
    struct Case {
        float first, period;
        std::vector<double> expected;  // within the first 10 s
    } cases[] = {
        {4, 4, {4, 8}},
        {1, 5, {1, 6}},
        {3, 1, {3, 4, 5, 6, 7, 8, 9, 10}},
        {10, 20, {10}},
    };
    for (const auto& c : cases) {
        fired.clear();
        // The clock runs on from case to case, so times are taken relative to each start.
        double start = clock.Time();
        TimerId id = probe->InvokeRepeating([&] { fired.push_back(clock.Time() - start); }, c.first,
                                            c.period);
        Advance(10.0);
        // Without this the old timer would add its times to the next case, through a reference to
        // a start that is gone.
        probe->CancelInvoke(id);
        ASSERT_EQ(fired.size(), c.expected.size()) << "first " << c.first << " period " << c.period;
        for (size_t i = 0; i < fired.size(); ++i)
            EXPECT_NEAR(fired[i], c.expected[i], 1e-9);
    }
}

TEST_F(TimerTweenTest, ATimerFiresAtMostOncePerFrameAndSkipsWhatALongFrameMissed) {
    int count = 0;
    probe->InvokeRepeating([&] { ++count; }, 1, 1);
    engine.Tick(5'500'000);  // one frame of 5.5 s
    EXPECT_EQ(count, 1);
    // Calls due at 2 to 5 s were missed; a timer that caught up would fire here. The next is due
    // at 5.5 + 1 = 6.5 s.
    engine.Tick(400'000);  // 5.9 s: the next call is a period after the late one
    EXPECT_EQ(count, 1);
    engine.Tick(600'000);  // 6.5 s
    EXPECT_EQ(count, 2);
}

TEST_F(TimerTweenTest, TimersKeepFiringWhileTheNodeIsInactiveAndEndWithIt) {
    int count = 0;
    probe->InvokeRepeating([&] { ++count; }, 1, 1);
    node->SetActive(false);
    Advance(3.0);
    EXPECT_EQ(count, 3);
    engine.GetScene().Destroy(*node);
    Advance(3.0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(engine.Timers().Count(), 0u);
}

TEST_F(TimerTweenTest, AMoveReachesItsTargetAndCallsBackOnce) {
    node->SetPosition({0, 0, 0});
    int completed = 0;
    probe->CreateTween()
        .AppendMove(*node, {300, 600, 0}, 0.3f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completed; });
    // Half of the 18 frames at linear ease gives half of 300, so x is near 150.
    Frames(9);  // 0.15 s
    EXPECT_NEAR(node->Position().x, 150, 0.5);
    Frames(9);
    EXPECT_EQ(node->Position(), (Vec3{300, 600, 0}));
    EXPECT_EQ(completed, 1);
    Frames(5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TimerTweenTest, ASequencePlaysItsStepsInOrderEachFromWhereThePreviousEnded) {
    node->SetPosition({0, 0, 0});
    Tween& t = probe->CreateTween();
    // The first move covers no distance but still takes its 3 s, delaying the second.
    t.AppendMove(*node, {0, 0, 0}, 3)
        .AppendMove(*node, {100, 0, 0}, 3)
        .AppendMove(*node, {100, 100, 0}, 3);
    Advance(3.0);
    EXPECT_EQ(node->Position(), (Vec3{0, 0, 0}));  // the first move goes where it stands
    Advance(3.0);
    EXPECT_EQ(node->Position(), (Vec3{100, 0, 0}));
    Advance(1.5);
    // OutQuad at half time gives 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(node->Position().y, 75, 0.5);  // OutQuad by default: 3/4 of the way at half time
    Advance(1.5);
    EXPECT_EQ(node->Position(), (Vec3{100, 100, 0}));
}

TEST_F(TimerTweenTest, ARotationStartsFromTheAngleReadInTheFirstTurn) {
    // Adding three full turns gives -1055 + 1080 = 25.
    node->SetLocalRotationZ(-1775 + 720);  // -1055 reads as 25 degrees
    probe->CreateTween().AppendRotateZ(*node, -1735, 5).SetEase(Ease::Linear);
    Frames(1);
    float afterOne = node->LocalRotationZ();
    // One frame is 1/300 of the 5 s, and the way from 25 to -1735 is -1760, so the angle drops by
    // about 5.87.
    EXPECT_NEAR(afterOne, 25.0f - 1760.0f / 300.0f, 1e-3);  // clockwise from 25, not from -1055
    Advance(5.0);
    // The end angle is kept as given, not brought into a single turn.
    EXPECT_FLOAT_EQ(node->LocalRotationZ(), -1735);
}

TEST_F(TimerTweenTest, ATweenOfADestroyedNodeStopsWithoutCompleting) {
    int completed = 0;
    probe->CreateTween().AppendMove(*node, {10, 10, 0}, 1).OnComplete([&] { ++completed; });
    Frames(2);
    engine.GetScene().Destroy(*node);
    // Longer than the 1 s move, so a tween still running would have completed by now.
    Advance(2.0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(engine.Tweens().Count(), 0u);
}

}  // namespace
}  // namespace pomora
