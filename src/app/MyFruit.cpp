#include "app/MyFruit.h"

#include <string>

#include "dialogs/DialogUnlock.h"
#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "sdk/SdkClient.h"
#include "state/CatalogueTotal.h"
#include "state/CommonData.h"
#include "state/Config.h"
#include "state/Shell.h"

namespace pomora {

namespace {

// A cell, by child: the picture group (its first child the fruit, whose first child is the
// lock overlay), the name, the locked marker, and the amount group (its second child the text).
constexpr size_t kPictureGroup = 0;
constexpr size_t kCellName = 1;
constexpr size_t kLocked = 2;
constexpr size_t kAmountGroup = 3;
// A locked fruit is greyed under its lock, so the unlocked ones stand out.
constexpr std::string_view kLockedMaterial = "Material/Gray";

CommonData& GameData() {
    return CommonData::GetInstance();
}

Node* Fruit(const Node& cell) {
    Node* group = cell.Child(kPictureGroup);
    return group != nullptr ? group->Child(0) : nullptr;
}

bool IsCell(const Node& cell) {
    Node* fruit = Fruit(cell);
    Node* amount = cell.Child(kAmountGroup);
    return cell.GetButton() != nullptr && fruit != nullptr && fruit->GetImage() != nullptr &&
           fruit->Child(0) != nullptr && cell.Child(kCellName) != nullptr &&
           cell.Child(kCellName)->GetText() != nullptr && cell.Child(kLocked) != nullptr &&
           amount != nullptr && amount->Child(1) != nullptr &&
           amount->Child(1)->GetText() != nullptr;
}

}  // namespace

void MyFruit::Bind(Binder& binder) {
    BasePage::Bind(binder);
    binder.Bind("gmButtonTransferAll", gmButtonTransferAll);
    binder.Bind("gmTextAmount", gmTextAmount);
    binder.Bind("gmTextUlockNum", gmTextUlockNum);
    binder.Bind("gmGridLayoutGroupContent", gmGridLayoutGroupContent);
    binder.Bind("gmItem", gmItem);
    binder.BindController("scriptDialogUnlock", scriptDialogUnlock);
    if (!IsCell(*gmItem)) {
        binder.Fail("gmItem",
                    "a cell is a button over a picture group (a fruit picture holding its lock), "
                    "a name text, a locked marker and an amount group whose second child is a "
                    "text");
    }
    scriptDialogInsufficientBalance = PageOpener(*this, "DialogInsufficientBalance");
}

void MyFruit::WireButtons() {
    gmButtonTransferAll->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        scriptDialogInsufficientBalance.Open([] {});
    });
}

void MyFruit::Close() {
    ClosePage(_close);
    SdkClient::GetInstance().Close(SdkClient::CLOSE_NATIVE);
}

void MyFruit::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    auto n = static_cast<int32_t>(GameData().ItemInfos().size());
    gmTextAmount->SetText(std::to_string(getTotalAmount()) + "元");
    gmTextUlockNum->SetText(std::to_string(GetUnlockNumber()) + "/" + std::to_string(n));
    // A fill still waiting for its frame is replaced, not doubled.
    if (_init) StopRoutine(*_init);
    _init = StartRoutine(Init());
}

int32_t MyFruit::getTotalAmount() {
    return CatalogueTotal::Of(GameData().ItemInfos(), GameData().GetCurrentLevel());
}

int32_t MyFruit::GetUnlockNumber() {
    return CatalogueTotal::Count(GameData().ItemInfos(), GameData().GetCurrentLevel());
}

Routine MyFruit::Init() {
    co_await NextFrame{};
    _init.reset();
    Scene& scene = GetNode().GetScene();
    const auto& items = GameData().ItemInfos();
    auto n = static_cast<int32_t>(items.size());
    for (int32_t level = 1; level <= n; ++level) {
        auto row = items.find(level);
        if (row == items.end()) continue;  // the table's rows are 1 to N; a gap shows nothing
        auto index = static_cast<size_t>(level - 1);
        Node* cell = gmGridLayoutGroupContent->Child(index);
        if (cell == nullptr) {
            cell = &scene.Instantiate(*gmItem, *gmGridLayoutGroupContent);
            cell->SetName("item" + std::to_string(level));
            cell->SetActive(true);
        } else {
            cell->GetButton()->RemoveAllListeners();
        }
        FillCell(*cell, level, row->second);
    }
}

void MyFruit::FillCell(Node& cell, int32_t level, const ItemInfo& info) {
    CommonData& data = GameData();
    Node& fruit = *Fruit(cell);
    Node& amountGroup = *cell.Child(kAmountGroup);
    Node& name = *cell.Child(kCellName);
    amountGroup.Child(1)->GetText()->SetText("+" + std::to_string(info.amount) + "元");
    fruit.GetImage()->SetPicture(std::string(Config::ItemPath) + std::to_string(level));
    name.GetText()->SetText(info.name);
    bool unlock = data.IsItemUnlock(level) || data.GetItemUnlock(level);
    name.SetActive(unlock);
    cell.Child(kLocked)->SetActive(!unlock);
    fruit.Child(0)->SetActive(!unlock);
    amountGroup.SetActive(!unlock);
    fruit.GetImage()->SetMaterial(unlock ? nullptr
                                         : GetNode().GetScene().LoadMaterial(kLockedMaterial));
    // The row is copied: the dialog keeps what it was shown, whatever the table's map does.
    // Closing the detail gives the front back to this page.
    cell.GetButton()->AddListener(
        [this, info, level, unlock] { scriptDialogUnlock->Show([] {}, info, level, unlock); });
}

}  // namespace pomora
