/*
 * Draws the interface icons from signed-distance shapes and emoji glyphs. Most painters share one
 * path: shapes are filled from back to front on a transparent layer, a shadow made from that layer
 * is dropped on the output, and the layer is composited over it. The shadow has to come before the
 * composite, or it would darken the icon itself. The envelope, bin, coin and ingot are drawn onto
 * a picture the caller owns, around a given centre, so they can serve as standalone icons or as
 * parts of larger pictures.
 */
#include "Icons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Ornaments.h"
#include "Palette.h"
#include "Shapes.h"

namespace pomora::art {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// An emoji glyph as an icon: large, centred, with the same sticker rim as the fruits.
Image StickerIcon(const Image& glyph, int size, float extent) {
    // The picture is `size` square, while `extent` is the smaller size given to the glyph, which
    // leaves room for the rim.
    Image out(size, size);
    const float c = static_cast<float>(size) * 0.5f;
    DrawSticker(out, glyph, c, c - 1.0f, extent, 2.6f);
    return out;
}

// A tick mark from three points, as a stroke of the given width.
Sdf Tick(Vec2 a, Vec2 b, Vec2 c, float width) {
    // Both strokes share point b and have round ends of the same radius, so the corner joins
    // without a notch.
    return Union(Capsule(a, b, width * 0.5f), Capsule(b, c, width * 0.5f));
}

}  // namespace

void DrawRedEnvelope(Image& target, float cx, float cy, float height, float angle) {
    const float h = height;
    const float w = height * 0.76f;
    // The envelope is drawn upright on a square of its own, with a margin for the strokes at its
    // edge, and turned afterwards. For height 82 the side is 107, the body is 62.3 wide and starts
    // at (22.3, 12.5).
    const int side = static_cast<int>(std::ceil(height * 1.3f));
    Image layer(side, side);
    const float x0 = (static_cast<float>(side) - w) * 0.5f;
    const float y0 = (static_cast<float>(side) - h) * 0.5f;
    const float r = w * 0.14f;
    // The same shape clips the lid and carries the outline at the end, so all three edges agree.
    const Sdf body = RoundRect(x0, y0, w, h, r);
    Fill(layer, body, Linear({0, y0}, {0, y0 + h}, {{0.0f, Hex(0xff5a4a)}, {1.0f, Hex(0xd81f2a)}}));
    // The flap: a curved lid over the top third.
    const float flapY = y0 + h * 0.36f;
    std::vector<Vec2> flap;
    // The curve starts and ends at 18% of the height. With its control points at 44% it dips to
    // 0.25 * 18 + 0.75 * 44 = 37.5% in the middle, just about where the seal is centred (38%).
    AppendCubic(flap, {x0 - 1, y0 + h * 0.18f}, {x0 + w * 0.2f, flapY + h * 0.08f},
                {x0 + w * 0.8f, flapY + h * 0.08f}, {x0 + w + 1, y0 + h * 0.18f});
    // These corners close the shape above the body. They lie a pixel outside it, so the rounded
    // edge comes from the intersection below and not from this polygon.
    flap.push_back({x0 + w + 1, y0 - 1});
    flap.push_back({x0 - 1, y0 - 1});
    const Sdf lid = Intersect(Polygon(flap), body);
    // A dark copy of the lid, slightly lower and drawn first; the lid then hides all but a strip
    // under its edge, which reads as its shadow.
    Fill(layer, Translate(lid, 0, h * 0.025f), Solid(Hex(0x9e1420, 0.55f)));
    Fill(layer, lid, Linear({0, y0}, {0, flapY}, {{0.0f, Hex(0xff7566)}, {1.0f, Hex(0xf03a36)}}));
    // The gold seal where the flap closes.
    const float sx = x0 + w * 0.5f;
    const float sy = flapY + h * 0.02f;
    const float sr = w * 0.2f;
    // The seal's thickness: a darker disc 1.5 pixels lower. This offset is in pixels and does not
    // scale with the envelope.
    Fill(layer, Circle(sx, sy + 1.5f, sr), Solid(Hex(0x9a5a00, 0.6f)));
    Fill(layer, Circle(sx, sy, sr),
         Radial({sx - sr * 0.3f, sy - sr * 0.3f}, sr * 1.4f,
                {{0.0f, palette::GoldLight}, {0.55f, palette::Gold}, {1.0f, Hex(0xd68a00)}}));
    Fill(layer, Outline(Circle(sx, sy, sr * 0.68f), sr * 0.12f), Solid(Hex(0xc07000, 0.8f)));
    // Half the side of the square, so the shape spans 2 * sq around the seal's centre.
    const float sq = sr * 0.32f;
    Fill(layer, RoundRect(sx - sq, sy - sq, sq * 2, sq * 2, sq * 0.3f), Solid(Hex(0xc07000, 0.8f)));
    // A thin gold border near the bottom edge.
    Fill(layer,
         Outline(RoundRect(x0 + w * 0.1f, y0 + h * 0.55f, w * 0.8f, h * 0.36f, r * 0.6f),
                 std::max(1.0f, h * 0.018f)),
         Solid(Hex(0xffd24a, 0.7f)));
    Fill(layer, Outline(body, std::max(1.0f, h * 0.02f)), Solid(Hex(0xa0121c, 0.5f)));
    // The turned envelope gets a layer in the target's coordinates. The shadow is made from this
    // one, so it falls straight down whatever the angle.
    Image placed(target.Width(), target.Height());
    placed.DrawScaled(layer, cx, cy, 1.0f, angle);
    DropShadow(target, placed, 0.0f, h * 0.04f, h * 0.04f, Hex(0x5a1010, 0.35f));
    target.Composite(placed, 0, 0);
}

void DrawBin(Image& target, float cx, float cy, float height) {
    const float h = height;
    // One unit is a hundredth of the height, so the numbers below read as percentages from the
    // top.
    const float u = h / 100.0f;
    // As large as the target, so cx and cy can be used unchanged and the final composite is at (0,
    // 0).
    Image layer(target.Width(), target.Height());
    const Rgba white = Hex(0xffffff, 0.96f);
    const float top = cy - h * 0.5f;
    // Handle, lid, then the tapering body with its grooves.
    Fill(layer, Outline(RoundRect(cx - 14 * u, top + 2 * u, 28 * u, 16 * u, 6 * u), 6 * u),
         Solid(white));
    Fill(layer, RoundRect(cx - 40 * u, top + 12 * u, 80 * u, 14 * u, 7 * u), Solid(white));
    // Growing by 4 rounds the corners and widens the body: it runs from 28 to 100, which leaves a
    // gap of 2 below the lid, whose lower edge is at 26.
    const Sdf body = Grow(Polygon({{cx - 32 * u, top + 32 * u},
                                   {cx + 32 * u, top + 32 * u},
                                   {cx + 25 * u, top + 96 * u},
                                   {cx - 25 * u, top + 96 * u}}),
                          4 * u);
    Fill(layer, body, Solid(white));
    for (const float dx : {-14.0f, 0.0f, 14.0f}) {
        // The lower end is moved inwards to follow the taper: the outer grooves go from 14 units
        // off centre to 11.9, and the middle one stays upright.
        Fill(layer,
             Capsule({cx + dx * u, top + 44 * u}, {cx + dx * 0.85f * u, top + 84 * u}, 3.2f * u),
             Solid(Hex(0xeb3c36, 0.55f)));
    }
    DropShadow(target, layer, 0, 3 * u, 3 * u, Hex(0x8a1a1a, 0.35f));
    target.Composite(layer, 0, 0);
}

void DrawCoin(Image& target, float cx, float cy, float radius) {
    const float r = radius;
    Image layer(target.Width(), target.Height());
    // A darker disc set lower by 8% of the radius; the part the coin leaves uncovered is its edge.
    Fill(layer, Circle(cx, cy + r * 0.08f, r), Solid(Hex(0xb86a00)));
    Fill(layer, Circle(cx, cy, r),
         Linear({0, cy - r}, {0, cy + r},
                {{0.0f, Hex(0xfff07a)}, {0.5f, Hex(0xffc61a)}, {1.0f, Hex(0xf09a00)}}));
    // The face is shaded the other way round from the rim, dark at the top, which together with
    // the inner shadow makes it look sunk.
    const Sdf face = Circle(cx, cy, r * 0.76f);
    Fill(layer, face,
         Linear({0, cy - r}, {0, cy + r}, {{0.0f, Hex(0xf0a000)}, {1.0f, Hex(0xffd84a)}}));
    DrawInnerShadow(layer, face, 0, r * 0.06f, r * 0.05f, Hex(0x9a5500, 0.6f));
    // The square of a classic coin, embossed.
    const float sq = r * 0.26f;
    const Sdf square = RoundRect(cx - sq, cy - sq, 2 * sq, 2 * sq, sq * 0.25f);
    // The pale copy lies 5% of the radius lower and is drawn first, so only a bright line remains
    // under the square.
    Fill(layer, Translate(square, 0, r * 0.05f), Solid(Hex(0xfff6c0)));
    Fill(layer, square, Solid(Hex(0xc97800)));
    Fill(layer,
         Intersect(Ellipse(cx - r * 0.3f, cy - r * 0.45f, r * 0.42f, r * 0.22f), Circle(cx, cy, r)),
         Solid(Hex(0xffffff, 0.45f)));
    DropShadow(target, layer, 0, r * 0.08f, r * 0.08f, Hex(0x6b3a12, 0.35f));
    target.Composite(layer, 0, 0);
}

void DrawIngot(Image& target, float cx, float cy, float width) {
    const float u = width / 100.0f;
    // Maps a 100 by 100 drawing grid onto the target, with (50, 50) at the given centre. For width
    // 86 at (48, 50), the point (0, 30) lands at (5, 32.8).
    auto at = [&](float x, float y) { return Vec2{cx + (x - 50) * u, cy + (y - 50) * u}; };
    Image layer(target.Width(), target.Height());
    const Stops gold = {{0.0f, Hex(0xfff3a0)}, {0.45f, Hex(0xffc61a)}, {1.0f, Hex(0xd98200)}};
    // The dome rises behind the front of the boat.
    const Vec2 domeC = at(50, 40);
    // Drawn before the hull, which then covers the lower part of the dome.
    Fill(layer, Ellipse(domeC.x, domeC.y, 26 * u, 24 * u),
         Radial(at(42, 28), 34 * u,
                {{0.0f, Hex(0xfffbe0)}, {0.5f, Hex(0xffd230)}, {1.0f, Hex(0xe09200)}}));
    std::vector<Vec2> boat;
    // Four curves form a closed outline, each starting where the one before ended. The right half
    // mirrors the left around x = 50, for example (84, 46) against (16, 46), so a change on one
    // side needs its twin on the other.
    AppendCubic(boat, at(0, 30), at(16, 46), at(30, 54), at(50, 54));
    AppendCubic(boat, at(50, 54), at(70, 54), at(84, 46), at(100, 30));
    AppendCubic(boat, at(100, 30), at(102, 58), at(80, 84), at(50, 84));
    AppendCubic(boat, at(50, 84), at(20, 84), at(-2, 58), at(0, 30));
    const Sdf hull = Grow(Polygon(boat), 1.5f * u);
    // The hull is already grown by 1.5 units, and this brown rim adds 2.5 more. The ingot
    // therefore comes out about 8% wider than `width`: roughly 93 pixels for 86.
    Fill(layer, Grow(hull, 2.5f * u), Solid(Hex(0xb06400)));
    Fill(layer, hull, Linear(at(50, 30), at(50, 84), gold));
    // The lip along the top edge of the hull catches the light.
    std::vector<Vec2> lip;
    // Two curves along the top and two back below them: the band is 8 units thick in the middle
    // and runs out to a point at both ends.
    AppendCubic(lip, at(4, 33), at(16, 47), at(30, 55), at(50, 55));
    AppendCubic(lip, at(50, 55), at(70, 55), at(84, 47), at(96, 33));
    AppendCubic(lip, at(96, 33), at(84, 56), at(70, 63), at(50, 63));
    AppendCubic(lip, at(50, 63), at(30, 63), at(16, 56), at(4, 33));
    Fill(layer, Polygon(lip), Solid(Hex(0xfff3b0, 0.75f)));
    // A soft highlight on the dome, left of centre where its gradient is brightest.
    Fill(layer, Ellipse(at(40, 30).x, at(40, 30).y, 9 * u, 6 * u), Solid(Hex(0xffffff, 0.55f)));
    DropShadow(target, layer, 0, 3 * u, 3 * u, Hex(0x6b3a12, 0.35f));
    target.Composite(layer, 0, 0);
}

Image PaintEmojiIcon(const EmojiFont& emoji, EmojiIcon icon) {
    // Each case fixes its own canvas size, which the catalogue repeats. Extents stay below the
    // canvas to leave room for the sticker rim.
    switch (icon) {
        case EmojiIcon::Gift:
            return StickerIcon(emoji.Render("🎁"), 96, 80);
        case EmojiIcon::Pokedex:
            return StickerIcon(emoji.Render("📖"), 96, 82);
        case EmojiIcon::Illustrate: {
            // A scratch canvas somewhat larger than one glyph. Trimming it afterwards makes the
            // extent apply to the visible drawing and not to the empty margin.
            Image glyph(150, 150);
            glyph.DrawScaled(emoji.Render("📜"), 70, 72, 1.0f);
            // A thickened white copy goes under the question mark at the same place and scale, so
            // the mark stands out from the scroll.
            glyph.DrawScaled(emoji.Render("❓").Dilated(6, palette::White), 118, 104, 0.5f);
            glyph.DrawScaled(emoji.Render("❓"), 118, 104, 0.5f);
            return StickerIcon(glyph.Trimmed(), 96, 82);
        }
        case EmojiIcon::MyFruit: {
            // Fruit heaped in front of the basket's rim.
            Image glyph(150, 150);
            // Order decides the overlap: the basket lies at the back and the apple, drawn last, in
            // front of the other fruit.
            glyph.DrawScaled(emoji.Render("🧺"), 75, 92, 1.0f);
            glyph.DrawScaled(emoji.Render("🍇"), 100, 58, 0.42f, 0.3f);
            glyph.DrawScaled(emoji.Render("🍊"), 50, 60, 0.44f);
            glyph.DrawScaled(emoji.Render("🍎"), 76, 52, 0.48f, -0.15f);
            return StickerIcon(glyph.Trimmed(), 96, 84);
        }
        case EmojiIcon::Transfer:
            return StickerIcon(emoji.Render("👛"), 96, 82);
        case EmojiIcon::Auto:
            return StickerIcon(emoji.Render("⚡"), 96, 80);
        case EmojiIcon::Recycle:
            return StickerIcon(emoji.Render("♻️"), 96, 80);
        case EmojiIcon::Settings:
            return StickerIcon(emoji.Render("⚙️"), 96, 80);
        case EmojiIcon::Finger:
            return StickerIcon(emoji.Render("👆"), 96, 84);
        case EmojiIcon::Lock:
            return StickerIcon(emoji.Render("🔒"), 64, 54);
    }
    // Reached only by a value that names none of the icons; the result is a fully blank picture.
    return Image(96, 96);
}

Image PaintCoinIcon() {
    Image out(96, 96);
    // The centre is 2 pixels above the middle. With radius 40 the coin's lower edge ends at 46 +
    // 3.2 + 40 = 89.2, which leaves space for the shadow.
    DrawCoin(out, 48, 46, 40);
    return out;
}

Image PaintRedEnvelopeIcon() {
    Image out(96, 96);
    DrawRedEnvelope(out, 48, 46, 82);
    return out;
}

Image PaintIngotIcon() {
    Image out(96, 96);
    DrawIngot(out, 48, 50, 86);
    return out;
}

Image PaintWheelIcon() {
    Image out(96, 96);
    Image layer(96, 96);
    const float cx = 48;
    const float cy = 50;
    Fill(layer, Circle(cx, cy, 42),
         Linear({0, 8}, {0, 92}, {{0.0f, Hex(0xffe46a)}, {1.0f, Hex(0xe89400)}}));
    // Eight wedges clockwise from the top, with cream in each second place so that no two colours
    // touch.
    const Rgba wedges[] = {Hex(0xff5a4a), Hex(0xfff2c6), Hex(0xffa12a), Hex(0xfff2c6),
                           Hex(0xff6fa0), Hex(0xfff2c6), Hex(0x5cc94a), Hex(0xfff2c6)};
    Fill(layer, Circle(cx, cy, 34), [&](float x, float y) {
        // The angle as a fraction of a full turn, 0 at the top and growing clockwise, because y
        // points down. A point straight to the right gives 0.25, so 0.25 * 8 = 2 picks the third
        // wedge.
        float a = std::atan2(x - cx, -(y - cy)) / (2 * Pi);
        // The left half comes out negative and is moved up to 0.5 to 1.
        if (a < 0)
            a += 1;
        // A tiny negative angle can round to exactly 1 after the addition; the remainder then maps
        // index 8 back to 0 and stays inside the array.
        return wedges[static_cast<int>(a * 8) % 8];
    });
    DrawInnerShadow(layer, Circle(cx, cy, 34), 0, 2, 2, Hex(0x8a4a00, 0.4f));
    for (int i = 0; i < 8; ++i) {
        // The half step puts each dot over the middle of its wedge, the first at 22.5 degrees.
        // Radius 38 is midway between the face (34) and the outer rim (42).
        const float a = (static_cast<float>(i) + 0.5f) * 2 * Pi / 8;
        Fill(layer, Circle(cx + 38 * std::sin(a), cy - 38 * std::cos(a), 2.6f),
             Solid(palette::White));
    }
    Fill(layer, Circle(cx, cy, 8),
         Radial({cx - 2, cy - 2}, 10, {{0.0f, palette::GoldLight}, {1.0f, Hex(0xe08a00)}}));
    // The pointer at the top.
    Fill(layer, Grow(Polygon({{cx - 9, 4}, {cx + 9, 4}, {cx, 20}}), 1.5f), Solid(Hex(0xd81f2a)));
    // The pointer and its knob come last because they overlap the rim and the face.
    Fill(layer, Circle(cx, 6, 4), Solid(Hex(0xff7a6a)));
    DropShadow(out, layer, 0, 3, 3, Hex(0x6b3a12, 0.35f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintSigninIcon() {
    Image out(96, 96);
    Image layer(96, 96);
    const Sdf page = RoundRect(12, 16, 72, 70, 12);
    Fill(layer, page, Solid(palette::White));
    // The header is a plain rectangle cut by the page, so it takes over the rounded upper corners
    // and keeps a straight lower edge.
    Fill(layer, Intersect(page, RoundRect(12, 16, 72, 22, 0)),
         Linear({0, 16}, {0, 38}, {{0.0f, Hex(0xff7566)}, {1.0f, Hex(0xe83232)}}));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Cells are 11 wide in steps of 15, so four of them span 20 to 76 and leave 8 pixels
            // to the page's edge on both sides.
            const float x = 20 + static_cast<float>(col) * 15;
            const float y = 44 + static_cast<float>(row) * 12;
            Fill(layer, RoundRect(x, y, 11, 8, 2.5f), Solid(Hex(0xffe0b0)));
        }
    }
    for (const float x : {30.0f, 66.0f}) {
        // Each binding ring is a grey bar with a narrower, shorter light one on top, which leaves
        // a grey border.
        Fill(layer, Capsule({x, 10}, {x, 22}, 4), Solid(Hex(0x8a8a96)));
        Fill(layer, Capsule({x, 11}, {x, 20}, 2), Solid(Hex(0xd8d8e0)));
    }
    Fill(layer, Outline(page, 2.0f), Solid(Hex(0xe0b890)));
    // A green tick across the page.
    const Sdf tick = Tick({34, 62}, {46, 74}, {72, 46}, 11);
    // The white border separates the tick from the day cells it crosses.
    Fill(layer, Grow(tick, 3), Solid(palette::White));
    Fill(layer, tick, Linear({0, 46}, {0, 78}, {{0.0f, Hex(0x7ee05a)}, {1.0f, Hex(0x2f9a3a)}}));
    DropShadow(out, layer, 0, 3, 3, Hex(0x6b3a12, 0.35f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintCloseIcon() {
    Image out(64, 64);
    Image layer(64, 64);
    Fill(layer, Circle(32, 31, 28), Solid(palette::White));
    // The radius is 5 less than the white disc's, so a white ring of that width remains.
    Fill(layer, Circle(32, 31, 23),
         Linear({0, 8}, {0, 54}, {{0.0f, Hex(0xff8a76)}, {1.0f, Hex(0xdf2f2e)}}));
    // Both strokes cross at (32, 31), the centre of the disc; moving the disc means moving these
    // four points too.
    const Sdf cross = Union(Capsule({23, 22}, {41, 40}, 4), Capsule({41, 22}, {23, 40}, 4));
    Fill(layer, cross, Solid(palette::White));
    Fill(layer, Ellipse(32, 18, 12, 5), Solid(Hex(0xffffff, 0.25f)));
    DropShadow(out, layer, 0, 2, 2, Hex(0x6b3a12, 0.4f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintStarIcon() {
    Image out(64, 64);
    // The sparkle is drawn straight onto the output, without the layer and shadow of the
    // neighbouring icons.
    DrawSparkle(out, 32, 32, 27, Hex(0xffd23f));
    return out;
}

Image PaintCheckIcon() {
    Image out(64, 64);
    Image layer(64, 64);
    Fill(layer, Circle(32, 31, 28), Solid(palette::White));
    Fill(layer, Circle(32, 31, 23),
         Linear({0, 8}, {0, 54}, {{0.0f, Hex(0x8ee35a)}, {1.0f, Hex(0x2f9a3a)}}));
    // Built on the same discs as the close icon, so the two match in size and rim.
    Fill(layer, Tick({21, 32}, {29, 40}, {44, 24}, 7), Solid(palette::White));
    DropShadow(out, layer, 0, 2, 2, Hex(0x6b3a12, 0.4f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintVideoIcon() {
    Image out(48, 48);
    Image layer(48, 48);
    const Sdf screen = RoundRect(3, 7, 42, 32, 9);
    Fill(layer, Grow(screen, 2), Solid(palette::White));
    Fill(layer, screen, Linear({0, 7}, {0, 39}, {{0.0f, Hex(0xff8a50)}, {1.0f, Hex(0xf0442a)}}));
    // Growing the triangle rounds its corners.
    Fill(layer, Grow(Polygon({{19, 15}, {33, 23}, {19, 31}}), 1.5f), Solid(palette::White));
    DropShadow(out, layer, 0, 2, 1.5f, Hex(0x6b3a12, 0.4f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintAvatarIcon() {
    Image out(120, 120);
    Image layer(120, 120);
    const Sdf disc = Circle(60, 58, 52);
    Fill(layer, Circle(60, 58, 57), Solid(palette::White));
    Fill(layer, disc, Linear({0, 6}, {0, 110}, {{0.0f, Hex(0xbfe8ff)}, {1.0f, Hex(0x7cc4f2)}}));
    // Head and shoulders get a layer of their own so they can be cut to the disc without touching
    // the white ring already on the main layer.
    Image figure(120, 120);
    Fill(figure, Circle(60, 47, 19),
         Linear({0, 28}, {0, 66}, {{0.0f, Hex(0xffffff)}, {1.0f, Hex(0xe6f4ff)}}));
    Fill(figure, Ellipse(60, 104, 38, 34),
         Linear({0, 70}, {0, 120}, {{0.0f, Hex(0xffffff)}, {1.0f, Hex(0xe6f4ff)}}));
    // The shoulders' ellipse reaches y 138, well below the disc's lower edge at 110; the mask
    // removes what sticks out.
    figure.MaskBy(ShapeLayer(120, 120, disc, palette::White));
    layer.Composite(figure, 0, 0);
    DropShadow(out, layer, 0, 3, 3, Hex(0x6b3a12, 0.3f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintSmallRedEnvelope() {
    Image out(48, 60);
    // A height of 54 gives a body 41 wide, from y 2 to 56, which leaves a few pixels below for the
    // shadow.
    DrawRedEnvelope(out, 24, 29, 54);
    return out;
}

Image PaintTickBox() {
    Image out(64, 64);
    Image layer(64, 64);
    const Sdf box = RoundRect(12, 12, 40, 40, 9);
    // The border is the box grown by 3 and drawn first, so it lies wholly outside the white area.
    Fill(layer, Grow(box, 3), Solid(Hex(0xc47a2c)));
    Fill(layer, box, Linear({0, 12}, {0, 52}, {{0.0f, palette::White}, {1.0f, Hex(0xfff3dc)}}));
    DrawInnerShadow(layer, box, 0, 2, 2, Hex(0x9a5a20, 0.35f));
    DropShadow(out, layer, 0, 1.5f, 1.5f, Hex(0x6b3a12, 0.35f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintTick() {
    Image out(64, 64);
    Image layer(64, 64);
    // The canvas is the same size as the box's in PaintTickBox. Laid over it edge to edge, the
    // long stroke ends at (52, 14), on the box's right side, and its rounded tip and white border
    // reach past the frame.
    const Sdf tick = Tick({18, 32}, {29, 44}, {52, 14}, 8);
    Fill(layer, Grow(tick, 2.5f), Solid(palette::White));
    Fill(layer, tick, Linear({0, 14}, {0, 48}, {{0.0f, Hex(0x7ee05a)}, {1.0f, Hex(0x2f9a3a)}}));
    DropShadow(out, layer, 0, 1.5f, 1.5f, Hex(0x1f5a1a, 0.35f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintChatIcon() {
    Image out(96, 96);
    Image layer(96, 96);
    // A round bubble with a tail at its lower left and three dots of talk.
    const Sdf bubble =
        Union(Ellipse(50, 44, 38, 31), Grow(Polygon({{20, 58}, {34, 70}, {14, 84}}), 2));
    // Body and tail are one shape, so the gradient runs through both without a seam.
    Fill(layer, bubble, Linear({0, 12}, {0, 84}, {{0.0f, palette::White}, {1.0f, Hex(0xeefbe8)}}));
    // Spaced 17 pixels to either side of x 50, the centre of the bubble's ellipse; the tail is not
    // counted.
    for (const float x : {33.0f, 50.0f, 67.0f}) {
        Fill(layer, Circle(x, 44, 6), Solid(Hex(0x35b23c)));
    }
    DropShadow(out, layer, 0, 2.5f, 2.5f, Hex(0x1f5a1a, 0.4f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintPlayIcon() {
    Image out(128, 128);
    Image layer(128, 128);
    const Sdf disc = Circle(64, 64, 56);
    // The disc is partly transparent, so the picture behind the button stays visible through it.
    Fill(layer, disc, Solid(Hex(0x1a1024, 0.45f)));
    Fill(layer, Outline(Circle(64, 64, 54), 6), Solid(Hex(0xffffff, 0.95f)));
    // The triangle sits a little right of centre so that it looks centred.
    const Sdf play = Grow(Polygon({{52, 40}, {90, 64}, {52, 88}}), 4);
    // The corners average to x = (52 + 90 + 52) / 3 = 64.7, close to the disc's centre at 64,
    // although the span from 52 to 90 is centred at 71.
    Fill(layer, play, Solid(palette::White));
    DropShadow(out, layer, 0, 3, 4, Hex(0x000000, 0.35f));
    out.Composite(layer, 0, 0);
    return out;
}

}  // namespace pomora::art
