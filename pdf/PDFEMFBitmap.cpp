// Bitmap records of the metafile converter: the record's DIB is drawn into a
// fresh bitmap, handed to the image manager and shown on the canvas.
#include "pdf/PDFEMF.h"

#include "platform/gdi/Dib.h"

#include <climits>
#include <cmath>
#include <cstdlib>

struct TEMWParser::TRecordDib {
    TDib Dib;
    // At: the record offset of the four fields header offset, header size,
    // bits offset and bits size.
    TRecordDib(const TEmfRecord &Rec, std::size_t At, std::uint32_t Usage)
        : Dib(Rec.Bytes(Rec.U32(At), Rec.U32(At + 4)), Rec.U32(At + 4), Rec.Bytes(Rec.U32(At + 8), Rec.U32(At + 12)),
              Rec.U32(At + 12), Usage)
    {
    }
};

namespace {

constexpr std::uint32_t kBitBltRops[] = {SRCCOPY, BLACKNESS, DSTINVERT, MERGECOPY, MERGEPAINT,
                                         NOTSRCCOPY, NOTSRCERASE, PATCOPY, PATPAINT, SRCAND,
                                         SRCERASE, SRCINVERT, SRCPAINT, WHITENESS};

// A raster operation some drivers record for plain copies of DIBs.
constexpr std::uint32_t kDibCopyRop = 0x00B8074A;

bool Converted(std::uint32_t Rop)
{
    for (std::uint32_t r : kBitBltRops)
        if (r == Rop)
            return true;
    return false;
}

bool OnlyCopies(std::uint32_t Rop) { return Rop != NOTSRCCOPY && Rop != BLACKNESS && Rop != WHITENESS; }

TPDFJPEGImage JpegOf(const TDib &Dib)
{
    return TPDFJPEGImage(std::vector<std::uint8_t>(Dib.Bits(), Dib.Bits() + Dib.BitsSize()));
}

// The source rectangle of the DIB drawn into a fresh W x H bitmap of Format.
TPDFBitmap Draw(const TDib &Dib, int W, int H, int XSrc, int YSrc, int WSrc, int HSrc, std::uint32_t Rop,
                TPDFPixelFormat Format)
{
    TPDFBitmap b = CreateDibBitmap(W, H, Format);
    if (Dib.IsJpeg()) {
        const TPDFJPEGImage jpeg = JpegOf(Dib);
        if (jpeg.GetWidth() > MaxDibSide || jpeg.GetHeight() > MaxDibSide)
            throw EPDFError("JPEG picture too large");
        const TPDFBitmap src = jpeg.ToBitmap();
        const int top = Dib.TopDown() ? YSrc : src.GetHeight() - YSrc - HSrc;
        StretchBlt(b, 0, 0, W, H, src, XSrc, top, WSrc, HSrc, Rop);
    } else
        StretchDIBits(b, 0, 0, W, H, XSrc, YSrc, WSrc, HSrc, Dib, Rop);
    return b;
}

} // namespace

template <class Body> void TEMWParser::OutsideText(Body &&B)
{
    const bool was = FInText;
    if (was)
        SetInText(false);
    try {
        B();
    } catch (...) {
        if (was)
            SetInText(true);
        throw;
    }
    if (was)
        SetInText(true);
}

int TEMWParser::AddBitmap(const TPDFBitmap &Bitmap)
{
    const TImageCompressionType kind = Bitmap.GetPixelFormat() == pf1bit ? itcCCITT4
                                       : FEMFOptions->ColorImagesAsJPEG  ? itcJpeg
                                                                         : itcFlate;
    return FImages->AddImage(Bitmap, kind);
}

int TEMWParser::AddDib(const TRecordDib &Src, int W, int H, int XSrc, int YSrc, int WSrc, int HSrc,
                       std::uint32_t Rop, bool OneBit, bool FlipX, bool FlipY)
{
    const TDib &dib = Src.Dib;
    if (W <= 0 || H <= 0)
        throw EPDFError("Empty bitmap");
    if (dib.IsJpeg() && OnlyCopies(Rop) && !FlipX && !FlipY && XSrc == 0 && YSrc == 0) {
        // Already compressed: passed on as it is when shown whole.
        const TPDFJPEGImage jpeg = JpegOf(dib);
        if (WSrc == jpeg.GetWidth() && HSrc == jpeg.GetHeight())
            return FImages->AddImage(jpeg, itcJpeg);
    }
    TPDFBitmap b = Draw(dib, W, H, XSrc, YSrc, WSrc, HSrc, Rop, dib.Monochrome() ? pf1bit : pf24bit);
    if (FlipX || FlipY)
        FlipBMP(b, FlipX, FlipY);
    // Only some records keep one-bit pictures apart; the others are
    // device pictures in colour.
    if (b.GetPixelFormat() == pf1bit && !OneBit)
        return AddBitmap(b.To24Bit());
    return AddBitmap(b);
}

void TEMWParser::ShowAtBounds(const TEmfRecord &Rec, int Index, int Extra)
{
    const TEmfRect r = Rec.Rect(8);
    FCanvas->ShowImage(Index, GX(false, r.Left), GY(false, r.Top), GX(false, double(r.Right) - r.Left + Extra),
                       GY(false, double(r.Bottom) - r.Top + Extra), 0);
}

void TEMWParser::FillDestination(int X, int Y, int W, int H)
{
    FCanvas->Rectangle(GX(true, X), GY(true, Y), GX(true, double(X) + W), GY(true, double(Y) + H));
    FCanvas->Fill();
}

void TEMWParser::FillDestinationOrEndPath(const TEmfRecord &Rec)
{
    const int x = Rec.I32(24), y = Rec.I32(28), w = Rec.I32(32), h = Rec.I32(36);
    if (w == 0 || h == 0)
        FCanvas->NewPath();
    else
        FillDestination(x, y, w, h);
}

void TEMWParser::Blit(const TEmfRecord &Rec, bool OwnSourceSize, std::uint32_t Rop)
{
    OutsideText([&] {
        const int x = Rec.I32(24), y = Rec.I32(28), w = Rec.I32(32), h = Rec.I32(36);
        if (w == 0 || h == 0)
            return;
        if (Rec.U32(88) == 0 || Rec.U32(96) == 0) {
            // No bitmap: the area takes the brush, whatever the operation.
            SetBrushColor(!FCha);
            FillDestination(x, y, w, h);
            return;
        }
        // A source with a size of its own is scaled into the destination,
        // not cut to it.
        const int ws = OwnSourceSize ? Rec.I32(100) : w, hs = OwnSourceSize ? Rec.I32(104) : h;
        const TRecordDib src(Rec, 84, Rec.U32(80));
        ShowAtBounds(Rec, AddDib(src, w, h, Rec.I32(44), Rec.I32(48), ws, hs, Rop, false), 1);
    });
}

void TEMWParser::DoBitBlt(const TEmfRecord &Rec)
{
    const std::uint32_t rop = Rec.U32(40);
    if (!Converted(rop))
        return;
    const TEmfRect b = Rec.Rect(8);
    if (b.Left > 0 && b.Top > 0 && (b.Right < 0 || b.Bottom < 0))
        return;
    Blit(Rec, false, rop);
}

// The transparent colour is not applied.
void TEMWParser::DoTransparentBLT(const TEmfRecord &Rec) { Blit(Rec, true, SRCCOPY); }

void TEMWParser::DoMaskBlt(const TEmfRecord &Rec)
{
    OutsideText([&] {
        const int w = Rec.I32(32), h = Rec.I32(36);
        if (w == 0 || h == 0 || Rec.U32(88) == 0 || Rec.U32(96) == 0)
            return;
        const TRecordDib src(Rec, 84, Rec.U32(80));
        ShowAtBounds(Rec, AddDib(src, w, h, Rec.I32(44), Rec.I32(48), w, h, Rec.U32(40), false), 1);
    });
}

void TEMWParser::DoStretchBlt(const TEmfRecord &Rec)
{
    if (Rec.U32(84) == 0 || Rec.U32(92) == 0) {
        FillDestinationOrEndPath(Rec);
        return;
    }
    // The whole bitmap covers the bounds; source rectangle and destination
    // size are not used.
    const TRecordDib src(Rec, 84, Rec.U32(80));
    const int w = src.Dib.Width(), h = src.Dib.Height();
    ShowAtBounds(Rec, AddDib(src, w, h, 0, 0, w, h, Rec.U32(40), false), 1);
}

void TEMWParser::DoSetDibitsToDevice(const TEmfRecord &Rec)
{
    const int xs = Rec.I32(32), ys = Rec.I32(36), w = Rec.I32(40), h = Rec.I32(44);
    if (w <= 0 || h <= 0 || Rec.U32(52) == 0 || Rec.U32(60) == 0)
        return;
    const TRecordDib src(Rec, 48, Rec.U32(64));
    int index;
    if (src.Dib.IsJpeg())
        index = AddDib(src, w, h, xs, ys, w, h, SRCCOPY, false);
    else {
        TPDFBitmap b = CreateDibBitmap(w, h, src.Dib.Monochrome() ? pf1bit : pf24bit);
        const std::uint32_t first = Rec.U32(68), scans = Rec.U32(72);
        if (first > std::uint32_t(MaxDibSide) || scans > std::uint32_t(MaxDibSide))
            throw EPDFError("Scan lines past the bitmap");
        SetDIBitsToDevice(b, 0, 0, w, h, xs, ys, int(first), int(scans), src.Dib);
        index = AddBitmap(b.GetPixelFormat() == pf1bit ? b.To24Bit() : b);
    }
    const TEmfRect r = Rec.Rect(8);
    FCanvas->ShowImage(index, GX(false, r.Left), GY(false, r.Top), FX() * CalX * XScale * w, FY() * CalY * YScale * h,
                       0);
}

void TEMWParser::DoStretchDiBits(const TEmfRecord &Rec)
{
    const TEmfRect r = Rec.Rect(8);
    const int xd = Rec.I32(24), yd = Rec.I32(28), xs = Rec.I32(32), ys = Rec.I32(36);
    const int ws = Rec.I32(40), hs = Rec.I32(44), wd = Rec.I32(72), hd = Rec.I32(76);
    const double width = FX() * CalX * XScale * wd, height = FY() * CalY * YScale * hd;
    if ((double(r.Right) - r.Left + 1 <= 0 || double(r.Bottom) - r.Top + 1 <= 0) && (width < 0.01 || height < 0.01))
        return;
    std::uint32_t rop = Rec.U32(68);
    if (rop == kDibCopyRop)
        rop = SRCCOPY;
    if (ws == INT_MIN || hs == INT_MIN)
        throw EPDFError("Bitmap size not valid"); // a width or height without a positive counterpart
    const TRecordDib src(Rec, 48, Rec.U32(64));
    // HALFTONE stretching keeps the picture as it is.
    const bool flip = SBM != 4;
    const int index =
        AddDib(src, std::abs(ws), std::abs(hs), xs, ys, ws, hs, rop, true, flip && wd < 0, flip && hd < 0);
    FCanvas->ShowImage(index, GX(true, xd), GY(true, yd), std::fabs(width), std::fabs(height), 0);
}

void TEMWParser::DoAlphaBlend(const TEmfRecord &Rec)
{
    const int ws = Rec.I32(100), hs = Rec.I32(104);
    if (ws <= 0 || hs <= 0) {
        FillDestinationOrEndPath(Rec);
        return;
    }
    const TRecordDib src(Rec, 84, Rec.U32(80));
    // The source keeps its alpha; the blend goes onto white, and the result is opaque.
    const TPDFBitmap first = Draw(src.Dib, ws, hs, Rec.I32(44), Rec.I32(48), ws, hs, SRCCOPY, pf32bit);
    TPDFBitmap blended = CreateDibBitmap(ws, hs, pf24bit);
    AlphaBlend(blended, 0, 0, ws, hs, first, 0, 0, ws, hs, Rec.U32(40));
    ShowAtBounds(Rec, AddBitmap(blended), 0);
}
