/*
 * Fixes the AES helper's contract from the outside: lowercase hex out, forgiving hex in, padding
 * to whole blocks, three key sizes and a separate exception type for each kind of failure.
 * Encryption is held by sizes and one known value, decryption by undoing what encryption produced.
 * Two units are in play: keys and plaintext are measured in bytes, hex text in characters with
 * spaces left out.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "net/AESUtils.h"

namespace pomora {
namespace {

constexpr std::string_view Key = "0123456789abcdef";

bool IsLowerHex(const std::string& text) {
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
    }
    return true;
}

TEST(AESUtils, CipherTextIsLowercaseHexOfWholeBlocks) {
    // Padding fills even empty text to one block. The fixed value catches a change made to both
    // directions at once, which a round trip would not notice.
    EXPECT_EQ(AESUtils::Encrypt("", Key), "377222e061a924c591cd9c27ea163ed4");

    // Digits are 32 * (bytes / 16 + 1): 15 bytes fill one block with padding and give 32, while 16
    // and 18 bytes need a second block and give 64.
    struct Case {
        std::string plain;
        size_t hexDigits;
    };
    const Case cases[] = {
        {"", 32},
        {"a", 32},
        {std::string(15, 'a'), 32},
        {std::string(16, 'a'), 64},  // a whole block of padding
        {std::string(17, 'a'), 64},
        {"红包", 32},           // 6 UTF-8 bytes
        {"一二三四五六", 64},   // 18 UTF-8 bytes: the length counts bytes
        {"1700000000000", 32},  // a 13-digit timestamp, as the token carries it
    };
    for (const auto& c : cases) {
        std::string hex = AESUtils::Encrypt(c.plain, Key);
        EXPECT_EQ(hex.size(), c.hexDigits) << c.plain;
        EXPECT_TRUE(IsLowerHex(hex)) << hex;
    }
}

TEST(AESUtils, DecryptReversesEncryptForEveryKeySize) {
    const std::string texts[] = {"", "hello", "{\"phoneId\": \"u1\", \"ts\": 1}",
                                 "恭喜获得 0.30 元红包！", std::string(16, 'x')};
    // The last key is 5 Chinese characters and one letter: 16 UTF-8 bytes, so AES-128.
    const std::string keys[] = {std::string(Key), std::string(24, 'k'), std::string(32, 'k'),
                                "密钥密钥密k"};
    for (const auto& key : keys) {
        for (const auto& text : texts) {
            EXPECT_EQ(AESUtils::Decrypt(AESUtils::Encrypt(text, key), key), text)
                << key.size() << " " << text;
        }
    }
}

TEST(AESUtils, DecryptAcceptsSpacedAndUpperCaseDigits) {
    std::string hex = AESUtils::Encrypt("水果 merge", Key);
    std::string spacedUpper;
    for (size_t i = 0; i < hex.size(); i += 2) {
        spacedUpper += " ";
        spacedUpper += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
        spacedUpper += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i + 1])));
    }
    spacedUpper += "  ";
    EXPECT_EQ(AESUtils::Decrypt(spacedUpper, Key), "水果 merge");
}

TEST(AESUtils, EqualPlaintextBlocksGiveEqualCipherBlocks) {
    std::string block = "0123456789ABCDEF";
    std::string hex = AESUtils::Encrypt(block + block + "tail", Key);
    // Two blocks of 16 and the 4 bytes of tail pad to 48 bytes, or 96 digits. The test stops here
    // on any other size, as substr throws when it starts past the end.
    ASSERT_EQ(hex.size(), 96u);
    EXPECT_EQ(hex.substr(0, 32), hex.substr(32, 32));
    EXPECT_NE(hex.substr(0, 32), hex.substr(64, 32));
    // The same block alone starts the same way: no chaining, no initialisation vector.
    EXPECT_EQ(AESUtils::Encrypt(block, Key).substr(0, 32), hex.substr(0, 32));
}

TEST(AESUtils, HexConversionBothWays) {
    Bytes bytes = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
    EXPECT_EQ(AESUtils::ConvertByteToHexString(bytes), "000fa0ff5c");
    EXPECT_EQ(AESUtils::ConvertByteToHexString({}), "");
    EXPECT_EQ(AESUtils::ConvertHexStringToBytes("00 0F a0FF 5c"), bytes);
    EXPECT_EQ(AESUtils::ConvertHexStringToBytes(""), Bytes{});
    EXPECT_EQ(AESUtils::ConvertHexStringToBytes("   "), Bytes{});
}

TEST(AESUtils, EachFailureHasItsOwnType) {
    try {
        AESUtils::ConvertHexStringToBytes("abc");
        FAIL() << "odd digit count accepted";
    } catch (const HexLengthError& e) {
        EXPECT_STREQ(e.what(), "参数长度不正确,必须是偶数位。");
    }
    // Spaces do not count as digits.
    EXPECT_THROW(AESUtils::ConvertHexStringToBytes("a b c"), HexLengthError);
    // Characters are counted, not bytes: one two-byte character is an odd count.
    EXPECT_THROW(AESUtils::ConvertHexStringToBytes("é"), HexLengthError);
    // Each of these holds an even number of characters, so the count passes and the digit check
    // must refuse it. A tab or line break is not skipped the way a space is.
    for (const char* bad : {"zz", "0g", "0x", "+1", "\t0", "0\n", "é0"}) {
        EXPECT_THROW(AESUtils::ConvertHexStringToBytes(bad), HexFormatError) << bad;
    }

    std::string good = AESUtils::Encrypt("hello", Key);
    // Thirty digits are 15 bytes, less than a block, and no text encrypts to nothing, so this and
    // the empty text are both refused.
    EXPECT_THROW(AESUtils::Decrypt(good.substr(0, 30), Key), CryptographicError);
    EXPECT_THROW(AESUtils::Decrypt("", Key), CryptographicError);
    EXPECT_THROW(AESUtils::Decrypt(good, "fedcba9876543210"), CryptographicError);
    // Three characters, none of them a hex digit: the count is judged first.
    EXPECT_THROW(AESUtils::Decrypt("xyz", Key), HexLengthError);

    // Lengths of 0, 5, 15 and 17 bytes: no short key is filled up and no long one is cut.
    for (const char* badKey : {"", "short", "0123456789abcde", "0123456789abcdef0"}) {
        EXPECT_THROW(AESUtils::Encrypt("x", badKey), KeyLengthError) << badKey;
        EXPECT_THROW(AESUtils::Decrypt(good, badKey), KeyLengthError) << badKey;
    }
    // 16 characters but 18 UTF-8 bytes.
    EXPECT_THROW(AESUtils::Encrypt("x", "密0123456789abcd"), KeyLengthError);
    // The key is set up before the cipher text is read.
    EXPECT_THROW(AESUtils::Decrypt("xyz", "short"), KeyLengthError);
}

}  // namespace
}  // namespace pomora
