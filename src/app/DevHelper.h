#pragma once

// A developer panel of the development host: one button that erases every stored preference.
// The running game goes on with what it holds in memory; the next start finds the store empty.
// Outside the editor the panel switches itself off and binds nothing.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class Button;

class DevHelper : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "DevHelper";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    Button* gmButtonClear = nullptr;
};

// Whether the developer panel on `panel` may work: only in the editor; elsewhere it is switched
// off for good.
bool DeveloperPanelAllowed(Behaviour& panel);

}  // namespace pomora
