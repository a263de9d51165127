/*
 * Draws small decorations into a caller's image from distance shapes, gradients and glyphs. Later
 * fills cover earlier ones, so shadows and glows go down before the piece they belong to.
 * Stickers, crowns and the two blurred shadows are first built on a layer of their own, because
 * scaling, blurring, masking or turning must act on the ornament and leave the picture alone. The
 * sparkle reuses the round glow as its backdrop.
 */
#include "Ornaments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Palette.h"

namespace pomora::art {

void DrawSticker(Image& target, const Image& glyph, float cx, float cy, float extent, float outline,
                 float angle) {
    // The longer side decides the scale: a 128 by 96 glyph with extent 64 gets 0.5 and lands as 64
    // by 48. A glyph with both sides zero would divide by zero.
    const float scale = extent / static_cast<float>(std::max(glyph.Width(), glyph.Height()));
    Image layer(target.Width(), target.Height());
    layer.DrawScaled(glyph, cx, cy, scale, angle);
    Image rim = layer.Dilated(outline, palette::White);
    // The shadow is cast from the rim, not from the glyph, so it shows beyond the white outline.
    // With outline 5 it falls 6 pixels lower.
    DropShadow(target, rim, 0.0f, outline * 1.2f, outline * 1.1f, Hex(0x6b3a12, 0.40f));
    target.Composite(rim, 0, 0);
    target.Composite(layer, 0, 0);
}

void DrawSparkle(Image& target, float cx, float cy, float radius, const Rgba& glow) {
    DrawGlow(target, cx, cy, radius * 1.3f, WithAlpha(glow, 0.55f));
    const Sdf star = Grow(Polygon(StarPoints({cx, cy}, radius, radius * 0.26f, 4)), 0.6f);
    Fill(target, star,
         Radial({cx, cy}, radius, {{0.0f, palette::White}, {1.0f, Lighter(glow, 0.4f)}}));
}

void DrawCrown(Image& target, float cx, float cy, float width, float angle, const Rgba& gem) {
    const float w = width;
    const float h = width * 0.78f;
    // The layer leaves a quarter of the width free on each side. At width 100 the side balls and
    // their dark edge reach 9 pixels past the crown's box, well inside the 25 available.
    const int side = static_cast<int>(std::ceil(width * 1.5f));
    Image layer(side, side);
    const float ox = (static_cast<float>(side) - w) * 0.5f;
    const float oy = (static_cast<float>(side) - h) * 0.5f;
    auto at = [&](float fx, float fy) { return Vec2{ox + fx * w, oy + fy * h}; };
    const Sdf body =
        Grow(Polygon({at(0.10f, 0.86f), at(0.02f, 0.30f), at(0.30f, 0.56f), at(0.50f, 0.14f),
                      at(0.70f, 0.56f), at(0.98f, 0.30f), at(0.90f, 0.86f)}),
             w * 0.03f);
    const float ball = w * 0.075f;
    Sdf crown = body;
    for (const Vec2 tip : {at(0.02f, 0.26f), at(0.50f, 0.10f), at(0.98f, 0.26f)}) {
        crown = Union(crown, Circle(tip.x, tip.y, ball));
    }
    const Vec2 bandAt = at(0.06f, 0.70f);
    const Sdf band = RoundRect(bandAt.x, bandAt.y, w * 0.88f, h * 0.24f, h * 0.08f);
    const Sdf whole = Union(crown, band);
    const Vec2 top = at(0.5f, 0.0f);
    const Vec2 bottom = at(0.5f, 1.0f);
    Fill(layer, Grow(whole, w * 0.035f), Solid(palette::GoldDeep));
    Fill(layer, whole,
         Linear(top, bottom,
                {{0.0f, palette::GoldLight}, {0.5f, palette::Gold}, {1.0f, Hex(0xe08a00)}}));
    // The gradient runs over the whole crown height while the band covers only 0.70 to 0.94 of it,
    // hence stops at 0.6 and 0.95.
    Fill(layer, band, Linear(top, bottom, {{0.6f, Hex(0xffe070)}, {0.95f, Hex(0xd98200)}}));
    const Vec2 g = at(0.5f, 0.82f);
    const float gr = w * 0.1f;
    Fill(layer, Circle(g.x, g.y, gr + w * 0.02f), Solid(palette::GoldDeep));
    Fill(layer, Circle(g.x, g.y, gr),
         Radial({g.x - gr * 0.3f, g.y - gr * 0.3f}, gr * 1.3f,
                {{0.0f, Lighter(gem, 0.6f)}, {0.5f, gem}, {1.0f, Darker(gem, 0.35f)}}));
    for (const float fx : {0.24f, 0.76f}) {
        const Vec2 s = at(fx, 0.82f);
        Fill(layer, Circle(s.x, s.y, w * 0.045f), Solid(palette::White));
    }
    target.DrawScaled(layer, cx, cy, 1.0f, angle);
}

void DrawGlow(Image& target, float cx, float cy, float radius, const Rgba& colour) {
    Fill(target, Circle(cx, cy, radius),
         Radial({cx, cy}, radius,
                {{0.0f, colour},
                 {0.4f, WithAlpha(colour, colour.a * 0.55f)},
                 {1.0f, WithAlpha(colour, 0.0f)}}));
}

void DrawRays(Image& target, float cx, float cy, float radius, int rays, const Rgba& colour,
              float turn) {
    Fill(target, Circle(cx, cy, radius), [=](float x, float y) {
        const float a = std::atan2(y - cy, x - cx) + turn;
        // A whole number of waves per turn makes the pattern meet itself where atan2 jumps from pi
        // to -pi.
        const float wave = 0.5f + 0.5f * std::cos(a * static_cast<float>(rays));
        const float ray = std::clamp((wave - 0.45f) * 4.0f, 0.0f, 1.0f);
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius;
        const float fade = std::clamp(1.0f - d, 0.0f, 1.0f);
        return WithAlpha(colour, colour.a * ray * fade * fade);
    });
}

void DrawInnerShadow(Image& target, const Sdf& shape, float dx, float dy, float sigma,
                     const Rgba& colour) {
    // The outside of the shape, on a margin wide enough that the blur sees no picture edge.
    const int pad = static_cast<int>(std::ceil(sigma * 3.0f + std::abs(dx) + std::abs(dy))) + 2;
    const float fpad = static_cast<float>(pad);
    Image outside(target.Width() + 2 * pad, target.Height() + 2 * pad);
    // Distances are negative inside a shape, so negating them fills everything but the shape,
    // moved by the margin.
    Fill(
        outside, [&](float x, float y) { return -shape(x - fpad, y - fpad); }, Solid(colour));
    Image blurred = outside.Blurred(sigma);
    Image cast(target.Width(), target.Height());
    // Takes the margin off again and adds the offset in whole pixels: sigma 2 and dy 3 give a pad
    // of 11 and a vertical position of -8.
    cast.Composite(blurred, -pad + static_cast<int>(std::lround(dx)),
                   -pad + static_cast<int>(std::lround(dy)));
    // Without the mask the blurred surroundings would darken the picture outside the shape too.
    cast.MaskBy(ShapeLayer(target.Width(), target.Height(), shape, palette::White));
    target.Composite(cast, 0, 0);
}

void DrawGroundShadow(Image& target, float cx, float cy, float rx, float ry, float opacity) {
    Image layer = ShapeLayer(target.Width(), target.Height(), Ellipse(cx, cy, rx, ry),
                             Hex(0x5a3214, opacity));
    target.Composite(layer.Blurred(ry * 0.6f), 0, 0);
}

}  // namespace pomora::art
