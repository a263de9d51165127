/*
 * Gives pages their show and close sequence, choosing by PageSteps() between the front stack and
 * plain showing and hiding; the row must answer alike both times. The two free helpers also serve
 * BaseDialog.
 */
#include "dialogs/BasePage.h"

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "state/FrontStack.h"
#include "state/Shell.h"

namespace pomora {

Button* BindCloseButton(Binder& binder) {
    Node* close = nullptr;
    binder.BindOptional("gmButtonClose", close);
    if (close == nullptr) return nullptr;
    // The failure is reported and null still returned, so callers test the pointer before wiring
    // it.
    if (close->GetButton() == nullptr) binder.Fail("gmButtonClose", "is not a button");
    return close->GetButton();
}

void RunCopy(const std::function<void()>& then) {
    if (!then) return;
    // `then` is often _close itself, and assigning to that during its own call would destroy the
    // running closure.
    std::function<void()> run = then;
    run();
}

void BasePage::Bind(Binder& binder) {
    gmButtonClose = BindCloseButton(binder);
}

void BasePage::OnFirstActivate() {
    if (gmButtonClose != nullptr) gmButtonClose->AddListener([this] { Close(); });
    WireButtons();
}

void BasePage::BeginShow() {
    if (PageSteps().takesFront) {
        FrontStack::Get().Open(TypeName(), GetNode());
    } else {
        FrontStack::Show(GetNode());
    }
}

void BasePage::HidePage() {
    if (PageSteps().takesFront) {
        FrontStack::Get().Close(GetNode());
    } else {
        Shell::Get().HideUI(GetNode());
    }
}

void BasePage::ClosePage(const Callback& then) {
    if (PageSteps().clickOnClose) Shell::Get().PlaySound(SoundEffects::CLICK);
    HidePage();
    RunCopy(then);
}

}  // namespace pomora
