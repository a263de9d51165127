/*
 * Offers coins for a video while the player cannot pay the next price. Two one-second timers drive
 * it: one, set at the first activation, redraws the ring; the other, set by StartChecking, swaps
 * the offer with the buy button. A tap starts the video, whose closing leads to OnClose, where the
 * coins are paid and the reward dialog is shown. Price and coins are read afresh from CommonData
 * each time.
 */
#include "app/FreeCoin.h"

#include <cmath>
#include <cstdint>

#include "dialogs/DialogReward2.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "state/CoinMath.h"
#include "state/CommonData.h"
#include "state/PriceUtils.h"

namespace pomora {

FreeCoin::FreeCoin()
    : _video(*this, {.closed = [this](const std::string& adInfo) { OnClose(adInfo); },
                     .loadFailureToast = nullptr,
                     .exceptionToast = nullptr}) {}

void FreeCoin::Bind(Binder& binder) {
    binder.Bind("gmImageProgress1", gmImageProgress1);
    binder.Bind("gmButtonBuy", gmButtonBuy);
    binder.BindController("scriptDialogReward2", scriptDialogReward2);
    // The offer's own node must carry the button, as OnFirstActivate uses it without a test.
    if (GetNode().GetButton() == nullptr) binder.Fail("button", "the offer is a button");
}

void FreeCoin::OnFirstActivate() {
    GetNode().GetButton()->AddListener([this] {
        // A tap while a video is on its way asks for nothing, and says nothing.
        if (_video.InFlight()) return;
        GetEngine().GetLog().Write("点击免费领金币");
        _video.Play();
    });
    InvokeRepeating([this] { Refresh(); }, 1, 1);
}

void FreeCoin::Show() {
    if (!GetNode().ActiveSelf()) GetNode().SetActive(true);
}

void FreeCoin::Hide() {
    if (GetNode().ActiveSelf()) GetNode().SetActive(false);
}

bool FreeCoin::IsShowing() const {
    return GetNode().ActiveSelf();
}

void FreeCoin::StartChecking() {
    InvokeRepeating([this] { RefreshFreeCoin(); }, 1, 1);
}

void FreeCoin::RefreshFreeCoin() {
    CommonData& data = CommonData::GetInstance();
    int64_t price = PriceUtils::GetPrice(data.GetBuyTimes());
    int64_t coins = data.GetCoin();
    // The numbers were read before this signal, so coins that a listener changes count only at the
    // next check.
    onChecked.Emit();
    Node& buy = gmButtonBuy->GetNode();
    bool affordable = coins::CanPay(coins, price);
    // Equal values mean the wrong state: visible though payable, or hidden though not. Otherwise
    // the offer is left alone.
    if (IsShowing() == affordable) affordable ? Hide() : Show();
    if (buy.ActiveSelf() != affordable) buy.SetActive(affordable);
}

void FreeCoin::Refresh() {
    CommonData& data = CommonData::GetInstance();
    auto price = static_cast<float>(PriceUtils::GetPrice(data.GetBuyTimes()));
    auto coins = static_cast<float>(data.GetCoin());
    // A price of 0 gives a full ring instead of a division by zero. With 50 coins and a price of
    // 400 the share is 0.125, which is shown as 0.12.
    float fraction = price > 0 ? coins / price : 1.0f;
    // Two decimals, ties to even, as the ring shows it.
    gmImageProgress1->SetFillAmount(std::nearbyint(fraction * 100.0f) / 100.0f);
}

void FreeCoin::OnClose(const std::string& adInfo) {
    CommonData& data = CommonData::GetInstance();
    int32_t b = data.GetBuyTimes();
    GetEngine().GetLog().Write("当前购买次数:" + std::to_string(b));
    int64_t reward = PriceUtils::SumOfPrices(b, 12);
    Json info = JsonUtils::TryParse(adInfo);
    if (!info.is_object()) {
        // Nothing is paid for information that cannot be read.
        GetEngine().GetLog().Write("FreeCoin adInfo is not a JSON object: " + adInfo);
        return;
    }
    // Readable information without an income still pays the coins; the dialog then gets an empty
    // income text.
    std::string income = CurrentIncomeOf(adInfo).value_or("");
    data.AddCoin(reward);
    scriptDialogReward2->ShowCoinIngots([] {}, std::to_string(reward), income);
}

}  // namespace pomora
