#include "dialogs/DialogCongratulations.h"

#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "sdk/Result.h"
#include "state/CommonData.h"
#include "state/UnitSizeUtils.h"

namespace pomora {

void DialogCongratulations::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonClose", gmButtonClose);
    binder.Bind("gmButtonAccept", gmButtonAccept);
    binder.Bind("gmTextReward", gmTextReward);
    binder.Bind("gmImageCoin", gmImageCoin);
    binder.Bind("gmImageRedEnvelope", gmImageRedEnvelope);
    binder.Bind("gmImageReward", gmImageReward);
    binder.Bind("gmTextHint", gmTextHint);
}

void DialogCongratulations::OnFirstActivate() {
    gmButtonClose->AddListener([this] { Dismiss(); });
    gmButtonAccept->AddListener([this] { Dismiss(); });
}

void DialogCongratulations::Show(Callback close, const std::string& rewardType,
                                 int64_t rewardValue) {
    Node& node = GetNode();
    if (!node.ActiveSelf()) node.SetActive(true);
    _close = std::move(close);
    _rewardValue = rewardValue;
    coin = rewardType == "coin";
    gmImageCoin->GetNode().SetActive(coin);
    gmImageRedEnvelope->GetNode().SetActive(!coin);
    gmTextHint->GetNode().SetActive(!coin);
    if (coin) {
        gmTextReward->SetText(UnitSizeUtils::GetUnit(rewardValue));
        CommonData::GetInstance().AddCoin(rewardValue);
    } else {
        StartRoutine(Api::GetInstance().report([this](const Result& result) {
            // A failed preview leaves the text as it was.
            if (auto amount = AmountOf(result)) gmTextReward->SetText(*amount + "元");
        }));
    }
    // The entry is counted once the texts are written.
    BeginShow();
    FinishShow();
}

void DialogCongratulations::Dismiss() {
    if (!coin) PayThroughBackend();
    CloseThen(_close);
}

}  // namespace pomora
