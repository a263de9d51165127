/*
 * Works out where a highlighted node lies in the canvas's coordinates and moves the mask
 * material's "_Center" to it. Guide stores the corners and the center, then either writes the
 * center at once or starts a glide, which Update advances frame by frame until its timer reaches
 * 1.
 */
#include "app/GuideBase.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Widgets.h"

namespace pomora {

Vec2 GuideBase::WorldToScreenPoint(const Node& canvas, Vec2 world) {
    return canvas.WorldToLocal().Apply(world);
}

float GuideBase::FrameShare(float duration) const {
    float dt = GetEngine().GetClock().DeltaTime();
    // An animation of no time is over in its first frame.
    return duration > 0 ? dt / duration : 1.0f;
}

void GuideBase::Guide(Node* canvas, Node* target_, TranslateType translateType, float time) {
    if (const Image* image = GetNode().GetImage()) material = image->GetMaterial();
    target = target_;
    if (target == nullptr || canvas == nullptr) {
        center = {};
        targetCorners = {Vec2{-2000, -2000}, Vec2{-2000, 2000}, Vec2{2000, 2000},
                         Vec2{2000, -2000}};
        return;
    }
    std::array<Vec2, 4> world = target->WorldCorners();
    for (size_t i = 0; i < 4; ++i)
        targetCorners[i] = WorldToScreenPoint(*canvas, world[i]);
    const auto& c = targetCorners;
    // Halfway along the bottom and left edges: corners at x 100 and 300 give 100 + 200 * 0.5 =
    // 200.
    center = {c[0].x + (c[3].x - c[0].x) * 0.5f, c[0].y + (c[1].y - c[0].y) * 0.5f, 0};
    if (material == nullptr) return;
    if (translateType == TranslateType::Direct) {
        material->SetVector("_Center", {center.x, center.y, center.z, 0});
    } else {
        // The glide starts from the center the material holds now, so a call in mid-glide carries
        // on from there without a jump.
        startCenter = material->GetVector("_Center");
        centerTimer = 0;
        centerTime = time;
        isMoving = true;
    }
}

void GuideBase::Update() {
    if (!isMoving) return;
    centerTimer += FrameShare(centerTime);
    // A long frame can carry the timer past 1: 0.9 + 0.3 gives 1.2, which is clamped so that the
    // hole lands exactly on the center.
    float t = std::clamp(centerTimer, 0.0f, 1.0f);
    if (material != nullptr) {
        material->SetVector("_Center", {startCenter.x + (center.x - startCenter.x) * t,
                                        startCenter.y + (center.y - startCenter.y) * t,
                                        startCenter.z + (center.z - startCenter.z) * t, 0});
    }
    if (centerTimer >= 1) {
        centerTimer = 0;
        isMoving = false;
    }
}

}  // namespace pomora
