/*
 * Builds small node trees in a live scene and checks activation, stepping, copying, destruction,
 * lookup, world positions and layout. Nodes come from Add, which can attach a Hook; on first
 * activation the Hook writes its node's name to the running test's trace through gTrace. Tests
 * about activation, updates or destruction build their nodes, call Start, then move time with
 * Frames or Advance. The position and layout tests need no start, since they read positions
 * straight after setting them or after calling ApplyLayouts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Binder.h"
#include "platform/Layout.h"
#include "platform/Scene.h"
#include "support/EngineFixture.h"

namespace pomora {
namespace {

// Points at the running fixture's trace and is null outside a test, so Hook can record without a
// constructor argument.
std::vector<std::string>* gTrace = nullptr;

class Hook : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Hook";
    std::string_view TypeName() const override { return kTypeName; }
    // Optional because only the copy test gives a Hook's node a child of this name.
    void Bind(Binder& b) override { b.BindOptional("gmLabel", gmLabel); }
    void OnFirstActivate() override {
        if (gTrace) gTrace->push_back("activate " + GetNode().Name());
    }
    void Update() override { ++updates; }
    Node* gmLabel = nullptr;
    int updates = 0;
};

class SceneTest : public test::EngineFixture {
protected:
    SceneTest() {
        gTrace = &trace;
        scene.Registry().Register<Hook>();
    }
    // The trace dies before the base fixture does, so the pointer is cleared first and a late
    // activation cannot write to a dead vector.
    ~SceneTest() override { gTrace = nullptr; }

    Node& Add(Node& parent, const std::string& name, bool withHook = false) {
        Node& n = parent.AddChild(scene.CreateNode(name));
        if (withHook) n.AddBehaviour(std::make_unique<Hook>());
        return n;
    }

    Scene& scene = engine.GetScene();
    std::vector<std::string> trace;
};

TEST_F(SceneTest, FirstActivationRunsOnceParentsFirstAndWaitsForInactiveSubtrees) {
    Node& a = Add(scene.Root(), "a", true);
    Node& b = Add(a, "b", true);
    Node& c = Add(scene.Root(), "c", true);
    c.SetActive(false);
    // This node is active itself, but its parent is not, so Start must pass over both.
    Add(c, "d", true);
    EXPECT_TRUE(trace.empty());  // nothing runs before the scene starts
    scene.Start();
    EXPECT_EQ(trace, (std::vector<std::string>{"activate a", "activate b"}));
    c.SetActive(true);
    EXPECT_EQ(trace.back(), "activate d");
    // The four entries are a, b, c and d: the parent c was recorded just before d.
    EXPECT_EQ(trace.size(), 4u);
    // A second activation adds no entry, because b has already had its first.
    b.SetActive(false);
    b.SetActive(true);
    EXPECT_EQ(trace.size(), 4u);
}

TEST_F(SceneTest, OnlyActiveBehavioursStepButTemplatesOutsideTheSceneNever) {
    Node& a = Add(scene.Root(), "a", true);
    scene.Start();
    // Held only by this pointer and never given a parent, so it stays outside the tree that is
    // stepped.
    NodePtr loose = scene.CreateNode("template");
    loose->AddBehaviour(std::make_unique<Hook>());
    EXPECT_FALSE(loose->ActiveInHierarchy());
    Frames(2);
    EXPECT_EQ(a.GetBehaviour<Hook>()->updates, 2);
    EXPECT_EQ(loose->GetBehaviour<Hook>()->updates, 0);
    a.SetActive(false);
    Frames(2);
    EXPECT_EQ(a.GetBehaviour<Hook>()->updates, 2);
}

TEST_F(SceneTest, InstantiateCopiesWidgetsChildrenAndControllersBoundInsideTheCopy) {
    Node& holder = Add(scene.Root(), "holder");
    Node& tmpl = Add(holder, "item", true);
    tmpl.SetActive(false);
    tmpl.SetSize({100, 50});
    tmpl.AddButton().AddListener([] {});
    // The name must match the one Hook binds, or the copy's pointer could not be checked below.
    Node& label = Add(tmpl, "gmLabel");
    label.AddText().SetText("Lv.1");
    scene.Start();

    Node& copy = scene.Instantiate(tmpl, holder);
    EXPECT_EQ(holder.ChildCount(), 2u);
    EXPECT_EQ(copy.Size(), (Vec2{100, 50}));
    EXPECT_EQ(copy.Child(0)->GetText()->GetText(), "Lv.1");
    EXPECT_EQ(copy.GetButton()->ListenerCount(), 0u);  // listeners are bound by code
    Hook* hook = copy.GetBehaviour<Hook>();
    ASSERT_NE(hook, nullptr);
    // A plain copy of the field would still point at the template's label; the copy's own child
    // shows it was bound anew.
    EXPECT_EQ(hook->gmLabel, copy.Child(0));
    EXPECT_TRUE(trace.empty());  // the copy is inactive like its template
    copy.SetActive(true);
    EXPECT_EQ(trace, std::vector<std::string>{"activate item"});
}

TEST_F(SceneTest, DestroyRemovesAtTheEndOfTheFrameAndDelayedDestroyWaits) {
    Node& a = Add(scene.Root(), "a");
    Node& b = Add(scene.Root(), "b");
    scene.Start();
    // Weak references are taken first, since a and b dangle once their nodes are freed.
    NodeRef ra = a.Ref();
    NodeRef rb = b.Ref();
    scene.Destroy(a);
    EXPECT_TRUE(a.Destroyed());
    // Destroy marks the node at once but leaves it among its parent's children until the frame
    // ends.
    EXPECT_EQ(scene.Root().ChildCount(), 2u);
    Frames(1);
    EXPECT_TRUE(ra.expired());
    scene.Destroy(b, 2.0f);
    // 1.9 s falls short of the 2 s delay; the next 0.2 s brings it to 2.1 s and past it.
    Advance(1.9);
    EXPECT_FALSE(rb.expired());
    Advance(0.2);
    EXPECT_TRUE(rb.expired());
}

TEST_F(SceneTest, LookupByIndexNameAndPath) {
    Node& a = Add(scene.Root(), "a");
    Node& frame = Add(a, "Frame");
    Node& title = Add(frame, "Title");
    Add(a, "Other");
    EXPECT_EQ(a.Child(0), &frame);
    EXPECT_EQ(a.Child(5), nullptr);
    EXPECT_EQ(a.Find("Frame/Title"), &title);
    // Two steps up lead from Title through Frame to a, whose second child is Other.
    EXPECT_EQ(title.Find("../../Other"), a.Child(1));
    EXPECT_EQ(a.FindDescendant("Title"), &title);
    EXPECT_EQ(a.Find("Nope"), nullptr);
    EXPECT_EQ(title.Path(), "/a/Frame/Title");
}

TEST_F(SceneTest, WorldPositionsFollowParentsAndSurviveReparenting) {
    Node& screen = Add(scene.Root(), "screen");
    screen.SetLocalPosition({375, 667, 0});
    screen.SetSize({750, 1334});
    Node& box = Add(screen, "box");
    box.SetLocalPosition({-275, 400, 0});
    box.SetSize({100, 40});
    // The parent's position plus the local offset: 375 - 275 = 100 and 667 + 400 = 1067.
    EXPECT_EQ(box.Position(), (Vec3{100, 1067, 0}));
    auto corners = box.WorldCorners();
    EXPECT_EQ(corners[0], (Vec2{50, 1047}));   // bottom left
    EXPECT_EQ(corners[2], (Vec2{150, 1087}));  // top right
    EXPECT_TRUE(box.RectContainsScreenPoint({60, 1050}));
    EXPECT_FALSE(box.RectContainsScreenPoint({40, 1050}));

    // This sets the world position, and the child keeps its offset: -3750 - 275 = -4025.
    screen.SetPosition({-3750, 667, 0});  // hidden off the left edge
    EXPECT_EQ(box.Position(), (Vec3{-4025, 1067, 0}));
    Node& other = Add(scene.Root(), "other");
    other.SetLocalPosition({10, 10, 0});
    // True keeps the world position, so the offset from the new parent at (10, 10) becomes (-4035,
    // 1057).
    box.SetParent(other, true);
    EXPECT_EQ(box.Position(), (Vec3{-4025, 1067, 0}));
}

TEST_F(SceneTest, LayoutGroupsStackAndGridTheirActiveChildren) {
    Node& list = Add(scene.Root(), "list");
    list.SetSize({200, 300});
    list.SetPivot({0, 1});  // top left at the origin
    LayoutGroup& v = list.AddLayout();
    v.kind = LayoutKind::Vertical;
    v.spacing = {0, 10};
    v.paddingTop = 5;
    for (int i = 0; i < 3; ++i)
        Add(list, "row" + std::to_string(i)).SetSize({200, 50});
    list.Child(1)->SetActive(false);
    ApplyLayouts(scene.Root());
    EXPECT_EQ(list.Child(0)->Position(),
              (Vec3{100, -30, 0}));  // centre of a 50-high row below 5 of padding
    // 5 of padding, a 50-high row, 10 of spacing and half a row make 90, measured down from the
    // top.
    EXPECT_EQ(list.Child(2)->Position(), (Vec3{100, -90, 0}));  // the inactive row takes no room

    Node& grid = Add(scene.Root(), "grid");
    grid.SetSize({320, 400});
    grid.SetPivot({0, 1});
    LayoutGroup& g = grid.AddLayout();
    g.kind = LayoutKind::Grid;
    g.cellSize = {100, 100};
    g.spacing = {10, 10};
    g.columns = 3;
    // Two rows of 100 with 10 between them need 210, which replaces the height of 400 set above.
    g.fitContent = true;
    for (int i = 0; i < 4; ++i)
        Add(grid, "cell" + std::to_string(i));
    ApplyLayouts(scene.Root());
    EXPECT_EQ(grid.Child(0)->Position(), (Vec3{50, -50, 0}));
    // The third column's centre is two steps of 110 plus half a cell: 270.
    EXPECT_EQ(grid.Child(2)->Position(), (Vec3{270, -50, 0}));
    // The fourth cell wraps to the second row, whose centre is 100 + 10 + 50 = 160 down.
    EXPECT_EQ(grid.Child(3)->Position(), (Vec3{50, -160, 0}));
    EXPECT_EQ(grid.Child(3)->Size(), (Vec2{100, 100}));
    EXPECT_EQ(grid.Size().y, 210);
}

}  // namespace
}  // namespace pomora
