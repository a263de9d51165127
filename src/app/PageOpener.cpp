#include "app/PageOpener.h"

#include <stdexcept>
#include <string>

#include "dialogs/Openable.h"
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Scene.h"

namespace pomora {

PageOpener::PageOpener(Behaviour& owner, std::string_view page) : _owner(&owner), _page(page) {
    for (Behaviour* b : owner.GetNode().GetScene().AllBehaviours()) {
        if (b->TypeName() != page) continue;
        _target = dynamic_cast<Openable*>(b);
        // A page that is there but cannot be opened so is the code's fault, not a missing page.
        if (_target == nullptr)
            throw std::logic_error(std::string(page) + " does not open with a close callback");
        break;
    }
}

void PageOpener::Open(std::function<void()> close) const {
    if (_target != nullptr) {
        _target->Open(std::move(close));
    } else if (_owner != nullptr) {
        _owner->GetEngine().GetLog().Write(std::string(_page) + " not available yet");
    }
}

}  // namespace pomora
