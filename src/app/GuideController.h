#pragma once

// The tutorial's mask: a full-screen dimming image with a hole over the highlighted widget.
// Touches inside the target's rectangle fall through the mask to the widget below; every other
// touch is taken by the mask, so only the highlighted widget can be used. The hole's shape is a
// RectGuide or a CircleGuide on the same node, each drawing through its own material of the
// mask ("rectMat", "circleMat" in the scene file).

#include <memory>
#include <string>
#include <string_view>

#include "app/GuideBase.h"

namespace pomora {

class CircleGuide;
class Image;
class RectGuide;

enum class GuideType { Rect = 0, Circle = 1 };

class GuideController : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "GuideController";
    std::string_view TypeName() const override { return kTypeName; }

    // Finds the mask's image, materials and shapes; a mask without them stops the start-up.
    void Bind(Binder& binder) override;

    // Points the mask at target with a hole that opens at `scale` times its size and shrinks
    // to it in `time` seconds, moving there as translateType says in `moveTime`.
    void Guide(Node* canvas, Node* target, GuideType guideType, float scale, float time,
               TranslateType translateType, float moveTime);
    // Keeps target and shape and puts the shape's material on the mask.
    void Guide(Node* target, GuideType guideType);

    // The touch filter: with no target the mask takes no touch; otherwise it takes those
    // outside the target's rectangle.
    bool RaycastFilter(Vec2 screenPoint) const override;

    Node* Target() const { return target; }
    GuideType Type() const { return guideType; }

    CircleGuide* circleGuide = nullptr;
    RectGuide* rectGuide = nullptr;
    std::shared_ptr<Material> rectMat;
    std::shared_ptr<Material> circleMat;
    Image* mask = nullptr;

private:
    Node* target = nullptr;
    GuideType guideType = GuideType::Rect;
};

}  // namespace pomora
