/*
 * Announces a level and records it in the same call: Show stores the level, looks up its item row,
 * marks it unlocked, fills the texts and adds the amount to the running total.
 */
#include "dialogs/DialogNewItemUnlock.h"

#include <algorithm>
#include <cstdint>

#include "platform/Binder.h"
#include "platform/Widgets.h"
#include "state/CommonData.h"
#include "state/Config.h"

namespace pomora {

void DialogNewItemUnlock::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmTextLevel", gmTextLevel);
    binder.Bind("gmTextName", gmTextName);
    binder.Bind("gmTextAmount", gmTextAmount);
    binder.Bind("gmImagePrice", gmImagePrice);
    binder.Bind("gmButtonReceive", gmButtonReceive);
}

void DialogNewItemUnlock::WireButtons() {
    // Nothing is paid here, because Show has already credited the amount.
    gmButtonReceive->AddListener([this] { CloseThen(_close); });
}

void DialogNewItemUnlock::Show(Callback close, int32_t level) {
    _close = std::move(close);
    BeginShow();
    CommonData& data = CommonData::GetInstance();
    // Lives until Show returns, so it spans the level, the unlock mark and the total.
    CommonData::SaveTogether save(data);
    data.SetCurrentLevel(level);
    auto row = data.ItemInfos().find(level);
    // A level without a row stops here, before the unlock mark and the total are touched.
    if (row == data.ItemInfos().end()) {
        throw std::out_of_range("Config/Item has no level " + std::to_string(level));
    }
    const ItemInfo& info = row->second;
    data.SetItemUnlock(level);
    gmTextLevel->SetText("Lv." + std::to_string(SyntheticItem::ShownLevel(level)));
    gmTextName->SetText(info.name);
    gmTextAmount->SetText("+" + std::to_string(info.amount) + "元");
    gmImagePrice->SetPicture(std::string(Config::ItemPath) + std::to_string(level));
    // Every showing adds its amount, a dividend picture that comes again included.
    // The total stays at the top of its range instead of wrapping to a negative sum.
    int64_t total = static_cast<int64_t>(data.GetItemTotalAmount()) + info.amount;
    // Summed in 64 bits, then clamped: 2147483600 plus 100 gives 2147483700, which is stored as
    // 2147483647.
    data.SetItemTotalAmount(static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX)));
    FinishShow();
}

}  // namespace pomora
