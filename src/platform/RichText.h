#pragma once

// Splits a rich text into runs of one style. Marks: <color=#rrggbb>, <color='#rrggbb'>,
// <color="red">, <b>, <size=N>, each closed by its </...>. A mark that does not parse is
// kept as plain text, as is everything when the text is not rich.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace pomora {

struct TextRun {
    std::string text;
    Color color;
    int size = 0;
    bool bold = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

std::vector<TextRun> ParseRichText(std::string_view text, Color color, int size, bool bold);

// The text without its marks.
std::string StripRichText(std::string_view text);

}  // namespace pomora
