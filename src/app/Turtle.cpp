/*
 * Plugs its own dialog into SprayingVisitor by overriding OpenDialog, and moves the close callback
 * on into that dialog's Show.
 */
#include "app/Turtle.h"

#include "dialogs/DialogMrTurtle.h"
#include "platform/Binder.h"

namespace pomora {

void Turtle::Bind(Binder& binder) {
    SprayingVisitor::Bind(binder);
    binder.BindController("scriptDialogMrTurtle", scriptDialogMrTurtle);
}

void Turtle::OpenDialog(std::function<void()> close) {
    scriptDialogMrTurtle->Show(std::move(close));
}

}  // namespace pomora
