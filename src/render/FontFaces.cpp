// The fonts texts are drawn with, opened when first used and set to each size in turn.

#include "render/FontFaces.h"

#include <SDL_ttf.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace pomora {

static_assert(TTF_STYLE_NORMAL == 0, "a face starts at the style a font opens with");

namespace {

// The size faces opened ahead start at; each is set to the size asked for when first used.
constexpr int kAheadSize = 32;

// The bold face beside a regular one of the same family, when there is one.
std::optional<std::filesystem::path> BoldBeside(const std::filesystem::path& regular) {
    std::filesystem::path bold = regular;
    std::string name = bold.filename().string();
    auto at = name.find("Regular");
    if (at == std::string::npos) return std::nullopt;
    name.replace(at, 7, "Bold");
    bold.replace_filename(name);
    if (!std::filesystem::exists(bold)) return std::nullopt;
    return bold;
}

// Faces opened ahead and not yet taken, with the start of SDL_ttf they hold.
struct Ahead {
    std::mutex mutex;
    std::filesystem::path cjk;
    int cjkIndex = 0;
    TTF_Font* regular = nullptr;  // null when it could not be opened
    TTF_Font* bold = nullptr;
    bool waiting = false;
};

Ahead& Waiting() {
    static Ahead ahead;
    return ahead;
}

}  // namespace

void FontFaces::OpenAhead(const Fonts& fonts) {
    Ahead& ahead = Waiting();
    std::lock_guard lock(ahead.mutex);
    if (ahead.waiting || TTF_Init() != 0) return;
    ahead.cjk = fonts.cjk;
    ahead.cjkIndex = fonts.cjkIndex;
    ahead.regular = TTF_OpenFontIndex(fonts.cjk.string().c_str(), kAheadSize, fonts.cjkIndex);
    if (auto bold = BoldBeside(fonts.cjk))
        ahead.bold = TTF_OpenFontIndex(bold->string().c_str(), kAheadSize, fonts.cjkIndex);
    ahead.waiting = true;
}

FontFaces::FontFaces(const Fonts& fonts) : _fonts(fonts), _boldPath(BoldBeside(fonts.cjk)) {
    Ahead& ahead = Waiting();
    std::lock_guard lock(ahead.mutex);
    if (ahead.waiting && ahead.cjk == fonts.cjk && ahead.cjkIndex == fonts.cjkIndex) {
        // Taken over with the start of SDL_ttf they held, which this now gives back.
        auto take = [](Face& face, TTF_Font*& font) {
            face.font = std::exchange(font, nullptr);
            face.tried = face.font != nullptr;  // one that failed is tried again here
            face.size = kAheadSize;
        };
        take(_regular, ahead.regular);
        take(_bold, ahead.bold);
        ahead.waiting = false;
        return;
    }
    if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
}

FontFaces::~FontFaces() {
    for (Face* face : {&_regular, &_bold, &_emoji}) {
        if (face->font != nullptr) TTF_CloseFont(face->font);
    }
    TTF_Quit();
}

TTF_Font* FontFaces::Font(int pixelSize, bool bold, bool emoji) {
    if (emoji) {
        // The colour emoji font has one bitmap size; it is scaled when composed.
        if (!_emoji.tried && _fonts.emoji)
            _emoji.font = TTF_OpenFont(_fonts.emoji->string().c_str(), 109);
        _emoji.tried = true;
        return _emoji.font;
    }
    bool ownBold = bold && _boldPath;
    Face& face = ownBold ? _bold : _regular;
    if (!face.tried) {
        face.tried = true;
        const std::filesystem::path& path = ownBold ? *_boldPath : _fonts.cjk;
        face.font = TTF_OpenFontIndex(path.string().c_str(), pixelSize, _fonts.cjkIndex);
        face.size = pixelSize;
    }
    if (face.font == nullptr) return nullptr;
    if (face.size != pixelSize && TTF_SetFontSize(face.font, pixelSize) == 0) face.size = pixelSize;
    int style = bold && !ownBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    if (face.style != style) {
        TTF_SetFontStyle(face.font, style);
        face.style = style;
    }
    return face.font;
}

}  // namespace pomora
