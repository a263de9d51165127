#pragma once

// The mask's circular hole: the circle around the target's rectangle, "_Slider" its radius.

#include <string_view>

#include "app/GuideBase.h"

namespace pomora {

class CircleGuide : public GuideBase {
public:
    static constexpr std::string_view kTypeName = "CircleGuide";
    std::string_view TypeName() const override { return kTypeName; }

    void Update() override;
    void Guide(Node* canvas, Node* target, TranslateType translateType, float time) override;
    void Guide(Node* canvas, Node* target, float scale, float time, TranslateType translateType,
               float moveTime) override;

    float Radius() const { return r; }

private:
    void SetRadius(float radius);

    float r = 0;
    float scaleR = 0;
};

}  // namespace pomora
