#pragma once

// Coin arithmetic that stops at the limits of the 64-bit balance instead of wrapping: a
// player who reaches the top keeps the top, never a negative balance shown as 0.

#include <cstdint>
#include <limits>

namespace pomora::coins {

inline int64_t Add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

inline int64_t Mul(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        bool negative = (a < 0) != (b < 0);
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return product;
}

// Whether a balance buys at a price: strictly more coins than the price, as the game rules.
// A price that stopped at the top is met by a balance that stopped there too; else a player
// at the top could never buy again.
inline bool CanPay(int64_t coins, int64_t price) {
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    return coins > price || (coins == kTop && price == kTop);
}

}  // namespace pomora::coins
