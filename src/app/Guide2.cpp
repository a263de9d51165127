/*
 * Loops a hint that drags a finger image between two marker nodes, with a repeating timer set at
 * first activation and a tween for each pass.
 */
#include "app/Guide2.h"

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace pomora {

void Guide2::Bind(Binder& binder) {
    binder.Bind("gmMovePath", gmMovePath);
    binder.Bind("gmImageFinger", gmImageFinger);
    // Play reads children 0 and 1 without a check, so a shorter path is refused here.
    if (gmMovePath->Children().size() < 2) binder.Fail("gmMovePath", "needs two markers");
}

void Guide2::OnFirstActivate() {
    InvokeRepeating([this] { Play(); }, kFirstPlay, kPeriod);
}

void Guide2::Play() {
    Node& finger = gmImageFinger->GetNode();
    finger.SetPosition(gmMovePath->Child(0)->Position());
    CreateTween().AppendMove(finger, gmMovePath->Child(1)->Position(), kMoveTime);
}

}  // namespace pomora
