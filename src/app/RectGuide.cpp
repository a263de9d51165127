/*
 * Sizes a rectangular mask hole to the guide's target and can ease it there from a scaled size.
 * The scaled Guide stores both sizes and raises isScaling; Update then blends from one to the
 * other until the timer reaches 1.
 */
#include "app/RectGuide.h"

#include <algorithm>

#include "platform/Widgets.h"

namespace pomora {

void RectGuide::SetSize(float halfWidth, float halfHeight) {
    if (material == nullptr) return;
    material->SetFloat("_SliderX", halfWidth);
    material->SetFloat("_SliderY", halfHeight);
}

void RectGuide::Guide(Node* canvas, Node* target_, TranslateType translateType, float time) {
    GuideBase::Guide(canvas, target_, translateType, time);
    width = HalfWidth();
    height = HalfHeight();
    SetSize(width, height);
}

void RectGuide::Guide(Node* canvas, Node* target_, float scale, float time,
                      TranslateType translateType, float moveTime) {
    // Must come first: it sets the width and height that the scaled sizes are computed from.
    Guide(canvas, target_, translateType, moveTime);
    scaleWidth = width * scale;
    scaleHeight = height * scale;
    // Open at the large size at once, as the circle does, so no frame shows the small hole
    // before it grows.
    SetSize(scaleWidth, scaleHeight);
    scaleTime = time;
    scaleTimer = 0;
    isScaling = true;
}

void RectGuide::Update() {
    GuideBase::Update();
    if (!isScaling) return;
    // The timer runs from 0 to 1 as a share of scaleTime. With width 50 and scale 3 the half width
    // starts at 150, is 100 at 0.5 and ends at 50; the clamp keeps a long last frame from
    // overshooting.
    scaleTimer += FrameShare(scaleTime);
    float t = std::clamp(scaleTimer, 0.0f, 1.0f);
    SetSize(scaleWidth + (width - scaleWidth) * t, scaleHeight + (height - scaleHeight) * t);
    if (scaleTimer >= 1) {
        scaleTimer = 0;
        isScaling = false;
    }
}

}  // namespace pomora
