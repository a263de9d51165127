#pragma once

// The announcement of a fruit level reached for the first time, or of a new dividend fruit: it
// records the level as the highest reached, marks it unlocked and credits its unlock amount.

#include <cstdint>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class Image;
class Text;

class DialogNewItemUnlock : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogNewItemUnlock";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `level`: a fruit level 2-37, or the picture number of a new dividend fruit.
    void Show(Callback close, int32_t level);

    Text* gmTextLevel = nullptr;
    Text* gmTextName = nullptr;
    Text* gmTextAmount = nullptr;
    Image* gmImagePrice = nullptr;
    Button* gmButtonReceive = nullptr;

protected:
    Steps DialogSteps() const override { return {.clickOnClose = false}; }
    void WireButtons() override;
};

}  // namespace pomora
