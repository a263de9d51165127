#include "dialogs/DialogRedEnvelopeBubbles.h"

#include "dialogs/DialogReward2.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "sdk/AppException.h"
#include "sdk/Result.h"
#include "state/Shell.h"

namespace pomora {

void DialogRedEnvelopeBubbles::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonDoubleReceive", gmButtonDoubleReceive);
    binder.Bind("gmButtonOrdinaryReceive", gmButtonOrdinaryReceive);
    binder.Bind("gmTextRewardValue", gmTextRewardValue);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
}

void DialogRedEnvelopeBubbles::WireButtons() {
    gmButtonDoubleReceive->AddListener([this] { PlayRewardedVideo(); });
    // The ordinary receive pays nothing: the bubble's cash comes only with a video.
}

void DialogRedEnvelopeBubbles::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    FinishShow();
    StartWhileShown(Api::GetInstance().report([this](const Result& result) {
        if (result.Exception()) {
            // The preview keeps its last text; the video still pays.
            Shell::Get().ShowToast(result.Exception()->Msg());
        } else if (auto amount = AmountOf(result)) {
            // The backend's text as it came, not reformatted.
            gmTextRewardValue->SetText(*amount + "元");
        }
    }));
}

void DialogRedEnvelopeBubbles::PayReward(const std::string& /*adInfo*/) {
    // The showing that was paid hides its own bubble, even if another bubble opened the dialog
    // again while the grant was on its way.
    PayThroughBackend([this, close = _close, ingots = CurrentIncome_](const std::string& amount) {
        scriptDialogReward2->ShowRedEnvelopeIngots(close, amount, ingots);
    });
}

}  // namespace pomora
