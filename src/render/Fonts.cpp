// A stand-in until the desktop program's font search lands: the known Debian paths.
#include "render/Fonts.h"

namespace pomora {

std::optional<Fonts> FindFonts(std::string& error) {
    Fonts fonts;
    if (std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")) {
        fonts.cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
        fonts.cjkIndex = 2;
    } else if (std::filesystem::exists("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc")) {
        fonts.cjk = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    } else {
        error = "no Chinese font found; install fonts-noto-cjk";
        return std::nullopt;
    }
    if (std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")) {
        fonts.emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    }
    return fonts;
}

}  // namespace pomora
