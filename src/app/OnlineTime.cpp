/*
 * Works out the reward for the time away from the last stored time stamp, then keeps that stamp
 * fresh while the game runs.
 */
#include "app/OnlineTime.h"

#include "board/SyntheticArea.h"
#include "dialogs/DialogWelcomeBack.h"
#include "platform/Binder.h"
#include "state/CommonData.h"
#include "state/GameTables.h"
#include "state/OfflineReward.h"
#include "state/PriceUtils.h"
#include "state/Shell.h"
#include "state/TimeUtils.h"

namespace pomora {

void OnlineTime::Bind(Binder& binder) {
    binder.BindController("scriptSyntheticArea", scriptSyntheticArea);
    binder.BindController("scriptDialogWelcomeBack", scriptDialogWelcomeBack);
}

void OnlineTime::CheckWelcomeBackReward() {
    CommonData& data = CommonData::GetInstance();
    int64_t last = 0;
    // A stamp that does not parse counts as 0, the same as a stored zero.
    if (!ParseDecimalInt64(data.GetOnLineTimestamp(), last)) last = 0;
    std::optional<OfflineReward> reward =
        OfflineReward::For(last, TimeUtils::Timestamp(), scriptSyntheticArea->GetSecondGenCoin(),
                           PriceUtils::GetPrice(data.GetBuyTimes()));
    if (reward) {
        Shell::Get().PlaySound(SoundEffects::WELCOME_BACK);
        scriptDialogWelcomeBack->Show([] {}, reward->seconds, reward->coins);
    }
    // Started after the reward is worked out, because the routine overwrites the stamp the reward
    // is measured from.
    StartRoutine(OnLine());
}

Routine OnlineTime::OnLine() {
    for (;;) {
        // Waiting first leaves the old stamp in place for another second.
        co_await Seconds{1.0f};
        CommonData::GetInstance().SetOnLineTimestamp(TimeUtils::Timestamp());
    }
}

}  // namespace pomora
