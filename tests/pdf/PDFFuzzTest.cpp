// Bounded random inputs for the picture readers: every outcome is a picture or
// an EPDFError, never a crash, an out-of-range read or a hang (run under the
// sanitizers in CI).
#include "PdfTestUtil.h"

#include "pdf/PDFEngine.h"
#include "pdf/PDFGraphics.h"
#include "pdf/PDFImage.h"
#include "pdf/PDFStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <jpeglib.h>
#include <random>

namespace {

void Put(std::vector<std::uint8_t> &d, std::size_t p, std::uint32_t v, int n)
{
    for (int i = 0; i < n && p + std::size_t(i) < d.size(); ++i)
        d[p + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A BMP with a random but mostly plausible header: every header size, depth,
// compression and mask form, with sizes and counts near their limits.
std::vector<std::uint8_t> RandomBmp(std::mt19937 &rng)
{
    static const std::uint32_t headers[] = {12, 40, 52, 56, 108, 124};
    static const int depths[] = {1, 4, 8, 16, 24, 32};
    const std::uint32_t header = headers[rng() % 6];
    const int bpp = depths[rng() % 6];
    const int w = int(rng() % 9) + (rng() % 8 == 0 ? -1 : 0) * int(rng() % 3);
    const int h = int(rng() % 9) * (rng() % 3 == 0 ? -1 : 1);
    const std::uint32_t compression = rng() % 4 == 0 ? (rng() % 2 ? 3 : 6) : rng() % 16 == 0 ? rng() % 8 : 0;
    const std::uint32_t colours = rng() % 3 == 0 ? rng() % 300 : 0;
    const std::size_t masks = header == 40 && (compression == 3 || compression == 6) ? 16 : 0;
    const std::size_t palette = bpp <= 8 ? (colours ? colours : 1u << bpp) * (header == 12 ? 3 : 4) : 0;
    const std::size_t stride = (std::size_t(w < 0 ? 0 : w) * std::size_t(bpp) + 31) / 32 * 4;
    std::size_t off = 14 + header + masks + palette;
    std::vector<std::uint8_t> d(off + stride * std::size_t(h < 0 ? -h : h));
    for (auto &b : d)
        b = std::uint8_t(rng());
    d[0] = 'B';
    d[1] = 'M';
    Put(d, 2, std::uint32_t(d.size()), 4);
    if (rng() % 10 == 0)
        off = rng() % (d.size() + 8);
    Put(d, 10, std::uint32_t(off), 4);
    Put(d, 14, header, 4);
    if (header == 12) {
        Put(d, 18, std::uint32_t(w), 2);
        Put(d, 20, std::uint32_t(h), 2);
        Put(d, 22, 1, 2);
        Put(d, 24, std::uint32_t(bpp), 2);
    } else {
        Put(d, 18, std::uint32_t(w), 4);
        Put(d, 22, std::uint32_t(h), 4);
        Put(d, 26, 1, 2);
        Put(d, 28, std::uint32_t(bpp), 2);
        Put(d, 30, compression, 4);
        Put(d, 46, colours, 4);
        static const std::uint32_t maskForms[] = {0, 0xFFFFFFFF, 0x80000000, 1, 0xF800, 0x07E0, 0x001F, 0xFF0000, 0x3FF00000, 0x0F0F};
        for (int i = 0; i < 4; ++i)
            Put(d, 54 + std::size_t(i) * 4, rng() % 2 ? maskForms[rng() % 10] : std::uint32_t(rng()), 4);
    }
    if (rng() % 8 == 0)
        d.resize(rng() % (d.size() + 1)); // cut anywhere
    return d;
}

// A small JPEG of 1, 3 or 4 components, baseline or progressive.
std::vector<std::uint8_t> MakeJpeg(int w, int h, int components, bool progressive, bool adobe)
{
    return EncodeJpeg(w, h, components, progressive, adobe,
                      [](std::size_t i, unsigned row) { return JSAMPLE((i * 37 + row * 11) & 255); });
}

// Adds the picture with every coding that applies; errors are allowed, crashes not.
void AddEveryWay(const TPDFGraphic &g)
{
    TPDFEngine e;
    TPDFMemoryStream out;
    e.SetStream(&out);
    TPDFImages im(&e);
    for (TImageCompressionType t : {itcFlate, itcJpeg, itcCCITT4, itcCCITT32d}) {
        try {
            im.AddImage(g, t);
        } catch (const EPDFError &) {
        }
    }
    try {
        im.AddImageWithTransparency(g, itcFlate, -1);
    } catch (const EPDFError &) {
    }
}

} // namespace

TEST(PDFFuzz, BitmapFilesLoadOrRaise)
{
    std::mt19937 rng(4711);
    const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    int loaded = 0, runs = 0;
    for (; runs < 20000 && std::chrono::steady_clock::now() < stop; ++runs) {
        const std::vector<std::uint8_t> d = RandomBmp(rng);
        try {
            const TPDFBitmap b = LoadBMP(d);
            ASSERT_GT(b.GetWidth(), 0);
            ASSERT_GT(b.GetHeight(), 0);
            for (int y = 0; y < b.GetHeight(); ++y)
                for (int x = 0; x < b.GetWidth(); ++x)
                    (void)b.GetPixel(x, y);
            if (++loaded % 8 == 0)
                AddEveryWay(b);
        } catch (const EPDFError &) {
        }
    }
    EXPECT_GT(loaded, runs / 20) << "the generator should mostly make readable files";
}

TEST(PDFFuzz, JpegDataDecodesOrRaises)
{
    std::vector<std::vector<std::uint8_t>> seeds;
    for (int comps : {1, 3, 4})
        for (bool progressive : {false, true})
            seeds.push_back(MakeJpeg(13, 7, comps, progressive, comps == 4 && progressive));
    std::mt19937 rng(815);
    const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    for (int runs = 0; runs < 5000 && std::chrono::steady_clock::now() < stop; ++runs) {
        std::vector<std::uint8_t> d = seeds[std::size_t(rng()) % seeds.size()];
        const int damage = int(rng() % 4);
        for (int k = 0; k <= damage; ++k) {
            const std::size_t p = std::size_t(rng()) % d.size();
            switch (rng() % 4) {
            case 0: d[p] = std::uint8_t(rng()); break;
            case 1: d[p] ^= std::uint8_t(1u << (rng() % 8)); break;
            case 2: d.resize(std::max<std::size_t>(p, 2)); break;
            default: d.insert(d.begin() + std::ptrdiff_t(p), 0xFF); break;
            }
        }
        try {
            const TPDFJPEGImage j(d);
            if (std::int64_t(j.GetWidth()) * j.GetHeight() > 4096 * 4096)
                continue; // a damaged size field; decoding it would only take long
            const TPDFBitmap b = j.ToBitmap();
            EXPECT_EQ(b.GetWidth(), j.GetWidth());
            if (runs % 8 == 0)
                AddEveryWay(j);
        } catch (const EPDFError &) {
        }
    }
}

TEST(PDFFuzz, HugeProgressiveJpegIsRefusedNotBuffered)
{
    // A tiny progressive file whose frame header claims 18000 x 18000 pixels:
    // decoding would need about 2 GB of coefficient buffers.
    std::vector<std::uint8_t> d = MakeJpeg(16, 16, 3, true, false);
    bool patched = false;
    for (std::size_t i = 0; i + 8 < d.size(); ++i) {
        if (d[i] == 0xFF && d[i + 1] == 0xC2) {
            d[i + 5] = 18000 >> 8, d[i + 6] = 18000 & 0xFF;  // height
            d[i + 7] = 18000 >> 8, d[i + 8] = 18000 & 0xFF;  // width
            patched = true;
            break;
        }
    }
    ASSERT_TRUE(patched);
    const TPDFJPEGImage j(d);
    ASSERT_EQ(j.GetWidth(), 18000);
    EXPECT_THROW(j.ToBitmap(), EPDFError);
}

TEST(PDFFuzz, JpegClaimingHugeOrEndingEarlyIsRefused)
{
    // A few hundred bytes whose baseline frame claims 18000 x 18000 pixels: no
    // bitmap of a gigabyte is made for it.
    std::vector<std::uint8_t> huge = MakeJpeg(16, 16, 3, false, false);
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 18000 >> 8, huge[i + 6] = 18000 & 0xFF;
            huge[i + 7] = 18000 >> 8, huge[i + 8] = 18000 & 0xFF;
            break;
        }
    }
    ASSERT_LT(huge.size(), 1000u);
    const TPDFJPEGImage claims(huge);
    ASSERT_EQ(claims.GetWidth(), 18000);
    EXPECT_THROW(claims.ToBitmap(), EPDFError);

    // A real picture cut in its scan data: libjpeg would fill the rest with grey.
    for (const bool progressive : {false, true}) {
        std::vector<std::uint8_t> cut = MakeJpeg(256, 256, 3, progressive, false);
        const TPDFJPEGImage whole(cut);
        EXPECT_NO_THROW(whole.ToBitmap());
        cut.resize(cut.size() / 2);
        const TPDFJPEGImage half(cut);
        EXPECT_THROW(half.ToBitmap(), EPDFError) << (progressive ? "progressive" : "baseline");
    }
}
