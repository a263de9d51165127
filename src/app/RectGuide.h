#pragma once

// The mask's rectangular hole: the target's own rectangle, "_SliderX" and "_SliderY" its half
// extents.

#include <string_view>

#include "app/GuideBase.h"

namespace pomora {

class RectGuide : public GuideBase {
public:
    static constexpr std::string_view kTypeName = "RectGuide";
    std::string_view TypeName() const override { return kTypeName; }

    void Update() override;
    void Guide(Node* canvas, Node* target, TranslateType translateType, float time) override;
    void Guide(Node* canvas, Node* target, float scale, float time, TranslateType translateType,
               float moveTime) override;

    float Width() const { return width; }
    float Height() const { return height; }

private:
    void SetSize(float halfWidth, float halfHeight);

    float width = 0;
    float height = 0;
    float scaleWidth = 0;
    float scaleHeight = 0;
};

}  // namespace pomora
