/*
 * Paints complete pictures in code, each into a new Image that is returned to the caller. Every
 * painter works from back to front: backdrop, glow and shadow first, then the objects, with small
 * accents near the end, because later fills cover earlier ones. Helpers for clouds, trees, flowers
 * and the chest scale their proportions from one size argument and draw in the target's pixel
 * coordinates. The loading and login backgrounds share one painter and differ only in the centre,
 * fruit spots and sparkles they hand it. Scattered details take their positions from a generator
 * local to the picture.
 */
#include "Scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <vector>

#include "Icons.h"
#include "Ornaments.h"
#include "Palette.h"
#include "Shapes.h"

namespace pomora::art {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// The backgrounds place the sun, clouds, trees and fruit at literal pixels for this size, so
// changing it does not move them.
constexpr int ScreenW = 750;
constexpr int ScreenH = 1334;

// A fixed-seed generator, so every run scatters the same things in the same places.
class Scatter {
  public:
    explicit Scatter(std::uint32_t seed) : _state(seed) {}
    float Next() {
        // Unsigned arithmetic wraps at 32 bits by definition, which supplies the modulus of this
        // linear congruential step.
        _state = _state * 1664525u + 1013904223u;
        // The low bits of such a generator are its least random, so eight are dropped. The 24 that
        // remain fit a float exactly, and dividing by 2 to the 24th gives a value from 0 up to but
        // not including 1.
        return static_cast<float>(_state >> 8) / 16777216.0f;
    }
    // Uses up exactly one number per call; Between(8, 32) with a Next of 0.5 gives 20.
    float Between(float lo, float hi) { return lo + (hi - lo) * Next(); }

  private:
    std::uint32_t _state;
};

// Fill only around a centre, which keeps the full-screen pictures quick to paint.
void FillNear(Image& target, float cx, float cy, float reach, const Sdf& shape, const Paint& paint,
              float softness = 1.0f) {
    // The reach must cover the whole shape and its soft edge, since nothing outside this box is
    // painted. The extra 1 makes up for truncation at the far side: centre 100.5 with reach 10
    // spans 90 to 111.
    FillWithin(target, static_cast<int>(cx - reach), static_cast<int>(cy - reach),
               static_cast<int>(cx + reach) + 1, static_cast<int>(cy + reach) + 1, shape, paint,
               softness);
}

// A rolling skyline from a few sine waves, filled down to the bottom of the picture.
Sdf HillLine(float base, float amplitude, float phase, float wavelength) {
    // Captures by value, because the returned function is called after these parameters are gone.
    return [=](float x, float y) {
        // The weights 0.6 and 0.4 add up to 1, so the edge stays within amplitude of base: 300 and
        // 26 keep it between 274 and 326. The second wave has a different period, which stops the
        // hills from repeating evenly. Since y grows downwards, subtracting raises the crest.
        const float top =
            base - amplitude * (0.6f * std::sin(x / wavelength * 2 * Pi + phase) +
                                0.4f * std::sin(x / wavelength * 4.3f + phase * 1.7f));
        // Vertical distance is close enough for gentle slopes.
        return (top - y) * 0.9f;
    };
}

void DrawCloud(Image& target, float cx, float cy, float w) {
    // One unit is a hundredth of the cloud's width, so the numbers below read as percentages.
    const float u = w / 100.0f;
    Sdf cloud = RoundRect(cx - 50 * u, cy - 8 * u, 100 * u, 22 * u, 11 * u);
    cloud = Union(cloud, Circle(cx - 22 * u, cy - 6 * u, 18 * u));
    cloud = Union(cloud, Circle(cx + 4 * u, cy - 16 * u, 24 * u));
    cloud = Union(cloud, Circle(cx + 28 * u, cy - 4 * u, 16 * u));
    // The same outline, 5 units lower and softer, goes down first; the white cloud then covers all
    // but its lower edge, which reads as shade.
    FillNear(target, cx, cy + 4 * u, 60 * u, Translate(cloud, 0, 5 * u),
             Solid(Hex(0x9fd3f0, 0.45f)), 3.0f);
    // The gradient ends match the cloud's own extent: the tallest puff tops out 40 units above cy
    // and the flat base lies 14 below it.
    FillNear(target, cx, cy, 60 * u, cloud,
             Linear({0, cy - 40 * u}, {0, cy + 14 * u},
                    {{0.0f, palette::White}, {1.0f, Hex(0xeaf6ff)}}));
}

void DrawTree(Image& target, float cx, float ground, float size, Scatter& rng) {
    // Size is not the full height: the crown tops out at 112 units above the ground, so size 78
    // gives a tree of about 87 pixels.
    const float u = size / 100.0f;
    // The trunk comes before the crown, whose lowest leaves reach down to 24 units above the
    // ground and hide the trunk's top at 46.
    FillNear(
        target, cx, ground - 20 * u, 30 * u,
        RoundRect(cx - 7 * u, ground - 46 * u, 14 * u, 48 * u, 5 * u),
        Linear({cx - 7 * u, 0}, {cx + 7 * u, 0}, {{0.0f, Hex(0x9a5a2a)}, {1.0f, Hex(0x6e3a16)}}));
    Sdf crown = Circle(cx, ground - 78 * u, 34 * u);
    crown = Union(crown, Circle(cx - 28 * u, ground - 58 * u, 24 * u));
    crown = Union(crown, Circle(cx + 28 * u, ground - 58 * u, 24 * u));
    crown = Union(crown, Circle(cx, ground - 50 * u, 26 * u));
    FillNear(target, cx, ground - 70 * u, 60 * u, crown,
             Radial({cx - 14 * u, ground - 96 * u}, 90 * u,
                    {{0.0f, Hex(0x8fdc5a)}, {0.6f, Hex(0x4fb43c)}, {1.0f, Hex(0x2f8a30)}}));
    // Ripe fruit among the leaves.
    for (int i = 0; i < 6; ++i) {
        // Two numbers per fruit, so each tree uses twelve. The height is squeezed to 0.7, which
        // keeps fruit between about 44 and 88 units above the ground, within the leaves.
        const float a = rng.Between(0, 2 * Pi);
        const float r = rng.Between(8, 32) * u;
        const float fx = cx + r * std::cos(a);
        const float fy = ground - 66 * u + r * std::sin(a) * 0.7f;
        // Fruit 0 and 3 are orange and the other four red.
        const Rgba fruit = (i % 3 == 0) ? Hex(0xffb020) : Hex(0xf2473f);
        FillNear(target, fx, fy, 8 * u, Circle(fx, fy, 5 * u),
                 Radial({fx - 1.5f * u, fy - 1.5f * u}, 6 * u,
                        {{0.0f, Lighter(fruit, 0.5f)}, {1.0f, fruit}}));
    }
}

void DrawFlower(Image& target, float cx, float cy, float r, const Rgba& petal) {
    for (int i = 0; i < 5; ++i) {
        // Sine for x and negative cosine for y put the first petal straight up, with the rest
        // following clockwise.
        const float a = static_cast<float>(i) * 2 * Pi / 5;
        const float px = cx + r * 0.62f * std::sin(a);
        const float py = cy - r * 0.62f * std::cos(a);
        FillNear(target, px, py, r, Circle(px, py, r * 0.48f), Solid(petal));
    }
    // Painted last to cover the middle: petals begin 0.14 r from the centre, and this disc reaches
    // 0.34 r.
    FillNear(target, cx, cy, r, Circle(cx, cy, r * 0.34f), Solid(Hex(0xffc21a)));
}

void DrawTuft(Image& target, float cx, float cy, float h, const Rgba& colour) {
    for (const float lean : {-0.5f, 0.0f, 0.45f}) {
        // A leaning blade is also shorter: lean -0.5 moves the tip 0.4 h to the left and lowers it
        // to 0.85 h.
        const Vec2 tip{cx + lean * h * 0.8f, cy - h * (1.0f - std::abs(lean) * 0.3f)};
        FillNear(target, cx, cy - h * 0.5f, h * 1.2f,
                 Polygon({{cx - h * 0.14f + lean * h * 0.2f, cy},
                          tip,
                          {cx + h * 0.14f + lean * h * 0.2f, cy}}),
                 Solid(colour));
    }
}

void DrawChestBody(Image& target, float ox, float oy, float u) {
    // Maps the chest's own drawing units to pixels; everything below is laid out in a space about
    // 160 wide and 130 high.
    auto at = [&](float x, float y) { return Vec2{ox + x * u, oy + y * u}; };
    const Rgba band = palette::Gold;
    const Stops wood = {{0.0f, Hex(0xd4874a)}, {1.0f, Hex(0x9a5424)}};
    // Box, then the domed lid, then the gold bands and the lock plate.
    const Sdf box = RoundRect(at(10, 62).x, at(10, 62).y, 140 * u, 66 * u, 10 * u);
    // The dark copy, 3 units larger, stays visible around the box as its outline. The lid and the
    // lock plate get theirs the same way.
    Fill(target, Grow(box, 3 * u), Solid(Hex(0x5a2e10)));
    Fill(target, box, Linear(at(0, 62), at(0, 128), wood));
    // Two plank lines at 84 and 106 split the box, which runs from 62 to 128, into three equal
    // boards of 22.
    for (int i = 1; i < 3; ++i) {
        const Vec2 a = at(14, 62 + 22.0f * static_cast<float>(i));
        Fill(target, Capsule(a, {a.x + 132 * u, a.y}, 1.2f * u), Solid(Hex(0x7a3e18, 0.6f)));
    }
    std::vector<Vec2> lidPts;
    // The curve does not reach its control points: with ends at 64 and controls at 18 the dome
    // peaks at 29.5. The polygon closes along 64, just below the box's top at 62, so no gap opens
    // between them.
    AppendCubic(lidPts, at(8, 64), at(8, 18), at(152, 18), at(152, 64));
    const Sdf lid = Grow(Polygon(lidPts), 2 * u);
    Fill(target, Grow(lid, 3 * u), Solid(Hex(0x5a2e10)));
    Fill(target, lid, Linear(at(0, 26), at(0, 66), {{0.0f, Hex(0xe49a58)}, {1.0f, Hex(0xb0622c)}}));
    Fill(target, Ellipse(at(60, 38).x, at(60, 38).y, 36 * u, 7 * u), Solid(Hex(0xffffff, 0.22f)));
    const Stops goldStops = {{0.0f, palette::GoldLight}, {0.5f, band}, {1.0f, Hex(0xd08000)}};
    for (const float x : {30.0f, 130.0f}) {
        // The strap is a plain tall rectangle; intersecting it with box and lid bends its top
        // along the dome and ends it at the foot of the box.
        const Sdf strap = Intersect(RoundRect(at(x - 8, 0).x, at(0, 20).y, 16 * u, 110 * u, 3 * u),
                                    Union(box, lid));
        Fill(target, strap, Linear(at(x - 8, 0), at(x + 8, 0), goldStops));
    }
    // Drawn after the lid and straps because it covers the seam between lid and box around 62 to
    // 64.
    Fill(target,
         Intersect(RoundRect(at(6, 58).x, at(6, 58).y, 148 * u, 12 * u, 4 * u), Union(box, lid)),
         Linear(at(0, 58), at(0, 70), goldStops));
    const Sdf plate = RoundRect(at(66, 56).x, at(66, 56).y, 28 * u, 34 * u, 7 * u);
    Fill(target, Grow(plate, 2 * u), Solid(Hex(0x8a5200)));
    Fill(target, plate, Linear(at(0, 56), at(0, 90), goldStops));
    const Vec2 hole = at(80, 70);
    Fill(target,
         Union(Circle(hole.x, hole.y, 4.5f * u), Polygon({{hole.x - 2.5f * u, hole.y},
                                                          {hole.x + 2.5f * u, hole.y},
                                                          {hole.x + 3.5f * u, hole.y + 11 * u},
                                                          {hole.x - 3.5f * u, hole.y + 11 * u}})),
         Solid(Hex(0x5a2e10)));
}

}  // namespace

Image PaintHomeBackground(const EmojiFont& emoji) {
    (void)emoji;
    Image out(ScreenW, ScreenH);
    // Trees, tufts and flowers draw from this one sequence in turn, so a change to the number of
    // trees or their fruit also moves everything scattered after them.
    Scatter rng(20240611u);
    const float w = static_cast<float>(ScreenW);
    const float h = static_cast<float>(ScreenH);
    // Sky.
    Fill(out, RoundRect(0, 0, w, h, 0),
         Linear({0, 0}, {0, 360},
                {{0.0f, Hex(0x4fb2ef)}, {0.6f, Hex(0x8fd2f7)}, {1.0f, Hex(0xd9f3ff)}}));
    DrawGlow(out, 612, 112, 190, Hex(0xfff6c8, 0.75f));
    DrawRays(out, 612, 112, 260, 14, Hex(0xffffff, 0.22f), 0.2f);
    // The gradient's centre lies 12 pixels up and to the left of the disc's, which puts the bright
    // spot off centre.
    FillNear(out, 612, 112, 70, Circle(612, 112, 52),
             Radial({600, 100}, 60,
                    {{0.0f, Hex(0xfffbe0)}, {0.6f, Hex(0xffe45c)}, {1.0f, Hex(0xffc21a)}}));
    DrawCloud(out, 140, 120, 170);
    DrawCloud(out, 420, 70, 120);
    DrawCloud(out, 690, 230, 110);
    DrawCloud(out, 300, 215, 90);
    // Far hills, an orchard on the near ridge, then the meadow that holds the board.
    Fill(out, HillLine(300, 26, 0.6f, 520),
         Linear({0, 250}, {0, 360}, {{0.0f, Hex(0xa9dfa0)}, {1.0f, Hex(0x8ccf86)}}));
    const Sdf ridge = HillLine(340, 18, 2.2f, 430);
    Fill(out, ridge, Linear({0, 300}, {0, 420}, {{0.0f, Hex(0x9ddc6a)}, {1.0f, Hex(0x86cf58)}}));
    for (const auto& [x, size] : {std::pair{40.0f, 78.0f},
                                  {138.0f, 64.0f},
                                  {250.0f, 72.0f},
                                  {500.0f, 66.0f},
                                  {604.0f, 80.0f},
                                  {712.0f, 62.0f}}) {
        // Repeats HillLine's formula with the ridge's values 340, 18, 2.2 and 430, because the
        // distance function gives no height directly. Change both together or the trees leave the
        // ridge. At x 250 it gives about 344.8; the extra 6 below sets the trunk into the grass.
        const float ground = 340 - 18 * (0.6f * std::sin(x / 430 * 2 * Pi + 2.2f) +
                                         0.4f * std::sin(x / 430 * 4.3f + 2.2f * 1.7f));
        DrawTree(out, x, ground + 6, size, rng);
    }
    // Filled after the trees, so it covers any trunk that hangs below its edge, which runs between
    // 362 and 382.
    const Sdf meadow = HillLine(372, 10, 4.0f, 800);
    Fill(out, meadow,
         Linear({0, 360}, {0, h},
                {{0.0f, Hex(0xa6e36e)}, {0.35f, Hex(0x94d960)}, {1.0f, Hex(0x6fc04a)}}));
    // Broad mown stripes, faint enough to sit calmly behind the board.
    Fill(out,
         Intersect(meadow,
                   [](float x, float y) {
                       // Lines of equal 0.35 x + y make slanted stripes that repeat every 180
                       // pixels down. Negative counts as inside, so white goes where the sine is
                       // below 0.2, a little over half of each period. The factor 20 stretches the
                       // sine to a scale that suits the wide softness.
                       const float s = std::sin((x * 0.35f + y) / 90.0f * Pi);
                       return (s - 0.2f) * 20.0f;
                   }),
         Solid(Hex(0xffffff, 0.05f)), 16.0f);
    // Grass tufts and flowers along the sides and the bottom, clear of the board.
    for (int i = 0; i < 70; ++i) {
        float x = rng.Between(10, w - 10);
        const float y = rng.Between(400, h - 10);
        // A tuft that would land behind the board moves to the strip along its nearer side, 4 to
        // 26 or 724 to 746. Only moved tufts use this additional number.
        if (y > 330 && y < 1000 && x > 30 && x < w - 30)
            x = (x < w / 2) ? rng.Between(4, 26) : rng.Between(w - 26, w - 4);
        DrawTuft(out, x, y, rng.Between(12, 22), Hex(0x4fa83a, 0.55f));
    }
    // Both flower loops index this with i % 4, so its length and that divisor must agree.
    const Rgba petals[] = {Hex(0xffffff), Hex(0xffb3cf), Hex(0xfff07a), Hex(0xffd0e6)};
    for (int i = 0; i < 26; ++i) {
        const float x = rng.Between(14, w - 14);
        const float y = rng.Between(1040, h - 14);
        DrawFlower(out, x, y, rng.Between(7, 11), petals[i % 4]);
    }
    // These flowers alternate left and right within 22 pixels of the edges, at heights where the
    // board fills the middle.
    for (int i = 0; i < 8; ++i) {
        const float y = rng.Between(420, 990);
        const float x = (i % 2 == 0) ? rng.Between(8, 22) : rng.Between(w - 22, w - 8);
        DrawFlower(out, x, y, rng.Between(6, 9), petals[i % 4]);
    }
    return out;
}

namespace {

// Position is the sticker's centre in screen pixels, and size is the length of its longer side.
struct FruitSpot {
    float x, y, size, angle;
};

// A sunburst over orange with fruit stickers scattered where the screen leaves room.
Image PaintSunnyBackground(const EmojiFont& emoji, Vec2 centre, const FruitSpot* spots,
                           std::size_t count,
                           const std::vector<std::tuple<float, float, float>>& sparkles) {
    Image out(ScreenW, ScreenH);
    const float w = static_cast<float>(ScreenW);
    const float h = static_cast<float>(ScreenH);
    const Vec2 c = centre;
    Fill(out, RoundRect(0, 0, w, h, 0),
         Radial(c, 900, {{0.0f, Hex(0xfff0a0)}, {0.35f, Hex(0xffc84a)}, {1.0f, Hex(0xff8a2a)}}));
    // Sixteen rays, drawn over the whole screen without fading by distance. Each reaches its full
    // 0.16 opacity where the wave passes about 0.67, giving firm but narrow edges.
    Fill(out, RoundRect(0, 0, w, h, 0), [&](float x, float y) {
        const float a = std::atan2(y - c.y, x - c.x);
        const float wave = 0.5f + 0.5f * std::cos(a * 16.0f);
        const float ray = std::clamp((wave - 0.5f) * 6.0f, 0.0f, 1.0f);
        return Hex(0xffffff, 0.16f * ray);
    });
    DrawGlow(out, c.x, c.y, 330, Hex(0xfffbe0, 0.85f));
    const char* fruits[] = {"🍒", "🍓", "🍇",    "🍋", "🍊", "🍑",    "🍎",
                            "🍐", "🍌", "🥝", "🍉", "🍍", "🥭", "🫐"};
    for (std::size_t i = 0; i < count; ++i) {
        const FruitSpot& s = spots[i];
        // Spots take fruit in list order and wrap after the fourteenth. The loading screen's 14
        // spots show each once; the login screen's 12 leave out the last two.
        DrawSticker(out, emoji.Render(fruits[i % std::size(fruits)]), s.x, s.y, s.size, 4.0f,
                    s.angle);
    }
    for (const auto& [x, y, r] : sparkles) {
        DrawSparkle(out, x, y, r, Hex(0xffffff));
    }
    return out;
}

}  // namespace

Image PaintLoadingBackground(const EmojiFont& emoji) {
    // Fruit tumbling around the edges, leaving the title and the progress bar clear.
    const FruitSpot spots[] = {
        {90, 120, 120, -0.3f},  {300, 70, 90, 0.2f},    {540, 110, 110, 0.35f},
        {680, 260, 100, -0.2f}, {70, 300, 96, 0.4f},    {220, 230, 70, -0.5f},
        {470, 250, 76, 0.1f},   {60, 820, 104, -0.25f}, {690, 780, 110, 0.3f},
        {120, 1230, 120, 0.2f}, {350, 1270, 92, -0.3f}, {600, 1220, 116, 0.25f},
        {700, 1050, 84, -0.4f}, {50, 1040, 80, 0.5f}};
    // The burst is centred across the 750 pixel width, at the height the fruit leaves open.
    return PaintSunnyBackground(emoji, {375, 540}, spots, std::size(spots),
                                {{200.0f, 400.0f, 12.0f},
                                 {560.0f, 380.0f, 15.0f},
                                 {180.0f, 720.0f, 10.0f},
                                 {600.0f, 700.0f, 12.0f},
                                 {380.0f, 180.0f, 10.0f},
                                 {250.0f, 1120.0f, 9.0f}});
}

Image PaintLoginBackground(const EmojiFont& emoji) {
    // The emblem stands high in the middle and the login button low: fruit keeps to the sides.
    const FruitSpot spots[] = {
        {80, 110, 116, -0.3f},   {375, 70, 80, 0.2f},    {670, 120, 108, 0.35f},
        {62, 400, 92, 0.4f},     {690, 430, 96, -0.2f},  {70, 760, 100, -0.25f},
        {684, 720, 104, 0.3f},   {110, 1240, 116, 0.2f}, {375, 1272, 88, -0.3f},
        {640, 1232, 112, 0.25f}, {210, 60, 64, -0.5f},   {545, 58, 68, 0.1f}};
    // A higher centre than on the loading screen, so the burst spreads from behind the emblem.
    return PaintSunnyBackground(emoji, {375, 400}, spots, std::size(spots),
                                {{150.0f, 250.0f, 12.0f},
                                 {610.0f, 280.0f, 14.0f},
                                 {170.0f, 620.0f, 10.0f},
                                 {590.0f, 600.0f, 12.0f},
                                 {230.0f, 880.0f, 9.0f},
                                 {540.0f, 860.0f, 10.0f}});
}

Image PaintChest() {
    Image out(160, 140);
    DrawGlow(out, 80, 72, 66, Hex(0xfff2a0, 0.7f));
    DrawGroundShadow(out, 80, 130, 64, 7, 0.35f);
    Image chest(160, 140);
    // Shifted down by 2, the box ends at 130, exactly on the centre line of the ground shadow.
    DrawChestBody(chest, 0, 2, 1.0f);
    out.Composite(chest, 0, 0);
    DrawSparkle(out, 22, 30, 10, Hex(0xffe066));
    DrawSparkle(out, 142, 40, 8, Hex(0xffe066));
    DrawSparkle(out, 132, 104, 6, Hex(0xffe066));
    return out;
}

Image PaintRabbit(const EmojiFont& emoji) {
    Image out(160, 160);
    DrawGroundShadow(out, 80, 150, 52, 7, 0.3f);
    DrawSticker(out, emoji.Render("🐰"), 76, 74, 136, 3.5f);
    // Drawn after the rabbit so that the envelope lies in front of it.
    DrawRedEnvelope(out, 120, 120, 46, 0.25f);
    return out;
}

Image PaintTurtle(const EmojiFont& emoji) {
    Image out(180, 140);
    DrawGroundShadow(out, 90, 128, 70, 8, 0.3f);
    DrawSticker(out, emoji.Render("🐢"), 90, 72, 164, 3.5f);
    DrawRedEnvelope(out, 104, 38, 40, -0.2f);
    return out;
}

Image PaintGlow() {
    Image out(256, 256);
    Fill(out, Circle(128, 128, 128), [](float x, float y) {
        const float d = std::sqrt((x - 128) * (x - 128) + (y - 128) * (y - 128)) / 128.0f;
        // Gaussian falloff, reaching zero exactly at the rim.
        const float g = std::exp(-d * d * 4.0f) - std::exp(-4.0f);
        // Dividing by the value at the centre, about 0.98, brings the middle to full opacity.
        // Halfway out the result is about 0.36.
        return Hex(0xffffff, std::clamp(g / (1.0f - std::exp(-4.0f)), 0.0f, 1.0f));
    });
    return out;
}

Image PaintStarBurst() {
    Image out(200, 200);
    DrawGlow(out, 100, 100, 70, Hex(0xfff6c8, 0.9f));
    Fill(out, Circle(100, 100, 100), [](float x, float y) {
        const float a = std::atan2(y - 100, x - 100);
        const float d = std::sqrt((x - 100) * (x - 100) + (y - 100) * (y - 100)) / 100.0f;
        const float wave = 0.5f + 0.5f * std::cos(a * 8.0f);
        // Shifted by half a wave, this peaks midway between the main rays, 22.5 degrees from each.
        const float thin = 0.5f + 0.5f * std::cos(a * 8.0f + Pi);
        // High powers narrow the smooth waves into spikes: eight main rays, and eight between them
        // that are thinner and at 0.6 strength.
        const float ray = std::pow(wave, 14.0f) + 0.6f * std::pow(thin, 30.0f);
        const float fade = std::clamp(1.0f - d, 0.0f, 1.0f);
        return Hex(0xfff3b0, std::clamp(ray * fade * 1.2f, 0.0f, 1.0f));
    });
    for (int i = 0; i < 8; ++i) {
        // The offset of an eighth of pi sets the sparkles on the thin rays, alternating between a
        // far, large one and a near, small one.
        const float a = static_cast<float>(i) * 2 * Pi / 8 + Pi / 8;
        const float r = (i % 2 == 0) ? 68.0f : 54.0f;
        DrawSparkle(out, 100 + r * std::cos(a), 100 + r * std::sin(a), (i % 2 == 0) ? 11.0f : 8.0f,
                    Hex(0xffe066));
    }
    DrawSparkle(out, 100, 100, 30, Hex(0xffe066));
    return out;
}

Image PaintLogo(const EmojiFont& emoji) {
    Image out(480, 320);
    DrawGlow(out, 240, 170, 200, Hex(0xfffbe0, 0.9f));
    DrawRays(out, 240, 170, 230, 12, Hex(0xffffff, 0.55f));
    struct Spot {
        const char* fruit;
        float x, y, size, angle;
    };
    // Back row first, so that the front fruit overlap it.
    const Spot heap[] = {{"🍍", 112, 122, 128, -0.25f}, {"🍉", 368, 124, 136, 0.3f},
                         {"🍇", 240, 90, 128, 0.05f},   {"🍊", 118, 228, 116, -0.1f},
                         {"🍓", 364, 230, 112, 0.2f},   {"🍑", 240, 214, 150, 0.0f}};
    for (const Spot& s : heap) {
        DrawSticker(out, emoji.Render(s.fruit), s.x, s.y, s.size, 5.0f, s.angle);
    }
    DrawSparkle(out, 52, 70, 16, Hex(0xffe066));
    DrawSparkle(out, 430, 58, 13, Hex(0xffe066));
    DrawSparkle(out, 446, 290, 10, Hex(0xffe066));
    DrawSparkle(out, 34, 280, 9, Hex(0xffe066));
    return out;
}

Image PaintAdVideo(const EmojiFont& emoji) {
    const float w = 640;
    const float h = 360;
    Image out(640, 360);
    const Sdf frame = RoundRect(0, 0, w, h, 24);
    Fill(out, frame,
         Linear({0, 0}, {0, h},
                {{0.0f, Hex(0x7b5cff)}, {0.55f, Hex(0xc86cf0)}, {1.0f, Hex(0xff8fb1)}}));
    // Everything inside the frame is collected here first. The rays reach 420 pixels and would
    // otherwise spill over the rounded corners; one mask then trims it all at once.
    Image light(640, 360);
    DrawGlow(light, 320, 190, 260, Hex(0xfff3c0, 0.75f));
    DrawRays(light, 320, 190, 420, 14, Hex(0xffffff, 0.35f), 0.1f);
    // Coins and red packets falling behind the fruit.
    Scatter rng(20240308);
    for (int i = 0; i < 9; ++i) {
        // Columns stand 70 apart and shift by at most 14, so neighbours keep at least 42 between
        // their centres.
        const float x = 40 + static_cast<float>(i) * 70 + rng.Between(-14, 14);
        const float y = rng.Between(30, 150);
        // Positions 1, 4 and 7 are envelopes and the other six are coins.
        if (i % 3 == 1) {
            DrawRedEnvelope(light, x, y, rng.Between(40, 54), rng.Between(-0.5f, 0.5f));
        } else {
            DrawCoin(light, x, y, rng.Between(14, 20));
        }
    }
    // Two cherries meet and become a strawberry: the game in one picture.
    DrawGroundShadow(light, 320, 318, 250, 16, 0.3f);
    DrawSticker(light, emoji.Render("🍒"), 110, 250, 120, 5.0f, -0.2f);
    DrawSticker(light, emoji.Render("🍒"), 530, 250, 120, 5.0f, 0.2f);
    DrawSticker(light, emoji.Render("🍓"), 320, 232, 170, 6.0f);
    for (const float side : {-1.0f, 1.0f}) {
        const float x = 320 + side * 120;
        // The tip is on the side facing the middle: for side -1 x is 200, the tip 222 and the base
        // 190, so the arrow points from the cherry to the strawberry.
        const Sdf arrow =
            Grow(Polygon({{x - side * 22, 234}, {x + side * 10, 218}, {x + side * 10, 250}}), 3);
        Fill(light, Grow(arrow, 4), Solid(palette::White));
        Fill(light, arrow, Solid(Hex(0xff8a2a)));
    }
    DrawSparkle(light, 250, 150, 14, Hex(0xffe066));
    DrawSparkle(light, 404, 168, 11, Hex(0xffe066));
    // Must come before the composite, while the rays and stickers are still apart from the
    // background.
    light.MaskBy(ShapeLayer(640, 360, frame, palette::White));
    out.Composite(light, 0, 0);
    // Inset by 1 with the corner radius cut from 24 to 23, so the line runs parallel to the frame.
    // It goes on last, so no sticker covers it.
    Fill(out, Outline(RoundRect(1, 1, w - 2, h - 2, 23), 2.0f), Solid(Hex(0xffffff, 0.4f)));
    return out;
}

}  // namespace pomora::art
