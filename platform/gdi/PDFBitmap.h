// Device-independent pictures in memory: the bitmap that metafile records
// decode into and that the PDF writer stores as images. Plain data, rows
// top-down.
#pragma once

#include "platform/gdi/PDFError.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour as 0x00BBGGRR; -1 in the calls that take one means "none/automatic".
using TPDFColorRef = std::int32_t;

constexpr TPDFColorRef PDFRGB(int r, int g, int b)
{
    return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16);
}

enum TPDFPixelFormat { pf1bit, pf8bit, pf24bit, pf32bit };

struct TPDFPaletteEntry {
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TPDFPaletteEntry &) const = default;
};

class TPDFGraphic {
public:
    virtual ~TPDFGraphic() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

// Pixel layout of a row: 1 bit: palette indices, most significant bit first;
// 8 bit: one palette index per byte; 24 bit: blue, green, red; 32 bit: blue,
// green, red and an unused byte. Rows are packed (no padding), top row first.
class TPDFBitmap : public TPDFGraphic {
public:
    // Largest pixel buffer a bitmap may hold; bigger pictures are refused.
    static constexpr std::int64_t MaxBytes = std::int64_t(1) << 30;

    TPDFBitmap() = default;
    TPDFBitmap(int Width, int Height, TPDFPixelFormat Format);

    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    TPDFPixelFormat GetPixelFormat() const { return FFormat; }
    int BitsPerPixel() const;
    std::size_t RowBytes() const { return FRowBytes; }
    std::uint8_t *ScanLine(int Row) { return FBits.data() + std::size_t(Row) * FRowBytes; }
    const std::uint8_t *ScanLine(int Row) const { return FBits.data() + std::size_t(Row) * FRowBytes; }

    // 2 entries for 1 bit, 256 for 8 bit (missing entries read as black).
    std::vector<TPDFPaletteEntry> Palette;

    TPDFColorRef GetPixel(int x, int y) const;
    // Palette formats take the index of the colour (1 bit: 0 or 1, 8 bit: 0..255).
    void SetPixel(int x, int y, TPDFColorRef Color);
    void SetPaletteIndex(int x, int y, int Index);
    int GetPaletteIndex(int x, int y) const;
    // The colour taken as transparent when none is given: the bottom-left pixel.
    TPDFColorRef TransparentColor() const;
    // Same picture as a 24-bit bitmap.
    TPDFBitmap To24Bit() const;

private:
    int FWidth = 0;
    int FHeight = 0;
    TPDFPixelFormat FFormat = pf24bit;
    std::size_t FRowBytes = 0;
    std::vector<std::uint8_t> FBits;
};
