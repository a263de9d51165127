#include "app/PageOpener.h"

#include <stdexcept>
#include <string>

#include "dialogs/Openable.h"
#include "platform/Behaviour.h"
#include "platform/Node.h"
#include "platform/Scene.h"

namespace pomora {

PageOpener::PageOpener(Behaviour& owner, std::string_view page) : _page(page) {
    for (Behaviour* b : owner.GetNode().GetScene().AllBehaviours()) {
        if (b->TypeName() != page) continue;
        _target = dynamic_cast<Openable*>(b);
        if (_target == nullptr)
            throw std::logic_error(std::string(page) + " does not open with a close callback");
        return;
    }
    // Every button's page ships with the scene: a missing one is a broken scene, found at start
    // rather than by the player's tap.
    throw std::logic_error("the scene has no " + std::string(page));
}

void PageOpener::Open(std::function<void()> close) const {
    if (_target != nullptr) _target->Open(std::move(close));
}

}  // namespace pomora
