/*
 * Builds an enhanced metafile in FData, writing every value little-endian. The constructor writes
 * the header record. Each object or drawing method appends one record between Begin and End, and
 * Finish appends the end-of-file record and patches the header's totals. FSlots records which
 * object handles are in use, so that handles can be reused and checked, and FHandles keeps the
 * handle count the header needs. After Finish, Begin and SetBounds throw std::logic_error.
 */
#include "platform/gdi/EmfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

constexpr uint32_t EmfSignature = 0x464D4520; // " EMF"

int32_t PixelsToHundredthMm(int32_t Px)
{
    // Converts pixels to hundredths of a millimetre through the reference device's millimetres per
    // pixel, rounded to the nearest integer.
    return int32_t(std::lround(double(Px) * EmfDeviceMillimeters * 100 / EmfDevicePixels));
}

} // namespace

size_t Dib24ImageSize(const TEmfBitmap &Bitmap)
{
    // Each row of 3-byte pixels is padded to a multiple of 4 bytes. Width 5 gives 15 bytes, padded
    // to 16, then multiplied by the height.
    return (size_t(Bitmap.Width) * 3 + 3) / 4 * 4 * size_t(Bitmap.Height);
}

// Appends a 40-byte info header followed by the 24-bit rows, which are padded and stored
// bottom-up.
void AppendDib24(std::vector<uint8_t> &Out, const TEmfBitmap &Bitmap)
{
    const size_t w = size_t(Bitmap.Width), h = size_t(Bitmap.Height);
    const size_t stride = (w * 3 + 3) / 4 * 4;
    const size_t size = stride * h;
    auto put = [&](uint32_t V, int Bytes) {
        for (int i = 0; i < Bytes; ++i)
            Out.push_back(uint8_t(V >> (8 * i)));
    };
    put(40, 4); // BITMAPINFOHEADER
    put(uint32_t(w), 4);
    put(uint32_t(h), 4); // positive: bottom-up
    put(1, 2);
    put(24, 2);
    put(0, 4); // BI_RGB
    put(uint32_t(size), 4);
    put(3780, 4); // 96 dpi in pixels a metre
    put(3780, 4);
    put(0, 4);
    put(0, 4);
    const size_t at = Out.size();
    // The resize fills the pixels' row padding with zeros before the loop writes the pixel bytes.
    Out.resize(at + size, 0);
    for (size_t y = 0; y < h; ++y) {
        // Output row y takes source row h-1-y, because the DIB is stored bottom-up. Each pixel's
        // first and third bytes swap places.
        const uint8_t *src = Bitmap.Rgb.data() + (h - 1 - y) * w * 3;
        uint8_t *dst = Out.data() + at + y * stride;
        for (size_t x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
}

// Bounds are inclusive, so they end at Width-1 and Height-1.
TEmfWriter::TEmfWriter(int32_t Width, int32_t Height)
    : TEmfWriter(TEmfRect{0, 0, Width - 1, Height - 1},
                 // The frame reaches the far edge of the last pixel, so a clip
                 // to it keeps the whole picture.
                 TEmfRect{0, 0, PixelsToHundredthMm(Width), PixelsToHundredthMm(Height)})
{
}

TEmfWriter::TEmfWriter(const TEmfRect &Bounds, const TEmfRect &Frame)
{
    // Slot 0 is marked used, so TakeSlot starts at 1 and SelectObject and DeleteObject reject 0.
    FSlots.push_back(true);
    Begin(emr::HEADER);
    PutRect(Bounds);
    PutRect(Frame);
    Put32(EmfSignature);
    Put32(0x10000); // version
    // Byte offset 48 in the header. Finish patches it along with the record count at 52 and the
    // handle count at 56.
    Put32(0);       // nBytes, filled by Finish
    Put32(0);       // nRecords
    Put16(0);       // nHandles
    Put16(0);       // reserved
    Put32(0);       // nDescription
    Put32(0);       // offDescription
    Put32(0);       // nPalEntries
    Put32(EmfDevicePixels);
    Put32(EmfDevicePixels);
    Put32(EmfDeviceMillimeters);
    Put32(EmfDeviceMillimeters);
    Put32(0); // cbPixelFormat
    Put32(0); // offPixelFormat
    Put32(0); // bOpenGL
    // Device size in micrometres.
    Put32(EmfDeviceMillimeters * 1000);
    Put32(EmfDeviceMillimeters * 1000);
    End();
}

void TEmfWriter::Put32(uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        FData.push_back(uint8_t(V >> (8 * i)));
}

void TEmfWriter::Put16(uint16_t V)
{
    FData.push_back(uint8_t(V));
    FData.push_back(uint8_t(V >> 8));
}

void TEmfWriter::PutRect(const TEmfRect &R)
{
    Put32(uint32_t(R.Left));
    Put32(uint32_t(R.Top));
    Put32(uint32_t(R.Right));
    Put32(uint32_t(R.Bottom));
}

void TEmfWriter::Patch32(size_t Offset, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        FData[Offset + i] = uint8_t(V >> (8 * i));
}

void TEmfWriter::Begin(uint32_t Type)
{
    if (FFinished)
        throw std::logic_error("metafile already finished");
    // Remembers where the record starts and writes its type plus a size placeholder that End fills
    // in.
    FRecordStart = FData.size();
    Put32(Type);
    Put32(0);
}

void TEmfWriter::End()
{
    // Pads the record to a multiple of 4 bytes, then writes its length. Example: 8 bytes of head
    // plus 6 of payload is padded to 16.
    while ((FData.size() - FRecordStart) % 4)
        FData.push_back(0);
    Patch32(FRecordStart + 4, uint32_t(FData.size() - FRecordStart));
    ++FRecords;
}

// Appends a record whose payload is given as raw bytes.
void TEmfWriter::Record(uint32_t Type, const std::vector<uint8_t> &Payload)
{
    Begin(Type);
    FData.insert(FData.end(), Payload.begin(), Payload.end());
    End();
}

void TEmfWriter::SetBkMode(uint32_t Mode)
{
    Begin(emr::SETBKMODE);
    Put32(Mode);
    End();
}

void TEmfWriter::SetTextAlign(uint32_t Align)
{
    Begin(emr::SETTEXTALIGN);
    Put32(Align);
    End();
}

void TEmfWriter::SetTextColor(TColorRef Color)
{
    Begin(emr::SETTEXTCOLOR);
    // Only the low 24 bits are written; the top byte is always recorded as zero.
    Put32(Color & 0xFFFFFF);
    End();
}

void TEmfWriter::SetBkColor(TColorRef Color)
{
    Begin(emr::SETBKCOLOR);
    Put32(Color & 0xFFFFFF);
    End();
}

// Reuses the lowest freed slot before growing. FHandles counts slot 0 as well. Example: after
// handles 1 and 2 are made and 1 is deleted, the next call returns 1 and FHandles stays 3.
uint32_t TEmfWriter::TakeSlot()
{
    for (uint32_t i = 1; i < FSlots.size(); ++i)
        if (!FSlots[i]) {
            FSlots[i] = true;
            return i;
        }
    FSlots.push_back(true);
    uint32_t slot = uint32_t(FSlots.size() - 1);
    FHandles = std::max(FHandles, slot + 1);
    return slot;
}

uint32_t TEmfWriter::ExtCreateFontIndirectW(const TEmfLogFont &Font)
{
    uint32_t slot = TakeSlot();
    Begin(emr::EXTCREATEFONTINDIRECTW);
    Put32(slot);
    Put32(uint32_t(Font.Height));
    Put32(uint32_t(Font.Width));
    Put32(uint32_t(Font.Escapement));
    Put32(uint32_t(Font.Orientation));
    Put32(uint32_t(Font.Weight));
    // These eight fields are one byte each, written in this order.
    for (uint8_t b : {Font.Italic, Font.Underline, Font.StrikeOut, Font.CharSet, Font.OutPrecision,
                      Font.ClipPrecision, Font.Quality, Font.PitchAndFamily})
        FData.push_back(b);
    // 32 units with the terminating zero.
    for (size_t i = 0; i < 32; ++i)
        Put16(i < 31 && i < Font.FaceName.size() ? uint16_t(Font.FaceName[i]) : 0);
    End();
    return slot;
}

uint32_t TEmfWriter::CreatePen(uint32_t Style, int32_t Width, TColorRef Color)
{
    uint32_t slot = TakeSlot();
    Begin(emr::CREATEPEN);
    Put32(slot);
    Put32(Style);
    Put32(uint32_t(Width));
    Put32(0);
    Put32(Color & 0xFFFFFF);
    End();
    return slot;
}

uint32_t TEmfWriter::CreateBrushIndirect(uint32_t Style, TColorRef Color, uint32_t Hatch)
{
    uint32_t slot = TakeSlot();
    Begin(emr::CREATEBRUSHINDIRECT);
    Put32(slot);
    Put32(Style);
    Put32(Color & 0xFFFFFF);
    Put32(Hatch);
    End();
    return slot;
}

void TEmfWriter::SelectObject(uint32_t Handle)
{
    // Stock handles pass without a check. Any other handle must be a slot that is in use.
    if (!(Handle & EMF_STOCK) && (Handle == 0 || Handle >= FSlots.size() || !FSlots[Handle]))
        throw std::invalid_argument("no object in this slot");
    Begin(emr::SELECTOBJECT);
    Put32(Handle);
    End();
}

void TEmfWriter::DeleteObject(uint32_t Handle)
{
    if (Handle == 0 || Handle >= FSlots.size() || !FSlots[Handle])
        throw std::invalid_argument("no object in this slot");
    // The slot becomes free for reuse by TakeSlot.
    FSlots[Handle] = false;
    Begin(emr::DELETEOBJECT);
    Put32(Handle);
    End();
}

void TEmfWriter::MoveToEx(int32_t X, int32_t Y)
{
    Begin(emr::MOVETOEX);
    Put32(uint32_t(X));
    Put32(uint32_t(Y));
    End();
}

void TEmfWriter::LineTo(int32_t X, int32_t Y)
{
    Begin(emr::LINETO);
    Put32(uint32_t(X));
    Put32(uint32_t(Y));
    End();
}

void TEmfWriter::Rectangle(const TEmfRect &Box)
{
    Begin(emr::RECTANGLE);
    PutRect(Box);
    End();
}

void TEmfWriter::Ellipse(const TEmfRect &Box)
{
    Begin(emr::ELLIPSE);
    PutRect(Box);
    End();
}

void TEmfWriter::PolyRecord(uint32_t Type, const std::vector<TEmfPoint16> &Points)
{
    // An empty point list gives the empty rectangle {0, 0, -1, -1} as its bounds.
    TEmfRect b{0, 0, -1, -1};
    if (!Points.empty()) {
        b = {Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
        for (const TEmfPoint16 &p : Points) {
            b.Left = std::min<int32_t>(b.Left, p.X);
            b.Top = std::min<int32_t>(b.Top, p.Y);
            b.Right = std::max<int32_t>(b.Right, p.X);
            b.Bottom = std::max<int32_t>(b.Bottom, p.Y);
        }
    }
    Begin(Type);
    PutRect(b);
    Put32(uint32_t(Points.size()));
    for (const TEmfPoint16 &p : Points) {
        Put16(uint16_t(p.X));
        Put16(uint16_t(p.Y));
    }
    End();
}

void TEmfWriter::Polygon16(const std::vector<TEmfPoint16> &Points)
{
    PolyRecord(emr::POLYGON16, Points);
}

void TEmfWriter::Polyline16(const std::vector<TEmfPoint16> &Points)
{
    PolyRecord(emr::POLYLINE16, Points);
}

void TEmfWriter::PolyRecord32(uint32_t Type, const std::vector<TEmfPoint32> &Points)
{
    TEmfRect b{0, 0, -1, -1};
    if (!Points.empty()) {
        b = {Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
        for (const TEmfPoint32 &p : Points) {
            b.Left = std::min(b.Left, p.X);
            b.Top = std::min(b.Top, p.Y);
            b.Right = std::max(b.Right, p.X);
            b.Bottom = std::max(b.Bottom, p.Y);
        }
    }
    Begin(Type);
    PutRect(b);
    Put32(uint32_t(Points.size()));
    for (const TEmfPoint32 &p : Points) {
        Put32(uint32_t(p.X));
        Put32(uint32_t(p.Y));
    }
    End();
}

void TEmfWriter::Polygon(const std::vector<TEmfPoint32> &Points) { PolyRecord32(emr::POLYGON, Points); }

void TEmfWriter::Polyline(const std::vector<TEmfPoint32> &Points) { PolyRecord32(emr::POLYLINE, Points); }

void TEmfWriter::ExtTextOutW(int32_t X, int32_t Y, const std::u16string &Text,
                             const std::vector<int32_t> &Dx, uint32_t Options,
                             const TEmfRect *Clip)
{
    if (!Dx.empty() && Dx.size() != Text.size())
        throw std::invalid_argument("one advance a text unit");
    // 8 bytes of record head, 16 of bounds, 4 of graphics mode and 8 of scales make 36. The text
    // part adds 8 of reference point, 12 of count, offset and options, 16 of rectangle and 4 of
    // advance offset, for 76 in all.
    constexpr uint32_t Fixed = 76; // record head with EMRTEXT
    // UTF-16 bytes rounded up to 4. Three units give 6 bytes, padded to 8, which puts the advances
    // at 76 + 8 = 84.
    const uint32_t textBytes = uint32_t((Text.size() * 2 + 3) / 4 * 4);
    const TEmfRect empty{0, 0, -1, -1};
    const TEmfRect rect = Clip ? *Clip : empty;
    Begin(emr::EXTTEXTOUTW);
    PutRect(rect);                  // bounds
    Put32(1);                       // GM_COMPATIBLE
    // Scale of device units to hundredths of a millimetre.
    float scale = float(EmfDeviceMillimeters) * 100 / EmfDevicePixels;
    uint32_t bits;
    std::memcpy(&bits, &scale, 4);
    Put32(bits);
    Put32(bits);
    Put32(uint32_t(X));
    Put32(uint32_t(Y));
    Put32(uint32_t(Text.size()));
    Put32(Fixed);                                         // offString
    Put32(Options);
    PutRect(rect);
    Put32(Dx.empty() ? 0 : Fixed + textBytes);            // offDx
    for (char16_t c : Text)
        Put16(uint16_t(c));
    // The advances start on a 4-byte boundary, matching textBytes in offDx.
    while ((FData.size() - FRecordStart) % 4)
        FData.push_back(0);
    for (int32_t d : Dx)
        Put32(uint32_t(d));
    End();
}

void TEmfWriter::StretchDIBits(const TEmfRect &Dest, const TEmfBitmap &Bitmap, uint32_t Rop)
{
    const int32_t w = Bitmap.Width, h = Bitmap.Height;
    if (w <= 0 || h <= 0 || size_t(w) * size_t(h) * 3 != Bitmap.Rgb.size())
        throw std::invalid_argument("picture size and pixels differ");
    const size_t bits = Dib24ImageSize(Bitmap);
    // Keeps the image size under half the 32-bit range, so the record length that End writes fits
    // in 32 bits.
    if (bits > std::numeric_limits<uint32_t>::max() / 2)
        throw std::invalid_argument("picture too large for a metafile record");
    // The record's fixed part is 80 bytes: 8 of head, 16 of bounds, 24 of destination point,
    // source point and source size, 16 of info and bits offsets and sizes, 8 of usage and raster
    // operation, and 8 of destination size. The info header follows at 80 and the bits at 120.
    constexpr uint32_t Fixed = 80, InfoSize = 40;
    Begin(emr::STRETCHDIBITS);
    PutRect(Dest);
    Put32(uint32_t(Dest.Left));
    Put32(uint32_t(Dest.Top));
    Put32(0);
    Put32(0);
    Put32(uint32_t(w));
    Put32(uint32_t(h));
    Put32(Fixed);
    Put32(InfoSize);
    Put32(Fixed + InfoSize);
    Put32(uint32_t(bits));
    Put32(0); // DIB_RGB_COLORS
    Put32(Rop);
    // Dest is inclusive, so a destination from 0 to 9 is 10 pixels wide.
    Put32(uint32_t(Dest.Right - Dest.Left + 1));
    Put32(uint32_t(Dest.Bottom - Dest.Top + 1));
    AppendDib24(FData, Bitmap);
    End();
}

void TEmfWriter::SetBounds(const TEmfRect &Bounds)
{
    if (FFinished)
        throw std::logic_error("metafile already finished");
    // The header's bounds sit at bytes 8 to 23, just after the record type and size.
    Patch32(8, uint32_t(Bounds.Left));
    Patch32(12, uint32_t(Bounds.Top));
    Patch32(16, uint32_t(Bounds.Right));
    Patch32(20, uint32_t(Bounds.Bottom));
}

std::vector<uint8_t> TEmfWriter::Finish()
{
    // A 20-byte end record with no palette. Its last field repeats the record's own size.
    Begin(emr::EOF_);
    Put32(0);  // nPalEntries
    Put32(16); // offPalEntries
    Put32(20); // nSizeLast
    End();
    // Set only after End, since Begin refuses to start records once this flag is set.
    FFinished = true;
    Patch32(48, uint32_t(FData.size()));
    Patch32(52, FRecords);
    FData[56] = uint8_t(FHandles);
    FData[57] = uint8_t(FHandles >> 8);
    // The bytes are moved out, so the writer keeps no data after Finish.
    return std::move(FData);
}
