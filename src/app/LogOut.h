#pragma once

// The log-out page: the terms of cancelling the account, an agreement to tick, and the button
// that erases the player (every stored value, the native SDK's own data and what the run keeps
// in memory) and then quits. The next start is a fresh install that logs in again.

#include <string_view>

#include "dialogs/BasePage.h"

namespace pomora {

class Button;
class Node;

class LogOut : public BasePage {
public:
    static constexpr std::string_view kTypeName = "LogOut";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);
    // The tick mark shows exactly while the agreement is ticked.
    void RefreshSelect();
    bool Agreed() const { return _argee; }

    Node* gmVerticalLayoutGroupContent = nullptr;
    Node* gmItem = nullptr;
    Button* gmButtonSelect = nullptr;
    Node* gmSelect = nullptr;
    Button* gmButtonLogOut = nullptr;

protected:
    void WireButtons() override;

private:
    void Erase();

    // Ticked once per run: it stays as the player left it when the page opens again.
    bool _argee = false;
};

}  // namespace pomora
