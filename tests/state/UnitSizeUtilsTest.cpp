#include <gtest/gtest.h>

#include <limits>

#include "state/UnitSizeUtils.h"

namespace pomora {
namespace {

constexpr int64_t Max = std::numeric_limits<int64_t>::max();
constexpr int64_t Min = std::numeric_limits<int64_t>::min();

TEST(UnitSizeUtils, GetUnitKeepsSmallAmountsPlainAndShowsLargeOnesInUnitsOf1024) {
    struct Case {
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-5, "-5"},
        {999'999, "999999"},
        {Min, "-9223372036854775808"},
        {1'000'000, "976.6 K"},
        {1'023'948, "999.9 K"},
        {1'023'950, "1.0 M"},  // rounds to 1000.0 K, so it moves up a unit
        {1'048'575, "1.0 M"},
        {1'048'576, "1.0 M"},
        {1'000'000'000, "953.7 M"},
        {1'073'741'824, "1.0 G"},
        {123'456'789'012, "115.0 G"},
        {1'099'511'627'775, "1.0 T"},
        {1'125'899'906'842'624, "1.0 P"},
        {Max, "8.0 E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitSizeUtils::GetUnit(c.value), c.text) << c.value;
    }
}

// Exact decimal arithmetic shows where binary floating point would drift: ties land on the
// right side and long fractions keep every digit.
TEST(UnitSizeUtils, SizeSuffixRoundsExactlyAtAnyPrecision) {
    struct Case {
        int64_t value;
        int32_t places;
        const char* text;
    };
    const Case cases[] = {
        {1'000'000, 0, "977 K"},
        {1'000'000, 3, "976.563 K"},  // 976.5625: a tie, rounded away from zero
        {1'000'000, 4, "976.5625 K"},
        {1'000'000, 6, "976.562500 K"},
        {1'280, 1, "1.3 K"},    // 1.25
        {2'560, 0, "3 K"},      // 2.5
        {1'023'488, 0, "1 M"},  // 999.5 K rounds to 1000 (ties to even), so one unit up
        {1'000, 1, "1.0 K"},
        {1'023, 2, "1.00 K"},
        {999, 1, "999.0 bytes"},
        {5, 3, "5.000 bytes"},
        {Max, 0, "8 E"},
        {Max, 20, "7.99999999999999999913 E"},
        {Max, 62, "7.99999999999999999913263826201159645279403775930404663085937500 E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitSizeUtils::SizeSuffix(c.value, c.places), c.text)
            << c.value << " at " << c.places;
    }
}

TEST(UnitSizeUtils, SizeSuffixOfZeroAndNegativeValues) {
    struct Case {
        int64_t value;
        int32_t places;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "0.0 bytes"},         {0, 0, "0 bytes"},  {-1, 0, "-1 bytes"},
        {-1'000'000, 1, "-976.6 K"}, {Min, 1, "-8.0 E"},  // its magnitude does not fit in int64
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitSizeUtils::SizeSuffix(c.value, c.places), c.text) << c.value;
    }
}

TEST(UnitSizeUtils, NegativeDecimalPlacesAreOutOfRange) {
    for (int32_t places : {-1, std::numeric_limits<int32_t>::min()}) {
        try {
            UnitSizeUtils::SizeSuffix(1'000'000, places);
            FAIL() << places;
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("decimalPlaces"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace pomora
