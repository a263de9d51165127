#pragma once

// Turns SDL's mouse and touch events into the game's one pointer: the left mouse button or
// the first finger, in design coordinates (origin bottom left, y up). While one of them
// holds the pointer the other is ignored.

#include <cstdint>

#include "platform/Math.h"

union SDL_Event;

namespace pomora {

class Input;

class PointerTranslator {
public:
    // `design` is the renderer's logical size, which SDL's events are already scaled to.
    explicit PointerTranslator(Vec2 design) : _design(design) {}

    void Handle(const SDL_Event& event, Input& input);

private:
    enum class Holder { None, Mouse, Finger };

    Vec2 FromLogical(float x, float y) const { return {x, _design.y - y}; }

    Vec2 _design;
    Holder _holder = Holder::None;
    int64_t _finger = 0;
};

}  // namespace pomora
