// The scene's change count, which lets the window skip frames that would draw the same
// picture: everything that can change the picture raises it, and nothing else does.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "support/EngineFixture.h"

namespace pomora {
namespace {

class SceneChangeTest : public test::EngineFixture {
protected:
    Node& Add(Node& parent, const std::string& name) {
        return parent.AddChild(scene.CreateNode(name));
    }

    // Bound to the engine of the base fixture, which is built before this member.
    Scene& scene = engine.GetScene();
};

// One node carries a text and an image, and each setter is called twice with the same value: the
// first call must raise the scene's count and leave it on the node, the second must do nothing.
// The cases run in order on that one node, so a later case starts from what the earlier ones set.
TEST_F(SceneChangeTest, EveryVisibleSetterStampsItsNodeOnceAndTheSameValueNothing) {
    Node& node = Add(scene.Root(), "n");
    Text& text = node.AddText();
    Image& image = node.AddImage();
    auto material = std::make_shared<Material>();
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    // Each value must differ from what the node holds when its turn comes, or the first call would
    // be no change: rich and wrap are switched off, bold on. The cases after the activity one run
    // on an inactive node and must count all the same.
    const std::vector<Case> cases = {
        {"local position",
         [&] {
             node.SetLocalPosition({10, 20, 0});
         }},
        {"world position",
         [&] {
             node.SetPosition({30, 40, 0});
         }},
        {"size",
         [&] {
             node.SetSize({50, 60});
         }},
        {"pivot",
         [&] {
             node.SetPivot({0, 1});
         }},
        {"scale",
         [&] {
             node.SetLocalScale({2, 2, 1});
         }},
        {"rotation", [&] { node.SetLocalRotationZ(45); }},
        {"clipping", [&] { node.SetClips(true); }},
        {"activity", [&] { node.SetActive(false); }},
        {"text", [&] { text.SetText("金币"); }},
        {"font size", [&] { text.SetFontSize(40); }},
        {"text colour",
         [&] {
             text.SetColor({1, 0, 0, 1});
         }},
        {"rich", [&] { text.SetRich(false); }},
        {"bold", [&] { text.SetBold(true); }},
        {"wrap", [&] { text.SetWrap(false); }},
        {"alignment", [&] { text.SetAlignment(HAlign::Left, VAlign::Top); }},
        {"outline",
         [&] {
             text.SetOutline(Color{0, 0, 0, 1});
         }},
        {"line spacing", [&] { text.SetLineSpacing(1.5f); }},
        {"picture", [&] { image.SetPicture("Texture/ui/white"); }},
        {"tint",
         [&] {
             image.SetColor({0, 1, 0, 1});
         }},
        {"material", [&] { image.SetMaterial(material); }},
        {"fill", [&] { image.SetFillAmount(0.5f); }},
        {"fill method", [&] { image.SetFillMethod(FillMethod::Radial360); }},
        {"fill origin", [&] { image.SetFillOrigin(2); }},
        {"fill direction", [&] { image.SetFillClockwise(false); }},
        {"slices",
         [&] {
             image.SetSlices(Vec4{8, 8, 8, 8});
         }},
        {"aspect", [&] { image.SetPreserveAspect(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t before = scene.Revision();
        c.set();
        EXPECT_GT(scene.Revision(), before);
        // The node bears the scene's newest number, so it can be told apart from nodes that
        // changed earlier.
        EXPECT_EQ(node.Revision(), scene.Revision());
        uint64_t after = scene.Revision();
        c.set();
        EXPECT_EQ(scene.Revision(), after) << "setting the value it has is no change";
    }
    // What only input sees is no change to the picture.
    uint64_t before = scene.Revision();
    // The count is read only after all five lines, so adding the button and the hit box must leave
    // it alone as well as the setters.
    node.SetName("renamed");
    text.SetRaycastTarget(true);
    image.SetRaycastTarget(true);
    node.AddButton().SetInteractable(false);
    node.AddHitBox().Set({1, 1}, Vec2{10, 10});
    EXPECT_EQ(scene.Revision(), before);
}

// The cases run in order and build on one another: the copy takes b with the nodes that the first
// two cases put there, and b must last until the final case destroys it.
TEST_F(SceneChangeTest, TheTreeChangingShapeCountsAndAMoveInTheOrderStampsTheMovedNode) {
    Node& a = Add(scene.Root(), "a");
    Node& b = Add(scene.Root(), "b");
    Node& child = Add(a, "child");
    struct Case {
        const char* what;
        std::function<void()> change;
        Node* stamped;  // the node that now draws elsewhere in the order, or none
    };
    // In the third case index 1 is a real move, because a was added to the root before b.
    const std::vector<Case> cases = {
        {"a new child", [&] { Add(b, "new"); }, nullptr},
        {"a move to another parent", [&] { child.SetParent(b, true); }, &child},
        {"a move in the order", [&] { a.SetSiblingIndex(1); }, &a},
        {"a copy of a subtree", [&] { scene.Instantiate(b, a); }, nullptr},
        {"a destruction at the end of the frame",
         [&] {
             // Destroy only marks the node; the flush takes it away now, without running a frame.
             scene.Destroy(b);
             scene.FlushDestroyed();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t before = scene.Revision();
        c.change();
        EXPECT_GT(scene.Revision(), before);
        // Only the two moves name a node, and both come before the destruction, so no destroyed
        // node is read here.
        if (c.stamped != nullptr) {
            EXPECT_GT(c.stamped->Revision(), before);
        }
    }
    uint64_t before = scene.Revision();
    a.SetSiblingIndex(a.SiblingIndex());
    EXPECT_EQ(scene.Revision(), before) << "staying in place is no move";
}

TEST_F(SceneChangeTest, NodeIdsAreUniqueAndNeverReusedByLaterNodes) {
    Node& first = Add(scene.Root(), "first");
    // The id is copied now because the reference dangles once the destruction is flushed.
    uint64_t id = first.Id();
    scene.Destroy(first);
    scene.FlushDestroyed();
    std::vector<uint64_t> ids;
    // These nodes are made after the first is gone, so handing out freed ids again would show up
    // as a repeat.
    for (int i = 0; i < 5; ++i)
        ids.push_back(Add(scene.Root(), "later").Id());
    // Each pair is compared once: five ids give ten comparisons, besides the five with the old id.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], id);
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
}

// No image uses the material here: loading it through the scene is enough for its parameters to
// raise that scene's count.
TEST_F(SceneChangeTest, AMaterialParameterCountsForTheSceneThatSharesIt) {
    std::shared_ptr<Material> mask = scene.LoadMaterial("Material/MaskCircle");
    uint64_t before = scene.Revision();
    mask->SetFloat("_Slider", 123);
    EXPECT_GT(scene.Revision(), before);
    uint64_t after = scene.Revision();
    mask->SetFloat("_Slider", 123);
    EXPECT_EQ(scene.Revision(), after);
}

// A copy is a material of its own: its parameters leave the shared one as it was, and changing
// them is a change of the picture too.
TEST_F(SceneChangeTest, ACopiedMaterialIsItsOwnAndItsParametersCount) {
    std::shared_ptr<Material> shared = scene.LoadMaterial("Material/MaskRect");
    std::shared_ptr<Material> own = scene.CopyMaterial("Material/MaskRect");
    // The copy is another object but starts with the same shader and values, here 2000.
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->shader, "mask_rect");
    EXPECT_EQ(own->GetFloat("_SliderX"), 2000);
    uint64_t before = scene.Revision();
    own->SetFloat("_SliderX", 50);
    EXPECT_GT(scene.Revision(), before);
    EXPECT_EQ(shared->GetFloat("_SliderX"), 2000);
}

// Reads the count while nothing moves, during and after an animation, then during and after a
// tween. The frame numbers fit the durations at 60 frames a second, so whoever changes one must
// keep each reading inside or past the motion.
TEST_F(SceneChangeTest, AnimationsAndTweensChangeThePictureOnlyWhileTheyRun) {
    Node& node = Add(scene.Root(), "n");
    node.SetSize({100, 100});
    scene.Start();
    // Two frames go by first, so that what starting the scene raises is not taken for a change of
    // the still one.
    Frames(2);
    uint64_t idle = scene.Revision();
    Frames(30);
    EXPECT_EQ(scene.Revision(), idle) << "a still scene stays at its revision";

    Animator& animator = node.AddAnimator();
    animator.AddState("pop",
                      {0.25f, false, {{0, {}, 1, 1, 0, ""}, {0.25f, {0, 40}, 1.2f, 1, 0, ""}}});
    animator.Play("pop");
    // Read after Play, so the rises checked below come from the frames and not from adding or
    // starting the animator.
    uint64_t previous = scene.Revision();
    // 0.25 s is 15 frames, so all ten of these fall within the motion.
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        EXPECT_GT(scene.Revision(), previous) << "frame " << i << " of the animation";
        previous = scene.Revision();
    }
    // Twenty frames in all are 0.33 s, past the last key at 0.25 s.
    Frames(10);  // the state ended and holds its last key
    uint64_t held = scene.Revision();
    Frames(10);
    EXPECT_EQ(scene.Revision(), held);

    engine.Tweens().Create(this).AppendMove(node, {300, 600, 0}, 0.2f);
    // 0.2 s is 12 frames: after 3 the node is under way, and 30 more take it well past its
    // arrival.
    Frames(3);
    EXPECT_GT(scene.Revision(), held);
    Frames(30);
    uint64_t arrived = scene.Revision();
    Frames(10);
    EXPECT_EQ(scene.Revision(), arrived);
}

// A field left at its default would match even in a copy that dropped it, so the original is given
// values of its own throughout. A new field of Text needs a line here to be covered.
TEST_F(SceneChangeTest, ACopiedTextLooksLikeItsOriginalInEveryField) {
    Node& original = Add(scene.Root(), "original");
    Text& text = original.AddText();
    text.SetText("<b>福</b>禄");
    text.SetFontSize(44);
    text.SetColor({0.1f, 0.2f, 0.3f, 1});
    text.SetRich(false);
    text.SetBold(true);
    text.SetWrap(false);
    text.SetAlignment(HAlign::Right, VAlign::Bottom);
    text.SetOutline(Color{1, 1, 1, 1});
    text.SetLineSpacing(1.25f);
    text.SetRaycastTarget(true);
    Node& copy = scene.Instantiate(original, scene.Root());
    ASSERT_NE(copy.GetText(), nullptr);
    EXPECT_EQ(copy.GetText()->Look(), text.Look());
    // Checked apart from the look, as this flag matters to input and not to the picture.
    EXPECT_TRUE(copy.GetText()->RaycastTarget());
}

}  // namespace
}  // namespace pomora
