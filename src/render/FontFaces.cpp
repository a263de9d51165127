// The fonts texts are drawn with, opened when first used and set to each size in turn.

#include "render/FontFaces.h"

#include <SDL_ttf.h>

#include <stdexcept>
#include <string>

namespace pomora {

static_assert(TTF_STYLE_NORMAL == 0, "a face starts at the style a font opens with");

FontFaces::FontFaces(const Fonts& fonts) : _fonts(fonts) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    std::filesystem::path bold = _fonts.cjk;
    std::string name = bold.filename().string();
    if (auto at = name.find("Regular"); at != std::string::npos) {
        name.replace(at, 7, "Bold");
        bold.replace_filename(name);
        if (std::filesystem::exists(bold)) _boldPath = bold;
    }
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
