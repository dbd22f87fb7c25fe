// BMP file reader. Every size, offset and count is checked against the data.
#include "PDFGraphics.h"

#include <cstring>

namespace {

[[noreturn]] void Invalid() { throw EPDFError("Bitmap image is not valid."); }

std::uint32_t U32(const std::vector<std::uint8_t> &d, std::size_t p)
{
    // Reads a little-endian value; a read past the end of the data throws instead of touching
    // memory outside it.
    if (p + 4 > d.size())
        Invalid();
    return std::uint32_t(d[p]) | std::uint32_t(d[p + 1]) << 8 | std::uint32_t(d[p + 2]) << 16
        | std::uint32_t(d[p + 3]) << 24;
}

std::uint16_t U16(const std::vector<std::uint8_t> &d, std::size_t p)
{
    if (p + 2 > d.size())
        Invalid();
    return std::uint16_t(d[p] | d[p + 1] << 8);
}

// A colour channel of a bit-field pixel.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
    std::uint8_t Get(std::uint32_t v) const
    {
        // A channel without a mask always reads as 0.
        if (!Mask)
            return 0;
        std::uint32_t x = (v & Mask) >> Shift;
        // Channels of 8 bits or more keep their top 8 bits, and narrower ones are scaled to
        // 0..255. Example with 5 bits: 31 gives 255, and 16 gives 16*255/31 = 131.
        if (Bits >= 8)
            return std::uint8_t(x >> (Bits - 8));
        return std::uint8_t(x * 255 / ((1u << Bits) - 1));
    }
};

TChannel Channel(std::uint32_t mask)
{
    TChannel c;
    c.Mask = mask;
    if (!mask)
        return c;
    // Shift counts the zero bits below the mask and Bits counts its run of ones; for example,
    // 0x03E0 gives Shift 5 and Bits 5.
    while (!(mask & 1)) {
        mask >>= 1;
        ++c.Shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++c.Bits;
    }
    if (mask) // not contiguous
        Invalid();
    return c;
}

} // namespace

TPDFBitmap LoadBMP(const std::vector<std::uint8_t> &Data)
{
    const std::size_t size = Data.size();
    // The data must hold the 14-byte file header plus at least the 12-byte core header.
    if (size < 14 + 12 || Data[0] != 'B' || Data[1] != 'M')
        Invalid();
    const std::uint32_t offBits = U32(Data, 10);
    const std::uint32_t headerSize = U32(Data, 14);
    // size is at least 26 here, so size - 14 cannot wrap.
    if (headerSize < 12 || headerSize > size - 14)
        Invalid();
    std::int64_t width, height;
    int bpp;
    std::uint32_t compression = 0, colorsUsed = 0;
    std::size_t paletteEntry;
    if (headerSize == 12) { // OS/2 core header
        // The core header has 16-bit unsigned sizes and 3-byte palette entries; later headers have
        // signed 32-bit sizes and 4-byte entries.
        width = U16(Data, 18);
        height = U16(Data, 20);
        if (U16(Data, 22) != 1)
            Invalid();
        bpp = U16(Data, 24);
        paletteEntry = 3;
    } else {
        if (headerSize < 40)
            Invalid();
        width = std::int32_t(U32(Data, 18));
        height = std::int32_t(U32(Data, 22));
        if (U16(Data, 26) != 1)
            Invalid();
        bpp = U16(Data, 28);
        compression = U32(Data, 30);
        colorsUsed = U32(Data, 46);
        paletteEntry = 4;
    }
    // A negative height means the rows are stored top-down.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    // This range check also catches a height of -2^31, whose negation in 64 bits is 2^31.
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        Invalid();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        Invalid();

    // Bit fields: in the header (version 4 and 5, or 52/56-byte headers) or behind a 40-byte one.
    TChannel red, green, blue;
    std::size_t tableStart = 14 + std::size_t(headerSize);
    if (compression == 3 || compression == 6) { // BI_BITFIELDS, BI_ALPHABITFIELDS
        if (bpp != 16 && bpp != 32)
            Invalid();
        // The masks always start at byte 54, either inside a longer header or just after a 40-byte
        // one. In the second case they move the palette and pixels back by three or four masks (12
        // or 16 bytes). An alpha mask, if present, is not read.
        std::size_t maskPos = 14 + 40;
        if (headerSize == 40)
            tableStart += compression == 6 ? 16 : 12;
        red = Channel(U32(Data, maskPos));
        green = Channel(U32(Data, maskPos + 4));
        blue = Channel(U32(Data, maskPos + 8));
    } else if (compression != 0) // run-length and embedded formats are not supported
        Invalid();
    else if (bpp == 16) {
        red = Channel(0x7C00);
        green = Channel(0x03E0);
        blue = Channel(0x001F);
    } else if (bpp == 32) {
        red = Channel(0xFF0000);
        green = Channel(0x00FF00);
        blue = Channel(0x0000FF);
    }

    std::vector<TPDFPaletteEntry> palette;
    if (bpp <= 8) {
        const std::uint32_t maxColors = 1u << bpp;
        if (colorsUsed > maxColors)
            Invalid();
        // A colorsUsed of 0 means the full table of 2^bpp entries; each entry is stored as blue,
        // green, red.
        const std::uint32_t count = colorsUsed ? colorsUsed : maxColors;
        if (tableStart + std::size_t(count) * paletteEntry > size)
            Invalid();
        palette.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t *p = Data.data() + tableStart + std::size_t(i) * paletteEntry;
            palette[i] = {p[2], p[1], p[0]};
        }
    }

    // Rows are padded to 4 bytes: width 10 at 24 bpp gives (240+31)/32*4 = 32 bytes.
    const std::int64_t stride = ((width * bpp + 31) / 32) * 4;
    if (offBits < tableStart || offBits > size)
        Invalid();
    // Each factor is bounded by the data before they are multiplied.
    if (stride > std::int64_t(size) || height > std::int64_t(size))
        Invalid();
    if (stride * height > std::int64_t(size - offBits))
        Invalid(); // pixels past the end of the file
    // 4-bit pixels are widened to one byte each, so the output-size check counts 8 bits for them.
    const std::int64_t outBpp = bpp <= 1 ? 1 : bpp <= 8 ? 8 : 24;
    if ((width * outBpp + 7) / 8 * height > TPDFBitmap::MaxBytes)
        Invalid();

    const int w = int(width), h = int(height);
    TPDFBitmap bmp(w, h, bpp == 1 ? pf1bit : bpp <= 8 ? pf8bit : pf24bit);
    if (bpp <= 8) {
        bmp.Palette = palette;
        bmp.Palette.resize(bpp == 1 ? 2 : 256); // missing entries black
    }
    for (int y = 0; y < h; ++y) {
        // A bottom-up file stores the last row first.
        const std::uint8_t *src = Data.data() + offBits + std::size_t(topDown ? y : h - 1 - y) * std::size_t(stride);
        std::uint8_t *dst = bmp.ScanLine(y);
        switch (bpp) {
        case 1: std::memcpy(dst, src, bmp.RowBytes()); break;
        case 4:
            for (int x = 0; x < w; ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4);
            break;
        case 8: std::memcpy(dst, src, std::size_t(w)); break;
        case 24: std::memcpy(dst, src, std::size_t(w) * 3); break;
        case 16:
        case 32:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = bpp == 16 ? std::uint32_t(src[2 * x] | src[2 * x + 1] << 8)
                                                  : std::uint32_t(src[4 * x]) | std::uint32_t(src[4 * x + 1]) << 8
                                                        | std::uint32_t(src[4 * x + 2]) << 16
                                                        | std::uint32_t(src[4 * x + 3]) << 24;
                // Output bytes go in blue, green, red order, the same order the 24-bit case copies
                // unchanged from the file.
                dst[3 * x] = blue.Get(v);
                dst[3 * x + 1] = green.Get(v);
                dst[3 * x + 2] = red.Get(v);
            }
            break;
        }
    }
    return bmp;
}
