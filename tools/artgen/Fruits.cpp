/*
 * Paints the board items and the dividend fruits from emoji glyphs. PaintItem checks the level and
 * picks one of three painters: a plain glyph on a tier-coloured disc, the recoloured golden apple,
 * or a dividend look. Dividend looks live in one table, from which the names and the pictures are
 * both taken, so an index means the same fruit in each. Painters work from back to front, halo and
 * shadow first, then the fruit, then ornaments.
 */
#include "Fruits.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "Ornaments.h"
#include "Palette.h"
#include "Recolour.h"
#include "Shapes.h"

namespace pomora::art {

namespace {

// The glyph of each ordinary level; the golden apple is made from the red one.
constexpr std::array<const char*, 36> FruitGlyphs = {
    "🍒",    "🍓",       "🍇",    "🫐", "🍋",    "🍊", "🍑",    "🍎",    "🍏",    "🍐",    "🍌",    "🥭",
    "🥝", "🍅",       "🥑", "🥥", "🍍",    "🍈", "🍉",    "🫒", "🌰",    "🥜", "🌽",    "🥕",
    "🍆",    "🌶️", "🫑", "🥒", "🥦", "🍄", "🥔", "🍠",    "🧅", "🧄", "🥬", "🫛"};

// One halo colour per six levels, so look-alikes from different tiers part at a glance.
constexpr std::array<std::uint32_t, 6> TierColours = {0x7ddc8f, 0x7cc8ff, 0xc39bff,
                                                      0xff9cc4, 0xffb44d, 0x5fd9cc};

// Listed from dark to light, as in the other tones of the table below.
const Tone GoldTone{Hex(0x8a4600), Hex(0xf2a900), Hex(0xfff4b0)};

// One call of RecolourHue: which hue to replace, how wide a band around it, and the tone to put
// there.
struct Recolouring {
    float hue;
    float width;
    Tone tone;
};

// A dividend fruit: a glyph turned into a precious material, with its own crown gem and halo.
struct DividendLook {
    const char* name;
    const char* glyph;
    // Applied in list order to the same picture, so a later entry works on what the earlier ones
    // left.
    std::vector<Recolouring> recolourings;
    Rgba gem;
    // Colours the glow, the sparkles and, lightened, the ring; the rays keep one pale gold for all
    // looks.
    Rgba halo;
};

// Built on the first call and kept for the rest of the run, so references into it stay valid. The
// order matters: the first six entries are board items 38 to 43, and adding one also adds a
// picture to the catalogue.
const std::vector<DividendLook>& DividendLooks() {
    static const std::vector<DividendLook> looks = {
        // a golden peach
        {"招财果", "🍑", {{20, 40, GoldTone}}, Hex(0xe8243c), Hex(0xffcf40)},
        // a jade grape with a golden leaf
        {"聚宝果",
         "🍇",
         {{285, 45, {Hex(0x05523a), Hex(0x2fbf86), Hex(0xd4ffe9)}}, {100, 45, GoldTone}},
         Hex(0x18b06a),
         Hex(0x7cf0c0)},
        // a ruby cherry with golden stalks
        {"福禄果",
         "🍒",
         {{0, 28, {Hex(0x5c0016), Hex(0xe3114d), Hex(0xffc2d4)}}, {95, 50, GoldTone}},
         Hex(0xe3114d),
         Hex(0xff7aa0)},
        // a sapphire plum
        {"如意果",
         "🍑",
         {{20, 40, {Hex(0x0a1f6b), Hex(0x2d6cf0), Hex(0xd2e6ff)}}, {110, 45, GoldTone}},
         Hex(0x2d6cf0),
         Hex(0x7fb4ff)},
        // an amethyst fig
        {"吉祥果",
         "🍐",
         {{75, 45, {Hex(0x3a0c63), Hex(0x9a4cf0), Hex(0xf0dcff)}}},
         Hex(0x9a4cf0),
         Hex(0xc99bff)},
        // a golden persimmon with its green calyx
        {"富贵果",
         "🍅",
         {{5, 28, {Hex(0x9a3300), Hex(0xff8a12), Hex(0xffe7a0)}}},
         Hex(0xff6a00),
         Hex(0xffb347)},
        // a pearl apple
        {"平安果",
         "🍎",
         {{5, 30, {Hex(0xb0688a), Hex(0xffd3e4), Hex(0xffffff)}}},
         Hex(0xff8fb8),
         Hex(0xffd6ea)},
        // an aquamarine melon
        {"长寿果",
         "🍈",
         {{75, 40, {Hex(0x0b5566), Hex(0x2ed0d8), Hex(0xe0fffd)}}},
         Hex(0x14b3c4),
         Hex(0x7ff2ee)},
        // a rose-quartz strawberry with golden leaves
        {"鸿运果",
         "🍓",
         {{355, 28, {Hex(0x8a0a4a), Hex(0xff4fa0), Hex(0xffd6ea)}}, {105, 45, GoldTone}},
         Hex(0xff2f8a),
         Hex(0xff8fc6)},
        // a bright golden lemon
        {"金元果",
         "🍋",
         {{48, 12, {Hex(0xb06a00), Hex(0xffcc1a), Hex(0xfffbe0)}}},
         Hex(0x2f9a3a),
         Hex(0xfff06a)},
    };
    return looks;
}

Image PaintFruit(const EmojiFont& emoji, int level, int size) {
    // Measures are written for a 160 pixel picture and scaled by u, which is 1 at 160 and 1.25 at
    // 200.
    const float u = static_cast<float>(size) / 160.0f;
    const float c = static_cast<float>(size) * 0.5f;
    Image out(size, size);
    // Levels 1 to 6 give index 0 and 31 to 36 give 5, the last colour. PaintItem must have kept
    // the level within 1 to 36, as neither array is checked here.
    const Rgba tier = Hex(TierColours[static_cast<std::size_t>((level - 1) / 6)]);
    // A tinted disc with a brighter rim behind the fruit.
    Fill(out, Circle(c, c - 2 * u, 70 * u),
         Radial({c, c - 2 * u}, 70 * u,
                {{0.0f, WithAlpha(tier, 0.10f)},
                 {0.72f, WithAlpha(tier, 0.38f)},
                 {0.92f, WithAlpha(Lighter(tier, 0.15f), 0.85f)},
                 {1.0f, WithAlpha(tier, 0.0f)}}),
         2.5f * u);
    // The shadow goes on before the fruit so that the fruit covers its upper part.
    DrawGroundShadow(out, c, 140 * u, 44 * u, 8 * u, 0.28f);
    DrawSticker(out, emoji.Render(FruitGlyphs[static_cast<std::size_t>(level - 1)]), c, 76 * u,
                116 * u, 3.2f * u);
    return out;
}

Image PaintGoldenApple(const EmojiFont& emoji, int size) {
    const float u = static_cast<float>(size) / 160.0f;
    const float c = static_cast<float>(size) * 0.5f;
    Image out(size, size);
    DrawRays(out, c, c, 80 * u, 10, Hex(0xffe680, 0.7f));
    DrawGlow(out, c, c - 2 * u, 72 * u, Hex(0xffd84a, 0.75f));
    Fill(out, Outline(Circle(c, c - 2 * u, 64 * u), 4 * u), Solid(Hex(0xffe27a, 0.9f)));
    DrawGroundShadow(out, c, 140 * u, 44 * u, 8 * u, 0.28f);
    Image apple = emoji.Render("🍎");
    // Only hues in the band around red turn to gold; the apple is a fresh picture, so the red
    // apple of the ordinary level is not affected.
    RecolourHue(apple, 5, 30, GoldTone);
    DrawSticker(out, apple, c, 78 * u, 112 * u, 3.2f * u);
    DrawSparkle(out, 38 * u, 46 * u, 13 * u, Hex(0xffe066));
    DrawSparkle(out, 124 * u, 104 * u, 10 * u, Hex(0xffe066));
    DrawSparkle(out, 118 * u, 30 * u, 7 * u, Hex(0xffe066));
    return out;
}

Image PaintDividendLook(const EmojiFont& emoji, const DividendLook& look, int size) {
    const float u = static_cast<float>(size) / 160.0f;
    const float c = static_cast<float>(size) * 0.5f;
    Image out(size, size);
    DrawGlow(out, c, c, 80 * u, WithAlpha(look.halo, 0.85f));
    DrawRays(out, c, c, 80 * u, 12, Hex(0xfff4b0, 0.85f), 0.13f);
    Fill(out, Outline(Circle(c, c, 62 * u), 3 * u),
         Solid(WithAlpha(Lighter(look.halo, 0.5f), 0.9f)));
    DrawGroundShadow(out, c, 142 * u, 42 * u, 7 * u, 0.25f);
    // Each Render call returns its own picture, so two looks can start from the same glyph, as the
    // two peaches do.
    Image fruit = emoji.Render(look.glyph);
    for (const Recolouring& r : look.recolourings)
        RecolourHue(fruit, r.hue, r.width, r.tone);
    DrawSticker(out, fruit, c, 84 * u, 104 * u, 3.4f * u);
    // The crown is drawn after the sticker so that it overlaps the fruit, to the right of centre
    // near the top.
    DrawCrown(out, 114 * u, 34 * u, 46 * u, 0.35f, look.gem);
    DrawSparkle(out, 30 * u, 40 * u, 11 * u, look.halo);
    DrawSparkle(out, 132 * u, 116 * u, 9 * u, look.halo);
    DrawSparkle(out, 26 * u, 122 * u, 6 * u, look.halo);
    return out;
}

}  // namespace

const std::vector<std::string>& DividendNames() {
    // Collected once from the table, so names cannot drift from the looks they index.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const DividendLook& look : DividendLooks())
            out.emplace_back(look.name);
        return out;
    }();
    return names;
}

Image PaintDividend(const EmojiFont& emoji, int index, int size) {
    // at() throws for an index outside the table. A negative index becomes a huge unsigned number
    // in the cast and is refused in the same way.
    return PaintDividendLook(emoji, DividendLooks().at(static_cast<std::size_t>(index)), size);
}

Image PaintItem(const EmojiFont& emoji, int level, int size) {
    // The painters below index fixed arrays by level, so the range is settled here.
    if (level < 1 || level > LastItemLevel) {
        throw std::out_of_range("no item of level " + std::to_string(level));
    }
    if (level < TopFruitLevel)
        return PaintFruit(emoji, level, size);
    if (level == TopFruitLevel)
        return PaintGoldenApple(emoji, size);
    // Level 38 becomes index 0 and level 43 index 5. The table's remaining four looks are reached
    // only through the public PaintDividend.
    return PaintDividend(emoji, level - TopFruitLevel - 1, size);
}

}  // namespace pomora::art
