/*
 * Starts the mask on a panel's first activation by passing the bound canvas and target to the
 * GuideController found on the same node.
 */
#include "app/GuidePanel.h"

#include "app/GuideController.h"
#include "platform/Binder.h"
#include "platform/Node.h"

namespace pomora {

void GuidePanel::Bind(Binder& binder) {
    binder.Bind("_Canvas", Canvas_);
    binder.Bind("target", target);
}

void GuidePanel::OnFirstActivate() {
    guideController = GetNode().GetBehaviour<GuideController>();
    if (guideController == nullptr) return;
    guideController->Guide(Canvas_, target, GuideType::Rect, kScale, kScaleTime,
                           TranslateType::Direct, kMoveTime);
}

}  // namespace pomora
