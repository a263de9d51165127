#include "dialogs/DialogAutomaticSynthesis.h"

#include "dialogs/DialogReward2.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

void DialogAutomaticSynthesis::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonButtonAutomaticSynthesis", gmButtonButtonAutomaticSynthesis);
    binder.Bind("gmTextTimes", gmTextTimes);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
}

void DialogAutomaticSynthesis::WireButtons() {
    gmButtonButtonAutomaticSynthesis->AddListener([this] {
        GetEngine().GetLog().Write("点击自动合成");
        Shell::Get().PlaySound(SoundEffects::CLICK);
        // The day's offers are spent: no video to watch for nothing.
        if (CommonData::GetInstance().GetAutomaticSynthesisTimes() <= 0) {
            Shell::Get().ShowToast("今日自动合成次数已用完，明天再来吧～");
            return;
        }
        PlayRewardedVideo();
    });
}

void DialogAutomaticSynthesis::Show(Callback cancel, Callback exec) {
    _close = std::move(cancel);
    _exec = std::move(exec);
    BeginShow();
    gmTextTimes->SetText("今日剩余<color='#FF1500'>" +
                         std::to_string(CommonData::GetInstance().GetAutomaticSynthesisTimes()) +
                         "</color>次");
    FinishShow();
}

void DialogAutomaticSynthesis::PayReward(const std::string& /*adInfo*/) {
    GetEngine().GetLog().Write("OnClose");
    Shell::Get().ShowToast("自动合成增加+300秒");
    // A watched offer is one of the day's offers used.
    CommonData& data = CommonData::GetInstance();
    data.SetAutomaticSynthesisTimes(data.GetAutomaticSynthesisTimes() - 1);
    // The seconds are stored when the player closes the popup.
    scriptDialogReward2->ShowIngots(_exec, CurrentIncome_);
}

}  // namespace pomora
