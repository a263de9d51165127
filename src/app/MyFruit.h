#pragma once

// The my-fruit page: every fruit of the item table in a grid, which of them the player has
// unlocked and what each is worth, with the worth and the count of the unlocked ones. A cell
// opens the fruit's detail dialog; the withdraw-all button the notice of how far 1000 yuan is.
//
// The grid is made at the first opening and rewritten in place at every later one.

#include <cstdint>
#include <optional>

#include "app/PageOpener.h"
#include "dialogs/BasePage.h"
#include "dialogs/Openable.h"
#include "platform/Routine.h"

namespace pomora {

class Button;
class DialogUnlock;
class Text;
struct ItemInfo;

class MyFruit : public BasePage, public Openable {
public:
    static constexpr std::string_view kTypeName = "MyFruit";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }

    // Levels 1 to N - 1 of the item table that the highest level reached covers.
    int32_t getTotalAmount();
    int32_t GetUnlockNumber();
    // Fills the grid one frame after it is started.
    Routine Init();

    Button* gmButtonTransferAll = nullptr;
    Text* gmTextAmount = nullptr;
    Text* gmTextUlockNum = nullptr;
    Node* gmGridLayoutGroupContent = nullptr;
    Node* gmItem = nullptr;
    DialogUnlock* scriptDialogUnlock = nullptr;
    // The withdrawal's 1000-yuan notice, found by its class name.
    PageOpener scriptDialogInsufficientBalance;

protected:
    void WireButtons() override;
    void Close() override;

private:
    void FillCell(Node& cell, int32_t level, const ItemInfo& info);

    std::optional<RoutineId> _init;
};

}  // namespace pomora
