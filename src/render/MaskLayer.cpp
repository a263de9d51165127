// The tutorial's mask drawn as bands of the dim colour around its hole, so that the hole shows
// exactly what lies below it and a clip cuts the bands like any other patch.

#include "render/MaskLayer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Widgets.h"
#include "render/Primitives.h"
#include "render/RenderTarget.h"

namespace pomora {

namespace {

SDL_FPoint ToSdl(Vec2 p) {
    return {p.x, kDesignH - p.y};
}

}  // namespace

MaskLayer::MaskLayer(RenderTarget& target, Primitives& primitives)
    : _target(target), _primitives(primitives) {}

bool MaskLayer::IsMask(const Material& m) {
    return m.shader == "mask_rect" || m.shader == "mask_circle";
}

void MaskLayer::Draw(const Material& m, const Affine2D& xf, Rect r, SDL_Color c) {
    Vec4 center4 = m.GetVector("_Center");
    Vec2 screen{kDesignW * 0.5f + center4.x, kDesignH * 0.5f + center4.y};
    Vec2 hole = xf.Inverse().value_or(Affine2D{}).Apply(screen);
    if (m.shader == "mask_rect") {
        DrawRect(m, xf, r, hole, c);
    } else {
        DrawCircle(m, xf, r, hole, c);
    }
}

void MaskLayer::Band(const Affine2D& xf, Vec2 o0, Vec2 o1, Vec2 i1, Vec2 i0, SDL_Color c) {
    SDL_FPoint p[4] = {ToSdl(xf.Apply(i0)), ToSdl(xf.Apply(o0)), ToSdl(xf.Apply(o1)),
                       ToSdl(xf.Apply(i1))};
    _primitives.Fill(p, c);
}

// Four upright bands around the hole: the full-width ones below and above it, the two beside it
// between them. Upright edges meet without the hairline cracks that slanted ones leave under
// the software renderer. The hole is first cut to the layer: one that reaches past an edge (it
// opens at three times the target's size) must not dim what lies outside the layer.
void MaskLayer::DrawRect(const Material& m, const Affine2D& xf, Rect r, Vec2 hole, SDL_Color c) {
    float hx = std::max(m.GetFloat("_SliderX"), 0.0f);
    float hy = std::max(m.GetFloat("_SliderY"), 0.0f);
    float left = r.x, right = r.x + r.w, bottom = r.y, top = r.y + r.h;
    float x0 = std::clamp(hole.x - hx, left, right);
    float x1 = std::clamp(hole.x + hx, left, right);
    float y0 = std::clamp(hole.y - hy, bottom, top);
    float y1 = std::clamp(hole.y + hy, bottom, top);
    if (x1 <= x0 || y1 <= y0) {
        // No hole on the layer: all of it is dim.
        Box(xf, {left, bottom, r.w, r.h}, c);
        return;
    }
    Box(xf, {left, bottom, r.w, y0 - bottom}, c);
    Box(xf, {left, y1, r.w, top - y1}, c);
    Box(xf, {left, y0, x0 - left, y1 - y0}, c);
    Box(xf, {x1, y0, right - x1, y1 - y0}, c);
}

void MaskLayer::Box(const Affine2D& xf, Rect b, SDL_Color c) {
    if (b.w <= 0 || b.h <= 0) return;
    SDL_FPoint p[4] = {ToSdl(xf.Apply({b.x, b.y})), ToSdl(xf.Apply({b.x, b.y + b.h})),
                       ToSdl(xf.Apply({b.x + b.w, b.y + b.h})), ToSdl(xf.Apply({b.x + b.w, b.y}))};
    _primitives.Fill(p, c);
}

// Bands from the hole's rim out past the layer's corners, clipped to the layer's rectangle.
void MaskLayer::DrawCircle(const Material& m, const Affine2D& xf, Rect r, Vec2 hole, SDL_Color c) {
    float radius = std::max(m.GetFloat("_Slider"), 0.0f);
    float reach = radius + 2 * std::hypot(r.w, r.h);
    PixelRect old = _primitives.Clip();
    PixelRect use = Intersect(old, _target.ClipPixels(xf.MapBounds(r)));
    if (use.Empty()) return;
    _primitives.SetClip(use);
    constexpr int kSteps = 72;
    for (int i = 0; i < kSteps; ++i) {
        float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSteps;
        float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kSteps;
        Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
        Band(xf, hole + d0 * reach, hole + d1 * reach, hole + d1 * radius, hole + d0 * radius, c);
    }
    _primitives.SetClip(old);
}

}  // namespace pomora
