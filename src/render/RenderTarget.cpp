// The SDL renderer and the frame being drawn on it, as every part of the renderer reads them.

#include "render/RenderTarget.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace pomora {

SDL_Color Rgba(const Color& c, float alpha) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

void TextureDeleter::operator()(SDL_Texture* t) const {
    SDL_DestroyTexture(t);
}

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

RenderTarget::RenderTarget(SDL_Renderer* renderer, SDL_Surface* surface)
    : sdl(renderer), _surface(surface) {
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(sdl, &info) == 0 && std::string_view(info.name) == "software";
    // Pictures and their copies in the output's channel order: an opaque one is then copied
    // row by row, a blended one without swapping channels.
    Uint32 out = OutputFormat();
    copyFormat = out == SDL_PIXELFORMAT_ABGR8888 || out == SDL_PIXELFORMAT_BGR888
                     ? static_cast<uint32_t>(SDL_PIXELFORMAT_ABGR8888)
                     : SoftwareDrawFormat();
}

uint32_t RenderTarget::OutputFormat() const {
    if (SDL_Texture* texture = SDL_GetRenderTarget(sdl)) {
        Uint32 format = 0;
        return SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) == 0 ? format : 0;
    }
    if (SDL_Window* window = SDL_RenderGetWindow(sdl)) return SDL_GetWindowPixelFormat(window);
    return _surface != nullptr ? _surface->format->format : 0;
}

SDL_Surface* RenderTarget::DirectOutput(PixelRect& viewport) {
    if (!software || !direct || SDL_GetRenderTarget(sdl) != nullptr) return nullptr;
    SDL_Surface* out = _surface;
    // The software renderer of a window draws on the window's surface, which SDL keeps; asked
    // after a flush, it is the one the renderer has (a resized window's new one included).
    if (SDL_RenderFlush(sdl) != 0) return nullptr;
    if (SDL_Window* window = SDL_RenderGetWindow(sdl)) out = SDL_GetWindowSurface(window);
    if (out == nullptr || out->format->BytesPerPixel != 4 || SDL_MUSTLOCK(out)) return nullptr;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w != out->w || h != out->h) return nullptr;
    if (out->format->format != _directFormat) {
        // The same channel order as the copies; the fourth byte, alpha or unused, is theirs too.
        int bpp = 0;
        Uint32 r = 0, g = 0, b = 0, a = 0;
        if (SDL_PixelFormatEnumToMasks(copyFormat, &bpp, &r, &g, &b, &a) != SDL_TRUE ||
            r != out->format->Rmask || g != out->format->Gmask || b != out->format->Bmask)
            return nullptr;
        _directFormat = out->format->format;
    }
    viewport = Viewport();
    return out;
}

void RenderTarget::BeginFrame() {
    ++serial;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl, &sx, &sy);
    scale = std::min(sx, sy);
    textScale = std::clamp(scale, 0.25f, 4.0f);
    PixelRect target = Viewport();
    area = {0, 0, target.w, target.h};
}

PixelRect RenderTarget::Viewport() const {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl, &sx, &sy);
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_Rect v;
    SDL_RenderGetViewport(sdl, &v);
    SDL_RenderSetScale(sdl, sx, sy);
    return {v.x, v.y, v.w, v.h};
}

PixelRect RenderTarget::Pixels(const Rect& b) const {
    int x0 = static_cast<int>(std::floor(b.x * scale)) - 1;
    int y0 = static_cast<int>(std::floor((kDesignH - b.y - b.h) * scale)) - 1;
    int x1 = static_cast<int>(std::ceil((b.x + b.w) * scale)) + 1;
    int y1 = static_cast<int>(std::ceil((kDesignH - b.y) * scale)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect RenderTarget::ClipPixels(const Rect& b) const {
    int x0 = static_cast<int>(std::floor(b.x * scale));
    int y0 = static_cast<int>(std::floor((kDesignH - b.y - b.h) * scale));
    int x1 = static_cast<int>(std::ceil((b.x + b.w) * scale));
    int y1 = static_cast<int>(std::ceil((kDesignH - b.y) * scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

OwnedPicture RenderTarget::Adopt(SurfacePtr s, uint64_t source) {
    OwnedPicture picture;
    if (!s) return picture;
    picture.w = s->w;
    picture.h = s->h;
    if (software) {
        // The picture is kept once: drawn from this texture at its own size and read for its
        // copies at others, never beside a surface of the same pixels.
        if (s->format->format != copyFormat)
            s.reset(SDL_ConvertSurfaceFormat(s.get(), copyFormat, 0));
        if (!s) return picture;
        picture.texture.reset(
            SDL_CreateTexture(sdl, copyFormat, SDL_TEXTUREACCESS_STREAMING, s->w, s->h));
        if (!picture.texture ||
            SDL_UpdateTexture(picture.texture.get(), nullptr, s->pixels, s->pitch) != 0) {
            picture.texture.reset();
            return picture;
        }
        SDL_SetTextureBlendMode(picture.texture.get(), SDL_BLENDMODE_BLEND);
        picture.source = source != 0 ? source : ++_lastSource;
    } else {
        picture.texture.reset(SDL_CreateTextureFromSurface(sdl, s.get()));
        if (picture.texture) {
            SDL_SetTextureBlendMode(picture.texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(picture.texture.get(), SDL_ScaleModeLinear);
        }
    }
    return picture;
}

// SDL's software renderer keeps a streaming texture's pixels in a surface and hands out that
// memory itself when the texture is locked; unlocking copies nothing back.
SurfacePtr RenderTarget::Pixels(SDL_Texture* texture, int w, int h) const {
    void* pixels = nullptr;
    int pitch = 0;
    if (!software || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return {};
    SurfacePtr view{SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, copyFormat)};
    SDL_UnlockTexture(texture);
    return view;
}

uint32_t RenderTarget::DrawFormat() const {
    return software ? copyFormat : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
}

uint32_t SoftwareDrawFormat() {
    return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace pomora
