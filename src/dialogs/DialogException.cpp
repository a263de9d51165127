/*
 * Shows an error text with two ways out: each button closes the dialog through CloseThen, Retry
 * with _retry and Exit with _close.
 */
#include "dialogs/DialogException.h"

#include "platform/Binder.h"
#include "platform/Widgets.h"

namespace pomora {

void DialogException::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonExit", gmButtonExit);
    binder.Bind("gmButtonRetry", gmButtonRetry);
    binder.Bind("gmTextContent", gmTextContent);
}

void DialogException::WireButtons() {
    gmButtonExit->AddListener([this] { CloseThen(_close); });
    gmButtonRetry->AddListener([this] { CloseThen(_retry); });
}

void DialogException::Show(const std::string& content, Callback retry, Callback exit) {
    gmTextContent->SetText(content);
    _retry = std::move(retry);
    // The exit callback lives in the inherited _close, so only retry needs a field of its own.
    _close = std::move(exit);
    BeginShow();
    FinishShow();
}

}  // namespace pomora
