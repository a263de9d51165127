#include "render/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <unordered_map>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace pomora {

namespace {

// ALSA writes its own lines to the terminal when it finds no card; SDL loads the same library,
// so this handler quiets those too. Why sound failed is reported once, by the device.
void QuietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
               const char* /*fmt*/, ...) {}

}  // namespace

struct SdlAudio::Impl {
    Resources& resources;
    Log* log;
    bool open = false;
    int channels = 0;
    // What each channel loops, so a device opened later (unmuting) starts the music again.
    std::unordered_map<int, std::string> looping;
    // Decoded clips by resource path; nullptr marks a clip that cannot be played, so it is
    // looked for (and reported) only once.
    std::unordered_map<std::string, Mix_Chunk*> chunks;

    void Write(const std::string& line) const {
        if (log != nullptr) log->Write(line);
    }

    static bool TryOpen(std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return false;
        }
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    Mix_Chunk* Chunk(const std::string& clipPath) {
        auto found = chunks.find(clipPath);
        if (found != chunks.end()) return found->second;
        Mix_Chunk* chunk = nullptr;
        if (auto file = resources.AudioFile(clipPath)) {
            chunk = Mix_LoadWAV(file->string().c_str());
            if (chunk == nullptr)
                Write("sound: cannot decode " + file->string() + ": " + Mix_GetError());
        } else {
            Write("sound: no clip " + clipPath);
        }
        chunks.emplace(clipPath, chunk);
        return chunk;
    }

    bool Valid(int channel) const { return open && channel >= 0 && channel < channels; }

    void Open() {
        snd_lib_error_set_handler(QuietAlsa);
        std::string why;
        if (TryOpen(why)) {
            open = true;
        } else {
            // No sound card is common on build machines; the dummy driver keeps the timing of
            // channels (a clip still ends when it would have) without one.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            std::string dummyWhy;
            open = TryOpen(dummyWhy);
            Write("sound: no sound device (" + why + "): playing silent");
        }
        if (!open) return;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        Mix_AllocateChannels(channels);
    }
};

SdlAudio::SdlAudio(Resources& resources, Log* log, bool muted)
    : _impl(std::make_unique<Impl>(Impl{resources, log, false, 0, {}, {}})), _muted(muted) {
    // Muted from the start, the game touches no sound device at all until it is unmuted.
    if (!muted) _impl->Open();
}

SdlAudio::~SdlAudio() {
    if (!_impl->open) return;
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : _impl->chunks) {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::OpenChannel() {
    int channel = _impl->channels++;
    if (_impl->open) {
        Mix_AllocateChannels(_impl->channels);
        Mix_Volume(channel, _muted ? 0 : MIX_MAX_VOLUME);
    }
    return channel;
}

void SdlAudio::Play(int channel, const std::string& clipPath, bool loop) {
    if (channel < 0 || channel >= _impl->channels) return;
    if (loop) {
        _impl->looping[channel] = clipPath;
    } else {
        _impl->looping.erase(channel);
    }
    if (!_impl->Valid(channel)) return;
    Mix_Chunk* chunk = _impl->Chunk(clipPath);
    if (chunk == nullptr) {
        Mix_HaltChannel(channel);
        return;
    }
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        _impl->Write("sound: cannot play " + clipPath + ": " + Mix_GetError());
}

void SdlAudio::Stop(int channel) {
    _impl->looping.erase(channel);
    if (_impl->Valid(channel)) Mix_HaltChannel(channel);
}

void SdlAudio::SetMuted(bool muted) {
    _muted = muted;
    if (!muted && !_impl->open) {
        _impl->Open();
        if (!_impl->open) return;
        auto looping = _impl->looping;
        for (const auto& [channel, clip] : looping)
            Play(channel, clip, true);
    }
    if (_impl->open && _impl->channels > 0) Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
}

bool SdlAudio::HasDevice() const {
    return _impl->open;
}

std::string SdlAudio::DriverName() const {
    const char* name = _impl->open ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "";
}

std::string SdlAudio::PlayingClip(int channel) const {
    if (!_impl->Valid(channel) || Mix_Playing(channel) == 0) return {};
    Mix_Chunk* playing = Mix_GetChunk(channel);
    for (const auto& [path, chunk] : _impl->chunks) {
        if (chunk == playing) return path;
    }
    return {};
}

size_t SdlAudio::CachedClips() const {
    size_t n = 0;
    for (const auto& [path, chunk] : _impl->chunks)
        n += chunk != nullptr ? 1 : 0;
    return n;
}

}  // namespace pomora
