/*
 * Reads Windows device-independent bitmap headers and pixel data into 32-bit BGRA bitmaps, and
 * draws them or other bitmaps into a TPDFBitmap in the manner of the GDI blit calls. TDib's
 * constructor checks the header and collects the colour masks and colour table. Decode then turns
 * uncompressed, run-length or PNG bits into a TDibPixels whose Set vector, when filled, marks the
 * pixels the data wrote. StretchDIBits, SetDIBitsToDevice, StretchBlt and AlphaBlend each map
 * clipped destination pixels to nearest source pixels through ForEachSample and write them with
 * Store. CheckTarget refuses 8-bit destinations in all four.
 */
#include "platform/gdi/Dib.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every header or data problem in this file is raised through this one function, as an EPDFError
// with the same prefix.
[[noreturn]] void Fail(const std::string &Why) { throw EPDFError("Bitmap not valid: " + Why); }

std::uint32_t Rd32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Rd16(const std::uint8_t *p) { return std::uint16_t(p[0] | p[1] << 8); }

// The 20 fixed colours that DIB_PAL_COLORS indices are resolved against; DefaultPaletteEntry wraps
// the index modulo 20.
const TPDFPaletteEntry kDefaultPalette[20] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // Finds the run of set bits. For example, mask 0x03E0 gives Shift 5 and Bits 5. Any set bit
    // left above the run makes the mask non-contiguous, and it is refused.
    explicit TChannel(std::uint32_t M = 0) : Mask(M)
    {
        if (!M)
            return;
        while (!(M & 1)) {
            M >>= 1;
            ++Shift;
        }
        while (M & 1) {
            M >>= 1;
            ++Bits;
        }
        if (M)
            Fail("colour mask not contiguous");
    }
    std::uint8_t Get(std::uint32_t v) const
    {
        // A zero mask (no such channel) reads as 0.
        if (!Mask)
            return 0;
        const std::uint32_t x = (v & Mask) >> Shift;
        // Channels of 8 bits or more keep their top 8 bits. Narrower channels are scaled so that
        // their maximum maps to 255: a 5-bit 31 gives 255, and 16 gives 16*255/31 = 131.
        if (Bits >= 8)
            return std::uint8_t(x >> (Bits - 8));
        return std::uint8_t(x * 255 / ((1u << Bits) - 1));
    }
};

// Pixels are kept as 0xAARRGGBB words while they move.
constexpr std::uint32_t Bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

std::uint32_t EntryBgra(const TPDFPaletteEntry &e) { return Bgra(e.Blue, e.Green, e.Red, 255); }

void Store(TPDFBitmap &B, int x, int y, std::uint32_t c)
{
    std::uint8_t *row = B.ScanLine(y);
    switch (B.GetPixelFormat()) {
    case pf1bit: {
        // The nearer of the two palette colours by luminance.
        auto lum = [](int r, int g, int b) { return 299 * r + 587 * g + 114 * b; };
        const int l = lum(int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255));
        const TPDFPaletteEntry p0 = B.Palette.size() > 0 ? B.Palette[0] : TPDFPaletteEntry{};
        const TPDFPaletteEntry p1 = B.Palette.size() > 1 ? B.Palette[1] : TPDFPaletteEntry{};
        const int d0 = std::abs(l - lum(p0.Red, p0.Green, p0.Blue));
        const int d1 = std::abs(l - lum(p1.Red, p1.Green, p1.Blue));
        B.SetPaletteIndex(x, y, d1 < d0 ? 1 : 0);
        break;
    }
    case pf8bit: break; // refused before drawing starts
    case pf24bit:
        row[x * 3] = std::uint8_t(c);
        row[x * 3 + 1] = std::uint8_t(c >> 8);
        row[x * 3 + 2] = std::uint8_t(c >> 16);
        break;
    case pf32bit: std::memcpy(row + std::size_t(x) * 4, &c, 4); break; // little-endian: B, G, R, A
    }
}

std::uint32_t Load(const TPDFBitmap &B, int x, int y)
{
    // 32-bit bitmaps are read directly so that they keep their alpha.
    if (B.GetPixelFormat() == pf32bit) {
        const std::uint8_t *p = B.ScanLine(y) + std::size_t(x) * 4;
        return Bgra(p[0], p[1], p[2], p[3]);
    }
    const TPDFColorRef c = B.GetPixel(x, y);
    // GetPixel's colour holds red in the low byte and blue in bits 16..23. It is swapped into
    // 0xAARRGGBB here and made opaque.
    return Bgra(std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 255);
}

void CheckTarget(const TPDFBitmap &B)
{
    if (B.GetPixelFormat() == pf8bit)
        throw EPDFError("Cannot draw into an 8-bit bitmap");
}

// The pixels of the destination rectangle that lie inside Dest, each with the
// source pixel (nearest sample) it takes; mirrored where the signs differ.
template <class Visit>
void ForEachSample(const TPDFBitmap &Dest, int XDest, int YDest, int WDest, int HDest, std::int64_t XSrc,
                   std::int64_t YSrc, int WSrc, int HSrc, Visit &&V)
{
    // A zero extent on either side draws nothing.
    if (WDest == 0 || HDest == 0 || WSrc == 0 || HSrc == 0)
        return;
    // Each axis is flipped only when exactly one of its two extents is negative. When both are
    // negative, both rectangles are only moved.
    const bool mirrorX = (WDest < 0) != (WSrc < 0);
    const bool mirrorY = (HDest < 0) != (HSrc < 0);
    const std::int64_t wd = std::abs(std::int64_t(WDest)), hd = std::abs(std::int64_t(HDest));
    const std::int64_t ws = std::abs(std::int64_t(WSrc)), hs = std::abs(std::int64_t(HSrc));
    // A negative extent counts back from the origin: XDest 10 with WDest -4 covers x 6..9.
    const std::int64_t x0 = WDest < 0 ? std::int64_t(XDest) + WDest : XDest;
    const std::int64_t y0 = HDest < 0 ? std::int64_t(YDest) + HDest : YDest;
    const std::int64_t sx0 = WSrc < 0 ? XSrc + WSrc : XSrc;
    const std::int64_t sy0 = HSrc < 0 ? YSrc + HSrc : YSrc;
    // Clips to the destination bitmap only, so the visitor never sees an out-of-range destination
    // pixel. Source coordinates are not clipped here, so every caller checks them.
    const std::int64_t dxFirst = std::max<std::int64_t>(0, -x0);
    const std::int64_t dxEnd = std::min<std::int64_t>(wd, Dest.GetWidth() - x0);
    const std::int64_t dyFirst = std::max<std::int64_t>(0, -y0);
    const std::int64_t dyEnd = std::min<std::int64_t>(hd, Dest.GetHeight() - y0);
    if (dxFirst >= dxEnd || dyFirst >= dyEnd)
        return;
    // Source columns are worked out once and reused for every row.
    std::vector<std::int64_t> cols(std::size_t(dxEnd - dxFirst));
    for (std::int64_t dx = dxFirst; dx < dxEnd; ++dx) {
        const std::int64_t t = mirrorX ? wd - 1 - dx : dx;
        // Samples at each destination pixel's centre with integer rounding down. With ws 3 and wd
        // 2, dx 0 gives 3/4 = 0 and dx 1 gives 9/4 = 2.
        cols[std::size_t(dx - dxFirst)] = sx0 + (2 * t + 1) * ws / (2 * wd);
    }
    for (std::int64_t dy = dyFirst; dy < dyEnd; ++dy) {
        const std::int64_t t = mirrorY ? hd - 1 - dy : dy;
        const std::int64_t sy = sy0 + (2 * t + 1) * hs / (2 * hd);
        for (std::int64_t dx = dxFirst; dx < dxEnd; ++dx)
            V(int(x0 + dx), int(y0 + dy), cols[std::size_t(dx - dxFirst)], sy);
    }
}

bool FillsOnly(std::uint32_t Rop) { return Rop == BLACKNESS || Rop == WHITENESS; }

std::uint32_t ApplyRop(std::uint32_t Rop, std::uint32_t Src)
{
    // Only NOTSRCCOPY changes the colour: it inverts RGB and keeps alpha. Any other raster
    // operation that reaches here copies the source.
    return Rop == NOTSRCCOPY ? Src ^ 0x00FFFFFFu : Src;
}

void Fill(TPDFBitmap &Dest, int XDest, int YDest, int WDest, int HDest, std::uint32_t Rop)
{
    const std::uint32_t c = Rop == BLACKNESS ? kBlack : kWhite;
    // A 1 x 1 source makes ForEachSample only clip and orient the destination rectangle; the
    // source coordinates it passes are ignored.
    ForEachSample(Dest, XDest, YDest, WDest, HDest, 0, 0, 1, 1,
                  [&](int x, int y, std::int64_t, std::int64_t) { Store(Dest, x, y, c); });
}

// Decodes run-length rows (stored bottom row first) into Out; stops at the
// end of the data, the end-of-bitmap mark or past the top row.
void DecodeRle(const std::uint8_t *d, std::size_t n, bool Rle8, const std::vector<TPDFPaletteEntry> &Colors,
               TDibPixels &Out)
{
    const int w = Out.Bitmap.GetWidth(), h = Out.Bitmap.GetHeight();
    // The data's y counts from the bottom row, so it is flipped here. Pixels that deltas push
    // outside the bitmap are dropped, and indices past the colour table become black.
    auto put = [&](std::int64_t x, std::int64_t y, unsigned idx) {
        if (x < 0 || x >= w || y < 0 || y >= h)
            return;
        const int row = h - 1 - int(y);
        const std::uint32_t c = idx < Colors.size() ? EntryBgra(Colors[idx]) : kBlack;
        std::memcpy(Out.Bitmap.ScanLine(row) + x * 4, &c, 4);
        Out.Set[std::size_t(row) * std::size_t(w) + std::size_t(x)] = 1;
    };
    std::int64_t x = 0, y = 0;
    std::size_t p = 0;
    // Each record is two bytes. A nonzero count repeats one value; a zero count starts an escape
    // chosen by the second byte.
    while (p + 2 <= n && y < h) {
        const unsigned count = d[p], value = d[p + 1];
        p += 2;
        if (count > 0) {
            for (unsigned k = 0; k < count && x < w; ++k, ++x)
                put(x, y, Rle8 ? value : (k & 1) ? value & 15 : value >> 4);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (p + 2 > n)
                break;
            x += d[p];
            y += d[p + 1];
            p += 2;
        } else { // absolute run, padded to a 16-bit boundary
            // An absolute run takes value bytes in RLE8, or value/2 rounded up in RLE4. For
            // example, 5 RLE4 pixels take 3 bytes, and the pointer then moves 4. A run that
            // reaches past the data ends decoding.
            const std::size_t bytes = Rle8 ? value : (value + 1) / 2;
            if (bytes > n - p)
                break;
            for (unsigned k = 0; k < value && x < w; ++k, ++x)
                put(x, y, Rle8 ? d[p + k] : (k & 1) ? d[p + k / 2] & 15 : d[p + k / 2] >> 4);
            p += bytes + (bytes & 1);
        }
    }
}

// PNG bits: composed onto white (the picture is drawn opaque).
void DecodePng(const std::uint8_t *d, std::size_t n, TDibPixels &Out)
{
    // The simplified libpng interface needs the image zeroed and its version set before
    // begin_read.
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, d, n))
        Fail("PNG data damaged");
    // Size limits are checked from the PNG header, before any pixel memory is allocated.
    if (img.width == 0 || img.height == 0 || img.width > std::uint32_t(MaxDibSide)
        || img.height > std::uint32_t(MaxDibSide)
        || std::int64_t(img.width) * std::int64_t(img.height) > MaxDibPixels) {
        png_image_free(&img);
        Fail("PNG picture too large");
    }
    img.format = PNG_FORMAT_BGRA;
    TPDFBitmap b(int(img.width), int(img.height), pf32bit);
    // Passing RowBytes as the row stride lets libpng write straight into the bitmap rows.
    if (!png_image_finish_read(&img, nullptr, b.ScanLine(0), png_int_32(b.RowBytes()), nullptr)) {
        png_image_free(&img);
        Fail("PNG data damaged");
    }
    png_image_free(&img);
    for (int y = 0; y < b.GetHeight(); ++y) {
        std::uint8_t *p = b.ScanLine(y);
        for (int x = 0; x < b.GetWidth(); ++x, p += 4) {
            const unsigned a = p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = std::uint8_t((p[i] * a + 255 * (255 - a) + 127) / 255);
            p[3] = 255;
        }
    }
    Out.Bitmap = std::move(b);
}

} // namespace

// The second modulo keeps negative indices in range: -1 gives 19.
TPDFPaletteEntry DefaultPaletteEntry(int Index) { return kDefaultPalette[((Index % 20) + 20) % 20]; }

TDib::TDib(const std::uint8_t *Info, std::size_t InfoSize, const std::uint8_t *Bits, std::size_t BitsSize,
           std::uint32_t Usage)
    : FBits(Bits), FBitsSize(Bits ? BitsSize : 0)
{
    // The first four bytes give the header size. The size must be 12 or from 16 to 124, and it
    // must fit inside InfoSize.
    if (!Info || InfoSize < 12)
        Fail("header missing");
    const std::uint32_t hs = Rd32(Info);
    if (hs < 12 || (hs > 12 && hs < 16) || hs > 124 || hs > InfoSize)
        Fail("header size " + std::to_string(hs));
    // OS/2 headers (12, 16 to 39 and 64 bytes) give compressions 3 and 4 other meanings.
    const bool core = hs == 12;
    const bool os2 = hs < 40 || hs == 64;
    // Fields that lie past a short header read as zero. A 16-byte OS/2 header therefore has
    // compression 0 and colour count 0.
    auto field = [&](std::size_t off) -> std::uint32_t { return off + 4 <= hs ? Rd32(Info + off) : 0; };
    std::int64_t w, h;
    std::uint32_t clrUsed = 0;
    if (core) {
        // Core headers hold unsigned 16-bit sizes, so a core bitmap is never top-down.
        w = Rd16(Info + 4);
        h = Rd16(Info + 6);
        FBitCount = Rd16(Info + 10);
    } else {
        w = std::int32_t(field(4));
        h = std::int32_t(field(8));
        FBitCount = Rd16(Info + 14);
        FCompression = field(16);
        clrUsed = field(32);
    }
    // A negative height marks rows stored top row first.
    FTopDown = h < 0;
    h = h < 0 ? -h : h;
    if (w <= 0 || h <= 0)
        Fail("empty picture");
    if (w > MaxDibSide || h > MaxDibSide)
        Fail("picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
    FWidth = int(w);
    FHeight = int(h);

    const int bpp = FBitCount;
    switch (FCompression) {
    case BI_RGB:
        if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            Fail("bit count " + std::to_string(bpp));
        break;
    case BI_RLE8:
    case BI_RLE4:
        // Run-length data must match its own bit count and may not be top-down.
        if (bpp != (FCompression == BI_RLE8 ? 8 : 4) || FTopDown)
            Fail("run-length data of bit count " + std::to_string(bpp));
        break;
    case BI_BITFIELDS:
        if (os2 || (bpp != 16 && bpp != 32))
            Fail("bit fields of bit count " + std::to_string(bpp));
        break;
    case BI_JPEG:
    case BI_PNG:
        if (os2)
            Fail("compression " + std::to_string(FCompression));
        // JPEG and PNG bits are kept whole; no masks or colour table are read for them.
        return; // the bits carry their own picture
    default: Fail("compression " + std::to_string(FCompression));
    }

    std::size_t tableStart = hs;
    if (FCompression == BI_BITFIELDS) {
        // Headers of 52 bytes or more carry the RGB masks inside the header, and the alpha mask is
        // read only when the header reaches 56 bytes. A shorter header has three masks right after
        // it, so the colour table starts 12 bytes later.
        if (hs >= 52) {
            for (int i = 0; i < 3; ++i)
                FMasks[i] = field(40 + std::size_t(i) * 4);
            FMasks[3] = field(52);
        } else {
            if (InfoSize - hs < 12)
                Fail("colour masks missing");
            for (int i = 0; i < 3; ++i)
                FMasks[i] = Rd32(Info + hs + std::size_t(i) * 4);
            tableStart += 12;
        }
    } else if (bpp == 16) {
        // Without bit fields, 16-bit pixels are 5-5-5 with no alpha. 32-bit pixels are 8-8-8 with
        // an alpha mask, so FHasAlpha is true for them.
        FMasks[0] = 0x7C00, FMasks[1] = 0x03E0, FMasks[2] = 0x001F;
    } else if (bpp == 32) {
        FMasks[0] = 0xFF0000, FMasks[1] = 0xFF00, FMasks[2] = 0xFF, FMasks[3] = 0xFF000000u;
    }
    for (std::uint32_t m : FMasks)
        TChannel{m}; // refuses masks that are not contiguous
    FHasAlpha = FMasks[3] != 0;

    if (bpp <= 8) {
        if (Usage != DIB_RGB_COLORS && Usage != DIB_PAL_COLORS)
            Fail("colour usage " + std::to_string(Usage));
        // A colour count of zero, or one larger than the bit count allows, means the full table: 8
        // bits give 256 entries.
        const std::uint32_t max = 1u << bpp;
        const std::uint32_t count = clrUsed == 0 || clrUsed > max ? max : clrUsed;
        // DIB_PAL_COLORS entries are 16-bit indices into the default palette. Core headers
        // otherwise use 3-byte blue-green-red triples; other headers use 4-byte entries.
        const std::size_t entry = Usage == DIB_PAL_COLORS ? 2 : core ? 3 : 4;
        if (tableStart > InfoSize || std::size_t(count) * entry > InfoSize - tableStart)
            Fail("colour table past the header block");
        FColors.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t *p = Info + tableStart + std::size_t(i) * entry;
            FColors[i] = Usage == DIB_PAL_COLORS ? DefaultPaletteEntry(Rd16(p)) : TPDFPaletteEntry{p[2], p[1], p[0]};
        }
    }
}

TDibPixels TDib::Decode(int FirstScan, int Scans) const
{
    if (FCompression == BI_JPEG)
        Fail("JPEG bits are decoded by their reader");
    TDibPixels out;
    if (FCompression == BI_PNG) {
        DecodePng(FBits, FBitsSize, out);
        return out;
    }
    // Checked here because the constructor bounds each side only, not their product.
    if (std::int64_t(FWidth) * FHeight > MaxDibPixels)
        Fail("picture too large (" + std::to_string(FWidth) + " x " + std::to_string(FHeight) + ")");
    out.Bitmap = TPDFBitmap(FWidth, FHeight, pf32bit);
    const int w = FWidth, h = FHeight;

    if (FCompression == BI_RLE8 || FCompression == BI_RLE4) {
        // Runs and deltas may skip pixels, so run-length pictures start white and unset; Set then
        // marks the pixels the data wrote. Scan line arguments do not apply to them.
        std::memset(out.Bitmap.ScanLine(0), 0xFF, out.Bitmap.RowBytes() * std::size_t(h));
        out.Set.assign(std::size_t(w) * std::size_t(h), 0);
        DecodeRle(FBits, FBitsSize, FCompression == BI_RLE8, FColors, out);
        return out;
    }

    if (FirstScan < 0)
        Fail("first scan line " + std::to_string(FirstScan));
    // FirstScan counts stored rows. A negative Scans means every row from FirstScan on. With h 10,
    // FirstScan 4 and Scans 20, six lines are decoded.
    const int avail = FirstScan >= h ? 0 : h - FirstScan;
    const int lines = Scans < 0 ? avail : std::min(Scans, avail);
    // Rows are padded to 32 bits: width 5 at 4 bits is 20 bits, stored in 4 bytes.
    const std::size_t stride = (std::size_t(w) * std::size_t(FBitCount) + 31) / 32 * 4;
    // Comparing lines with FBitsSize / stride checks lines * stride against the size without
    // multiplying.
    if (lines > 0 && (!FBits || std::size_t(lines) > FBitsSize / stride))
        Fail("bits too short");
    // Set is filled only when some rows stay undecoded; it stays empty when every row is written.
    if (lines < h) {
        std::memset(out.Bitmap.ScanLine(0), 0xFF, out.Bitmap.RowBytes() * std::size_t(h));
        out.Set.assign(std::size_t(w) * std::size_t(h), 0);
    }
    const TChannel r(FMasks[0]), g(FMasks[1]), b(FMasks[2]), a(FMasks[3]);
    // The table always has 2 to the power min(bits, 8) entries, so every packed index is in range.
    // Entries beyond the colour table are black. For 16 and 32 bits the table is built but not
    // read.
    std::vector<std::uint32_t> colors(std::size_t(1) << std::min(FBitCount, 8), kBlack);
    if (FBitCount <= 8)
        for (std::size_t i = 0; i < FColors.size() && i < colors.size(); ++i)
            colors[i] = EntryBgra(FColors[i]);

    for (int i = 0; i < lines; ++i) {
        const int stored = FirstScan + i;
        // In bottom-up data, stored row 0 is the bottom row, h - 1.
        const int row = FTopDown ? stored : h - 1 - stored;
        const std::uint8_t *s = FBits + std::size_t(i) * stride;
        auto *dst = out.Bitmap.ScanLine(row);
        auto put = [&](int x, std::uint32_t c) { std::memcpy(dst + std::size_t(x) * 4, &c, 4); };
        switch (FBitCount) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int bpp = FBitCount, perByte = 8 / bpp;
            const unsigned mask = (1u << bpp) - 1;
            for (int x = 0; x < w; ++x) {
                // Pixels are packed high bits first. At 4 bits, x 0 uses shift 4 and x 1 uses
                // shift 0; at 1 bit, x 0 uses shift 7.
                const int shift = 8 - bpp * (x % perByte + 1);
                put(x, colors[(s[x / perByte] >> shift) & mask]);
            }
            break;
        }
        case 16:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = Rd16(s + std::size_t(x) * 2);
                put(x, Bgra(b.Get(v), g.Get(v), r.Get(v), FHasAlpha ? a.Get(v) : 255));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                put(x, Bgra(s[x * 3], s[x * 3 + 1], s[x * 3 + 2], 255));
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = Rd32(s + std::size_t(x) * 4);
                put(x, Bgra(b.Get(v), g.Get(v), r.Get(v), FHasAlpha ? a.Get(v) : 255));
            }
            break;
        }
        if (!out.Set.empty())
            std::memset(out.Set.data() + std::size_t(row) * std::size_t(w), 1, std::size_t(w));
    }
    return out;
}

// Every byte is set to 0xFF, which makes 24- and 32-bit pixels opaque white. The size is checked
// against the same limits as decoded pictures.
TPDFBitmap CreateDibBitmap(int Width, int Height, TPDFPixelFormat Format)
{
    if (Width < 0 || Height < 0 || Width > MaxDibSide || Height > MaxDibSide
        || std::int64_t(Width) * Height > MaxDibPixels)
        throw EPDFError("Bitmap size not valid (" + std::to_string(Width) + " x " + std::to_string(Height) + ")");
    if (Format == pf8bit)
        throw EPDFError("Cannot draw into an 8-bit bitmap");
    TPDFBitmap b(Width, Height, Format);
    // A zero width or height leaves nothing to clear, and ScanLine(0) is not called.
    if (b.RowBytes() && Height)
        std::memset(b.ScanLine(0), 0xFF, b.RowBytes() * std::size_t(Height));
    return b;
}

void StretchDIBits(TPDFBitmap &Dest, int XDest, int YDest, int WDest, int HDest, int XSrc, int YSrc, int WSrc,
                   int HSrc, const TDib &Dib, std::uint32_t Rop)
{
    CheckTarget(Dest);
    // BLACKNESS and WHITENESS fill without decoding, and only when the source extent is non-zero.
    if (FillsOnly(Rop)) {
        if (WSrc != 0 && HSrc != 0)
            Fill(Dest, XDest, YDest, WDest, HDest, Rop);
        return;
    }
    // The whole picture is decoded on each call, whatever part is drawn.
    const TDibPixels px = Dib.Decode();
    const int pw = px.Bitmap.GetWidth(), ph = px.Bitmap.GetHeight();
    // Bottom-up DIBs count source rows from the bottom edge.
    const std::int64_t top = Dib.TopDown() ? std::int64_t(YSrc) : std::int64_t(ph) - YSrc - HSrc;
    ForEachSample(Dest, XDest, YDest, WDest, HDest, XSrc, top, WSrc, HSrc,
                  [&](int x, int y, std::int64_t sx, std::int64_t sy) {
                      // Source pixels outside the picture, or never written by run-length data,
                      // leave the destination unchanged.
                      if (sx < 0 || sx >= pw || sy < 0 || sy >= ph || !px.IsSet(int(sx), int(sy)))
                          return;
                      Store(Dest, x, y, ApplyRop(Rop, Load(px.Bitmap, int(sx), int(sy))));
                  });
}

// Draws unscaled: W and H serve as both the source and the destination extents.
int SetDIBitsToDevice(TPDFBitmap &Dest, int XDest, int YDest, int W, int H, int XSrc, int YSrc, int StartScan,
                      int Scans, const TDib &Dib)
{
    CheckTarget(Dest);
    if (W <= 0 || H <= 0 || Scans <= 0)
        return 0;
    const TDibPixels px = Dib.Decode(StartScan, Scans);
    const int pw = px.Bitmap.GetWidth(), ph = px.Bitmap.GetHeight();
    const std::int64_t top = Dib.TopDown() ? std::int64_t(YSrc) : std::int64_t(ph) - YSrc - H;
    ForEachSample(Dest, XDest, YDest, W, H, XSrc, top, W, H, [&](int x, int y, std::int64_t sx, std::int64_t sy) {
        if (sx < 0 || sx >= pw || sy < 0 || sy >= ph || !px.IsSet(int(sx), int(sy)))
            return;
        Store(Dest, x, y, Load(px.Bitmap, int(sx), int(sy)));
    });
    // Returns Scans limited to the rows from StartScan to the picture height: height 10, StartScan
    // 4 and Scans 20 give 6.
    return std::max(0, std::min(Scans, ph - std::max(0, StartScan)));
}

void StretchBlt(TPDFBitmap &Dest, int XDest, int YDest, int WDest, int HDest, const TPDFBitmap &Src, int XSrc,
                int YSrc, int WSrc, int HSrc, std::uint32_t Rop)
{
    CheckTarget(Dest);
    if (FillsOnly(Rop)) {
        if (WSrc != 0 && HSrc != 0)
            Fill(Dest, XDest, YDest, WDest, HDest, Rop);
        return;
    }
    const int sw = Src.GetWidth(), sh = Src.GetHeight();
    // Unlike the DIB calls, source rows here count from the top of Src.
    ForEachSample(Dest, XDest, YDest, WDest, HDest, XSrc, YSrc, WSrc, HSrc,
                  [&](int x, int y, std::int64_t sx, std::int64_t sy) {
                      if (sx < 0 || sx >= sw || sy < 0 || sy >= sh)
                          return;
                      Store(Dest, x, y, ApplyRop(Rop, Load(Src, int(sx), int(sy))));
                  });
}

void AlphaBlend(TPDFBitmap &Dest, int XDest, int YDest, int WDest, int HDest, const TPDFBitmap &Src, int XSrc,
                int YSrc, int WSrc, int HSrc, std::uint32_t Blend)
{
    CheckTarget(Dest);
    // Blend holds the BLENDFUNCTION bytes: the constant alpha is in bits 16..23 and the alpha
    // format in bits 24..31.
    const unsigned constant = (Blend >> 16) & 255;
    const bool perPixel = ((Blend >> 24) & AC_SRC_ALPHA) != 0;
    const int sw = Src.GetWidth(), sh = Src.GetHeight();
    ForEachSample(Dest, XDest, YDest, WDest, HDest, XSrc, YSrc, WSrc, HSrc,
                  [&](int x, int y, std::int64_t sx, std::int64_t sy) {
                      if (sx < 0 || sx >= sw || sy < 0 || sy >= sh)
                          return;
                      const std::uint32_t s = Load(Src, int(sx), int(sy));
                      const std::uint32_t d = Load(Dest, x, y);
                      // Source weight: the constant alpha; with per-pixel alpha
                      // the source is premultiplied and covers by its alpha too.
                      const unsigned a = perPixel ? (s >> 24) * constant / 255 : constant;
                      // The destination keeps its own alpha.
                      std::uint32_t out = d & 0xFF000000u;
                      for (int shift = 0; shift < 24; shift += 8) {
                          const unsigned sc = s >> shift & 255, dc = d >> shift & 255;
                          // Example with constant 255, per-pixel alpha 128, source 100 and
                          // destination 200: (25500 + 200*127 + 127)/255 = 200. The result is
                          // capped at 255.
                          const unsigned v = (sc * constant + dc * (255 - a) + 127) / 255;
                          out |= std::min(255u, v) << shift;
                      }
                      Store(Dest, x, y, out);
                  });
}
