/*
 * Offers a cash reward for a rewarded video. Show reports the offer to the backend, the double
 * button starts the video, and PayReward requests the grant and opens the reward popup with the
 * amount it receives.
 */
#include "dialogs/DialogMissRabbit.h"

#include "dialogs/DialogReward2.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "state/Shell.h"

namespace pomora {

void DialogMissRabbit::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonDoubleReceive", gmButtonDoubleReceive);
    binder.Bind("gmButtonOrdinaryReceive", gmButtonOrdinaryReceive);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
}

void DialogMissRabbit::WireButtons() {
    gmButtonDoubleReceive->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        PlayRewardedVideo();
    });
    gmButtonOrdinaryReceive->AddListener([] { Shell::Get().PlaySound(SoundEffects::CLICK); });
}

void DialogMissRabbit::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    FinishShow();
    // Tells the backend which reward is on offer; the rabbit shows no preview.
    StartWhileShown(Api::GetInstance().report([](const Result&) {}));
}

void DialogMissRabbit::PayReward(const std::string& /*adInfo*/) {
    // The lambda runs only when an amount comes back, so it carries its own copies of the callback
    // and income; a later showing that replaces _close cannot redirect this one.
    PayThroughBackend([this, close = _close, income = CurrentIncome_](const std::string& amount) {
        scriptDialogReward2->ShowRedEnvelopeIngots(close, amount, income);
    });
}

}  // namespace pomora
