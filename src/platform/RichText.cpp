/*
 * Turns marked-up text into runs of equal style in one left-to-right pass. A stack of styles, with
 * the caller's style at the bottom, grows with an opening mark that parses and shrinks with its
 * matching closing mark. Plain characters gather in a buffer that is flushed under the top style
 * just before the stack changes. Stripping joins the runs of the same pass, so both agree on what
 * counts as a mark.
 */
#include "platform/RichText.h"

#include <charconv>

namespace pomora {

namespace {

struct Style {
    Color color;
    int size;
    bool bold;
    std::string tag;  // the mark that opened this style
};

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color color, int size, bool bold) {
    std::vector<TextRun> runs;
    std::vector<Style> stack{{color, size, bold, ""}};
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        const Style& s = stack.back();
        // Equal neighbours merge: in "a<b></b>b" the empty bold part adds nothing and the result
        // is one run "ab".
        if (!runs.empty() && runs.back().color == s.color && runs.back().size == s.size &&
            runs.back().bold == s.bold) {
            runs.back().text += current;
        } else {
            runs.push_back({current, s.color, s.size, s.bold});
        }
        current.clear();
    };

    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            current += text[i++];
            continue;
        }
        size_t close = text.find('>', i);
        if (close == std::string_view::npos) {
            current += text.substr(i);
            break;
        }
        std::string_view mark = text.substr(i + 1, close - i - 1);
        bool handled = false;
        if (!mark.empty() && mark.front() == '/') {
            std::string_view name = mark.substr(1);
            // A closing mark must match the innermost open one. The size check protects the base
            // style, whose empty tag would otherwise match "</>".
            if (stack.size() > 1 && stack.back().tag == name) {
                flush();
                stack.pop_back();
                handled = true;
            }
        } else {
            Style next = stack.back();
            if (mark == "b") {
                next.bold = true;
                next.tag = "b";
                handled = true;
            } else if (mark.rfind("color=", 0) == 0) {
                if (auto c = Color::Parse(Unquote(mark.substr(6)))) {
                    next.color = *c;
                    next.tag = "color";
                    handled = true;
                }
            } else if (mark.rfind("size=", 0) == 0) {
                std::string_view v = Unquote(mark.substr(5));
                int n = 0;
                auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                // The whole value must be a positive number: "12px" stops at 'p' and is refused,
                // as are 0 and an overflowing value.
                if (ec == std::errc() && end == v.data() + v.size() && n > 0) {
                    next.size = n;
                    next.tag = "size";
                    handled = true;
                }
            }
            if (handled) {
                flush();
                stack.push_back(next);
            }
        }
        if (handled) {
            i = close + 1;
        } else {
            // Only the '<' becomes text, so a mark further inside still counts: "<x<b>" yields
            // "<x" and then opens bold.
            current += '<';
            ++i;
        }
    }
    flush();
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string plain;
    for (const auto& run : ParseRichText(text, {}, 1, false))
        plain += run.text;
    return plain;
}

}  // namespace pomora
