/*
 * Fetches the withdrawal records into _datas and lets the list view pull them row by row through
 * NormalCallBack. WireButtons hands that callback to the list, and OnRecords then tells the list
 * only how many records there are. Failure handling, parsing and row filling are borrowed from
 * TransferRecord's static helpers.
 */
#include "app/TransferRecordNew.h"

#include "app/TransferRecord.h"
#include "dialogs/DialogException.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/RecyclingListView.h"
#include "sdk/Result.h"

namespace pomora {

void TransferRecordNew::Bind(Binder& binder) {
    BasePage::Bind(binder);
    binder.BindController("expandScroll", expandScroll);
    binder.BindController("scriptDialogException", scriptDialogException);
}

void TransferRecordNew::WireButtons() {
    expandScroll->Init([this](Node& row, int index) { NormalCallBack(row, index); });
}

void TransferRecordNew::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    Refresh();
}

// Nothing is cleared here: the records of the last good answer stay until another good one
// replaces them.
void TransferRecordNew::Refresh() {
    uint64_t request = ++_request;
    StartRoutine(Api::GetInstance().GetTransferRecord([this, request](const Result& result) {
        if (request == _request) OnRecords(result);
    }));
}

void TransferRecordNew::OnRecords(const Result& result) {
    if (result.Exception()) {
        TransferRecord::ShowFailure(*scriptDialogException, result, _close);
        return;
    }
    GetEngine().GetLog().Write("resultData:" + result.DataString());
    std::optional<Json> records = TransferRecord::Records(result);
    if (!records) return;
    // The records must be in place before ShowList, since the rows it asks for are filled from
    // them.
    _datas = std::move(*records);
    expandScroll->ShowList(static_cast<int>(_datas.size()));
}

void TransferRecordNew::NormalCallBack(Node& newObject, int index) {
    if (!TransferRecord::IsRow(newObject)) return;
    // A row asked for beyond the records (a list shown longer than they are) shows nothing of
    // the record it held before.
    bool known = index >= 0 && static_cast<size_t>(index) < _datas.size() &&
                 _datas[static_cast<size_t>(index)].is_object();
    // The empty object blanks time and amount and hides the mark; the title is written either way.
    TransferRecord::FillRow(newObject, known ? _datas[static_cast<size_t>(index)] : Json::object());
}

}  // namespace pomora
