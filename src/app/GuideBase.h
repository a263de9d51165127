#pragma once

// The common part of the mask's two hole shapes (RectGuide, CircleGuide): where the hole
// stands, in the canvas's local coordinates, and its animations. A shape sits on the mask, a
// full-screen image, and writes the hole into the mask's material: "_Center" places it, the
// shapes' own parameters size it.
//
// The hole's size animation and its move run in the per-frame step, once per frame by the
// frame time; a shape's step runs this base's first.

#include <array>
#include <memory>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace pomora {

class Node;
struct Material;

// How the hole reaches a new centre: at once, or gliding there.
enum class TranslateType { Direct = 0, Slow = 1 };

class GuideBase : public Behaviour {
public:
    void OnFirstActivate() override {}
    void Update() override;
    // Places the hole over target (none: the whole screen is uncovered); Slow glides there in
    // `time` seconds.
    virtual void Guide(Node* canvas, Node* target, TranslateType translateType, float time);
    // As above, and the hole opens at `scale` times the target's size and shrinks to it in
    // `time` seconds while it moves in `moveTime`.
    virtual void Guide(Node* /*canvas*/, Node* /*target*/, float /*scale*/, float /*time*/,
                       TranslateType /*translateType*/, float /*moveTime*/) {}

    // A world point (screen pixels here: the canvas has no camera of its own) in the canvas
    // rectangle's local coordinates.
    static Vec2 WorldToScreenPoint(const Node& canvas, Vec2 world);

    const Vec3& Center() const { return center; }
    bool IsScaling() const { return isScaling; }
    bool IsMoving() const { return isMoving; }

protected:
    std::shared_ptr<Material> material;
    Vec3 center;
    Node* target = nullptr;
    // Bottom-left, top-left, top-right, bottom-right, canvas-local.
    std::array<Vec2, 4> targetCorners{};

    float scaleTimer = 0;
    float scaleTime = 0;
    bool isScaling = false;

    Vec4 startCenter;
    float centerTimer = 0;
    float centerTime = 0;
    bool isMoving = false;

    // Half the target's width and height, from its canvas-local corners.
    float HalfWidth() const { return (targetCorners[3].x - targetCorners[0].x) * 0.5f; }
    float HalfHeight() const { return (targetCorners[1].y - targetCorners[0].y) * 0.5f; }
    // The frame's share of an animation of `duration` seconds.
    float FrameShare(float duration) const;
};

}  // namespace pomora
