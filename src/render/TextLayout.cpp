// Texts laid out line by line in runs of one font, composed into one picture, and kept by look.

#include "render/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/RichText.h"
#include "render/FontFaces.h"
#include "render/LineBreaker.h"
#include "render/ScaledCopies.h"

namespace pomora {

namespace {

// Laid-out texts kept at most, in bytes of picture; the least recently drawn go first.
constexpr size_t kBudgetBytes = 4u << 20;

// One decoded UTF-8 code point and where it sits in the text.
struct Glyph {
    std::string utf8;
    char32_t code = 0;
    // Index into the runs given to Decode; colour, size and boldness are looked up through it.
    size_t run = 0;
};

// Flattens the runs into one list, so that lines can break across runs while each glyph still
// knows its own.
std::vector<Glyph> Decode(const std::vector<TextRun>& runs) {
    std::vector<Glyph> glyphs;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& s = runs[r].text;
        for (size_t i = 0; i < s.size();) {
            auto c = static_cast<unsigned char>(s[i]);
            // The lead byte's high bits tell the length: 0xE4 >> 4 is 14, so three bytes. A byte
            // that fits no pattern, such as a stray 0x80, counts as one.
            size_t n = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 1;
            // A sequence cut short by the end of its run is taken as a single byte, so s[i + k]
            // below stays inside the string.
            if (i + n > s.size()) n = 1;
            // The mask keeps the lead byte's payload and each further byte adds six bits: E4 B8 AD
            // gives 4, then 0x138, then 0x4E2D.
            char32_t code = n == 1 ? c : c & (0x7f >> n);
            for (size_t k = 1; k < n; ++k)
                code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
            // The fonts have no glyph for a tab (a box would show): it is drawn as a space.
            if (code == U'\t') {
                glyphs.push_back({" ", U' ', r});
            } else {
                glyphs.push_back({s.substr(i, n), code, r});
            }
            i += n;
        }
    }
    return glyphs;
}

}  // namespace

TextLayout::TextLayout(RenderTarget& target, FontFaces& faces, ScaledCopies& copies)
    : _target(target), _faces(faces), _copies(copies) {}

// Returns the cached picture for this look, width and scale, or measures, breaks and composes a
// new one. Null means that the surface or its drawable form could not be made; nothing is cached
// then, so the next call tries again.
TextImage* TextLayout::Layout(const Text& text, float maxWidth) {
    // Width and scale enter the key as whole numbers, the scale in hundredths: 1.25 becomes 125.
    Key key{text.Look(), static_cast<int>(maxWidth), static_cast<int>(_target.textScale * 100)};
    if (auto it = _texts.find(key); it != _texts.end()) {
        it->second.lastUsed = _target.serial;
        return &it->second;
    }
    // From here on lengths are in output pixels; only the finished image's width and height are
    // divided back into design units.
    const float zoom = _target.textScale;
    std::vector<TextRun> runs =
        text.Rich()
            ? ParseRichText(text.GetText(), text.GetColor(), text.FontSize(), text.Bold())
            : std::vector<TextRun>{{text.GetText(), text.GetColor(), text.FontSize(), text.Bold()}};
    std::vector<Glyph> glyphs = Decode(runs);
    // Two design units thick, but at least one pixel: a zoom of 1.5 gives 3, and 0.2 would round
    // to 0 but gives 1.
    int outline = text.Outline() ? std::max(1, static_cast<int>(std::lround(2 * zoom))) : 0;
    auto pixels = [&](const TextRun& run) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * zoom)));
    };

    // Measure every glyph in output pixels; a glyph the CJK face lacks may be an emoji.
    std::u32string codes;
    // Both lists are indexed like `glyphs` and filled by `measure` while lines are broken; the
    // height and drawing passes below read them, so they must run afterwards.
    std::vector<bool> emoji(glyphs.size(), false);
    std::vector<float> widthOf(glyphs.size(), 0);
    for (const Glyph& g : glyphs)
        codes.push_back(g.code);
    auto measure = [&](size_t i) {
        const Glyph& g = glyphs[i];
        const TextRun& run = runs[g.run];
        int px = pixels(run);
        TTF_Font* f = _faces.Font(px, run.bold, false);
        // Only code points above 0xffff are tried as emoji; a lower one stays with the text face
        // even when that face lacks it.
        if (f != nullptr && g.code > 0xffff &&
            TTF_GlyphIsProvided32(f, static_cast<Uint32>(g.code)) == 0 && _faces.HasEmoji()) {
            emoji[i] = true;
            f = _faces.Font(px, false, true);
        }
        int w = 0, h = 0;
        if (f != nullptr) TTF_SizeUTF8(f, g.utf8.c_str(), &w, &h);
        float width = static_cast<float>(w);
        // The emoji face's own height may differ from the size asked for, so the width is scaled
        // by it: 60 x 50 measured for size 20 at zoom 1.5 counts as 60 * 30 / 50 = 36.
        if (emoji[i] && h > 0)
            width = width * static_cast<float>(run.size) * zoom / static_cast<float>(h);
        widthOf[i] = width;
        return width;
    };
    // `measure` answers in output pixels, so the limit is scaled too; unwrapped text gets a limit
    // too large to reach.
    std::vector<BrokenLine> lines =
        BreakLines(codes, text.Wrap() ? maxWidth * zoom : 1e9f, measure);

    // Each line is as tall as its tallest font; its glyphs share one baseline.
    auto metrics = [&](size_t glyph, float& ascent, float& descent) {
        const TextRun& run = runs[glyphs[glyph].run];
        int px = pixels(run);
        if (emoji[glyph]) {
            // These shares add up to the 1.15 at which emoji are drawn below; change them
            // together, or emoji will no longer fit their line.
            ascent = static_cast<float>(px) * 0.95f;
            descent = static_cast<float>(px) * 0.2f;
            return;
        }
        TTF_Font* f = _faces.Font(px, run.bold, false);
        ascent = f ? static_cast<float>(TTF_FontAscent(f)) : static_cast<float>(px);
        // SDL_ttf gives the descent as a negative number, so -6 becomes 6 pixels below the
        // baseline.
        descent = f ? static_cast<float>(-TTF_FontDescent(f)) : 0;
    };
    std::vector<float> ascents, heights;
    float total = 0, widest = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        float up = 0, down = 0;
        if (lines[l].characters.empty()) {
            // An empty line is as tall as the text's own size.
            TTF_Font* f = _faces.Font(
                std::max(1,
                         static_cast<int>(std::lround(static_cast<float>(text.FontSize()) * zoom))),
                text.Bold(), false);
            up = f ? static_cast<float>(TTF_FontAscent(f)) : 0;
            down = f ? static_cast<float>(-TTF_FontDescent(f)) : 0;
        }
        for (size_t glyph : lines[l].characters) {
            float a = 0, d = 0;
            metrics(glyph, a, d);
            up = std::max(up, a);
            down = std::max(down, d);
        }
        ascents.push_back(up);
        // Spacing stretches every line but the last, so no gap hangs under the text: with 20 up, 5
        // down and spacing 1.2, a line takes 30 and the last 25.
        float lh = (up + down) * (l + 1 < lines.size() ? text.LineSpacing() : 1.0f);
        heights.push_back(lh);
        total += lh;
        widest = std::max(widest, lines[l].width);
    }
    // The outline needs room on both sides. At least one pixel is kept because an empty text may
    // measure zero.
    int surfaceW = std::max(1, static_cast<int>(std::ceil(widest)) + 2 * outline);
    int surfaceH = std::max(1, static_cast<int>(std::ceil(total)) + 2 * outline);
    SurfacePtr canvasSurface{
        SDL_CreateRGBSurfaceWithFormat(0, surfaceW, surfaceH, 32, SDL_PIXELFORMAT_RGBA32)};
    if (!canvasSurface) return nullptr;
    SDL_Surface* target = canvasSurface.get();
    SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 0, 0, 0, 0));
    SDL_SetSurfaceBlendMode(target, SDL_BLENDMODE_BLEND);

    // Puts a rendered span with its top left at (x, top), scaled to `height` when given.
    auto blit = [&](SDL_Surface* rendered, float x, float top, float height) {
        // Takes ownership, so the rendered span is freed on every path; a failed rendering arrives
        // as null and is skipped.
        SurfacePtr glyph{rendered};
        if (!glyph) return;
        SDL_SetSurfaceBlendMode(glyph.get(), SDL_BLENDMODE_BLEND);
        float k = height > 0 ? height / static_cast<float>(glyph->h) : 1.0f;
        SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top)),
                     static_cast<int>(std::lround(static_cast<float>(glyph->w) * k)),
                     static_cast<int>(std::lround(static_cast<float>(glyph->h) * k))};
        if (height > 0) {
            SDL_BlitScaled(glyph.get(), nullptr, target, &dst);
        } else {
            SDL_BlitSurface(glyph.get(), nullptr, target, &dst);
        }
    };

    float y = static_cast<float>(outline);
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::vector<size_t>& line = lines[l].characters;
        float x = static_cast<float>(outline);
        // Lines are aligned within the widest line, not within maxWidth: with a widest of 100, a
        // line of 60 moves by 20 when centred and by 40 when right-aligned.
        if (text.Horizontal() == HAlign::Center) x += (widest - lines[l].width) * 0.5f;
        if (text.Horizontal() == HAlign::Right) x += widest - lines[l].width;
        float baseline = y + ascents[l];
        // Draw the line in spans of one run and one font.
        size_t i = 0;
        while (i < line.size()) {
            size_t j = i;
            std::string span;
            float spanWidth = 0;
            const Glyph& first = glyphs[line[i]];
            bool isEmoji = emoji[line[i]];
            // The first glyph always matches itself, so each span takes at least one glyph and the
            // outer loop moves on.
            while (j < line.size() && glyphs[line[j]].run == first.run &&
                   emoji[line[j]] == isEmoji) {
                span += glyphs[line[j]].utf8;
                spanWidth += widthOf[line[j]];
                ++j;
            }
            const TextRun& run = runs[first.run];
            int px = pixels(run);
            TTF_Font* f = isEmoji ? _faces.Font(px, false, true) : _faces.Font(px, run.bold, false);
            if (f != nullptr && !span.empty()) {
                if (isEmoji) {
                    // At 20 pixels the emoji is 23 tall, from 19 above the baseline to 4 below, as
                    // `metrics` reserved.
                    float height = static_cast<float>(px) * 1.15f;
                    blit(TTF_RenderUTF8_Blended(f, span.c_str(), SDL_Color{255, 255, 255, 255}), x,
                         baseline - static_cast<float>(px) * 0.95f, height);
                } else {
                    float top = baseline - static_cast<float>(TTF_FontAscent(f));
                    if (outline > 0) {
                        // The outlined span goes down first and the fill covers its middle. It is
                        // larger by the outline on each side, hence the shift up and left.
                        TTF_SetFontOutline(f, outline);
                        blit(TTF_RenderUTF8_Blended(f, span.c_str(), Rgba(*text.Outline(), 1)),
                             x - static_cast<float>(outline), top - static_cast<float>(outline), 0);
                        // The outline is a state of the font itself; left on, it would also
                        // thicken the fill drawn next.
                        TTF_SetFontOutline(f, 0);
                    }
                    blit(TTF_RenderUTF8_Blended(f, span.c_str(), Rgba(run.color, 1)), x, top, 0);
                }
            }
            // Moves on by the measured widths even when nothing was drawn, so later spans keep
            // their places.
            x += spanWidth;
            i = j;
        }
        y += heights[l];
    }

    TextImage image;
    image.drawn = _target.Adopt(std::move(canvasSurface));
    if (!image.drawn.Valid()) return nullptr;
    image.width = static_cast<float>(surfaceW) / zoom;
    image.height = static_cast<float>(surfaceH) / zoom;
    image.lastUsed = _target.serial;
    // Counted before the image joins _texts, so trimming makes room for it but cannot pick it.
    _bytes += image.Bytes();
    KeepInBudget();
    return &_texts.emplace(std::move(key), std::move(image)).first->second;
}

// Drops the least recently drawn texts until the cache fits its budget; what the current
// frame uses stays.
void TextLayout::KeepInBudget() {
    while (_bytes > kBudgetBytes) {
        auto oldest = LeastRecentlyUsed(_texts, _target.serial);
        // Everything left is used by this frame, so the cache may stay over its budget for now.
        if (oldest == _texts.end()) return;
        _bytes -= oldest->second.Bytes();
        // The scaled copies are keyed by this source, which must be read before the entry is
        // erased.
        _copies.Drop({oldest->second.drawn.source});
        _texts.erase(oldest);
    }
}

// A text drawn in the frame `serial` itself is kept. The sources are gathered first because each
// Drop walks all the copies.
void TextLayout::DropUnusedSince(uint64_t serial) {
    std::vector<uint64_t> gone;
    std::erase_if(_texts, [&](const auto& entry) {
        if (entry.second.lastUsed >= serial) return false;
        _bytes -= entry.second.Bytes();
        gone.push_back(entry.second.drawn.source);
        return true;
    });
    _copies.Drop(gone);
}

}  // namespace pomora
