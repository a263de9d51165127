#include "platform/Json.h"

namespace pomora {

namespace {

// Thrown from inside the parser's callback to stop at the first level too many, before the
// rest of a hostile text is read.
struct TooDeep {};

}  // namespace

std::set<std::string> JsonUtils::GetKeys(const Json& object) {
    if (!object.is_object()) throw std::invalid_argument("not a JSON object");
    std::set<std::string> keys;
    for (const auto& item : object.items())
        keys.insert(item.key());
    return keys;
}

Json JsonUtils::Parse(std::string_view text) {
    std::string error;
    Json value = TryParse(text, &error);
    if (value.is_discarded()) throw JsonParseError(error);
    return value;
}

Json JsonUtils::TryParse(std::string_view text, std::string* error) {
    // The reader takes a NUL byte for the end of the text and would drop whatever follows.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error != nullptr) *error = "a NUL byte at byte " + std::to_string(nul + 1);
        return Json(Json::value_t::discarded);
    }
    // The callback sees the number of open containers around each new one; the parser
    // itself keeps its stack on the heap, so only what comes after parsing could recurse.
    auto limit = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= MaxDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return Json::parse(text, limit);
    } catch (const TooDeep&) {
        if (error != nullptr) {
            *error = "JSON nested deeper than " + std::to_string(MaxDepth) + " levels";
        }
    } catch (const Json::exception& e) {
        if (error != nullptr) *error = e.what();
    }
    return Json(Json::value_t::discarded);
}

std::string JsonUtils::Indented(const Json& value) {
    // A text from outside (an SDK parameter, a name) may hold bytes that are no UTF-8: they are
    // written as U+FFFD rather than ending the request that carries them.
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace pomora
