#pragma once

// JSON helpers over nlohmann::ordered_json, which keeps member order. The writer's indented
// form is dump(2).

#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace pomora {

using Json = nlohmann::ordered_json;

class JsonUtils {
public:
    // The distinct member names of an object, in ascending order of byte-wise comparison
    // ("10" before "2"). Throws std::invalid_argument when `object` is not an object.
    static std::set<std::string> GetKeys(const Json& object);
    // Parses text; throws Json::parse_error on malformed input or invalid UTF-8.
    static Json Parse(std::string_view text);
    // The indented form (two spaces per level, ": " separators, "\n" line ends).
    static std::string Indented(const Json& value);
};

}  // namespace pomora
