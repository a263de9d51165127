#pragma once

// A visitor that shows up in place and, from its first showing on, sprays small red envelopes
// every 3 seconds: a copy of gmStart flies from where it stands to each landing marker under
// gmItems in 2 seconds and goes. A tap opens the visitor's dialog; the visitor goes when that
// dialog closes. The rabbit and the turtle differ only in their dialog.

#include <functional>

#include "platform/Behaviour.h"

namespace pomora {

class Button;

class SprayingVisitor : public Behaviour {
public:
    static constexpr float kSprayPeriod = 3.0f;
    static constexpr float kFlightSeconds = 2.0f;

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    // Shows the visitor if hidden; a visitor already there stays as it is.
    void Play();
    // One spray: a red envelope to each landing marker.
    void RedPlay();

    Node* gmItems = nullptr;
    Node* gmStart = nullptr;
    Button* gmButton = nullptr;

protected:
    // Opens the visitor's dialog; `close` hides the visitor.
    virtual void OpenDialog(std::function<void()> close) = 0;
};

}  // namespace pomora
