/*
 * Converts between plaintext and hexadecimal AES cipher text. Encrypt checks the key, encrypts and
 * writes hex; Decrypt checks the key, parses the hex and then deciphers. The functions share no
 * state, and a failed step throws before the next one runs.
 */
#include "net/AESUtils.h"

#include <string>

#include "platform/Hex.h"

namespace pomora {

namespace {

void CheckKey(std::string_view key) {
    size_t n = key.size();
    if (n != 16 && n != 24 && n != 32) {
        throw KeyLengthError("AES key must be 16, 24 or 32 bytes long, not " + std::to_string(n));
    }
}

}  // namespace

std::string AESUtils::Encrypt(std::string_view content, std::string_view key) {
    CheckKey(key);
    Bytes plain(content.begin(), content.end());
    return ConvertByteToHexString(Aes::EncryptEcb(key, plain));
}

std::string AESUtils::Decrypt(std::string_view content, std::string_view key) {
    CheckKey(key);
    Bytes cipher = ConvertHexStringToBytes(content);
    // Only the cipher's own error is translated here; hex errors come from the line above and pass
    // through under their own types.
    try {
        Bytes plain = Aes::DecryptEcb(key, cipher);
        return std::string(plain.begin(), plain.end());
    } catch (const AesCipherError& e) {
        throw CryptographicError(e.what());
    }
}

std::string AESUtils::ConvertByteToHexString(const Bytes& bytes) {
    return ToHex(bytes);
}

Bytes AESUtils::ConvertHexStringToBytes(std::string_view hexString) {
    std::string digits;
    digits.reserve(hexString.size());
    // The length rule counts characters, not UTF-8 bytes: "é0" has a bad digit, not an odd
    // count.
    size_t characters = 0;
    for (char c : hexString) {
        if (c == ' ') {
            continue;
        }
        digits += c;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are kept in digits but
        // not counted.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++characters;
        }
    }
    if (characters % 2 != 0) {
        throw HexLengthError("参数长度不正确,必须是偶数位。");
    }
    // "é0" has 2 characters in 3 bytes, so it passes the parity test and is refused here. Past
    // this point the byte count is even.
    if (characters != digits.size()) {
        throw HexFormatError("not a hexadecimal digit: non-ASCII character");
    }

    Bytes bytes(digits.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = HexDigitValue(digits[2 * i]);
        int low = HexDigitValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            throw HexFormatError("not a hexadecimal digit pair at byte " + std::to_string(i));
        }
        // "1f" gives 1 * 16 + 15 = 31.
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}

}  // namespace pomora
