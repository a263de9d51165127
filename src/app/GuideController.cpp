/*
 * Holds the mask image and switches it between two hole shapes. Bind collects the image, the
 * shapes and a private copy of each material; Guide records the target, sets the material and
 * passes the work to the matching shape; RaycastFilter then judges touches by that same target.
 */
#include "app/GuideController.h"

#include "app/CircleGuide.h"
#include "app/RectGuide.h"
#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

namespace pomora {

void GuideController::Bind(Binder& binder) {
    mask = GetNode().GetImage();
    if (mask == nullptr) binder.Fail("mask", "mask 初始化失败!");
    std::string rectPath;
    std::string circlePath;
    binder.Value("rectMat", rectPath);
    binder.Value("circleMat", circlePath);
    if (rectPath.empty() || circlePath.empty()) binder.Fail("rectMat", "材质未赋值!");
    // Each mask places its own hole: its materials are its own, not the shared ones.
    Scene& scene = GetNode().GetScene();
    rectMat = scene.CopyMaterial(rectPath);
    circleMat = scene.CopyMaterial(circlePath);
    circleGuide = GetNode().GetBehaviour<CircleGuide>();
    rectGuide = GetNode().GetBehaviour<RectGuide>();
}

void GuideController::Guide(Node* target_, GuideType guideType_) {
    target = target_;
    guideType = guideType_;
    mask->SetMaterial(guideType == GuideType::Circle ? circleMat : rectMat);
}

void GuideController::Guide(Node* canvas, Node* target_, GuideType guideType_, float scale,
                            float time, TranslateType translateType, float moveTime) {
    // GuideBase::Guide takes its material from the image, so the chosen one has to be on the mask
    // before the shape runs.
    Guide(target_, guideType_);
    GuideBase* shape = nullptr;
    if (guideType == GuideType::Circle) shape = circleGuide;
    if (guideType == GuideType::Rect) shape = rectGuide;
    // Without the matching shape on the node, only the material and the touch target change.
    if (shape != nullptr) shape->Guide(canvas, target, scale, time, translateType, moveTime);
}

bool GuideController::RaycastFilter(Vec2 screenPoint) const {
    if (target == nullptr) return false;
    return !target->RectContainsScreenPoint(screenPoint);
}

}  // namespace pomora
