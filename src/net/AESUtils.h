#pragma once

// The payload cipher shared with the backend: AES (key size from the key's UTF-8 length) in
// ECB mode with PKCS #7 padding, cipher text as lowercase hexadecimal. Every failure is
// thrown as its own type below; the backend client turns them into results.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Aes.h"

namespace pomora {

// An odd number of hexadecimal digits (after removing spaces).
class HexLengthError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A character that is not a hexadecimal digit.
class HexFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Cipher text whose length is not a whole number of blocks, or whose padding is bad under
// the key.
class CryptographicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key whose UTF-8 length is not 16, 24 or 32 bytes. The message never holds the key.
class KeyLengthError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class AESUtils {
public:
    // Plaintext (UTF-8) to lowercase hex cipher text: 32 * (n / 16 + 1) digits for n bytes.
    static std::string Encrypt(std::string_view content, std::string_view key);
    // Hex cipher text (spaces and upper case allowed) back to the plaintext bytes. The key is
    // checked first, then the hex text, then the cipher text.
    static std::string Decrypt(std::string_view content, std::string_view key);

    static std::string ConvertByteToHexString(const Bytes& bytes);
    // Ignores every ' '; throws HexLengthError for an odd digit count and HexFormatError for
    // any other non-hex character.
    static Bytes ConvertHexStringToBytes(std::string_view hexString);
};

}  // namespace pomora
