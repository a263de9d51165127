/*
 * Reads a balance answer into two optional texts, so an absent or mistyped member stays distinct
 * from one that came as an empty text.
 */
#include "net/BalanceSync.h"

#include "platform/Json.h"

namespace pomora {

std::optional<Balances> Balances::FromData(const std::string& data) {
    Json answer = JsonUtils::TryParse(data);
    if (!answer.is_object()) return std::nullopt;
    auto text = [&answer](const char* member) -> std::optional<std::string> {
        if (!answer.contains(member) || !answer.at(member).is_string()) return std::nullopt;
        return answer.at(member).get<std::string>();
    };
    return Balances{text("Amount"), text("Income")};
}

}  // namespace pomora
