/*
 * Show activates the overlay's node if needed before the shell opens it; Hide only calls the
 * shell's Close.
 */
#include "app/DialogLoading.h"

#include "platform/Node.h"
#include "state/Shell.h"

namespace pomora {

void DialogLoading::Show() {
    Node& node = GetNode();
    if (!node.ActiveSelf()) node.SetActive(true);
    Shell::Get().Open(kTypeName, node);
}

void DialogLoading::Hide() {
    Shell::Get().Close(GetNode());
}

}  // namespace pomora
