#include "dialogs/DialogReceiveDividends.h"

#include <cstddef>

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Widgets.h"
#include "state/CommonData.h"
#include "state/RandomUtils.h"

namespace pomora {

namespace {

// The prize cells; the draw never stops anywhere else.
constexpr int32_t kFirstPrizeCell = 7;
constexpr int32_t kPrizeCells = 5;
// The draws of an install that land on the prize cells in turn before the light turns random.
constexpr int32_t kFixedDraws = 5;
// Light steps beyond the prize cell's index: with twelve cells, two full rounds and on to it.
constexpr int32_t kExtraSteps = 25;
// The ring holds the prize cells and seven more before them.
constexpr size_t kMinCells = 12;

}  // namespace

void DialogReceiveDividends::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.BindList("gmItems", gmItems);
    binder.Bind("gmButtonStart", gmButtonStart);
    if (gmItems.size() < kMinCells) binder.Fail("gmItems", "the draw needs at least twelve cells");
    for (Node* cell : gmItems) {
        if (cell->Child(0) == nullptr) binder.Fail("gmItems", "a cell's child 0 is its highlight");
    }
}

void DialogReceiveDividends::WireButtons() {
    gmButtonStart->AddListener([this] {
        if (_running) return;
        CommonData& data = CommonData::GetInstance();
        int32_t n = data.Get38LotteryTimes();
        target = n >= 0 && n < kFixedDraws ? n + kFirstPrizeCell : getIndex();
        _draw = StartRoutine(Draw());
        _running = true;
        data.Add38LotteryTimes();
    });
}

void DialogReceiveDividends::Show(PrizeCallback close) {
    _closeWithPrize = std::move(close);
    if (_draw != 0) StopRoutine(_draw);
    _draw = 0;
    _imagePathId = -1;
    target = -1;
    _running = false;
    BeginShow();
    ShowSelect(0);
    Exit();
    FinishShow();
}

void DialogReceiveDividends::Close() {
    HideDialog();
    // A copy: the callback may open the dialog again.
    PrizeCallback close = _closeWithPrize;
    if (close) close(_imagePathId);
}

Routine DialogReceiveDividends::Draw() {
    const auto cells = static_cast<int32_t>(gmItems.size());
    int32_t i = 0;
    co_await Seconds{kStep};
    while (true) {
        ShowSelect(i % cells);
        ++i;
        if (i >= target + kExtraSteps) break;
        co_await Seconds{kStep};
    }
    _imagePathId = getImagePath(target);
    ShowSelect(target);
    co_await Seconds{kPrizeRest};
    _draw = 0;  // over: a showing from the callback has nothing to stop
    HideDialog();
    PrizeCallback close = _closeWithPrize;
    if (close) close(_imagePathId);
}

int32_t DialogReceiveDividends::getImagePath(int32_t id) {
    switch (id) {
        case 7:
            return 41;
        case 8:
            return 40;
        case 9:
            return 39;
        case 10:
            return 38;
        case 11:
            return 43;
        default:
            return 1;
    }
}

int32_t DialogReceiveDividends::getIndex() {
    return kFirstPrizeCell + kPrizeCells - 1 - RandomUtils::Random().Next(0, kPrizeCells);
}

void DialogReceiveDividends::ShowSelect(int32_t index) {
    HideAllSelect();
    gmItems.at(static_cast<size_t>(index))->Child(0)->SetActive(true);
}

void DialogReceiveDividends::HideAllSelect() {
    for (Node* cell : gmItems)
        cell->Child(0)->SetActive(false);
}

}  // namespace pomora
