/*
 * Shows the envelope and, when Open is tapped, closes it and hands the caller's callback on to the
 * super jackpot. Nothing here runs that callback on the way.
 */
#include "dialogs/DialogCashRedEnvelope.h"

#include "dialogs/DialogSuperJackpot.h"
#include "platform/Binder.h"
#include "platform/Widgets.h"

namespace pomora {

void DialogCashRedEnvelope::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonOpen", gmButtonOpen);
    binder.BindController("scriptDialogSuperJackpot", scriptDialogSuperJackpot);
}

void DialogCashRedEnvelope::WireButtons() {
    gmButtonOpen->AddListener([this] {
        if (!_shown) return;
        // Cleared before the closing starts, so a second tap stops at the check above; the next
        // Show sets it again.
        _shown = false;
        CloseThen([this, close = _close] { scriptDialogSuperJackpot->Show(close); });
    });
}

void DialogCashRedEnvelope::Show(Callback close) {
    _close = std::move(close);
    _shown = true;
    BeginShow();
    FinishShow();
}

}  // namespace pomora
