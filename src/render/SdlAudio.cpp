#include "render/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <unordered_map>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace pomora {

namespace {

// ALSA writes its own lines to the terminal when it finds no card; SDL loads the same library,
// so this handler quiets those too. Why sound failed is reported once, by the device.
void QuietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
               const char* /*fmt*/, ...) {}

// SDL_mixer comes with some twenty libraries of its own (its decoders, a synthesizer and what
// that needs), loaded only when a sound device is opened: a muted game never touches them.
// Reached through this table, its functions keep their own types.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

struct MixerApi {
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_Init) Init = nullptr;
    decltype(&::Mix_Quit) Quit = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_GetChunk) GetChunk = nullptr;
};

template <class F>
bool Bind(void* library, const char* name, F& to) {
    to = reinterpret_cast<F>(dlsym(library, name));
    return to != nullptr;
}

// Loaded once and kept to the end; null with `why` when it cannot be.
const MixerApi* Mixer(std::string& why) {
    static std::string error;
    static const MixerApi* api = []() -> const MixerApi* {
        void* library = dlopen(kMixerLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            const char* reason = dlerror();
            error = std::string("cannot load ") + kMixerLibrary + ": " + (reason ? reason : "");
            return nullptr;
        }
        static MixerApi a;
        bool bound = Bind(library, "Mix_OpenAudio", a.OpenAudio) &&
                     Bind(library, "Mix_CloseAudio", a.CloseAudio) &&
                     Bind(library, "Mix_Init", a.Init) && Bind(library, "Mix_Quit", a.Quit) &&
                     Bind(library, "Mix_AllocateChannels", a.AllocateChannels) &&
                     Bind(library, "Mix_LoadWAV", a.LoadWAV) &&
                     Bind(library, "Mix_FreeChunk", a.FreeChunk) &&
                     Bind(library, "Mix_PlayChannel", a.PlayChannel) &&
                     Bind(library, "Mix_HaltChannel", a.HaltChannel) &&
                     Bind(library, "Mix_Volume", a.Volume) &&
                     Bind(library, "Mix_Playing", a.Playing) &&
                     Bind(library, "Mix_GetChunk", a.GetChunk);
        if (!bound) {
            error = std::string(kMixerLibrary) + " lacks a function the game uses";
            return nullptr;
        }
        return &a;
    }();
    if (api == nullptr) why = error;
    return api;
}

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
    const MixerApi* mix = nullptr;  // once a device was opened

    void Write(const std::string& line) const {
        if (log != nullptr) log->Write(line);
    }

    bool TryOpen(std::string& why) {
        mix = Mixer(why);
        if (mix == nullptr) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return false;
        }
        if (mix->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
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
            chunk = mix->LoadWAV(file->string().c_str());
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
        mix->Init(MIX_INIT_OGG | MIX_INIT_MP3);
        mix->AllocateChannels(channels);
    }
};

SdlAudio::SdlAudio(Resources& resources, Log* log, bool muted)
    : _impl(std::make_unique<Impl>(Impl{resources, log, false, 0, {}, {}, nullptr})),
      _muted(muted) {
    // Muted from the start, the game touches no sound device at all until it is unmuted.
    if (!muted) _impl->Open();
}

SdlAudio::~SdlAudio() {
    if (!_impl->open) return;
    _impl->mix->HaltChannel(-1);
    for (auto& [path, chunk] : _impl->chunks) {
        if (chunk != nullptr) _impl->mix->FreeChunk(chunk);
    }
    _impl->mix->CloseAudio();
    _impl->mix->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::OpenChannel() {
    int channel = _impl->channels++;
    if (_impl->open) {
        _impl->mix->AllocateChannels(_impl->channels);
        _impl->mix->Volume(channel, _muted ? 0 : MIX_MAX_VOLUME);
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
        _impl->mix->HaltChannel(channel);
        return;
    }
    if (_impl->mix->PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        _impl->Write("sound: cannot play " + clipPath + ": " + Mix_GetError());
}

void SdlAudio::Stop(int channel) {
    _impl->looping.erase(channel);
    if (_impl->Valid(channel)) _impl->mix->HaltChannel(channel);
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
    if (_impl->open && _impl->channels > 0) _impl->mix->Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
}

bool SdlAudio::HasDevice() const {
    return _impl->open;
}

std::string SdlAudio::DriverName() const {
    const char* name = _impl->open ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "";
}

std::string SdlAudio::PlayingClip(int channel) const {
    if (!_impl->Valid(channel) || _impl->mix->Playing(channel) == 0) return {};
    Mix_Chunk* playing = _impl->mix->GetChunk(channel);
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
