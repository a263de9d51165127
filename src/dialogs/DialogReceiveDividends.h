#pragma once

// The dividend draw that two level-37 fruits open: a light runs over the cells and stops on a
// prize cell, whose dividend picture becomes the merged fruit's. The first five draws of an
// install land on the five prize cells in turn; later ones are random among them.
//
// The caller's close hears the prize's picture, or -1 when the player closes the draw first. A
// draw already running goes on after a close and reports its prize when it ends, so the caller
// may hear -1 and then the prize. The dialog leaves the front alone: the board under it keeps
// taking input.

#include <cstdint>
#include <functional>
#include <vector>

#include "dialogs/BaseDialog.h"

namespace pomora {

class Button;

class DialogReceiveDividends : public BaseDialog {
public:
    static constexpr std::string_view kTypeName = "DialogReceiveDividends";
    std::string_view TypeName() const override { return kTypeName; }

    using PrizeCallback = std::function<void(int32_t imagePathId)>;

    void Bind(Binder& binder) override;

    // A new showing gives up a draw that an earlier one left running: only this showing's
    // draw reports to `close`.
    void Show(PrizeCallback close);

    // The dividend picture of a cell: 41, 40, 39, 38, 43 for cells 7 to 11, 1 for the others.
    static int32_t getImagePath(int32_t id);
    // A random prize cell, 7 to 11, from the game's shared generator.
    static int32_t getIndex();
    void ShowSelect(int32_t index);
    void HideAllSelect();

    // Seconds the light rests on each cell, and on the prize before the dialog hands it over.
    static constexpr float kStep = 0.15f;
    static constexpr float kPrizeRest = 1.0f;

    std::vector<Node*> gmItems;
    Button* gmButtonStart = nullptr;

protected:
    // Shown over the board without taking the front; a close makes no sound and leaves the
    // native advertisement; the interstitial check comes after the advertisement is removed.
    Steps DialogSteps() const override {
        return {.clickOnClose = false, .takesFront = false, .exitsOnClose = false};
    }
    void WireButtons() override;
    void Close() override;

private:
    Routine Draw();

    PrizeCallback _closeWithPrize;
    int32_t _imagePathId = -1;
    int32_t target = -1;
    bool _running = false;
    RoutineId _draw = 0;
};

}  // namespace pomora
