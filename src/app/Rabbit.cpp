/*
 * Hands the tap that SprayingVisitor handles to the rabbit's own dialog, together with the
 * callback that hides the rabbit.
 */
#include "app/Rabbit.h"

#include "dialogs/DialogMissRabbit.h"
#include "platform/Binder.h"

namespace pomora {

void Rabbit::Bind(Binder& binder) {
    SprayingVisitor::Bind(binder);
    binder.BindController("scriptDialogMissRabbit", scriptDialogMissRabbit);
}

void Rabbit::OpenDialog(std::function<void()> close) {
    scriptDialogMissRabbit->Show(std::move(close));
}

}  // namespace pomora
