#include "dialogs/DialogWelcomeBack.h"

#include "dialogs/DialogCongratulations.h"
#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "state/CoinMath.h"
#include "state/CommonData.h"
#include "state/Shell.h"
#include "state/TimeUtils.h"
#include "state/UnitSizeUtils.h"

namespace pomora {

void DialogWelcomeBack::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonDoubleReceive", gmButtonDoubleReceive);
    binder.Bind("gmButtonOrdinaryReceive", gmButtonOrdinaryReceive);
    binder.Bind("gmTextRewardValue", gmTextRewardValue);
    binder.Bind("gmTextTitle", gmTextTitle);
    binder.BindController("scriptDialogCongratulations", scriptDialogCongratulations);
}

void DialogWelcomeBack::WireButtons() {
    gmButtonOrdinaryReceive->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        CloseThen([this] { Pay(_rewardValue); });
    });
    gmButtonDoubleReceive->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        PlayRewardedVideo();
    });
}

void DialogWelcomeBack::Show(Callback close, int64_t leftTime, int64_t rewardValue) {
    _close = std::move(close);
    _rewardValue = rewardValue;
    BeginShow();
    gmTextRewardValue->SetText(UnitSizeUtils::GetUnit(rewardValue));
    gmTextTitle->SetText("您已离线" + TimeUtils::LeftTime(static_cast<int32_t>(leftTime)) +
                         ",您离开的这段时间，小水果们一共为您赚钱");
    FinishShow();
}

void DialogWelcomeBack::PayReward(const std::string& /*adInfo*/) {
    Pay(coins::Mul(2, _rewardValue));
}

void DialogWelcomeBack::Pay(int64_t coins) {
    // The coins and the stamp that ends the absence are saved together: a game killed right
    // after the payment does not offer the same absence again at its next start.
    CommonData& data = CommonData::GetInstance();
    CommonData::SaveTogether save(data);
    data.SetOnLineTimestamp(TimeUtils::Timestamp());
    // The popup adds exactly what it shows.
    scriptDialogCongratulations->Show(_close, "coin", coins);
}

}  // namespace pomora
