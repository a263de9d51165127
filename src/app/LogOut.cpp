/*
 * Shows the account terms and erases the player's data once they are agreed to. The tick button
 * flips one flag, which decides whether the log-out button shows a toast or goes on to the erasure
 * and the quit.
 */
#include "app/LogOut.h"

#include "net/BalanceSync.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

void LogOut::Bind(Binder& b) {
    BasePage::Bind(b);
    b.Bind("gmVerticalLayoutGroupContent", gmVerticalLayoutGroupContent);
    b.Bind("gmItem", gmItem);
    b.Bind("gmButtonSelect", gmButtonSelect);
    b.Bind("gmSelect", gmSelect);
    b.Bind("gmButtonLogOut", gmButtonLogOut);
}

void LogOut::WireButtons() {
    // The terms are the layout's paragraphs, copied into the list once.
    Scene& scene = GetNode().GetScene();
    // The copies go under a different parent, so the child count that bounds this loop does not
    // grow.
    for (size_t i = 0; i < gmItem->ChildCount(); ++i)
        scene.Instantiate(*gmItem->Child(i), *gmVerticalLayoutGroupContent);
    gmButtonSelect->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        _argee = !_argee;
        RefreshSelect();
    });
    gmButtonLogOut->AddListener([this] {
        Shell::Get().PlaySound(SoundEffects::CLICK);
        if (!_argee) {
            Shell::Get().ShowToast("请仔细阅读并勾选协议");
            return;
        }
        Erase();
    });
    // Sets the mark from the flag at wiring time, whatever state the layout gave it.
    RefreshSelect();
}

void LogOut::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
}

void LogOut::RefreshSelect() {
    gmSelect->SetActive(_argee);
}

// The quit comes last, after the three clearing calls have been made.
void LogOut::Erase() {
    CommonData::GetInstance().DeleteAll();
    BalanceSync::Get().Record({});
    SdkClient::GetInstance().ClearAll();
    // Quitting ends the frame here: nothing of the run writes the player back.
    GetEngine().RequestQuit();
}

}  // namespace pomora
