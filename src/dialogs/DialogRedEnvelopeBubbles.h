#pragma once

// What a red-envelope bubble of the home screen holds: the cash the pending backend reward is
// worth, paid after a rewarded video and shown with the video's ingots.

#include <string>

#include "dialogs/BaseDialog.h"
#include "dialogs/Openable.h"

namespace pomora {

class Button;
class DialogReward2;
class Text;

class DialogRedEnvelopeBubbles : public BaseDialog, public Openable {
public:
    static constexpr std::string_view kTypeName = "DialogRedEnvelopeBubbles";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `close` runs once the player is done: after the reward popup, or at once on the close
    // button. A grant that failed never runs it, so the bubble stays.
    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }

    Button* gmButtonDoubleReceive = nullptr;
    Button* gmButtonOrdinaryReceive = nullptr;
    Text* gmTextRewardValue = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;

protected:
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;
};

}  // namespace pomora
