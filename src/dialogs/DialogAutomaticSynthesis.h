#pragma once

// The offer of five minutes of automatic merging for a rewarded video, a limited number of
// times a day.

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class DialogReward2;
class Text;

class DialogAutomaticSynthesis : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogAutomaticSynthesis";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `exec` runs once the reward popup of a watched video closes; `cancel` when the player
    // declines.
    void Show(Callback cancel, Callback exec);

    Button* gmButtonButtonAutomaticSynthesis = nullptr;
    Text* gmTextTimes = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;

protected:
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;
    std::optional<std::string> LoadFailureToast() const override {
        return "广告加载失败，请稍后在试";
    }
    std::optional<std::string> ExceptionToast() const override { return "发生错误"; }

private:
    Callback _exec;
};

}  // namespace pomora
