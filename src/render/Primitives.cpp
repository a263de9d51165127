// Quads, patches of triangles, nine-slices, radial fills and flat patches, drawn so that a clip
// only cuts.

#include "render/Primitives.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Widgets.h"
#include "render/Blend.h"
#include "render/RenderTarget.h"
#include "render/ScaledCopies.h"

namespace pomora {

namespace {

SDL_FPoint ToSdl(Vec2 p) {
    return {p.x, kDesignH - p.y};
}

// `r`, in the viewport's pixels, cut to the viewport and moved onto the output surface it lies
// on (see RenderTarget::DirectOutput), cut to that surface too.
PixelRect OnSurface(const PixelRect& r, const PixelRect& viewport, const SDL_Surface& out) {
    PixelRect in = Intersect(r, {0, 0, viewport.w, viewport.h});
    return Intersect({in.x + viewport.x, in.y + viewport.y, in.w, in.h}, {0, 0, out.w, out.h});
}

uint32_t* PixelAt(SDL_Surface& out, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<Uint8*>(out.pixels) +
                                       static_cast<ptrdiff_t>(y) * out.pitch +
                                       static_cast<ptrdiff_t>(x) * 4);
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
        SDL_RenderSetScale(sdl, 1, 1);
        FillUpright({x0, y0, w, h}, {times(solid.r, c.r), times(solid.g, c.g), times(solid.b, c.b),
                                     times(solid.a, c.a)});
        SDL_RenderSetScale(sdl, scale, scale);
        return;
    }
    // A whole picture within a pixel of its own size keeps its size, as crisp as it is.
    if (src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h && std::abs(w - t.w) <= 1 &&
        std::abs(h - t.h) <= 1) {
        w = t.w;
        h = t.h;
    }
    SDL_Rect opaque{0, 0, 0, 0};
    SDL_Texture* copy = _copies.CopyAt(t, src, w, h, &opaque);
    if (copy == nullptr) return;
    SDL_SetTextureColorMod(copy, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(copy, c.a);
    SDL_RenderSetScale(sdl, 1, 1);
    // Opaque pixels drawn at full opacity are copied over what lies below instead of blended
    // with it, several times faster: the whole picture, or the largest opaque part of its copy
    // with the rest around it blended. The copy is drawn 1:1, so the parts meet exactly.
    SDL_Rect inner{0, 0, 0, 0};
    if (c.a == 255 && !t.opaque) SDL_IntersectRect(&opaque, &src, &inner);
    int dx = x0 - src.x, dy = y0 - src.y;  // from the copy's pixels to the output's
    if (c.a == 255 && t.opaque) {
        Drawn(copy, src, dx, dy, c, false);
        Replaced({x0, y0, w, h});
    } else if (static_cast<int64_t>(inner.w) * inner.h * 4 >= static_cast<int64_t>(src.w) * src.h) {
        Drawn(copy, inner, dx, dy, c, false);
        Replaced({inner.x + dx, inner.y + dy, inner.w, inner.h});
        int srcRight = src.x + src.w, srcBottom = src.y + src.h;
        int innerRight = inner.x + inner.w, innerBottom = inner.y + inner.h;
        const SDL_Rect rim[] = {
            {src.x, src.y, src.w, inner.y - src.y},                 // above
            {src.x, innerBottom, src.w, srcBottom - innerBottom},   // below
            {src.x, inner.y, inner.x - src.x, inner.h},             // left
            {innerRight, inner.y, srcRight - innerRight, inner.h},  // right
        };
        for (const SDL_Rect& part : rim)
            Drawn(copy, part, dx, dy, c, true);
    } else {
        Drawn(copy, src, dx, dy, c, true);
    }
    SDL_RenderSetScale(sdl, scale, scale);
}

// The part of a copy drawn 1:1 onto the output, blended or copied, `dx, dy` from its pixels to
// the output's (at scale 1); by our own code where it can reach the output's pixels, else by
// SDL's blitter.
void Primitives::Drawn(SDL_Texture* copy, const SDL_Rect& part, int dx, int dy, SDL_Color c,
                       bool blend) {
    if (part.w <= 0 || part.h <= 0) return;
    // A tinted or faded picture takes SDL's modulating blitter, which has its own rounding.
    bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    if (plain && Direct(copy, part, dx, dy, blend)) return;
    SDL_Rect dst{part.x + dx, part.y + dy, part.w, part.h};
    if (blend) {
        SDL_RenderCopy(_target.sdl, copy, &part, &dst);
        return;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_target.sdl, copy, &part, &dst);
    // The picture's own texture is also drawn as triangles, which must blend.
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
}

// What SDL's blit would touch: the part within the copy, moved onto the output and cut to the
// clip and the viewport, both in the viewport's pixels.
bool Primitives::Direct(SDL_Texture* copy, const SDL_Rect& part, int dx, int dy, bool blend) {
    if (_clip.w < 0) return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(copy, nullptr, nullptr, &tw, &th) != 0) return false;
    PixelRect viewport;
    SDL_Surface* out = _target.DirectOutput(viewport);
    if (out == nullptr) return false;
    PixelRect from = Intersect({part.x, part.y, part.w, part.h}, {0, 0, tw, th});
    PixelRect to = Intersect({from.x + dx, from.y + dy, from.w, from.h}, _clip);
    to = OnSurface(to, viewport, *out);
    if (to.Empty()) return true;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(copy, nullptr, &pixels, &pitch) != 0) return false;
    const auto* src = reinterpret_cast<const uint32_t*>(
        static_cast<const Uint8*>(pixels) + static_cast<ptrdiff_t>(to.y - viewport.y - dy) * pitch +
        static_cast<ptrdiff_t>(to.x - viewport.x - dx) * 4);
    uint32_t* dst = PixelAt(*out, to.x, to.y);
    if (blend) {
        BlendOver(src, pitch, dst, out->pitch, to.w, to.h);
    } else {
        CopyPixels(src, pitch, dst, out->pitch, to.w, to.h, out->format->Amask != 0);
    }
    SDL_UnlockTexture(copy);
    return true;
}

// Output pixels a copy or fill replaced whole; smaller rectangles would cut what lies below into
// more pieces than they save.
void Primitives::Replaced(const SDL_Rect& r) {
    if (_opaqueInto == nullptr || r.w < 64 || r.h < 64) return;
    PixelRect cut = Intersect({r.x, r.y, r.w, r.h}, _opaqueWithin);
    if (!cut.Empty()) _opaqueInto->push_back(cut);
}

// A rectangle of one colour under the software renderer, in output pixels (scale 1). Opaque, it is
// a plain fill. See-through (the dim behind a dialog), SDL's blended fill goes pixel by pixel
// through a generic loop; copied from an opaque strip of the colour in the output's own channel
// order under an alpha mod, the same blend takes SDL's fast per-surface-alpha blitter, several
// times quicker. The two round the blend alike within one step of 255. Where the output's pixels
// can be reached, the blitter's arithmetic is done on them directly, several at a time.
void Primitives::FillUpright(SDL_Rect r, SDL_Color c) {
    if (c.a == 0) return;
    SDL_Renderer* sdl = _target.sdl;
    if (c.a == 255) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(sdl, &r);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        Replaced(r);
        return;
    }
    PixelRect cut{r.x, r.y, r.w, r.h};
    if (_clip.w >= 0) cut = Intersect(cut, _clip);
    if (cut.Empty()) return;
    PixelRect viewport;
    if (SDL_Surface* out = _clip.w >= 0 ? _target.DirectOutput(viewport) : nullptr) {
        PixelRect to = OnSurface(cut, viewport, *out);
        if (to.Empty()) return;
        BlendColour(SDL_MapRGB(out->format, c.r, c.g, c.b), c.a, out->format->Amask != 0,
                    PixelAt(*out, to.x, to.y), out->pitch, to.w, to.h);
        return;
    }
    SDL_Texture* strip = Strip(c, cut.w);
    if (strip == nullptr) {
        SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(sdl, &r);
        return;
    }
    SDL_SetTextureAlphaMod(strip, c.a);
    for (int y = cut.y; y < cut.y + cut.h; y += kStripRows) {
        int rows = std::min(kStripRows, cut.y + cut.h - y);
        SDL_Rect src{0, 0, cut.w, rows};
        SDL_Rect dst{cut.x, y, cut.w, rows};
        SDL_RenderCopy(sdl, strip, &src, &dst);
    }
}

// A strip of the opaque colour c at least w pixels wide, in the output's format without its
// alpha; null when the output's channel order has no such format.
SDL_Texture* Primitives::Strip(SDL_Color c, int w) {
    Uint32 format = 0;
    switch (_target.OutputFormat()) {
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGB888:
            format = SDL_PIXELFORMAT_RGB888;
            break;
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGR888:
            format = SDL_PIXELFORMAT_BGR888;
            break;
        default:
            return nullptr;
    }
    Uint32 rgb = (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
    auto found = std::find_if(_strips.begin(), _strips.end(), [&](const ColourStrip& s) {
        return s.rgb == rgb && s.format == format && s.w >= w;
    });
    if (found == _strips.end()) {
        // The dims are a colour or two; a few strips of the screen's width hold them all.
        if (_strips.size() >= kStrips) _strips.erase(_strips.begin());
        ColourStrip made{{}, rgb, format, std::max(w, _target.area.w)};
        made.texture.reset(SDL_CreateTexture(_target.sdl, format, SDL_TEXTUREACCESS_STREAMING,
                                             made.w, kStripRows));
        void* pixels = nullptr;
        int pitch = 0;
        if (!made.texture || SDL_LockTexture(made.texture.get(), nullptr, &pixels, &pitch) != 0)
            return nullptr;
        SDL_PixelFormat* f = SDL_AllocFormat(format);
        Uint32 pixel = f != nullptr ? SDL_MapRGB(f, c.r, c.g, c.b) : 0;
        SDL_FreeFormat(f);
        for (int y = 0; y < kStripRows; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) +
                                                  static_cast<ptrdiff_t>(y) * pitch);
            std::fill(row, row + made.w, pixel);
        }
        SDL_UnlockTexture(made.texture.get());
        SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
        _strips.push_back(std::move(made));
        found = _strips.end() - 1;
    } else if (found != _strips.end() - 1) {
        // The last is the most recently used.
        std::rotate(found, found + 1, _strips.end());
        found = _strips.end() - 1;
    }
    return found->texture.get();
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
            SDL_FPoint uvAt = at(sx, ty, true);  // within 0..1, as SDL requires
            uvAt = {std::clamp(uvAt.x, 0.0f, 1.0f), std::clamp(uvAt.y, 0.0f, 1.0f)};
            _mesh.push_back({at(sx, ty, false), c, uvAt});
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
    constexpr float kPi = std::numbers::pi_v<float>;
    float start = startDeg[std::clamp(origin, 0, 3)] * kPi / 180.0f;
    float sweep = std::min(fill, 1.0f) * 2 * kPi;
    float turn = clockwise ? -1.0f : 1.0f;
    // The pie is a fan from the centre to where its start and end rays leave the rectangle and
    // the corners between them; rays between corners would only add slivers, which SDL's
    // software renderer pays for by the area of each one's bounds.
    float corners[4] = {std::atan2(r.h, r.w), std::atan2(r.h, -r.w), std::atan2(-r.h, -r.w),
                        std::atan2(-r.h, r.w)};
    std::vector<float> along{0.0f};  // angles from the start, in the direction of the fill
    for (float corner : corners) {
        float a = std::fmod((corner - start) * turn, 2 * kPi);
        if (a < 0) a += 2 * kPi;
        if (a > 1e-4f && a < sweep - 1e-4f) along.push_back(a);
    }
    std::sort(along.begin(), along.end());
    along.push_back(sweep);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    // SDL draws nothing of a call with a texture coordinate outside 0..1, which a point on the
    // rectangle's edge can be by a rounding error.
    auto vertex = [&](Vec2 local) {
        float u = std::clamp((local.x - r.x) / r.w, 0.0f, 1.0f);
        float vv = std::clamp(1 - (local.y - r.y) / r.h, 0.0f, 1.0f);
        v.push_back({ToSdl(xf.Apply(local)), c, {u, vv}});
    };
    vertex(center);
    for (size_t i = 0; i < along.size(); ++i) {
        float a = start + along[i] * turn;
        float dx = std::cos(a), dy = std::sin(a);
        // Where the ray from the centre leaves the rectangle.
        float tx = std::fabs(dx) > 1e-6f ? (r.w * 0.5f) / std::fabs(dx) : 1e9f;
        float ty = std::fabs(dy) > 1e-6f ? (r.h * 0.5f) / std::fabs(dy) : 1e9f;
        float k = std::min(tx, ty);
        vertex({center.x + dx * k, center.y + dy * k});
        if (i > 0) {
            idx.push_back(0);
            idx.push_back(static_cast<int>(i));
            idx.push_back(static_cast<int>(i) + 1);
        }
    }
    if (SDL_Texture* all = _copies.Whole(t)) Triangles(all, v, idx);
}

void Primitives::Fill(const SDL_FPoint (&p)[4], SDL_Color c) {
    static const SDL_FPoint kNoUv[4] = {};
    Patch(nullptr, p, kNoUv, c);
}

}  // namespace pomora
