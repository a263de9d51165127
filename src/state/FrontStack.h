#pragma once

// What is in front: the pages and dialogs that were opened and are still shown, newest on top.
// The name of the top one is the current UI name, and this stack is the only thing that writes
// it: while a name is in front the board takes no input. Closing the top gives the one below it
// the front again (an error over the busy overlay, a popup over the dialog that opened it).
//
//     FrontStack::Get().Open("DialogRecycle", node);   // activated, shown, in front
//     FrontStack::Get().Close(node);                    // hidden, the front passes down
//
// Main loop only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/GameContext.h"

namespace pomora {

class Node;

class FrontStack {
public:
    static FrontStack& Get() { return GameContext::Current().Get<FrontStack>(); }

    // Activates `ui` if it is inactive, moves it into view and puts it in front under `name`
    // (its class name). Opening what is already open brings it to the top.
    void Open(std::string_view name, Node& ui);
    // Activates `ui` if it is inactive and moves it into view, leaving the front as it is
    // (the screens under everything: login, loading, home).
    static void Show(Node& ui);
    // Moves `ui` off the visible area; the front passes to the newest of the others that are
    // still open, or to none.
    void Close(Node& ui);
    // The name of the page or dialog in front; none while the home screen is.
    const std::optional<std::string>& CurrentUI() const { return _front; }

private:
    struct Opened {
        std::string name;
        std::weak_ptr<Node> ui;
    };
    void Forget(const Node& ui);
    void Restack();

    std::vector<Opened> _opened;  // oldest first
    std::optional<std::string> _front;
};

}  // namespace pomora
