#include "dialogs/DialogSigninReward.h"

#include <string>

#include "dialogs/BasePage.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "sdk/AppException.h"
#include "sdk/Result.h"
#include "state/Shell.h"

namespace pomora {

void DialogSigninReward::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmTextAmount", gmTextAmount);
    binder.Bind("gmButtonReceive", gmButtonReceive);
}

void DialogSigninReward::WireButtons() {
    gmButtonReceive->AddListener([this] { PlayRewardedVideo(); });
}

void DialogSigninReward::Show(const SigninItem& item, Callback close) {
    _item = item;
    _close = std::move(close);
    BeginShow();
    FinishShow();
    StartWhileShown(Api::GetInstance().report([this](const Result& result) {
        if (auto amount = AmountOf(result)) gmTextAmount->SetText(*amount + "元");
    }));
}

void DialogSigninReward::PayReward(const std::string& /*adInfo*/) {
    // The dialog is hidden already; the claim runs to its end and answers this showing's
    // caller, whatever is shown meanwhile.
    StartRoutine(Api::GetInstance().getSgSignLog(
        [this, close = _close](const Result& claim) {
            if (claim.Exception()) {
                // Refused (claimed already, elsewhere or in a race) or lost: no video pay.
                Shell::Get().ShowToast(claim.Exception()->Msg());
            } else {
                PayThroughBackend();
            }
            RunCopy(close);
        },
        std::to_string(_item.ID)));
}

}  // namespace pomora
