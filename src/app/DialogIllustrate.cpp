/*
 * Fills the illustration page by copying each bound template into the content node, and opens it
 * through the steps of BaseDialog.
 */
#include "app/DialogIllustrate.h"

#include <string>

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Scene.h"

namespace pomora {

void DialogIllustrate::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmContent", gmContent);
    binder.BindList("items", items);
}

void DialogIllustrate::WireButtons() {
    Scene& scene = GetNode().GetScene();
    int n = 0;
    for (Node* card : items) {
        // The copies keep the list's order and are named card1, card2 and so on; an empty list
        // adds none.
        Node& copy = scene.Instantiate(*card, *gmContent);
        copy.SetName("card" + std::to_string(++n));
        copy.SetActive(true);
    }
}

void DialogIllustrate::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    FinishShow();
}

}  // namespace pomora
