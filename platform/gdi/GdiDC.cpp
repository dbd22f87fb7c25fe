/*
 * Keeps the GDI state that metafile records change, without any drawing device. A handle map holds
 * pens, brushes and fonts: the stock ones are built once in the constructor and created ones are
 * added through Add. SelectObject and the mapping, transform and mode setters write the current
 * state S, and SaveDC and RestoreDC push and pop copies of it. Text queries go through
 * CurrentFace, which opens the selected font from the font service and caches it until the
 * selection changes. Free helpers convert face names between UTF-16, UTF-8 and Windows-1252 and
 * compose world transforms.
 */
#include "platform/gdi/GdiDC.h"

#include "platform/gdi/CodePage.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

// Row-vector order: a point is multiplied by A and then by B, so B's translation is added last.
// Example: A shifts x by 5 and B scales by 2, so r.eDx = 5 * 2 + 0 + 0 = 10 and the point 0,0
// lands at 10,0.
XFORM MultiplyXForm(const XFORM &A, const XFORM &B)
{
    XFORM r;
    r.eM11 = A.eM11 * B.eM11 + A.eM12 * B.eM21;
    r.eM12 = A.eM11 * B.eM12 + A.eM12 * B.eM22;
    r.eM21 = A.eM21 * B.eM11 + A.eM22 * B.eM21;
    r.eM22 = A.eM21 * B.eM12 + A.eM22 * B.eM22;
    r.eDx = A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx;
    r.eDy = A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy;
    return r;
}

namespace {

// Windows-1252 as UTF-16, byte by byte (undefined bytes map to themselves).
const std::array<char16_t, 256> &AnsiTable()
{
    // Built once, on first call, from one-byte conversions. A byte whose conversion fails or
    // yields more than one unit keeps its own value.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            std::u16string u;
            t[std::size_t(b)] = CodePageToUtf16(1252, std::string(1, char(b)), u) && u.size() == 1 ? u[0] : char16_t(b);
        }
        return t;
    }();
    return table;
}

// Works as the inverse of AnsiTable. ASCII passes through, other units are searched in the upper
// 128 entries with the lowest matching byte winning, and '?' stands for a unit no byte maps to.
char AnsiOf(char16_t c)
{
    if (c < 0x80)
        return char(c);
    const auto &t = AnsiTable();
    for (int b = 0x80; b < 256; ++b)
        if (t[std::size_t(b)] == c)
            return char(b);
    return '?';
}

// Encodes one code point in one to four bytes, chosen by its range; for example U+00E9 gives 0xC3
// 0xA9. Callers combine surrogate pairs before calling.
void AppendUtf8(std::string &s, char32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Counts up to the first zero but never past the 32 units of lfFaceName, so an unterminated name
// counts as 32.
std::size_t FaceLen(const char16_t *Name)
{
    std::size_t n = 0;
    while (n < 32 && Name[n])
        ++n;
    return n;
}

// Sets only height, weight, charset and a face name of at most 31 units. The rest keeps the
// LOGFONTW defaults and the 32nd unit stays zero.
LOGFONTW StockFont(const char16_t *Face, int Height, int Weight)
{
    LOGFONTW f;
    f.lfHeight = Height;
    f.lfWeight = Weight;
    f.lfCharSet = ANSI_CHARSET;
    for (int i = 0; Face[i] && i < 31; ++i)
        f.lfFaceName[i] = Face[i];
    return f;
}

// Serves as the cache key for CurrentFace: height, width, weight, italic, charset and the full
// face name. A change only to escapement, underline or other fields keeps the cached face.
bool SameFont(const LOGFONTW &A, const LOGFONTW &B)
{
    if (A.lfHeight != B.lfHeight || A.lfWidth != B.lfWidth || A.lfWeight != B.lfWeight || A.lfItalic != B.lfItalic
        || A.lfCharSet != B.lfCharSet)
        return false;
    for (int i = 0; i < 32; ++i)
        if (A.lfFaceName[i] != B.lfFaceName[i])
            return false;
    return true;
}

} // namespace

// A valid pair such as 0xD800 0xDC00 combines to 0x10000 and uses up both units. Lone or reversed
// surrogates become U+FFFD.
std::string FaceNameUtf8(const LOGFONTW &Font)
{
    std::string s;
    const std::size_t n = FaceLen(Font.lfFaceName);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = Font.lfFaceName[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && Font.lfFaceName[i + 1] >= 0xDC00 && Font.lfFaceName[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (Font.lfFaceName[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(s, c);
    }
    return s;
}

namespace {

// Everything but the face name.
template <class To, class From> To SameMetrics(const From &Font)
{
    // To starts from its defaults, so its face name is all zeros; callers fill at most 31 units,
    // which leaves it terminated.
    To t;
    t.lfHeight = Font.lfHeight;
    t.lfWidth = Font.lfWidth;
    t.lfEscapement = Font.lfEscapement;
    t.lfOrientation = Font.lfOrientation;
    t.lfWeight = Font.lfWeight;
    t.lfItalic = Font.lfItalic;
    t.lfUnderline = Font.lfUnderline;
    t.lfStrikeOut = Font.lfStrikeOut;
    t.lfCharSet = Font.lfCharSet;
    t.lfOutPrecision = Font.lfOutPrecision;
    t.lfClipPrecision = Font.lfClipPrecision;
    t.lfQuality = Font.lfQuality;
    t.lfPitchAndFamily = Font.lfPitchAndFamily;
    return t;
}

} // namespace

// Face units outside Windows-1252 become '?', so a later LogFontToWide cannot bring them back.
LOGFONTA LogFontToAnsi(const LOGFONTW &Font)
{
    LOGFONTA a = SameMetrics<LOGFONTA>(Font);
    const std::size_t n = FaceLen(Font.lfFaceName);
    for (std::size_t i = 0; i < n && i < 31; ++i)
        a.lfFaceName[i] = AnsiOf(Font.lfFaceName[i]);
    return a;
}

// Maps each byte through AnsiTable, stopping at the first zero or after 31 bytes.
LOGFONTW LogFontToWide(const LOGFONTA &Font)
{
    LOGFONTW w = SameMetrics<LOGFONTW>(Font);
    for (int i = 0; i < 31 && Font.lfFaceName[i]; ++i)
        w.lfFaceName[i] = AnsiTable()[static_cast<unsigned char>(Font.lfFaceName[i])];
    return w;
}

// ---------------------------------------------------------------- construction

TGdiDC::TGdiDC()
{
    // Stock objects take the handles 1 + index.
    for (int i = 0; i <= STOCK_LAST; ++i) {
        TObject o;
        switch (i) {
        case WHITE_BRUSH: o.Type = OBJ_BRUSH, o.Brush = {BS_SOLID, 0xFFFFFF, 0}; break;
        case LTGRAY_BRUSH: o.Type = OBJ_BRUSH, o.Brush = {BS_SOLID, 0xAAAAAA, 0}; break;
        case GRAY_BRUSH: o.Type = OBJ_BRUSH, o.Brush = {BS_SOLID, 0x808080, 0}; break;
        case DKGRAY_BRUSH: o.Type = OBJ_BRUSH, o.Brush = {BS_SOLID, 0x666666, 0}; break;
        case BLACK_BRUSH: o.Type = OBJ_BRUSH, o.Brush = {BS_SOLID, 0, 0}; break;
        case NULL_BRUSH: o.Type = OBJ_BRUSH, o.Brush = {BS_NULL, 0, 0}; break;
        case DC_BRUSH: o.Type = OBJ_BRUSH, o.Brush = {BS_SOLID, 0xFFFFFF, 0}; break;
        case WHITE_PEN: o.Type = OBJ_PEN, o.Pen = {PS_SOLID, {0, 0}, 0xFFFFFF}; break;
        case BLACK_PEN: o.Type = OBJ_PEN, o.Pen = {PS_SOLID, {0, 0}, 0}; break;
        case NULL_PEN: o.Type = OBJ_PEN, o.Pen = {PS_NULL, {0, 0}, 0}; break;
        case DC_PEN: o.Type = OBJ_PEN, o.Pen = {PS_SOLID, {0, 0}, 0}; break;
        case OEM_FIXED_FONT: o.Type = OBJ_FONT, o.Font = StockFont(u"Terminal", 12, 400); break;
        case ANSI_FIXED_FONT: o.Type = OBJ_FONT, o.Font = StockFont(u"Courier", 13, 400); break;
        case ANSI_VAR_FONT: o.Type = OBJ_FONT, o.Font = StockFont(u"MS Sans Serif", 13, 400); break;
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT: o.Type = OBJ_FONT, o.Font = StockFont(u"System", 16, 700); break;
        case SYSTEM_FIXED_FONT: o.Type = OBJ_FONT, o.Font = StockFont(u"Fixedsys", 15, 400); break;
        case DEFAULT_GUI_FONT: o.Type = OBJ_FONT, o.Font = StockFont(u"MS Shell Dlg", -11, 400); break;
        default: break; // 9 unused, 15 the palette: no object here
        }
        // Indices 9 and 15 leave o.Type at 0 and get no entry, so handles 10 and 16 stay unknown
        // to Find and GetStockObject.
        if (o.Type)
            FObjects[HGDIOBJ(1 + i)] = o;
    }
    // This gives 18 stock entries (20 indices minus 9 and 15). ObjectCount subtracts them, so
    // MaxGdiObjects limits created objects only. The first created object gets handle 21, the one
    // after DC_PEN's 20.
    FStockCount = int(FObjects.size());
    FNext = STOCK_LAST + 2;
    // Reset selects the default objects, so the stock entries above must exist first.
    Reset();
}

TGdiDC::~TGdiDC() = default;

void TGdiDC::Reset()
{
    // A fresh TState has 0 handles, so each SelectObject below returns its own handle rather than
    // a previous one.
    S = TState();
    FSaved.clear();
    SelectObject(GetStockObject(WHITE_BRUSH));
    SelectObject(GetStockObject(BLACK_PEN));
    SelectObject(GetStockObject(SYSTEM_FONT));
}

// ---------------------------------------------------------------- objects

HGDIOBJ TGdiDC::GetStockObject(int Index) const
{
    // Index 9 or 15 passes the range test but has no entry, so it yields 0.
    if (Index < 0 || Index > STOCK_LAST || !FObjects.count(HGDIOBJ(1 + Index)))
        return 0;
    return HGDIOBJ(1 + Index);
}

HGDIOBJ TGdiDC::Add(const TObject &Obj)
{
    // Stock entries do not count toward the limit. A full table returns 0 and adds nothing.
    if (ObjectCount() >= MaxGdiObjects)
        return 0;
    // Handles are never reused, and never 0 or -1.
    while (FObjects.count(FNext) || FNext <= STOCK_LAST + 1)
        FNext = FNext >= 0x7FFFFFF0 ? STOCK_LAST + 2 : FNext + 1;
    // Here FNext is past every taken handle and past the stock range 1..20. After 0x7FFFFFF0 the
    // counter starts again at 21.
    const HGDIOBJ h = FNext++;
    FObjects[h] = Obj;
    return h;
}

const TGdiDC::TObject *TGdiDC::Find(HGDIOBJ Obj) const
{
    auto it = FObjects.find(Obj);
    return it == FObjects.end() ? nullptr : &it->second;
}

int TGdiDC::ObjectCount() const { return int(FObjects.size()) - FStockCount; }

// Each create stores a TObject with only the member of its type filled; the other members keep
// their defaults.
HGDIOBJ TGdiDC::CreatePenIndirect(const LOGPEN &Pen) { return Add({OBJ_PEN, Pen, {}, {}}); }
HGDIOBJ TGdiDC::CreateBrushIndirect(const LOGBRUSH &Brush) { return Add({OBJ_BRUSH, {}, Brush, {}}); }
HGDIOBJ TGdiDC::CreateFontIndirectW(const LOGFONTW &Font) { return Add({OBJ_FONT, {}, {}, Font}); }

bool TGdiDC::DeleteObject(HGDIOBJ Obj)
{
    // Handles 20 and below (the stock range, plus 0 and negatives) are refused.
    if (Obj <= STOCK_LAST + 1)
        return false;
    return FObjects.erase(Obj) > 0;
}

HGDIOBJ TGdiDC::SelectObject(HGDIOBJ Obj)
{
    const TObject *o = Find(Obj);
    if (!o)
        return 0;
    HGDIOBJ old = 0;
    switch (o->Type) {
    case OBJ_PEN: old = S.PenH, S.PenH = Obj, S.Pen = o->Pen; break;
    case OBJ_BRUSH: old = S.BrushH, S.BrushH = Obj, S.Brush = o->Brush; break;
    case OBJ_FONT: old = S.FontH, S.FontH = Obj, S.Font = o->Font; break;
    default: return 0;
    }
    // Each type has its own slot in S, and old is the previous handle of that type only. When none
    // was selected (handle 0), Obj itself is returned, so success is still nonzero.
    return old ? old : Obj;
}

int TGdiDC::GetObjectType(HGDIOBJ Obj) const
{
    const TObject *o = Find(Obj);
    return o ? o->Type : 0;
}

// Shared by GetPen, GetBrush and GetFont. It copies the member through a pointer-to-member only
// when the type matches, and leaves Out untouched otherwise.
template <class T> bool TGdiDC::Get(HGDIOBJ Obj, int Type, T TObject::*Member, T &Out) const
{
    const TObject *o = Find(Obj);
    if (!o || o->Type != Type)
        return false;
    Out = o->*Member;
    return true;
}

bool TGdiDC::GetPen(HGDIOBJ Obj, LOGPEN &Pen) const { return Get(Obj, OBJ_PEN, &TObject::Pen, Pen); }
bool TGdiDC::GetBrush(HGDIOBJ Obj, LOGBRUSH &Brush) const { return Get(Obj, OBJ_BRUSH, &TObject::Brush, Brush); }
bool TGdiDC::GetFont(HGDIOBJ Obj, LOGFONTW &Font) const { return Get(Obj, OBJ_FONT, &TObject::Font, Font); }

// ---------------------------------------------------------------- mapping

int TGdiDC::SetMapMode(int Mode)
{
    // Modes outside 1..8 return 0 and change nothing.
    if (Mode < MM_TEXT || Mode > MM_ANISOTROPIC)
        return 0;
    const int old = S.MapMode;
    S.MapMode = Mode;
    // Fixed modes reset both extents to 1,1. MM_ANISOTROPIC keeps the extents set earlier, and
    // MM_ISOTROPIC keeps them but equalises the scales.
    if (Mode != MM_ISOTROPIC && Mode != MM_ANISOTROPIC)
        S.WindowExt = {1, 1}, S.ViewportExt = {1, 1};
    else if (Mode == MM_ISOTROPIC)
        AdjustIsotropic();
    return old;
}

void TGdiDC::AdjustIsotropic()
{
    // Does nothing outside isotropic mode, and with a zero window extent, which would otherwise
    // divide by zero.
    if (S.MapMode != MM_ISOTROPIC || !S.WindowExt.cx || !S.WindowExt.cy)
        return;
    // The axis with the smaller scale wins; signs stay.
    const double sx = std::fabs(double(S.ViewportExt.cx) / S.WindowExt.cx);
    const double sy = std::fabs(double(S.ViewportExt.cy) / S.WindowExt.cy);
    // Example: window 100 x 100 and viewport 200 x -50 give sx 2 and sy 0.5. sy wins, so viewport
    // cx becomes 100 * 0.5 = 50 and the result is 50 x -50. The rounded size is capped at the int
    // maximum before its sign is put back.
    if (sx < sy) {
        const double v = std::fabs(double(S.WindowExt.cy) * sx);
        const int sign = S.ViewportExt.cy < 0 ? -1 : 1;
        S.ViewportExt.cy = int(std::lround(std::min(v, 2147483647.0))) * sign;
    } else if (sy < sx) {
        const double v = std::fabs(double(S.WindowExt.cx) * sy);
        const int sign = S.ViewportExt.cx < 0 ? -1 : 1;
        S.ViewportExt.cx = int(std::lround(std::min(v, 2147483647.0))) * sign;
    }
}

bool TGdiDC::SetExt(TEmfSize &Ext, int X, int Y)
{
    // Outside the two scalable modes the call succeeds without storing anything. A zero extent
    // fails and stores nothing either.
    if (S.MapMode != MM_ISOTROPIC && S.MapMode != MM_ANISOTROPIC)
        return true; // ignored, as GDI does
    if (X == 0 || Y == 0)
        return false;
    Ext = {X, Y};
    AdjustIsotropic();
    return true;
}

bool TGdiDC::SetWindowExtEx(int X, int Y) { return SetExt(S.WindowExt, X, Y); }

bool TGdiDC::SetWindowOrgEx(int X, int Y)
{
    S.WindowOrg = {X, Y};
    return true;
}

bool TGdiDC::SetViewportExtEx(int X, int Y) { return SetExt(S.ViewportExt, X, Y); }

bool TGdiDC::SetViewportOrgEx(int X, int Y)
{
    S.ViewportOrg = {X, Y};
    return true;
}

bool TGdiDC::ScaleExt(TEmfSize &Ext, int XNum, int XDenom, int YNum, int YDenom)
{
    if (S.MapMode != MM_ISOTROPIC && S.MapMode != MM_ANISOTROPIC)
        return true;
    if (XDenom == 0 || YDenom == 0)
        return false;
    // 64-bit products avoid overflow. The division truncates toward zero: 300 * 2 / 3 = 200, but 1
    // * 1 / 2 = 0 is rejected below, as is any result beyond the int range.
    const long long x = (long long)Ext.cx * XNum / XDenom;
    const long long y = (long long)Ext.cy * YNum / YDenom;
    if (x == 0 || y == 0 || std::llabs(x) > 0x7FFFFFFF || std::llabs(y) > 0x7FFFFFFF)
        return false;
    Ext = {int(x), int(y)};
    AdjustIsotropic();
    return true;
}

bool TGdiDC::ScaleWindowExtEx(int XNum, int XDenom, int YNum, int YDenom)
{
    return ScaleExt(S.WindowExt, XNum, XDenom, YNum, YDenom);
}

bool TGdiDC::ScaleViewportExtEx(int XNum, int XDenom, int YNum, int YDenom)
{
    return ScaleExt(S.ViewportExt, XNum, XDenom, YNum, YDenom);
}

// ---------------------------------------------------------------- world transform

int TGdiDC::SetGraphicsMode(int Mode)
{
    // Other modes return 0 and leave the mode as it was.
    if (Mode != GM_COMPATIBLE && Mode != GM_ADVANCED)
        return 0;
    const int old = S.GraphicsMode;
    S.GraphicsMode = Mode;
    return old;
}

bool TGdiDC::SetWorldTransform(const XFORM &X)
{
    S.Transform = X;
    return true;
}

bool TGdiDC::ModifyWorldTransform(const XFORM &X, int Mode)
{
    switch (Mode) {
    case MWT_IDENTITY: S.Transform = XFORM(); return true;
    // Left multiply applies X before the current transform and right multiply applies it after,
    // following MultiplyXForm's order.
    case MWT_LEFTMULTIPLY: S.Transform = MultiplyXForm(X, S.Transform); return true;
    case MWT_RIGHTMULTIPLY: S.Transform = MultiplyXForm(S.Transform, X); return true;
    case MWT_SET: S.Transform = X; return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- modes

int TGdiDC::SetBkMode(int Mode) { return std::exchange(S.BkMode, Mode); }

// Like SetBkMode above, these setters store any value as given and return the previous one through
// std::exchange.
int TGdiDC::SetPolyFillMode(int Mode) { return std::exchange(S.PolyFillMode, Mode); }

int TGdiDC::SetROP2(int Mode) { return std::exchange(S.ROP2, Mode); }

int TGdiDC::SetStretchBltMode(int Mode) { return std::exchange(S.StretchBltMode, Mode); }

std::uint32_t TGdiDC::SetTextAlign(std::uint32_t Align) { return std::exchange(S.TextAlign, Align); }

COLORREF TGdiDC::SetTextColor(COLORREF Color) { return std::exchange(S.TextColor, Color); }

COLORREF TGdiDC::SetBkColor(COLORREF Color) { return std::exchange(S.BkColor, Color); }

int TGdiDC::SetArcDirection(int Direction)
{
    // Any other direction returns 0 and changes nothing.
    if (Direction != AD_COUNTERCLOCKWISE && Direction != AD_CLOCKWISE)
        return 0;
    const int old = S.ArcDirection;
    S.ArcDirection = Direction;
    return old;
}

// ---------------------------------------------------------------- saved states

int TGdiDC::SaveDC()
{
    // The returned depth counts from 1, so 0 is free to mean failure.
    if (int(FSaved.size()) >= MaxSavedDCs)
        return 0;
    FSaved.push_back(S);
    return int(FSaved.size());
}

bool TGdiDC::RestoreDC(int N)
{
    const int count = int(FSaved.size());
    int index; // 0-based entry to restore
    // Example with three saved states: N = -1 gives index 2 and N = 1 gives index 0, while N = 0
    // fails. The chosen entry becomes S and is removed together with every entry after it, so the
    // next SaveDC returns index + 1.
    if (N < 0) {
        if (-(long long)N > count)
            return false;
        index = count + N;
    } else if (N > 0) {
        if (N > count)
            return false;
        index = N - 1;
    } else {
        return false;
    }
    S = FSaved[std::size_t(index)];
    FSaved.resize(std::size_t(index));
    // Objects deleted meanwhile are no longer selectable; the copies stay in use.
    return true;
}

// ---------------------------------------------------------------- text

TFontFace *TGdiDC::CurrentFace()
{
    // The face is cached against a copy of the selected font, and SameFont decides whether a new
    // selection needs a new open.
    if (FFaceValid && SameFont(FFaceFont, S.Font))
        return FFace.get();
    // The cache is marked valid before opening, so a failed open stays cached as nullptr until the
    // selection changes. Resetting FFace destroys the face, so any pointer returned earlier dies
    // here.
    FFaceValid = true;
    FFaceFont = S.Font;
    FFace.reset();
    TLogFont lf;
    lf.Height = S.Font.lfHeight;
    // Heights are capped to ±0x100000 before they reach the font service, and weight 0 is treated
    // as 400.
    if (lf.Height < -0x100000 || lf.Height > 0x100000)
        lf.Height = lf.Height < 0 ? -0x100000 : 0x100000;
    lf.Weight = S.Font.lfWeight ? S.Font.lfWeight : 400;
    lf.Italic = S.Font.lfItalic != 0;
    lf.CharSet = S.Font.lfCharSet;
    lf.FaceName = FaceNameUtf8(S.Font);
    try {
        TFontService &fs = TFontService::Current();
        FFace = fs.Open(lf);
        // A face without TrueType outlines ("System") is measured as Arial.
        if (!FFace) {
            lf.FaceName = "Arial";
            FFace = fs.Open(lf);
        }
        // As a last resort, the first TrueType family the service lists is tried, if there is one.
        if (!FFace) {
            const auto families = fs.TrueTypeFamilies();
            if (!families.empty()) {
                lf.FaceName = families.front();
                FFace = fs.Open(lf);
            }
        }
    } catch (const EFontError &) {
        FFace.reset();
    }
    return FFace.get();
}

std::string TGdiDC::GetTextFace()
{
    TFontFace *f = CurrentFace();
    // Without a face, the requested name is returned as UTF-8 instead of a resolved family.
    return f ? f->Info().Family : FaceNameUtf8(S.Font);
}

bool TGdiDC::GetTextMetrics(TTextMetric &Metric)
{
    TFontFace *f = CurrentFace();
    if (!f)
        return false;
    Metric = f->TextMetrics();
    return true;
}

namespace {

// A nonzero lfWidth stretches the text by lfWidth over the face's average width.
int WidthScaled(int Width, const LOGFONTW &Font, TFontFace &Face)
{
    // Example: measured width 100, lfWidth -8 and average width 4 give 100 * 8 / 4 = 200. The sign
    // of lfWidth is dropped, and a non-positive average leaves the width unscaled.
    if (Font.lfWidth == 0)
        return Width;
    const int avg = Face.TextMetrics().AveCharWidth;
    if (avg <= 0)
        return Width;
    return int(std::lround(double(Width) * std::abs(double(Font.lfWidth)) / avg));
}

} // namespace

bool TGdiDC::GetTextExtentPoint32W(const char16_t *Text, int Len, TEmfSize &Size)
{
    // Size is zeroed first, so it reads 0,0 on every failure.
    Size = {0, 0};
    TFontFace *f = CurrentFace();
    if (!f || Len < 0)
        return false;
    std::u32string s;
    for (int i = 0; i < Len; ++i) {
        char32_t c = Text[i];
        // A pair combines into one code point. A lone surrogate is passed on as it is, whereas
        // FaceNameUtf8 replaces it.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < Len && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(Text[i + 1]) - 0xDC00);
            ++i;
        }
        s += c;
    }
    int w = 0, h = 0;
    f->TextExtent(s, w, h);
    // Only the width follows lfWidth; the height is the face's own.
    Size = {WidthScaled(w, S.Font, *f), h};
    return true;
}

bool TGdiDC::GetTextExtentPoint32A(const char *Text, int Len, TEmfSize &Size)
{
    std::u16string s;
    // Each byte maps through AnsiTable to one UTF-16 unit, so the wide length equals Len.
    for (int i = 0; i < Len; ++i)
        s += AnsiTable()[static_cast<unsigned char>(Text[i])];
    return GetTextExtentPoint32W(s.data(), int(s.size()), Size);
}
