#pragma once

// When the next frame is due: frames start a fixed period apart, counted from the first, so a
// late wake-up is made up by the next wait and the rate stays the period's on average. A loop
// that falls far behind (a stalled window, a slow frame) starts counting afresh instead of
// racing through the frames it missed. Time is given in, so the pacing is tested without
// sleeping.

#include <chrono>
#include <cstdint>

namespace pomora {

class FramePacer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit FramePacer(int64_t periodMicros) : _period(periodMicros) {}

    // How long to wait from `now` until the next frame is due; 0 when it is due already.
    int64_t WaitMicros(TimePoint now);
    // A frame starts at `now`.
    void Next(TimePoint now);

private:
    int64_t _period;
    bool _started = false;
    TimePoint _due;
};

}  // namespace pomora
