#pragma once

// The desktop's sound: every channel the scene opens is one SDL_mixer channel, and clips are
// the files the resources name. Without a sound card the device says so in one line and falls
// back to SDL's dummy driver or, when even that fails, runs silent: the game never stops for
// want of sound. A device muted from the start opens nothing until it is unmuted.

#include <memory>
#include <string>

#include "platform/Audio.h"

namespace pomora {

class Log;
class Resources;

class SdlAudio final : public AudioDevice {
public:
    // Opens the sound device at once unless muted. `log` (may be null) hears, in one line, why
    // sound is unavailable.
    SdlAudio(Resources& resources, Log* log, bool muted = false);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    int OpenChannel() override;
    // Cuts off what the channel played. A clip that is missing or does not decode plays
    // nothing and is reported once.
    void Play(int channel, const std::string& clipPath, bool loop) override;
    void Stop(int channel) override;

    // Once a device is open, muted channels go on playing at volume zero, so unmuting resumes
    // the music mid-song. Unmuting a device that was muted from the start opens it and starts
    // what the channels loop (the music) from the beginning.
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }

    // False when no driver could be opened and nothing is heard.
    bool HasDevice() const;
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy"), or empty when silent.
    std::string DriverName() const;
    // The clip a channel is playing now, or empty.
    std::string PlayingClip(int channel) const;
    // The clips decoded so far; each file is decoded once.
    size_t CachedClips() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _muted = false;
};

}  // namespace pomora
