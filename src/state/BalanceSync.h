#pragma once

// "Fetch the backend's balances again": what a reward that credited cash asks of the home
// screen, which owns the sync. The home screen connects; dialogs and the board ask.

#include "platform/Signal.h"
#include "state/GameContext.h"

namespace pomora {

class BalanceSync {
public:
    static BalanceSync& Get() { return GameContext::Current().Get<BalanceSync>(); }
    void RequestRefresh() { onRefresh.Emit(); }

    Signal<> onRefresh;
};

}  // namespace pomora
