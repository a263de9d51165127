#pragma once

// What every part of the renderer shares: the SDL renderer, the frame on it, drawable pictures.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Engine.h"
#include "platform/Math.h"
#include "render/DirtyRegion.h"

struct SDL_Color;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace pomora {

inline constexpr float kDesignW = Engine::kDesignSize.x;
inline constexpr float kDesignH = Engine::kDesignSize.y;

// A colour with an extra opacity, in bytes.
SDL_Color Rgba(const Color& c, float alpha);

struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A picture as the drawing code sees it; the caches own it. Under the GL renderer it is a
// texture; under the software renderer, its pixels, drawn through copies.
struct Texture {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;
    uint64_t source = 0;  // names the picture among the copies
    int w = 0;
    int h = 0;
    std::optional<uint32_t> solid;  // software: every pixel of the picture is this one
    bool opaque = false;            // software: every pixel of the picture is opaque

    bool Valid() const { return texture != nullptr || surface != nullptr; }
};

// A picture made drawable, owned by the cache that keeps it.
struct OwnedPicture {
    TexturePtr texture;  // the GL renderer's
    SurfacePtr surface;  // the software renderer's
    uint64_t source = 0;
    int w = 0;
    int h = 0;

    bool Valid() const { return texture || surface; }
    Texture View() const { return {texture.get(), surface.get(), source, w, h, {}, false}; }
};

// The entry of a cache (a map to values with a `lastUsed` serial) drawn least recently before
// the frame `serial`; the end when that frame uses every entry.
template <class Cache>
typename Cache::iterator LeastRecentlyUsed(Cache& cache, uint64_t serial) {
    auto oldest = cache.end();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->second.lastUsed < serial &&
            (oldest == cache.end() || it->second.lastUsed < oldest->second.lastUsed))
            oldest = it;
    }
    return oldest;
}

struct RenderTarget {
    // The renderer stays the caller's. `surfaceFormat`: the pixel format of the surface a
    // software renderer made with SDL_CreateSoftwareRenderer draws on, which SDL does not tell.
    explicit RenderTarget(SDL_Renderer* renderer, uint32_t surfaceFormat = 0);

    // Reads the target's scale for a new display list and gives the list the next serial.
    void BeginFrame();
    // The current target's viewport in output pixels (SDL gives it in scaled units, rounded).
    PixelRect Viewport() const;
    // The output pixels a design rectangle (y up) touches, one more on each side.
    PixelRect Pixels(const Rect& b) const;
    // The output pixels whose centres a clipping rectangle holds.
    PixelRect ClipPixels(const Rect& b) const;
    // `s` in the form this target draws from: a texture under the GL renderer; under the
    // software renderer its pixels, named among the copies. Neither when it cannot be made.
    OwnedPicture Adopt(SDL_Surface& s);
    // The pixel format of what is drawn on now (a texture, the window, the caller's surface);
    // 0 when it is not known.
    uint32_t OutputFormat() const;

    SDL_Renderer* sdl;
    bool software = false;    // SDL's software renderer, which draws pictures through copies
    uint32_t copyFormat = 0;  // the software renderer's: the pixels of pictures and copies

    // This frame.
    uint64_t serial = 0;  // counts display lists; what a list uses is stamped with it
    float scale = 1;      // output pixels per design pixel
    float textScale = 1;  // the scale texts are laid out at, within reason
    PixelRect area;       // the design area in output pixels

private:
    uint64_t _lastSource = 0;
    uint32_t _surfaceFormat = 0;
};

}  // namespace pomora
