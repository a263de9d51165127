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

RenderTarget::RenderTarget(SDL_Renderer* renderer, uint32_t surfaceFormat)
    : sdl(renderer), _surfaceFormat(surfaceFormat) {
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(sdl, &info) == 0 && std::string_view(info.name) == "software";
    // Pictures and their copies in the output's channel order: an opaque one is then copied
    // row by row, a blended one without swapping channels.
    Uint32 out = OutputFormat();
    copyFormat = out == SDL_PIXELFORMAT_ABGR8888 || out == SDL_PIXELFORMAT_BGR888
                     ? SDL_PIXELFORMAT_ABGR8888
                     : SDL_PIXELFORMAT_ARGB8888;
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

uint32_t RenderTarget::OutputFormat() const {
    if (SDL_Texture* texture = SDL_GetRenderTarget(sdl)) {
        Uint32 format = 0;
        return SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) == 0 ? format : 0;
    }
    if (SDL_Window* window = SDL_RenderGetWindow(sdl)) return SDL_GetWindowPixelFormat(window);
    return _surfaceFormat;
}

OwnedPicture RenderTarget::Adopt(SDL_Surface& s) {
    OwnedPicture picture;
    picture.w = s.w;
    picture.h = s.h;
    if (software) {
        picture.surface.reset(SDL_ConvertSurfaceFormat(&s, copyFormat, 0));
        if (picture.surface) picture.source = ++_lastSource;
    } else {
        picture.texture.reset(SDL_CreateTextureFromSurface(sdl, &s));
        if (picture.texture) {
            SDL_SetTextureBlendMode(picture.texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(picture.texture.get(), SDL_ScaleModeLinear);
        }
    }
    return picture;
}

}  // namespace pomora
