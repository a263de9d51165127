/*
 * Checks date keys, timestamps and duration texts against a clock the tests set by hand. The
 * fixture's clock supplies both wall time and UTC offset, so no result depends on the machine's
 * time zone. The duration texts need no clock and run without the fixture.
 */
#include <gtest/gtest.h>

#include "state/TimeUtils.h"
#include "support/StateFixture.h"

namespace pomora {
namespace {

// Both constants are in milliseconds, the unit SetWallMs takes.
constexpr int64_t March8Utc = 1'709'856'000'000;  // 2024-03-08 00:00:00 UTC
constexpr int64_t HourMs = 3'600'000;

using TimeUtilsTest = test::StateFixture;

// The key is the date of wall time plus offset. With 480 minutes, 16:00 UTC on 7 March is already
// 00:00 on 8 March, and one millisecond less is still the 7th.
TEST_F(TimeUtilsTest, DateKeyTurnsAtLocalMidnightNotUtcMidnight) {
    struct Case {
        int32_t offsetMinutes;
        int64_t wallMs;
        const char* key;
    };
    const Case cases[] = {
        // UTC+8: local midnight is 16:00 UTC the day before.
        {480, March8Utc - 8 * HourMs - 1, "2024_03_07"},
        {480, March8Utc - 8 * HourMs, "2024_03_08"},
        {480, March8Utc - 1, "2024_03_08"},  // UTC midnight changes nothing
        {480, March8Utc, "2024_03_08"},
        // UTC-5: local midnight is 05:00 UTC.
        {-300, March8Utc, "2024_03_07"},
        {-300, March8Utc + 5 * HourMs - 1, "2024_03_07"},
        {-300, March8Utc + 5 * HourMs, "2024_03_08"},
        {0, 946'598'400'000, "1999_12_31"},
    };
    for (const auto& c : cases) {
        // Offset and time are both set for each row, so no row inherits a value from the one
        // before.
        clock.SetUtcOffsetMinutes(c.offsetMinutes);
        clock.SetWallMs(c.wallMs);
        EXPECT_EQ(TimeUtils::Getyyyy_MM_dd(), c.key) << c.offsetMinutes << " " << c.wallMs;
    }
}

TEST_F(TimeUtilsTest, DateKeyFollowsTheRunningClock) {
    clock.SetUtcOffsetMinutes(480);
    clock.SetWallMs(March8Utc - 8 * HourMs - 1);
    EXPECT_EQ(TimeUtils::Getyyyy_MM_dd(), "2024_03_07");
    // AdvanceFrame takes microseconds, so 1'000 is just enough to cross local midnight.
    clock.AdvanceFrame(1'000);  // one millisecond of frame time
    EXPECT_EQ(TimeUtils::Getyyyy_MM_dd(), "2024_03_08");
}

TEST_F(TimeUtilsTest, TimestampsReadTheGameClock) {
    clock.SetWallMs(March8Utc + 123);
    EXPECT_EQ(TimeUtils::Timestamp(), March8Utc + 123);
    // The argument is ignored: a far-off date still gives the clock's reading.
    EXPECT_EQ(TimeUtils::GetTimeStamp(std::chrono::system_clock::time_point{}), March8Utc + 123);
    // 2'500'000 microseconds are 2500 ms, which added to the 123 already on the clock make 2623.
    clock.AdvanceFrame(2'500'000);
    EXPECT_EQ(TimeUtils::Timestamp(), March8Utc + 2'623);
}

TEST(TimeUtils, DurationTexts) {
    struct Case {
        int32_t seconds;
        const char* countdown;
        const char* left;
    };
    // The two texts differ below an hour and agree from 3'600 up. Days are taken off first: 86'400
    // + 65 leaves 65 seconds, hence 01:05.
    const Case cases[] = {
        {0, "0", "0秒"},
        {42, "42", "42秒"},
        {59, "59", "59秒"},
        {60, "01:00", "1分 0秒"},
        {65, "01:05", "1分 5秒"},
        {300, "05:00", "5分 0秒"},
        {725, "12:05", "12分 5秒"},
        {3'599, "59:59", "59分 59秒"},
        {3'600, "1小时 0分钟 0秒", "1小时 0分钟 0秒"},
        {3'723, "1小时 2分钟 3秒", "1小时 2分钟 3秒"},
        {86'399, "23小时 59分钟 59秒", "23小时 59分钟 59秒"},
        {86'400, "0", "0秒"},  // whole days are dropped
        {86'400 + 3'600, "1小时 0分钟 0秒", "1小时 0分钟 0秒"},
        {86'400 + 65, "01:05", "1分 5秒"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeUtils::SecondFormatMinute(c.seconds), c.countdown) << c.seconds;
        EXPECT_EQ(TimeUtils::LeftTime(c.seconds), c.left) << c.seconds;
    }
}

}  // namespace
}  // namespace pomora
