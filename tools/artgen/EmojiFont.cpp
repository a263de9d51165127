/*
 * Opens the emoji font with SDL_ttf and turns a text into an Image of floats with premultiplied
 * alpha. A failed open leaves the object usable but closed: IsOpen and Has answer false, and
 * Render throws. SDL_ttf must be initialised before construction and stay so until the object is
 * destroyed.
 */
#include "EmojiFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>
#include <vector>

namespace pomora::art {

namespace {

TTF_Font* AsFont(void* font) {
    return static_cast<TTF_Font*>(font);
}

}  // namespace

EmojiFont::EmojiFont(const std::string& path) {
    // The size only picks the strike; a bitmap font has just the one.
    _font = TTF_OpenFont(path.c_str(), 109);
}

EmojiFont::~EmojiFont() {
    if (_font != nullptr)
        TTF_CloseFont(AsFont(_font));
}

bool EmojiFont::Has(char32_t codepoint) const {
    return _font != nullptr && TTF_GlyphIsProvided32(AsFont(_font), codepoint) != 0;
}

Image EmojiFont::Render(const std::string& utf8) const {
    if (_font == nullptr)
        throw std::runtime_error("emoji font is not open");
    SDL_Surface* glyph = TTF_RenderUTF8_Blended(AsFont(_font), utf8.c_str(), {255, 255, 255, 255});
    if (glyph == nullptr)
        throw std::runtime_error("cannot render emoji: " + utf8);
    // RGBA32 fixes the byte order in memory as red, green, blue, alpha on any machine, which the
    // indexing below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyph);
    if (rgba == nullptr)
        throw std::runtime_error("cannot convert emoji: " + utf8);
    Image out(rgba->w, rgba->h);
    const auto* bytes = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows may be padded, so they are stepped by pitch and not by width * 4.
        const std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            // Colours are multiplied by alpha: a full red byte at alpha 128 becomes about 0.5.
            const float a = static_cast<float>(row[x * 4 + 3]) / 255.0f;
            float* p = out.Px(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<float>(row[x * 4 + c]) / 255.0f * a;
            p[3] = a;
        }
    }
    SDL_FreeSurface(rgba);
    return out.Trimmed();
}

}  // namespace pomora::art
