#pragma once

// Short messages over everything. One slot serves both kinds: while a toast is on screen,
// every new one is dropped, not queued. The slot belongs to the running game.

#include <string>

#include "platform/Node.h"

namespace pomora {

// The one toast slot of the run, held by the game context.
struct ToastSlot {
    NodeRef myToast;
};

class ToastUtils {
public:
    // "Prefab/Toast", gone after 2 seconds.
    static void Show(const std::string& text, Node& parent);
    // "Prefab/ToastReward", gone after 1 second.
    static void ShowReward(const std::string& text, Node& parent);
    // The toast on screen, or nullptr.
    static Node* Current();

private:
    static void Make(const char* templatePath, float lifetime, const std::string& text,
                     Node& parent);
};

}  // namespace pomora
