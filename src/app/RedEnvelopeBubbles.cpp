/*
 * Runs two independent repeating timers that show the bubbles, and wires both buttons to one
 * shared page opener. The timers only switch a bubble on; the callback handed to the opener is
 * what switches it off again.
 */
#include "app/RedEnvelopeBubbles.h"

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "state/Shell.h"

namespace pomora {

void RedEnvelopeBubbles::Bind(Binder& binder) {
    binder.Bind("gmButtonRedEnvelopeBubbles1", gmButtonRedEnvelopeBubbles1);
    binder.Bind("gmButtonRedEnvelopeBubbles2", gmButtonRedEnvelopeBubbles2);
    _dialog = PageOpener(*this, "DialogRedEnvelopeBubbles");
}

void RedEnvelopeBubbles::OnFirstActivate() {
    Wire(*gmButtonRedEnvelopeBubbles1);
    Wire(*gmButtonRedEnvelopeBubbles2);
}

void RedEnvelopeBubbles::Wire(Button& bubble) {
    // The callbacks hold a weak handle, since the dialog may close after the bubble's node has
    // gone; lock() then yields nothing and the hiding is skipped.
    NodeRef node = bubble.GetNode().Ref();
    bubble.AddListener([this, node] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        _dialog.Open([node] {
            if (auto shown = node.lock()) shown->SetActive(false);
        });
    });
}

void RedEnvelopeBubbles::Start() {
    InvokeRepeating([this] { ShowRedEnvelopeBubbles1(); }, 10, 20);
    InvokeRepeating([this] { ShowRedEnvelopeBubbles2(); }, 21, 15);
}

void RedEnvelopeBubbles::ShowRedEnvelopeBubbles1() {
    gmButtonRedEnvelopeBubbles1->GetNode().SetActive(true);
}

void RedEnvelopeBubbles::ShowRedEnvelopeBubbles2() {
    gmButtonRedEnvelopeBubbles2->GetNode().SetActive(true);
}

}  // namespace pomora
