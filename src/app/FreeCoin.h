#pragma once

// The free-coin offer that stands in for the buy button while the player cannot afford the
// next fruit: a round button whose ring shows how much of the next price the player owns.
// Tapping it plays a rewarded video worth the next twelve purchases. Once the game has started
// it checks every second which of the two stands on the home screen.

#include "platform/Behaviour.h"
#include "platform/Signal.h"
#include "sdk/RewardedVideo.h"

namespace pomora {

class Button;
class DialogReward2;
class Image;

class FreeCoin : public Behaviour {
public:
    FreeCoin();

    static constexpr std::string_view kTypeName = "FreeCoin";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    void Show();
    void Hide();
    bool IsShowing() const;
    void Refresh();
    // The check: first after 1 second, then every second.
    void StartChecking();
    // The offer while the coins do not exceed the next price, the buy button otherwise.
    void RefreshFreeCoin();
    // Each check, before it switches (the home screen refreshes its texts).
    Signal<> onChecked;

    // The video was watched: the next twelve purchases' worth of coins.
    void OnClose(const std::string& adInfo);

    // Whether a video was asked for and has not ended yet (the offer takes no tap meanwhile).
    bool VideoAsked() const { return _video.InFlight(); }

    Image* gmImageProgress1 = nullptr;
    Button* gmButtonBuy = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;

private:
    RewardedVideo _video;
};

}  // namespace pomora
