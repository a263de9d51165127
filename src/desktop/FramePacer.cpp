#include "desktop/FramePacer.h"

namespace pomora {

int64_t FramePacer::WaitMicros(TimePoint now) {
    if (!_started) return 0;
    auto wait = std::chrono::duration_cast<std::chrono::microseconds>(_due - now).count();
    return wait > 0 ? wait : 0;
}

void FramePacer::Next(TimePoint now) {
    auto period = std::chrono::microseconds(_period);
    if (!_started) {
        _started = true;
        _due = now + period;
        return;
    }
    _due += period;
    // Two periods behind: the frames missed are not made up.
    if (now - _due > 2 * period) _due = now + period;
}

}  // namespace pomora
