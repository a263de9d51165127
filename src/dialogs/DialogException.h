#pragma once

// The error dialog, with retry and exit: it counts its entry but checks no interstitial and
// places no native advertisement.

#include <functional>
#include <string>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class Text;

class DialogException : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogException";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void Show(const std::string& content, Callback retry, Callback exit);

    Button* gmButtonExit = nullptr;
    Button* gmButtonRetry = nullptr;
    Text* gmTextContent = nullptr;

protected:
    Steps DialogSteps() const override {
        return {.checksInterstitial = false, .placesNativeAd = false, .exitsOnClose = false};
    }
    void WireButtons() override;

private:
    Callback _retry;
};

}  // namespace pomora
