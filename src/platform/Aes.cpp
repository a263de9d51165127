#include "platform/Aes.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <string>

namespace pomora {

namespace {

constexpr size_t BlockSize = 16;

const EVP_CIPHER* CipherFor(std::string_view key) {
    switch (key.size()) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            throw AesKeyError("AES key must be 16, 24 or 32 bytes long, not " +
                              std::to_string(key.size()));
    }
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One update plus one final call: the whole input is a single operation, padding included.
// `failure` runs with the OpenSSL error queue already cleared, so a refused block leaves
// nothing behind for the next caller on this thread.
template <class Failure>
Bytes Run(std::string_view key, const Bytes& input, bool encrypt, Failure failure) {
    const EVP_CIPHER* cipher = CipherFor(key);
    if (input.size() > static_cast<size_t>(INT_MAX) - BlockSize) {
        throw std::length_error("AES input too long");
    }
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::bad_alloc();

    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1) {
        ERR_clear_error();
        throw std::runtime_error("AES set-up failed");
    }

    Bytes output(input.size() + BlockSize);
    int written = 0;
    int finalWritten = 0;
    bool ok = EVP_CipherUpdate(ctx.get(), output.data(), &written, input.data(),
                               static_cast<int>(input.size())) == 1 &&
              EVP_CipherFinal_ex(ctx.get(), output.data() + written, &finalWritten) == 1;
    if (!ok) {
        ERR_clear_error();
        failure();
    }
    output.resize(static_cast<size_t>(written) + static_cast<size_t>(finalWritten));
    return output;
}

}  // namespace

Bytes Aes::EncryptEcb(std::string_view key, const Bytes& plain) {
    return Run(key, plain, true, [] { throw std::runtime_error("AES encryption failed"); });
}

Bytes Aes::DecryptEcb(std::string_view key, const Bytes& cipher) {
    CipherFor(key);  // a bad key is a key error even when the cipher text is bad too
    if (cipher.size() % BlockSize != 0) {
        throw AesCipherError("AES cipher text length " + std::to_string(cipher.size()) +
                             " is not a multiple of 16");
    }
    return Run(key, cipher, false,
               [] { throw AesCipherError("AES cipher text has bad padding under this key"); });
}

}  // namespace pomora
