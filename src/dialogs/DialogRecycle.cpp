/*
 * Puts an item's picture and level price on screen and splits the answer between two callbacks:
 * Show keeps the cancel one in _close and the selling one in _exec, and the recycle button closes
 * with _exec.
 */
#include "dialogs/DialogRecycle.h"

#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "state/CommonData.h"
#include "state/SyntheticItem.h"
#include "state/UnitSizeUtils.h"

namespace pomora {

void DialogRecycle::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmImageItem", gmImageItem);
    binder.Bind("gmTextPrice", gmTextPrice);
    binder.Bind("gmButtonRecycle", gmButtonRecycle);
}

void DialogRecycle::WireButtons() {
    gmButtonRecycle->AddListener([this] { CloseThen(_exec); });
}

void DialogRecycle::Show(const SyntheticItem& item, Callback cancel, Callback exec) {
    _close = std::move(cancel);
    _exec = std::move(exec);
    BeginShow();
    if (auto sprite = item.GetSprite()) gmImageItem->SetPicture(*sprite);
    const auto& prices = CommonData::GetInstance().recyclingPrice();
    auto price = prices.find(item.Level);
    // A level missing from the price table is shown as 0 rather than stopping the dialog.
    gmTextPrice->SetText(UnitSizeUtils::GetUnit(price != prices.end() ? price->second : 0));
    FinishShow();
}

}  // namespace pomora
