/*
 * Turns the pointer events queued since the last frame into this frame's state; a press and
 * release in one batch set both edges and leave held false.
 */
#include "platform/Input.h"

namespace pomora {

std::vector<PointerInput> Input::BeginFrame() {
    std::vector<PointerInput> events;
    events.swap(_queued);
    _down = false;
    _up = false;
    for (const auto& e : events) {
        _position = e.position;
        if (e.action == PointerAction::Press) {
            _down = true;
            _held = true;
        } else if (e.action == PointerAction::Release) {
            _up = true;
            _held = false;
        }
    }
    return events;
}

}  // namespace pomora
