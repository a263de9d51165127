#pragma once

// The question before a fruit dropped on the recycle zone is sold: its picture and price.

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class Image;
class Text;
struct SyntheticItem;

class DialogRecycle : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogRecycle";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `exec` sells (the caller's), `cancel` keeps the fruit.
    void Show(const SyntheticItem& item, Callback cancel, Callback exec);

    Image* gmImageItem = nullptr;
    Text* gmTextPrice = nullptr;
    Button* gmButtonRecycle = nullptr;

protected:
    Steps DialogSteps() const override { return {.clickOnClose = false}; }
    void WireButtons() override;

private:
    Callback _exec;
};

}  // namespace pomora
