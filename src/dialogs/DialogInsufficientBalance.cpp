#include "dialogs/DialogInsufficientBalance.h"

#include <cstdint>
#include <string>

#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "state/CommonData.h"

namespace pomora {

void DialogInsufficientBalance::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonOk", gmButtonOk);
    binder.Bind("gmTextContent", gmTextContent);
}

void DialogInsufficientBalance::WireButtons() {
    gmButtonOk->AddListener([this] { Close(); });
}

void DialogInsufficientBalance::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    // Negative once the unlocked fruits are worth more than 1000 yuan: the text says so as it is.
    int64_t missing = 1000 - static_cast<int64_t>(CommonData::GetInstance().GetItemTotalAmount());
    gmTextContent->SetText(
        "您的余额暂时不足，满<color='red'>1000元</color>即可立即提现到微信，还差<color='red'>" +
        std::to_string(missing) + "元</color>，继续合成水果即可领取更多奖励～");
    FinishShow();
}

}  // namespace pomora
