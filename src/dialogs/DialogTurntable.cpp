#include "dialogs/DialogTurntable.h"

#include "dialogs/DialogCongratulations.h"
#include "dialogs/DialogReward2.h"
#include "net/Api.h"
#include "net/BalanceSync.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Widgets.h"
#include "sdk/AppException.h"
#include "sdk/Result.h"
#include "state/CoinMath.h"
#include "state/CommonData.h"
#include "state/PriceUtils.h"
#include "state/RandomUtils.h"
#include "state/Shell.h"

namespace pomora {

namespace {

CommonData& GameData() {
    return CommonData::GetInstance();
}

bool NoIncome(const std::string& income) {
    return income.empty() || income == "0";
}

}  // namespace

void DialogTurntable::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonStart", gmButtonStart);
    binder.Bind("gmButtonRewardVideoAddTimes", gmButtonRewardVideoAddTimes);
    binder.Bind("gmTextTimes", gmTextTimes);
    binder.Bind("gmItems", gmItems);
    binder.Bind("gmBonusEffect", gmBonusEffect);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
    binder.BindController("scriptDialogCongratulations", scriptDialogCongratulations);
    binder.Value("_SLEEP", SLEEP_);
}

void DialogTurntable::WireButtons() {
    gmButtonStart->AddListener([this] {
        if (_runing) return;
        Shell::Get().PlaySound(SoundEffects::CLICK);
        int32_t n = GameData().GetTurntableTimes();
        if (n <= 0) {
            Shell::Get().ShowToast("没有次数了，明天再来吧～");
            return;
        }
        // A free spin earned no ingots, whatever the last video brought.
        Spin("");
        // The spin is spent as it starts, not when the wheel stops.
        GameData().SetTurntableTimes(n - 1);
        ShowButtons(n - 1);
    });
    // A video asked for while the wheel turns would start a second spin over the first one:
    // the wheel would stop on one prize and pay another.
    gmButtonRewardVideoAddTimes->AddListener([this] {
        if (_runing) return;
        PlayRewardedVideo();
    });
}

void DialogTurntable::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    ShowButtons(GameData().GetTurntableTimes());
    FinishShow();
}

void DialogTurntable::ShowButtons(int32_t times) {
    gmTextTimes->SetText(std::to_string(times));
    gmButtonStart->GetNode().SetActive(times > 0);
    gmButtonRewardVideoAddTimes->GetNode().SetActive(times <= 0);
}

void DialogTurntable::PayReward(const std::string& /*adInfo*/) {
    Spin(CurrentIncome_);
}

void DialogTurntable::Spin(std::string income) {
    _runing = true;
    bool red = RandomUtils::Random().Next(0, 2) == 1;
    _rewardType = red ? "red" : "coin";
    // Each spin pays what it drew.
    CreateTween()
        .AppendRotateZ(*gmItems, red ? kRedAngle : kCoinAngle, kSpinSeconds)
        .SetEase(kSpinEase)
        .OnComplete(
            [this, red, income = std::move(income)] { StartRoutine(BonusEffect(red, income)); });
}

Routine DialogTurntable::BonusEffect(bool red, std::string income) {
    for (int i = 0; i <= 10; ++i) {
        gmBonusEffect->SetActive(i % 2 == 0 && i != 10);
        co_await Seconds{SLEEP_};
    }
    _runing = false;
    Pay(red, income);
}

void DialogTurntable::Pay(bool red, const std::string& income) {
    int32_t b = GameData().GetBuyTimes();
    GetEngine().GetLog().Write("当前购买次数:" + std::to_string(b));
    int64_t coins = PriceUtils::SumOfPrices(b, 12);
    // The popup's close hands the front back to whatever is still open: the wheel if it is
    // shown, nothing if the player closed it while it turned.
    Callback back = [] {};
    if (!red) {
        if (NoIncome(income)) {
            scriptDialogCongratulations->Show(back, "coin", coins);  // credits them itself
        } else {
            GameData().AddCoin(coins);
            scriptDialogReward2->ShowCoinIngots(back, std::to_string(coins), income);
        }
        return;
    }
    StartRoutine(Api::GetInstance().report([this, back, income](const Result& preview) {
        if (preview.Exception()) return;
        StartRoutine(Api::GetInstance().reward([this, back, income](const Result& result) {
            GameData().AddRewardTimes();
            BalanceSync::Get().RequestRefresh();
            GetEngine().GetLog().Write(
                "奖励:" + (result.Exception() ? result.Exception()->Msg() : result.DataString()));
            std::optional<std::string> amount = AmountOf(result);
            if (!amount) return;
            if (NoIncome(income)) {
                scriptDialogReward2->ShowRedEnvelope(back, *amount);
            } else {
                scriptDialogReward2->ShowRedEnvelopeIngots(back, *amount, income);
            }
        }));
    }));
}

}  // namespace pomora
