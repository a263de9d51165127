/*
 * Turns request bodies into checked JSON values and results into answers. A handler opens or
 * parses the body first and then pulls single members out of it. A step that finds bad input
 * throws a Refusal, which Router::Handle turns into the HTTP error, so handlers need no error
 * branches for it. An answer with HTTP 200 can still be a no: Declined puts that in "code", where
 * the success shapes have 0.
 */
#include "Payload.h"

#include <charconv>
#include <stdexcept>

#include "net/AESUtils.h"
#include "platform/Json.h"

namespace devserver {

std::string Payload::Seal(std::string_view plaintext) const {
    return pomora::AESUtils::Encrypt(plaintext, _key);
}

// Failure is a value here, not a throw, so that each caller picks its reaction: OpenParams refuses
// with 401, TokenMatches returns false.
std::optional<std::string> Payload::Open(std::string_view cipher) const {
    try {
        return pomora::AESUtils::Decrypt(cipher, _key);
    } catch (const std::exception&) {
        // Bad hex, a partial block or bad padding: all mean "not sealed with our key".
        return std::nullopt;
    }
}

Json Payload::OpenParams(const std::string& body) const {
    Json wrapper = ParseObject(body);
    auto param = wrapper.find("param");
    if (param == wrapper.end() || !param->is_string()) {
        throw Refusal(400, "expected {\"param\": hex}");
    }
    std::optional<std::string> plain = Open(param->get<std::string>());
    if (!plain) throw Refusal(401, "param does not open under the payload key");
    Json params = pomora::JsonUtils::TryParse(*plain);
    if (!params.is_object()) throw Refusal(401, "param holds no JSON object");
    return params;
}

bool Payload::TokenMatches(const Json& body) const {
    auto token = body.find("token");
    auto timestamp = body.find("timestamp");
    if (token == body.end() || !token->is_string()) return false;
    if (timestamp == body.end() || !timestamp->is_number_integer()) return false;
    std::optional<std::string> plain = Open(token->get<std::string>());
    // The comparison is between texts, so 1700 matches the plaintext "1700" but not "01700". How
    // old the timestamp is plays no part here.
    return plain && *plain == std::to_string(timestamp->get<int64_t>());
}

Answer Payload::Sealed(const Json& plaintext) const {
    Json body = {{"code", 0}, {"data", Seal(plaintext.dump())}};
    return JsonAnswer(200, body.dump());
}

Json ParseObject(const std::string& body) {
    Json parsed = pomora::JsonUtils::TryParse(body);
    if (!parsed.is_object()) throw Refusal(400, "the body is not a JSON object");
    return parsed;
}

std::string RequireId(const Json& body, const char* member) {
    auto value = body.find(member);
    if (value == body.end() || !value->is_string()) {
        throw Refusal(400, std::string("missing text member ") + member);
    }
    const auto& text = value->get_ref<const std::string&>();
    bool clean = !text.empty() && text.size() <= 128;
    // Bytes are taken as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they
    // would fail the 0x20 test.
    for (unsigned char c : text)
        clean = clean && c >= 0x20 && c != 0x7F;
    if (!clean) throw Refusal(400, std::string("unusable ") + member);
    return text;
}

int64_t RequireInt(const Json& body, const char* member) {
    auto value = body.find(member);
    if (value != body.end()) {
        if (value->is_number_integer()) return value->get<int64_t>();
        if (value->is_string()) {
            const auto& text = value->get_ref<const std::string&>();
            int64_t number = 0;
            // from_chars stops at the first character it cannot use, so `end` must reach the end
            // of the text: "12" gives 12, while "12x", "+5", " 5" and numbers beyond int64_t are
            // refused.
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
                return number;
            }
        }
    }
    throw Refusal(400, std::string("missing integer member ") + member);
}

Answer Plain(const Json& data) {
    Json body = {{"code", 0}, {"data", data}};
    return JsonAnswer(200, body.dump());
}

Answer Declined(int code, std::string_view message) {
    Json body = {{"code", code}, {"msg", message}};
    return JsonAnswer(200, body.dump());
}

}  // namespace devserver
