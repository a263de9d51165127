/*
 * Turns instants into calendar dates, steps the frame time and reads the system's clock and time
 * zone.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace pomora {

CivilDate CivilDateAt(int64_t unixMs, int32_t utcOffsetMinutes) {
    using namespace std::chrono;
    int64_t localMs = unixMs + static_cast<int64_t>(utcOffsetMinutes) * 60'000;
    // Floor, not truncation, keeps instants before 1970 on their own day: -1 ms at offset 0 is
    // 1969-12-31.
    auto days = floor<std::chrono::days>(sys_time<milliseconds>(milliseconds(localMs)));
    year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

void Clock::AdvanceFrame(int64_t dtMicros) {
    // Frame time must not run backwards, so a negative step counts as zero.
    if (dtMicros < 0) dtMicros = 0;
    _deltaMicros = dtMicros;
    _timeMicros += dtMicros;
    OnAdvance(dtMicros);
}

int64_t RealClock::WallMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t RealClock::UtcOffsetMinutes() const {
    if (_offsetOverride) return *_offsetOverride;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The field holds seconds east of UTC, daylight saving included: 28800 gives 480.
    return static_cast<int32_t>(local.tm_gmtoff / 60);
}

}  // namespace pomora
