/*
 * Each showing clears the old rows, asks the API for the records and copies the template row once
 * per record in the answer. Show stores the close callback before it calls Refresh, because a
 * failed answer hands that callback to the error dialog. A request counter lets an answer through
 * only while its request is still the latest. The row and answer helpers are static and touch no
 * page state, so TransferRecordNew works with the same ones.
 */
#include "app/TransferRecord.h"

#include <string>

#include "dialogs/DialogException.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "sdk/Result.h"

namespace pomora {

namespace {

constexpr size_t kTitle = 2;
constexpr size_t kTime = 3;
constexpr size_t kRowAmount = 4;
constexpr size_t kState = 5;

// A number comes back as its JSON text, so 12 gives "12"; a missing member, null or any other type
// gives an empty string, which blanks the cell.
std::string RowText(const Json& record, const char* member) {
    auto it = record.find(member);
    if (it == record.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

bool RowHasText(const Node& row, size_t child) {
    return row.Child(child) != nullptr && row.Child(child)->GetText() != nullptr;
}

}  // namespace

bool TransferRecord::IsRow(const Node& row) {
    return RowHasText(row, kTitle) && RowHasText(row, kTime) && RowHasText(row, kRowAmount) &&
           row.Child(kState) != nullptr;
}

void TransferRecord::FillRow(Node& row, const Json& record) {
    row.Child(kTitle)->GetText()->SetText("Pomora提现");
    row.Child(kTime)->GetText()->SetText(RowText(record, "Createtime"));
    row.Child(kRowAmount)->GetText()->SetText(RowText(record, "Amount"));
    auto state = record.find("State");
    // The type is tested before the value is read, so a State sent as text, even "1", leaves the
    // mark off.
    bool marked = state != record.end() && state->is_number() && state->get<double>() != 0;
    row.Child(kState)->SetActive(marked);
}

void TransferRecord::ShowFailure(DialogException& dialog, const Result& result,
                                 const Callback& exit) {
    // The callback is captured by copy because the dialog may run it after this call has returned.
    dialog.Show(
        result.Exception()->Msg(), [] {}, [exit] { RunCopy(exit); });
}

std::optional<Json> TransferRecord::Records(const Result& result) {
    Json records = JsonUtils::TryParse(result.DataString());
    if (!records.is_array()) return std::nullopt;
    return records;
}

void TransferRecord::Bind(Binder& binder) {
    BasePage::Bind(binder);
    binder.Bind("gmVerticalLayoutGroupContent", gmVerticalLayoutGroupContent);
    binder.Bind("gmItem", gmItem);
    binder.BindController("scriptDialogException", scriptDialogException);
    // FillRow dereferences these children unchecked, so the template is tested once here.
    if (!IsRow(*gmItem))
        binder.Fail("gmItem", "a row needs texts at children 2, 3 and 4 and a mark at child 5");
}

void TransferRecord::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    Refresh();
}

void TransferRecord::Refresh() {
    Scene& scene = GetNode().GetScene();
    // The rising index relies on Destroy leaving a child in its parent's list for now; if it left
    // at once, every second row would be skipped.
    for (size_t i = 0; i < gmVerticalLayoutGroupContent->ChildCount(); ++i)
        scene.Destroy(*gmVerticalLayoutGroupContent->Child(i));
    // Two quick refreshes take numbers 1 and 2; when answer 1 arrives the counter stands at 2, so
    // it is dropped.
    uint64_t request = ++_request;
    StartRoutine(Api::GetInstance().GetTransferRecord([this, request](const Result& result) {
        if (request == _request) OnRecords(result);
    }));
}

void TransferRecord::OnRecords(const Result& result) {
    if (result.Exception()) {
        ShowFailure(*scriptDialogException, result, _close);
        return;
    }
    GetEngine().GetLog().Write("resultData:" + result.DataString());
    std::optional<Json> records = Records(result);
    if (!records) return;
    Scene& scene = GetNode().GetScene();
    for (const Json& record : *records) {
        Node& row = scene.Instantiate(*gmItem, *gmVerticalLayoutGroupContent);
        row.SetActive(true);
        // A record that is no object still gets a row, with the title but blank time and amount.
        FillRow(row, record.is_object() ? record : Json::object());
    }
}

}  // namespace pomora
