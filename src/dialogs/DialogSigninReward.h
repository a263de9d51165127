#pragma once

// Claims one reached check-in milestone for a rewarded video: the video's cash is previewed
// before it plays. The milestone is claimed first and the video's reward is asked for only
// once the backend has taken the claim, so a milestone pays one video however often the
// player comes back to it; the list is reloaded after the claim's answer, so it shows what
// the backend holds.

#include "dialogs/BaseDialog.h"
#include "net/Signin.h"

namespace pomora {

class Button;
class Text;

class DialogSigninReward : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogSigninReward";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `close` runs once the dialog has gone: after the claim's answer when a video was
    // watched.
    void Show(const SigninItem& item, Callback close);

    Text* gmTextAmount = nullptr;
    Button* gmButtonReceive = nullptr;

protected:
    // Leaving without a claim makes no sound.
    Steps DialogSteps() const override { return {.clickOnClose = false}; }
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;

private:
    SigninItem _item;
};

}  // namespace pomora
