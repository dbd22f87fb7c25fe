/*
 * Tests the BMP reader and the image loaders. MakeBmp builds BMP files byte by byte through the
 * little-endian Put16 and Put32 helpers. Each test hands those bytes to LoadBMP and compares
 * pixels, or damages them and expects EPDFError. The random-damage loops here and for JPEG accept
 * either a load or EPDFError. AddImage is also checked on files written to a temporary folder.
 */
#include "PdfTestUtil.h"

#include "pdf/PDFEngine.h"
#include "pdf/PDFGraphics.h"
#include "pdf/PDFImage.h"
#include "pdf/PDFStream.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Stores the low 16 bits of v at p, low byte first; p + 1 must lie inside s. For example, 0x0102
// becomes the bytes 02 01.
void Put16(std::string &s, std::size_t p, int v)
{
    s[p] = char(v & 255);
    s[p + 1] = char((v >> 8) & 255);
}

// Stores the low 32 bits of v at p, low byte first. A negative height such as -3 ends up as the
// bytes FD FF FF FF.
void Put32(std::string &s, std::size_t p, std::int64_t v)
{
    for (int i = 0; i < 4; ++i)
        s[p + std::size_t(i)] = char((v >> (8 * i)) & 255);
}

// A BMP file with a 40-byte header (or a 12-byte one) and the given pixel rows
// (bottom-up unless topDown), palette entries as blue, green, red.
std::string MakeBmp(int w, int h, int bpp, const std::vector<std::array<std::uint8_t, 3>> &palette,
                    const std::function<std::uint32_t(int, int)> &pixel, bool topDown = false, bool core = false)
{
    const int headerSize = core ? 12 : 40;
    const int entry = core ? 3 : 4;
    // Each row is padded to a multiple of 4 bytes. Five pixels of 24 bits are 120 bits, so (120 +
    // 31) / 32 * 4 = 16 bytes; five pixels of 1 bit give 4 bytes.
    const std::size_t stride = (std::size_t(w) * std::size_t(bpp) + 31) / 32 * 4;
    // The pixels start after the 14-byte file header, the info header and the palette. A 40-byte
    // header with 16 four-byte entries gives 14 + 40 + 64 = 118.
    const std::size_t off = 14 + std::size_t(headerSize) + palette.size() * std::size_t(entry);
    std::string s(off + stride * std::size_t(h), '\0');
    s[0] = 'B';
    s[1] = 'M';
    // Offset 2 holds the total file size and offset 10 holds the pixel offset; offset 14 holds the
    // header size, which tells the reader which header follows.
    Put32(s, 2, std::int64_t(s.size()));
    Put32(s, 10, std::int64_t(off));
    Put32(s, 14, headerSize);
    if (core) {
        // The 12-byte header holds 16-bit width, height, planes and depth, so it cannot express a
        // top-down image.
        Put16(s, 18, w);
        Put16(s, 20, h);
        Put16(s, 22, 1);
        Put16(s, 24, bpp);
    } else {
        Put32(s, 18, w);
        // A negative height marks rows stored top-down.
        Put32(s, 22, topDown ? -h : h);
        Put16(s, 26, 1);
        Put16(s, 28, bpp);
        // Offset 46 is the colour count of the 40-byte header; the patches in
        // MalformedFilesAreRefused change it.
        Put32(s, 46, std::int64_t(palette.size()));
    }
    // Only three bytes are written per entry; in the 40-byte form the fourth byte of each entry
    // stays zero.
    for (std::size_t i = 0; i < palette.size(); ++i)
        for (int c = 0; c < 3; ++c)
            s[14 + std::size_t(headerSize) + i * std::size_t(entry) + std::size_t(c)] = char(palette[i][std::size_t(c)]);
    for (int y = 0; y < h; ++y) {
        // In bottom-up files image row y lies at file row h - 1 - y, so with h = 3 row 0 is stored
        // last.
        const std::size_t row = off + std::size_t(topDown ? y : h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = pixel(x, y);
            const std::size_t bit = std::size_t(x) * std::size_t(bpp);
            // Pixels narrower than a byte are packed from the high bit down. With bpp 4 and x = 1,
            // bit is 4 and the shift is 8 - 4 - 4 = 0, which fills the low nibble. Wider pixels
            // store their low byte first.
            if (bpp < 8)
                s[row + bit / 8] = char(s[row + bit / 8] | char(v << (8 - bpp - bit % 8)));
            else
                for (int b = 0; b < bpp / 8; ++b)
                    s[row + bit / 8 + std::size_t(b)] = char((v >> (8 * b)) & 255);
        }
    }
    return s;
}

std::vector<std::uint8_t> Bytes(const std::string &s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// 5 x 3 pixels: colour = f(x, y)
TPDFColorRef Expected(int x, int y) { return PDFRGB(x * 50, y * 100, 200 - x * 10); }

} // namespace

TEST(PDFBmp, ReadsEveryPixelLayout)
{
    // Index 0 maps to black and index 1 to white, which matches the expected 0 and 0xFFFFFF.
    const std::vector<std::array<std::uint8_t, 3>> grey2 = {{0, 0, 0}, {255, 255, 255}};
    std::vector<std::array<std::uint8_t, 3>> pal16;
    // Entry i holds red 4i, green 8i, blue 16i. Index x + 5y reaches 14, so it fits 16 entries and
    // 4 bits.
    for (int i = 0; i < 16; ++i)
        pal16.push_back({std::uint8_t(i * 16), std::uint8_t(i * 8), std::uint8_t(i * 4)}); // b, g, r
    struct Case {
        const char *Name;
        std::string File;
        std::function<TPDFColorRef(int, int)> Want;
    };
    // Swaps the lowest and third byte of the expected colour so that the little-endian pixel bytes
    // come out in file order.
    auto bgr = [](int x, int y) {
        TPDFColorRef c = Expected(x, y);
        return std::uint32_t((c >> 16) & 255) | std::uint32_t(c & 0xFF00) | std::uint32_t(c & 255) << 16;
    };
    // The two upper 5-bit fields carry x * 3 (at most 12) and y * 7 (at most 14), and the low
    // field is 31. The expected colour scales each field by 255 / 31, so x = 4 gives 12 * 255 / 31
    // = 98.
    auto rgb555 = [](int x, int y) { return std::uint32_t(x * 3) << 10 | std::uint32_t(y * 7) << 5 | 31; };
    const Case cases[] = {
        {"1 bit", MakeBmp(5, 3, 1, grey2, [](int x, int y) { return std::uint32_t((x + y) & 1); }),
         [](int x, int y) { return (x + y) & 1 ? 0xFFFFFF : 0; }},
        {"1 bit core", MakeBmp(5, 3, 1, grey2, [](int x, int y) { return std::uint32_t((x + y) & 1); }, false, true),
         [](int x, int y) { return (x + y) & 1 ? 0xFFFFFF : 0; }},
        {"4 bit", MakeBmp(5, 3, 4, pal16, [](int x, int y) { return std::uint32_t(x + 5 * y); }),
         [](int x, int y) { int i = x + 5 * y; return PDFRGB(i * 4, i * 8, i * 16); }},
        {"8 bit", MakeBmp(5, 3, 8, pal16, [](int x, int y) { return std::uint32_t(x + 5 * y); }),
         [](int x, int y) { int i = x + 5 * y; return PDFRGB(i * 4, i * 8, i * 16); }},
        {"24 bit", MakeBmp(5, 3, 24, {}, bgr), Expected},
        {"24 bit top-down", MakeBmp(5, 3, 24, {}, bgr, true), Expected},
        {"32 bit", MakeBmp(5, 3, 32, {}, bgr), Expected},
        {"16 bit", MakeBmp(5, 3, 16, {}, rgb555),
         [](int x, int y) { return PDFRGB(x * 3 * 255 / 31, y * 7 * 255 / 31, 255); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TPDFBitmap b = LoadBMP(Bytes(c.File));
        ASSERT_EQ(b.GetWidth(), 5);
        ASSERT_EQ(b.GetHeight(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(b.GetPixel(x, y), c.Want(x, y)) << x << "," << y;
    }
}

TEST(PDFBmp, MalformedFilesAreRefused)
{
    // A 7 x 5 picture at 8 bits with two palette entries: a stride of 8, a pixel offset of 14 + 40
    // + 8 = 62 and 102 bytes in all.
    const std::string good = MakeBmp(7, 5, 8, {{1, 2, 3}, {4, 5, 6}}, [](int x, int y) { return std::uint32_t(x + y) & 1; });
    ASSERT_NO_THROW(LoadBMP(Bytes(good)));
    std::vector<std::string> bad;
    // Every proper prefix, from empty to one byte short, must be refused.
    for (std::size_t n = 0; n < good.size(); ++n)
        bad.push_back(good.substr(0, n)); // truncated anywhere
    // Copies the good file and overwrites one header field, using 16 bits when word is set.
    auto patched = [&](std::size_t pos, std::int64_t v, bool word = false) {
        std::string s = good;
        word ? Put16(s, pos, int(v)) : Put32(s, pos, v);
        bad.push_back(s);
    };
    patched(18, 0x7FFFFFFF);          // huge width
    patched(22, 0x7FFFFFFF);          // huge height
    patched(22, -0x80000000LL);       // most negative height
    patched(18, 0);                   // no width
    patched(18, 30000);               // rows past the data
    patched(10, 0x7FFFFFF0);          // pixels past the end
    patched(10, 20);                  // pixels inside the header
    patched(14, 0x7FFFFFFF);          // header past the end
    patched(14, 20);                  // unknown header size
    patched(46, 1000);                // more colours than 8 bits hold
    patched(46, 256);                 // palette past the pixel offset
    patched(30, 1);                   // run-length coded
    patched(28, 7, true);             // no such depth
    patched(26, 2, true);             // planes
    {
        std::string s = good; // 60000 x 60000 pixels of 32 bits announced, a few bytes present
        Put32(s, 18, 60000);
        Put32(s, 22, 60000);
        Put16(s, 28, 32);
        bad.push_back(s);
        Put32(s, 22, -60000);
        bad.push_back(s);
        Put32(s, 18, 0x7FFFFFFF); // row size times height beyond 64 bits
        Put32(s, 22, 0x7FFFFFFF);
        bad.push_back(s);
    }
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(LoadBMP(Bytes(bad[i])), EPDFError) << "case " << i;

    // Random damage: loads or refuses, never crashes.
    std::mt19937 rng(7);
    // The fixed seed makes the damage repeatable. Only the first 60 bytes are hit, which covers
    // the headers and the palette. A load that succeeds must still report a positive width.
    for (int i = 0; i < 3000; ++i) {
        std::string s = good;
        for (int k = 0; k < 3; ++k)
            s[rng() % 60] = char(rng());
        try {
            TPDFBitmap b = LoadBMP(Bytes(s));
            EXPECT_GT(b.GetWidth(), 0);
        } catch (const EPDFError &) {
        }
    }
}

// Images are numbered from 0 in the order they are added. Refused files raise EPDFError and are
// not counted, so the count stays 2.
TEST(PDFBmp, AddImageFromFile)
{
    TempDir dir;
    WriteFile(dir.File("a.bmp"), MakeBmp(2, 2, 24, {}, [](int x, int) { return x ? 0xFF0000u : 0x0000FFu; }));
    WriteFile(dir.File("b.jpg"), [] {
        TPDFBitmap b(4, 4, pf24bit);
        const TPDFJPEGImage j = TPDFJPEGImage::FromBitmap(b, 80);
        return std::string(j.Data().begin(), j.Data().end());
    }());
    WriteFile(dir.File("bad.bmp"), "BM\x10\x00");
    WriteFile(dir.File("bad.jpg"), "not a picture");
    TPDFEngine e;
    TPDFMemoryStream out;
    e.SetStream(&out);
    TPDFImages im(&e);
    EXPECT_EQ(im.AddImage(dir.File("a.bmp"), itcFlate), 0);
    EXPECT_EQ(im.GetImage(0)->GetWidth(), 2);
    EXPECT_EQ(im.AddImage(dir.File("b.jpg"), itcFlate), 1);
    EXPECT_EQ(im.GetImage(1)->GetWidth(), 4);
    EXPECT_THROW(im.AddImage(dir.File("bad.bmp"), itcFlate), EPDFError);
    EXPECT_THROW(im.AddImage(dir.File("bad.jpg"), itcJpeg), EPDFError);
    EXPECT_THROW(im.AddImage(dir.File("missing.bmp"), itcJpeg), EPDFError);
    EXPECT_EQ(im.GetCount(), 2);
}

// The first 300 rounds cut the data to a random shorter length and the rest overwrite four random
// bytes. Each must raise EPDFError or decode to a bitmap of the width the image reports.
TEST(PDFBmp, DamagedJpegIsRefusedOrDecoded)
{
    TPDFBitmap b(40, 30, pf24bit);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            b.SetPixel(x, y, PDFRGB(x * 6, y * 8, 100));
    const std::vector<std::uint8_t> good = TPDFJPEGImage::FromBitmap(b, 80).Data();
    std::mt19937 rng(11);
    for (int i = 0; i < 600; ++i) {
        std::vector<std::uint8_t> d = good;
        if (i < 300)
            d.resize(std::size_t(rng()) % d.size());
        else
            for (int k = 0; k < 4; ++k)
                d[std::size_t(rng()) % d.size()] = std::uint8_t(rng());
        try {
            TPDFJPEGImage j(d);
            const TPDFBitmap out = j.ToBitmap();
            EXPECT_EQ(out.GetWidth(), j.GetWidth());
        } catch (const EPDFError &) {
        }
    }
}
