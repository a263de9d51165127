/*
 * Drives pointer input through a real scene and checks which node receives it. Tests build boxes
 * under the root, start the scene, queue presses, moves and releases, and then run frames, which
 * is when the queued input takes effect. Clicks are counted by button listeners, drags by a
 * recording behaviour, and a filter decides whether a covering image takes a press.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/EventSystem.h"
#include "support/EngineFixture.h"

namespace pomora {
namespace {

// Accepts drags and records each position it is given, so a test can compare the exact sequence.
// Presses and releases are only counted, which shows whether they reached this node or stopped at
// a child.
class Dragger : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Dragger";
    std::string_view TypeName() const override { return kTypeName; }
    bool AcceptsDrag() const override { return true; }
    void OnDrag(const PointerEvent& e) override { drags.push_back(e.position); }
    bool OnPointerDown(const PointerEvent&) override {
        ++downs;
        return true;
    }
    void OnPointerUp(const PointerEvent&) override { ++ups; }
    std::vector<Vec2> drags;
    int downs = 0, ups = 0;
};

// Lets presses through except inside a hole.
class HoleFilter : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "HoleFilter";
    std::string_view TypeName() const override { return kTypeName; }
    // True means the node takes the press, so a point inside the hole gives false and falls
    // through to what lies below.
    bool RaycastFilter(Vec2 p) const override { return !hole.Contains(p); }
    Rect hole{100, 100, 100, 100};
};

class EventSystemTest : public test::EngineFixture {
protected:
    Node& Box(Node& parent, const std::string& name, Rect r) {
        Node& n = parent.AddChild(engine.GetScene().CreateNode(name));
        n.SetSize({r.w, r.h});
        // A rectangle is given by its corner but a node is placed by its centre: {50, 50, 100,
        // 100} puts the node at (100, 100).
        n.SetPosition({r.x + r.w / 2, r.y + r.h / 2, 0});
        return n;
    }
    Button& ButtonAt(const std::string& name, Rect r, int& clicks) {
        Button& b = Box(engine.GetScene().Root(), name, r).AddButton();
        b.AddListener([&clicks] { ++clicks; });
        return b;
    }
    // Press and release fall into separate frames, as with a real tap.
    void Tap(Vec2 p) {
        engine.GetInput().QueuePress(p);
        Frames(1);
        engine.GetInput().QueueRelease(p);
        Frames(1);
    }
};

TEST_F(EventSystemTest, AClickGoesToTheTopmostActiveButtonOnly) {
    int below = 0, above = 0;
    ButtonAt("below", {0, 0, 300, 300}, below);
    // Added after the other button, so it lies on top where the two overlap.
    Button& top = ButtonAt("above", {50, 50, 100, 100}, above);
    engine.GetScene().Start();
    Tap({100, 100});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    // An inactive node no longer catches presses, so the same tap now reaches the button below.
    top.GetNode().SetActive(false);
    Tap({100, 100});
    EXPECT_EQ(below, 1);
    Tap({500, 500});
    EXPECT_EQ(below + above, 2);
}

TEST_F(EventSystemTest, PressingOnOneButtonAndReleasingOnAnotherClicksNeither) {
    int a = 0, b = 0;
    ButtonAt("a", {0, 0, 100, 100}, a);
    ButtonAt("b", {200, 0, 100, 100}, b);
    engine.GetScene().Start();
    engine.GetInput().QueuePress({50, 50});
    // Both events are handled within one frame and in queue order, so the press still belongs to
    // the first button.
    engine.GetInput().QueueRelease({250, 50});
    Frames(1);
    EXPECT_EQ(a + b, 0);
}

TEST_F(EventSystemTest, AnImageMarkedAsTargetBlocksWhatIsBelowUnlessItsFilterLetsThrough) {
    int clicks = 0;
    ButtonAt("button", {120, 120, 40, 40}, clicks);
    Node& mask = Box(engine.GetScene().Root(), "mask", {0, 0, 750, 1334});
    mask.AddImage().SetRaycastTarget(true);
    // The node owns the behaviour; this pointer only serves to move the hole later.
    auto* filter = static_cast<HoleFilter*>(&mask.AddBehaviour(std::make_unique<HoleFilter>()));
    engine.GetScene().Start();
    Tap({140, 140});
    EXPECT_EQ(clicks, 1);  // inside the hole the mask lets the press through
    filter->hole = {500, 500, 10, 10};
    Tap({140, 140});
    EXPECT_EQ(clicks, 1);  // outside it the mask takes the press
}

TEST_F(EventSystemTest, DragsGoToTheAcceptingParentPastTheThresholdAndCancelTheClick) {
    Node& area = Box(engine.GetScene().Root(), "area", {0, 0, 600, 600});
    auto* dragger = static_cast<Dragger*>(&area.AddBehaviour(std::make_unique<Dragger>()));
    int clicks = 0;
    Box(area, "fruit", {100, 100, 100, 100}).AddButton().AddListener([&clicks] { ++clicks; });
    engine.GetScene().Start();
    auto& input = engine.GetInput();
    input.QueuePress({150, 150});
    input.QueueMove({155, 150});  // under the threshold
    input.QueueMove({300, 300});
    input.QueueMove({150, 150});
    input.QueueRelease({150, 150});
    Frames(1);
    // The 5-unit move is missing because it stayed under the threshold. Once the drag has begun,
    // the move back to the starting point is reported too, and releasing over the button does not
    // click it.
    EXPECT_EQ(dragger->drags, (std::vector<Vec2>{{300, 300}, {150, 150}}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(dragger->downs, 0);  // the button below took the press
    Tap({450, 450});
    EXPECT_EQ(dragger->downs, 0);  // the area itself is not a target: nothing to hit there
}

TEST_F(EventSystemTest, PointerStateOfAFrameIsWhatWasQueuedBeforeIt) {
    auto& input = engine.GetInput();
    input.QueuePress({10, 20});
    Frames(1);
    EXPECT_TRUE(input.PointerDown());
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_EQ(input.PointerPosition(), (Vec2{10, 20}));
    Frames(1);
    // The down state lasts a single frame, while held stays true until the release.
    EXPECT_FALSE(input.PointerDown());
    EXPECT_TRUE(input.PointerHeld());
    input.QueueRelease({30, 40});
    Frames(1);
    EXPECT_TRUE(input.PointerUp());
    EXPECT_FALSE(input.PointerHeld());
}

}  // namespace
}  // namespace pomora
