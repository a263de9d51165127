#pragma once

// The withdrawal page: a fresh options panel each time it shows, the chosen option checked
// against the balance it is paid from, then the native SDK asked to pay it out to the player's
// WeChat account. Its record button opens the withdrawal records.
//
// One withdrawal at a time: a tap while the SDK has not answered the last one asks for
// nothing, until the answer comes or kAnswerLimit seconds of game time have passed (an SDK
// that never answers does not leave the button dead).

#include <optional>
#include <string>

#include "dialogs/BasePage.h"
#include "dialogs/Openable.h"

namespace pomora {

class Button;
class DialogRedEnvelopesInsufficient;
class DialogTransferSuccess;
class Result;
class TransferContainer;
class TransferRecord;
class TransferRecordNew;

class Transfer : public BasePage, public Openable {
public:
    static constexpr std::string_view kTypeName = "Transfer";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr double kAnswerLimit = 60;

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }

    Button* gmButtonTransferRecord = nullptr;
    Button* gmButtonTransfer = nullptr;
    Node* gmVerticalLayoutGroup = nullptr;
    const Node* gmTransferContainer = nullptr;  // the panel's template, outside the scene
    Node* newObj = nullptr;
    TransferContainer* scriptTransferContainer = nullptr;
    TransferRecord* scriptTransferRecord = nullptr;
    TransferRecordNew* scriptTransferRecordNew = nullptr;
    DialogTransferSuccess* scriptDialogTransferSuccess = nullptr;
    DialogRedEnvelopesInsufficient* scriptDialogRedEnvelopesInsufficient = nullptr;

protected:
    void WireButtons() override;

private:
    void PlaceContainer();
    void RequestTransfer();
    void OnTransferred(const Result& result, const std::string& amount);

    // Game time at which the withdrawal in flight was asked for; none while none is.
    std::optional<double> _askedAt;
};

}  // namespace pomora
