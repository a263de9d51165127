/*
 * Fills lines greedily in one pass, keeping the current line's widths beside its characters so
 * that an overflow can be split at the latest space without measuring again.
 */
#include "render/LineBreaker.h"

namespace pomora {

std::vector<BrokenLine> BreakLines(std::u32string_view text, float maxWidth,
                                   const std::function<float(size_t)>& measure) {
    std::vector<BrokenLine> lines(1);
    std::vector<float> widths;                     // of the characters of the current line
    size_t lastSpace = std::u32string_view::npos;  // where in the current line
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\n') {
            lines.emplace_back();
            widths.clear();
            lastSpace = std::u32string_view::npos;
            continue;
        }
        float width = measure(i);
        BrokenLine* line = &lines.back();
        if (line->width + width > maxWidth && !line->characters.empty()) {
            // The word being written moves down with its letters; the space stays behind.
            BrokenLine next;
            std::vector<float> nextWidths;
            // With no space on the line, or when the overflowing character is itself a space,
            // nothing moves down. Otherwise, at width 4 with unit measures, "ab cd" overflows at
            // d: a and b stay, c opens the next line and d joins it.
            if (lastSpace != std::u32string_view::npos && c != U' ') {
                auto from = static_cast<std::ptrdiff_t>(lastSpace);
                next.characters.assign(line->characters.begin() + from + 1, line->characters.end());
                nextWidths.assign(widths.begin() + from + 1, widths.end());
                line->characters.resize(lastSpace);
                widths.resize(lastSpace);
            }
            line->width = 0;
            for (float w : widths)
                line->width += w;
            for (float w : nextWidths)
                next.width += w;
            lines.push_back(std::move(next));
            widths = std::move(nextWidths);
            // The push may have reallocated the lines, which leaves the old pointer dangling.
            line = &lines.back();
            lastSpace = std::u32string_view::npos;
            if (c == U' ') continue;
        }
        // An index into the line, not the text, taken before the push so that it lands on the
        // space.
        if (c == U' ') lastSpace = line->characters.size();
        line->characters.push_back(i);
        widths.push_back(width);
        line->width += width;
    }
    return lines;
}

}  // namespace pomora
