#pragma once

// The time the game runs, stamped every second once the game has started, and the offline
// reward a return after more than half an hour is offered from it.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class DialogWelcomeBack;
class SyntheticArea;

class OnlineTime : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "OnlineTime";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // Offers the offline reward when it is due, then stamps every second.
    void CheckWelcomeBackReward();

    SyntheticArea* scriptSyntheticArea = nullptr;
    DialogWelcomeBack* scriptDialogWelcomeBack = nullptr;

private:
    Routine OnLine();
};

}  // namespace pomora
