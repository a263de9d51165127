#pragma once

// A developer panel of the development host whose buttons send the backend's report request,
// to try the backend from the game. Outside the editor the panel switches itself off and binds
// nothing.

#include <string_view>

#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace pomora {

class Button;

class Test : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Test";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    // The report request; its answer's amount goes to the log, a failure is ignored.
    Routine InitData();

    Button* gmButtonShow = nullptr;
    Button* gmButtonHide = nullptr;
    Button* gmButtonWeChatLogin = nullptr;
    Button* gmButtonReport = nullptr;
};

}  // namespace pomora
