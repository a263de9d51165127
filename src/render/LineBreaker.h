#pragma once

// Breaks a text into lines that fit a width: Latin words wrap at their spaces, Chinese wraps
// between any two characters, and "\n" always starts a new line. It knows nothing of fonts:
// the caller measures each character, so the same rule serves every font and size.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace pomora {

struct BrokenLine {
    // Positions in the text of the characters on this line, in order. The space a line was
    // broken at and the "\n" that ended it belong to no line.
    std::vector<size_t> characters;
    float width = 0;  // the sum of their measures
};

// `measure(i)` is the width of the character at position i. A line takes characters while
// they fit `maxWidth`; a character wider than the width still gets a line of its own. Always
// returns at least one line (an empty text is one empty line).
std::vector<BrokenLine> BreakLines(std::u32string_view text, float maxWidth,
                                   const std::function<float(size_t)>& measure);

}  // namespace pomora
