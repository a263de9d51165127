#include "state/TimeUtils.h"

#include <cstdio>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "state/GameContext.h"

namespace pomora {

namespace {

// Components of a duration the way a time span reports them: each truncated toward zero,
// so a negative duration gives negative parts and never reaches the hour or minute forms.
struct Parts {
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
};

Parts Split(int32_t duration) {
    return {duration / 3600 % 24, duration / 60 % 60, duration % 60};
}

std::string HoursText(const Parts& p) {
    return std::to_string(p.hours) + "小时 " + std::to_string(p.minutes) + "分钟 " +
           std::to_string(p.seconds) + "秒";
}

}  // namespace

std::string TimeUtils::Getyyyy_MM_dd() {
    CivilDate date = GameContext::Current().GetEngine().GetClock().LocalDate();
    char text[48];
    std::snprintf(text, sizeof text, "%04d_%02d_%02d", date.year, date.month, date.day);
    return text;
}

int64_t TimeUtils::Timestamp() {
    return GameContext::Current().GetEngine().GetClock().WallMs();
}

int64_t TimeUtils::GetTimeStamp(std::chrono::system_clock::time_point /*dt*/) {
    return Timestamp();
}

std::string TimeUtils::SecondFormatMinute(int32_t duration) {
    Parts p = Split(duration);
    if (p.hours > 0) return HoursText(p);
    if (p.minutes > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d", p.minutes, p.seconds);
        return text;
    }
    return std::to_string(p.seconds);
}

std::string TimeUtils::LeftTime(int32_t duration) {
    Parts p = Split(duration);
    if (p.hours > 0) return HoursText(p);
    if (p.minutes > 0) return std::to_string(p.minutes) + "分 " + std::to_string(p.seconds) + "秒";
    return std::to_string(p.seconds) + "秒";
}

}  // namespace pomora
