/*
 * Reads and writes big-endian TrueType fields, with every read and in-place write checked against
 * the buffer's size. It also fetches font tables and opens faces through the platform font
 * service. It parses a format-4 character map into segments that GlyphOf resolves against the kept
 * table bytes. It splits glyf by loca into per-glyph byte arrays and extends a set of marked
 * glyphs with the components of marked composites. The subset builder uses Components both here
 * and to find the glyph-index words it rewrites.
 */
#include "PDFTTFTables.h"

namespace {

[[noreturn]] void FormatError() { throw EPDFError("Incorrect or unknown font format"); }

constexpr unsigned ARG_1_AND_2_ARE_WORDS = 0x0001;
constexpr unsigned WE_HAVE_A_SCALE = 0x0008;
constexpr unsigned MORE_COMPONENTS = 0x0020;
constexpr unsigned WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
constexpr unsigned WE_HAVE_A_TWO_BY_TWO = 0x0080;

// Composites nest a few levels in real fonts; deeper chains are cut.
constexpr int MaxComponentDepth = 16;

} // namespace

std::uint16_t TTFGet16(const TTTFBytes &d, std::size_t At)
{
    // The bound is written as a difference so that adding 2 to a position near the top of size_t
    // cannot wrap; a position equal to the size also fails.
    if (At > d.size() || d.size() - At < 2)
        FormatError();
    return std::uint16_t(d[At] << 8 | d[At + 1]);
}

std::int16_t TTFGetS16(const TTTFBytes &d, std::size_t At) { return std::int16_t(TTFGet16(d, At)); }

std::uint32_t TTFGet32(const TTTFBytes &d, std::size_t At)
{
    return std::uint32_t(TTFGet16(d, At)) << 16 | TTFGet16(d, At + 2);
}

void TTFSet16(TTTFBytes &d, std::size_t At, unsigned Value)
{
    if (At > d.size() || d.size() - At < 2)
        FormatError();
    d[At] = std::uint8_t(Value >> 8);
    d[At + 1] = std::uint8_t(Value);
}

void TTFPut16(TTTFBytes &d, unsigned Value)
{
    d.push_back(std::uint8_t(Value >> 8));
    d.push_back(std::uint8_t(Value));
}

void TTFPut32(TTTFBytes &d, std::uint32_t Value)
{
    TTFPut16(d, Value >> 16);
    TTFPut16(d, Value & 0xFFFF);
}

TTTFBytes ReadFontTable(const TFontFace &Face, const char (&Tag)[5], bool Required)
{
    TTTFBytes d;
    if (!Face.GetFontData(SfntTag(Tag), d)) {
        if (Required)
            throw EPDFError("Cannot recieve data from font");
        // An optional missing table comes back empty, whatever GetFontData may have left in it.
        d.clear();
    }
    return d;
}

std::unique_ptr<TFontFace> OpenPDFFontFace(const PDFString &FontName, TPDFFontStyles Style, int EmHeight)
{
    TLogFont lf;
    lf.FaceName = FontName;
    // A negative height asks the font layer for a character (em) height rather than a cell height.
    lf.Height = -EmHeight;
    lf.Weight = Style.Contains(TPDFFontStyle::fsBold) ? 700 : 400;
    lf.Italic = Style.Contains(TPDFFontStyle::fsItalic);
    auto face = TFontService::Current().Open(lf);
    if (!face)
        throw EPDFError("Cannot recieve data from font");
    return face;
}

std::uint16_t TTTFCmap4::GlyphOf(std::uint16_t Code) const
{
    for (const TSegment &s : Segments) {
        if (Code < s.Start || Code > s.End)
            continue;
        if (s.RangeOffset == 0)
            return std::uint16_t(Code + s.Delta);
        // By the format-4 rule the offset counts from the range-offset word itself. For example,
        // with the word at 100, RangeOffset 8, Start 0x41 and code 0x43, the glyph word is read at
        // 100+8+4=112.
        const std::size_t at = s.RangeOffsetAt + s.RangeOffset + 2 * std::size_t(Code - s.Start);
        if (at > Table.size() || Table.size() - at < 2)
            return 0;
        const std::uint16_t g = TTFGet16(Table, at);
        // A zero in the glyph array means the code is not mapped; any other value gets the delta
        // added modulo 65536.
        return g ? std::uint16_t(g + s.Delta) : 0;
    }
    return 0;
}

bool TTTFCmap4::Contains(std::uint16_t Code) const
{
    for (const TSegment &s : Segments)
        if (Code >= s.Start && Code <= s.End)
            return true;
    return false;
}

TTTFCmap4 ReadCmap4(TTTFBytes Cmap)
{
    TTTFCmap4 r;
    const unsigned n = TTFGet16(Cmap, 2);
    std::int64_t offset = -1;
    // Encoding records are 8 bytes each after the 4-byte header: platform, encoding and a 32-bit
    // offset. Platform 3 encoding 1 ends the search. Encoding 0 records keep overwriting the
    // offset, so the last one is used when no encoding 1 exists.
    for (unsigned i = 0; i < n; ++i) {
        const std::size_t rec = 4 + std::size_t(i) * 8;
        const unsigned platform = TTFGet16(Cmap, rec), encoding = TTFGet16(Cmap, rec + 2);
        if (platform == 3 && encoding == 1) {
            offset = TTFGet32(Cmap, rec + 4);
            break;
        }
        if (platform == 3 && encoding == 0)
            offset = TTFGet32(Cmap, rec + 4);
    }
    if (offset < 0)
        FormatError();
    if (std::size_t(offset) + 14 > Cmap.size())
        throw EPDFError("Offset Error");
    const std::size_t t = std::size_t(offset);
    if (TTFGet16(Cmap, t) != 4)
        FormatError();
    // In format 4, segCountX2 sits at +6 and end codes start at +14. A 2-byte pad follows, then
    // start codes, deltas and range offsets, each 2*segCount bytes; the check below covers the
    // last array.
    const unsigned segCount = TTFGet16(Cmap, t + 6) / 2;
    const std::size_t ends = t + 14, starts = ends + 2 * segCount + 2, deltas = starts + 2 * segCount,
                      ranges = deltas + 2 * segCount;
    if (ranges + 2 * std::size_t(segCount) > Cmap.size())
        FormatError();
    for (unsigned i = 0; i < segCount; ++i) {
        TTTFCmap4::TSegment s;
        s.End = TTFGet16(Cmap, ends + 2 * i);
        s.Start = TTFGet16(Cmap, starts + 2 * i);
        s.Delta = TTFGetS16(Cmap, deltas + 2 * i);
        s.RangeOffsetAt = ranges + 2 * i;
        s.RangeOffset = TTFGet16(Cmap, s.RangeOffsetAt);
        r.Segments.push_back(s);
    }
    r.Table = std::move(Cmap);
    return r;
}

void TTTFGlyphs::Load(const TTTFBytes &Loca, const TTTFBytes &Glyf, bool LongLoca, unsigned NumGlyphs)
{
    Glyph.assign(NumGlyphs, {});
    Marked.assign(NumGlyphs, false);
    // loca holds NumGlyphs+1 offsets, and the short form stores half the byte offset. Glyph i is
    // the byte range [offset(i), offset(i+1)), which is empty for a glyph without an outline.
    auto offset = [&](unsigned i) -> std::size_t {
        return LongLoca ? TTFGet32(Loca, 4 * std::size_t(i)) : std::size_t(TTFGet16(Loca, 2 * std::size_t(i))) * 2;
    };
    for (unsigned i = 0; i < NumGlyphs; ++i) {
        const std::size_t a = offset(i), b = offset(i + 1);
        if (b < a || b > Glyf.size())
            FormatError();
        Glyph[i].assign(Glyf.begin() + std::ptrdiff_t(a), Glyf.begin() + std::ptrdiff_t(b));
    }
}

void TTTFGlyphs::Mark(unsigned ID)
{
    // Out-of-range ids, such as a cmap result beyond numGlyphs, are ignored.
    if (ID < Marked.size())
        Marked[ID] = true;
}

std::vector<std::pair<std::uint16_t, std::size_t>> TTTFGlyphs::Components(const TTTFBytes &G)
{
    std::vector<std::pair<std::uint16_t, std::size_t>> r;
    // Only a negative contour count marks a composite glyph; its component records begin after the
    // 10-byte glyph header.
    if (G.size() < 10 || TTFGetS16(G, 0) >= 0)
        return r;
    std::size_t p = 10;
    for (;;) {
        if (p + 4 > G.size())
            break;
        const unsigned flags = TTFGet16(G, p);
        // Each record holds flags and a glyph index, whose position is kept so callers can rewrite
        // it. Two arguments follow, as words or as bytes, and then an optional transform of 2, 4
        // or 8 bytes. A truncated record list simply ends the scan.
        r.emplace_back(TTFGet16(G, p + 2), p + 2);
        p += 4;
        p += (flags & ARG_1_AND_2_ARE_WORDS) ? 4 : 2;
        if (flags & WE_HAVE_A_SCALE)
            p += 2;
        else if (flags & WE_HAVE_AN_X_AND_Y_SCALE)
            p += 4;
        else if (flags & WE_HAVE_A_TWO_BY_TWO)
            p += 8;
        if (!(flags & MORE_COMPONENTS))
            break;
    }
    return r;
}

void TTTFGlyphs::CloseComposites()
{
    // A glyph goes on the work list only when it first becomes marked. Each glyph is therefore
    // expanded at most once, reference cycles end, and MaxComponentDepth bounds how far a chain is
    // followed.
    std::vector<std::pair<unsigned, int>> work;
    for (unsigned i = 0; i < Marked.size(); ++i)
        if (Marked[i])
            work.emplace_back(i, 0);
    while (!work.empty()) {
        const auto [id, depth] = work.back();
        work.pop_back();
        if (depth >= MaxComponentDepth)
            continue;
        for (const auto &[component, at] : Components(Glyph[id])) {
            (void)at;
            if (component < Marked.size() && !Marked[component]) {
                Marked[component] = true;
                work.emplace_back(component, depth + 1);
            }
        }
    }
}
