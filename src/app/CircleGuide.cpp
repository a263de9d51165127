/*
 * Computes the radius of the mask's circle and, for a scaled start, moves it linearly to the
 * fitting size; GuideBase supplies the target's half sides and the frame's share of the time.
 */
#include "app/CircleGuide.h"

#include <algorithm>
#include <cmath>

#include "platform/Widgets.h"

namespace pomora {

void CircleGuide::SetRadius(float radius) {
    if (material != nullptr) material->SetFloat("_Slider", radius);
}

void CircleGuide::Guide(Node* canvas, Node* target_, TranslateType translateType, float time) {
    GuideBase::Guide(canvas, target_, translateType, time);
    // Half the diagonal, so that the circle encloses the whole target.
    r = std::hypot(HalfWidth(), HalfHeight());
    SetRadius(r);
}

void CircleGuide::Guide(Node* canvas, Node* target_, float scale, float time,
                        TranslateType translateType, float moveTime) {
    Guide(canvas, target_, translateType, moveTime);
    // The call above has set r for this target: half sides of 150 and 200 give 250, so scale 2
    // starts at 500 and is at 375 halfway.
    scaleR = r * scale;
    SetRadius(scaleR);
    scaleTime = time;
    scaleTimer = 0;
    isScaling = true;
}

void CircleGuide::Update() {
    GuideBase::Update();
    if (!isScaling) return;
    scaleTimer += FrameShare(scaleTime);
    // The clamp makes the last step land on r when a frame overshoots.
    float t = std::clamp(scaleTimer, 0.0f, 1.0f);
    SetRadius(scaleR + (r - scaleR) * t);
    if (scaleTimer >= 1) {
        scaleTimer = 0;
        isScaling = false;
    }
}

}  // namespace pomora
