#pragma once

// JSON helpers over nlohmann::ordered_json, which keeps member order. The writer's indented
// form is dump(2).
//
// Every text from outside the program (backend and WeChat answers, SDK texts, shipped files,
// the driver's lines and files, the devserver's requests) goes through Parse or TryParse:
// they refuse nesting deeper than MaxDepth, so nothing that walks or writes a parsed value
// recursively (dump, the scene loader) can run out of stack on hostile input.

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pomora {

using Json = nlohmann::ordered_json;

// A text that is no JSON, or nests too deep; what() says which and where.
class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonUtils {
public:
    // Objects and arrays nested deeper than this are refused. Our deepest shipped layout
    // nests 14; an answer or profile a handful.
    static constexpr int MaxDepth = 128;

    // The distinct member names of an object, in ascending order of byte-wise comparison
    // ("10" before "2"). Throws std::invalid_argument when `object` is not an object.
    static std::set<std::string> GetKeys(const Json& object);
    // Parses text; throws JsonParseError on malformed input, invalid UTF-8, a NUL byte or
    // nesting deeper than MaxDepth.
    static Json Parse(std::string_view text);
    // As Parse, but a failure gives a discarded value (is_discarded()) and, when `error` is
    // given, its reason there.
    static Json TryParse(std::string_view text, std::string* error = nullptr);
    // The indented form (two spaces per level, ": " separators, "\n" line ends); bytes of a
    // text that are no UTF-8 are written as U+FFFD.
    static std::string Indented(const Json& value);
};

}  // namespace pomora
