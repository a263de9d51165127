/*
 * Wires the erase button only after the editor check has passed; elsewhere the check deactivates
 * the node and the button gets no listener.
 */
#include "app/DevHelper.h"

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/Widgets.h"
#include "state/GameContext.h"

namespace pomora {

bool DeveloperPanelAllowed(Behaviour& panel) {
    if (GameContext::Current().Settings().IsEditor()) return true;
    panel.GetNode().SetActive(false);
    return false;
}

void DevHelper::Bind(Binder& binder) {
    binder.Bind("gmButtonClear", gmButtonClear);
}

void DevHelper::OnFirstActivate() {
    if (!DeveloperPanelAllowed(*this)) return;
    // The store is looked up at the tap, so the listener captures nothing.
    gmButtonClear->AddListener([] {
        PreferenceStore& store = GameContext::Current().GetStore();
        store.DeleteAll();
        store.Save();
    });
}

}  // namespace pomora
