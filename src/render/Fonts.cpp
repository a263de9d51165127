#include "render/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>
#include <system_error>

namespace pomora {

namespace {

struct KnownFace {
    const char* file;
    int index;
};

// Where Debian's packages put their faces, for a system whose fontconfig finds nothing.
constexpr std::array<KnownFace, 2> kKnownCjk{{
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},  // 2 is the SC face
    {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
}};
constexpr const char* kKnownEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

// The best face fontconfig has for Simplified Chinese. Its nearest match may be a Latin face
// when no CJK font is installed, so the match must really cover zh-cn.
std::optional<Fonts> AskFontconfig() {
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) return std::nullopt;
    Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn")));
    if (!pattern) return std::nullopt;
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(config.get(), pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &langs) != FcResultMatch ||
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangEqual) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    Fonts fonts;
    fonts.cjk = reinterpret_cast<const char*>(file);
    // Kept whole: a variable font's named instance sits in the high bits, which FreeType reads.
    fonts.cjkIndex = index;
    if (!IsFile(fonts.cjk)) return std::nullopt;
    return fonts;
}

}  // namespace

std::optional<Fonts> FindFonts(std::string& error) {
    std::optional<Fonts> fonts = AskFontconfig();
    if (!fonts) {
        for (const auto& known : kKnownCjk) {
            if (IsFile(known.file)) {
                fonts = Fonts{known.file, known.index, std::nullopt};
                break;
            }
        }
    }
    if (!fonts) {
        error =
            "no font with Simplified Chinese glyphs was found; install one with "
            "`sudo apt-get install fonts-noto-cjk` (or fonts-wqy-zenhei)";
        return std::nullopt;
    }
    if (IsFile(kKnownEmoji)) fonts->emoji = kKnownEmoji;
    return fonts;
}

}  // namespace pomora
