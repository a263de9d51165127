#include "app/CashBalances.h"

#include <cstdio>
#include <utility>

#include "net/Api.h"
#include "net/BalanceSync.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "state/CommonData.h"
#include "state/GameTables.h"

namespace pomora {

void CashBalances::Bind(Binder& binder) {
    binder.Bind("gmTextRedEnvelope", gmTextRedEnvelope);
    binder.Bind("gmTextIngots", gmTextIngots);
    binder.Bind("gmFinger", gmFinger);
    // A reward that credited cash asks for the balances again.
    BalanceSync::Get().onRefresh.Connect(Watch(), [this] { RefreshAmount(); });
}

void CashBalances::Start() {
    InvokeRepeating([this] { RefreshAmount(); }, 1, 5);
}

void CashBalances::DismissFinger() {
    CommonData::GetInstance().SetFinger();
    gmFinger->GetNode().SetActive(false);
}

void CashBalances::RefreshAmount() {
    // One sync at a time, or a backend that never answers collects one more exchange every 5
    // seconds. A refresh asked for meanwhile runs once the sync ends, so no credit is missed.
    if (_syncing) {
        _again = true;
        return;
    }
    _syncing = true;
    StartRoutine(Api::GetInstance().SyncIncome([this](const Result& result) {
        _syncing = false;
        ShowBalances(result);
        if (std::exchange(_again, false)) RefreshAmount();
    }));
}

void CashBalances::ShowBalances(const Result& result) {
    // A failed sync keeps the last good texts; the timer asks again in 5 seconds.
    if (result.Exception()) return;
    std::optional<Balances> balances = Balances::FromData(result.DataString());
    if (!balances) return;
    BalanceSync& sync = BalanceSync::Get();
    Balances last = sync.Last();
    last.Amount = balances->Amount;
    // Without the ingots the cash is kept, and nothing is shown.
    if (!balances->Income) {
        sync.Record(last);
        return;
    }
    sync.Record(*balances);
    const std::string& income = *balances->Income;
    float ingots = 0;
    if (!ParseDecimalFloat(income, ingots)) {
        GetEngine().GetLog().Write("Income is not a number: " + income);
        return;
    }
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.2f", static_cast<double>(ingots));
    gmTextIngots->SetText(std::string(shown) + "元");
    gmTextRedEnvelope->SetText(balances->Amount.value_or("") + "元");
    // 0.3 read in single precision is a little above 0.3, so it shows the finger.
    if (!CommonData::GetInstance().IsFinger() && static_cast<double>(ingots) > 0.3)
        gmFinger->GetNode().SetActive(true);
}

}  // namespace pomora
