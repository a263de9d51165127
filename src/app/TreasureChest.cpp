/*
 * Moves the chest button along its waypoints with a chain of tweens and hides it when the reward
 * dialog closes. The tap listener is added once, at first activation, while Play may be called
 * again at any time and restarts the path.
 */
#include "app/TreasureChest.h"

#include "dialogs/DialogGetTreasureChest.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "state/Shell.h"

namespace pomora {

void TreasureChest::Bind(Binder& binder) {
    binder.Bind("gmTransformPaths", gmTransformPaths);
    binder.Bind("gmButton", gmButton);
    binder.BindController("scriptGetTreasureChest", scriptGetTreasureChest);
    if (gmTransformPaths->ChildCount() == 0) binder.Fail("gmTransformPaths", "needs a waypoint");
    // Waypoints below the button would shift when Play moves the chest, before their positions are
    // read.
    if (gmTransformPaths->IsDescendantOf(gmButton->GetNode()))
        binder.Fail("gmTransformPaths", "must not travel with the chest");
}

void TreasureChest::OnFirstActivate() {
    gmButton->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        // The dialog may close after the chest node is gone, so the callback holds a reference it
        // must lock first.
        NodeRef chest = gmButton->GetNode().Ref();
        scriptGetTreasureChest->Show([chest] {
            if (auto shown = chest.lock()) shown->SetActive(false);
        });
    });
}

void TreasureChest::Play() {
    Node& chest = gmButton->GetNode();
    GetEngine().Tweens().KillAll(this);  // a chest still on its way starts over
    chest.SetPosition(gmTransformPaths->Child(0)->Position());
    chest.SetActive(true);
    Tween& path = CreateTween();
    for (const NodePtr& waypoint : gmTransformPaths->Children())
        path.AppendMove(chest, waypoint->Position(), kLegSeconds).SetEase(Ease::InOutQuad);
}

}  // namespace pomora
