/*
 * Works out what the next purchases cost and which fruit level they yield. Both rules switch at
 * highest level 7: below it the price follows the purchase count alone and the fruit is level 1.
 * From 7 on GetPrice ignores its count, so SumOfPrices adds the same price each time.
 */
#include "state/PriceUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "state/CoinMath.h"
#include "state/CommonData.h"

namespace pomora {

int64_t PriceUtils::GetPrice(int32_t times) {
    CommonData& data = CommonData::GetInstance();
    int32_t level = data.GetCurrentLevel();
    if (level < 7) {
        // 2^63 as a double: beyond it the price no longer fits and stays at the maximum.
        constexpr double kLimit = 9223372036854775808.0;
        int64_t p = FirstPrice;
        // Counts 0 and 1 both give 105; 2 gives 110 (from 110.25) and 3 gives 116 (from 115.5).
        for (int32_t i = 1; i < times; ++i) {
            double next = std::nearbyint(static_cast<double>(p) * 1.05);  // ties to even
            if (next >= kLimit) return std::numeric_limits<int64_t>::max();
            p = static_cast<int64_t>(next);
        }
        return p;
    }
    auto it = data.ItemProce().find(level);
    if (it == data.ItemProce().end()) {
        throw std::out_of_range("Config/ItemPrice has no level " + std::to_string(level));
    }
    int64_t price = 0;
    if (__builtin_mul_overflow(data.GetCurrentGenCoin(), static_cast<int64_t>(it->second),
                               &price)) {
        return std::numeric_limits<int64_t>::max();
    }
    return price;
}

int64_t PriceUtils::SumOfPrices(int32_t times, int32_t count) {
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t t = times <= std::numeric_limits<int32_t>::max() - i
                        ? times + i
                        : std::numeric_limits<int32_t>::max();
        sum = coins::Add(sum, GetPrice(t));
    }
    return sum;
}

int32_t BuyUtils::GetItemLevel(int32_t level) {
    if (level < 7) return 1;
    int32_t t = CommonData::GetInstance().GetBuyLevelTimes(level);
    // At -1, the stored default, the fruit is four levels below the highest: 20 gives 16.
    if (t == -1) return level <= 40 ? level - 4 : SyntheticItem::MaxFruitLevel;
    int32_t b = level < 9 ? 1 : level - 7;
    int32_t result = b;
    // At level 10 the base is 3, so t = 6 gives 3 + 6 % 4 = 5; from t = 25 on it stays 3.
    if (t < 25) result = b + t % (level == 7 ? 3 : 4);
    return std::min(result, SyntheticItem::MaxFruitLevel);
}

}  // namespace pomora
