#pragma once

// The cash and ingot balances on the home screen, as the backend reports them: fetched every
// 5 seconds once the game has started and whenever a reward credited cash, with the finger
// that points at the withdrawal entry once the ingots pass 0.3 yuan, until it is dismissed.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class Button;
class Result;
class Text;

class CashBalances : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "CashBalances";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // The timer: first after 1 second, then every 5.
    void Start();
    void RefreshAmount();
    // The finger goes for good.
    void DismissFinger();

    Text* gmTextRedEnvelope = nullptr;
    Text* gmTextIngots = nullptr;
    Button* gmFinger = nullptr;

private:
    void ShowBalances(const Result& result);

    bool _syncing = false;  // a sync is out
    bool _again = false;    // and another was asked for meanwhile
};

}  // namespace pomora
