#include "dialogs/DialogSuperJackpot.h"

#include "net/Api.h"
#include "net/BalanceSync.h"
#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "sdk/Result.h"

namespace pomora {

void DialogSuperJackpot::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonReceive", gmButtonReceive);
    binder.Bind("gmTextAmount", gmTextAmount);
}

void DialogSuperJackpot::WireButtons() {
    gmButtonReceive->AddListener([this] {
        if (!_shown) return;
        Close();
        BalanceSync::Get().RequestRefresh();
    });
}

void DialogSuperJackpot::Show(Callback close) {
    _close = std::move(close);
    _shown = true;
    uint64_t showing = ++_showing;
    BeginShow();
    // Until this showing's preview comes, no amount: not the last jackpot's.
    gmTextAmount->SetText("");
    FinishShow();
    // Not tied to the showing: a player who closes the jackpot before the preview came is
    // still paid.
    StartRoutine(Api::GetInstance().report([this, showing](const Result& result) {
        // A failed preview pays nothing and shows nothing.
        if (result.Exception()) return;
        if (auto amount = AmountOf(result); amount && showing == _showing)
            gmTextAmount->SetText(*amount + "元");
        PayThroughBackend();
    }));
}

void DialogSuperJackpot::Close() {
    if (!_shown) return;
    _shown = false;
    BaseDialog::Close();
}

}  // namespace pomora
