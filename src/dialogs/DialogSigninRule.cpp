/*
 * Runs the bare show sequence with nothing to fill in between, and its button closes through the
 * base, which holds the callback.
 */
#include "dialogs/DialogSigninRule.h"

#include "platform/Binder.h"
#include "platform/Widgets.h"

namespace pomora {

void DialogSigninRule::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonOk", gmButtonOk);
}

void DialogSigninRule::WireButtons() {
    gmButtonOk->AddListener([this] { Close(); });
}

void DialogSigninRule::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    FinishShow();
}

}  // namespace pomora
