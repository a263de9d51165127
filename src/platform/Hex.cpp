/*
 * Converts bytes to lowercase hex and back, reading either case and refusing malformed text as a
 * whole.
 */
#include "platform/Hex.h"

namespace pomora {

std::string ToHex(const Bytes& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first: 0xAF becomes "af".
        hex += Digits[b >> 4];
        hex += Digits[b & 0x0F];
    }
    return hex;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Bytes> FromHex(std::string_view hex) {
    // Each byte needs two digits; empty text passes and gives empty Bytes, not nullopt.
    if (hex.size() % 2 != 0) return std::nullopt;
    Bytes bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = HexDigitValue(hex[2 * i]);
        int low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "Af" gives 10 * 16 + 15 = 175.
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}

}  // namespace pomora
