/*
 * Drives the main scene from start-up to the home screen and checks the services it offers to
 * other screens. Two tests use the fixture's Boot, which returns before home is up, so they can
 * watch the choice between login and loading and then the progress count. The others call Launch
 * and work on a running game, using the scene's static calls for toasts, sounds and hiding. Time
 * is moved on with Frames and Advance, which lets the tests pin down frame counts and toast
 * lifetimes.
 */
#include <gtest/gtest.h>

#include "app/Loading.h"
#include "app/MainScene.h"
#include "app/ToastUtils.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

class MainSceneTest : public test::GameFixture {
protected:
    // Starts the game without waiting for the home screen.
    void Boot(Prefs prefs, RunMode mode) {
        HeadlessOptions o = Options(mode);
        o.prefs = std::move(prefs);
        host = std::make_unique<HeadlessHost>(o);
        // No frame is run after the start, so callers see the very first state, with loading still
        // at its initial text.
        host->Start();
    }
    std::vector<std::string> OpenIdLines() {
        std::vector<std::string> found;
        for (const auto& line : host->GetLog().Lines()) {
            // A match at position 0 keeps only lines that begin with the word, in the order they
            // were logged.
            if (line.rfind("weChatOpenId", 0) == 0) found.push_back(line);
        }
        return found;
    }
};

TEST_F(MainSceneTest, StartUpChecksTheStoredOpenIdOutsideTheEditorOnly) {
    struct Case {
        RunMode mode;
        Prefs prefs;
        std::vector<std::string> lines;
    } cases[] = {
        {RunMode::Device, {}, {"weChatOpenId:", "weChatOpenId null:"}},
        {RunMode::Device,
         {{"_weChatOpenId", std::string("")}},
         {"weChatOpenId:", "weChatOpenId null:"}},
        {RunMode::Device,
         {{"_weChatOpenId", std::string("o-1")}},
         {"weChatOpenId:o-1", "weChatOpenId !=null: 进入"}},
        {RunMode::Editor, {}, {}},
    };
    // A missing and an empty identity must behave alike. The editor case expects no lines at all,
    // so the size test below also guards the access to the second line.
    for (auto& c : cases) {
        Boot(c.prefs, c.mode);
        EXPECT_EQ(OpenIdLines(), c.lines);
        // Without an identity the phone logs in first; loading waits for it.
        bool login = c.lines.size() == 2 && c.lines[1] == "weChatOpenId null:";
        EXPECT_EQ(Visible("MainScene.gmUILogin"), login);
        EXPECT_EQ(Visible("MainScene.gmUILoading"), !login);
        EXPECT_FALSE(Visible("MainScene.gmUIHome"));
        // Assigning a new host in Boot would build it while the old one was still alive, so the
        // old one is dropped first.
        host.reset();
    }
}

TEST_F(MainSceneTest, LoadingShowsEveryPercentOnceThenHandsOverToTheHomeScreen) {
    Boot(LoggedIn(), RunMode::Device);
    Node& loading = Widget("MainScene.gmUILoading");
    Image* bar = Widget("Loading.gmImageProgress").GetImage();
    // Read before any frame runs, so that "0%" is the first entry.
    std::vector<std::string> texts{TextOf("Loading.gmTextProgress")};
    int homeShown = 0;
    for (int frame = 0; frame < 400; ++frame) {
        host->Frames(1);
        std::string t = TextOf("Loading.gmTextProgress");
        // Only changes are recorded, so a percent that stays for several frames counts once, while
        // a skipped or repeated one would upset the list of 101 texts.
        if (t != texts.back()) texts.push_back(t);
        if (Visible("MainScene.gmUIHome") && homeShown == 0) {
            // Zero stands for "not seen yet". Frames are counted from 0, so the last of the 2 *
            // 101 = 202 frames has index 201.
            homeShown = frame;
            EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
        }
    }
    // This must stop the test on a mismatch, since the loop below indexes up to 100.
    ASSERT_EQ(texts.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(texts[static_cast<size_t>(i)], std::to_string(i) + "%");
    // 101 waits of 0.02 s, two frames each at 60 frames per second.
    EXPECT_EQ(homeShown, 201);
    // A screen is hidden by moving it away and stays active, which is also why its timers can go
    // on running.
    EXPECT_EQ(loading.Position(), MainScene::Vector3Hide());
    EXPECT_TRUE(loading.ActiveSelf());
    EXPECT_EQ(MainScene::Vector3Hide().x, -10 * MainScene::Vector3Show().x);
    // The home screen was started once: one free fruit from its tutorial, and a tap on the
    // buy button buys one fruit, not one per binding.
    host->Advance(3);
    Tap("Guide1.gmButtonStart");
    EXPECT_EQ(Data().GameItems().at(0).Level, 1);
    EXPECT_EQ(Data().GameItems().at(1).Level, 0);
    Tap("Home.gmButtonBuy");
    EXPECT_EQ(Data().GameItems().at(1).Level, 1);
    EXPECT_EQ(Data().GameItems().at(2).Level, 0);
}

TEST_F(MainSceneTest, OneToastAtATimeAndEachKindLivesItsOwnTime) {
    Launch();
    MainScene::ShowToast("one");
    MainScene::ShowToast("two");       // dropped: the slot is taken
    MainScene::ShowToastReward("+1");  // also dropped: both kinds share the slot
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"one"});
    // With the frame above, about 1.92 s have passed and the plain toast is still up. The 0.2 s
    // further down bring it to about 2.12 s, by which time it must be gone.
    host->Advance(1.9);
    // A request made while the slot is taken neither replaces the text nor prolongs the toast.
    MainScene::ShowToast("still");
    EXPECT_EQ(ToastUtils::Current()->Child(0)->GetText()->GetText(), "one");
    host->Advance(0.2);
    EXPECT_EQ(ToastUtils::Current(), nullptr);
    MainScene::ShowToastReward("+0.30元");
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"+0.30元"});
    Node* toast = ToastUtils::Current();
    EXPECT_EQ(toast->Name(), "Toast");
    EXPECT_EQ(toast->Position(), MainScene::Vector3Show());  // the middle of the canvas
    // A reward toast is gone after about one second, when a plain one would still be showing.
    host->Advance(1.0);
    EXPECT_EQ(ToastUtils::Current(), nullptr);
}

TEST_F(MainSceneTest, EverySoundRequestRestartsTheEffectsSource) {
    Launch();
    (void)host->TakeSounds();
    // The same effect is asked for twice in a row to show that the second request is not swallowed
    // while the first plays.
    MainScene::PlaySound(SoundEffects::CLICK);
    MainScene::PlaySound(SoundEffects::CLICK);
    MainScene::PlaySound(SoundEffects::WELCOME_BACK);
    EXPECT_EQ(host->TakeSounds(), (std::vector<std::string>{"CLICK", "CLICK", "WELCOME_BACK"}));
    auto events = host->Audio().Events();
    EXPECT_FALSE(events.back().loop);
    EXPECT_EQ(events.back().clip, "Audio/welcome_back");
    MainScene::StopBgm();
    MainScene::PlayBgm();
    // The loop flag tells the music's event from an effect's, which was checked above to play
    // once.
    EXPECT_TRUE(host->Audio().Events().back().loop);
}

TEST_F(MainSceneTest, AHiddenScreenKeepsItsTimers) {
    Launch();
    Node& home = GetHome().GetNode();
    MainScene::HideUI(home);
    EXPECT_FALSE(Visible("MainScene.gmUIHome"));
    Data().AddBuyTimes();
    Data().AddBuyTimes();  // the next price is 110
    // Just over a second lets the home screen's timer refresh the price. The text is read while
    // the screen is still hidden, so showing it again cannot be what updated it.
    host->Advance(1.1);
    EXPECT_EQ(TextOf("Home.gmTextBuyCoin"), "110");
    MainScene::ShowUI(home);
    EXPECT_TRUE(Visible("Home.gmTextBuyCoin"));
}

}  // namespace
}  // namespace pomora
