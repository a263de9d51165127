#pragma once

// The withdrawal page's word that the cash balance does not cover the chosen option: what the
// option needs and how much is missing. It shows over the page, which stays in front.

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class Text;

class DialogRedEnvelopesInsufficient : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogRedEnvelopesInsufficient";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `total` is what the option needs, `current` the cash balance, both in yuan.
    void Show(Callback close, float total, float current);

    Button* gmButtonContinue = nullptr;
    Text* gmTextContent = nullptr;

protected:
    Steps DialogSteps() const override { return {.takesFront = false}; }
    void WireButtons() override;
};

}  // namespace pomora
