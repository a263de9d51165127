#pragma once

// A signal that a lower layer raises and a higher one connects to, so that the lower layer
// never includes the higher: the board says "a fruit was picked up", the home screen shows the
// recycle zone. Each connection belongs to its owner's life and ends with it.
//
//     board.onPickUp.Connect(Watch(), [this] { ShowRecycle(); });
//     onPickUp.Emit();
//
// Main loop only.

#include <functional>
#include <utility>
#include <vector>

#include "platform/Lifetime.h"

namespace pomora {

template <class... Args>
class Signal {
public:
    void Connect(LifeWatch owner, std::function<void(Args...)> slot) {
        _slots.push_back({std::move(owner), std::move(slot)});
    }
    // Calls every live connection in the order they were made; a connection made meanwhile
    // hears the next emission.
    void Emit(Args... args) {
        std::erase_if(_slots, [](const Slot& s) { return !s.owner.Alive(); });
        std::vector<Slot> now = _slots;
        for (const Slot& s : now) {
            if (s.owner.Alive()) s.fn(args...);
        }
    }
    bool Connected() const {
        for (const Slot& s : _slots) {
            if (s.owner.Alive()) return true;
        }
        return false;
    }

private:
    struct Slot {
        LifeWatch owner;
        std::function<void(Args...)> fn;
    };
    std::vector<Slot> _slots;
};

}  // namespace pomora
