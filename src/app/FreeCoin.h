#pragma once

// The free-coin offer that stands in for the buy button while the player cannot afford the
// next fruit: a round button whose ring shows how much of the next price the player owns.
// Tapping it plays a rewarded video worth the next twelve purchases.

#include "platform/Behaviour.h"
#include "sdk/IAdListener.h"

namespace pomora {

class DialogReward2;
class Image;

class FreeCoin : public Behaviour, public IAdListener {
public:
    static constexpr std::string_view kTypeName = "FreeCoin";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    void Show();
    void Hide();
    bool IsShowing() const;
    void Refresh();

    void OnLoadSuccess(const std::string&) override {}
    void OnLoadFailure(const std::string&) override { _videoAsked = false; }
    void OnException(const std::string&) override { _videoAsked = false; }
    void OnShow(const std::string&) override {}
    void OnClose(const std::string& adInfo) override;
    void OnSkip(const std::string&) override { _videoAsked = false; }

    // Whether a video was asked for and has not ended yet (the offer takes no tap meanwhile).
    bool VideoAsked() const { return _videoAsked; }

    Image* gmImageProgress1 = nullptr;
    DialogReward2* scriptDialogReward2 = nullptr;

private:
    bool _videoAsked = false;
};

}  // namespace pomora
