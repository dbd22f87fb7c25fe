/*
 * Implements the packed, top-down pixel buffer of TPDFBitmap. The constructor sizes and zeroes the
 * rows and installs a default palette. Every accessor finds its byte through ScanLine and the
 * format's layout: palette formats go through GetPaletteIndex and SetPaletteIndex, and direct
 * formats store blue, green, red in that order. To24Bit rebuilds any format pixel by pixel through
 * GetPixel and SetPixel.
 */
#include "platform/gdi/PDFBitmap.h"

TPDFBitmap::TPDFBitmap(int Width, int Height, TPDFPixelFormat Format)
    : FWidth(Width), FHeight(Height), FFormat(Format)
{
    if (Width < 0 || Height < 0)
        throw EPDFError("Invalid bitmap size");
    // Width and Height are tested on their own first, so the row size times Height below cannot
    // overflow 64 bits.
    if (std::int64_t(Width) * BitsPerPixel() > MaxBytes * 8 || Height > MaxBytes)
        throw EPDFError("Bitmap too large");
    // Rows round up to whole bytes: a 1-bit row 10 pixels wide takes (10 + 7) / 8 = 2 bytes, and a
    // 24-bit row 1000 wide takes 3000.
    std::int64_t rowBytes = (std::int64_t(Width) * BitsPerPixel() + 7) / 8;
    if (rowBytes * Height > MaxBytes)
        throw EPDFError("Bitmap too large");
    FRowBytes = static_cast<std::size_t>(rowBytes);
    FBits.assign(FRowBytes * std::size_t(Height), 0);
    // 1-bit starts as black and white, and 8-bit as a grey ramp where index i is (i, i, i).
    if (Format == pf1bit)
        Palette = {{0, 0, 0}, {255, 255, 255}};
    else if (Format == pf8bit) {
        Palette.resize(256);
        for (int i = 0; i < 256; ++i)
            Palette[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    }
}

int TPDFBitmap::BitsPerPixel() const
{
    switch (FFormat) {
    case pf1bit: return 1;
    case pf8bit: return 8;
    case pf24bit: return 24;
    case pf32bit: return 32;
    }
    // Reached only for a value outside the enum, which is treated as 24 bit.
    return 24;
}

int TPDFBitmap::GetPaletteIndex(int x, int y) const
{
    const std::uint8_t *row = ScanLine(y);
    if (FFormat == pf1bit)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (FFormat == pf8bit)
        return row[x];
    // Direct formats have no index.
    return -1;
}

void TPDFBitmap::SetPaletteIndex(int x, int y, int Index)
{
    std::uint8_t *row = ScanLine(y);
    if (FFormat == pf1bit) {
        std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
        if (Index & 1)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= std::uint8_t(~bit);
    } else if (FFormat == pf8bit)
        row[x] = std::uint8_t(Index);
}

TPDFColorRef TPDFBitmap::GetPixel(int x, int y) const
{
    const std::uint8_t *row = ScanLine(y);
    switch (FFormat) {
    case pf1bit:
    case pf8bit: {
        int i = GetPaletteIndex(x, y);
        // An index past the end of the palette reads as black.
        TPDFPaletteEntry e = std::size_t(i) < Palette.size() ? Palette[i] : TPDFPaletteEntry{};
        return PDFRGB(e.Red, e.Green, e.Blue);
    }
    case pf24bit: return PDFRGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    case pf32bit: return PDFRGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
    }
    return 0;
}

void TPDFBitmap::SetPixel(int x, int y, TPDFColorRef Color)
{
    std::uint8_t *row = ScanLine(y);
    // TPDFColorRef is 0x00BBGGRR, so red is the low byte; rows store the channels reversed, as
    // blue, green, red.
    std::uint8_t r = Color & 255, g = (Color >> 8) & 255, b = (Color >> 16) & 255;
    switch (FFormat) {
    case pf1bit:
    // The palette formats take Color as an index, not as a colour.
    case pf8bit: SetPaletteIndex(x, y, Color); break;
    case pf24bit: row[x * 3] = b; row[x * 3 + 1] = g; row[x * 3 + 2] = r; break;
    case pf32bit: row[x * 4] = b; row[x * 4 + 1] = g; row[x * 4 + 2] = r; break;
    }
}

TPDFColorRef TPDFBitmap::TransparentColor() const
{
    if (FWidth == 0 || FHeight == 0)
        return 0;
    // Row FHeight - 1 is the bottom one, since rows run top-down.
    return GetPixel(0, FHeight - 1);
}

TPDFBitmap TPDFBitmap::To24Bit() const
{
    if (FFormat == pf24bit)
        return *this;
    TPDFBitmap out(FWidth, FHeight, pf24bit);
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x)
            out.SetPixel(x, y, GetPixel(x, y));
    return out;
}
