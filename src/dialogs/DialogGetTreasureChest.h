#pragma once

// The treasure chest's reward: a cash red envelope from the backend after a rewarded video, a
// limited number of times a day.

#include <string_view>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class DialogReward2;
class Text;

class DialogGetTreasureChest : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogGetTreasureChest";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `close` runs once the reward popup is dismissed, or at once when the player leaves
    // without a video; a grant the backend refuses never runs it.
    void Show(Callback close);

    Button* gmButtonReceive = nullptr;
    Text* gmTextTimes = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;

protected:
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;
};

}  // namespace pomora
