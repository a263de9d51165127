#pragma once

// Repeating and one-shot timers on frame time. A timer fires at most once per frame, in the
// first frame whose time has reached its due time; a repeating timer's next due time is its
// previous due time plus the period, so periods do not drift with the frame rate.

#include <cstdint>
#include <functional>
#include <vector>

namespace pomora {

using TimerId = uint64_t;

class TimerQueue {
public:
    // periodMicros 0 makes a one-shot timer.
    TimerId Add(std::function<void()> fn, int64_t dueMicros, int64_t periodMicros,
                const void* owner);
    void Cancel(TimerId id);
    void CancelAll(const void* owner);
    // Fires the timers due at `nowMicros`, ordered by due time, then by creation. Timers
    // added while this runs fire in a later frame.
    void RunDue(int64_t nowMicros);
    size_t Count() const;

private:
    struct Entry {
        TimerId id;
        int64_t due;
        int64_t period;
        const void* owner;
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<Entry> _entries;
    TimerId _nextId = 1;
};

}  // namespace pomora
