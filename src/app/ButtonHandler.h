#pragma once

#include "platform/Behaviour.h"

namespace pomora {

// A press effect for buttons: the widget grows to 1.2 while pressed.
class ButtonHandler : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "ButtonHandler";
    std::string_view TypeName() const override { return kTypeName; }

    bool OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
};

}  // namespace pomora
