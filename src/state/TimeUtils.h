#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pomora {

// Dates, timestamps and duration texts. Time comes from the installed game clock only.
class TimeUtils {
public:
    // Today's local date as "yyyy_MM_dd"; it changes at local midnight.
    static std::string Getyyyy_MM_dd();
    // Unix milliseconds of the game clock.
    static int64_t Timestamp();
    // The same reading as Timestamp(); `dt` is not looked at.
    static int64_t GetTimeStamp(std::chrono::system_clock::time_point dt);

    // "H小时 M分钟 S秒" from one hour up, "MM:SS" from one minute up, else the bare seconds.
    // Whole days are dropped.
    static std::string SecondFormatMinute(int32_t duration);
    // "H小时 M分钟 S秒", "M分 S秒" or "S秒". Whole days are dropped.
    static std::string LeftTime(int32_t duration);
};

}  // namespace pomora
