// Enhanced-metafile records written into a byte buffer: one method a record,
// little-endian, every record padded to four bytes. The header's sizes,
// record count and handle count are filled in by Finish().
#pragma once

#include "platform/gdi/EmfRect.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 0x00BBGGRR, as Windows keeps colours.
using TColorRef = uint32_t;
constexpr TColorRef EmfRgb(uint8_t R, uint8_t G, uint8_t B)
{
    return uint32_t(R) | uint32_t(G) << 8 | uint32_t(B) << 16;
}

struct TEmfPoint16 {
    int16_t X = 0, Y = 0;
};

struct TEmfPoint32 {
    int32_t X = 0, Y = 0;
};

// LOGFONTW as the font record stores it (92 bytes).
struct TEmfLogFont {
    int32_t Height = 0; // < 0: em height in device units
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    int32_t Weight = 400;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 1; // DEFAULT_CHARSET
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    std::u16string FaceName; // cut to 31 units
};

// A 24-bit picture, rows top-down, three bytes a pixel in R, G, B order, no padding.
struct TEmfBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgb;
};

// Bytes of the pixels of a bottom-up 24-bit DIB of the picture (rows padded to four).
size_t Dib24ImageSize(const TEmfBitmap &Bitmap);
// Appends the BITMAPINFOHEADER (96 dpi) and the pixels of that DIB; the
// picture's size and pixels are to agree.
void AppendDib24(std::vector<uint8_t> &Out, const TEmfBitmap &Bitmap);

namespace emr {
constexpr uint32_t HEADER = 1;
constexpr uint32_t POLYGON = 3;
constexpr uint32_t POLYLINE = 4;
constexpr uint32_t EOF_ = 14;
constexpr uint32_t SETBKMODE = 18;
constexpr uint32_t SETTEXTALIGN = 22;
constexpr uint32_t SETTEXTCOLOR = 24;
constexpr uint32_t SETBKCOLOR = 25;
constexpr uint32_t MOVETOEX = 27;
constexpr uint32_t SELECTOBJECT = 37;
constexpr uint32_t CREATEPEN = 38;
constexpr uint32_t CREATEBRUSHINDIRECT = 39;
constexpr uint32_t DELETEOBJECT = 40;
constexpr uint32_t ELLIPSE = 42;
constexpr uint32_t RECTANGLE = 43;
constexpr uint32_t LINETO = 54;
constexpr uint32_t STRETCHDIBITS = 81;
constexpr uint32_t EXTCREATEFONTINDIRECTW = 82;
constexpr uint32_t EXTTEXTOUTW = 84;
constexpr uint32_t POLYGON16 = 86;
constexpr uint32_t POLYLINE16 = 87;
} // namespace emr

// Background modes, text alignment, pen and brush styles, text options.
constexpr uint32_t EMF_TRANSPARENT = 1;
constexpr uint32_t EMF_OPAQUE = 2;
constexpr uint32_t EMF_TA_LEFT = 0;
constexpr uint32_t EMF_TA_TOP = 0;
constexpr uint32_t EMF_TA_RIGHT = 2;
constexpr uint32_t EMF_TA_CENTER = 6;
constexpr uint32_t EMF_TA_BOTTOM = 8;
constexpr uint32_t EMF_TA_BASELINE = 24;
constexpr uint32_t EMF_PS_SOLID = 0;
constexpr uint32_t EMF_PS_DASH = 1;
constexpr uint32_t EMF_PS_DOT = 2;
constexpr uint32_t EMF_PS_NULL = 5;
constexpr uint32_t EMF_BS_SOLID = 0;
constexpr uint32_t EMF_BS_NULL = 1;
constexpr uint32_t EMF_BS_HATCHED = 2;
constexpr uint32_t EMF_ETO_OPAQUE = 0x2;
constexpr uint32_t EMF_ETO_CLIPPED = 0x4;
constexpr uint32_t EMF_SRCCOPY = 0x00CC0020;

// Stock objects: a handle with the high bit set.
constexpr uint32_t EMF_STOCK = 0x80000000u;
constexpr uint32_t EMF_WHITE_BRUSH = EMF_STOCK | 0;
constexpr uint32_t EMF_BLACK_BRUSH = EMF_STOCK | 4;
constexpr uint32_t EMF_NULL_BRUSH = EMF_STOCK | 5;
constexpr uint32_t EMF_WHITE_PEN = EMF_STOCK | 6;
constexpr uint32_t EMF_BLACK_PEN = EMF_STOCK | 7;
constexpr uint32_t EMF_NULL_PEN = EMF_STOCK | 8;
constexpr uint32_t EMF_SYSTEM_FONT = EMF_STOCK | 13;
constexpr uint32_t EMF_DEFAULT_GUI_FONT = EMF_STOCK | 17;

// The reference device of every metafile written here: 96 pixels an inch.
constexpr int32_t EmfDevicePixels = 960;
constexpr int32_t EmfDeviceMillimeters = 254;

class TEmfWriter {
public:
    // A picture of Width × Height device pixels: bounds 0,0,W-1,H-1 and the
    // same rectangle in hundredths of a millimetre as its frame.
    TEmfWriter(int32_t Width, int32_t Height);
    TEmfWriter(const TEmfRect &Bounds, const TEmfRect &Frame);

    void SetBkMode(uint32_t Mode);
    void SetTextAlign(uint32_t Align);
    void SetTextColor(TColorRef Color);
    void SetBkColor(TColorRef Color);

    // The object records return the handle-table slot they take: the lowest free one.
    uint32_t ExtCreateFontIndirectW(const TEmfLogFont &Font);
    uint32_t CreatePen(uint32_t Style, int32_t Width, TColorRef Color);
    uint32_t CreateBrushIndirect(uint32_t Style, TColorRef Color, uint32_t Hatch = 0);
    // A slot taken before, or a stock object (EMF_STOCK | n).
    void SelectObject(uint32_t Handle);
    // Frees the slot for the next object; throws std::invalid_argument for a
    // slot that holds no object.
    void DeleteObject(uint32_t Handle);

    void MoveToEx(int32_t X, int32_t Y);
    void LineTo(int32_t X, int32_t Y);
    void Rectangle(const TEmfRect &Box);
    void Ellipse(const TEmfRect &Box);
    void Polygon16(const std::vector<TEmfPoint16> &Points);
    void Polyline16(const std::vector<TEmfPoint16> &Points);
    // The same with 32-bit points, for coordinates beyond 16 bits.
    void Polygon(const std::vector<TEmfPoint32> &Points);
    void Polyline(const std::vector<TEmfPoint32> &Points);

    // Text at the reference point, one advance a UTF-16 unit in Dx (empty:
    // no spacing array). Clip: the rectangle of ETO_CLIPPED/ETO_OPAQUE, also
    // taken as the record's bounds; without one the bounds are left empty.
    void ExtTextOutW(int32_t X, int32_t Y, const std::u16string &Text,
                     const std::vector<int32_t> &Dx, uint32_t Options = 0,
                     const TEmfRect *Clip = nullptr);

    // The whole picture stretched into Dest (inclusive), as a bottom-up 24-bit DIB.
    void StretchDIBits(const TEmfRect &Dest, const TEmfBitmap &Bitmap, uint32_t Rop = EMF_SRCCOPY);

    // Any other record: its type and the bytes after the size field.
    void Record(uint32_t Type, const std::vector<uint8_t> &Payload);

    // Replaces the header's bounds (device pixels, inclusive; Left > Right
    // for an empty picture); the frame stays.
    void SetBounds(const TEmfRect &Bounds);

    // Appends EOF, fills the header and hands out the metafile. The writer is
    // spent afterwards.
    std::vector<uint8_t> Finish();

    uint32_t RecordCount() const { return FRecords; }

private:
    void Begin(uint32_t Type);
    void End();
    void Put32(uint32_t V);
    void Put16(uint16_t V);
    void PutRect(const TEmfRect &R);
    void Patch32(size_t Offset, uint32_t V);
    uint32_t TakeSlot();
    void PolyRecord(uint32_t Type, const std::vector<TEmfPoint16> &Points);
    void PolyRecord32(uint32_t Type, const std::vector<TEmfPoint32> &Points);

    std::vector<uint8_t> FData;
    size_t FRecordStart = 0;
    uint32_t FRecords = 0;
    std::vector<bool> FSlots; // index 0 is the metafile itself
    uint32_t FHandles = 1;
    bool FFinished = false;
};
