#pragma once

// A modal overlay that marks the game busy: it takes the front, and nothing else of a dialog.

#include "dialogs/BaseDialog.h"

namespace pomora {

class DialogLoading : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogLoading";
    std::string_view TypeName() const override { return kTypeName; }

    void Show();
    void Hide();

protected:
    Steps DialogSteps() const override {
        return {.countsEntry = false,
                .checksInterstitial = false,
                .placesNativeAd = false,
                .clickOnClose = false,
                .exitsOnClose = false};
    }
};

}  // namespace pomora
