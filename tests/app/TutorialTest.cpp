#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/CircleGuide.h"
#include "app/GuideController.h"
#include "app/GuidePanel.h"
#include "app/RectGuide.h"
#include "app/Tutorial.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

using Board12 = std::array<int, 12>;

class TutorialTest : public test::GameFixture {
protected:
    bool Shows(const std::string& widget) { return Widget(widget).ActiveSelf(); }
    Node& Mask(const std::string& hint) { return Widget("Tutorial." + hint); }
    GuideController& MaskOf(const std::string& hint) {
        return *Mask(hint).GetBehaviour<GuideController>();
    }
    const Material& MaterialOf(const std::string& hint) {
        return *Mask(hint).GetImage()->GetMaterial();
    }
    // The node a press at p reaches.
    Node* HitAt(Vec2 p) { return host->World().GetEngine().GetEventSystem().Raycast(p); }
    // The opening dialog is up one second after the home screen.
    void ToOpeningDialog() {
        host->Advance(1.0);
        ASSERT_EQ(Front(), "Guide1");
    }
};

TEST_F(TutorialTest, AFirstTimePlayerGoesFromTheOpeningDialogThroughOnePurchaseAndOneMerge) {
    Launch(LoggedIn());
    EXPECT_FALSE(GetHome().GameStarted());
    host->Advance(0.9);
    EXPECT_EQ(Front(), std::nullopt);
    host->Advance(0.1);
    // The opening dialog: in front, so the board takes no drag; nothing given yet.
    EXPECT_EQ(Front(), "Guide1");
    EXPECT_TRUE(Visible("Guide1.gmButtonStart"));
    EXPECT_EQ(Levels(), Board12{});
    EXPECT_FALSE(Shows("Tutorial.gmGuide3"));
    (void)host->TakeSounds();
    Tap("Guide1.gmButtonStart");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(Front(), std::nullopt);
    EXPECT_FALSE(Visible("Guide1.gmButtonStart"));
    // The buy step: the free fruit in slot 0, the buy hint.
    EXPECT_EQ(Levels(), (Board12{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Shows("Tutorial.gmGuide3"));
    EXPECT_FALSE(Data().GetGuide(3));
    Tap("Home.gmButtonBuy");
    // The merge step.
    EXPECT_TRUE(Data().GetGuide(3));
    EXPECT_FALSE(Shows("Tutorial.gmGuide3"));
    EXPECT_TRUE(Shows("Tutorial.gmGuide2"));
    EXPECT_FALSE(GetHome().GameStarted());
    DragSlot(0, 1);
    EXPECT_TRUE(Data().GetGuide(1));
    EXPECT_FALSE(Shows("Tutorial.gmGuide2"));
    EXPECT_TRUE(GetHome().GameStarted());
    // The first merge reached a new level; once it is taken, a purchase sets nothing more.
    EXPECT_EQ(Front(), "DialogNewItemUnlock");
    Tap("DialogNewItemUnlock.gmButtonReceive");
    // The new level's gift bag, left unopened once its close button comes.
    EXPECT_EQ(Front(), "DialogGiftBag");
    host->Advance(3.1);
    Tap("DialogGiftBag.gmButtonClose");
    Tap("Home.gmButtonBuy");
    EXPECT_EQ(Levels()[0], 1);
    EXPECT_FALSE(Shows("Tutorial.gmGuide2"));
    EXPECT_FALSE(Shows("Tutorial.gmGuide3"));
    // The hidden opening dialog's button, hit again, gives nothing and shows no hint.
    Tap("Guide1.gmButtonStart");
    EXPECT_EQ(Levels()[0], 1);
    EXPECT_EQ(Levels()[2], 0);
    EXPECT_FALSE(Shows("Tutorial.gmGuide3"));
}

TEST_F(TutorialTest, AFinishedTutorialStartsTheTimersAtOnceAndNeverReturns) {
    Launch(WithBoard({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(GetHome().GameStarted());
    host->Advance(2);
    EXPECT_EQ(Front(), std::nullopt);
    EXPECT_FALSE(Shows("Tutorial.gmGuide3"));
    // A merge afterwards changes nothing of the tutorial.
    DragSlot(0, 1);
    EXPECT_EQ(Levels()[1], 2);
    EXPECT_FALSE(Shows("Tutorial.gmGuide2"));
    EXPECT_TRUE(GetHome().GameStarted());
}

TEST_F(TutorialTest, APurchaseWhileTheBuyHintIsHiddenDoesNotCountAsTheBuyStep) {
    Launch(LoggedIn());
    ToOpeningDialog();
    GetHome().BuyItem();  // the dialog's backdrop stops a tap; this is a purchase all the same
    EXPECT_EQ(Data().GetBuyTimes(), 1);
    EXPECT_FALSE(Data().GetGuide(3));
    EXPECT_FALSE(Shows("Tutorial.gmGuide2"));
    // And a merge then does not end the tutorial.
    Tap("Guide1.gmButtonStart");
    DragSlot(0, 1);
    EXPECT_EQ(Levels()[1], 2);
    EXPECT_FALSE(Data().GetGuide(1));
    EXPECT_FALSE(GetHome().GameStarted());
    EXPECT_TRUE(Shows("Tutorial.gmGuide3"));
}

// A player who leaves at any step finds the opening dialog at the next start, keeps the buy
// step if it was done, never gets a second free fruit and can play the tutorial to its end.
TEST_F(TutorialTest, ALeftTutorialResumesFromTheOpeningDialogAfterARestartAtEveryStep) {
    enum class Step { OpeningDialog, Buy, Merge };
    struct Case {
        Step leftAt;
        Board12 left;   // the board when the player left
        Board12 start;  // after the next run's opening dialog
    };
    const Case cases[] = {
        {Step::OpeningDialog, {}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Step::Buy, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Step::Merge, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.leftAt));
        test::TempDir dir;
        HeadlessOptions o = Options();
        o.dataDir = dir.Path();
        o.prefs = LoggedIn();
        LaunchWith(o);
        ToOpeningDialog();
        if (c.leftAt != Step::OpeningDialog) Tap("Guide1.gmButtonStart");
        if (c.leftAt == Step::Merge) Tap("Home.gmButtonBuy");
        EXPECT_EQ(Levels(), c.left);
        host.reset();

        o.prefs.clear();
        LaunchWith(o);
        EXPECT_EQ(Data().GetGuide(3), c.leftAt == Step::Merge);
        EXPECT_FALSE(GetHome().GameStarted());
        ToOpeningDialog();
        EXPECT_FALSE(Shows("Tutorial.gmGuide3"));
        EXPECT_FALSE(Shows("Tutorial.gmGuide2"));
        Tap("Guide1.gmButtonStart");
        EXPECT_EQ(Levels(), c.start);
        EXPECT_TRUE(Shows("Tutorial.gmGuide3"));
        Tap("Home.gmButtonBuy");
        EXPECT_TRUE(Shows("Tutorial.gmGuide2"));
        DragSlot(0, 1);
        EXPECT_TRUE(Data().GetGuide(1));
        EXPECT_TRUE(GetHome().GameStarted());
        host.reset();

        // Finished for good.
        LaunchWith(o);
        EXPECT_TRUE(GetHome().GameStarted());
        host->Advance(2);
        EXPECT_EQ(Front(), std::nullopt);
        host.reset();
    }
}

TEST_F(TutorialTest, AResumedTutorialNeverTakesAFruitAndGivesOneFreeFruitPerInstall) {
    test::TempDir dir;
    HeadlessOptions o = Options();
    o.dataDir = dir.Path();
    // Left during the tutorial with a fruit merged to level 2 in slot 0.
    Prefs started = LoggedIn();
    started["_guide_3"] = 1;
    o.prefs = WithBoard({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, started);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        LaunchWith(o);
        ToOpeningDialog();
        Tap("Guide1.gmButtonStart");
        EXPECT_TRUE(Shows("Tutorial.gmGuide3"));
        EXPECT_EQ(Levels(), (Board12{2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
            << "the gift goes to a free slot, and only once";
        host.reset();
        o.prefs.clear();
    }
}

// The merge hint's finger drags from one of the two fruits that merge to the other: first one
// second after the hint shows, then every three seconds, two seconds a drag.
TEST_F(TutorialTest, TheMergeHintsFingerDragsBetweenTheTwoFruitsThatMerge) {
    Prefs prefs = WithBoard({3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, LoggedIn());
    prefs["_guide_gift"] = 1;
    Launch(prefs);
    ToOpeningDialog();
    Tap("Guide1.gmButtonStart");
    Tap("Home.gmButtonBuy");
    ASSERT_EQ(Levels(), (Board12{3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Node& finger = Widget("Guide2.gmImageFinger");
    auto at = [&](int slot) {
        Vec3 p = finger.Position();
        Vec2 fruit = FruitCenter(slot);
        return std::abs(p.x - fruit.x) < 0.5f && std::abs(p.y - fruit.y) < 0.5f;
    };
    host->Advance(1.0);
    EXPECT_TRUE(at(1));
    host->Advance(1.0);
    EXPECT_FALSE(at(1));
    EXPECT_FALSE(at(2));
    host->Advance(1.0);
    EXPECT_TRUE(at(2));
    host->Advance(1.0);
    EXPECT_TRUE(at(1)) << "the next drag starts over";
}

// With no two fruits alike (one was sold), the merge hint gives way to the buy hint, so the
// player is not left under a mask with nothing to merge.
TEST_F(TutorialTest, AMergeStepWithNothingToMergeGoesBackToTheBuyHint) {
    Launch(LoggedIn());
    ToOpeningDialog();
    Tap("Guide1.gmButtonStart");
    Tap("Home.gmButtonBuy");
    ASSERT_TRUE(Shows("Tutorial.gmGuide2"));
    host->Drag(FruitCenter(1), HeadlessHost::Center(Widget("Home.gmRecycel")));
    Tap("DialogRecycle.gmButtonRecycle");
    ASSERT_EQ(Levels(), (Board12{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host->Frames(1);
    EXPECT_FALSE(Shows("Tutorial.gmGuide2"));
    EXPECT_TRUE(Shows("Tutorial.gmGuide3"));
    Tap("Home.gmButtonBuy");
    EXPECT_TRUE(Shows("Tutorial.gmGuide2"));
    DragSlot(0, 1);
    EXPECT_TRUE(Data().GetGuide(1));
    EXPECT_TRUE(GetHome().GameStarted());
}

// The mask takes every touch outside its hole, so only what the hint points at can be used.
TEST_F(TutorialTest, TheMaskLetsTouchesThroughOnlyOverItsTarget) {
    Launch(LoggedIn());
    ToOpeningDialog();
    Tap("Guide1.gmButtonStart");
    Node& mask = Mask("gmGuide3");
    Node& buy = Widget("Home.gmButtonBuy");
    EXPECT_EQ(MaskOf("gmGuide3").Target(), &buy);
    struct Case {
        const char* what;
        Vec2 point;
        bool reachesBelow;
    };
    Rect b = buy.WorldBounds();
    const Case cases[] = {
        {"the buy button's middle", HeadlessHost::Center(buy), true},
        {"just inside its corner", {b.x + 1, b.y + 1}, true},
        {"just left of it", {b.x - 1, b.y + b.h / 2}, false},
        {"the lucky wheel", HeadlessHost::Center(Widget("Home.gmButtonLottery")), false},
        {"a fruit on the board", FruitCenter(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* hit = HitAt(c.point);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit == &mask, !c.reachesBelow) << hit->Path();
    }
    (void)host->TakeSounds();
    Tap("Home.gmButtonLottery");
    EXPECT_EQ(Front(), std::nullopt);
    EXPECT_TRUE(host->TakeSounds().empty());

    // The merge step's hole is the board: the buy button is covered now.
    Tap("Home.gmButtonBuy");
    ASSERT_TRUE(Shows("Tutorial.gmGuide2"));
    EXPECT_EQ(HitAt(HeadlessHost::Center(buy)), &Mask("gmGuide2"));
    EXPECT_NE(HitAt(FruitCenter(0)), &Mask("gmGuide2"));
    Tap("Home.gmButtonBuy");
    EXPECT_EQ(Data().GetBuyTimes(), 1);

    // Without a target the mask takes no touch at all.
    MaskOf("gmGuide2").Guide(nullptr, GuideType::Rect);
    EXPECT_NE(HitAt(HeadlessHost::Center(buy)), &Mask("gmGuide2"));
    Tap("Home.gmButtonLottery");
    EXPECT_EQ(Front(), "DialogTurntable");
}

// The buy hint's hole opens centred on the buy button at three times its size and shrinks onto
// it in half a second.
TEST_F(TutorialTest, TheBuyHintsHoleShrinksOntoTheBuyButton) {
    Launch(LoggedIn());
    ToOpeningDialog();
    Tap("Guide1.gmButtonStart");
    const Material& m = MaterialOf("gmGuide3");
    EXPECT_EQ(m.shader, "mask_rect");
    Node& buy = Widget("Home.gmButtonBuy");
    Rect b = buy.WorldBounds();
    // The canvas's coordinates: from the middle of the screen.
    Vec4 center = m.GetVector("_Center");
    EXPECT_NEAR(center.x, b.x + b.w / 2 - 375, 0.01);
    EXPECT_NEAR(center.y, b.y + b.h / 2 - 667, 0.01);
    host->Advance(0.5);
    EXPECT_NEAR(m.GetFloat("_SliderX"), b.w / 2, 0.01);
    EXPECT_NEAR(m.GetFloat("_SliderY"), b.h / 2, 0.01);
    // Each mask places its own hole: the merge hint's is the board's.
    Tap("Home.gmButtonBuy");
    const Material& merge = MaterialOf("gmGuide2");
    EXPECT_NE(&merge, &m);
    host->Advance(0.5);
    Rect board = Mask("gmGuide2").GetBehaviour<GuidePanel>()->target->WorldBounds();
    EXPECT_NEAR(merge.GetFloat("_SliderX"), board.w / 2, 0.01);
    EXPECT_NEAR(merge.GetFloat("_SliderY"), board.h / 2, 0.01);
    EXPECT_NEAR(m.GetFloat("_SliderX"), b.w / 2, 0.01);
}

// The hole's shapes and animations over a target of 100 x 40 units.
class GuideShapesTest : public TutorialTest {
protected:
    void SetUp() override {
        Launch(LoggedIn());
        Node& home = GetHome().GetNode();
        Scene& scene = home.GetScene();
        target = &home.AddChild(scene.CreateNode("Target"));
        target->SetSize({100, 40});
        target->SetLocalPosition({-200, 300, 0});
        canvas = host->FindWidget("/Main/Canvas");
        // Shown, so that its shapes step every frame; its panel points it at the buy button.
        Mask("gmGuide3").SetActive(true);
        host->Frames(1);
        controller = &MaskOf("gmGuide3");
        material = [this] { return Mask("gmGuide3").GetImage()->GetMaterial(); };
    }
    Node* target = nullptr;
    Node* canvas = nullptr;
    GuideController* controller = nullptr;
    std::function<std::shared_ptr<Material>()> material;
};

TEST_F(GuideShapesTest, TheRectangleOpensAtThreeTimesTheTargetAndEndsAtItsSize) {
    controller->Guide(canvas, target, GuideType::Rect, 3, 0.5f, TranslateType::Direct, 0.3f);
    auto m = material();
    EXPECT_EQ(m->shader, "mask_rect");
    EXPECT_EQ(m->GetVector("_Center"), (Vec4{-200, 300, 0, 0}));
    struct Step {
        double after;
        float halfWidth, halfHeight;
    };
    // Linear from 150 x 60 to 50 x 20 over 0.5 s.
    const Step steps[] = {{0, 150, 60}, {0.25, 100, 40}, {0.25, 50, 20}, {1.0, 50, 20}};
    for (const Step& s : steps) {
        host->Advance(s.after);
        SCOPED_TRACE(host->World().GetEngine().GetClock().Time());
        EXPECT_NEAR(m->GetFloat("_SliderX"), s.halfWidth, 0.01);
        EXPECT_NEAR(m->GetFloat("_SliderY"), s.halfHeight, 0.01);
    }
    EXPECT_FALSE(controller->rectGuide->IsScaling());
}

TEST_F(GuideShapesTest, TheCircleEnclosesTheTargetAndGlidesToANewCentre) {
    controller->Guide(canvas, target, GuideType::Circle, 2, 0.5f, TranslateType::Direct, 0.3f);
    auto m = material();
    EXPECT_EQ(m->shader, "mask_circle");
    float r = std::hypot(50.0f, 20.0f);
    EXPECT_NEAR(m->GetFloat("_Slider"), 2 * r, 0.01);
    host->Advance(0.5);
    EXPECT_NEAR(m->GetFloat("_Slider"), r, 0.01);
    EXPECT_NEAR(controller->circleGuide->Radius(), r, 0.01);
    // Moved, the hole glides from where it stood to the new centre in 0.3 s.
    target->SetLocalPosition({100, -100, 0});
    controller->Guide(canvas, target, GuideType::Circle, 1, 0.1f, TranslateType::Slow, 0.3f);
    EXPECT_EQ(m->GetVector("_Center"), (Vec4{-200, 300, 0, 0}));
    host->Advance(0.15);
    Vec4 half = m->GetVector("_Center");
    EXPECT_NEAR(half.x, -50, 0.5);
    EXPECT_NEAR(half.y, 100, 0.5);
    host->Advance(0.2);
    EXPECT_EQ(m->GetVector("_Center"), (Vec4{100, -100, 0, 0}));
    EXPECT_FALSE(controller->circleGuide->IsMoving());
}

TEST_F(GuideShapesTest, WithoutATargetTheHoleUncoversTheWholeScreen) {
    controller->Guide(canvas, nullptr, GuideType::Rect, 1, 0.5f, TranslateType::Direct, 0.3f);
    host->Advance(0.6);
    auto m = material();
    EXPECT_FLOAT_EQ(m->GetFloat("_SliderX"), 2000);
    EXPECT_FLOAT_EQ(m->GetFloat("_SliderY"), 2000);
    EXPECT_EQ(controller->Target(), nullptr);
}

}  // namespace
}  // namespace pomora
