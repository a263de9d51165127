#include "dialogs/DialogMrTurtle.h"

#include <stdexcept>

#include "dialogs/BasePage.h"
#include "dialogs/DialogReward2.h"
#include "platform/Binder.h"
#include "platform/Random.h"
#include "platform/Widgets.h"
#include "state/CoinMath.h"
#include "state/CommonData.h"
#include "state/RandomUtils.h"
#include "state/Shell.h"
#include "state/UnitSizeUtils.h"

namespace pomora {

namespace {

// The small amount lies in [kSmallMin, kSmallEnd).
constexpr int32_t kSmallMin = 100;
constexpr int32_t kSmallEnd = 160;
// The video pays this many recycling prices of the highest unlocked fruit.
constexpr int64_t kVideoPrices = 10;

}  // namespace

void DialogMrTurtle::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonDoubleReceive", gmButtonDoubleReceive);
    binder.Bind("gmButtonOrdinaryReceive", gmButtonOrdinaryReceive);
    binder.Bind("gmTextRewardValue", gmTextRewardValue);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
}

void DialogMrTurtle::WireButtons() {
    gmButtonOrdinaryReceive->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        TakeOrdinary();
    });
    gmButtonDoubleReceive->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        if (!_paid) PlayRewardedVideo();
    });
}

void DialogMrTurtle::Show(Callback close) {
    _close = std::move(close);
    _paid = false;
    BeginShow();
    _rewardValue = RandomUtils::Random().Next(kSmallMin, kSmallEnd);
    gmTextRewardValue->SetText(UnitSizeUtils::GetUnit(_rewardValue));
    FinishShow();
}

void DialogMrTurtle::TakeOrdinary() {
    // A video asked for is the player's choice of the larger reward: the small one waits for
    // its outcome rather than being paid beside it.
    if (_paid || VideoInFlight()) return;
    _paid = true;
    CommonData::GetInstance().AddCoin(_rewardValue);
    HideDialog();
    RunCopy(_close);
}

void DialogMrTurtle::PayReward(const std::string& /*adInfo*/) {
    _paid = true;
    CommonData& data = CommonData::GetInstance();
    int32_t level = data.GetCurrentLevel();
    auto price = data.recyclingPrice().find(level);
    if (price == data.recyclingPrice().end())
        throw std::out_of_range("Config/RecyclingPrice has no level " + std::to_string(level));
    int64_t coins = coins::Mul(kVideoPrices, price->second);
    data.AddCoin(coins);
    // The popup shows the coins credited.
    scriptDialogReward2->ShowCoinIngots(
        [close = _close] {
            Shell::Get().PlaySound(SoundEffects::CLICK);
            RunCopy(close);
        },
        std::to_string(coins), CurrentIncome_);
}

}  // namespace pomora
