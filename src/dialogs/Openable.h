#pragma once

// A page or dialog that opens with nothing but its caller's close callback: what the home
// screen's side buttons open, found by class name in the scene.

#include <functional>

namespace pomora {

class Openable {
public:
    virtual ~Openable() = default;
    // Shows it; `close` runs once the player has left it.
    virtual void Open(std::function<void()> close) = 0;
};

}  // namespace pomora
