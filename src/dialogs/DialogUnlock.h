#pragma once

// One fruit of the catalogue: its level, whether it is unlocked, and its reward.

#include <cstdint>

#include "dialogs/BaseDialog.h"
#include "state/ItemInfo.h"

namespace pomora {

class Button;
class Image;
class Text;

class DialogUnlock : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogUnlock";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close, const ItemInfo& info, int32_t level, bool unlock);

    Button* gmButtonOk = nullptr;
    Text* gmTextLevel = nullptr;
    Text* gmTextStatus = nullptr;
    Text* gmTextRewardValue = nullptr;
    Node* gmLock = nullptr;
    Node* gmUnLock = nullptr;
    Image* gmImageIcon = nullptr;
    // The material of a locked fruit's picture.
    std::string gmMaterial = "Material/Gray";

protected:
    void WireButtons() override;
};

}  // namespace pomora
