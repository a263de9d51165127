#pragma once

// A gift bag that opens on a rewarded video into a cash red envelope, granted by the backend
// and shown with the video's ingots. Its close button comes only after the first seconds of
// every showing.

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class DialogReward2;

class DialogGiftBag : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogGiftBag";
    std::string_view TypeName() const override { return kTypeName; }

    // How long the close button stays hidden after the bag is shown.
    static constexpr float kCloseDelay = 3.0f;

    void Bind(Binder& binder) override;

    // `close` runs when the player leaves the bag unopened, or once the popup of an opened
    // bag closes.
    void Show(Callback close);

    Button* gmButtonOpen = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;

protected:
    // No interstitial check, no native advertisement, no click on close.
    Steps DialogSteps() const override {
        return {.checksInterstitial = false, .placesNativeAd = false, .clickOnClose = false};
    }
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;

private:
    Routine ShowCloseLater();
};

}  // namespace pomora
