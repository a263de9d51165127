// The visitors of the home screen: each comes on its timer, the chest follows its path, the
// rabbit and the turtle spray red envelopes to their markers, each goes when its dialog
// closes; and the board's red-envelope flight launches its envelopes in turn.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Rabbit.h"
#include "app/TreasureChest.h"
#include "app/Turtle.h"
#include "app/Visitors.h"
#include "board/RedEnvelopeFlightAnim.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

class VisitorsTest : public test::GameFixture {
protected:
    // Looks T up in the world of the current host and dereferences the result unchecked, so it
    // suits only types the scene is sure to hold.
    template <class T>
    T& Get() {
        return *host->World().Find<T>();
    }
    // Compares x and y only, with z left out, and the half unit is exclusive: x values of 10 and
    // 10.4 are near, 10 and 10.5 are not.
    bool Near(Vec3 a, Vec3 b) { return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f; }
    // Removes the children of `node` from `keep` on, at the end of this frame.
    void Trim(Node& node, size_t keep) {
        Scene& scene = host->World().GetEngine().GetScene();
        // Counting upwards works because Destroy leaves the child list as it is until the frame
        // ends. After the frame below, ChildCount equals `keep`, which the callers rely on when
        // they read it next.
        for (size_t i = keep; i < node.ChildCount(); ++i)
            scene.Destroy(*node.Child(i));
        host->Frames(1);
    }
};

TEST_F(VisitorsTest, EachVisitorComesOnItsTimerAndGoesWhenItsDialogCloses) {
    struct Case {
        const char* visitor;  // its tappable widget
        double first, period;
        const char* dialog;
        const char* close;  // the dialog's close button
        bool clicks;        // a tap on the visitor itself plays CLICK
    };
    const Case cases[] = {
        {"TreasureChest.gmButton", 30, 60, "DialogGetTreasureChest",
         "DialogGetTreasureChest.gmButtonClose", true},
        {"Rabbit.gmButton", 60, 120, "DialogMissRabbit", "DialogMissRabbit.gmButtonClose", false},
        {"Turtle.gmButton", 120, 120, "DialogMrTurtle", "DialogMrTurtle.gmButtonClose", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visitor);
        Launch();
        host->Advance(c.first - 0.5);
        EXPECT_FALSE(Visible(c.visitor)) << "not before its first call";
        host->Advance(1.0);
        ASSERT_TRUE(Visible(c.visitor));
        // The chest needs its whole path to come to rest where nothing covers it.
        host->Advance(13);
        (void)host->TakeSounds();
        Tap(c.visitor);
        EXPECT_EQ(Front(), std::optional<std::string>(c.dialog));
        EXPECT_EQ(host->TakeSounds().size(), c.clicks ? 1u : 0u);
        EXPECT_TRUE(Widget(c.visitor).ActiveInHierarchy()) << "it waits for the dialog";
        Tap(c.close);
        EXPECT_EQ(Front(), std::nullopt);
        EXPECT_FALSE(Widget(c.visitor).ActiveInHierarchy()) << "gone with its dialog";
        // The steps above used up 14 seconds from half a second before the first call, so this
        // ends half a second before the next one. For the chest 29.5 + 14 + 46 gives 89.5, and its
        // second call is due at 30 + 60 = 90.
        host->Advance(c.period - 14);
        EXPECT_FALSE(Visible(c.visitor)) << "not before its next call";
        host->Advance(1.0);
        EXPECT_TRUE(Visible(c.visitor)) << "back at its next call";
    }
}

TEST_F(VisitorsTest, TheChestRestsAtItsFirstWaypointThenTravelsLegByLegAndStartsOverNextTime) {
    for (size_t waypoints : {size_t{0}, size_t{1}}) {  // 0: the whole path of the scene
        SCOPED_TRACE(waypoints == 1 ? "a path of one waypoint" : "the scene's path");
        Launch();
        // The first timed call comes after 30 seconds, and the waits below add up to more than
        // that; a call in between would send the chest back to its start.
        Get<Visitors>().CancelAllInvokes();  // the test sends the chest out itself
        TreasureChest& chest = Get<TreasureChest>();
        Node& paths = *chest.gmTransformPaths;
        if (waypoints != 0) Trim(paths, waypoints);
        const size_t n = paths.ChildCount();
        ASSERT_GE(waypoints == 0 ? n : 2, 2u) << "the scene's chest travels";
        auto at = [&](size_t i) { return paths.Child(i)->Position(); };
        Node& node = chest.gmButton->GetNode();

        chest.Play();
        EXPECT_TRUE(node.ActiveInHierarchy());
        EXPECT_TRUE(Near(node.Position(), at(0)));
        // A path of n waypoints takes n legs, the first from waypoint 0 to itself, so waypoint i
        // is reached after i + 1 legs. With a single waypoint the loop below has no turn and the
        // chest just stays put.
        host->Advance(TreasureChest::kLegSeconds);
        EXPECT_TRUE(Near(node.Position(), at(0))) << "the first leg is a rest";
        for (size_t i = 1; i < n; ++i) {
            host->Advance(TreasureChest::kLegSeconds / 2);
            EXPECT_FALSE(Near(node.Position(), at(i))) << "under way to waypoint " << i;
            host->Advance(TreasureChest::kLegSeconds / 2);
            EXPECT_TRUE(Near(node.Position(), at(i))) << "at waypoint " << i;
        }
        host->Advance(30);
        EXPECT_TRUE(Near(node.Position(), at(n - 1))) << "it waits at the end";
        EXPECT_TRUE(node.ActiveInHierarchy());
        chest.Play();
        EXPECT_TRUE(Near(node.Position(), at(0))) << "the next call starts over";
        host->Advance(TreasureChest::kLegSeconds * static_cast<float>(n));
        EXPECT_TRUE(Near(node.Position(), at(n - 1)));
    }
}

TEST_F(VisitorsTest, TheRabbitAndTheTurtleSprayAnEnvelopeToEachMarkerEveryThreeSeconds) {
    struct Case {
        const char* name;
        bool rabbit;  // else the turtle
        bool markers;
    };
    const Case cases[] = {
        {"rabbit", true, true},
        {"turtle", false, true},
        {"rabbit without markers", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        // The cast gives both branches of the conditional a common type, as the rabbit and the
        // turtle are separate classes.
        SprayingVisitor& visitor =
            c.rabbit ? static_cast<SprayingVisitor&>(Get<Rabbit>()) : Get<Turtle>();
        Node& items = *visitor.gmItems;
        if (!c.markers) Trim(items, 0);
        // The sprayed envelopes become children of the same node as the markers and are added
        // behind them: children 0 to n - 1 are markers, and child n + i is the envelope bound for
        // marker i. Without markers n is 0 and the counts below must stay 0.
        const size_t n = items.ChildCount();
        ASSERT_EQ(n > 0, c.markers);
        host->Advance(10);
        EXPECT_EQ(items.ChildCount(), n) << "no spray before it first shows";

        visitor.Play();
        host->Advance(3.0 + 1.0);  // the first spray, halfway
        ASSERT_EQ(items.ChildCount(), 2 * n);
        const Vec3 origin = visitor.gmStart->Position();
        for (size_t i = 0; i < n; ++i) {
            Vec3 p = items.Child(n + i)->Position();
            Vec3 target = items.Child(i)->Position();
            EXPECT_TRUE(items.Child(n + i)->ActiveInHierarchy());
            EXPECT_FALSE(Near(p, origin) || Near(p, target)) << "envelope " << i << " in the air";
        }
        // An envelope flies for 2 seconds: sprayed at 3, it was halfway at 4 and has landed by
        // 5.05. The next step ends at 7.05, about a second after the spray at 6.
        host->Advance(1.0 + 0.05);
        EXPECT_EQ(items.ChildCount(), n) << "each envelope goes when it lands";
        host->Advance(2.0);  // the second spray
        EXPECT_EQ(items.ChildCount(), 2 * n);
    }
}

TEST_F(VisitorsTest, TheFlightLaunchesItsEnvelopesInTurnAndGoesAfterTheLastLaunch) {
    Launch();
    RedEnvelopeFlightAnim& flight = Get<RedEnvelopeFlightAnim>();
    Node& group = flight.GetNode();
    const size_t count = group.ChildCount();
    ASSERT_GE(count, 2u);
    const Vec3 start{-100, -200, 0};
    const Vec3 end{230, 600, 0};
    // Reads each envelope's own switch, not whether its parents are on, so the count does not
    // depend on the group being shown.
    auto launched = [&] {
        size_t n = 0;
        for (const NodePtr& envelope : group.Children())
            n += envelope->ActiveSelf();
        return n;
    };
    flight.Play(start, end);
    EXPECT_TRUE(group.ActiveInHierarchy());
    EXPECT_TRUE(Near(group.Position(), start));
    EXPECT_EQ(launched(), 1u);
    // Envelope i goes off 0.1 * i seconds after Play, so the last one leaves at 0.1 * (count - 1)
    // and the group is hidden one step later, even with envelopes still on their way.
    for (size_t i = 1; i < count; ++i) {
        host->Advance(0.1);
        EXPECT_EQ(launched(), i + 1) << "a launch every 0.1 s";
    }
    EXPECT_FALSE(Near(group.Child(0)->Position(), start) || Near(group.Child(0)->Position(), end));
    host->Advance(0.1);
    EXPECT_FALSE(group.ActiveInHierarchy()) << "hidden once all were launched";

    // A second flight starts every envelope from the start again.
    flight.Play(end, start);
    EXPECT_EQ(launched(), 1u) << "envelopes left in the air wait for their own launch";
    EXPECT_TRUE(Near(group.Child(0)->Position(), end));
    // The first envelope leaves at once in Play, so one flight time brings it to its target. Its
    // own switch is checked because the group may be hidden by then.
    host->Advance(RedEnvelopeFlightAnim::kFlightSeconds);
    EXPECT_FALSE(group.Child(0)->ActiveSelf()) << "an envelope goes when it lands";
}

}  // namespace
}  // namespace pomora
