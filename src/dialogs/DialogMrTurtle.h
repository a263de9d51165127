#pragma once

// The turtle's reward: coins, either a small random amount at once or, after a rewarded video,
// ten times the recycling price of the highest unlocked fruit. One of the two per showing.

#include <cstdint>
#include <string_view>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class DialogReward2;
class Text;

class DialogMrTurtle : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogMrTurtle";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // Draws the small amount anew. `close` runs when the player leaves, takes the small amount
    // or dismisses the popup after the video.
    void Show(Callback close);

    Button* gmButtonDoubleReceive = nullptr;
    Button* gmButtonOrdinaryReceive = nullptr;
    Text* gmTextRewardValue = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;

protected:
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;
    std::optional<std::string> LoadFailureToast() const override { return "广告加载失败"; }
    std::optional<std::string> ExceptionToast() const override { return "广告加载失败"; }

private:
    void TakeOrdinary();

    int64_t _rewardValue = 0;
    bool _paid = false;  // this showing has paid one of its two rewards
};

}  // namespace pomora
