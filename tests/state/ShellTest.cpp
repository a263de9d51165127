/*
 * Checks that toasts requested while no shell is attached wait in the context and reach the first
 * shell set afterwards. Once a shell is attached, toasts go straight to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/Shell.h"
#include "support/StateFixture.h"

namespace pomora {
namespace {

// A shell that writes down the toasts it shows.
class ToastList : public SilentShell {
public:
    void ShowToast(const std::string& text) override { shown.push_back(text); }
    void ShowToastReward(const std::string& text) override { shown.push_back("reward " + text); }
    std::vector<std::string> shown;
};

using ShellTest = test::StateFixture;

TEST_F(ShellTest, ToastsAskedForBeforeTheShellStartedAreShownWhenItDoes) {
    Shell::Get().ShowToast("网络请求失败");
    Shell::Get().ShowToastReward("+0.30元");
    ToastList shell;
    // Attaching delivers the waiting toasts at once, in the order asked, each through the method
    // for its kind.
    context->SetShell(shell);
    EXPECT_EQ(shell.shown, (std::vector<std::string>{"网络请求失败", "reward +0.30元"}));
    Shell::Get().ShowToast("later");
    EXPECT_EQ(shell.shown.back(), "later");
    // The first shell is detached before the second is attached, so anything still queued would
    // show up in the second.
    context->ClearShell(shell);
    ToastList next;
    context->SetShell(next);
    EXPECT_TRUE(next.shown.empty()) << "each toast is shown once";
}

}  // namespace
}  // namespace pomora
