#pragma once

// The offline reward after a long absence: the coins the fruits earned meanwhile, or twice as
// many after a rewarded video, paid by the congratulation popup.

#include <cstdint>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class DialogCongratulations;
class Text;

class DialogWelcomeBack : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogWelcomeBack";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close, int64_t leftTime, int64_t rewardValue);

    Button* gmButtonDoubleReceive = nullptr;
    Button* gmButtonOrdinaryReceive = nullptr;
    Text* gmTextRewardValue = nullptr;
    Text* gmTextTitle = nullptr;
    DialogCongratulations* scriptDialogCongratulations = nullptr;

protected:
    // No native advertisement; closing plays no sound and leaves the native ad alone.
    Steps DialogSteps() const override {
        return {.placesNativeAd = false, .clickOnClose = false, .exitsOnClose = false};
    }
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;

private:
    // Pays through the congratulation popup; the absence it pays for is over with it.
    void Pay(int64_t coins);

    int64_t _rewardValue = 0;
};

}  // namespace pomora
