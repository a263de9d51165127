/*
 * Turns amount texts into display texts by reading the leading number with the C parsers and
 * ignoring whatever follows, so "12abc" counts as 12.
 */
#include "dialogs/RewardText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "state/UnitSizeUtils.h"

namespace pomora {

std::string RewardText::Yuan(const std::string& amount) {
    const char* start = amount.c_str();
    char* end = nullptr;
    float value = std::strtof(start, &end);
    // Room for the largest finite float: 39 digits, the point and two decimals.
    char text[64];
    if (end == start || !std::isfinite(value)) {
        return "0.00";  // nothing that reads as a number
    }
    if (value <= 0) value = 0.01f;
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

std::string RewardText::Coins(const std::string& coins) {
    const char* start = coins.c_str();
    char* end = nullptr;
    errno = 0;
    // Beyond the 64-bit range strtoll returns the nearest limit, which is then shown.
    long long value = std::strtoll(start, &end, 10);
    if (end == start) value = 0;
    return UnitSizeUtils::GetUnit(static_cast<int64_t>(value));
}

}  // namespace pomora
