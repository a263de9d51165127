/*
 * Checks how the error dialog and the busy overlay take the front and hand it back. The tests find
 * both in the running scene and show them directly, without the game events that would raise them.
 * Where the board matters, dragging slot 0 onto slot 1 serves as the probe: two level 2 items
 * become a level 3 only while no dialog holds the front.
 */
#include <gtest/gtest.h>

#include "app/MainScene.h"
#include "dialogs/DialogEntries.h"
#include "dialogs/DialogException.h"
#include "dialogs/DialogLoading.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

class ShellDialogsTest : public test::GameFixture {};

TEST_F(ShellDialogsTest, TheErrorDialogRunsTheCallbackOfTheButtonTapped) {
    Launch();
    auto* dialog = host->World().Find<DialogException>();
    for (const char* button : {"DialogException.gmButtonRetry", "DialogException.gmButtonExit"}) {
        // Fresh for each button, so the exact comparison below proves that the tapped button's
        // callback ran once and the other not at all.
        std::vector<std::string> ran;
        // Compared as a difference, because the count need not start at zero and the second pass
        // follows the first.
        int entries = DialogEntries::Get().GetDialogEnterTimes();
        dialog->Show(
            "网络请求失败", [&] { ran.push_back("retry"); }, [&] { ran.push_back("exit"); });
        EXPECT_EQ(TextOf("DialogException.gmTextContent"), "网络请求失败");
        EXPECT_EQ(Front(), "DialogException");
        EXPECT_EQ(DialogEntries::Get().GetDialogEnterTimes(), entries + 1);
        EXPECT_TRUE(Visible("DialogException.gmButtonRetry"));
        (void)host->TakeSounds();
        Tap(button);
        EXPECT_EQ(ran,
                  std::vector<std::string>{
                      std::string(button).find("Retry") != std::string::npos ? "retry" : "exit"});
        EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
        EXPECT_FALSE(Front().has_value());
        EXPECT_FALSE(Visible("DialogException.gmButtonRetry"));
        EXPECT_TRUE(dialog->GetNode().ActiveSelf());  // hidden, not deactivated
    }
}

TEST_F(ShellDialogsTest, TheBusyOverlayHoldsTheBoardWhileItShows) {
    Launch(WithBoard({2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto* busy = host->World().Find<DialogLoading>();
    busy->Show();
    EXPECT_EQ(Front(), "DialogLoading");
    // The overlay is shown and hidden by moving it between two fixed positions.
    EXPECT_EQ(busy->GetNode().Position(), MainScene::Vector3Show());
    DragSlot(0, 1);
    EXPECT_EQ(Levels()[1], 2);  // the board took nothing
    busy->Hide();
    EXPECT_EQ(busy->GetNode().Position(), MainScene::Vector3Hide());
    EXPECT_FALSE(Front().has_value());
}

TEST_F(ShellDialogsTest, ClosingTheDialogOnTopGivesTheOneBelowTheFrontBack) {
    Launch(WithBoard({2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto* busy = host->World().Find<DialogLoading>();
    auto* error = host->World().Find<DialogException>();
    busy->Show();
    error->Show(
        "获取用户信息失败", [] {}, [] {});
    EXPECT_EQ(Front(), "DialogException");
    // Retry closes the error dialog alone, and the front falls to the overlay, not to the board.
    Tap("DialogException.gmButtonRetry");
    EXPECT_EQ(Front(), "DialogLoading") << "the overlay still shows";
    DragSlot(0, 1);
    EXPECT_EQ(Levels()[1], 2) << "so the board still takes nothing";
    busy->Hide();
    EXPECT_FALSE(Front().has_value());
    // The same drag as before now merges 2 and 2 into 3, which shows that the overlay was what
    // held it back.
    DragSlot(0, 1);
    EXPECT_EQ(Levels()[1], 3);
    Tap("DialogNewItemUnlock.gmButtonReceive");  // a new level was announced
}

}  // namespace
}  // namespace pomora
