// Device-independent bitmaps (DIBs) as metafile records carry them: header,
// colour table and bits, each checked against the bytes at hand, and the
// blits that draw them into a TPDFBitmap the way the display driver would.
#pragma once

#include "platform/gdi/PDFBitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// biCompression
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_JPEG = 4;
constexpr std::uint32_t BI_PNG = 5;

// Colour usage: the colour table holds RGB entries, or 16-bit indices into
// the selected (here always the default) palette.
constexpr std::uint32_t DIB_RGB_COLORS = 0;
constexpr std::uint32_t DIB_PAL_COLORS = 1;

// Raster operations of the blit records.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t SRCERASE = 0x00440328;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
constexpr std::uint32_t MERGECOPY = 0x00C000CA;
constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t PATPAINT = 0x00FB0A09;
constexpr std::uint32_t PATINVERT = 0x005A0049;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;

// BLENDFUNCTION.AlphaFormat: the source carries premultiplied alpha.
constexpr std::uint8_t AC_SRC_ALPHA = 1;

// Largest side of a DIB and of a bitmap drawn into.
constexpr int MaxDibSide = 32768;
// Most pixels of a decoded DIB or a bitmap drawn into (bounds the memory that
// a few bytes of run-length or PNG data may claim).
constexpr std::int64_t MaxDibPixels = std::int64_t(1) << 26;

// Entry Index (taken modulo 20) of the system's default palette.
TPDFPaletteEntry DefaultPaletteEntry(int Index);

// A DIB's pixels, top row first, as 32-bit blue, green, red, alpha. Alpha is
// the DIB's own for 32-bit pixels and 255 otherwise.
struct TDibPixels {
    TPDFBitmap Bitmap;
    // One byte a pixel, 0 where the DIB sets nothing (gaps of run-length
    // data, scan lines not given); empty when every pixel is set.
    std::vector<std::uint8_t> Set;
    bool IsSet(int x, int y) const
    {
        return Set.empty() || Set[std::size_t(y) * std::size_t(Bitmap.GetWidth()) + std::size_t(x)];
    }
};

// A DIB over borrowed bytes (they must outlive it). The constructor reads the
// header and the colour table and raises EPDFError for anything it cannot
// draw: unknown header sizes, bit counts or compressions, sides of 0 or over
// MaxDibSide, colour tables past the header block.
class TDib {
public:
    TDib(const std::uint8_t *Info, std::size_t InfoSize, const std::uint8_t *Bits, std::size_t BitsSize,
         std::uint32_t Usage);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; } // positive; see TopDown
    bool TopDown() const { return FTopDown; }
    int BitCount() const { return FBitCount; }
    std::uint32_t Compression() const { return FCompression; }
    bool Monochrome() const { return FBitCount == 1; }
    // The bits are a JPEG file: the caller decodes or keeps them.
    bool IsJpeg() const { return FCompression == BI_JPEG; }
    const std::uint8_t *Bits() const { return FBits; }
    std::size_t BitsSize() const { return FBitsSize; }
    const std::vector<TPDFPaletteEntry> &Colors() const { return FColors; }

    // Top row (counted from the top of the picture) of a source rectangle
    // given in the DIB's own coordinates: bottom-up DIBs count from the
    // bottom-left corner.
    int SourceTop(int YSrc, int HSrc) const { return FTopDown ? YSrc : FHeight - YSrc - HSrc; }

    // Decodes the picture. FirstScan and Scans select stored scan lines (from
    // the bottom for bottom-up DIBs) that the bits start with; Scans < 0 means
    // all from FirstScan on. Raises EPDFError when the bits are too short for
    // them, for JPEG data, for damaged PNG data and for pictures over
    // MaxDibPixels. Run-length data end at the last row and are cut at the
    // right edge.
    TDibPixels Decode(int FirstScan = 0, int Scans = -1) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    bool FTopDown = false;
    int FBitCount = 0;
    std::uint32_t FCompression = BI_RGB;
    std::uint32_t FMasks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool FHasAlpha = false;
    std::vector<TPDFPaletteEntry> FColors;
    const std::uint8_t *FBits = nullptr;
    std::size_t FBitsSize = 0;
};

// A bitmap to draw into, as a fresh one of the platform: white (alpha 255).
// Raises EPDFError for negative sizes, sides over MaxDibSide or more than
// MaxDibPixels pixels. pf1bit is black and white, pf32bit keeps alpha.
TPDFBitmap CreateDibBitmap(int Width, int Height, TPDFPixelFormat Format);

// Draws the source rectangle of the DIB (its own coordinates, see
// TDib::SourceTop) scaled into the destination rectangle; a width or height
// of opposite sign on the two sides mirrors. NOTSRCCOPY inverts, BLACKNESS
// and WHITENESS fill the destination, every other operation copies. Pixels
// outside either bitmap are left alone. JPEG DIBs raise EPDFError.
void StretchDIBits(TPDFBitmap &Dest, int XDest, int YDest, int WDest, int HDest, int XSrc, int YSrc, int WSrc,
                   int HSrc, const TDib &Dib, std::uint32_t Rop);

// Copies W x H pixels unscaled from the DIB's source point (its own
// coordinates) to the destination point. The bits hold Scans stored scan
// lines from StartScan on; the others are not drawn. Returns the number of
// scan lines drawn from.
int SetDIBitsToDevice(TPDFBitmap &Dest, int XDest, int YDest, int W, int H, int XSrc, int YSrc, int StartScan,
                      int Scans, const TDib &Dib);

// Bitmap to bitmap, top-left origins on both sides, raster operations as
// StretchDIBits.
void StretchBlt(TPDFBitmap &Dest, int XDest, int YDest, int WDest, int HDest, const TPDFBitmap &Src, int XSrc,
                int YSrc, int WSrc, int HSrc, std::uint32_t Rop);

// Blends the source onto the destination: Blend is the record's
// BLENDFUNCTION (operation, flags, constant alpha, alpha format from the low
// byte up). With AC_SRC_ALPHA the source's alpha (premultiplied) counts too.
void AlphaBlend(TPDFBitmap &Dest, int XDest, int YDest, int WDest, int HDest, const TPDFBitmap &Src, int XSrc,
                int YSrc, int WSrc, int HSrc, std::uint32_t Blend);
