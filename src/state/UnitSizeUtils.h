#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pomora {

// Compact texts of coin amounts in units of 1024 (a million coins is "976.6 K").
class UnitSizeUtils {
public:
    // Unit text by magnitude m, which stands for 1024 to the power m.
    static constexpr std::array<const char*, 9> SizeSuffixes = {"bytes", "K", "M", "G", "T",
                                                                "P",     "E", "Z", "Y"};

    // Plain decimal below 1,000,000 (negatives included), else SizeSuffix(value, 1).
    static std::string GetUnit(int64_t value);

    // value / 1024^m with exactly decimalPlaces decimals and "," group separators, a space
    // and the unit. Exact for every int64: 0 is "0.0 bytes" (with the asked decimals) and a
    // negative value is "-" before the text of its magnitude. Throws std::out_of_range for
    // decimalPlaces < 0.
    static std::string SizeSuffix(int64_t value, int32_t decimalPlaces);
};

}  // namespace pomora
