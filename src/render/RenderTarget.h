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

// A picture as the drawing code sees it; the caches own it. Under the GL renderer a texture;
// under the software renderer a texture too, whose pixels are read for the picture's copies at
// other sizes (ScaledCopies) and which is drawn itself at its own size.
struct Texture {
    SDL_Texture* texture = nullptr;
    uint64_t source = 0;  // software: names the picture among the copies
    int w = 0;
    int h = 0;
    std::optional<uint32_t> solid;  // software: every pixel of the picture is this one
    bool opaque = false;            // software: every pixel of the picture is opaque

    // A software picture whose pixels are let go is still drawn, through its copies.
    bool Valid() const { return texture != nullptr || source != 0; }
};

// A picture made drawable, owned by the cache that keeps it.
struct OwnedPicture {
    TexturePtr texture;
    uint64_t source = 0;
    int w = 0;
    int h = 0;

    bool Valid() const { return static_cast<bool>(texture); }
    Texture View() const { return {texture.get(), source, w, h, {}, false}; }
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

// The pixel format pictures are drawn from under SDL's software renderer in a window of the
// usual X visual (RenderTarget::DrawFormat tells each target's own).
uint32_t SoftwareDrawFormat();

struct RenderTarget {
    // The renderer stays the caller's. `surface`: the surface a software renderer made with
    // SDL_CreateSoftwareRenderer draws on, which SDL does not tell; it outlives this.
    explicit RenderTarget(SDL_Renderer* renderer, SDL_Surface* surface = nullptr);

    // Reads the target's scale for a new display list and gives the list the next serial.
    void BeginFrame();
    // The current target's viewport in output pixels (SDL gives it in scaled units, rounded).
    PixelRect Viewport() const;
    // The output pixels a design rectangle (y up) touches, one more on each side.
    PixelRect Pixels(const Rect& b) const;
    // The output pixels whose centres a clipping rectangle holds.
    PixelRect ClipPixels(const Rect& b) const;
    // `s` in the form this target draws from: a texture; under the software renderer one in
    // DrawFormat() whose pixels can be read, named among the copies (by `source` when given:
    // a picture read again). Not Valid when it cannot be made.
    OwnedPicture Adopt(SurfacePtr s, uint64_t source = 0);
    // Under the software renderer: the pixels of a texture made by Adopt, as a surface that
    // lives until the texture changes or goes. Null when they cannot be read.
    SurfacePtr Pixels(SDL_Texture* texture, int w, int h) const;
    // The pixel format pictures are best decoded into for this target.
    uint32_t DrawFormat() const;
    // The pixel format of what is drawn on now (a texture, the window, the caller's surface);
    // 0 when it is not known.
    uint32_t OutputFormat() const;
    // Under the software renderer, the pixels it draws on now when they can be written
    // directly (the window's surface, or the caller's), in the channel order of the copies and
    // with every command queued so far drawn; null when they cannot (a texture is drawn on).
    // `viewport` is set to where the current viewport lies on them.
    SDL_Surface* DirectOutput(PixelRect& viewport);

    SDL_Renderer* sdl;
    bool direct = true;       // software: whether DirectOutput may give pixels (tests compare)
    bool software = false;    // SDL's software renderer, which draws pictures through copies
    uint32_t copyFormat = 0;  // the software renderer's: the pixels of pictures and copies

    // This frame.
    uint64_t serial = 0;  // counts display lists; what a list uses is stamped with it
    float scale = 1;      // output pixels per design pixel
    float textScale = 1;  // the scale texts are laid out at, within reason
    PixelRect area;       // the design area in output pixels

private:
    uint64_t _lastSource = 0;
    SDL_Surface* _surface = nullptr;
    uint32_t _directFormat = 0;  // an output format found to match the copies
};

}  // namespace pomora
