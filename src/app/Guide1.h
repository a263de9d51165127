#pragma once

// The tutorial's opening dialog: a welcome and a start button. The board takes no touches while
// it is in front; its start button closes it and hands the player the first fruit (the
// tutorial's close callback).

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;

class Guide1 : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "Guide1";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);

    Button* gmButtonStart = nullptr;

protected:
    // Shown before the game proper: no entry counted, no advertisement.
    Steps DialogSteps() const override {
        return {.countsEntry = false, .checksInterstitial = false, .placesNativeAd = false};
    }
    void WireButtons() override;
};

}  // namespace pomora
