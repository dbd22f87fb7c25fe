/*
 * Feeds SHA-1 and MD5 inputs to THash in 4099-byte pieces and compares the lowercase hex result
 * with known digests. It then hashes the same input again on the same object to show that FinalHex
 * starts a fresh hash. SHA-1 inputs also go through the one-call xCalcSHA1.
 */
#include "platform/crypto/Hash.h"

#include <gtest/gtest.h>

#include <string>

TEST(Hash, KnownDigestsWholeAndInPieces)
{
    struct Case {
        THashAlgo Algo;
        std::string In, Out;
    };
    const std::string million(1000000, 'a');
    const Case cases[] = {
        {THashAlgo::SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {THashAlgo::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {THashAlgo::SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {THashAlgo::SHA1, million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {THashAlgo::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {THashAlgo::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const Case &c : cases) {
        THash h(c.Algo);
        // 4099 is not a multiple of the 64-byte block, so pieces of the million-byte input end at
        // shifting offsets inside blocks; shorter inputs arrive in one piece and the empty one in
        // none.
        for (std::size_t i = 0; i < c.In.size(); i += 4099)
            h.Update(c.In.data() + i, std::min<std::size_t>(4099, c.In.size() - i));
        EXPECT_EQ(h.FinalHex(), c.Out);
        // the hash starts afresh after Final
        h.Update(c.In.data(), c.In.size());
        EXPECT_EQ(h.FinalHex(), c.Out);
        if (c.Algo == THashAlgo::SHA1) {
            const auto d = xCalcSHA1(c.In.data(), c.In.size());
            EXPECT_EQ(BytesToHexLower(d.data(), d.size()), c.Out);
        }
    }
}
