#pragma once

// Unguessable values (access tokens, open ids, payload keys) from OpenSSL's generator, and
// the SHA-256 digests under which the store keeps them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace devserver {

// 2 * `bytes` lowercase hexadecimal digits.
std::string RandomHex(size_t bytes);
// `length` characters of letters and digits.
std::string RandomAlphanumeric(size_t length);

std::string Sha256Hex(std::string_view text);
// The first eight bytes of the digest: a stable pick for names and colours.
uint64_t StableHash(std::string_view text);

}  // namespace devserver
