/*
 * Turns pointer input into clicks and behaviour callbacks. A press searches the node tree and
 * stores the button, the pointer-down node and the drag handler it finds; moves and the release
 * work from that stored state, and the release searches again to decide on a click. Nodes are kept
 * as weak references because they may die between events, so the raw drag handler is called only
 * while its node's reference has not expired.
 */
#include "platform/EventSystem.h"

#include <cmath>

#include "platform/Scene.h"

namespace pomora {

namespace {

bool TakesPointer(const Node& n) {
    return n.GetButton() != nullptr || (n.GetImage() != nullptr && n.GetImage()->RaycastTarget()) ||
           (n.GetText() != nullptr && n.GetText()->RaycastTarget());
}

bool FiltersLetThrough(const Node& n, Vec2 p) {
    for (const Node* at = &n; at != nullptr; at = at->Parent()) {
        for (const auto& b : at->Behaviours()) {
            if (!b->RaycastFilter(p)) return false;
        }
    }
    return true;
}

Node* RaycastIn(Node& n, Vec2 p) {
    if (!n.ActiveSelf() || n.Destroyed()) return nullptr;
    bool inside = n.RectContainsScreenPoint(p);
    // Only a clipping node cuts off its subtree here; children that stick out of any other node
    // can still be hit.
    if (n.Clips() && !inside) return nullptr;
    const auto& children = n.Children();
    // Later siblings lie on top, so they are asked first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Node* hit = RaycastIn(**it, p)) return hit;
    }
    // A node refused by a filter returns nullptr, so the search goes on to the siblings before it
    // and then to the parent.
    if (inside && TakesPointer(n) && FiltersLetThrough(n, p)) return &n;
    return nullptr;
}

Node* NearestButton(Node* n) {
    for (; n != nullptr; n = n->Parent()) {
        if (n->GetButton() != nullptr) return n;
    }
    return nullptr;
}

}  // namespace

Node* EventSystem::Raycast(Vec2 screenPoint) const {
    return RaycastIn(_scene.Root(), screenPoint);
}

void EventSystem::Handle(const PointerInput& input) {
    switch (input.action) {
        case PointerAction::Press:
            Press(input.position);
            break;
        case PointerAction::Move:
            Move(input.position);
            break;
        case PointerAction::Release:
            Release(input.position);
            break;
    }
}

void EventSystem::Press(Vec2 p) {
    if (_pressed) Release(p);  // a lost release: end the old press first
    _pressed = true;
    _dragging = false;
    _pressPosition = p;
    _lastPosition = p;
    _pressNode = {};
    _pressButton = {};
    _downHandlerNode = {};
    _downHandler = nullptr;
    _dragNode = {};
    _dragHandler = nullptr;

    Node* hit = Raycast(p);
    if (hit == nullptr) return;
    _pressNode = hit->Ref();
    if (Node* button = NearestButton(hit)) _pressButton = button->Ref();

    PointerEvent e{p, {}, p};
    for (Node* n = hit; n != nullptr; n = n->Parent()) {
        // A button ends the climb even when no behaviour takes the event, so its parents do not
        // see the press.
        bool handled = n->GetButton() != nullptr;
        for (const auto& b : n->Behaviours()) {
            if (b->OnPointerDown(e)) {
                handled = true;
                if (_downHandler == nullptr) _downHandler = b.get();
            }
        }
        if (handled) {
            _downHandlerNode = n->Ref();
            break;
        }
    }
    // This climb starts at the hit node again and does not stop at buttons, so a draggable parent
    // can take over a press that began on a button.
    for (Node* n = hit; n != nullptr && _dragHandler == nullptr; n = n->Parent()) {
        for (const auto& b : n->Behaviours()) {
            if (b->AcceptsDrag()) {
                _dragHandler = b.get();
                _dragNode = n->Ref();
                break;
            }
        }
    }
}

void EventSystem::Move(Vec2 p) {
    if (!_pressed) return;
    PointerEvent e{p, p - _lastPosition, _pressPosition};
    _lastPosition = p;
    if (_dragHandler == nullptr || _dragNode.expired()) return;
    if (!_dragging) {
        Vec2 d = p - _pressPosition;
        // A press at (100, 100) moved to (106, 108) has gone exactly 10 pixels, which is no longer
        // below the threshold, so the drag starts.
        if (std::sqrt(d.x * d.x + d.y * d.y) < kDragThreshold) return;
        _dragging = true;
        // A drag taken by something other than the pressed button cancels its click.
        auto button = _pressButton.lock();
        auto dragNode = _dragNode.lock();
        if (button && dragNode.get() != button.get()) _pressButton = {};
        // The first drag event carries the whole way from the press, (6, 8) in that example, so
        // the movement below the threshold is not lost.
        e.delta = p - _pressPosition;
    }
    _dragHandler->OnDrag(e);
}

void EventSystem::Release(Vec2 p) {
    if (!_pressed) return;
    _pressed = false;
    PointerEvent e{p, p - _lastPosition, _pressPosition};
    if (auto node = _downHandlerNode.lock(); node && !node->Destroyed()) {
        for (const auto& b : node->Behaviours())
            b->OnPointerUp(e);
    }
    if (_dragging && _dragHandler != nullptr && !_dragNode.expired()) _dragHandler->OnEndDrag(e);
    auto button = _pressButton.lock();
    _pressButton = {};
    _dragging = false;
    _dragHandler = nullptr;
    _downHandler = nullptr;
    if (!button || button->Destroyed() || !button->ActiveInHierarchy()) return;
    Node* hit = Raycast(p);
    if (hit != nullptr && (hit == button.get() || hit->IsDescendantOf(*button))) {
        // With one button nested in another, a press on the outer and a release on the inner gives
        // no click: the hit is a descendant, but its nearest button differs.
        if (NearestButton(hit) == button.get()) button->GetButton()->Click();
    }
}

}  // namespace pomora
