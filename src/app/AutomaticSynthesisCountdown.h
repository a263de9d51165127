#pragma once

// The automatic synthesis on the home screen: its button offers five minutes of automatic
// merging for a video while none are left, and its caption counts the stored seconds down once
// a second after the game has started, switching the board's automatic mode with them.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class Button;
class DialogAutomaticSynthesis;
class SyntheticArea;

class AutomaticSynthesisCountdown : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "AutomaticSynthesisCountdown";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    // The countdown: first after 3 seconds, then every second.
    void Start();
    void AutomaticSynthesisCheck();

    Button* gmButtonAutomaticSynthesis = nullptr;
    Node* gmRecycleTime = nullptr;
    SyntheticArea* scriptSyntheticArea = nullptr;
    DialogAutomaticSynthesis* scriptDialogAutomaticSynthesis = nullptr;
};

}  // namespace pomora
