/*
 * Tests TDib decoding of DIB headers, colour tables and pixel bits across bit depths, row orders
 * and compressions, and its refusal of damaged input. It also tests the blits StretchDIBits,
 * SetDIBitsToDevice, StretchBlt and AlphaBlend onto bitmaps from CreateDibBitmap. Test pictures
 * are byte blocks built by Header, Table and Words16 and joined with operator+. DecodeAll saves
 * each one as a dib_decode fuzz seed before decoding it. Results are compared as text from the two
 * Describe overloads, one row at a time, so a failure shows the whole grid.
 */
#include "platform/gdi/Dib.h"

#include "common/EmfBuilder.h"
#include "common/SeedFile.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr TPDFColorRef K = PDFRGB(0, 0, 0);
constexpr TPDFColorRef W = PDFRGB(255, 255, 255);
constexpr TPDFColorRef R = PDFRGB(255, 0, 0);
constexpr TPDFColorRef G = PDFRGB(0, 255, 0);
constexpr TPDFColorRef B = PDFRGB(0, 0, 255);
constexpr TPDFColorRef Navy = PDFRGB(0, 0, 128);
// Pixels a run-length DIB leaves unset (white, but not drawn).
constexpr TPDFColorRef Unset = -1;

// A header of HeaderSize bytes (12: the core header), fields beyond the
// size cut off.
Bytes Header(std::uint32_t HeaderSize, int Width, int Height, int BitCount, std::uint32_t Compression = BI_RGB,
             std::uint32_t ClrUsed = 0, std::initializer_list<std::uint32_t> HeaderMasks = {})
{
    EmfBytes b;
    // The 12-byte core header stores width and height in 16 bits and has no compression,
    // resolution or colour-count fields, so those arguments go unused.
    if (HeaderSize == 12) {
        b.U32(12).U16(std::uint16_t(Width)).U16(std::uint16_t(Height)).U16(1).U16(std::uint16_t(BitCount));
        return b.B;
    }
    b.U32(HeaderSize).I32(Width).I32(Height).U16(1).U16(std::uint16_t(BitCount)).U32(Compression);
    b.U32(0).I32(3780).I32(3780).U32(ClrUsed).U32(0);
    for (std::uint32_t m : HeaderMasks)
        b.U32(m);
    // Masks are appended after the 40 bytes, and resize then pads with zeros or cuts to
    // HeaderSize: Header(52, ...) with three masks is exactly 40 + 12 bytes, while Header(16, ...)
    // keeps only size, width, height, planes and bit count.
    b.B.resize(HeaderSize, 0);
    return b.B;
}

Bytes Resized(Bytes Info, std::uint32_t HeaderSize)
{
    // Only the low byte of the size field is rewritten, so this serves sizes below 256 and leaves
    // the rest of the header as built.
    Info[0] = std::uint8_t(HeaderSize);
    return Info;
}

Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// RGBQUAD colour table.
Bytes Table(std::initializer_list<TPDFColorRef> Colors)
{
    Bytes t;
    for (TPDFColorRef c : Colors)
        t.insert(t.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0});
    return t;
}

Bytes Words16(std::initializer_list<std::uint16_t> Ws)
{
    EmfBytes b;
    for (auto w : Ws)
        b.U16(w);
    return b.B;
}

Bytes Png(int Width, int Height, const Bytes &Rgba)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(Width);
    img.height = png_uint_32(Height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer the call only reports the size it needs; the second call writes into a
    // buffer that large, and resize trims to what was written. Row stride 0 lets libpng use Width
    // * 4 bytes per row.
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, Rgba.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, Rgba.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Info holds the header block (header, masks and colour table), Bits the pixel data, and Usage the
// colour usage handed to TDib.
struct Picture {
    Bytes Info, Bits;
    std::uint32_t Usage = DIB_RGB_COLORS;
};

// The fuzz target's input: header block size, colour usage, a selector,
// the header block and the bits.
void SaveDibSeed(const Bytes &Info, const Bytes &Bits, std::uint32_t Usage)
{
    EmfBytes b;
    // The selector byte is the low byte of the header block size plus the bits size.
    b.U32(std::uint32_t(Info.size())).U8(std::uint8_t(Usage)).U8(std::uint8_t(Info.size() + Bits.size()));
    b.Bytes(Info).Bytes(Bits);
    SaveSeedFile("dib_decode", b.B);
}

TDibPixels DecodeAll(const Picture &P)
{
    SaveDibSeed(P.Info, P.Bits, P.Usage);
    return TDib(P.Info.data(), P.Info.size(), P.Bits.data(), P.Bits.size(), P.Usage).Decode();
}

std::string Describe(const TDibPixels &Px)
{
    std::string s;
    char buf[16];
    for (int y = 0; y < Px.Bitmap.GetHeight(); ++y) {
        for (int x = 0; x < Px.Bitmap.GetWidth(); ++x) {
            // IsSet separates pixels the decoder wrote from those it left alone, which print as
            // dashes; rows run from y 0, the top, downwards.
            if (!Px.IsSet(x, y))
                s += " ------";
            else {
                std::snprintf(buf, sizeof buf, " %06X", unsigned(Px.Bitmap.GetPixel(x, y)));
                s += buf;
            }
        }
        s += " /";
    }
    return s;
}

std::string Describe(int Width, const std::vector<TPDFColorRef> &Expected)
{
    std::string s;
    char buf[16];
    for (std::size_t i = 0; i < Expected.size(); ++i) {
        if (Expected[i] == Unset)
            s += " ------";
        else {
            std::snprintf(buf, sizeof buf, " %06X", unsigned(Expected[i]));
            s += buf;
        }
        // A row closes after every Width entries, e.g. Width 3 and six colours give two rows.
        if ((i + 1) % std::size_t(Width) == 0)
            s += " /";
    }
    return s;
}

// Rows are padded to four bytes. In the first case the stored row 0xA0 holds pixels 1 0 1, W K W,
// and comes first as the bottom row, while 0x60 gives the top row K W W.
TEST(Dib, DecodesEveryFormatAndRowOrder)
{
    struct Case {
        const char *Name;
        Picture P;
        int Width;
        std::vector<TPDFColorRef> Expected; // top row first
    } cases[] = {
        {"1 bit, bottom-up",
         {Header(40, 3, 2, 1) + Table({K, W}), {0xA0, 0, 0, 0, 0x60, 0, 0, 0}},
         3,
         {K, W, W, W, K, W}},
        {"1 bit, core header with RGB triples",
         {Header(12, 3, 2, 1) + Bytes{0, 0, 255, 255, 0, 0}, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}},
         3,
         {R, B, B, B, R, B}},
        {"2 bit, short OS/2 header",
         {Header(16, 4, 1, 2) + Bytes{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0},
          {0b00011011, 0, 0, 0}},
         4,
         {R, G, B, W}},
        {"4 bit, top-down, short table: index past it is black",
         {Header(40, 3, -2, 4, BI_RGB, 3) + Table({R, G, B}), {0x01, 0x20, 0, 0, 0x21, 0x50, 0, 0}},
         3,
         {R, G, B, B, G, K}},
        {"8 bit, palette indices",
         {Header(40, 3, 2, 8, BI_RGB, 3) + Words16({13, 19, 4}), {0, 1, 2, 0, 2, 2, 0, 0}, DIB_PAL_COLORS},
         3,
         {Navy, Navy, R, R, W, Navy}},
        {"16 bit, 5-5-5",
         {Header(40, 3, 2, 16), Words16({0x7FFF, 0, 0x4210, 0, 0x7C00, 0x03E0, 0x001F, 0})},
         3,
         {R, G, B, W, K, PDFRGB(131, 131, 131)}},
        {"16 bit, 5-6-5 bit fields behind the header",
         {Header(40, 2, -1, 16, BI_BITFIELDS) + EmfBytes{0xF800, 0x07E0, 0x001F}.B, Words16({0xF800, 0x07E0})},
         2,
         {R, G}},
        {"24 bit, bottom-up",
         {Header(40, 2, 2, 24), {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}},
         2,
         {R, G, W, K}},
        {"24 bit, top-down",
         {Header(40, 2, -2, 24), {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}},
         2,
         {W, K, R, G}},
        {"32 bit, fourth byte ignored for colour",
         {Header(40, 2, 1, 32), {0, 0, 255, 0, 255, 0, 0, 77}},
         2,
         {R, B}},
        {"32 bit, bit fields in a version 5 header",
         {Header(124, 2, 1, 32, BI_BITFIELDS, 0, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}),
          {255, 0, 0, 0, 0, 128, 0, 0}},
         2,
         {R, PDFRGB(0, 128, 0)}},
        {"16 bit, 4-4-4 bit fields in a version 3 header",
         {Header(56, 2, 1, 16, BI_BITFIELDS, 0, {0x0F00, 0x00F0, 0x000F, 0xF000}), Words16({0xF00F, 0x00F0})},
         2,
         {B, G}},
    };
    // In the 4-bit case index 5 lies past the three-entry table and decodes as black. In the
    // DIB_PAL_COLORS case the words 13, 19 and 4 resolve to red, white and navy, as the bottom row
    // 0 1 2 shows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The 5-5-5 grey 0x4210 holds 16 in each five-bit field and decodes to 131 per channel.
        // Under bit fields each mask picks its channel, e.g. 0xF00F with the 4-4-4 masks sets only
        // blue.
        const TDibPixels px = DecodeAll(c.P);
        EXPECT_EQ(Describe(px), Describe(c.Width, c.Expected));
        EXPECT_TRUE(px.Set.empty());
    }
}

TEST(Dib, AlphaOfThirtyTwoBitPixels)
{
    // Every picture has the pixel bytes 1, 2, 3, 200. The fourth byte is kept as alpha with BI_RGB
    // or an alpha mask, while three masks without one, or 24-bit input, give an opaque 255.
    const Picture plain{Header(40, 1, 1, 32), {1, 2, 3, 200}};
    const Picture masked{Header(108, 1, 1, 32, BI_BITFIELDS, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), {1, 2, 3, 200}};
    const Picture noAlphaMask{Header(52, 1, 1, 32, BI_BITFIELDS, 0, {0xFF0000, 0xFF00, 0xFF}), {1, 2, 3, 200}};
    const Picture rgb{Header(40, 1, 1, 24), {1, 2, 3, 0}};
    struct Case {
        const char *Name;
        const Picture &P;
        int Alpha;
    } cases[] = {{"BI_RGB", plain, 200}, {"alpha mask", masked, 200}, {"no alpha mask", noAlphaMask, 255},
                 {"24 bit", rgb, 255}};
    for (const Case &c : cases)
        EXPECT_EQ(DecodeAll(c.P).Bitmap.ScanLine(0)[3], c.Alpha) << c.Name;
}

TEST(Dib, RunLengthData)
{
    const Bytes table = Table({R, G, B, W});
    struct Case {
        const char *Name;
        Picture P;
        int Width;
        std::vector<TPDFColorRef> Expected;
    } cases[] = {
        {"RLE8: run, end of line, delta, absolute run, end",
         {Header(40, 4, 3, 8, BI_RLE8, 4) + table, {3, 0, 0, 0, 0, 2, 1, 1, 0, 3, 1, 2, 3, 0, 0, 1}},
         4,
         {Unset, G, B, W, Unset, Unset, Unset, Unset, R, R, R, Unset}},
        {"RLE4: alternating run, odd absolute run",
         {Header(40, 5, 2, 4, BI_RLE4, 4) + table, {5, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 1}},
         5,
         {W, R, G, Unset, Unset, G, B, G, B, G}},
        {"RLE8: runs stop at the right edge, rows past the top end the data",
         {Header(40, 4, 2, 8, BI_RLE8, 4) + table,
          {255, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 5, 4, 2}},
         4,
         {R, R, R, R, G, G, G, G}},
        {"RLE8: data ending in the middle of a pair or an absolute run",
         {Header(40, 3, 1, 8, BI_RLE8, 4) + table, {1, 2, 0, 5, 1, 1}},
         3,
         {B, Unset, Unset}},
        {"RLE8: delta past the right edge, then a run",
         {Header(40, 3, 2, 8, BI_RLE8, 4) + table, {0, 2, 200, 0, 2, 3, 0, 0, 1, 1}},
         3,
         {G, Unset, Unset, Unset, Unset, Unset}},
    };
    // First case traced: 3 0 draws three reds in the bottom row, 0 0 ends the line, and 0 2 1 1
    // moves one right and one up to row 2. Next, 0 3 1 2 3 writes G B W plus a pad byte that keeps
    // the run word-aligned, and 0 1 ends the picture.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // RLE4: 5 0x12 alternates the two nibbles as G B G B G, and the absolute run 0 3 0x30 0x10
        // gives W R G, with its fourth nibble unused.
        const TDibPixels px = DecodeAll(c.P);
        // Third case: 255 greens fill only the four bottom pixels, the absolute run of six keeps
        // four reds, and the second end of line reaches row 2, past the top, so nothing after it
        // draws. Fourth: an absolute run of 5 finds two bytes and draws none. Fifth: a delta of
        // 200 leaves the row, dropping the white run.
        EXPECT_EQ(Describe(px), Describe(c.Width, c.Expected));
    }
}

TEST(Dib, PngBitsComposedOntoWhite)
{
    // The red pixel is opaque and the black one fully transparent, so after composing onto white
    // the second pixel reads white.
    const Bytes png = Png(2, 1, {255, 0, 0, 255, 0, 0, 0, 0});
    const TDibPixels px = DecodeAll({Header(40, 2, 1, 0, BI_PNG), png});
    EXPECT_EQ(Describe(px), Describe(2, {R, W}));

    // JPEG bits are left to their own reader.
    const Bytes jpegMark = {0xFF, 0xD8, 0xFF, 0xD9};
    const TDib jpeg(Header(40, 2, 1, 0, BI_JPEG).data(), 40, jpegMark.data(), jpegMark.size(), DIB_RGB_COLORS);
    EXPECT_TRUE(jpeg.IsJpeg());
    EXPECT_EQ(jpeg.BitsSize(), 4u);
    EXPECT_THROW(jpeg.Decode(), EPDFError);
}

TEST(Dib, RefusesDamagedPictures)
{
    // 64 zero bytes cover the bits of a 1 x 1 picture at any listed depth, so such cases fail on
    // their header, table or masks.
    const Bytes bits(64, 0);
    const Bytes twoColors = Table({K, W});
    struct Case {
        const char *Name;
        Bytes Info;
        Bytes Bits;
        std::size_t InfoSize = 0; // 0: the whole header block
        std::uint32_t Usage = DIB_RGB_COLORS;
    } cases[] = {
        {"no header", {}, bits},
        {"header size 11", Resized(Header(40, 1, 1, 24), 11), bits},
        {"header size 13", Bytes{13, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 0}, bits},
        {"header size 125", Header(125, 1, 1, 24), bits},
        {"header larger than its block", Header(40, 1, 1, 24), bits, 39},
        {"width 0", Header(40, 0, 1, 24), bits},
        {"height 0", Header(40, 1, 0, 24), bits},
        {"negative width", Header(40, -4, 1, 24), bits},
        {"100000 x 100000", Header(40, 100000, 100000, 1) + twoColors, bits},
        {"32769 wide", Header(40, 32769, 1, 24), bits},
        {"most negative height", Header(40, 1, INT32_MIN, 24), bits},
        {"bit count 3", Header(40, 1, 1, 3), bits},
        {"bit count 0 uncompressed", Header(40, 1, 1, 0), bits},
        {"RLE8 at 4 bits", Header(40, 1, 1, 4, BI_RLE8) + Table({K, W}), bits},
        {"top-down RLE8", Header(40, 1, -1, 8, BI_RLE8, 2) + twoColors, bits},
        {"bit fields at 24 bits", Header(52, 1, 1, 24, BI_BITFIELDS, 0, {0xFF, 0xFF00, 0xFF0000}), bits},
        {"bit fields not contiguous", Header(52, 1, 1, 32, BI_BITFIELDS, 0, {0xF0F, 0xF000, 0xFF0000}), bits},
        {"bit fields missing behind the header", Header(40, 1, 1, 16, BI_BITFIELDS) + Bytes(8, 0), bits},
        {"OS/2 Huffman", Header(64, 1, 1, 1, 3) + twoColors, bits},
        {"unknown compression", Header(40, 1, 1, 24, 7), bits},
        {"colour table past the block", Header(40, 1, 1, 8, BI_RGB, 3) + twoColors, bits},
        {"table of 256 colours missing", Header(40, 1, 1, 8) + twoColors, bits},
        {"palette indices past the block", Header(40, 1, 1, 1) + Bytes{0, 0, 1}, bits, 0, DIB_PAL_COLORS},
        {"colour usage 2", Header(40, 1, 1, 1) + twoColors, bits, 0, 2},
        {"bits one byte short", Header(40, 3, 2, 24), Bytes(23, 0)},
        {"no bits", Header(40, 3, 2, 24), {}},
        {"16385 x 16385 run-length data (memory)", Header(40, 16385, 16385, 8, BI_RLE8) + Bytes(1024, 0),
         {0, 1}},
        {"damaged PNG", Header(40, 2, 1, 0, BI_PNG), {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}},
    };
    // Header sizes 12, 16, 40, 52, 56, 108 and 124 decode elsewhere in this file; 11, 13 and 125
    // are refused here. Bits one byte short: three 24-bit pixels take 9 bytes padded to 12, so two
    // rows need 24 and 23 fail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SaveDibSeed(c.Info, c.Bits, c.Usage);
        // Construction and Decode both sit inside the block, so the refusal may come from either.
        EXPECT_THROW(
            {
                const TDib dib(c.Info.data(), c.InfoSize ? c.InfoSize : c.Info.size(), c.Bits.data(), c.Bits.size(),
                               c.Usage);
                dib.Decode();
            },
            EPDFError);
    }
}

TEST(Dib, ScanLineRange)
{
    // Four stored rows (bottom first) of 1 x 4, 24 bit; the bits hold rows 1 and 2.
    const Bytes info = Header(40, 1, 4, 24);
    const Bytes bits = {0, 0, 255, 0, 0, 255, 0, 0};
    const TDib dib(info.data(), info.size(), bits.data(), bits.size(), DIB_RGB_COLORS);
    // The two stored rows go to rows 1 and 2, counted from the bottom: the first four bytes, red,
    // to row 1 and green to row 2, leaving rows 0 and 3 unset.
    EXPECT_EQ(Describe(dib.Decode(1, 2)), Describe(1, {Unset, G, R, Unset}));
    EXPECT_THROW(dib.Decode(1, 3), EPDFError); // three rows in the bits claimed
    // Starting at row 3, the top, the single row asked for takes the first bytes, red.
    EXPECT_EQ(Describe(dib.Decode(3, 1)), Describe(1, {R, Unset, Unset, Unset}));
    // A start past the four rows sets nothing and does not throw.
    EXPECT_EQ(Describe(dib.Decode(9, 1)), Describe(1, {Unset, Unset, Unset, Unset}));
}

// Blits into 24-bit targets; the picture is a 2 x 2 DIB: red, green on top,
// blue, white below.
struct Blits : ::testing::Test {
    Bytes BottomUp = Header(40, 2, 2, 24) + Bytes{};
    Bytes BottomUpBits = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    Bytes TopDown = Header(40, 2, -2, 24);
    Bytes TopDownBits = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    // Up and Down are declared after the byte blocks they point into, so those blocks are built
    // first.
    TDib Up{BottomUp.data(), BottomUp.size(), BottomUpBits.data(), BottomUpBits.size(), DIB_RGB_COLORS};
    TDib Down{TopDown.data(), TopDown.size(), TopDownBits.data(), TopDownBits.size(), DIB_RGB_COLORS};

    static std::string Pixels(const TPDFBitmap &Bmp)
    {
        TDibPixels px;
        // Going through To24Bit lets 1-bit and 32-bit targets print the same colour text as 24-bit
        // ones.
        px.Bitmap = Bmp.To24Bit();
        return Describe(px);
    }
};

TEST_F(Blits, StretchDIBits)
{
    constexpr TPDFColorRef C = PDFRGB(0, 255, 255), M = PDFRGB(255, 0, 255), Y = PDFRGB(255, 255, 0);
    struct Case {
        const char *Name;
        int W, H; // target size
        int Dest[4], Src[4];
        std::uint32_t Rop;
        std::vector<TPDFColorRef> Expected;
    } cases[] = {
        {"whole picture", 2, 2, {0, 0, 2, 2}, {0, 0, 2, 2}, SRCCOPY, {R, G, B, W}},
        {"doubled", 4, 2, {0, 0, 4, 2}, {0, 0, 2, 2}, SRCCOPY, {R, R, G, G, B, B, W, W}},
        {"halved", 1, 1, {0, 0, 1, 1}, {0, 0, 2, 2}, SRCCOPY, {W}},
        {"mirrored by a negative destination width", 2, 2, {2, 0, -2, 2}, {0, 0, 2, 2}, SRCCOPY, {G, R, W, B}},
        {"mirrored by a negative source height", 2, 2, {0, 0, 2, 2}, {0, 2, 2, -2}, SRCCOPY, {B, W, R, G}},
        {"source row 0 is the bottom row", 2, 1, {0, 0, 2, 1}, {0, 0, 2, 1}, SRCCOPY, {B, W}},
        {"source partly outside the picture", 2, 2, {0, 0, 2, 2}, {1, 1, 2, 2}, SRCCOPY, {W, W, G, W}},
        {"destination partly outside the target", 2, 2, {1, 1, 2, 2}, {0, 0, 2, 2}, SRCCOPY, {W, W, W, R}},
        {"NOTSRCCOPY inverts", 2, 2, {0, 0, 2, 2}, {0, 0, 2, 2}, NOTSRCCOPY, {C, M, Y, K}},
        {"BLACKNESS fills", 2, 2, {0, 1, 2, 1}, {0, 0, 2, 2}, BLACKNESS, {W, W, K, K}},
        {"WHITENESS fills", 2, 2, {0, 0, 2, 2}, {0, 0, 2, 2}, WHITENESS, {W, W, W, W}},
        {"SRCPAINT copies", 2, 2, {0, 0, 2, 2}, {0, 0, 2, 2}, SRCPAINT, {R, G, B, W}},
        {"PATINVERT copies", 2, 2, {0, 0, 2, 2}, {0, 0, 2, 2}, PATINVERT, {R, G, B, W}},
        {"zero source width draws nothing", 2, 2, {0, 0, 2, 2}, {0, 0, 0, 2}, SRCCOPY, {W, W, W, W}},
        {"huge destination clipped to the target", 2, 2, {0, 0, 2000000000, 2000000000}, {0, 0, 2, 2}, SRCCOPY,
         {R, R, R, R}},
    };
    // At 1:1 the source's bottom row lands on the destination's bottom row. Where the source
    // rectangle leaves the picture, the target stays white, and a huge destination shows only part
    // of the top-left red pixel. SRCPAINT and PATINVERT act as plain copies here.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const TDib *dib : {&Up, &Down}) {
            TPDFBitmap t = CreateDibBitmap(c.W, c.H, pf24bit);
            int ys = c.Src[1];
            // Top-down pictures count source rows from the top: the same
            // rectangle there is the mirror of the bottom-up one.
            if (dib == &Down)
                ys = 2 - c.Src[1] - c.Src[3];
            StretchDIBits(t, c.Dest[0], c.Dest[1], c.Dest[2], c.Dest[3], c.Src[0], ys, c.Src[2], c.Src[3], *dib,
                          c.Rop);
            EXPECT_EQ(Pixels(t), Describe(c.W, c.Expected)) << (dib == &Up ? "bottom-up" : "top-down");
        }
    }
}

TEST_F(Blits, MonochromeTargetTakesTheNearerOfBlackAndWhite)
{
    const Bytes info = Header(40, 4, 1, 24);
    // Bytes are in blue, green, red order: black, grey 120, grey 140 and yellow. 120 goes to black
    // and 140 to white, so the split lies between them.
    const Bytes bits = {0, 0, 0, 120, 120, 120, 140, 140, 140, 0, 255, 255};
    const TDib dib(info.data(), info.size(), bits.data(), bits.size(), DIB_RGB_COLORS);
    TPDFBitmap t = CreateDibBitmap(4, 1, pf1bit);
    StretchDIBits(t, 0, 0, 4, 1, 0, 0, 4, 1, dib, SRCCOPY);
    EXPECT_EQ(t.GetPixelFormat(), pf1bit);
    EXPECT_EQ(Pixels(t), Describe(4, {K, K, W, W}));
}

TEST_F(Blits, SetDIBitsToDevice)
{
    // Rows 0 and 1 stored (the bottom of a 2 x 4 picture); 3 rows copied
    // from source point (0, 0): the bottom-left corner of the picture.
    const Bytes info = Header(40, 2, 4, 24);
    const Bytes bits = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    const TDib dib(info.data(), info.size(), bits.data(), bits.size(), DIB_RGB_COLORS);
    TPDFBitmap t = CreateDibBitmap(2, 3, pf24bit);
    // Stored row 0 is B W and row 1 is R G; they land on the bottom two target rows, and the top
    // target row, which would come from unstored row 2, stays white.
    EXPECT_EQ(SetDIBitsToDevice(t, 0, 0, 2, 3, 0, 0, 0, 2, dib), 2);
    EXPECT_EQ(Pixels(t), Describe(2, {W, W, R, G, B, W}));

    TPDFBitmap u = CreateDibBitmap(2, 2, pf24bit);
    // A 1 x 1 copy from source (1, 1), the right pixel of stored row 1, puts green at the target's
    // bottom-right.
    EXPECT_EQ(SetDIBitsToDevice(u, 1, 1, 1, 1, 1, 1, 0, 2, dib), 2);
    EXPECT_EQ(Pixels(u), Describe(2, {W, W, W, G}));
    // Claiming 3 rows throws, since the bits hold only two 8-byte rows.
    EXPECT_THROW(SetDIBitsToDevice(u, 0, 0, 2, 2, 0, 0, 0, 3, dib), EPDFError);
}

TEST_F(Blits, StretchBltBetweenBitmaps)
{
    TPDFBitmap src = CreateDibBitmap(2, 1, pf24bit);
    src.SetPixel(0, 0, R);
    src.SetPixel(1, 0, K);
    struct Case {
        std::uint32_t Rop;
        TPDFPixelFormat Format;
        std::vector<TPDFColorRef> Expected;
    } cases[] = {
        {SRCCOPY, pf24bit, {R, R, K, K}},
        {NOTSRCCOPY, pf24bit, {PDFRGB(0, 255, 255), PDFRGB(0, 255, 255), W, W}},
        {BLACKNESS, pf24bit, {K, K, K, K}},
        {NOTSRCCOPY, pf1bit, {W, W, W, W}},
        {SRCCOPY, pf1bit, {K, K, K, K}},
    };
    for (const Case &c : cases) {
        TPDFBitmap t = CreateDibBitmap(4, 1, c.Format);
        // Each source pixel is doubled across the 4 x 1 target. On a 1-bit target red falls to
        // black, while its inverse cyan and the inverse of black both go to white.
        StretchBlt(t, 0, 0, 4, 1, src, 0, 0, 2, 1, c.Rop);
        EXPECT_EQ(Pixels(t), Describe(4, c.Expected)) << std::hex << c.Rop << " " << c.Format;
    }
}

TEST_F(Blits, AlphaBlendOntoWhite)
{
    auto source = [](std::uint8_t B, std::uint8_t G, std::uint8_t R, std::uint8_t A) {
        TPDFBitmap s = CreateDibBitmap(1, 1, pf32bit);
        std::uint8_t *p = s.ScanLine(0);
        p[0] = B, p[1] = G, p[2] = R, p[3] = A;
        return s;
    };
    // Packs the constant alpha into bits 16-23 and the alpha format into bits 24-31, leaving the
    // low two bytes zero.
    auto blend = [](int Constant, int Format) { return std::uint32_t(Constant) << 16 | std::uint32_t(Format) << 24; };
    struct Case {
        const char *Name;
        TPDFBitmap Src;
        std::uint32_t Blend;
        TPDFColorRef Expected;
    } cases[] = {
        {"black at constant alpha 128", source(0, 0, 0, 255), blend(128, 0), PDFRGB(127, 127, 127)},
        {"opaque", source(0, 0, 255, 0), blend(255, 0), R},
        {"transparent", source(0, 0, 255, 255), blend(0, 0), W},
        {"premultiplied half red", source(0, 0, 128, 128), blend(255, AC_SRC_ALPHA), PDFRGB(255, 127, 127)},
        {"premultiplied and constant", source(0, 0, 0, 255), blend(128, AC_SRC_ALPHA), PDFRGB(127, 127, 127)},
        {"alpha 0 but colour: saturates", source(0, 0, 200, 0), blend(255, AC_SRC_ALPHA), W},
    };
    // On white, constant 128 over black gives 255 - 255 * 128 / 255 = 127. Premultiplied red 128
    // at alpha 128 gives 128 + 127 = 255 red and 127 for the rest. Without AC_SRC_ALPHA the
    // pixel's own alpha is ignored, and red 200 at alpha 0 adds to white and clips at 255.
    for (const Case &c : cases) {
        TPDFBitmap t = CreateDibBitmap(2, 1, pf24bit);
        AlphaBlend(t, 0, 0, 2, 1, c.Src, 0, 0, 1, 1, c.Blend);
        EXPECT_EQ(Pixels(t), Describe(2, {c.Expected, c.Expected})) << c.Name;
    }
}

TEST(Dib, CreateDibBitmapLimits)
{
    const TPDFBitmap b = CreateDibBitmap(3, 2, pf24bit);
    EXPECT_EQ(b.GetPixel(2, 1), W);
    EXPECT_EQ(CreateDibBitmap(2, 2, pf1bit).GetPixel(1, 1), W);
    EXPECT_EQ(CreateDibBitmap(1, 1, pf32bit).ScanLine(0)[3], 255);
    // Width 0 is accepted and gives an empty bitmap; 32768 is the widest side that passes.
    EXPECT_EQ(CreateDibBitmap(0, 5, pf24bit).GetWidth(), 0);
    EXPECT_EQ(CreateDibBitmap(32768, 1, pf24bit).GetWidth(), 32768);
    // 16384 x 8192 is refused although each side is within 32768, so the total size is limited as
    // well.
    for (auto size : {std::pair{32769, 1}, std::pair{1, 32769}, std::pair{-1, 1}, std::pair{16384, 8192}})
        EXPECT_THROW(CreateDibBitmap(size.first, size.second, pf24bit), EPDFError) << size.first << " " << size.second;
    EXPECT_THROW(CreateDibBitmap(1, 1, pf8bit), EPDFError);
}

TEST(Dib, DefaultPalette)
{
    EXPECT_EQ(DefaultPaletteEntry(0), (TPDFPaletteEntry{0, 0, 0}));
    EXPECT_EQ(DefaultPaletteEntry(7), (TPDFPaletteEntry{192, 192, 192}));
    EXPECT_EQ(DefaultPaletteEntry(19), (TPDFPaletteEntry{255, 255, 255}));
    EXPECT_EQ(DefaultPaletteEntry(33), DefaultPaletteEntry(13));
}

} // namespace
