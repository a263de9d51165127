#pragma once

// Bytes as lowercase hexadecimal text and back.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Aes.h"

namespace pomora {

std::string ToHex(const Bytes& bytes);
// The value of one hexadecimal digit (either case), or -1.
int HexDigitValue(char c);
// Exactly pairs of digits, nothing else; none otherwise.
std::optional<Bytes> FromHex(std::string_view hex);

}  // namespace pomora
