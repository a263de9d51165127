/*
 * Paints the interface's frames and the wheel, each at a fixed pixel size into a fresh Image that
 * is returned by value. A painter describes its outlines as Sdf values and fills them from back to
 * front, so the order of the calls decides what covers what; shadows, lips and rims depend on it.
 * Reusing one Sdf for a body, its inner shadow and its outline keeps their edges aligned. The
 * wheel and its highlight share the sector count, the face radius and the angle helper, so they
 * have to change together.
 */
#include "Widgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Icons.h"
#include "Ornaments.h"
#include "Palette.h"
#include "Shapes.h"

namespace pomora::art {

namespace {

struct PillColours {
    Rgba top;
    Rgba bottom;
    Rgba lip;
};

PillColours ColoursOf(ButtonColour colour) {
    switch (colour) {
        case ButtonColour::Green:
            return {Hex(0x9be866), Hex(0x3cb83d), Hex(0x23862c)};
        case ButtonColour::Orange:
            return {Hex(0xffc45a), Hex(0xff8618), Hex(0xcc5a06)};
        case ButtonColour::Red:
            return {Hex(0xff8a76), Hex(0xeb3c36), Hex(0xab1d22)};
        case ButtonColour::Blue:
            return {Hex(0x86d6ff), Hex(0x3592ef), Hex(0x1d5fb5)};
        case ButtonColour::Yellow:
            return {Hex(0xfff27e), Hex(0xffc414), Hex(0xcf8d00)};
    }
    return {};
}

// A glossy pill: a darker lip below, a lit body, a soft shine across its upper half.
void DrawPill(Image& target, float x, float y, float w, float h, float lip,
              const PillColours& colours) {
    // Both shapes use half their own height as radius, so both stay true pills. For a button of
    // 240 by 96 with a lip of 8, the base has radius 48 and the body is 88 high with radius 44,
    // leaving the lip colour visible along the bottom 8 pixels.
    const float r = h * 0.5f;
    const Sdf base = RoundRect(x, y, w, h, r);
    const Sdf body = RoundRect(x, y, w, h - lip, (h - lip) * 0.5f);
    Fill(target, base, Solid(colours.lip));
    Fill(target, body,
         Linear({0, y}, {0, y + h - lip}, {{0.0f, colours.top}, {1.0f, colours.bottom}}));
    DrawInnerShadow(target, body, 0.0f, -3.0f, 2.0f,
                    WithAlpha(Darker(colours.bottom, 0.25f), 0.5f));
    const float inset = r * 0.45f;
    // The shine's radius is half its height, 0.21 against 0.42 of the body, so it is a pill as
    // well. On an 88 pixel body it is about 37 pixels high, and its gradient below spans exactly
    // that height.
    const Sdf shine =
        RoundRect(x + inset, y + 4.0f, w - 2 * inset, (h - lip) * 0.42f, (h - lip) * 0.21f);
    Fill(target, shine,
         Linear({0, y + 4.0f}, {0, y + 4.0f + (h - lip) * 0.42f},
                {{0.0f, Hex(0xffffff, 0.55f)}, {1.0f, Hex(0xffffff, 0.08f)}}));
    Fill(target, Outline(body, 1.5f), Solid(Hex(0xffffff, 0.25f)));
}

}  // namespace

Image PaintWhite() {
    Image out(8, 8);
    out.Clear(palette::White);
    return out;
}

Image PaintPanel() {
    Image out(240, 240);
    const Sdf base = RoundRect(0, 0, 240, 240, 48);
    // The rim stops 6 pixels short of the base, which leaves the darker base showing as a lip. The
    // inner face sits 10 pixels inside the rim on all four sides, and its radius is 48 - 10 = 38
    // so that the corners stay concentric.
    const Sdf rim = RoundRect(0, 0, 240, 234, 48);
    const Sdf inner = RoundRect(10, 10, 220, 214, 38);
    Fill(out, base, Solid(Hex(0xd9924a)));
    Fill(out, rim, Linear({0, 0}, {0, 234}, {{0.0f, Hex(0xffd58f)}, {1.0f, Hex(0xf5b25e)}}));
    Fill(out, inner, Linear({0, 10}, {0, 224}, {{0.0f, Hex(0xfffbf1)}, {1.0f, Hex(0xfff0d4)}}));
    DrawInnerShadow(out, inner, 0.0f, 3.0f, 3.0f, Hex(0xc98a3f, 0.45f));
    Fill(out, Outline(rim, 2.0f), Solid(Hex(0xffffff, 0.35f)));
    return out;
}

Image PaintPanelTitle() {
    Image out(480, 100);
    const Rgba tail = Hex(0xe0640c);
    const Rgba tailDeep = Hex(0xa9430a);
    // Tails with a notch, behind the band's two ends.
    for (const bool right : {false, true}) {
        // Mirrors x about the middle of the 480 pixel image, so one set of points serves both
        // ends: 74 on the left becomes 406 on the right. The vertex at mx(20) lies inward of the
        // outer edge and cuts the notch.
        auto mx = [&](float x) { return right ? 480.0f - x : x; };
        Fill(out, Polygon({{mx(0), 30}, {mx(74), 30}, {mx(74), 92}, {mx(0), 92}, {mx(20), 61}}),
             Linear({0, 30}, {0, 92}, {{0.0f, Hex(0xf2801e)}, {1.0f, tail}}));
        // A dark fold under the tail's inner end. It reaches down to y = 96, past the band and its
        // lip, which end at 84 and 88, so part of it stays visible after they are painted over the
        // tails.
        Fill(out, Polygon({{mx(44), 78}, {mx(74), 78}, {mx(74), 96}}), Solid(tailDeep));
    }
    const Sdf band = RoundRect(44, 2, 392, 82, 22);
    Fill(out, RoundRect(44, 6, 392, 82, 22), Solid(Hex(0xc44f06)));
    Fill(out, band,
         Linear({0, 2}, {0, 84},
                {{0.0f, Hex(0xffc46a)}, {0.5f, Hex(0xff9a2e)}, {1.0f, Hex(0xf57a12)}}));
    Fill(out, RoundRect(64, 8, 352, 26, 13),
         Linear({0, 8}, {0, 34}, {{0.0f, Hex(0xffffff, 0.45f)}, {1.0f, Hex(0xffffff, 0.05f)}}));
    // A stitched seam just inside the edge.
    const Sdf seam = Outline(RoundRect(52, 9, 376, 68, 16), 2.0f);
    Fill(
        out,
        [&](float x, float y) {
            const float d = seam(x, y);
            // Diagonal stripes repeat every 14 pixels of x + y: 8 are stitched, and the remaining
            // 6 return a distance of 1, which Fill turns into zero coverage. Pixel centres are
            // positive here, so fmod never gets a negative value.
            const bool gap = std::fmod(x + y, 14.0f) > 8.0f;
            return gap ? 1.0f : d;
        },
        Solid(Hex(0xfff1d6, 0.7f)));
    return out;
}

Image PaintChip() {
    Image out(200, 64);
    // The one pixel inset leaves room for the outline, which is 2 wide and centred on the edge, so
    // half of it falls outside the pill. PaintBoard does the same with an inset of 2 for an
    // outline of 4.
    const Sdf pill = RoundRect(1, 1, 198, 62, 31);
    Fill(out, pill,
         Linear({0, 0}, {0, 64}, {{0.0f, Hex(0xffffff, 0.62f)}, {1.0f, Hex(0xffffff, 0.42f)}}));
    DrawInnerShadow(out, pill, 0.0f, 2.0f, 2.0f, Hex(0x7a4a21, 0.18f));
    Fill(out, Outline(pill, 2.0f), Solid(Hex(0xffffff, 0.9f)));
    return out;
}

Image PaintBoard() {
    Image out(720, 560);
    const Sdf body = RoundRect(2, 2, 716, 556, 60);
    Fill(out, body,
         Linear({0, 0}, {0, 560}, {{0.0f, Hex(0xfff8e6, 0.50f)}, {1.0f, Hex(0xfff1d0, 0.42f)}}));
    DrawInnerShadow(out, body, 0.0f, 4.0f, 6.0f, Hex(0x8a5a2a, 0.22f));
    Fill(out, Outline(body, 4.0f), Solid(Hex(0xffffff, 0.75f)));
    return out;
}

Image PaintToastBackground() {
    Image out(200, 80);
    const Sdf pill = RoundRect(0, 0, 200, 80, 40);
    Fill(out, pill, Solid(Hex(0x2a1a10, 0.75f)));
    // The outline follows a rectangle one pixel further in, with the radius reduced to match,
    // because half of its 1.5 pixel width lies outside the shape it traces and would otherwise be
    // cut off at the image border.
    Fill(out, Outline(RoundRect(1, 1, 198, 78, 39), 1.5f), Solid(Hex(0xffffff, 0.12f)));
    return out;
}

Image PaintGlassPill() {
    Image out(160, 72);
    const Sdf pill = RoundRect(1, 1, 158, 70, 35);
    Fill(out, pill, Solid(Hex(0x000000, 0.45f)));
    Fill(out, Outline(RoundRect(2, 2, 156, 68, 34), 2.5f), Solid(Hex(0xffffff, 0.6f)));
    return out;
}

Image PaintButton(ButtonColour colour) {
    Image out(240, 96);
    DrawPill(out, 0, 0, 240, 96, 8, ColoursOf(colour));
    return out;
}

Image PaintProgressBackground() {
    Image out(400, 32);
    const Sdf track = RoundRect(0, 0, 400, 32, 16);
    Fill(out, track, Solid(Hex(0x6b3a12, 0.38f)));
    DrawInnerShadow(out, track, 0.0f, 2.0f, 2.0f, Hex(0x3a1e08, 0.45f));
    Fill(out, Outline(track, 1.5f), Solid(Hex(0xffffff, 0.35f)));
    return out;
}

Image PaintProgressFill() {
    Image out(400, 32);
    // Same size and radius as the track in PaintProgressBackground, so the two line up when laid
    // over each other.
    const Sdf bar = RoundRect(0, 0, 400, 32, 16);
    Fill(out, bar,
         Linear({0, 0}, {0, 32},
                {{0.0f, Hex(0xffe36a)}, {0.55f, Hex(0xffb020)}, {1.0f, Hex(0xf08a0c)}}));
    Fill(out, RoundRect(10, 4, 380, 10, 5),
         Linear({0, 4}, {0, 14}, {{0.0f, Hex(0xffffff, 0.6f)}, {1.0f, Hex(0xffffff, 0.1f)}}));
    Fill(out, Outline(bar, 1.5f), Solid(Hex(0xd07000, 0.6f)));
    return out;
}

Image PaintSlot() {
    Image out(150, 150);
    const Sdf tile = RoundRect(3, 3, 144, 144, 34);
    // The same tile 3 pixels lower, painted first, so that a thin light edge remains under the
    // tile. The tile is slightly transparent, so this layer also lightens it a little.
    Fill(out, RoundRect(3, 6, 144, 144, 34), Solid(Hex(0xffffff, 0.7f)));
    Fill(out, tile,
         Linear({0, 3}, {0, 147}, {{0.0f, Hex(0xf4dfb8, 0.92f)}, {1.0f, Hex(0xfbecd0, 0.92f)}}));
    DrawInnerShadow(out, tile, 0.0f, 5.0f, 5.0f, Hex(0x9a6a30, 0.42f));
    return out;
}

Image PaintBadge() {
    Image out(48, 48);
    // The shadow needs a layer holding only the disc, and it has to go down before the disc
    // itself. The smaller circle further below then leaves a white rim of 21 - 17 = 4 pixels.
    DropShadow(out, ShapeLayer(48, 48, Circle(24, 23, 21), palette::White), 0, 1.5f, 1.5f,
               Hex(0x6b3a12, 0.4f));
    Fill(out, Circle(24, 23, 21), Solid(palette::White));
    Fill(out, Circle(24, 23, 17),
         Radial({20, 18}, 22,
                {{0.0f, Hex(0xffc062)}, {0.6f, Hex(0xff8c1a)}, {1.0f, Hex(0xe86408)}}));
    Fill(out, Ellipse(24, 15, 10, 5), Solid(Hex(0xffffff, 0.28f)));
    return out;
}

Image PaintRoundButton() {
    Image out(120, 120);
    DropShadow(out, ShapeLayer(120, 120, Circle(60, 60, 56), palette::White), 0, 3, 2.5f,
               Hex(0x6b3a12, 0.35f));
    Fill(out, Circle(60, 60, 56),
         Linear({0, 4}, {0, 116}, {{0.0f, palette::White}, {1.0f, Hex(0xffe4bd)}}));
    // The inner disc is 7 pixels smaller and sits 2 higher, so the rim is 5 pixels thick at the
    // top and 9 at the bottom.
    const Sdf inner = Circle(60, 58, 49);
    Fill(out, inner, Linear({0, 9}, {0, 107}, {{0.0f, Hex(0xfff6d8)}, {1.0f, Hex(0xffc766)}}));
    DrawInnerShadow(out, inner, 0.0f, -3.0f, 3.0f, Hex(0xd98b1e, 0.45f));
    Fill(out, Ellipse(60, 30, 32, 14), Solid(Hex(0xffffff, 0.45f)));
    return out;
}

Image PaintRing() {
    Image out(140, 140);
    const Sdf band = Outline(Circle(70, 70, 60), 16);
    // The band covers radii 52 to 68, and the gradient's radius of 68 puts its last stop on the
    // outer edge. The first stop, 0.80, falls at 54.4, so the innermost pixels take its plain
    // colour. PaintRingBackground uses the same band and must keep matching it.
    Fill(out, band,
         Radial({70, 70}, 68,
                {{0.80f, Hex(0xffe45c)}, {0.88f, Hex(0xffc21a)}, {1.0f, Hex(0xf08a00)}}));
    Fill(out, Outline(Circle(70, 70, 63), 3), Solid(Hex(0xffffff, 0.45f)));
    return out;
}

Image PaintRingBackground() {
    Image out(140, 140);
    const Sdf band = Outline(Circle(70, 70, 60), 16);
    Fill(out, band, Solid(Hex(0x6b3a12, 0.32f)));
    DrawInnerShadow(out, band, 0.0f, 2.0f, 2.0f, Hex(0x3a1e08, 0.35f));
    return out;
}

Image PaintRecycleZone() {
    Image out(220, 220);
    const Sdf disc = Circle(110, 110, 100);
    Fill(out, disc,
         Radial({110, 110}, 100, {{0.0f, Hex(0xff8a76, 0.30f)}, {1.0f, Hex(0xeb3c36, 0.45f)}}));
    // Dashes along the rim.
    const Sdf rim = Outline(Circle(110, 110, 100), 7);
    Fill(
        out,
        [&](float x, float y) {
            const float a = std::atan2(y - 110.0f, x - 110.0f);
            // The angle scales to -12..12, and adding 24 keeps it positive so that fmod yields
            // 0..1 within each of the 24 dashes.
            const float dash =
                std::fmod(a / (2.0f * std::numbers::pi_v<float>)*24.0f + 24.0f, 1.0f);
            // Round-ended dashes: distance to the dash's centre along the rim.
            const float along =
                std::abs(dash - 0.5f) * 2.0f * std::numbers::pi_v<float> * 100.0f / 24.0f;
            return std::max(rim(x, y), along - 9.0f);
        },
        Solid(Hex(0xffffff, 0.95f)));
    DrawBin(out, 110, 112, 92);
    return out;
}

Image PaintBubble() {
    Image out(150, 150);
    const Sdf ball = Circle(75, 75, 70);
    Fill(out, ball,
         Radial({75, 75}, 70,
                {{0.0f, Hex(0xe8f8ff, 0.10f)},
                 {0.8f, Hex(0xbfe8ff, 0.28f)},
                 {1.0f, Hex(0xffffff, 0.75f)}}));
    // Drawn between the two ball fills, so that the second one lays its haze over the envelope.
    // That haze is fully transparent up to 0.84 of the radius, about 59 pixels, and grows only
    // near the rim.
    DrawRedEnvelope(out, 75, 78, 58, 0.18f);
    Fill(out, ball,
         Radial({75, 75}, 70, {{0.84f, Hex(0xffffff, 0.0f)}, {1.0f, Hex(0xd8f2ff, 0.55f)}}));
    Fill(out, Outline(ball, 2.5f), Solid(Hex(0xffffff, 0.8f)));
    // Shine arcs.
    Fill(out, Intersect(Outline(Circle(75, 75, 58), 7), Circle(40, 36, 40)),
         Solid(Hex(0xffffff, 0.75f)));
    Fill(out, Circle(112, 108, 6), Solid(Hex(0xffffff, 0.6f)));
    return out;
}

namespace {

constexpr int WheelSectors = 8;
// Radius in pixels of the coloured face; PaintWheelHighlight sizes its wedge from it too.
constexpr float WheelFace = 240.0f;

// The clockwise angle from the top of (x, y) about (cx, cy), 0..1 for a full turn.
float TurnOf(float x, float y, float cx, float cy) {
    float a = std::atan2(x - cx, -(y - cy)) / (2.0f * std::numbers::pi_v<float>);
    return a < 0.0f ? a + 1.0f : a;
}

}  // namespace

Image PaintWheel() {
    Image out(560, 560);
    const float c = 280.0f;
    const float pi = std::numbers::pi_v<float>;
    // The gold rim with its lamps.
    Fill(out, Circle(c, c, 276),
         Linear({0, 4}, {0, 556}, {{0.0f, Hex(0xffe46a)}, {1.0f, Hex(0xe08a00)}}));
    Fill(out, Outline(Circle(c, c, 274), 3), Solid(Hex(0xa86400, 0.6f)));
    Fill(out, Circle(c, c, WheelFace + 6), Solid(Hex(0xb86a00)));
    // Sixteen lamps, one every 22.5 degrees, so every second one stands on a sector border. At
    // radius 258 they sit in the gold between the face's dark edge at 246 and the rim's end at
    // 276.
    for (int i = 0; i < 2 * WheelSectors; ++i) {
        const float a = static_cast<float>(i) * 2 * pi / (2 * WheelSectors);
        const float x = c + 258 * std::sin(a);
        const float y = c - 258 * std::cos(a);
        Fill(out, Circle(x, y, 8), Solid(i % 2 == 0 ? palette::White : palette::GoldLight));
        Fill(out, Circle(x - 2, y - 2, 3), Solid(Hex(0xffffff, 0.8f)));
    }
    // Coins on cream, cash on red, alternating.
    const Sdf face = Circle(c, c, WheelFace);
    Fill(out, face, [c](float x, float y) {
        // The cast rounds down, so a turn of 0.3 gives 2.4 and sector 2, a cream one. The
        // remainder maps a turn that rounds up to exactly 1 back to sector 0 instead of 8.
        const int sector = static_cast<int>(TurnOf(x, y, c, c) * WheelSectors) % WheelSectors;
        if (sector % 2 == 0)
            return Mix(Hex(0xfff6d8), Hex(0xffdf8a), std::hypot(x - c, y - c) / WheelFace);
        return Mix(Hex(0xff6a50), Hex(0xe8282c), std::hypot(x - c, y - c) / WheelFace);
    });
    // Spokes on the sector borders. They start at radius 40, inside the hub's 44, so the hub
    // painted later hides their inner ends.
    for (int i = 0; i < WheelSectors; ++i) {
        const float a = static_cast<float>(i) * 2 * pi / WheelSectors;
        Fill(out,
             Capsule({c + 40 * std::sin(a), c - 40 * std::cos(a)},
                     {c + WheelFace * std::sin(a), c - WheelFace * std::cos(a)}, 2.5f),
             Solid(Hex(0xf5b800)));
    }
    DrawInnerShadow(out, face, 0, 4, 6, Hex(0x8a4a00, 0.45f));
    for (int i = 0; i < WheelSectors; ++i) {
        // The half step centres each icon in its sector: the first lies at 22.5 degrees. The
        // parity test below must agree with the one that colours the face, or coins would land on
        // red.
        const float a = (static_cast<float>(i) + 0.5f) * 2 * pi / WheelSectors;
        const float x = c + 178 * std::sin(a);
        const float y = c - 178 * std::cos(a);
        if (i % 2 == 0) {
            DrawCoin(out, x, y, 30);
        } else {
            DrawRedEnvelope(out, x, y, 66, a);
        }
    }
    // The hub.
    Fill(out, Circle(c, c + 3, 44), Solid(Hex(0x8a4a00, 0.5f)));
    Fill(out, Circle(c, c, 44),
         Radial({c - 12, c - 12}, 60, {{0.0f, palette::GoldLight}, {1.0f, Hex(0xe08a00)}}));
    Fill(out, Outline(Circle(c, c, 30), 4), Solid(Hex(0xffffff, 0.6f)));
    return out;
}

Image PaintWheelPointer() {
    Image out(84, 112);
    Image layer(84, 112);
    // A drop with its tip down, red with a gold rim and a lamp at its head.
    std::vector<Vec2> drop;
    // The four curves run from the tip round the left side, over the head and back, mirrored about
    // x = 42. Each starts where the previous one ended, as AppendCubic expects. The last point
    // equals the first, and the resulting zero-length closing edge is harmless in Polygon.
    AppendCubic(drop, {42, 106}, {30, 84}, {6, 62}, {6, 40});
    AppendCubic(drop, {6, 40}, {6, 16}, {24, 4}, {42, 4});
    AppendCubic(drop, {42, 4}, {60, 4}, {78, 16}, {78, 40});
    AppendCubic(drop, {78, 40}, {78, 62}, {54, 84}, {42, 106});
    const Sdf body = Polygon(drop);
    Fill(layer, Grow(body, 2), Solid(Hex(0xf5b800)));
    Fill(layer, body, Linear({0, 4}, {0, 106}, {{0.0f, Hex(0xff7566)}, {1.0f, Hex(0xc8161f)}}));
    Fill(layer, Circle(42, 38, 15),
         Radial({37, 33}, 20, {{0.0f, palette::GoldLight}, {1.0f, Hex(0xe08a00)}}));
    Fill(layer, Ellipse(28, 26, 8, 5), Solid(Hex(0xffffff, 0.45f)));
    // The pointer is finished in its own layer first, so that one shadow is cast from the whole
    // outline, gold rim included, and lies beneath it.
    DropShadow(out, layer, 0, 3, 3, Hex(0x6b3a12, 0.4f));
    out.Composite(layer, 0, 0);
    return out;
}

Image PaintWheelHighlight() {
    Image out(200, 250);
    const float cx = 100.0f;
    const float cy = 245.0f;  // the wheel's centre
    // Narrower than a sector: a wheel stops a little off a sector's middle, and the flash
    // must stay inside the sector either way.
    const float half = 0.4f / WheelSectors;
    const Sdf wedge = [cx, cy, half](float x, float y) {
        const float r = std::hypot(x - cx, y - cy);
        float t = TurnOf(x, y, cx, cy);
        // Folds the turn into -0.5..0.5 around the top, so that both sides of the wedge can be
        // tested with one absolute value.
        if (t > 0.5f) t -= 1.0f;
        // Distance outside the sector, roughly: past its arc or past its sides.
        const float side = (std::fabs(t) - half) * 2.0f * std::numbers::pi_v<float> * r;
        // Intersects three limits: inside the arc at radius 236, between the two sides, and at
        // least 40 pixels from the centre. The side term is an arc length: at r = 200, a turn of
        // 0.06 lies 0.01 * 2 * pi * 200, about 12.6 pixels, outside.
        return std::max({r - (WheelFace - 4), side, 40.0f - r});
    };
    Fill(out, wedge, [cx, cy](float x, float y) {
        // The flash grows stronger outwards: opacity is about 0.33 at radius 40 and about 0.69 at
        // the arc.
        const float r = std::hypot(x - cx, y - cy) / WheelFace;
        return Hex(0xfff8c0, 0.25f + 0.45f * r);
    });
    Fill(out, Outline(wedge, 5), Solid(Hex(0xfff06a, 0.95f)), 2.0f);
    return out;
}

}  // namespace pomora::art
