#include "app/FreeCoin.h"

#include <cmath>

#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "sdk/SdkClient.h"
#include "state/CoinMath.h"
#include "state/CommonData.h"
#include "state/PriceUtils.h"

namespace pomora {

void FreeCoin::Bind(Binder& binder) {
    binder.Bind("gmImageProgress1", gmImageProgress1);
    if (GetNode().GetButton() == nullptr) binder.Fail("button", "the offer is a button");
}

void FreeCoin::OnFirstActivate() {
    GetNode().GetButton()->AddListener([this] {
        GetEngine().GetLog().Write("点击免费领金币");
        Json params = Json::object();
        params[std::string(SdkClient::AD_TYPE)] = SdkClient::AD_TYPE_REWARDED_VIDEO;
        SdkClient::GetInstance().ShowAd(params.dump(), this);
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

void FreeCoin::Refresh() {
    CommonData& data = CommonData::GetInstance();
    auto price = static_cast<float>(PriceUtils::GetPrice(data.GetBuyTimes()));
    auto coins = static_cast<float>(data.GetCoin());
    float fraction = price > 0 ? coins / price : 1.0f;
    // Two decimals, ties to even, as the ring shows it.
    gmImageProgress1->SetFillAmount(std::nearbyint(fraction * 100.0f) / 100.0f);
}

void FreeCoin::OnClose(const std::string& adInfo) {
    CommonData& data = CommonData::GetInstance();
    int32_t b = data.GetBuyTimes();
    GetEngine().GetLog().Write("当前购买次数:" + std::to_string(b));
    int64_t reward = 0;
    for (int32_t i = 0; i < 12; ++i)
        reward = coins::Add(reward, PriceUtils::GetPrice(b + i));
    Json info;
    try {
        info = Json::parse(adInfo);
    } catch (const Json::exception& e) {
        GetEngine().GetLog().Write(std::string("FreeCoin adInfo: ") + e.what());
        return;
    }
    std::optional<std::string> income;
    if (info.is_object() && info.contains("CurrentIncome") &&
        info.at("CurrentIncome").is_string()) {
        income = info.at("CurrentIncome").get<std::string>();
    }
    data.AddCoin(reward);
    // The reward popup joins with the reward dialogs.
    GetEngine().GetLog().Write("DialogReward2 not available yet (+" + std::to_string(reward) +
                               " coins, " + income.value_or("") + " ingots)");
}

}  // namespace pomora
