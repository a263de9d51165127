/*
 * Runs the shared life of a visitor: first activation wires the tap and starts the repeating
 * spray, Play shows the node, and a tap gives the subclass a callback that hides it. A spray puts
 * its copies beside the landing markers and removes each one when its flight completes.
 */
#include "app/SprayingVisitor.h"

#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace pomora {

void SprayingVisitor::Bind(Binder& binder) {
    binder.Bind("gmItems", gmItems);
    binder.Bind("gmStart", gmStart);
    binder.Bind("gmButton", gmButton);
    // Copies land under gmItems; a template among the markers would count as one.
    if (gmStart->IsDescendantOf(*gmItems)) binder.Fail("gmStart", "must not be under gmItems");
}

void SprayingVisitor::OnFirstActivate() {
    NodeRef self = GetNode().Ref();
    gmButton->AddListener([this, self] {
        OpenDialog([self] {
            if (auto shown = self.lock()) shown->SetActive(false);
        });
    });
    InvokeRepeating([this] { RedPlay(); }, kSprayPeriod, kSprayPeriod);
}

void SprayingVisitor::Play() {
    if (!GetNode().ActiveSelf()) GetNode().SetActive(true);
}

// Keep kFlightSeconds below kSprayPeriod: a copy still under gmItems when the next spray starts
// would be counted as a marker and get an envelope of its own.
void SprayingVisitor::RedPlay() {
    Scene& scene = GetEngine().GetScene();
    const size_t markers = gmItems->ChildCount();  // before the copies join them
    for (size_t i = 0; i < markers; ++i) {
        Vec3 target = gmItems->Child(i)->Position();
        Node& envelope = scene.Instantiate(*gmStart, *gmItems);
        envelope.SetPosition(gmStart->Position());
        envelope.SetActive(true);
        NodeRef flying = envelope.Ref();
        CreateTween().AppendMove(envelope, target, kFlightSeconds).OnComplete([&scene, flying] {
            if (auto node = flying.lock()) scene.Destroy(*node);
        });
    }
}

}  // namespace pomora
