#pragma once

// The one source of time. Frame time is the sum of the frame loop's steps, kept in integer
// microseconds so that virtual runs are exact; wall time is Unix milliseconds; the local
// calendar date follows a UTC offset.

#include <cstdint>
#include <optional>

namespace pomora {

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The calendar date of a Unix millisecond instant shifted by an offset in minutes.
CivilDate CivilDateAt(int64_t unixMs, int32_t utcOffsetMinutes);

class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since the loop started, advanced by the loop only.
    double Time() const { return static_cast<double>(_timeMicros) / 1e6; }
    int64_t TimeMicros() const { return _timeMicros; }
    // Length of the current frame in seconds.
    float DeltaTime() const { return static_cast<float>(_deltaMicros) / 1e6f; }
    int64_t DeltaMicros() const { return _deltaMicros; }

    // Called by the frame loop at the start of each frame.
    void AdvanceFrame(int64_t dtMicros);

    virtual int64_t WallMs() const = 0;
    // Offset of local time from UTC, in minutes, at the current wall time.
    virtual int32_t UtcOffsetMinutes() const = 0;
    CivilDate LocalDate() const { return CivilDateAt(WallMs(), UtcOffsetMinutes()); }

protected:
    virtual void OnAdvance(int64_t /*dtMicros*/) {}

private:
    int64_t _timeMicros = 0;
    int64_t _deltaMicros = 0;
};

// For tests and the automation driver: wall time moves with the frames and can be set.
class VirtualClock final : public Clock {
public:
    // The wall times it holds: years 1 to 9999. Kept in microseconds, a time near the int64
    // limit of milliseconds would not fit, and the game subtracts wall times freely.
    static constexpr int64_t MinWallMs = -62'135'596'800'000;  // 0001-01-01T00:00:00Z
    static constexpr int64_t MaxWallMs = 253'402'300'799'999;  // 9999-12-31T23:59:59.999Z
    static bool HoldsWallMs(int64_t wallMs) { return wallMs >= MinWallMs && wallMs <= MaxWallMs; }

    // A start outside the range above is taken as its nearest end.
    explicit VirtualClock(int64_t startWallMs = 0, int32_t utcOffsetMinutes = 0)
        : _wallMicros(Micros(startWallMs)), _offsetMinutes(utcOffsetMinutes) {}

    int64_t WallMs() const override { return _wallMicros / 1000; }
    int32_t UtcOffsetMinutes() const override { return _offsetMinutes; }
    // As the constructor, a time outside the range is taken as its nearest end.
    void SetWallMs(int64_t wallMs) { _wallMicros = Micros(wallMs); }
    void SetUtcOffsetMinutes(int32_t minutes) { _offsetMinutes = minutes; }

protected:
    void OnAdvance(int64_t dtMicros) override { _wallMicros += dtMicros; }

private:
    static int64_t Micros(int64_t wallMs) {
        return (wallMs < MinWallMs ? MinWallMs : wallMs > MaxWallMs ? MaxWallMs : wallMs) * 1000;
    }

    int64_t _wallMicros;
    int32_t _offsetMinutes;
};

// The desktop's clock: the system's wall time and, unless overridden, its time zone.
class RealClock final : public Clock {
public:
    explicit RealClock(std::optional<int32_t> utcOffsetMinutes = std::nullopt)
        : _offsetOverride(utcOffsetMinutes) {}

    int64_t WallMs() const override;
    int32_t UtcOffsetMinutes() const override;

private:
    std::optional<int32_t> _offsetOverride;
};

}  // namespace pomora
