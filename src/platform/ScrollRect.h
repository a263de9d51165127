#pragma once

// A vertical scroll view: the node is the viewport (it should clip) and its child "Content"
// moves up and down with drags, kept between its first and its last row.

#include "platform/Behaviour.h"

namespace pomora {

class ScrollRect : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "ScrollRect";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    bool AcceptsDrag() const override { return true; }
    void OnDrag(const PointerEvent& e) override;

    Node& Content() const { return *_content; }
    // How far the content is scrolled down from its top, in pixels (0 at the top).
    float Offset() const;
    void SetOffset(float offset);
    float MaxOffset() const;
    void ScrollBy(float dy) { SetOffset(Offset() + dy); }

private:
    float ViewTop() const;
    float ContentTop() const;
    Node* _content = nullptr;
};

}  // namespace pomora
