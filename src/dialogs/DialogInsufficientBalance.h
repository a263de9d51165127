#pragma once

// The notice that cash can be withdrawn to WeChat at 1000 yuan, with what the fruits the
// player unlocked still lack of it.

#include "dialogs/BaseDialog.h"
#include "dialogs/Openable.h"

namespace pomora {

class Button;
class Text;

class DialogInsufficientBalance : public BaseDialog, public Openable {
public:
    static constexpr std::string_view kTypeName = "DialogInsufficientBalance";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }

    Button* gmButtonOk = nullptr;
    Text* gmTextContent = nullptr;

protected:
    void WireButtons() override;
};

}  // namespace pomora
