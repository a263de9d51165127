#include "platform/Timers.h"

#include <algorithm>

namespace pomora {

TimerId TimerQueue::Add(std::function<void()> fn, int64_t dueMicros, int64_t periodMicros,
                        const void* owner) {
    TimerId id = _nextId++;
    _entries.push_back(
        Entry{id, dueMicros, periodMicros < 0 ? 0 : periodMicros, owner, std::move(fn)});
    return id;
}

void TimerQueue::Cancel(TimerId id) {
    for (auto& e : _entries) {
        if (e.id == id) e.cancelled = true;
    }
}

void TimerQueue::CancelAll(const void* owner) {
    for (auto& e : _entries) {
        if (e.owner == owner) e.cancelled = true;
    }
}

void TimerQueue::RunDue(int64_t nowMicros) {
    std::vector<std::pair<int64_t, TimerId>> due;
    for (const auto& e : _entries) {
        if (!e.cancelled && e.due <= nowMicros) due.emplace_back(e.due, e.id);
    }
    std::sort(due.begin(), due.end());
    for (const auto& entry : due) {
        TimerId id = entry.second;
        // Look the entry up again: an earlier callback may have cancelled it or added others.
        auto it = std::find_if(_entries.begin(), _entries.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == _entries.end() || it->cancelled) continue;
        if (it->period > 0) {
            it->due += it->period;
            // A loop that fell behind by more than a period skips the missed calls.
            if (it->due <= nowMicros) it->due = nowMicros + it->period;
        } else {
            it->cancelled = true;
        }
        auto fn = it->fn;  // the callback may add timers and so move the entries
        fn();
    }
    std::erase_if(_entries, [](const Entry& e) { return e.cancelled; });
}

size_t TimerQueue::Count() const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(),
                                             [](const Entry& e) { return !e.cancelled; }));
}

}  // namespace pomora
