/*
 * Passes each line to the sinks and, while history is kept, stores it, all under one mutex. _taken
 * counts the leading lines TakeNew has already returned, so code that drops lines from the front
 * must reset it too.
 */
#include "platform/Log.h"

#include <utility>

namespace pomora {

void Log::Write(std::string_view line) {
    // Held while the sinks run: a sink must not call back into this log, as the mutex is not
    // recursive.
    std::lock_guard lock(_mutex);
    if (_keep) _lines.emplace_back(line);
    for (auto& sink : _sinks)
        sink(line);
}

void Log::AddSink(Sink sink) {
    std::lock_guard lock(_mutex);
    _sinks.push_back(std::move(sink));
}

std::vector<std::string> Log::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

std::vector<std::string> Log::TakeNew() {
    std::lock_guard lock(_mutex);
    // _taken is already 0 in this mode.
    if (_forgetTaken) return std::exchange(_lines, {});
    std::vector<std::string> fresh(_lines.begin() + static_cast<std::ptrdiff_t>(_taken),
                                   _lines.end());
    _taken = _lines.size();
    return fresh;
}

void Log::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
    _taken = 0;
}

void Log::SetForgetTaken(bool forget) {
    std::lock_guard lock(_mutex);
    _forgetTaken = forget;
    if (forget) {
        _lines.erase(_lines.begin(), _lines.begin() + static_cast<std::ptrdiff_t>(_taken));
        _taken = 0;
    }
}

void Log::SetKeepHistory(bool keep) {
    std::lock_guard lock(_mutex);
    _keep = keep;
    if (!keep) {
        _lines.clear();
        _taken = 0;
    }
}

}  // namespace pomora
