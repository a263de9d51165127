#pragma once

// A closed red envelope that a merge hands out; opening it leads straight to the super
// jackpot, which pays.

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class DialogSuperJackpot;

class DialogCashRedEnvelope : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogCashRedEnvelope";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `close` runs once the jackpot it leads to has been closed.
    void Show(Callback close);

    Button* gmButtonOpen = nullptr;
    DialogSuperJackpot* scriptDialogSuperJackpot = nullptr;

protected:
    // The jackpot behind it checks the interstitial and places the advertisement.
    Steps DialogSteps() const override {
        return {.checksInterstitial = false, .placesNativeAd = false};
    }
    void WireButtons() override;

private:
    // Open leads on once per showing: the jackpot pays as it opens.
    bool _shown = false;
};

}  // namespace pomora
