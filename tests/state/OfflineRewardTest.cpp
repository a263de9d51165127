// The offline reward and the catalogue total, with figures worked out from the game's rules by
// hand.

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "state/CatalogueTotal.h"
#include "state/OfflineReward.h"

namespace pomora {
namespace {

// An absence must exceed 1 800 000 ms, so exactly half an hour earns nothing. Coins are whole
// seconds times income, divided by 100, times 30, then held to eight times the next price.
TEST(OfflineReward, ThirtyCoinsForEveryHundredEarnedAfterHalfAnHourCappedAtEightPrices) {
    constexpr int64_t kNow = 1'709'870'400'000;
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* name;
        int64_t awayMs;  // 0: never stamped
        int64_t perSecond;
        int64_t nextPrice;
        bool due;
        int64_t seconds, coins;
    };
    // In the last row a year of seconds times kTop / 1000 would leave the int64 range, so the
    // product has to stop at the top; the cap then gives 8 * 105 = 840.
    const Case cases[] = {
        {"never stamped", 0, 1000, 100'000, false, 0, 0},
        {"exactly half an hour", 1'800'000, 1000, 100'000, false, 0, 0},
        // 1800 s * 1 coin / 100 = 18, * 30 = 540.
        {"a millisecond more", 1'800'001, 1, 100'000, true, 1800, 540},
        // 3600 s * 1000 / 100 * 30 = 1 080 000, over 8 * 100 000.
        {"an hour at 1000 a second", 3'600'000, 1000, 100'000, true, 3600, 800'000},
        // 2000 s * 7 = 14 000 / 100 = 140 (no rounding up), * 30 = 4200.
        {"divided before multiplied", 2'000'999, 7, 100'000, true, 2000, 4200},
        {"an empty board still offers", 7'200'000, 0, 105, true, 7200, 0},
        {"earnings past the top", 365LL * 86'400'000, kTop / 1000, 105, true, 31'536'000, 840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row with awayMs 0 passes the stamp 0 itself; subtracting it from kNow would test an
        // absence of no length instead.
        auto reward =
            OfflineReward::For(c.awayMs > 0 ? kNow - c.awayMs : 0, kNow, c.perSecond, c.nextPrice);
        // An assertion that ends the test, because the lines below dereference the optional.
        ASSERT_EQ(reward.has_value(), c.due);
        if (!c.due) continue;
        EXPECT_EQ(reward->seconds, c.seconds);
        EXPECT_EQ(reward->coins, c.coins);
    }
    EXPECT_FALSE(OfflineReward::For(kNow + 5'000'000, kNow, 10, 100).has_value())
        << "a stamp from the future is no absence";
}

// Of adds the prices of rows up to the highest level and Count counts them, both leaving out the
// final row of the map.
TEST(CatalogueTotal, TheReachedRowsCountButNeverTheLast) {
    const std::map<int32_t, ItemInfo> items = {
        {1, {"a", "", 1}}, {2, {"b", "", 2}}, {3, {"c", "", 5}}, {4, {"d", "", 10}}};
    struct Case {
        int32_t highest, total, count;
    };
    // Level 3 gives 1 + 2 + 5 = 8 over three rows. Levels 4 and 43 give the same, since the row
    // priced 10 is the last.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 2}, {3, 8, 3}, {4, 8, 3}, {43, 8, 3}};
    for (auto [highest, total, count] : cases) {
        EXPECT_EQ(CatalogueTotal::Of(items, highest), total) << "highest level " << highest;
        EXPECT_EQ(CatalogueTotal::Count(items, highest), count) << "highest level " << highest;
    }
    EXPECT_EQ(CatalogueTotal::Of({{1, {"a", "", 7}}}, 1), 0) << "one row is only the last";
    EXPECT_EQ(CatalogueTotal::Count({{1, {"a", "", 7}}}, 1), 0);
    EXPECT_EQ(CatalogueTotal::Of({}, 10), 0);
    EXPECT_EQ(CatalogueTotal::Count({}, 10), 0);
}

}  // namespace
}  // namespace pomora
