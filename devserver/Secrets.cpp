/*
 * Draws random bytes from OpenSSL and spells them as text, and hashes text with SHA-256 for
 * digests and repeatable picks. A failing OpenSSL call throws, so no caller goes on with a buffer
 * still full of zeros.
 */
#include "Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "platform/Hex.h"

namespace devserver {

namespace {

pomora::Bytes RandomBytes(size_t count) {
    pomora::Bytes bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        throw std::runtime_error("the random generator failed");
    }
    return bytes;
}

pomora::Bytes Sha256(std::string_view text) {
    pomora::Bytes digest(32);
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

}  // namespace

std::string RandomHex(size_t bytes) {
    return pomora::ToHex(RandomBytes(bytes));
}

std::string RandomAlphanumeric(size_t length) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 248 = 4 * 62: rejecting the bytes above it keeps every character equally likely.
    constexpr unsigned kLimit = 248;
    std::string text;
    while (text.size() < length) {
        // Rejected bytes can leave the text short, so the outer loop draws again; the size test
        // drops what is left over. Byte 247 gives index 61, '9'.
        for (unsigned char b : RandomBytes(length)) {
            if (b < kLimit && text.size() < length) text += kAlphabet[b % kAlphabet.size()];
        }
    }
    return text;
}

std::string Sha256Hex(std::string_view text) {
    return pomora::ToHex(Sha256(text));
}

uint64_t StableHash(std::string_view text) {
    pomora::Bytes digest = Sha256(text);
    uint64_t value = 0;
    // The first byte ends up highest, whatever the machine's byte order: 01 02 ... becomes
    // 0x0102...
    for (size_t i = 0; i < 8; ++i)
        value = (value << 8) | digest[i];
    return value;
}

}  // namespace devserver
