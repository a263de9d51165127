// Quads, patches of triangles, nine-slices, radial fills and flat patches, drawn so that a clip
// only cuts.

#include "render/Primitives.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Widgets.h"
#include "render/RenderTarget.h"
#include "render/ScaledCopies.h"

namespace pomora {

namespace {

SDL_FPoint ToSdl(Vec2 p) {
    return {p.x, kDesignH - p.y};
}

}  // namespace

Primitives::Primitives(RenderTarget& target, ScaledCopies& copies)
    : _target(target), _copies(copies) {}

Primitives::~Primitives() = default;

// SDL takes clip rectangles in scaled units and rounds them itself; set at scale 1 they
// are exact pixels, so a part drawn again is clipped exactly where the whole was.
void Primitives::SetClip(const PixelRect& r) {
    if (r == _clip) return;
    _clip = r;
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_RenderSetScale(_target.sdl, 1, 1);
    SDL_RenderSetClipRect(_target.sdl, &rect);
    SDL_RenderSetScale(_target.sdl, _target.scale, _target.scale);
}

// Upright under the software renderer: the edges rounded to whole output pixels (the same in
// a whole paint and a partial one), drawn 1:1 from a copy of that size.
void Primitives::CopyUpright(const Texture& t, SDL_FPoint topLeft, SDL_FPoint bottomRight,
                             SDL_Rect src, SDL_Color c) {
    SDL_Renderer* sdl = _target.sdl;
    float scale = _target.scale;
    int x0 = static_cast<int>(std::lround(topLeft.x * scale));
    int y0 = static_cast<int>(std::lround(topLeft.y * scale));
    int w = static_cast<int>(std::lround(bottomRight.x * scale)) - x0;
    int h = static_cast<int>(std::lround(bottomRight.y * scale)) - y0;
    if (w <= 0 || h <= 0 || x0 >= _target.area.w || y0 >= _target.area.h || x0 + w <= 0 ||
        y0 + h <= 0)
        return;
    if (t.solid) {
        SDL_Color solid;
        static SDL_PixelFormat* const format = SDL_AllocFormat(SoftwareDrawFormat());
        SDL_GetRGBA(*t.solid, format, &solid.r, &solid.g, &solid.b, &solid.a);
        auto times = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
        SDL_SetRenderDrawColor(sdl, times(solid.r, c.r), times(solid.g, c.g), times(solid.b, c.b),
                               times(solid.a, c.a));
        SDL_Rect fill{x0, y0, w, h};
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_RenderFillRect(sdl, &fill);
        SDL_RenderSetScale(sdl, scale, scale);
        return;
    }
    // A whole picture within a pixel of its own size keeps its size, as crisp as it is.
    if (src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h && std::abs(w - t.w) <= 1 &&
        std::abs(h - t.h) <= 1) {
        w = t.w;
        h = t.h;
    }
    SDL_Texture* copy = _copies.CopyAt(t, src, w, h);
    if (copy == nullptr) return;
    SDL_SetTextureColorMod(copy, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(copy, c.a);
    SDL_Rect dst{x0, y0, w, h};
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_RenderCopy(sdl, copy, &src, &dst);
    SDL_RenderSetScale(sdl, scale, scale);
}

// SDL's software renderer draws two triangles that make an axis-aligned rectangle as one
// scaled copy, which a clip cuts wrongly (and which drops a quarter turn); a flat triangle
// after each keeps them triangles, which it draws the same pixels under any clip.
void Primitives::Triangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& v,
                           const std::vector<int>& idx) {
    const std::vector<int>* order = &idx;
    if (_target.software && texture != nullptr) {
        _separated.clear();
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
            _separated.insert(_separated.end(),
                              {idx[i], idx[i + 1], idx[i + 2], idx[i], idx[i], idx[i]});
        order = &_separated;
    }
    SDL_RenderGeometry(_target.sdl, texture, v.data(), static_cast<int>(v.size()), order->data(),
                       static_cast<int>(order->size()));
}

// Draws a four-cornered patch (corners in screen order bl, tl, tr, br, with their texture
// coordinates). The software renderer of this SDL mis-draws (and crashes on) triangles
// wider than about 640 output pixels, so for it big patches are cut into small ones.
void Primitives::Patch(SDL_Texture* texture, const SDL_FPoint (&p)[4], const SDL_FPoint (&uv)[4],
                       SDL_Color c) {
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    if (maxX < 0 || minX > kDesignW || maxY < 0 || minY > kDesignH) return;  // off the screen
    int n = 1;
    int m = 1;
    if (_target.software) {
        float limit = 200.0f / _target.textScale;
        float w = std::max(std::hypot(p[3].x - p[0].x, p[3].y - p[0].y),
                           std::hypot(p[2].x - p[1].x, p[2].y - p[1].y));
        float h = std::max(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y),
                           std::hypot(p[2].x - p[3].x, p[2].y - p[3].y));
        n = std::max(1, static_cast<int>(std::ceil(w / limit)));
        m = std::max(1, static_cast<int>(std::ceil(h / limit)));
    }
    // Bilinear points of the patch: s across (bl to br), t up (bl to tl).
    auto at = [&](float sx, float ty, bool texture_) {
        const SDL_FPoint(&q)[4] = texture_ ? uv : p;
        SDL_FPoint bottom{q[0].x + (q[3].x - q[0].x) * sx, q[0].y + (q[3].y - q[0].y) * sx};
        SDL_FPoint top{q[1].x + (q[2].x - q[1].x) * sx, q[1].y + (q[2].y - q[1].y) * sx};
        return SDL_FPoint{bottom.x + (top.x - bottom.x) * ty, bottom.y + (top.y - bottom.y) * ty};
    };
    _mesh.clear();
    _indices.clear();
    for (int j = 0; j <= m; ++j) {
        for (int i = 0; i <= n; ++i) {
            float sx = static_cast<float>(i) / static_cast<float>(n);
            float ty = static_cast<float>(j) / static_cast<float>(m);
            _mesh.push_back({at(sx, ty, false), c, at(sx, ty, true)});
        }
    }
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            int a = j * (n + 1) + i;
            int b = a + 1;
            int d = a + (n + 1);
            int e = d + 1;
            _indices.insert(_indices.end(), {a, d, e, a, e, b});
        }
    }
    Triangles(texture, _mesh, _indices);
}

void Primitives::Quad(const Texture& t, const Affine2D& xf, Rect r, float u0, float v0, float u1,
                      float v1, SDL_Color c) {
    // Picture rows run top-down, so the local bottom takes v1.
    SDL_FPoint p[4] = {ToSdl(xf.Apply({r.x, r.y})), ToSdl(xf.Apply({r.x, r.y + r.h})),
                       ToSdl(xf.Apply({r.x + r.w, r.y + r.h})), ToSdl(xf.Apply({r.x + r.w, r.y}))};
    if (xf.b == 0 && xf.c == 0 && xf.a > 0 && xf.d > 0 && t.Valid()) {
        // Upright: a plain copy, which every renderer does fastest.
        SDL_FRect dst{p[1].x, p[1].y, p[3].x - p[1].x, p[3].y - p[1].y};
        if (dst.x > kDesignW || dst.y > kDesignH || dst.x + dst.w < 0 || dst.y + dst.h < 0) return;
        auto fw = static_cast<float>(t.w), fh = static_cast<float>(t.h);
        SDL_Rect src{static_cast<int>(std::lround(u0 * fw)), static_cast<int>(std::lround(v0 * fh)),
                     0, 0};
        src.w = static_cast<int>(std::lround(u1 * fw)) - src.x;
        src.h = static_cast<int>(std::lround(v1 * fh)) - src.y;
        if (src.w <= 0 || src.h <= 0) return;
        if (_target.software) {
            CopyUpright(t, p[1], p[3], src, c);
            return;
        }
        SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t.texture, c.a);
        SDL_RenderCopyF(_target.sdl, t.texture, &src, &dst);
        return;
    }
    SDL_FPoint uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
    if (SDL_Texture* all = _copies.Whole(t)) Patch(all, p, uv, c);
}

void Primitives::NineSlice(const Texture& t, const Affine2D& xf, Rect r, Vec4 b, SDL_Color c) {
    float l = b.x, top = b.y, rt = b.z, bot = b.w;
    // Borders shrink together when the rectangle is smaller than they are.
    float sx = l + rt > 0 ? std::min(1.0f, r.w / (l + rt)) : 1.0f;
    float sy = top + bot > 0 ? std::min(1.0f, r.h / (top + bot)) : 1.0f;
    float xs[4] = {r.x, r.x + l * sx, r.x + r.w - rt * sx, r.x + r.w};
    float ys[4] = {r.y, r.y + bot * sy, r.y + r.h - top * sy, r.y + r.h};
    auto fw = static_cast<float>(t.w);
    auto fh = static_cast<float>(t.h);
    float us[4] = {0, l / fw, 1 - rt / fw, 1};
    float vs[4] = {1, 1 - bot / fh, top / fh, 0};  // texture v at each local y, bottom first
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (cell.w <= 0 || cell.h <= 0) continue;
            Quad(t, xf, cell, us[i], vs[j + 1], us[i + 1], vs[j], c);
        }
    }
}

void Primitives::Radial(const Texture& t, const Affine2D& xf, Rect r, float fill, int origin,
                        bool clockwise, SDL_Color c) {
    if (fill <= 0) return;
    Vec2 center = r.Center();
    // Start directions: 0 bottom, 1 right, 2 top, 3 left (angles in the y-up frame).
    const float startDeg[4] = {-90, 0, 90, 180};
    float start = startDeg[std::clamp(origin, 0, 3)] * std::numbers::pi_v<float> / 180.0f;
    float sweep = fill * 2 * std::numbers::pi_v<float> * (clockwise ? -1.0f : 1.0f);
    int steps = std::max(4, static_cast<int>(std::ceil(fill * 96)));
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    auto vertex = [&](Vec2 local) {
        float u = (local.x - r.x) / r.w;
        float vv = 1 - (local.y - r.y) / r.h;
        v.push_back({ToSdl(xf.Apply(local)), c, {u, vv}});
    };
    vertex(center);
    for (int i = 0; i <= steps; ++i) {
        float a = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
        float dx = std::cos(a), dy = std::sin(a);
        // Where the ray from the centre leaves the rectangle.
        float tx = std::fabs(dx) > 1e-6f ? (r.w * 0.5f) / std::fabs(dx) : 1e9f;
        float ty = std::fabs(dy) > 1e-6f ? (r.h * 0.5f) / std::fabs(dy) : 1e9f;
        float k = std::min(tx, ty);
        vertex({center.x + dx * k, center.y + dy * k});
        if (i > 0) {
            idx.push_back(0);
            idx.push_back(i);
            idx.push_back(i + 1);
        }
    }
    if (SDL_Texture* all = _copies.Whole(t)) Triangles(all, v, idx);
}

void Primitives::Fill(const SDL_FPoint (&p)[4], SDL_Color c) {
    static const SDL_FPoint kNoUv[4] = {};
    Patch(nullptr, p, kNoUv, c);
}

}  // namespace pomora
