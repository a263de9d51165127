#include "dialogs/DialogReward2.h"

#include <tuple>

#include "dialogs/RewardText.h"
#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "state/Shell.h"

namespace pomora {

void DialogReward2::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmButtonReceiver", gmButtonReceiver);
    binder.Bind("gmR", gmR);
    binder.Bind("gmI", gmI);
    binder.Bind("gmRI", gmRI);
    binder.Bind("gmCI", gmCI);
    // The amounts stand at children 1 and 3 of their group.
    for (auto [name, group, two] : {std::tuple{"gmR", gmR, false},
                                    {"gmI", gmI, false},
                                    {"gmRI", gmRI, true},
                                    {"gmCI", gmCI, true}}) {
        for (int child : two ? std::initializer_list<int>{1, 3} : std::initializer_list<int>{1}) {
            Node* text = group->Child(static_cast<size_t>(child));
            if (text == nullptr || text->GetText() == nullptr)
                binder.Fail(name, "child " + std::to_string(child) + " must be an amount text");
        }
    }
}

void DialogReward2::OnFirstActivate() {
    gmButtonReceiver->AddListener([this] { CloseThen(_close); });
}

void DialogReward2::Write(Node& group, int child, const std::string& text) {
    group.Child(static_cast<size_t>(child))->GetText()->SetText(text);
}

void DialogReward2::Open(Callback close, Node& group) {
    _close = std::move(close);
    // The popup counts no entry and checks no interstitial: the dialog that opened it did.
    BeginShow();
    for (Node* g : {gmR, gmI, gmRI, gmCI})
        g->SetActive(g == &group);
}

void DialogReward2::ShowRedEnvelope(Callback close, const std::string& redEnvelope) {
    Open(std::move(close), *gmR);
    Write(*gmR, 1, "+" + RewardText::Yuan(redEnvelope) + "元");
}

void DialogReward2::ShowIngots(Callback close, const std::string& ingots) {
    Open(std::move(close), *gmI);
    Write(*gmI, 1, "+" + RewardText::Yuan(ingots) + "元");
    Enter(kTypeName);
}

void DialogReward2::ShowRedEnvelopeIngots(Callback close, const std::string& redEnvelope,
                                          const std::string& ingots) {
    Open(std::move(close), *gmRI);
    Write(*gmRI, 1, "+" + RewardText::Yuan(redEnvelope) + "元");
    Write(*gmRI, 3, "+" + RewardText::Yuan(ingots) + "元");
    Enter(kTypeName);
}

void DialogReward2::ShowCoinIngots(Callback close, const std::string& coin,
                                   const std::string& ingots) {
    Open(std::move(close), *gmCI);
    Write(*gmCI, 1, "+" + RewardText::Coins(coin));
    Write(*gmCI, 3, "+" + RewardText::Yuan(ingots) + "元");
    Enter(kTypeName);
}

}  // namespace pomora
