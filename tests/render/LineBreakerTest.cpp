// The line breaker on its own: every character measures 10 wide, so a width of 45 holds four.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/LineBreaker.h"

namespace pomora {
namespace {

// The lines as the text they hold, for reading the cases.
std::vector<std::u32string> Lines(std::u32string_view text, float width) {
    std::vector<std::u32string> out;
    for (const BrokenLine& line : BreakLines(text, width, [](size_t) { return 10.0f; })) {
        std::u32string s;
        for (size_t i : line.characters)
            s += text[i];
        out.push_back(s);
        EXPECT_FLOAT_EQ(line.width, 10.0f * static_cast<float>(line.characters.size()));
    }
    return out;
}

TEST(LineBreaker, WrapsChineseAnywhereWordsAtSpacesAndAlwaysAtNewlines) {
    struct Case {
        const char* what;
        std::u32string text;
        float width;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        {"empty", U"", 45, {U""}},
        {"fits", U"金币不足", 45, {U"金币不足"}},
        {"Chinese wraps between any two", U"水果等级越高金币", 45, {U"水果等级", U"越高金币"}},
        {"a word moves down whole", U"ab cdef", 45, {U"ab", U"cdef"}},
        {"the space at a break is dropped", U"abcd efg", 45, {U"abcd", U"efg"}},
        {"a word longer than the line is cut", U"abcdefghij", 45, {U"abcd", U"efgh", U"ij"}},
        {"newlines break and keep empty lines", U"金\n\n币", 45, {U"金", U"", U"币"}},
        {"no limit keeps one line", U"ab cd ef gh", 1e9f, {U"ab cd ef gh"}},
        {"a character wider than the width gets its own line", U"金币", 5, {U"金", U"币"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lines(c.text, c.width), c.lines);
    }
}

TEST(LineBreaker, MeasuresEachCharacterByItsPlaceAndOnlyOnce) {
    // Two runs of different sizes: the same letter is wider in the second.
    std::u32string text = U"aaaAAA";
    std::vector<int> measured(text.size(), 0);
    auto lines = BreakLines(text, 50, [&](size_t i) {
        ++measured[i];
        return i < 3 ? 10.0f : 20.0f;
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].characters, (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(lines[0].width, 50);
    EXPECT_EQ(lines[1].characters, (std::vector<size_t>{4, 5}));
    EXPECT_EQ(measured, (std::vector<int>(text.size(), 1)));
}

}  // namespace
}  // namespace pomora
