#pragma once

// Where a node is drawn this frame: the pose its animation gives it, its transform and its
// opacity under its parent's. The display list and the pictures decoded ahead of it walk the
// scene the same way.

#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Widgets.h"

namespace pomora {

struct NodePlacement {
    AnimationKey pose;
    Affine2D xf;
    float alpha = 1;
};

inline NodePlacement PlaceNode(const Node& node, const Affine2D& parent, float parentAlpha) {
    NodePlacement placed;
    if (const Animator* a = node.GetAnimator()) placed.pose = a->Sample();
    const AnimationKey& pose = placed.pose;
    Vec3 p = node.LocalPosition();
    Vec3 s = node.LocalScale();
    placed.xf = parent * Affine2D::Translate(p.x + pose.offset.x, p.y + pose.offset.y) *
                Affine2D::RotateDegrees(node.LocalRotationZ() + pose.rotation) *
                Affine2D::Scale(s.x * pose.scale, s.y * pose.scale);
    placed.alpha = parentAlpha * pose.alpha;
    return placed;
}

}  // namespace pomora
