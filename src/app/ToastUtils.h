#pragma once

// Short messages over everything. One slot serves both kinds: while a toast is on screen,
// every new one is dropped, not queued.

#include <string>

#include "platform/Node.h"

namespace pomora {

class ToastUtils {
public:
    // "Prefab/Toast", gone after 2 seconds.
    static void Show(const std::string& text, Node& parent);
    // "Prefab/ToastReward", gone after 1 second.
    static void ShowReward(const std::string& text, Node& parent);
    // Whether a toast is on screen, and its text.
    static Node* Current();
    static void Reset();

private:
    static void Make(const char* templatePath, float lifetime, const std::string& text,
                     Node& parent);
    static NodeRef myToast;
};

}  // namespace pomora
