#pragma once

// The two red-envelope bubbles that float over the home screen once the game has started:
// bubble 1 shows every 20 seconds (first after 10), bubble 2 every 15 (first after 21); a
// bubble stays until the dialog it opened is closed.

#include <string_view>

#include "app/PageOpener.h"
#include "platform/Behaviour.h"

namespace pomora {

class Button;

class RedEnvelopeBubbles : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "RedEnvelopeBubbles";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    void Start();
    void ShowRedEnvelopeBubbles1();
    void ShowRedEnvelopeBubbles2();

    Button* gmButtonRedEnvelopeBubbles1 = nullptr;
    Button* gmButtonRedEnvelopeBubbles2 = nullptr;

private:
    void Wire(Button& bubble);

    PageOpener _dialog;
};

}  // namespace pomora
