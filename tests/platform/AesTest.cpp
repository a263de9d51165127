#include <gtest/gtest.h>

#include <string>

#include "platform/Aes.h"

namespace pomora {
namespace {

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string Hex(const Bytes& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += Digits[b >> 4];
        out += Digits[b & 0xF];
    }
    return out;
}

constexpr std::string_view Key128 = "0123456789abcdef";

TEST(Aes, EmptyPlaintextUnderKnownKeyGivesTheReferenceBlock) {
    EXPECT_EQ(Hex(Aes::EncryptEcb(Key128, {})), "377222e061a924c591cd9c27ea163ed4");
}

// FIPS 197 appendix C gives the bare block; ECB with PKCS #7 must start with exactly that
// block and add one whole block of padding for a 16-byte input.
TEST(Aes, MatchesTheStandardBlockForEachKeySize) {
    const Bytes plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                         0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    struct Case {
        size_t keyLength;  // key bytes 00 01 02 ...
        std::string block;
    };
    const Case cases[] = {{16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
                          {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
                          {32, "8ea2b7ca516745bfeafc49904b496089"}};
    for (const auto& c : cases) {
        std::string key;
        for (size_t i = 0; i < c.keyLength; ++i)
            key += static_cast<char>(i);
        Bytes cipher = Aes::EncryptEcb(key, plain);
        ASSERT_EQ(cipher.size(), 32u) << key.size();
        EXPECT_EQ(Hex(Bytes(cipher.begin(), cipher.begin() + 16)), c.block) << key.size();
        EXPECT_EQ(Aes::DecryptEcb(key, cipher), plain) << key.size();
    }
}

TEST(Aes, PaddingAlwaysGrowsToTheNextWholeBlock) {
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        Bytes plain(n, 'x');
        Bytes cipher = Aes::EncryptEcb(Key128, plain);
        EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(Aes::DecryptEcb(Key128, cipher), plain) << n;
    }
}

TEST(Aes, RefusesKeysOfOtherLengths) {
    for (size_t n : {0u, 1u, 15u, 17u, 23u, 31u, 33u, 64u}) {
        std::string key(n, 'k');
        EXPECT_THROW(Aes::EncryptEcb(key, ToBytes("x")), AesKeyError) << n;
        EXPECT_THROW(Aes::DecryptEcb(key, Bytes(16)), AesKeyError) << n;
    }
    // The key is checked before the cipher text.
    EXPECT_THROW(Aes::DecryptEcb("short", Bytes(5)), AesKeyError);
}

TEST(Aes, RefusesCipherTextOfBadLengthOrPadding) {
    Bytes good = Aes::EncryptEcb(Key128, ToBytes("hello"));
    Bytes truncated(good.begin(), good.end() - 1);
    EXPECT_THROW(Aes::DecryptEcb(Key128, truncated), AesCipherError);
    EXPECT_THROW(Aes::DecryptEcb(Key128, {}), AesCipherError);

    // Under another key the last block decrypts to noise, which is not valid padding for
    // this fixed sample.
    EXPECT_THROW(Aes::DecryptEcb("fedcba9876543210", good), AesCipherError);

    // A block whose padding bytes disagree: encrypt 16 bytes ending in 0x02 0x03 without
    // the padding block, so that block is the last one.
    Bytes badPad(16, 0x41);
    badPad[14] = 0x02;
    badPad[15] = 0x03;
    Bytes withPad = Aes::EncryptEcb(Key128, badPad);
    Bytes lastBlockBad(withPad.begin(), withPad.begin() + 16);
    EXPECT_THROW(Aes::DecryptEcb(Key128, lastBlockBad), AesCipherError);

    // A failure leaves nothing behind: the next good call still works.
    EXPECT_EQ(Aes::DecryptEcb(Key128, good), ToBytes("hello"));
}

}  // namespace
}  // namespace pomora
