#pragma once

// The rabbit's reward: a cash red envelope from the backend after a rewarded video. The
// ordinary receive only says that the envelope takes a video.

#include <string_view>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class DialogReward2;

class DialogMissRabbit : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogMissRabbit";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `close` runs once the reward popup is dismissed, or at once when the player leaves
    // without a video; a grant the backend refuses never runs it.
    void Show(Callback close);

    Button* gmButtonDoubleReceive = nullptr;
    Button* gmButtonOrdinaryReceive = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;

protected:
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;
};

}  // namespace pomora
