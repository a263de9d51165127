#pragma once

// The payload scheme the game speaks, from the server's side: the encrypted-parameter form
// {"param": hex(AES(json))}, the "token" of the reward requests (the cipher of "timestamp"'s
// digits), and the two answer shapes: {"code": 0, "data": hex(AES(json))} for the sealed
// answers and {"code": 0, "data": <json>} for the plain ones.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Exchange.h"

namespace devserver {

using Json = nlohmann::ordered_json;

class Payload {
public:
    // The key must be 16, 24 or 32 bytes (checked by whoever read it).
    explicit Payload(std::string key) : _key(std::move(key)) {}

    // Hex cipher text of a plaintext.
    std::string Seal(std::string_view plaintext) const;
    // The plaintext of a hex cipher text, or nullopt when it does not open under the key.
    std::optional<std::string> Open(std::string_view cipher) const;

    // The parameter object of an encrypted-parameter body: 400 when the body is not that
    // form, 401 when the cipher does not open under the key or holds no JSON object.
    Json OpenParams(const std::string& body) const;
    // Whether "token" is the cipher of "timestamp"'s decimal digits.
    bool TokenMatches(const Json& body) const;

    Answer Sealed(const Json& plaintext) const;

private:
    std::string _key;
};

// A JSON object body, or a 400 refusal.
Json ParseObject(const std::string& body);
// A player id member: a text of 1 to 128 bytes without control characters; 400 otherwise.
std::string RequireId(const Json& body, const char* member);
// An integer member (a decimal text is accepted too); 400 otherwise.
int64_t RequireInt(const Json& body, const char* member);

// {"code": 0, "data": data}.
Answer Plain(const Json& data);
// {"code": code, "msg": message}, HTTP 200: the backend declined.
Answer Declined(int code, std::string_view message);

}  // namespace devserver
