/*
 * Checks the crypto primitives against fixed expected outputs: MD5 digests in one call and in
 * pieces, RC4 keystreams and its key-length limits, AES in CBC mode together with the IV it leaves
 * behind, and that two random fills differ. Inputs are literals or byte vectors built by the local
 * Hex helper.
 */
#include "platform/crypto/Aes.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/CryptoRandom.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rc4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Turns each pair of hex digits into one byte, e.g. "0aff" gives {0x0A, 0xFF}; a trailing odd
// digit is dropped because the loop needs two characters left.
std::vector<std::uint8_t> Hex(const std::string &h)
{
    std::vector<std::uint8_t> r;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        r.push_back(std::uint8_t(std::stoi(h.substr(i, 2), nullptr, 16)));
    return r;
}
} // namespace

TEST(Crypto, MD5KnownDigests)
{
    struct Case {
        std::string In, Out;
    };
    const Case cases[] = {{"", "D41D8CD98F00B204E9800998ECF8427E"},
                          {"abc", "900150983CD24FB0D6963F7D28E17F72"},
                          {std::string(1000, 'a'), "CABE45DCC9AE5B66BA86600CCA6B8BA8"}};
    for (const Case &c : cases) {
        TMD5Digest d;
        xCalcMD5(c.In.data(), c.In.size(), d);
        EXPECT_EQ(DigestToStr(d), c.Out);
        // the same in pieces through one context, used twice
        TMD5Context ctx;
        // The second round reuses the context after MD5Final, so MD5Init has to reset it
        // completely.
        for (int round = 0; round < 2; ++round) {
            MD5Init(ctx);
            // Seven-byte pieces make the 1000-byte input cross 64-byte block edges mid-piece; the
            // last piece takes the rest, 1000 = 142 * 7 + 6, and the empty input makes no Update
            // call at all.
            for (std::size_t i = 0; i < c.In.size(); i += 7)
                MD5Update(ctx, c.In.data() + i, std::min<std::size_t>(7, c.In.size() - i));
            TMD5Digest e;
            MD5Final(ctx, e);
            EXPECT_EQ(DigestToStr(e), c.Out);
        }
    }
}

TEST(Crypto, RC4KnownStreamsAlsoForShortKeys)
{
    struct Case {
        std::string Key, Plain, Cipher;
    };
    const Case cases[] = {{"Key", "Plaintext", "BBF316E8D940AF0AD3"},
                          {"Wiki", "pedia", "1021BF0420"},
                          {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"}};
    for (const Case &c : cases) {
        TRC4State st;
        RC4Init(st, c.Key.data(), int(c.Key.size()));
        std::string out(c.Plain.size(), '\0');
        RC4Crypt(st, c.Plain.data(), out.data(), out.size());
        // Bytes are compared rather than text so the expectation can be written in hex; the key is
        // printed on failure.
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), Hex(c.Cipher)) << c.Key;
    }
    TRC4State st;
    std::uint8_t key[257] = {};
    // Lengths 0 and 257 are refused while 1 and 256 pass, which pins the accepted range at both
    // ends.
    EXPECT_THROW(RC4Init(st, key, 0), ECryptoError);
    try {
        RC4Init(st, key, 257);
        FAIL();
    } catch (const ECryptoError &e) {
        EXPECT_STREQ(e.what(), "RC4: Invalid key length");
    }
    EXPECT_NO_THROW(RC4Init(st, key, 256));
    EXPECT_NO_THROW(RC4Init(st, key, 1));
}

TEST(Crypto, AESCBCMatchesTheStandardVectorAndChainsTheIV)
{
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    auto iv = Hex("000102030405060708090a0b0c0d0e0f");
    const auto plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    std::vector<std::uint8_t> out(plain.size());
    TAESContext ctx;
    aes_set_key(ctx, key.data());
    // Encrypts two 16-byte blocks; afterwards the IV must equal the last ciphertext block, ready
    // to chain a following call.
    aes_cbc_encrypt(ctx, iv.data(), plain.data(), plain.size(), out.data());
    EXPECT_EQ(out, Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"));
    EXPECT_EQ(iv, Hex("5086cb9b507219ee95db113a917678b2"));
    std::uint8_t odd[15] = {};
    // Fifteen bytes are not a whole number of 16-byte blocks, so the call must throw.
    EXPECT_THROW(aes_cbc_encrypt(ctx, iv.data(), odd, sizeof odd, odd), ECryptoError);
}

TEST(Crypto, RandomBytesDiffer)
{
    std::uint8_t a[16] = {}, b[16] = {};
    RandomBytes(a, 16);
    RandomBytes(b, 16);
    EXPECT_NE(std::string(a, a + 16), std::string(b, b + 16));
}
