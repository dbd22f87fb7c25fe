/*
 * Turns a page display list into a placeable Windows metafile. TWmf holds the growing
 * little-endian byte buffer, the object slot table and the largest record size. TWmfPageWriter
 * writes setup records, then records for each item in list order. Finish frees the last objects,
 * adds the end record and fills in both headers, which need the final size and counts. Pens,
 * brushes, fonts and the text colour are cached, so a record is emitted only when a value changes,
 * and each new object replaces the one before it.
 */
#include "platform/gdi/WmfWriter.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// The 0x80..0x9F row of Windows-1252 (0: not used).
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] && Cp1252High[i] == c)
            return char(0x80 + i);
    return '?';
}

int16_t Clamp16(int32_t v)
{
    // Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768.
    return int16_t(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

class TWmf {
public:
    std::vector<uint8_t> data;
    // Size in words of the largest record so far, which the metafile header needs.
    uint32_t maxRecordWords = 0;
    // True where an object index is in use; the vector only grows, so its size is the object count
    // written to the header.
    std::vector<bool> slots;
    // Where the open record begins, so that End can patch its size.
    size_t recordStart = 0;

    void Put16(uint16_t v)
    {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    }
    void Put32(uint32_t v)
    {
        Put16(uint16_t(v));
        Put16(uint16_t(v >> 16));
    }
    void Begin(uint16_t Function)
    {
        // The size is a placeholder until End knows the length.
        recordStart = data.size();
        Put32(0);
        Put16(Function);
    }
    void End()
    {
        // Records are counted in 16-bit words, so an odd length gets a zero byte.
        if ((data.size() - recordStart) % 2)
            data.push_back(0);
        const size_t words = (data.size() - recordStart) / 2;
        if (words > std::numeric_limits<uint32_t>::max())
            throw std::length_error("metafile record too large");
        // The size field is 32 bits, little-endian, and counts the 6 header bytes too.
        for (int i = 0; i < 4; ++i)
            data[recordStart + i] = uint8_t(words >> (8 * i));
        maxRecordWords = std::max(maxRecordWords, uint32_t(words));
    }
    void Simple(uint16_t Function, std::initializer_list<int32_t> Params)
    {
        Begin(Function);
        for (int32_t p : Params)
            Put16(uint16_t(Clamp16(p)));
        End();
    }
    uint16_t TakeSlot()
    {
        // The lowest free index comes first: with slots 0 and 2 taken, 1 is returned.
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i]) {
                slots[i] = true;
                return uint16_t(i);
            }
        slots.push_back(true);
        return uint16_t(slots.size() - 1);
    }
    void Delete(uint16_t Slot)
    {
        slots[Slot] = false;
        // Record 0x01F0 deletes the object at that index.
        Simple(0x01F0, {Slot});
    }
};

constexpr uint16_t META_SETBKMODE = 0x0102;
constexpr uint16_t META_SETMAPMODE = 0x0103;
constexpr uint16_t META_SETTEXTALIGN = 0x012E;
constexpr uint16_t META_SELECTOBJECT = 0x012D;
constexpr uint16_t META_SETWINDOWORG = 0x020B;
constexpr uint16_t META_SETWINDOWEXT = 0x020C;
constexpr uint16_t META_SETTEXTCOLOR = 0x0209;
constexpr uint16_t META_MOVETO = 0x0214;
constexpr uint16_t META_LINETO = 0x0213;
constexpr uint16_t META_RECTANGLE = 0x041B;
constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr uint16_t META_CREATEFONTINDIRECT = 0x02FB;
constexpr uint16_t META_EXTTEXTOUT = 0x0A32;
constexpr uint16_t META_STRETCHDIB = 0x0F43;

class TWmfPageWriter {
public:
    explicit TWmfPageWriter(const TPageDisplayList &Page) : page(Page)
    {
        // Placeable header and the metafile header are filled in by Finish.
        m.data.resize(22 + 18, 0);
        m.Simple(META_SETMAPMODE, {8}); // MM_ANISOTROPIC
        m.Simple(META_SETWINDOWORG, {0, 0});
        // Parameters are written in reverse, here height before width and Y before X in the
        // records below. The window extent equals the page size, so one logical unit matches one
        // page pixel at the 96 units an inch of the placeable header.
        m.Simple(META_SETWINDOWEXT, {Page.Height, Page.Width});
        m.Simple(META_SETBKMODE, {EMF_TRANSPARENT, 0});
        m.Simple(META_SETTEXTALIGN, {int32_t(EMF_TA_BASELINE), 0});
    }

    void Draw(const TDlFillRect &R)
    {
        // Empty rectangles emit nothing, not even object selections.
        if (R.Rect.IsEmpty())
            return;
        SelectPen(std::nullopt);
        SelectBrush(R.Color);
        // With no pen the fill stops short of right and bottom, as in the list.
        m.Simple(META_RECTANGLE, {R.Rect.Bottom, R.Rect.Right, R.Rect.Top, R.Rect.Left});
    }

    void Draw(const TDlLine &L)
    {
        // Widths below 1 become 1.
        SelectPen(std::pair(std::max(1, L.Width), L.Color));
        m.Simple(META_MOVETO, {L.Y1, L.X1});
        m.Simple(META_LINETO, {L.Y2, L.X2});
    }

    void Draw(const TDlText &T)
    {
        if (T.Text.empty())
            return;
        SelectFont(T.Font);
        // The text colour is sent only when it changes, like the cached objects.
        if (!textColor || *textColor != T.Color) {
            m.Begin(META_SETTEXTCOLOR);
            m.Put32(T.Color & 0xFFFFFF);
            m.End();
            textColor = T.Color;
        }
        std::vector<size_t> units;
        const std::string bytes = Utf16ToCp1252(T.Text, &units);
        // Longer strings are dropped, because the byte count must fit a 16-bit word.
        if (bytes.size() > 0x7FFF)
            return;
        std::vector<int32_t> dx(bytes.size(), 0);
        // Each advance is added to the byte its unit maps to, so a surrogate pair's two advances
        // land on its single '?' byte: units a, high, low, b with advances 7, 12, 0, 7 give dx 7,
        // 12, 7.
        for (size_t i = 0; i < T.Text.size() && i < T.Advances.size(); ++i)
            dx[units[i]] += T.Advances[i];
        m.Begin(META_EXTTEXTOUT);
        m.Put16(uint16_t(Clamp16(T.Y)));
        m.Put16(uint16_t(Clamp16(T.X)));
        // Record layout: y, x, byte count, options, clip rectangle, string padded to even length,
        // then one dx per byte.
        m.Put16(uint16_t(bytes.size()));
        m.Put16(uint16_t(EMF_ETO_CLIPPED));
        for (int32_t v : {T.Clip.Left, T.Clip.Top, T.Clip.Right, T.Clip.Bottom})
            m.Put16(uint16_t(Clamp16(v)));
        m.data.insert(m.data.end(), bytes.begin(), bytes.end());
        if (bytes.size() % 2)
            m.data.push_back(0);
        for (int32_t d : dx)
            m.Put16(uint16_t(Clamp16(d)));
        m.End();
    }

    void Draw(const TDlPicture &P)
    {
        const TEmfBitmap &b = P.Bitmap;
        // Pictures are skipped unless both dimensions fit 16 bits and Rgb holds exactly 3 bytes
        // per pixel.
        if (P.Box.IsEmpty() || b.Width <= 0 || b.Height <= 0 || b.Width > 0x7FFF || b.Height > 0x7FFF
            || size_t(b.Width) * size_t(b.Height) * 3 != b.Rgb.size())
            return;
        m.Begin(META_STRETCHDIB);
        m.Put32(EMF_SRCCOPY);
        // What follows is reversed: usage, source height and width, source y and x (both 0), then
        // destination height, width, y and x.
        m.Put16(0); // DIB_RGB_COLORS
        m.Put16(uint16_t(b.Height));
        m.Put16(uint16_t(b.Width));
        m.Put16(0);
        m.Put16(0);
        m.Put16(uint16_t(Clamp16(P.Box.Height())));
        m.Put16(uint16_t(Clamp16(P.Box.Width())));
        m.Put16(uint16_t(Clamp16(P.Box.Top)));
        m.Put16(uint16_t(Clamp16(P.Box.Left)));
        AppendDib24(m.data, b);
        m.End();
    }

    std::vector<uint8_t> Finish()
    {
        // Objects still selected are deleted before the end record.
        for (uint16_t *slot : {&penSlot, &brushSlot, &fontSlot})
            if (*slot != NoSlot)
                m.Delete(*slot);
        // Function 0 with no parameters makes a 3-word end record.
        m.Simple(0x0000, {}); // EOF
        std::vector<uint8_t> &d = m.data;
        auto put16 = [&](size_t at, uint16_t v) {
            d[at] = uint8_t(v);
            d[at + 1] = uint8_t(v >> 8);
        };
        auto put32 = [&](size_t at, uint32_t v) {
            put16(at, uint16_t(v));
            put16(at + 2, uint16_t(v >> 16));
        };
        // Placeable header: key, handle 0, a bounding box from 0, 0 to the page size, 96 units an
        // inch, and a reserved field.
        put32(0, 0x9AC6CDD7);
        put16(4, 0);
        put16(6, 0);
        put16(8, 0);
        put16(10, uint16_t(Clamp16(page.Width)));
        put16(12, uint16_t(Clamp16(page.Height)));
        put16(14, PageDpi);
        put32(16, 0);
        // Its checksum is the XOR of its first ten words.
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum ^= uint16_t(d[i] | d[i + 1] << 8);
        put16(20, sum);
        // META_HEADER
        put16(22, 1);      // memory metafile
        put16(24, 9);      // header words
        put16(26, 0x0300); // version
        // Metafile size in words, counted from the metafile header and not from the placeable one.
        put32(28, uint32_t((d.size() - 22) / 2));
        // The slot table's size is the largest number of objects alive at once.
        put16(32, uint16_t(m.slots.size()));
        put32(34, m.maxRecordWords);
        put16(38, 0);
        // After this the writer holds no data, so Finish is called once, last.
        return std::move(d);
    }

private:
    static constexpr uint16_t NoSlot = 0xFFFF;

    uint16_t Create(uint16_t Function, const std::vector<uint8_t> &Params)
    {
        // The slot is taken before the old object is freed, so a replacement never reuses the
        // index it replaces: with a pen in slot 0, the new pen goes to 1, and 0 is free again for
        // the next object.
        const uint16_t slot = m.TakeSlot();
        m.Begin(Function);
        m.data.insert(m.data.end(), Params.begin(), Params.end());
        m.End();
        return slot;
    }

    void Replace(uint16_t &Current, uint16_t New)
    {
        // The new object is selected before the old one is deleted, so the old one is no longer in
        // use when it is removed.
        m.Simple(META_SELECTOBJECT, {New});
        if (Current != NoSlot)
            m.Delete(Current);
        Current = New;
    }

    static void Add16(std::vector<uint8_t> &v, int32_t x)
    {
        const uint16_t u = uint16_t(Clamp16(x));
        v.push_back(uint8_t(u));
        v.push_back(uint8_t(u >> 8));
    }
    static void Add32(std::vector<uint8_t> &v, uint32_t x)
    {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
    }

    void SelectPen(std::optional<std::pair<int32_t, TColorRef>> Pen)
    {
        // penSet separates "no pen selected yet" from "null pen", since both keep nullopt in pen.
        if (penSet && pen == Pen)
            return;
        penSet = true;
        pen = Pen;
        std::vector<uint8_t> p;
        // Pen parameters are style, width, a zero word and colour; nullopt gives a null pen.
        Add16(p, Pen ? int32_t(EMF_PS_SOLID) : int32_t(EMF_PS_NULL));
        Add16(p, Pen ? Pen->first : 0);
        Add16(p, 0);
        Add32(p, Pen ? Pen->second & 0xFFFFFF : 0);
        Replace(penSlot, Create(META_CREATEPENINDIRECT, p));
    }

    void SelectBrush(TColorRef Color)
    {
        if (brush && *brush == Color)
            return;
        brush = Color;
        std::vector<uint8_t> p;
        // Brush parameters are style, colour and hatch 0.
        Add16(p, EMF_BS_SOLID);
        Add32(p, Color & 0xFFFFFF);
        Add16(p, 0);
        Replace(brushSlot, Create(META_CREATEBRUSHINDIRECT, p));
    }

    void SelectFont(const TDlFont &F)
    {
        if (font && *font == F)
            return;
        font = F;
        std::vector<uint8_t> p;
        // A negative height asks for the em height, which is what TDlFont::PixelSize holds.
        Add16(p, -F.PixelSize);
        Add16(p, 0);
        Add16(p, 0);
        Add16(p, 0);
        Add16(p, F.Weight);
        for (uint8_t b : {uint8_t(F.Italic), uint8_t(F.Underline), uint8_t(F.StrikeOut), uint8_t(0) /*ANSI*/,
                          uint8_t(4), uint8_t(0), uint8_t(5), uint8_t(0)})
            p.push_back(b);
        // The face name is cut to 31 bytes and NUL-padded to 32, so it always ends in a zero byte.
        std::string name = Utf16ToCp1252(Utf8ToUtf16(F.FaceName)).substr(0, 31);
        name.resize(32, '\0');
        p.insert(p.end(), name.begin(), name.end());
        Replace(fontSlot, Create(META_CREATEFONTINDIRECT, p));
    }

    const TPageDisplayList &page;
    TWmf m;
    bool penSet = false;
    std::optional<std::pair<int32_t, TColorRef>> pen;
    std::optional<TColorRef> brush;
    std::optional<TDlFont> font;
    std::optional<TColorRef> textColor;
    uint16_t penSlot = NoSlot, brushSlot = NoSlot, fontSlot = NoSlot;
};

} // namespace

std::string Utf16ToCp1252(const std::u16string &Text, std::vector<size_t> *Units)
{
    std::string r;
    if (Units)
        Units->assign(Text.size(), 0);
    for (size_t i = 0; i < Text.size(); ++i) {
        char32_t c = Text[i];
        // Units[i] is the byte index of unit i, so several units can share one byte.
        if (Units)
            (*Units)[i] = r.size();
        // A valid surrogate pair becomes one '?' with both units mapped to it; a lone surrogate
        // falls through to ToCp1252 and also becomes '?'.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000) {
            if (Units)
                (*Units)[i + 1] = r.size();
            ++i;
            r.push_back('?');
            continue;
        }
        r.push_back(ToCp1252(c));
    }
    return r;
}

std::vector<uint8_t> PageToWmf(const TPageDisplayList &Page)
{
    TWmfPageWriter p(Page);
    for (const TDlItem &item : Page.Items)
        std::visit([&](const auto &i) { p.Draw(i); }, item);
    return p.Finish();
}
