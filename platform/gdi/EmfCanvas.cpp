/*
 * Records drawing calls through a TEmfWriter while tracking, in 64-bit coordinates, the union of
 * everything drawn, so that Close can write it as the metafile's bounds. Object creation mirrors
 * the writer's handle slots in FKinds, FPens and FFonts, which lets SelectObject update the
 * current pen and font. Their width and em height then widen the area each drawing call touches.
 * Every public call runs Check first, so nothing is recorded after Close. Restart replaces the
 * writer and all tracked state together.
 */
#include "platform/gdi/EmfCanvas.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>

// Works on the 64-bit product and rounds half away from zero. It returns -1 for a zero denominator
// and for a result outside int. Example: MulDiv(5, 3, 2) gives p = 15, q = 7, r = 1; since 2 ≥ 2,
// q becomes 8. MulDiv(-5, 3, 2) gives -8 the same way.
int MulDiv(int Number, int Numerator, int Denominator)
{
    if (Denominator == 0)
        return -1;
    const long long p = (long long)Number * Numerator;
    // Division truncates toward zero, so the step below moves one unit away from zero when the
    // remainder is at least half the denominator.
    long long q = p / Denominator;
    const long long r = p % Denominator;
    // Half away from zero.
    if (2 * std::llabs(r) >= std::llabs((long long)Denominator))
        q += ((p < 0) != (Denominator < 0)) ? -1 : 1;
    if (q > INT_MAX || q < INT_MIN)
        return -1;
    return int(q);
}

namespace {

// Kind codes stored per handle slot in FKinds. SelectObject reads them to decide whether a handle
// replaces the tracked pen, the tracked font, or neither.
constexpr int KindFree = 0, KindPen = 1, KindBrush = 2, KindFont = 3;

// Em height in pixels of a logical font.
int EmHeight(const TEmfLogFont &Font)
{
    // A negative height is the em size itself. A positive one is scaled by 7/8, so 16 gives 14,
    // never below 1. Zero falls back to 16 pixels, the size Restart and the stock fonts also use.
    if (Font.Height < 0)
        return -Font.Height;
    if (Font.Height > 0)
        return std::max(1, Font.Height * 7 / 8);
    return 16;
}

} // namespace

TMetafileCanvas::TMetafileCanvas(int Width, int Height) { Restart(Width, Height); }

// Resets every tracked value together with a new writer, so the bounds, current point, alignment
// and handle tables of the old recording cannot carry over. Sides below 1 become 1.
void TMetafileCanvas::Restart(int Width, int Height)
{
    FWidth = std::max(1, Width);
    FHeight = std::max(1, Height);
    FWriter = std::make_unique<TEmfWriter>(FWidth, FHeight);
    FClosed = false;
    FAny = false;
    FMinX = FMinY = FMaxX = FMaxY = 0;
    FCurX = FCurY = 0;
    FTextAlign = EMF_TA_LEFT | EMF_TA_TOP;
    // Index 0 is kept in every table, as in the writer, whose handles start at 1. Writer handles
    // can therefore index these vectors directly.
    FKinds.assign(1, KindFree); // slot 0: the metafile itself
    FPens.assign(1, TPenInfo{});
    FFonts.assign(1, TEmfLogFont{});
    FPen = TPenInfo{};
    FFont = TEmfLogFont{};
    FFont.Height = -16;
}

TMetafileCanvas::~TMetafileCanvas() = default;

void TMetafileCanvas::Check() const
{
    if (FClosed)
        throw std::logic_error("metafile canvas already closed");
}

// Normalises the rectangle, then grows the running union. While FAny is false, the Min/Max fields
// hold no drawing, so the first call seeds them instead of merging. The int64_t arguments let
// coordinates plus pen or text margins run past the int range.
void TMetafileCanvas::Touch(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom)
{
    if (Left > Right)
        std::swap(Left, Right);
    if (Top > Bottom)
        std::swap(Top, Bottom);
    if (!FAny) {
        FMinX = Left, FMinY = Top, FMaxX = Right, FMaxY = Bottom;
        FAny = true;
        return;
    }
    FMinX = std::min(FMinX, Left);
    FMinY = std::min(FMinY, Top);
    FMaxX = std::max(FMaxX, Right);
    FMaxY = std::max(FMaxY, Bottom);
}

// Margin drawn around geometry by the pen: half its width plus one pixel. Width 5 gives 3, and
// width 1 gives 1. A null pen draws no outline and adds nothing.
int TMetafileCanvas::PenExtra() const
{
    if (FPen.Style == EMF_PS_NULL)
        return 0;
    return std::max(1, FPen.Width) / 2 + 1;
}

void TMetafileCanvas::SetBkMode(uint32_t Mode)
{
    Check();
    FWriter->SetBkMode(Mode);
}

void TMetafileCanvas::SetBkColor(TColorRef Color)
{
    Check();
    FWriter->SetBkColor(Color);
}

void TMetafileCanvas::SetTextColor(TColorRef Color)
{
    Check();
    FWriter->SetTextColor(Color);
}

void TMetafileCanvas::SetTextAlign(uint32_t Align)
{
    Check();
    FWriter->SetTextAlign(Align);
    // Kept for TouchText, which places the estimated text box from this alignment.
    FTextAlign = Align;
}

namespace {

// Grows the list so that Slot is valid, filling any new entries with default values, then stores
// the value.
template <typename T>
void Put(std::vector<T> &List, uint32_t Slot, const T &Value)
{
    if (List.size() <= Slot)
        List.resize(Slot + 1);
    List[Slot] = Value;
}

} // namespace

uint32_t TMetafileCanvas::CreatePen(uint32_t Style, int Width, TColorRef Color)
{
    Check();
    const uint32_t h = FWriter->CreatePen(Style, Width, Color);
    Put(FKinds, h, KindPen);
    // The width is stored as at least 1 for PenExtra, while the writer records it as given.
    Put(FPens, h, TPenInfo{Style, std::max(1, Width)});
    return h;
}

uint32_t TMetafileCanvas::CreateSolidBrush(TColorRef Color) { return CreateBrushIndirect(EMF_BS_SOLID, Color); }

uint32_t TMetafileCanvas::CreateBrushIndirect(uint32_t Style, TColorRef Color, uint32_t Hatch)
{
    Check();
    const uint32_t h = FWriter->CreateBrushIndirect(Style, Color, Hatch);
    Put(FKinds, h, KindBrush);
    return h;
}

uint32_t TMetafileCanvas::CreateFontIndirectW(const TEmfLogFont &Font)
{
    Check();
    const uint32_t h = FWriter->ExtCreateFontIndirectW(Font);
    Put(FKinds, h, KindFont);
    Put(FFonts, h, Font);
    return h;
}

void TMetafileCanvas::SelectObject(uint32_t Handle)
{
    Check();
    FWriter->SelectObject(Handle);
    // Stock handles have no table entries, so they are decoded here. The null pen removes the pen
    // margin, the black and white pens count as 1-pixel solid, and the stock fonts restore the
    // 16-pixel default. Stock brushes change nothing tracked.
    if (Handle & EMF_STOCK) {
        if (Handle == EMF_NULL_PEN)
            FPen = {EMF_PS_NULL, 0};
        else if (Handle == EMF_BLACK_PEN || Handle == EMF_WHITE_PEN)
            FPen = {EMF_PS_SOLID, 1};
        else if (Handle == EMF_SYSTEM_FONT || Handle == EMF_DEFAULT_GUI_FONT) {
            FFont = TEmfLogFont{};
            FFont.Height = -16;
        }
        return;
    }
    // The writer has already thrown for a free or unknown slot, so Handle indexes valid entries. A
    // brush leaves the pen and font as they were.
    if (FKinds[Handle] == KindPen)
        FPen = FPens[Handle];
    else if (FKinds[Handle] == KindFont)
        FFont = FFonts[Handle];
}

void TMetafileCanvas::DeleteObject(uint32_t Handle)
{
    Check();
    FWriter->DeleteObject(Handle);
    // Marked free only after the writer accepts the deletion, so a rejected handle leaves the
    // tables unchanged.
    FKinds[Handle] = KindFree;
}

void TMetafileCanvas::MoveToEx(int X, int Y)
{
    Check();
    FWriter->MoveToEx(X, Y);
    FCurX = X;
    FCurY = Y;
}

void TMetafileCanvas::LineTo(int X, int Y)
{
    Check();
    FWriter->LineTo(X, Y);
    const int e = PenExtra();
    // The segment's box spans both end points, widened by the pen margin on every side.
    Touch(int64_t(std::min(FCurX, X)) - e, int64_t(std::min(FCurY, Y)) - e, int64_t(std::max(FCurX, X)) + e,
          int64_t(std::max(FCurY, Y)) + e);
    FCurX = X;
    FCurY = Y;
}

void TMetafileCanvas::Rectangle(int Left, int Top, int Right, int Bottom)
{
    Check();
    FWriter->Rectangle(TEmfRect{Left, Top, Right, Bottom});
    const int e = PenExtra();
    Touch(int64_t(std::min(Left, Right)) - e, int64_t(std::min(Top, Bottom)) - e, int64_t(std::max(Left, Right)) + e,
          int64_t(std::max(Top, Bottom)) + e);
}

void TMetafileCanvas::Ellipse(int Left, int Top, int Right, int Bottom)
{
    Check();
    FWriter->Ellipse(TEmfRect{Left, Top, Right, Bottom});
    const int e = PenExtra();
    Touch(int64_t(std::min(Left, Right)) - e, int64_t(std::min(Top, Bottom)) - e, int64_t(std::max(Left, Right)) + e,
          int64_t(std::max(Top, Bottom)) + e);
}

namespace {

// True when every coordinate fits a signed 16-bit value; also true for an empty list.
bool Fits16(const std::vector<TEmfPoint32> &Points)
{
    return std::all_of(Points.begin(), Points.end(), [](const TEmfPoint32 &p) {
        return p.X >= INT16_MIN && p.X <= INT16_MAX && p.Y >= INT16_MIN && p.Y <= INT16_MAX;
    });
}

std::vector<TEmfPoint16> To16(const std::vector<TEmfPoint32> &Points)
{
    std::vector<TEmfPoint16> r;
    r.reserve(Points.size());
    for (const TEmfPoint32 &p : Points)
        r.push_back({int16_t(p.X), int16_t(p.Y)});
    return r;
}

} // namespace

void TMetafileCanvas::Polygon(const std::vector<TEmfPoint32> &Points)
{
    Check();
    // The 16-bit record is used whenever the points allow, since it stores each point in half the
    // bytes.
    if (Fits16(Points))
        FWriter->Polygon16(To16(Points));
    else
        FWriter->Polygon(Points);
    const int e = PenExtra();
    // Each vertex is touched, widened by the pen margin. The union of these boxes covers the whole
    // figure.
    for (const TEmfPoint32 &p : Points)
        Touch(int64_t(p.X) - e, int64_t(p.Y) - e, int64_t(p.X) + e, int64_t(p.Y) + e);
}

void TMetafileCanvas::Polyline(const std::vector<TEmfPoint32> &Points)
{
    Check();
    if (Fits16(Points))
        FWriter->Polyline16(To16(Points));
    else
        FWriter->Polyline(Points);
    const int e = PenExtra();
    for (const TEmfPoint32 &p : Points)
        Touch(int64_t(p.X) - e, int64_t(p.Y) - e, int64_t(p.X) + e, int64_t(p.Y) + e);
}

// Estimates the text's box from the current font and alignment. Example: em 16, three units, no
// advances, left and top alignment: width = 48 + 16 = 64 and height = 24. The call is then Touch(X
// - 16, Y - 8, X + 64, Y + 32).
void TMetafileCanvas::TouchText(int X, int Y, const std::u16string &Text, const std::vector<int32_t> &Dx)
{
    if (Text.empty())
        return;
    const int em = EmHeight(FFont);
    // Without advances a character is taken as at most one em wide.
    int64_t width = 0;
    if (Dx.empty())
        width = int64_t(em) * int64_t(Text.size());
    else
        for (int32_t d : Dx)
            width += std::abs(int64_t(d));
    width += em; // the last glyph may reach past its advance (italics)
    const int64_t height = int64_t(em) * 3 / 2;
    int64_t left = X;
    // Only the alignment bits that can equal EMF_TA_RIGHT or EMF_TA_CENTER are compared. Any other
    // value keeps the reference point as the left edge.
    const uint32_t hor = FTextAlign & 6;
    if (hor == EMF_TA_RIGHT)
        left = X - width;
    else if (hor == EMF_TA_CENTER)
        left = X - width / 2;
    int64_t top = Y;
    const uint32_t ver = FTextAlign & 24;
    if (ver == EMF_TA_BASELINE)
        top = Y - height;
    else if (ver == EMF_TA_BOTTOM)
        top = Y - height;
    // An extra em on the left and half an em above and below leave room for glyphs that overhang
    // their box.
    Touch(left - em, top - em / 2, left + width, top + height + em / 2);
}

void TMetafileCanvas::ExtTextOutW(int X, int Y, uint32_t Options, const TEmfRect *Clip, const std::u16string &Text,
                                  const std::vector<int32_t> &Dx)
{
    Check();
    FWriter->ExtTextOutW(X, Y, Text, Dx, Options, Clip);
    // An opaque clip rectangle is painted even where no glyph falls, so it joins the bounds.
    if (Clip && (Options & EMF_ETO_OPAQUE))
        Touch(Clip->Left, Clip->Top, Clip->Right, Clip->Bottom);
    TouchText(X, Y, Text, Dx);
}

void TMetafileCanvas::StretchDIBits(const TEmfRect &Dest, const TEmfBitmap &Bitmap)
{
    Check();
    FWriter->StretchDIBits(Dest, Bitmap);
    Touch(Dest.Left, Dest.Top, Dest.Right, Dest.Bottom);
}

TMetafile TMetafileCanvas::Close()
{
    Check();
    FClosed = true;
    // Clamped to half the int32 range, so coordinates that were pushed out by margins still fit
    // the header's 32-bit fields.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    if (FAny)
        FWriter->SetBounds(TEmfRect{clamp(FMinX), clamp(FMinY), clamp(FMaxX), clamp(FMaxY)});
    else
        FWriter->SetBounds(TEmfRect{0, 0, -1, -1});
    // SetBounds has to come before Finish, because the writer rejects header changes once it has
    // finished.
    return TMetafile(FWriter->Finish());
}
