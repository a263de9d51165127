#pragma once

// A tutorial hint panel that carries the mask: when it is first shown it points its mask at
// the widget it highlights, with a rectangular hole that opens at three times the widget's
// size and shrinks onto it in half a second.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class GuideController;

class GuidePanel : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "GuidePanel";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr float kScale = 3.0f;
    static constexpr float kScaleTime = 0.5f;
    static constexpr float kMoveTime = 0.3f;

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    // The canvas in whose coordinates the hole is computed.
    Node* Canvas_ = nullptr;
    // The widget to highlight.
    Node* target = nullptr;
    GuideController* guideController = nullptr;
};

}  // namespace pomora
