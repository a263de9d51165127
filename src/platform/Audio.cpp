/*
 * Logs play and stop requests in order under one mutex. TakeNew either moves a mark along the kept
 * log or, when taken events are forgotten, hands the whole log over.
 */
#include "platform/Audio.h"

#include <utility>

namespace pomora {

void RecordingAudio::Play(int channel, const std::string& clipPath, bool loop) {
    std::lock_guard lock(_mutex);
    _events.push_back(Event{channel, clipPath, loop, false});
}

void RecordingAudio::Stop(int channel) {
    std::lock_guard lock(_mutex);
    _events.push_back(Event{channel, {}, false, true});
}

std::vector<RecordingAudio::Event> RecordingAudio::Events() const {
    std::lock_guard lock(_mutex);
    return _events;
}

std::vector<RecordingAudio::Event> RecordingAudio::TakeNew() {
    std::lock_guard lock(_mutex);
    if (_forgetTaken) return std::exchange(_events, {});
    std::vector<Event> fresh(_events.begin() + static_cast<std::ptrdiff_t>(_taken), _events.end());
    _taken = _events.size();
    return fresh;
}

void RecordingAudio::SetForgetTaken(bool forget) {
    std::lock_guard lock(_mutex);
    _forgetTaken = forget;
    if (forget) {
        // With five events of which three were taken, two remain and the mark returns to 0, so the
        // next TakeNew may hand over everything left.
        _events.erase(_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(_taken));
        _taken = 0;
    }
}

}  // namespace pomora
