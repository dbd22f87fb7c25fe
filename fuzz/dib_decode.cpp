// DIB decoding and the blits that draw DIBs. Input: the header block's size
// (4 bytes), the colour usage (1 byte), a selector (1 byte: raster
// operation, scan lines, source rectangle), then the header block and the bits.
#include "platform/gdi/Dib.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 6)
        return 0;
    std::uint32_t infoSize;
    std::memcpy(&infoSize, Data, 4);
    const std::uint32_t usage = Data[4];
    const unsigned sel = Data[5];
    Data += 6;
    Size -= 6;
    if (infoSize > Size)
        infoSize = std::uint32_t(Size);
    const std::uint8_t *bits = Data + infoSize;
    const std::size_t bitsSize = Size - infoSize;
    static const std::uint32_t rops[] = {SRCCOPY, NOTSRCCOPY, BLACKNESS, WHITENESS, SRCPAINT, PATINVERT};
    try {
        const TDib dib(Data, infoSize, bits, bitsSize, usage);
        if (dib.IsJpeg())
            return 0;
        const TDibPixels px = dib.Decode();
        const int w = dib.Width(), h = dib.Height();
        // A source rectangle around the picture, partly outside or mirrored.
        const int xs = int(sel & 3) - 1, ys = int(sel >> 2 & 3) - 1;
        const int ws = (sel & 16) ? -w : w + 1, hs = (sel & 32) ? -h : h;
        TPDFBitmap colour = CreateDibBitmap(13, 7, pf24bit);
        StretchDIBits(colour, 0, 0, 13, 7, xs, ys, ws, hs, dib, rops[sel % 6]);
        TPDFBitmap mono = CreateDibBitmap(5, 9, pf1bit);
        StretchDIBits(mono, -1, 2, (sel & 64) ? -6 : 6, 9, 0, 0, w, h, dib, SRCCOPY);
        TPDFBitmap partial = CreateDibBitmap(8, 8, pf32bit);
        SetDIBitsToDevice(partial, 0, 0, 8, 8, xs, ys, int(sel >> 4), int(sel & 15), dib);
        TPDFBitmap blended = CreateDibBitmap(4, 4, pf24bit);
        AlphaBlend(blended, 0, 0, 4, 4, partial, 0, 0, 8, 8, std::uint32_t(sel) << 16 | (sel & 1u) << 24);
        StretchBlt(mono, 0, 0, 5, 9, px.Bitmap, 0, 0, px.Bitmap.GetWidth(), px.Bitmap.GetHeight(), rops[sel % 6]);
    } catch (const EPDFError &) {
    }
    return 0;
}
