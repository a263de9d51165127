/*
 * Shows reward amounts by switching on one of four groups and writing its texts. Each public Show
 * method picks a group, the advertisement choice and the child indexes to fill, then hands them to
 * Open, which runs the shared sequence. Bind checks those same indexes beforehand, so the two must
 * change together.
 */
#include "dialogs/DialogReward2.h"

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
    auto amountAt = [&binder](const char* name, Node* group, size_t child) {
        Node* text = group->Child(child);
        // Open dereferences these texts without a check, so a scene with the wrong layout is
        // reported here, at binding.
        if (text == nullptr || text->GetText() == nullptr)
            binder.Fail(name, "child " + std::to_string(child) + " must be an amount text");
    };
    amountAt("gmR", gmR, 1);
    amountAt("gmI", gmI, 1);
    amountAt("gmRI", gmRI, 1);
    amountAt("gmRI", gmRI, 3);
    amountAt("gmCI", gmCI, 1);
    amountAt("gmCI", gmCI, 3);
}

void DialogReward2::WireButtons() {
    gmButtonReceiver->AddListener([this] { CloseThen(_close); });
}

void DialogReward2::Open(Callback close, Node& group, bool withAd,
                         std::initializer_list<std::pair<size_t, std::string>> amounts) {
    _close = std::move(close);
    // DialogSteps reads this flag, so it is set before the show sequence begins.
    _withAd = withAd;
    BeginShow();
    // The previous showing may have left another group active; this leaves just the chosen one in
    // view.
    for (Node* g : {gmR, gmI, gmRI, gmCI})
        g->SetActive(g == &group);
    for (const auto& [child, text] : amounts)
        group.Child(child)->GetText()->SetText(text);
    FinishShow();
}

void DialogReward2::ShowRedEnvelope(Callback close, const std::string& redEnvelope) {
    Open(std::move(close), *gmR, false, {{1, "+" + RewardText::Yuan(redEnvelope) + "元"}});
}

void DialogReward2::ShowIngots(Callback close, const std::string& ingots) {
    Open(std::move(close), *gmI, true, {{1, "+" + RewardText::Yuan(ingots) + "元"}});
}

void DialogReward2::ShowRedEnvelopeIngots(Callback close, const std::string& redEnvelope,
                                          const std::string& ingots) {
    Open(std::move(close), *gmRI, true,
         {{1, "+" + RewardText::Yuan(redEnvelope) + "元"},
          {3, "+" + RewardText::Yuan(ingots) + "元"}});
}

void DialogReward2::ShowCoinIngots(Callback close, const std::string& coin,
                                   const std::string& ingots) {
    // Coins go through their own formatter and carry no yuan suffix, unlike the ingots at child 3.
    Open(std::move(close), *gmCI, true,
         {{1, "+" + RewardText::Coins(coin)}, {3, "+" + RewardText::Yuan(ingots) + "元"}});
}

}  // namespace pomora
