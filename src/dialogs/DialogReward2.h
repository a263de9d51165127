#pragma once

// The reward popup after a rewarded video: one or two amounts (cash, ingots, coins) in one of
// four groups. It only shows; whoever opened it has credited what it shows.

#include <string>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;

class DialogReward2 : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogReward2";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // Cash alone; no native advertisement.
    void ShowRedEnvelope(Callback close, const std::string& redEnvelope);
    void ShowIngots(Callback close, const std::string& ingots);
    void ShowRedEnvelopeIngots(Callback close, const std::string& redEnvelope,
                               const std::string& ingots);
    void ShowCoinIngots(Callback close, const std::string& coin, const std::string& ingots);

    Button* gmButtonReceiver = nullptr;
    Node* gmR = nullptr;
    Node* gmI = nullptr;
    Node* gmRI = nullptr;
    Node* gmCI = nullptr;

protected:
    // The dialog that opened the popup counted the entry and checked the interstitial; the
    // cash-only form places no native advertisement.
    Steps DialogSteps() const override {
        return {.countsEntry = false,
                .checksInterstitial = false,
                .placesNativeAd = _withAd,
                .clickOnClose = false};
    }
    void WireButtons() override;

private:
    // The show sequence around one form: its group in view and its amounts, as
    // {child index, text}.
    void Open(Callback close, Node& group, bool withAd,
              std::initializer_list<std::pair<size_t, std::string>> amounts);

    bool _withAd = true;
};

}  // namespace pomora
