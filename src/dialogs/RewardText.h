#pragma once

// How the reward popups write amounts: yuan with two decimals and never less than 0.01 (a
// reward is never shown as nothing), coins in the unit format. An amount text that is not a
// number shows what of it could be read, or nothing at all ("0.00", "0"), and never stops
// the popup.

#include <string>

namespace pomora {

class RewardText {
public:
    // "F": the text read as a 32-bit float, 0.01 when 0 or less, with two decimals.
    static std::string Yuan(const std::string& amount);
    // "U": the text read as a 64-bit whole number, in the unit format.
    static std::string Coins(const std::string& coins);
};

}  // namespace pomora
