#include "state/Shell.h"

#include <algorithm>

#include "platform/Node.h"
#include "state/GameContext.h"

namespace pomora {

Shell& Shell::Get() {
    return GameContext::Current().GetShell();
}

void Shell::Open(std::string_view name, Node& ui) {
    Forget(ui);
    _opened.push_back({std::string(name), ui.Ref()});
    ShowUI(ui);
    _front = std::string(name);
}

void Shell::Close(Node& ui) {
    HideUI(ui);
    Forget(ui);
    Restack();
}

void Shell::Forget(const Node& ui) {
    std::erase_if(_opened, [&ui](const Opened& o) {
        auto node = o.ui.lock();
        return !node || node.get() == &ui;
    });
}

void Shell::Restack() {
    // A root that went away meanwhile does not keep the front.
    std::erase_if(_opened, [](const Opened& o) { return o.ui.expired(); });
    if (_opened.empty()) {
        _front.reset();
    } else {
        _front = _opened.back().name;
    }
}

}  // namespace pomora
