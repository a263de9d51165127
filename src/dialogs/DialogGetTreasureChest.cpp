/*
 * Offers a rewarded video for a chest opening while the day's count lasts. The button checks the
 * count and starts the video; PayReward then takes one opening off and asks the backend for the
 * amount. That amount goes to the reward popup together with the video's income.
 */
#include "dialogs/DialogGetTreasureChest.h"

#include "dialogs/DialogReward2.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "sdk/AppException.h"
#include "sdk/Result.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

void DialogGetTreasureChest::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonReceive", gmButtonReceive);
    binder.Bind("gmTextTimes", gmTextTimes);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
}

void DialogGetTreasureChest::WireButtons() {
    gmButtonReceive->AddListener([this] {
        // The day's openings are a limit: once they are used up, no further video is offered.
        if (CommonData::GetInstance().GetTreasureChestTimes() <= 0) {
            Shell::Get().ShowToast("今日次数已用完，明天再来吧");
            return;
        }
        PlayRewardedVideo();
    });
}

void DialogGetTreasureChest::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    gmTextTimes->SetText("今日剩余次数:" +
                         std::to_string(CommonData::GetInstance().GetTreasureChestTimes()));
    FinishShow();
    // Only a failure shows, as a toast; a successful answer changes nothing in the dialog.
    StartWhileShown(Api::GetInstance().report([](const Result& result) {
        if (const auto& failure = result.Exception()) Shell::Get().ShowToast(failure->Msg());
    }));
}

void DialogGetTreasureChest::PayReward(const std::string& /*adInfo*/) {
    Shell::Get().PlaySound(SoundEffects::CLICK);
    CommonData& data = CommonData::GetInstance();
    // Spent before the backend answers, and a refusal does not give it back here: with 3 left, the
    // count becomes 2 either way.
    data.SetTreasureChestTimes(data.GetTreasureChestTimes() - 1);
    // The callback and the income are copied now, because the amount arrives later and the members
    // may have changed by then.
    PayThroughBackend([this, close = _close, income = CurrentIncome_](const std::string& amount) {
        scriptDialogReward2->ShowRedEnvelopeIngots(close, amount, income);
    });
}

}  // namespace pomora
