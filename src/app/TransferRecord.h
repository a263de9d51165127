#pragma once

// The player's past withdrawals as the backend lists them, one row each, fetched again every
// time the page shows. A failed request shows the error dialog: its retry closes it and leaves
// the page without rows, its exit runs the page's close callback.

#include <cstdint>
#include <optional>

#include "dialogs/BasePage.h"
#include "platform/Json.h"

namespace pomora {

class DialogException;
class Result;

class TransferRecord : public BasePage {
public:
    static constexpr std::string_view kTypeName = "TransferRecord";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Refresh();

    // A row: child 2 the title, 3 the time, 4 the amount, 5 the mark of a record whose "State"
    // is not 0. Whether `row` has them.
    static bool IsRow(const Node& row);
    // Fills every part of `row` from `record`, so a reused row keeps nothing of its last one.
    static void FillRow(Node& row, const Json& record);
    // The error dialog of a failed request: its retry only closes it, its exit runs `exit`.
    static void ShowFailure(DialogException& dialog, const Result& result, const Callback& exit);
    // The records an answer holds; none when its data is no array.
    static std::optional<Json> Records(const Result& result);

    Node* gmVerticalLayoutGroupContent = nullptr;
    Node* gmItem = nullptr;
    DialogException* scriptDialogException = nullptr;

private:
    void OnRecords(const Result& result);

    // Only the newest request's answer makes rows: two showings in quick succession must not
    // leave two sets.
    uint64_t _request = 0;
};

}  // namespace pomora
