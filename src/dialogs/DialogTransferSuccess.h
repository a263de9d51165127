#pragma once

// A withdrawal was paid out: the amount of the chosen option, as the backend wrote it.

#include <string>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class Text;

class DialogTransferSuccess : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogTransferSuccess";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close, const std::string& amount);

    Button* gmButtonOk = nullptr;
    Text* gmTextContent = nullptr;

protected:
    void WireButtons() override;
};

}  // namespace pomora
