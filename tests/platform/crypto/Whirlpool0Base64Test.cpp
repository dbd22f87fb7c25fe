/*
 * Checks Whirlpool0 digests of three messages and shows that a message fed in two pieces hashes
 * like the whole. It also tests Base64 round trips and lenient decoding. Digests are compared as
 * uppercase hex built by the local hex helper.
 */
#include "platform/crypto/Base64.h"
#include "platform/crypto/Whirlpool0.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex(const TWhirlpool0::Digest &d)
{
    std::string s;
    char b[3];
    for (auto x : d) {
        // The buffer holds two hex digits and the terminator, which fits any byte value, so
        // nothing is cut.
        std::snprintf(b, sizeof b, "%02X", x);
        s += b;
    }
    return s;
}

std::vector<std::uint8_t> bytesOf(const std::string &s)
{
    return {s.begin(), s.end()};
}

}  // namespace

TEST(Whirlpool0, ReferenceDigests)
{
    struct Case {
        std::string message, digest;
    };
    const Case cases[] = {
        {"", "B3E1AB6EAF640A34F784593F2074416ACCD3B8E62C620175FCA0997B1BA2347339AA0D79E754C308209EA36811DFA40C1C32F1A2B9004725D987D3635165D3C8"},
        {"abc", "54EE18B0BBD4DD38A211699F2829793156E5842DF502A2A25995C6C541F28CC050FF57D4AF772DEE7CEDCC4C34C3B8EC06446C6657F2F36C2C06464399879B86"},
        {"The quick brown fox jumps over the lazy dog",
         "4F8F5CB531E3D49A61CF417CD133792CCFA501FD8DA53EE368FED20E5FE0248C3A0B64F98A6533CEE1DA614C3A8DDEC791FF05FEE6D971D57C1348320F4EB42D"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(TWhirlpool0::Hash(c.message.data(), c.message.size())), c.digest) << c.message;
}

TEST(Whirlpool0, PiecesGiveTheDigestOfTheWhole)
{
    // Lengths around the block and the padding boundary (32 bytes before the end).
    std::string m;
    for (int i = 0; i < 300; ++i)
        m += char(i * 7);
    // The first piece is always 3 bytes and the second len - 3; every len listed is above 3, so
    // the subtraction never wraps.
    for (size_t len : {31u, 32u, 33u, 63u, 64u, 65u, 127u, 300u}) {
        TWhirlpool0 h;
        h.Update(m.data(), 3);
        h.Update(m.data() + 3, len - 3);
        EXPECT_EQ(hex(h.Final()), hex(TWhirlpool0::Hash(m.data(), len))) << len;
    }
}

TEST(Base64, EncodeAndDecode)
{
    struct Case {
        std::string plain, coded;
    };
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                          {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const Case &c : cases) {
        EXPECT_EQ(Base64Encode(bytesOf(c.plain)), c.coded);
        EXPECT_EQ(Base64Decode(c.coded), bytesOf(c.plain));
    }
    // Characters outside the alphabet are skipped; "=" ends the text.
    EXPECT_EQ(Base64Decode("Zm9v\r\nYg==Zm9v"), bytesOf("foob"));
    // Spaces and "!" lie outside the alphabet, so only Zm9v is decoded.
    EXPECT_EQ(Base64Decode(" Z m 9 v ! "), bytesOf("foo"));
}
