#pragma once

#include <cstdint>

namespace pomora {

// The price of the next purchase.
class PriceUtils {
public:
    static constexpr int64_t FirstPrice = 105;
    // `times`: purchases made so far. Below highest level 7 the price starts at 105 and grows
    // by 5% per purchase (rounded half to even at each step); from level 7 on it is the
    // board's coins per second times the level's price multiplier.
    static int64_t GetPrice(int32_t times);
    // The prices of the `count` purchases from `times` on, added up, stopping at the top of
    // the balance; a count near the top of its range prices the rest as the top purchase.
    static int64_t SumOfPrices(int32_t times, int32_t count);
};

// The level of the fruit that the next purchase yields.
class BuyUtils {
public:
    // `level`: the highest level reached.
    static int32_t GetItemLevel(int32_t level);
};

}  // namespace pomora
