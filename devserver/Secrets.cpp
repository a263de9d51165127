#include "Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace devserver {

namespace {

std::vector<unsigned char> RandomBytes(size_t count) {
    std::vector<unsigned char> bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        throw std::runtime_error("the random generator failed");
    }
    return bytes;
}

std::array<unsigned char, 32> Sha256(std::string_view text) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

std::string Hex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

}  // namespace

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> random = RandomBytes(bytes);
    return Hex(random.data(), random.size());
}

std::string RandomAlphanumeric(size_t length) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 248 = 4 * 62: rejecting the bytes above it keeps every character equally likely.
    constexpr unsigned kLimit = 248;
    std::string text;
    while (text.size() < length) {
        for (unsigned char b : RandomBytes(length)) {
            if (b < kLimit && text.size() < length) text += kAlphabet[b % kAlphabet.size()];
        }
    }
    return text;
}

std::string Sha256Hex(std::string_view text) {
    auto digest = Sha256(text);
    return Hex(digest.data(), digest.size());
}

uint64_t StableHash(std::string_view text) {
    auto digest = Sha256(text);
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | digest[static_cast<size_t>(i)];
    return value;
}

}  // namespace devserver
