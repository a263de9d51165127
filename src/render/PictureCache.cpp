// The scene's pictures: read from files or bytes, greyed for the locked look, kept while shown.

#include "render/PictureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "platform/Resources.h"
#include "render/ScaledCopies.h"

namespace pomora {

namespace {

std::string PictureKey(const Picture& picture, bool gray) {
    return gray ? picture.path + "\x1fgray" : picture.path;
}

// A downloaded picture (the player's avatar) is drawn from its bytes, never a file.
SurfacePtr ReadPicture(const Picture& picture) {
    if (!picture.encoded) return SurfacePtr{IMG_Load(picture.file.string().c_str())};
    const std::string& bytes = *picture.encoded;
    return SurfacePtr{
        IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)};
}

// The pixel of a picture that is one colour all over (the white that backdrops and bars are
// tinted from), which draws upright as a filled rectangle instead of a copy of the window's
// size.
std::optional<uint32_t> SolidColour(const SDL_Surface& s) {
    if (s.format->BytesPerPixel != 4 || s.w <= 0 || s.h <= 0) return std::nullopt;
    const auto* first = static_cast<const Uint32*>(s.pixels);
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            if (row[x] != *first) return std::nullopt;
        }
    }
    return *first;
}

// Whether every pixel of a picture is opaque: drawn untinted, it is then copied over what lies
// below it instead of blended with it, which SDL's software renderer does several times faster.
bool Opaque(const SDL_Surface& s) {
    Uint32 alpha = s.format->Amask;
    if (s.format->BytesPerPixel != 4 || alpha == 0) return false;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            if ((row[x] & alpha) != alpha) return false;
        }
    }
    return true;
}

// The locked look: the picture's own light and dark, without its colour.
void MakeGray(SDL_Surface& s) {
    SDL_LockSurface(&s);
    for (int y = 0; y < s.h; ++y) {
        auto* row = static_cast<Uint8*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
        for (int x = 0; x < s.w; ++x) {
            Uint8* p = row + static_cast<ptrdiff_t>(x) * 4;
            auto l = static_cast<Uint8>(0.30f * static_cast<float>(p[0]) +
                                        0.59f * static_cast<float>(p[1]) +
                                        0.11f * static_cast<float>(p[2]));
            p[0] = p[1] = p[2] = l;
        }
    }
    SDL_UnlockSurface(&s);
}

}  // namespace

PictureCache::PictureCache(RenderTarget& target, ScaledCopies& copies)
    : _target(target), _copies(copies) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

void PictureCache::Keep(const Picture& picture, bool gray) {
    auto it = _pictures.find(PictureKey(picture, gray));
    if (it != _pictures.end()) it->second.lastUsed = _target.serial;
}

void PictureCache::DropUnusedSince(uint64_t serial) {
    std::vector<uint64_t> gone;
    std::erase_if(_pictures, [&](const auto& entry) {
        if (entry.second.lastUsed >= serial) return false;
        gone.push_back(entry.second.drawn.source);
        return true;
    });
    _copies.Drop(gone);
}

Texture PictureCache::Load(const Picture& picture, bool gray) {
    std::string key = PictureKey(picture, gray);
    auto it = _pictures.find(key);
    if (it == _pictures.end()) {
        CachedPicture loaded;
        SurfacePtr file = ReadPicture(picture);
        if (file) {
            // The drawing code reads RGBA; most PNGs decode to it already.
            SurfacePtr s =
                file->format->format == SDL_PIXELFORMAT_RGBA32
                    ? std::move(file)
                    : SurfacePtr{SDL_ConvertSurfaceFormat(file.get(), SDL_PIXELFORMAT_RGBA32, 0)};
            if (s) {
                if (gray) MakeGray(*s);
                loaded.drawn = _target.Adopt(*s);
                if (loaded.drawn.surface) {
                    loaded.solid = SolidColour(*loaded.drawn.surface);
                    loaded.opaque = Opaque(*loaded.drawn.surface);
                }
            }
        }
        it = _pictures.emplace(std::move(key), std::move(loaded)).first;
    }
    it->second.lastUsed = _target.serial;
    Texture t = it->second.drawn.View();
    t.solid = it->second.solid;
    t.opaque = it->second.opaque;
    return t;
}

}  // namespace pomora
