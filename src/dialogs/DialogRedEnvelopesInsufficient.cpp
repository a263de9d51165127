/*
 * Fills one sentence with the needed sum and the shortfall, both formatted by TwoDecimals, between
 * BeginShow and FinishShow.
 */
#include "dialogs/DialogRedEnvelopesInsufficient.h"

#include <cstdio>
#include <string>

#include "platform/Binder.h"
#include "platform/Widgets.h"

namespace pomora {

namespace {

std::string TwoDecimals(float value) {
    // The largest float prints 39 digits before the point, so 64 bytes hold any value.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

}  // namespace

void DialogRedEnvelopesInsufficient::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonContinue", gmButtonContinue);
    binder.Bind("gmTextContent", gmTextContent);
}

void DialogRedEnvelopesInsufficient::WireButtons() {
    gmButtonContinue->AddListener([this] { Close(); });
}

void DialogRedEnvelopesInsufficient::Show(Callback close, float total, float current) {
    _close = std::move(close);
    BeginShow();
    // The gap is subtracted before rounding: 50 needed with 49.7 held reads 50.00 and 0.30.
    gmTextContent->SetText("您的余额暂时不足，提现需要" + TwoDecimals(total) + "元，还差" +
                           TwoDecimals(total - current) + "元");
    FinishShow();
}

}  // namespace pomora
