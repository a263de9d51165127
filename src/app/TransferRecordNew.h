#pragma once

// The withdrawal records on a recycling list view: the page holds the records the backend
// last sent, and the list makes only the rows in view, filling each from its record whenever
// it comes into view. The same page as TransferRecord otherwise.

#include <cstdint>

#include "dialogs/BasePage.h"
#include "platform/Json.h"

namespace pomora {

class DialogException;
class RecyclingListView;
class Result;

class TransferRecordNew : public BasePage {
public:
    static constexpr std::string_view kTypeName = "TransferRecordNew";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Refresh();
    // The list view's cell callback: fills `newObject` from record `index`.
    void NormalCallBack(Node& newObject, int index);

    RecyclingListView* expandScroll = nullptr;
    DialogException* scriptDialogException = nullptr;

protected:
    void WireButtons() override;

private:
    void OnRecords(const Result& result);

    Json _datas = Json::array();
    // Only the newest request's answer replaces the records.
    uint64_t _request = 0;
};

}  // namespace pomora
