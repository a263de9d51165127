#pragma once

// Routes the pointer's events to the scene: a press goes to the topmost node under the
// pointer that takes pointer events (a button, or an image or text marked as a raycast
// target) and whose hit-test filters, and those of its parents, let it; a click goes to the
// topmost active button under the pointer when it was also pressed there; drags go to the
// nearest behaviour up from the pressed node that accepts them.

#include "platform/Behaviour.h"
#include "platform/Input.h"
#include "platform/Node.h"

namespace pomora {

class Scene;

class EventSystem {
public:
    explicit EventSystem(Scene& scene) : _scene(scene) {}

    void Handle(const PointerInput& input);
    // The topmost node under a screen point that takes pointer events, or nullptr.
    Node* Raycast(Vec2 screenPoint) const;
    // Pixels the pointer must move before a press becomes a drag.
    static constexpr float kDragThreshold = 10.0f;

private:
    void Press(Vec2 p);
    void Move(Vec2 p);
    void Release(Vec2 p);

    Scene& _scene;
    bool _pressed = false;
    NodeRef _pressNode;
    NodeRef _pressButton;
    NodeRef _downHandlerNode;
    Behaviour* _downHandler = nullptr;
    NodeRef _dragNode;
    Behaviour* _dragHandler = nullptr;
    bool _dragging = false;
    Vec2 _pressPosition;
    Vec2 _lastPosition;
};

}  // namespace pomora
