// Needs the renderer's SDL; a build without it has only the headless program.
#ifdef POMORA_HAS_RENDER

#include "desktop/PointerTranslator.h"

#include <SDL.h>

#include "platform/Input.h"

namespace pomora {

void PointerTranslator::Handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // SDL also reports every touch as a mouse; the finger events below count it.
            uint32_t which =
                event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
            if (which == SDL_TOUCH_MOUSEID || _holder == Holder::Finger) return;
            if (event.type == SDL_MOUSEMOTION) {
                if (_holder == Holder::Mouse)
                    input.QueueMove(FromLogical(static_cast<float>(event.motion.x),
                                                static_cast<float>(event.motion.y)));
                return;
            }
            if (event.button.button != SDL_BUTTON_LEFT) return;
            Vec2 p =
                FromLogical(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // A second press without a release (the release went elsewhere) is still a
                // press: the event system ends the old one first.
                _holder = Holder::Mouse;
                input.QueuePress(p);
            } else if (_holder == Holder::Mouse) {
                _holder = Holder::None;
                input.QueueRelease(p);
            }
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // With a logical size set, SDL has already normalised the finger to the
            // letterboxed viewport (clamped to its edges), not to the whole window.
            Vec2 p = FromLogical(event.tfinger.x * _design.x, event.tfinger.y * _design.y);
            if (event.type == SDL_FINGERDOWN) {
                if (_holder != Holder::None) return;
                _holder = Holder::Finger;
                _finger = event.tfinger.fingerId;
                input.QueuePress(p);
                return;
            }
            if (_holder != Holder::Finger || event.tfinger.fingerId != _finger) return;
            if (event.type == SDL_FINGERMOTION) {
                input.QueueMove(p);
            } else {
                _holder = Holder::None;
                input.QueueRelease(p);
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace pomora

#endif  // POMORA_HAS_RENDER
