#pragma once

// The free-coin offer that stands in for the buy button while the player cannot afford the
// next fruit: a round button whose ring shows how much of the next price the player owns.
// Tapping it plays a rewarded video worth the next twelve purchases.

#include "platform/Behaviour.h"
#include "sdk/IAdListener.h"

namespace pomora {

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
    void OnLoadFailure(const std::string&) override {}
    void OnException(const std::string&) override {}
    void OnShow(const std::string&) override {}
    void OnClose(const std::string& adInfo) override;
    void OnSkip(const std::string&) override {}

    Image* gmImageProgress1 = nullptr;
};

}  // namespace pomora
