/*
 * Shows an error text with two ways out and holds the caller's callback for each. Both buttons go
 * through Close, which closes the dialog before it runs the chosen callback.
 */
#include "app/DialogException.h"

#include "platform/Binder.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

void DialogException::Bind(Binder& binder) {
    binder.Bind("gmButtonExit", gmButtonExit);
    binder.Bind("gmButtonRetry", gmButtonRetry);
    binder.Bind("gmTextContent", gmTextContent);
}

void DialogException::OnFirstActivate() {
    gmButtonExit->AddListener([this] { Close(_exit); });
    gmButtonRetry->AddListener([this] { Close(_retry); });
}

void DialogException::Show(const std::string& content, std::function<void()> retry,
                           std::function<void()> exit) {
    Node& node = GetNode();
    if (!node.ActiveSelf()) node.SetActive(true);
    gmTextContent->SetText(content);
    // Each Show replaces both callbacks, so those of an earlier one no longer run.
    _retry = std::move(retry);
    _exit = std::move(exit);
    CommonData::GetInstance().AddDialogEnterTimes();
    Shell::Get().Open(kTypeName, node);
}

void DialogException::Close(const std::function<void()>& then) {
    Shell& shell = Shell::Get();
    // Closing comes first: a retry that fails at once can call Show, and closing afterwards would
    // take that new dialog down.
    shell.Close(GetNode());
    shell.PlaySound(SoundEffects::CLICK);
    if (then) {
        auto run = then;  // the callback may show the dialog again and replace it
        run();
    }
}

}  // namespace pomora
