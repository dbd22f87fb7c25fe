// Text records of the metafile converter.
#include "pdf/PDFEMF.h"

#include "platform/gdi/Combine.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;

constexpr std::uint32_t ETO_OPAQUE = 2;
constexpr std::uint32_t ETO_CLIPPED = 4;
constexpr std::uint32_t ETO_GLYPH_INDEX = 16;
constexpr std::uint32_t ETO_NO_RECT = 256;
constexpr std::uint32_t ETO_SMALL_CHARS = 512;
constexpr std::uint32_t ETO_PDY = 8192;

// A coordinate moved by a rounded distance, kept inside the integers.
std::int32_t Moved(std::int32_t a, double Distance)
{
    return PDFRound(double(a) + PDFRound(Distance));
}

} // namespace

// The locals of one EMR_EXTTEXTOUT record and the steps that share them.
struct TEMWParser::TTextRecord {
    explicit TTextRecord(TEMWParser &Parser) : P(Parser) {}

    TEMWParser &P;
    bool Wide = true;
    TEmfPoint Ref;
    std::uint32_t Count = 0;
    std::uint32_t Options = 0;
    TEmfRect Rect;
    std::size_t Stride = 1;     // advance values per character
    std::u16string Text;        // EMR_EXTTEXTOUTW: units or glyph numbers
    std::string Bytes;          // EMR_EXTTEXTOUTA
    std::vector<double> Values; // the record's advances, Stride per character
    bool Glyphs = false;
    double W = 0;               // text width, logical units
    double X = 0, Y = 0;        // start, canvas device units
    std::vector<float> Advances;
    COLORREF SavedFill = 0;
    bool Opened = false;        // a clip of the record's own is open
    bool ClosedClip = false;    // the active clip was closed for the record

    // The record's clip and opaque rectangle (Start true), and the end of
    // that clip (Start false): whatever "q" the record writes it closes
    // again; a rectangle clip closed for it is opened again, any other clip
    // is dropped.
    void SetClipAndOpaque(bool Start)
    {
        if (P.FInPath)
            return;
        TPDFCanvas &c = *P.FCanvas;
        if (!Start) {
            if (!Opened)
                return;
            c.GStateRestore();
            P.FCha = true;
            P.CurFill = SavedFill; // the fill colour "Q" brought back
            Opened = false;
            if (ClosedClip)
                P.ReopenClip();
            return;
        }
        if (!(Options & (ETO_CLIPPED | ETO_OPAQUE)) && !P.BGMode)
            return;
        const bool opaque =
            ((Options & ETO_OPAQUE) || P.BGMode) && Rect.Right > Rect.Left && Rect.Bottom > Rect.Top;
        if ((Options & ETO_CLIPPED) && Count != 0) {
            ClosedClip = P.CloseClipForText();
            SavedFill = P.CurFill;
            Opened = true;
            c.GStateSave();
            c.NewPath();
            if (opaque)
                P.SetBGColor();
            P.TextRectangle(Rect);
            c.Clip();
            if (opaque)
                c.Fill();
            else
                c.NewPath();
        } else if (opaque) {
            P.SetBGColor();
            c.NewPath();
            P.TextRectangle(Rect);
            c.Fill();
        }
    }

    // A letter and its combining marks become one precomposed letter, the
    // marks' advances added to it.
    void CheckCombine()
    {
        if (Glyphs || !HasCombiningMarks(Text))
            return;
        ComposeMarks(Text, Values, int(Stride));
    }

    // Font, colour, advances, position and the text itself.
    void Draw()
    {
        P.SetFontColor();
        P.SetCurFont();
        if (Wide)
            CheckCombine();
        const std::size_t n = Wide ? Text.size() : Bytes.size();

        if (!Values.empty()) {
            const double unit = P.TextUnitX();
            Advances.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                const double v = Values[i * Stride];
                Advances[i] = float(v * unit);
                W += v;
            }
        } else {
            // Without advances the font tells the width, as GDI measures it.
            TEmfSize s;
            bool measured;
            if (Glyphs)
                measured = P.GlyphExtent(Text, s.cx);
            else
                measured = Wide ? P.DC->GetTextExtentPoint32W(Text.data(), int(n), s)
                                : P.DC->GetTextExtentPoint32A(Bytes.data(), int(n), s);
            W = measured ? s.cx : Rect.Right - double(Rect.Left);
        }

        CalcPosition();
        TPDFCanvas &c = *P.FCanvas;
        const double angle = P.CFont.lfEscapement / 10.0;
        const float *dx = Advances.empty() ? nullptr : Advances.data();
        if (Wide && Glyphs)
            c.ExtGlyphTextOut(X, Y, angle, Text.data(), int(n), dx);
        else if (Wide && dx)
            c.ExtUnicodeTextOut(X, Y, angle, Text.data(), int(n), dx);
        else if (Wide)
            c.UnicodeTextOut(X, Y, angle, Text.data(), int(n));
        else if (dx)
            c.ExtTextOut(X, Y, angle, PDFString(Bytes), dx);
        else
            c.TextOut(X, Y, angle, PDFString(Bytes));
    }

    // X, Y from the reference point or the current position, the alignment,
    // the escapement and the font's metrics.
    void CalcPosition()
    {
        const double e = P.CFont.lfEscapement * Pi / 1800;
        TEmfPoint start = Ref;
        if (P.UpdatePos) {
            start = P.CurVal;
            // The position moves to the end of the text as the device sees
            // it, also where a mapping turns an axis round.
            const double sx = P.GX(true, 1) < P.GX(true, 0) ? -1 : 1;
            const double sy = P.GY(true, 1) < P.GY(true, 0) ? -1 : 1;
            const double mx = P.CFont.lfEscapement ? W * std::cos(e) : W;
            const double my = P.CFont.lfEscapement ? W * std::sin(e) : 0;
            if (P.HorMode == hjLeft) {
                P.CurVal.x = Moved(P.CurVal.x, sx * mx);
                P.CurVal.y = Moved(P.CurVal.y, -sy * my);
            } else if (P.HorMode == hjRight) {
                P.CurVal.x = Moved(P.CurVal.x, -sx * mx);
                P.CurVal.y = Moved(P.CurVal.y, sy * my);
            }
        }
        // Offsets are worked out on the device, where the text runs from left
        // to right with its top up, whatever the signs of the mapping.
        X = P.GX(true, start.x);
        Y = P.GY(true, start.y);
        const double ux = P.TextUnitX(), uy = P.TextUnitY();
        const double h = P.HorMode == hjCenter ? W * ux / 2 : P.HorMode == hjRight ? W * ux : 0;
        if (P.CFont.lfEscapement == 0) {
            if (P.VertMode == vjCenter)
                P.FCanvas->TextFromBaseLine(true);
            else if (P.VertMode == vjDown)
                Y -= P.TextHeightWg() * uy;
            X -= h;
            return;
        }
        if (P.HorMode == hjLeft && P.VertMode == vjUp)
            return;
        double v = 0;
        if (P.VertMode != vjUp) {
            TTextMetric tm;
            if (P.DC->GetTextMetrics(tm))
                v = (P.VertMode == vjCenter ? tm.Ascent : tm.Height) * uy;
        }
        // Back along the baseline by h and up to the top by v, both turned
        // by the escapement.
        X -= h * std::cos(e) + v * std::sin(e);
        Y += h * std::sin(e) - v * std::cos(e);
    }
};

void TEMWParser::TextRectangle(const TEmfRect &R)
{
    FCanvas->Rectangle(GX(true, R.Left), GY(true, R.Top), GX(true, R.Right), GY(true, R.Bottom));
}

bool TEMWParser::CloseClipForText()
{
    if (!Clipping)
        return false;
    FCanvas->GStateRestore();
    RewriteAfterRestore();
    return true;
}

void TEMWParser::ReopenClip()
{
    if (isCR) {
        FCanvas->GStateSave();
        FCanvas->Rectangle(ClipRect.Left, ClipRect.Top, ClipRect.Right, ClipRect.Bottom);
        FCanvas->Clip();
        FCanvas->NewPath();
    } else {
        Clipping = false; // a clip path or region is not rebuilt
    }
}

double TEMWParser::TextUnitX() { return FX() * std::fabs(XScale) * CalX; }

double TEMWParser::TextUnitY() { return FY() * std::fabs(YScale) * CalY; }

bool TEMWParser::GlyphExtent(const std::u16string &Glyphs, std::int32_t &Width)
{
    TFontFace *face = DC->CurrentFace();
    if (!face)
        return false;
    double w = 0;
    for (char16_t g : Glyphs)
        w += std::nearbyint(face->GlyphAdvance(g));
    const LOGFONTW &f = DC->CurrentFont();
    const int avg = face->TextMetrics().AveCharWidth;
    if (f.lfWidth != 0 && avg > 0)
        w = w * std::fabs(double(f.lfWidth)) / avg;
    Width = PDFRound(w);
    return true;
}

double TEMWParser::TextHeightWg()
{
    TEmfSize s;
    return DC->GetTextExtentPoint32W(u"Wg", 2, s) ? s.cy : 0;
}

void TEMWParser::DoExtTextOut(const TEmfRecord &Rec)
{
    TTextRecord t(*this);
    t.Wide = Rec.Type() == EMR_EXTTEXTOUTW;
    t.Ref = Rec.Point(36);
    t.Count = Rec.U32(44);
    const std::uint32_t offString = Rec.U32(48);
    t.Options = Rec.U32(52);
    t.Rect = Rec.Rect(56);
    const std::uint32_t offDx = Rec.U32(72);
    // Advances are (dx, dy) pairs exactly when ETO_PDY says so.
    t.Stride = (t.Options & ETO_PDY) ? 2 : 1;
    // A count or offset past the record skips it whole, before any output.
    // Without characters the offsets are not used (a record that only
    // fills its rectangle).
    if (t.Count) {
        Rec.CheckArray(offString, t.Count, t.Wide ? 2 : 1);
        if (offDx)
            Rec.CheckArray(offDx, t.Count, 4 * t.Stride);
    }
    if (t.Wide) {
        t.Text.resize(t.Count);
        for (std::uint32_t i = 0; i < t.Count; ++i)
            t.Text[i] = char16_t(Rec.U16(offString + 2 * std::size_t(i)));
    } else {
        if (t.Count)
            t.Bytes.assign(reinterpret_cast<const char *>(Rec.Bytes(offString, t.Count)), t.Count);
    }
    if (offDx && t.Count) {
        t.Values.resize(std::size_t(t.Count) * t.Stride);
        for (std::size_t i = 0; i < t.Values.size(); ++i)
            t.Values[i] = Rec.I32(offDx + 4 * i);
    }

    FCanvas->TextFromBaseLine(false);
    t.Glyphs = (t.Options & ETO_GLYPH_INDEX) != 0;
    t.SetClipAndOpaque(true);
    try {
        if (t.Count != 0)
            t.Draw();
    } catch (...) {
        t.SetClipAndOpaque(false); // the record's "q" does not outlive it
        throw;
    }
    t.SetClipAndOpaque(false);
}

void TEMWParser::DoSmallTextOut(const TEmfRecord &Rec)
{
    const std::int32_t x = Rec.I32(8), y = Rec.I32(12);
    const std::uint32_t count = Rec.U32(16);
    const std::uint32_t options = Rec.U32(20);
    const bool hasRect = !(options & ETO_NO_RECT);
    const bool small = (options & ETO_SMALL_CHARS) != 0;
    const std::size_t offText = hasRect ? 52 : 36;
    if (count == 0)
        return;
    Rec.CheckArray(offText, count, small ? 1 : 2);
    const TEmfRect rect = hasRect ? Rec.Rect(36) : TEmfRect();

    std::u16string text;
    std::string bytes;
    if (small)
        bytes.assign(reinterpret_cast<const char *>(Rec.Bytes(offText, count)), count);
    else {
        text.resize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            text[i] = char16_t(Rec.U16(offText + 2 * std::size_t(i)));
    }

    FCanvas->SetCharacterSpacing(0);
    const double angle = CFont.lfEscapement / 10.0;
    auto placeY = [&] {
        double py = GY(true, y);
        if (VertMode == vjCenter) {
            FCanvas->TextFromBaseLine(true);
        } else {
            if (VertMode == vjDown)
                py -= TextHeightWg() * TextUnitY();
            FCanvas->TextFromBaseLine(false);
        }
        return py;
    };

    if (options & ETO_GLYPH_INDEX) {
        if (small) // glyph numbers below 256
            for (char b : bytes)
                text += char16_t(static_cast<unsigned char>(b));
        const double py = placeY();
        SetFontColor();
        SetCurFont();
        FCanvas->ExtGlyphTextOut(GX(true, x), py, angle, text.data(), int(text.size()), nullptr);
        return;
    }

    bool closedClip = false;
    COLORREF fillInClip = CurFill;
    if (hasRect) {
        closedClip = CloseClipForText();
        fillInClip = CurFill;
        FCanvas->GStateSave();
        FCanvas->NewPath();
        TextRectangle(rect);
        FCanvas->Clip();
        FCanvas->NewPath();
    }

    auto closeClip = [&] {
        if (!hasRect)
            return;
        FCanvas->GStateRestore();
        FCha = true;
        CurFill = fillInClip;
        if (closedClip)
            ReopenClip();
    };
    try {
        const double py = placeY();
        SetFontColor();
        SetCurFont();

        TEmfSize ext;
        const bool measured = small ? DC->GetTextExtentPoint32A(bytes.data(), int(bytes.size()), ext)
                                    : DC->GetTextExtentPoint32W(text.data(), int(text.size()), ext);
        double px = GX(true, x);
        if (measured) {
            if (HorMode == hjCenter)
                px -= ext.cx * TextUnitX() / 2;
            else if (HorMode == hjRight)
                px -= ext.cx * TextUnitX();
        }
        if (small)
            FCanvas->TextOut(px, py, angle, PDFString(bytes));
        else
            FCanvas->UnicodeTextOut(px, py, angle, text.data(), int(text.size()));
    } catch (...) {
        closeClip(); // the record's "q" does not outlive it
        throw;
    }
    closeClip();
}
