#include "app/PageOpener.h"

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
        if (_target != nullptr) break;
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
