/*
 * Runs the automatic merging on a stored number of seconds: the dialog's second callback fills it,
 * and a check repeated every second passes the remainder to the board and the caption, then stores
 * one less. The button and the timer share that check and the value in CommonData, so nothing here
 * keeps a count of its own.
 */
#include "app/AutomaticSynthesisCountdown.h"

#include "board/SyntheticArea.h"
#include "dialogs/DialogAutomaticSynthesis.h"
#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "state/CommonData.h"
#include "state/Shell.h"
#include "state/TimeUtils.h"

namespace pomora {

namespace {

// What one video buys.
constexpr int32_t kSeconds = 300;

}  // namespace

void AutomaticSynthesisCountdown::Bind(Binder& binder) {
    binder.Bind("gmButtonAutomaticSynthesis", gmButtonAutomaticSynthesis);
    binder.Bind("gmRecycleTime", gmRecycleTime);
    binder.BindController("scriptSyntheticArea", scriptSyntheticArea);
    binder.BindController("scriptDialogAutomaticSynthesis", scriptDialogAutomaticSynthesis);
    // The check writes to this label without testing it, so a missing one is reported at binding.
    if (gmRecycleTime->FindTextInSubtree() == nullptr)
        binder.Fail("gmRecycleTime", "needs a text label inside");
}

void AutomaticSynthesisCountdown::OnFirstActivate() {
    gmButtonAutomaticSynthesis->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        if (CommonData::GetInstance().GetAutomaticSynthesisTime() > 0) return;  // it runs
        scriptDialogAutomaticSynthesis->Show(
            [] {},
            [this] {
                CommonData::GetInstance().SetAutomaticSynthesisTime(kSeconds);
                // Checking at once avoids waiting for the next tick: 300 goes to the caption and
                // 299 is stored.
                AutomaticSynthesisCheck();
            });
    });
}

void AutomaticSynthesisCountdown::Start() {
    InvokeRepeating([this] { AutomaticSynthesisCheck(); }, 3, 1);
}

void AutomaticSynthesisCountdown::AutomaticSynthesisCheck() {
    CommonData& data = CommonData::GetInstance();
    int32_t t = data.GetAutomaticSynthesisTime();
    Text* label = gmRecycleTime->FindTextInSubtree();
    // With 1 second left the board still merges; the switch-off comes in the next check, which
    // reads 0.
    scriptSyntheticArea->SetAutomaticSynthesisEnabled(t >= 1);
    label->SetText(t < 1 ? std::string("自动合成") : TimeUtils::SecondFormatMinute(t));
    label->SetFontSize(28);
    // A kill may give back the last few seconds of the countdown, never take any.
    data.SetAutomaticSynthesisTime(t - 1, CommonData::Flush::Soon);
}

}  // namespace pomora
