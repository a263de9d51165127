/*
 * Writes the paid amount into a fixed sentence while showing, and closes from its one button. The
 * amount is text and is inserted unchanged, so the caller decides its decimals.
 */
#include "dialogs/DialogTransferSuccess.h"

#include "platform/Binder.h"
#include "platform/Widgets.h"

namespace pomora {

void DialogTransferSuccess::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonOk", gmButtonOk);
    binder.Bind("gmTextContent", gmTextContent);
}

void DialogTransferSuccess::WireButtons() {
    gmButtonOk->AddListener([this] { Close(); });
}

void DialogTransferSuccess::Show(Callback close, const std::string& amount) {
    _close = std::move(close);
    BeginShow();
    gmTextContent->SetText("恭喜您提现成功，" + amount + "元现金已经打款到微信\t～");
    FinishShow();
}

}  // namespace pomora
