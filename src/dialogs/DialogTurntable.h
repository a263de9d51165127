#pragma once

// The lucky wheel: a few free spins a day, and one more spin for every rewarded video. Each spin
// lands, with even odds, on cash (granted by the backend) or on coins (the price of the next
// twelve purchases, credited here), and the popup that names the prize follows.
//
// A spin runs to its end and pays once even when the player closes the wheel while it turns;
// the popup then opens over whatever is in front, and closing it gives the front back to what
// is really shown. While the wheel turns neither button starts another spin, and a popup names
// ingots only for the spin whose video earned them.

#include <cstdint>
#include <string>

#include "dialogs/BaseDialog.h"
#include "dialogs/Openable.h"
#include "platform/Tween.h"

namespace pomora {

class Button;
class DialogCongratulations;
class DialogReward2;
class Text;

class DialogTurntable : public BaseDialog, public Openable {
public:
    static constexpr std::string_view kTypeName = "DialogTurntable";
    std::string_view TypeName() const override { return kTypeName; }

    // The wheel's rotation at which each prize's sector stands under the pointer; the wheel's
    // picture is drawn for these (eight sectors of 45 degrees, coins first clockwise from the
    // top).
    static constexpr float kRedAngle = -1735.0f;
    static constexpr float kCoinAngle = -1775.0f;
    static constexpr float kSpinSeconds = 5.0f;
    // A wheel let go by hand: fast at first, then a long slowing to a stop.
    static constexpr Ease kSpinEase = Ease::OutCubic;

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }

    // Whether a spin is under way (turning or blinking).
    bool Runing() const { return _runing; }

    Button* gmButtonStart = nullptr;
    Button* gmButtonRewardVideoAddTimes = nullptr;
    Text* gmTextTimes = nullptr;
    Node* gmItems = nullptr;
    Node* gmBonusEffect = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;
    DialogCongratulations* scriptDialogCongratulations = nullptr;

    // Seconds between two blinks of the highlight.
    float SLEEP_ = 0.05f;

protected:
    // No interstitial and no native advertisement; a watched video leaves the wheel in view.
    Steps DialogSteps() const override {
        return {.checksInterstitial = false,
                .placesNativeAd = false,
                .exitsOnClose = false,
                .hidesAfterVideo = false};
    }
    void WireButtons() override;
    void PayReward(const std::string& adInfo) override;

private:
    // `income`: the ingots of the video that paid for this spin ("" for a free spin).
    void Spin(std::string income);
    Routine BonusEffect(bool red, std::string income);
    void Pay(bool red, const std::string& income);
    void ShowButtons(int32_t times);

    bool _runing = false;
    std::string _rewardType = "coin";
};

}  // namespace pomora
