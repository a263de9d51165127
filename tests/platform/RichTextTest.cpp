/*
 * Checks how marked-up text is cut into runs, each with its own colour, size and boldness, and how
 * stripping leaves only the plain text.
 */
#include <gtest/gtest.h>

#include "platform/RichText.h"

namespace pomora {
namespace {

const Color kBase{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};

TEST(RichText, SplitsColourMarksWithQuotedOrNamedColours) {
    auto runs = ParseRichText("今日剩余<color='#FF1500'>20</color>次", kBase, 28, false);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "今日剩余");
    EXPECT_EQ(runs[1].text, "20");
    // ToHex writes lower case, whatever the case in the mark.
    EXPECT_EQ(runs[1].color.ToHex(), "#ff1500");
    EXPECT_EQ(runs[2].color, kBase);
    auto named = ParseRichText("满<color='red'>1000元</color>", kBase, 28, false);
    EXPECT_EQ(named[1].color, kRed);
}

TEST(RichText, NestsSizeAndBoldAndKeepsWhatIsNotAMark) {
    auto runs = ParseRichText("<size=40><b>A</b>B</size>C", kBase, 28, false);
    EXPECT_EQ(runs, (std::vector<TextRun>{
                        {"A", kBase, 40, true}, {"B", kBase, 40, false}, {"C", kBase, 28, false}}));
    // An unknown colour leaves its opening and closing marks in the text, while the bold mark
    // counts even unclosed and goes.
    EXPECT_EQ(StripRichText("1 < 2 <color=nope>x</color> <b>"), "1 < 2 <color=nope>x</color> ");
    // A closing mark with nothing open is plain text.
    EXPECT_EQ(StripRichText("a</b>c"), "a</b>c");
}

}  // namespace
}  // namespace pomora
