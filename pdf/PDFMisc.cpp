/*
 * Helpers for writing PDF syntax: integers, references, trimmed decimals, colours, escaped literal
 * strings, UTF-16 text strings and hex words. Alongside sit the Windows-1252 to Unicode mapping,
 * the lookup of a TrueType family serving a charset through TFontService, bitmap flipping,
 * rectangle and rotation helpers, and TPDFStringList. That list keeps an explicit count and
 * capacity, grows in steps up to MaxListSize and joins its lines with FLineBreak.
 */
#include "PDFMisc.h"

#include "PDFGraphics.h"
#include "PDFStream.h"
#include "platform/gdi/GdiFont.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

PDFString IStr(int Value)
{
    // Sixteen bytes hold any 32-bit int, whose longest form, the minimum value, has eleven
    // characters.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, Value);
    return PDFString(buf, r.ptr);
}

// Indirect reference with generation 0: 12 gives "12 0 R".
PDFString GetRef(int ID) { return IStr(ID) + " 0 R"; }

PDFString RectToStr(int Left, int Bottom, int Right, int Top)
{
    return IStr(Left) + ' ' + IStr(Bottom) + ' ' + IStr(Right) + ' ' + IStr(Top);
}

// Zeros go after any minus sign and Width counts the sign: -5 at width 3 gives "-05"; longer
// numbers are never cut.
PDFString IntToStrWithZero(std::int64_t Value, int Width)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, Value);
    PDFString s(buf, r.ptr);
    bool neg = !s.empty() && s[0] == '-';
    if (int(s.size()) < Width)
        s.insert(neg ? 1 : 0, std::size_t(Width) - s.size(), '0');
    return s;
}

PDFString FormatFloat(double Value, bool Precise)
{
    // NaN and infinities would be invalid PDF numbers, so they print as 0.
    if (!std::isfinite(Value))
        return "0";
    // to_chars rounds the exact binary value; exact ties go to even.
    char buf[400];
    // Five decimals when Precise, else two; fixed format never uses an exponent.
    auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Precise ? 5 : 2);
    PDFString s(buf, r.ptr);
    std::size_t dot = s.find('.');
    // Trailing zeros are dropped, and the dot with them: 1.50 gives "1.5", 2.00 gives "2".
    if (dot != PDFString::npos) {
        std::size_t end = s.find_last_not_of('0');
        if (end == dot)
            --end;
        s.erase(end + 1);
    }
    // Small negatives round to "-0.00", trim to "-0" and are written as "0".
    if (s == "-0")
        s = "0";
    return s;
}

PDFString PDFColorToStr(const TPDFColor &Color)
{
    // Components in the order the PDF colour operators take them; an unlisted space gives an empty
    // string.
    switch (Color.ColorSpace) {
    case csGray: return FormatFloat(Color.Gray);
    case csRGB: return FormatFloat(Color.Red) + ' ' + FormatFloat(Color.Green) + ' ' + FormatFloat(Color.Blue);
    case csCMYK:
        return FormatFloat(Color.Cyan) + ' ' + FormatFloat(Color.Magenta) + ' ' + FormatFloat(Color.Yellow) + ' '
            + FormatFloat(Color.Key);
    }
    return PDFString();
}

// Escapes the characters that have meaning inside a PDF literal string; other bytes, non-ASCII
// included, pass through.
PDFString EscapeSpecialChar(const PDFString &s)
{
    PDFString r;
    r.reserve(s.size() + s.size() / 8);
    for (char c : s) {
        switch (c) {
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '(': r += "\\("; break;
        case ')': r += "\\)"; break;
        case '\\': r += "\\\\"; break;
        default: r += c;
        }
    }
    return r;
}

// UTF-16BE after the byte-order mark FE FF, the form PDF text strings take for Unicode; each unit
// is written high byte first, so U+00E9 gives 00 E9, and empty input gives only the two mark
// bytes.
PDFString UnicodeChar(const std::u16string &s)
{
    PDFString r;
    r.reserve(2 * (s.size() + 1));
    r += '\xFE';
    r += '\xFF';
    for (char16_t u : s) {
        r += char(u >> 8);
        r += char(u & 0xFF);
    }
    return r;
}

PDFString WordToHex(std::uint16_t w)
{
    static const char hex[] = "0123456789ABCDEF";
    // Always four uppercase digits: 0x0A3F gives "0A3F".
    return {hex[w >> 12], hex[(w >> 8) & 15], hex[(w >> 4) & 15], hex[w & 15]};
}

// Replaces every Ch; an empty Repl deletes them.
PDFString ReplStr(const PDFString &s, char Ch, const PDFString &Repl)
{
    PDFString r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == Ch)
            r += Repl;
        else
            r += c;
    }
    return r;
}

// Start and result are 1-based and 0 means not found: PosText("b", "abc", 1) searches from index 0
// and returns 2. A Start below 1 counts as 1, one past the end gives 0.
int PosText(const PDFString &Sub, const PDFString &s, int Start)
{
    if (Sub.empty() || s.empty())
        return 0;
    if (Start < 1)
        Start = 1;
    if (std::size_t(Start) > s.size())
        return 0;
    std::size_t p = s.find(Sub, std::size_t(Start) - 1);
    return p == PDFString::npos ? 0 : int(p) + 1;
}

// Only ASCII letters change, as in LCase; other bytes keep their value.
PDFString UCase(const PDFString &s)
{
    PDFString r = s;
    for (char &c : r)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return r;
}

PDFString LCase(const PDFString &s)
{
    PDFString r = s;
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return r;
}

// Windows-1252 0x80..0x9F; the undefined positions stand for themselves.
static const std::uint16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ASCII, 0xA0..0xFE and the mapped 1252 characters count as ANSI; the first test keeps U+0000 ANSI
// although ANSIUNICODEToByte also returns 0 for failure.
bool IsANSICode(std::uint16_t w) { return w < 0x80 || (w >= 0xA0 && w <= 0xFE) || ANSIUNICODEToByte(w) != 0; }

std::uint8_t ANSIUNICODEToByte(std::uint16_t w)
{
    if (w < 0x80 || (w >= 0xA0 && w <= 0xFE))
        return std::uint8_t(w);
    // Example: U+2122 sits at index 25 of Cp1252High and gives byte 0x99; an undefined position
    // such as U+0081 maps back to 0x81.
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == w)
            return std::uint8_t(0x80 + i);
    return 0;
}

// Inverse for bytes 0x80..0x9F; every other byte equals its code point.
std::uint16_t ByteToANSIUNICODE(std::uint8_t b)
{
    if (b >= 0x80 && b <= 0x9F)
        return Cp1252High[b - 0x80];
    return b;
}

// Maps Windows charset numbers to code pages; any charset not listed falls back to 1252.
int CharSetToCodePage(int Charset)
{
    switch (Charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252; // also DEFAULT_CHARSET: the system's default is ANSI here
    }
}

namespace {

// Whether a face serves a charset: symbol faces the symbol charset, every
// other face the letters of the charset's code page.
bool FaceHasCharset(TFontService &Service, const TFontFaceInfo &Face, int Charset)
{
    // The default charset is served by every face.
    if (Charset == DEFAULT_CHARSET)
        return true;
    if (Charset == SYMBOL_CHARSET) {
        // The symbol charset needs a symbol map; the face is opened at size 1000 only to check for
        // it.
        auto f = Service.OpenFace(Face, 1000);
        return f && f->HasSymbolMap();
    }
    return Service.CoversCodePage(Face, CharSetToCodePage(Charset));
}

bool FamilyHasCharset(TFontService &Service, const std::string &Family, int Charset)
{
    for (const TFontFaceInfo &f : Service.FamilyFaces(Family))
        if (FaceHasCharset(Service, f, Charset))
            return true;
    return false;
}

} // namespace

PDFString GetFontByCharset(int Charset)
{
    // The default charset is replaced by the system one before faces are tested.
    if (Charset == DEFAULT_CHARSET)
        Charset = SystemDefaultCharset;
    TFontService &service = TFontService::Current();
    // Arial is tried first, then each family in the order the service lists them; the first that
    // serves the charset wins, and none gives an empty name.
    if (FamilyHasCharset(service, "Arial", Charset))
        return "Arial";
    for (const std::string &family : service.TrueTypeFamilies())
        if (FamilyHasCharset(service, family, Charset))
            return family;
    return "";
}

bool IsTrueType(const PDFString &FontName, int Charset)
{
    // An empty name, or a family with no face serving the charset, is not TrueType.
    if (FontName.empty())
        return false;
    TFontService &service = TFontService::Current();
    const std::vector<TFontFaceInfo> faces = service.FamilyFaces(FontName);
    // The first face of the family that serves the charset decides.
    for (const TFontFaceInfo &f : faces)
        if (FaceHasCharset(service, f, Charset))
            return f.TrueType;
    return false;
}

void FlipBMP(TPDFBitmap &Bitmap, bool FlipX, bool FlipY)
{
    const int w = Bitmap.GetWidth(), h = Bitmap.GetHeight();
    // Swaps whole rows from the outside in; the middle row of an odd height stays.
    if (FlipY)
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(Bitmap.ScanLine(y), Bitmap.ScanLine(y) + Bitmap.RowBytes(), Bitmap.ScanLine(h - 1 - y));
    if (FlipX) {
        // Palette formats are swapped by index, so each pixel keeps its palette entry and sub-byte
        // pixels need no colour lookup.
        const bool palette = Bitmap.GetPixelFormat() == pf1bit || Bitmap.GetPixelFormat() == pf8bit;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) {
                if (palette) {
                    int a = Bitmap.GetPaletteIndex(x, y), b = Bitmap.GetPaletteIndex(w - 1 - x, y);
                    Bitmap.SetPaletteIndex(x, y, b);
                    Bitmap.SetPaletteIndex(w - 1 - x, y, a);
                } else {
                    TPDFColorRef a = Bitmap.GetPixel(x, y), b = Bitmap.GetPixel(w - 1 - x, y);
                    Bitmap.SetPixel(x, y, b);
                    Bitmap.SetPixel(w - 1 - x, y, a);
                }
            }
    }
}

void swp(int &A, int &B) { std::swap(A, B); }
void swp(double &A, double &B) { std::swap(A, B); }

// Afterwards x1 <= x2 and y1 <= y2.
void NormalizeRect(int &x1, int &y1, int &x2, int &y2)
{
    if (x1 > x2)
        swp(x1, x2);
    if (y1 > y2)
        swp(y1, y2);
}

void NormalizeRect(double &x1, double &y1, double &x2, double &y2)
{
    if (x1 > x2)
        swp(x1, x2);
    if (y1 > y2)
        swp(y1, y2);
}

// Top is passed as y1 and Bottom as y2, so afterwards Top <= Bottom.
void NormalizeRect(TPDFRect &Rect) { NormalizeRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }

void RotateCoordinate(double X, double Y, double Angle, double &XO, double &YO)
{
    // Angle is in degrees, counterclockwise with y pointing up: rotating (1, 0) by 90 gives about
    // (0, 1).
    double a = Angle * M_PI / 180.0;
    XO = X * std::cos(a) - Y * std::sin(a);
    YO = X * std::sin(a) + Y * std::cos(a);
}

TDoublePoint DPoint(double X, double Y) { return TDoublePoint{X, Y}; }

void QuickSortArray(std::vector<std::uint16_t> &A) { std::sort(A.begin(), A.end()); }

// ---------------------------------------------------------------- TPDFStringList

void TPDFStringList::IndexError(int Index)
{
    // Always throws, so callers never go on with a bad index.
    throw EPDFStringListError("Listenindex überschreitet das Maximum (" + IStr(Index) + ")");
}

void TPDFStringList::SetCapacity(int NewCapacity)
{
    // Capacity can't drop below the count nor exceed MaxListSize.
    if (NewCapacity < FCount || NewCapacity > MaxListSize)
        throw EPDFStringListError("Kapazität der Liste ist erschöpft (" + IStr(NewCapacity) + ")");
    FList.resize(std::size_t(NewCapacity));
    FCapacity = NewCapacity;
}

void TPDFStringList::Grow()
{
    // Steps: up to 8 grow by 4, up to 64 by 16, above that by a quarter; 0 becomes 4, 12 becomes
    // 28, 100 becomes 125.
    int delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    std::int64_t want = std::int64_t(FCapacity) + delta;
    // Near the limit the step is cut to MaxListSize; at the limit want exceeds it and the list
    // reports it is full.
    if (want > MaxListSize)
        want = FCapacity < MaxListSize ? MaxListSize : std::int64_t(MaxListSize) + 1;
    if (want > MaxListSize)
        throw EPDFStringListError("Kapazität der Liste ist erschöpft (" + std::to_string(want) + ")");
    SetCapacity(int(want));
}

int TPDFStringList::Add(const PDFString &S)
{
    // The new item's index is FCount - 1 after the insert.
    Insert(FCount, S);
    return FCount - 1;
}

void TPDFStringList::Insert(int Index, const PDFString &S)
{
    if (Index < 0 || Index > FCount)
        IndexError(Index);
    if (FCount == FCapacity)
        Grow();
    // Moves the tail up one slot to free Index; Index equal to FCount appends with no moves.
    for (int i = FCount; i > Index; --i)
        FList[i] = std::move(FList[i - 1]);
    FList[Index] = S;
    ++FCount;
}

const PDFString &TPDFStringList::Get(int Index) const
{
    if (Index < 0 || Index >= FCount)
        IndexError(Index);
    return FList[Index];
}

void TPDFStringList::Clear()
{
    // Releases the storage too, so capacity restarts at 0.
    FList.clear();
    FList.shrink_to_fit();
    FCount = 0;
    FCapacity = 0;
}

PDFString TPDFStringList::GetTextStr() const
{
    std::size_t size = 0;
    // Each line is followed by the break, the last one included.
    for (int i = 0; i < FCount; ++i)
        size += FList[i].size() + FLineBreak.size();
    PDFString r;
    r.reserve(size);
    for (int i = 0; i < FCount; ++i) {
        r += FList[i];
        r += FLineBreak;
    }
    return r;
}

void TPDFStringList::SetTextStr(const PDFString &Text)
{
    Clear();
    std::size_t p = 0;
    const std::size_t n = Text.size();
    // A NUL ends the text. CR LF, a lone CR or a lone LF each end one line: "a\r\n\nb" gives "a",
    // "" and "b", and a break at the very end adds no empty line.
    while (p < n && Text[p] != '\0') {
        std::size_t start = p;
        while (p < n && Text[p] != '\0' && Text[p] != '\r' && Text[p] != '\n')
            ++p;
        Add(Text.substr(start, p - start));
        if (p < n && Text[p] == '\r')
            ++p;
        if (p < n && Text[p] == '\n')
            ++p;
    }
}

void TPDFStringList::SaveToStream(TPDFStream &Stream) const { Stream.WriteString(GetTextStr()); }

void TPDFStringList::SaveToFile(const std::string &FileName) const
{
    // The file is closed explicitly once written.
    TPDFFileStream f(FileName);
    SaveToStream(f);
    f.Close();
}
