/*
 * Shows one reward and settles it by kind. Show credits coins at once, whereas cash is only
 * previewed there through a report and paid in Close. The _coin flag set by Show carries that
 * choice to Close, so each showing has to go through Show first.
 */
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
    binder.Bind("gmButtonAccept", gmButtonAccept);
    binder.Bind("gmTextReward", gmTextReward);
    binder.Bind("gmImageCoin", gmImageCoin);
    binder.Bind("gmImageRedEnvelope", gmImageRedEnvelope);
    binder.Bind("gmImageReward", gmImageReward);
    binder.Bind("gmTextHint", gmTextHint);
}

void DialogCongratulations::WireButtons() {
    gmButtonAccept->AddListener([this] { Close(); });
}

void DialogCongratulations::Show(Callback close, const std::string& rewardType,
                                 int64_t rewardValue) {
    _close = std::move(close);
    _rewardValue = rewardValue;
    // The match is exact: any other string, "Coin" for instance, takes the cash path.
    _coin = rewardType == "coin";
    BeginShow();
    gmImageCoin->GetNode().SetActive(_coin);
    gmImageRedEnvelope->GetNode().SetActive(!_coin);
    gmTextHint->GetNode().SetActive(!_coin);
    if (_coin) {
        gmTextReward->SetText(UnitSizeUtils::GetUnit(rewardValue));
        CommonData::GetInstance().AddCoin(rewardValue);
    } else {
        StartWhileShown(Api::GetInstance().report([this](const Result& result) {
            // A failed preview leaves the text as it was.
            if (auto amount = AmountOf(result)) gmTextReward->SetText(*amount + "元");
        }));
    }
    FinishShow();
}

// Pays before the base class closes the dialog. Coins are skipped because Show has already
// credited them, and paying here as well would reward the player twice.
void DialogCongratulations::Close() {
    if (!_coin) PayThroughBackend();
    BaseDialog::Close();
}

}  // namespace pomora
