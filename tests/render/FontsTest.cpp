// The font search on this machine, whose Debian packages ./test installs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "render/Fonts.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

// Noto Sans CJK collections hold the Japanese face first; the game needs the Simplified one.
void ExpectSimplifiedChineseFace(const Fonts& fonts) {
    EXPECT_TRUE(std::filesystem::is_regular_file(fonts.cjk)) << fonts.cjk;
    std::string name = fonts.cjk.filename().string();
    // rfind with position 0 matches only at the start of the name, so this is a prefix test. Other
    // fonts, such as wqy-zenhei.ttc, skip the index check.
    if (name.rfind("NotoSansCJK", 0) == 0 || name.rfind("NotoSerifCJK", 0) == 0) {
        // FreeType keeps the face number in the low 16 bits of an index and a variation instance
        // above them, so 0x10002 would also pass as face 2.
        EXPECT_EQ(fonts.cjkIndex & 0xFFFF, 2) << name;
    }
    // An emoji font is demanded only where this file is installed. Elsewhere the search may come
    // back without one.
    if (std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")) {
        ASSERT_TRUE(fonts.emoji.has_value());
        EXPECT_TRUE(std::filesystem::is_regular_file(*fonts.emoji));
    }
}

TEST(Fonts, FontconfigFindsASimplifiedChineseFace) {
    std::string error;
    auto fonts = FindFonts(error);
    ASSERT_TRUE(fonts.has_value()) << error;
    ExpectSimplifiedChineseFace(*fonts);
}

TEST(Fonts, WithoutFontconfigTheKnownDebianPathsServe) {
    test::TempDir dir;
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    // This configuration lists no font directories, so fontconfig has nothing to offer and the
    // search must fall back on its fixed paths.
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    std::string error;
    auto fonts = FindFonts(error);
    // Unset before the first ASSERT, which returns from the test on failure and would leave later
    // tests with a path into the temporary directory.
    unsetenv("FONTCONFIG_FILE");
    ASSERT_TRUE(fonts.has_value()) << error;
    std::string file = fonts->cjk.string();
    EXPECT_TRUE(file == "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc" ||
                file == "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc")
        << file;
    ExpectSimplifiedChineseFace(*fonts);
}

}  // namespace
}  // namespace pomora
