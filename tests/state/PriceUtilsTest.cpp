#include <gtest/gtest.h>

#include "state/PriceUtils.h"
#include "support/StateFixture.h"

namespace pomora {
namespace {

using PriceUtilsTest = test::StateFixture;

TEST_F(PriceUtilsTest, FirstPricesGrowByFivePercentRoundedHalfToEven) {
    const std::pair<int, int64_t> cases[] = {{0, 105},  {1, 105},  {2, 110},  {3, 116}, {4, 122},
                                             {5, 128},  {6, 134},  {7, 141},  {8, 148}, {9, 155},
                                             {10, 163}, {11, 171}, {12, 180}, {20, 265}};
    for (auto [times, price] : cases)
        EXPECT_EQ(PriceUtils::GetPrice(times), price) << times;
    EXPECT_EQ(PriceUtils::GetPrice(100000),
              std::numeric_limits<int64_t>::max());  // saturates, no overflow
}

// What the video rewards pay: twelve prices from the purchases made so far, a count at the
// top of its range included (the sanitizer build catches a signed overflow there).
TEST_F(PriceUtilsTest, TheSumOfTheNextPricesStopsAtTheTop) {
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(PriceUtils::SumOfPrices(0, 3), 105 + 105 + 110);
    EXPECT_EQ(PriceUtils::SumOfPrices(10, 1), 163);
    EXPECT_EQ(PriceUtils::SumOfPrices(kMost - 3, 12), kTop);
}

TEST_F(PriceUtilsTest, FromLevelSevenThePriceIsSecondsOfTheBoardsIncome) {
    memory.SetInt("_current_level", 7);
    EXPECT_EQ(PriceUtils::GetPrice(3), 0);  // a board that earns nothing
    Data().SetCurrentGenCoin(100);
    EXPECT_EQ(PriceUtils::GetPrice(3), 100 * Data().ItemProce().at(7));
}

TEST_F(PriceUtilsTest, PurchasedLevelsCycleThenSettle) {
    // highest level, purchases made at it (-1 for none), level bought
    const int cases[][3] = {
        {6, -1, 1},  {6, 30, 1},   {7, -1, 3},   {7, 0, 1},    {7, 1, 2},    {7, 2, 3},
        {7, 3, 1},   {7, 4, 2},    {7, 25, 1},   {8, -1, 4},   {8, 3, 4},    {8, 4, 1},
        {10, -1, 6}, {10, 0, 3},   {10, 3, 6},   {10, 24, 3},  {10, 25, 3},  {37, -1, 33},
        {37, 2, 32}, {37, 25, 30}, {40, -1, 36}, {41, -1, 37}, {41, 3, 37},  {42, -1, 37},
        {43, 0, 36}, {43, 1, 37},  {43, 2, 37},  {43, 4, 36},  {43, 30, 36},
    };
    for (const auto& c : cases) {
        if (c[1] >= 0)
            memory.SetInt("_BUY_LEVEL_TIMES_" + std::to_string(c[0]), c[1]);
        else
            memory.DeleteKey("_BUY_LEVEL_TIMES_" + std::to_string(c[0]));
        EXPECT_EQ(BuyUtils::GetItemLevel(c[0]), c[2]) << "L=" << c[0] << " t=" << c[1];
    }
}

}  // namespace
}  // namespace pomora
