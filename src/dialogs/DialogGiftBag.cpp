/*
 * Offers a bag that pays through the backend after a rewarded video, then passes the amount to the
 * reward popup. Show also starts a timed routine that holds back the close button.
 */
#include "dialogs/DialogGiftBag.h"

#include "dialogs/DialogReward2.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "state/Shell.h"

namespace pomora {

void DialogGiftBag::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    // The base class leaves this button optional, but Show and ShowCloseLater dereference it, so a
    // layout without it is reported at binding.
    if (gmButtonClose == nullptr) binder.Fail("gmButtonClose", "the gift bag needs a close button");
    binder.Bind("gmButtonOpen", gmButtonOpen);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
}

void DialogGiftBag::WireButtons() {
    gmButtonOpen->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        PlayRewardedVideo();
    });
}

void DialogGiftBag::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    // The backend draws the bag's amount now; the grant after the video pays it.
    StartRoutine(Api::GetInstance().report([](const Result&) {}));
    // Hidden again on every showing, since the routine of an earlier one may have left it visible.
    gmButtonClose->GetNode().SetActive(false);
    StartWhileShown(ShowCloseLater());
    FinishShow();
}

Routine DialogGiftBag::ShowCloseLater() {
    co_await Seconds{kCloseDelay};
    gmButtonClose->GetNode().SetActive(true);
}

void DialogGiftBag::PayReward(const std::string& /*adInfo*/) {
    PayThroughBackend([this](const std::string& amount) {
        scriptDialogReward2->ShowRedEnvelopeIngots(_close, amount, CurrentIncome_);
    });
}

}  // namespace pomora
