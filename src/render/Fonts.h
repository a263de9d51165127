#pragma once

// The fonts the renderer draws with, found on the system at run time: a CJK face for the
// game's Chinese texts and, when present, the colour emoji font.

#include <filesystem>
#include <optional>
#include <string>

namespace pomora {

struct Fonts {
    std::filesystem::path cjk;  // a .ttc/.otf/.ttf with Simplified Chinese glyphs
    int cjkIndex = 0;           // the face inside a collection (Noto Sans CJK: 2 is SC)
    std::optional<std::filesystem::path> emoji;
};

// Looks through fontconfig and the known Debian paths. On failure `error` names the Debian
// packages to install.
std::optional<Fonts> FindFonts(std::string& error);

}  // namespace pomora
