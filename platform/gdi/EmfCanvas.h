// A drawing surface with the calls of a GDI device context that records
// every call as an enhanced-metafile record and hands out the finished
// metafile. Coordinates are pixels of the 96-dpi reference device; the
// metafile's bounds are the union of what was drawn (empty when nothing was),
// its frame the whole surface.
#pragma once

#include "platform/gdi/EmfWriter.h"
#include "platform/gdi/Metafile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Pixels per inch of the reference device every recording canvas uses.
constexpr int EmfReferenceDpi = 96;

// Round(Number * Numerator / Denominator) in 64 bits, halves away from zero;
// -1 for a zero denominator.
int MulDiv(int Number, int Numerator, int Denominator);

class TMetafileCanvas {
public:
    // A surface of Width × Height reference pixels (at least 1 × 1).
    TMetafileCanvas(int Width, int Height);
    ~TMetafileCanvas();
    TMetafileCanvas(const TMetafileCanvas &) = delete;
    TMetafileCanvas &operator=(const TMetafileCanvas &) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Horizontal and vertical pixels per inch of the reference device.
    static int PixelsPerInch() { return EmfReferenceDpi; }

    // ---- state
    void SetBkMode(uint32_t Mode);   // EMF_TRANSPARENT, EMF_OPAQUE
    void SetBkColor(TColorRef Color);
    void SetTextColor(TColorRef Color);
    void SetTextAlign(uint32_t Align); // EMF_TA_...

    // ---- objects: each returns its handle for SelectObject and DeleteObject
    uint32_t CreatePen(uint32_t Style, int Width, TColorRef Color);
    uint32_t CreateSolidBrush(TColorRef Color);
    uint32_t CreateBrushIndirect(uint32_t Style, TColorRef Color, uint32_t Hatch = 0);
    uint32_t CreateFontIndirectW(const TEmfLogFont &Font);
    // A handle made here or a stock object (EMF_STOCK | n).
    void SelectObject(uint32_t Handle);
    // Raises std::invalid_argument for a handle that names no object.
    void DeleteObject(uint32_t Handle);

    // ---- drawing
    void MoveToEx(int X, int Y);
    void LineTo(int X, int Y);
    // Right and bottom edges excluded, as GDI draws them.
    void Rectangle(int Left, int Top, int Right, int Bottom);
    void Ellipse(int Left, int Top, int Right, int Bottom);
    void Polygon(const std::vector<TEmfPoint32> &Points);
    void Polyline(const std::vector<TEmfPoint32> &Points);
    // Text at the reference point with one advance per UTF-16 unit in Dx
    // (empty: none). Options EMF_ETO_OPAQUE / EMF_ETO_CLIPPED use Clip.
    void ExtTextOutW(int X, int Y, uint32_t Options, const TEmfRect *Clip, const std::u16string &Text,
                     const std::vector<int32_t> &Dx = {});
    // The whole bitmap stretched into Dest (both corners inclusive).
    void StretchDIBits(const TEmfRect &Dest, const TEmfBitmap &Bitmap);

    // Drops what was recorded and starts again on a surface of a new size;
    // the canvas object itself stays valid.
    void Restart(int Width, int Height);

    // Ends the recording and hands out the metafile. The canvas is spent:
    // any further call raises std::logic_error.
    TMetafile Close();
    bool Closed() const { return FClosed; }

private:
    void Check() const;
    void Touch(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom);
    void TouchText(int X, int Y, const std::u16string &Text, const std::vector<int32_t> &Dx);
    int PenExtra() const;

    struct TPenInfo {
        uint32_t Style = EMF_PS_SOLID;
        int Width = 1;
    };
    std::unique_ptr<TEmfWriter> FWriter;
    int FWidth = 0, FHeight = 0;
    bool FClosed = false;
    bool FAny = false;
    int64_t FMinX = 0, FMinY = 0, FMaxX = 0, FMaxY = 0;
    int FCurX = 0, FCurY = 0;
    uint32_t FTextAlign = EMF_TA_LEFT | EMF_TA_TOP;
    // Handle -> object, kept for the bounds of what is drawn with it.
    std::vector<TPenInfo> FPens;
    std::vector<TEmfLogFont> FFonts;
    std::vector<int> FKinds; // 0 free, 1 pen, 2 brush, 3 font
    TPenInfo FPen;
    TEmfLogFont FFont;
};
