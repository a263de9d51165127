#include "platform/Json.h"

#include <stdexcept>

namespace pomora {

std::set<std::string> JsonUtils::GetKeys(const Json& object) {
    if (!object.is_object()) throw std::invalid_argument("not a JSON object");
    std::set<std::string> keys;
    for (const auto& item : object.items())
        keys.insert(item.key());
    return keys;
}

Json JsonUtils::Parse(std::string_view text) {
    return Json::parse(text);
}

std::string JsonUtils::Indented(const Json& value) {
    return value.dump(2);
}

}  // namespace pomora
