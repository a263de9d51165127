/*
 * Scrolls by moving the "Content" child: both top edges are measured upwards from the view's pivot
 * and their difference is the offset, so Bind has to find the child before any offset is read or
 * set.
 */
#include "platform/ScrollRect.h"

#include <algorithm>

#include "platform/Binder.h"
#include "platform/Node.h"

namespace pomora {

void ScrollRect::Bind(Binder& binder) {
    Node& self = GetNode();
    _content = self.Find("Content");
    if (_content == nullptr) binder.Fail("Content", "a scroll view needs a child named 'Content'");
}

float ScrollRect::ViewTop() const {
    const Node& v = GetNode();
    return (1 - v.Pivot().y) * v.Size().y;
}

float ScrollRect::ContentTop() const {
    return _content->LocalPosition().y + (1 - _content->Pivot().y) * _content->Size().y;
}

float ScrollRect::Offset() const {
    return ContentTop() - ViewTop();
}

float ScrollRect::MaxOffset() const {
    // Content shorter than the view gives 0, which pins it to the top and keeps the clamp's bounds
    // in order.
    return std::max(0.0f, _content->Size().y - GetNode().Size().y);
}

void ScrollRect::SetOffset(float offset) {
    offset = std::clamp(offset, 0.0f, MaxOffset());
    Vec3 p = _content->LocalPosition();
    p.y += (ViewTop() + offset) - ContentTop();
    _content->SetLocalPosition(p);
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    ScrollBy(e.delta.y);
}

}  // namespace pomora
