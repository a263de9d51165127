/*
 * Raises and drops the overlay, with no callback or reward.
 */
#include "dialogs/DialogLoading.h"

namespace pomora {

void DialogLoading::Show() {
    BeginShow();
    FinishShow();
}

void DialogLoading::Hide() {
    HideDialog();
}

}  // namespace pomora
