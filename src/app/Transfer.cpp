/*
 * Takes the player from a chosen option to a payout. Showing the page builds a fresh
 * TransferContainer; a tap on the transfer button reads the choice from it, checks it against the
 * last synced balances and sends it to the SDK. The answer comes back through OnTransferred, which
 * on success asks for new balances and rebuilds the panel when the success dialog closes. _askedAt
 * ties the steps together by holding back further requests while one is in flight.
 */
#include "app/Transfer.h"

#include "app/TransferContainer.h"
#include "app/TransferRecord.h"
#include "app/TransferRecordNew.h"
#include "dialogs/DialogRedEnvelopesInsufficient.h"
#include "dialogs/DialogTransferSuccess.h"
#include "net/BalanceSync.h"
#include "platform/Binder.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "sdk/Result.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/GameTables.h"
#include "state/Shell.h"

namespace pomora {

namespace {

constexpr const char* kInsufficient = "余额不足";

// A balance or an amount read as the backend's decimal text; none when there is no text yet
// (no balance sync has answered) or it is not a number.
std::optional<float> Yuan(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    float value = 0;
    if (!ParseDecimalFloat(*text, value)) return std::nullopt;
    return value;
}

}  // namespace

void Transfer::Bind(Binder& binder) {
    BasePage::Bind(binder);
    binder.Bind("gmButtonTransferRecord", gmButtonTransferRecord);
    binder.Bind("gmButtonTransfer", gmButtonTransfer);
    binder.Bind("gmVerticalLayoutGroup", gmVerticalLayoutGroup);
    std::string container = "Prefab/TransferContainer";
    binder.Value("gmTransferContainer", container);
    gmTransferContainer = &GetNode().GetScene().LoadTemplate(container);
    // Checked here because RequestTransfer dereferences this behaviour on the placed copy without
    // testing it.
    if (gmTransferContainer->GetBehaviour<TransferContainer>() == nullptr)
        binder.Fail("gmTransferContainer", "'" + container + "' has no TransferContainer");
    binder.BindController("scriptTransferRecord", scriptTransferRecord);
    binder.BindController("scriptTransferRecordNew", scriptTransferRecordNew);
    binder.BindController("scriptDialogTransferSuccess", scriptDialogTransferSuccess);
    binder.BindController("scriptDialogRedEnvelopesInsufficient",
                          scriptDialogRedEnvelopesInsufficient);
}

void Transfer::WireButtons() {
    gmButtonTransferRecord->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        // The front comes back to this page by itself when the records close.
        scriptTransferRecord->Show([] {});
    });
    gmButtonTransfer->AddListener([this] { RequestTransfer(); });
}

void Transfer::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    PlaceContainer();
}

// Replaces the panel instead of updating it, because a TransferContainer loads its options and
// balances only on first activation. This also drops the earlier choice. The index loop needs
// Destroy to leave the child list unchanged while it runs; otherwise every second child would be
// skipped.
void Transfer::PlaceContainer() {
    Scene& scene = GetNode().GetScene();
    for (size_t i = 0; i < gmVerticalLayoutGroup->ChildCount(); ++i)
        scene.Destroy(*gmVerticalLayoutGroup->Child(i));
    newObj = &scene.Instantiate(*gmTransferContainer, *gmVerticalLayoutGroup);
    newObj->SetActive(true);
}

void Transfer::RequestTransfer() {
    // Looked up on each tap, since PlaceContainer may have put a new panel in place since the last
    // one.
    scriptTransferContainer = newObj->GetBehaviour<TransferContainer>();
    TransferContainer& panel = *scriptTransferContainer;
    Shell& shell = Shell::Get();
    if (panel.GetSelect() == -1) {
        shell.ShowToast("请选择提现项目");
        return;
    }
    double now = GetEngine().GetClock().Time();
    // A request made at 100 blocks taps up to, but not including, 160. The tap is dropped without
    // a message.
    if (_askedAt && now - *_askedAt < kAnswerLimit) return;

    Log& log = GetEngine().GetLog();
    const Balances& balances = BalanceSync::Get().Last();
    std::optional<float> need = Yuan(panel.GetAmount());
    // The two kinds draw on different balances: red envelopes on Amount, ingots on Income. A
    // missing or malformed number counts as not enough, and a balance equal to the need passes.
    if (panel.IsRed()) {
        log.Write("红包模式");
        std::optional<float> current = Yuan(balances.Amount);
        if (!current || !need) {
            log.Write(kInsufficient);
            shell.ShowToast(kInsufficient);
            return;
        }
        // The dialog needs both figures, so it opens only when both could be read: a balance of
        // 0.3 against a need of 0.5 leads here, an unread balance to the toast above.
        if (*current < *need) {
            log.Write(kInsufficient);
            scriptDialogRedEnvelopesInsufficient->Show([] {}, *need, *current);
            return;
        }
        // Only the first red-envelope option is paid out; the others state their condition.
        if (panel.GetSelect() != 1) {
            shell.ShowToast(panel.GetTipBar1());
            return;
        }
    } else {
        log.Write("元宝模式");
        std::optional<float> income = Yuan(balances.Income);
        if (!income || !need || *income < *need) {
            log.Write(kInsufficient);
            shell.ShowToast(kInsufficient);
            return;
        }
    }

    CommonData& data = CommonData::GetInstance();
    Json request = Json::object();
    // The option travels as its id alone; its amount is used only for the check above and the
    // success dialog.
    request["wid"] = panel.GetSelect();
    request["openid"] = data.GetWeChatOpenId().value_or("");
    request["user_name"] = data.GetNickname().value_or("");
    // Set before the call, so that an answer delivered during it still finds the mark and clears
    // it.
    _askedAt = now;
    // The amount is captured by value because the player may choose another option, or the panel
    // may be replaced, before the answer comes. A late answer is still passed to OnTransferred; it
    // just leaves a newer request's mark alone.
    SdkClient::GetInstance().Transfer(
        request.dump(), Watch(), [this, amount = panel.GetAmount(), asked = now](const Result& r) {
            // An answer to a request already given up on leaves the newer one in flight.
            if (_askedAt == asked) _askedAt.reset();
            OnTransferred(r, amount);
        });
}

// Code 0 means paid. Another integer shows the backend's Msg if that is a text, while a failed
// call or an answer without an integer Code ends silently.
void Transfer::OnTransferred(const Result& result, const std::string& amount) {
    if (result.Exception()) return;
    Json answer = JsonUtils::TryParse(result.DataString());
    if (!answer.is_object()) return;
    auto code = answer.find("Code");
    if (code == answer.end() || !code->is_number_integer()) return;
    if (code->get<int64_t>() != 0) {
        auto msg = answer.find("Msg");
        if (msg != answer.end() && msg->is_string())
            Shell::Get().ShowToast(msg->get<std::string>());
        return;
    }
    // The payout lowered a balance on the backend: the home screen hears it again.
    BalanceSync::Get().RequestRefresh();
    // The panel is rebuilt on closing rather than now, which gives the refresh time to answer
    // before the new panel reads the balances.
    scriptDialogTransferSuccess->Show([this] { PlaceContainer(); }, amount);
}

}  // namespace pomora
