#pragma once

// AES-128/192/256 in ECB mode with PKCS #7 padding, from OpenSSL. No OpenSSL type appears
// here.

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace pomora {

using Bytes = std::vector<uint8_t>;

// A key whose length is not 16, 24 or 32 bytes.
class AesKeyError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Cipher text of a wrong length or with bad padding under the key.
class AesCipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Aes {
public:
    static Bytes EncryptEcb(std::string_view key, const Bytes& plain);
    static Bytes DecryptEcb(std::string_view key, const Bytes& cipher);
};

}  // namespace pomora
