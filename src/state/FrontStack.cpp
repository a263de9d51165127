/*
 * Keeps the opened nodes in order and takes the front's name from the newest one left; showing and
 * hiding go through the shell.
 */
#include "state/FrontStack.h"

#include <algorithm>

#include "platform/Node.h"
#include "state/Shell.h"

namespace pomora {

void FrontStack::Show(Node& ui) {
    if (!ui.ActiveSelf()) ui.SetActive(true);
    Shell::Get().ShowUI(ui);
}

void FrontStack::Open(std::string_view name, Node& ui) {
    // Leaves one entry per node, so a single Close is enough however often it was opened.
    Forget(ui);
    _opened.push_back({std::string(name), ui.Ref()});
    Show(ui);
    _front = std::string(name);
}

void FrontStack::Close(Node& ui) {
    Shell::Get().HideUI(ui);
    Forget(ui);
    Restack();
}

void FrontStack::Forget(const Node& ui) {
    std::erase_if(_opened, [&ui](const Opened& o) {
        auto node = o.ui.lock();
        // Matched by node, not by name; entries whose node is gone are dropped too.
        return !node || node.get() == &ui;
    });
}

void FrontStack::Restack() {
    // A root that went away meanwhile does not keep the front.
    std::erase_if(_opened, [](const Opened& o) { return o.ui.expired(); });
    if (_opened.empty()) {
        _front.reset();
    } else {
        _front = _opened.back().name;
    }
}

}  // namespace pomora
