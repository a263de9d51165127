#pragma once

// The popup of one coin or cash reward, which credits it itself: coins into the player's
// balance as it opens, cash through the backend when the player dismisses it.

#include <cstdint>
#include <string>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;
class Image;
class Text;

class DialogCongratulations : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogCongratulations";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `rewardType` "coin": `rewardValue` coins, credited at once. Anything else: cash whose
    // amount the backend previews now and grants on dismissal.
    void Show(Callback close, const std::string& rewardType, int64_t rewardValue);

    Button* gmButtonAccept = nullptr;
    Text* gmTextReward = nullptr;
    Image* gmImageCoin = nullptr;
    Image* gmImageRedEnvelope = nullptr;
    Image* gmImageReward = nullptr;
    Text* gmTextHint = nullptr;

protected:
    Steps DialogSteps() const override { return {.clickOnClose = false}; }
    void WireButtons() override;
    // Both buttons dismiss it; a cash reward is granted then.
    void Close() override;

private:
    int64_t _rewardValue = 0;
    bool _coin = false;
};

}  // namespace pomora
