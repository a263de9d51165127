/*
 * Shows one catalogue fruit on a card whose widgets are tied to their scene nodes in Bind. Show
 * keeps the close callback, then fills the texts, the picture and the lock marks between BeginShow
 * and FinishShow. The button wired in WireButtons hands that stored callback to CloseThen.
 */
#include "dialogs/DialogUnlock.h"

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/Config.h"
#include "state/SyntheticItem.h"

namespace pomora {

void DialogUnlock::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonOk", gmButtonOk);
    binder.Bind("gmTextLevel", gmTextLevel);
    binder.Bind("gmTextStatus", gmTextStatus);
    binder.Bind("gmTextRewardValue", gmTextRewardValue);
    binder.Bind("gmLock", gmLock);
    binder.Bind("gmUnLock", gmUnLock);
    binder.Bind("gmImageIcon", gmImageIcon);
    binder.Value("gmMaterial", gmMaterial);
}

void DialogUnlock::WireButtons() {
    gmButtonOk->AddListener([this] { CloseThen(_close); });
}

void DialogUnlock::Show(Callback close, const ItemInfo& info, int32_t level, bool unlock) {
    _close = std::move(close);
    BeginShow();
    gmImageIcon->SetPicture(info.texture);
    gmTextLevel->SetText("等级: Lv." + std::to_string(SyntheticItem::ShownLevel(level)));
    // The flags are opposites, so exactly one mark is active: gmLock when unlock is true, gmUnLock
    // when it is false.
    gmLock->SetActive(unlock);
    gmUnLock->SetActive(!unlock);
    std::string amount = std::to_string(info.amount);
    // The level's own picture then replaces the row's, as the catalogue shows it.
    gmImageIcon->SetPicture(std::string(Config::ItemPath) + std::to_string(level));
    // Both branches set material and colour, because a later Show on this same dialog would
    // otherwise keep the tint or material of the fruit before.
    if (unlock) {
        gmTextStatus->SetText("状态: 已解锁");
        gmTextRewardValue->SetText("奖励：      " + amount + "元 (已领取)");
        gmImageIcon->SetMaterial(nullptr);
        gmImageIcon->SetColor(Color::White());
    } else {
        gmTextStatus->SetText("状态: 未解锁");
        gmTextRewardValue->SetText("奖励：      " + amount + "元 (解锁可领)");
        gmImageIcon->SetMaterial(GetNode().GetScene().LoadMaterial(gmMaterial));
        gmImageIcon->SetColor(*Color::Parse("#B67D2E"));
    }
    FinishShow();
}

}  // namespace pomora
