#pragma once

// Sound output. Each audio source of the scene plays on a channel of the device; playing on
// a channel cuts off what it was playing. Clips are resource paths ("Audio/click").

#include <mutex>
#include <string>
#include <vector>

namespace pomora {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual int OpenChannel() = 0;
    virtual void Play(int channel, const std::string& clipPath, bool loop) = 0;
    virtual void Stop(int channel) = 0;
};

// Plays nothing and remembers what was asked, for tests and the automation driver.
class RecordingAudio final : public AudioDevice {
public:
    struct Event {
        int channel = 0;
        std::string clip;  // empty for a stop
        bool loop = false;
        bool stop = false;
    };

    int OpenChannel() override { return _nextChannel++; }
    void Play(int channel, const std::string& clipPath, bool loop) override;
    void Stop(int channel) override;

    std::vector<Event> Events() const;
    // Events since the previous call.
    std::vector<Event> TakeNew();
    // Keep only the events no TakeNew has taken yet (the driver, which may run for hours).
    void SetForgetTaken(bool forget);

private:
    mutable std::mutex _mutex;
    std::vector<Event> _events;
    size_t _taken = 0;
    bool _forgetTaken = false;
    int _nextChannel = 0;
};

}  // namespace pomora
