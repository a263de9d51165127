#pragma once

// The open fonts texts are drawn with: the CJK face regular and bold, and the colour emoji.

#include <filesystem>
#include <optional>

#include "render/Fonts.h"

typedef struct _TTF_Font TTF_Font;  // as SDL_ttf declares it

namespace pomora {

class FontFaces {
public:
    // Starts SDL_ttf, which counts its users: each renderer holds one start and gives it back
    // when it goes. Throws when SDL_ttf cannot start.
    explicit FontFaces(const Fonts& fonts);
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // The font at `pixelSize`, until the next call; null when its face cannot be opened.
    TTF_Font* Font(int pixelSize, bool bold, bool emoji);
    // Whether there is a colour emoji font for the glyphs the CJK face lacks.
    bool HasEmoji() const { return _fonts.emoji.has_value(); }

    // Opens the CJK faces of `fonts` ahead, on any thread, while nothing else uses SDL_ttf:
    // reading a face's tables takes some milliseconds each, which a window's first frame would
    // otherwise wait for. The next FontFaces made for the same fonts takes them over; until
    // then they hold one start of SDL_ttf.
    static void OpenAhead(const Fonts& fonts);

private:
    // One open font per face, set to each size as it is used: every size of the CJK face as
    // its own font would hold the face's tables again, some megabytes each.
    struct Face {
        TTF_Font* font = nullptr;
        bool tried = false;
        int size = 0;
        int style = 0;  // TTF_STYLE_NORMAL, as a font opens
    };

    Fonts _fonts;
    std::optional<std::filesystem::path> _boldPath;
    Face _regular;
    Face _bold;
    Face _emoji;
};

}  // namespace pomora
