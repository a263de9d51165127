#pragma once

// The rules of the daily check-in; the text is the dialog's own scene content.

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;

class DialogSigninRule : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogSigninRule";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);

    Button* gmButtonOk = nullptr;

protected:
    void WireButtons() override;
};

}  // namespace pomora
