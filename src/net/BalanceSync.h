#pragma once

// The cash and ingot balances that live on the backend, as the phone last heard them, and the
// request to hear them again: a reward that credited cash asks, the home screen's balance view
// fetches them and records what it heard here. Main loop only.

#include <optional>
#include <string>

#include "platform/Signal.h"
#include "state/GameContext.h"

namespace pomora {

// One answer of the backend's balance sync.
struct Balances {
    std::optional<std::string> Amount;  // the cash balance, in yuan, as the backend writes it
    std::optional<std::string> Income;  // the ingots, in yuan

    // The answer's data (a JSON object text); none when it is not an object. A member that is
    // missing or not a text is none.
    static std::optional<Balances> FromData(const std::string& data);
};

class BalanceSync {
public:
    static BalanceSync& Get() { return GameContext::Current().Get<BalanceSync>(); }

    void RequestRefresh() { onRefresh.Emit(); }
    // What the last answer said; none before one came.
    const Balances& Last() const { return _last; }
    void Record(Balances balances) { _last = std::move(balances); }

    Signal<> onRefresh;

private:
    Balances _last;
};

}  // namespace pomora
