/*
 * Builds a table of UTF-16 code units from the face's format-4 character map, each with its glyph
 * number and its advance width in 1/1000 em, sorted by code with duplicates removed. Lookups by
 * code use a binary search over it, and an unknown code falls back to the first entry. GetCharID
 * and SetCharIDUsed set the Used flags, and those flags alone decide what GetWideString,
 * GetToUnicodeStream and GetFontSubset write, so all marking must come first. GetFontSubset
 * reopens the face, keeps every glyph number, fills only the marked outlines and reassembles the
 * tables into one font program.
 */
#include "pdfttfcodes.h"

#include "PDFMisc.h"
#include "PDFStream.h"
#include "PDFTTFTables.h"

#include <algorithm>

TTTFData::TTTFData(const PDFString &FontName, TPDFFontStyles FontStyle, bool IsEmbedded)
    : FEmbedded(IsEmbedded), FFontName(FontName), FFontStyle(FontStyle)
{
    auto face = OpenPDFFontFace(FontName, FontStyle, 10);
    FMono = face->TextMetrics().FixedPitch;
    const TTTFCmap4 cmap = ReadCmap4(ReadFontTable(*face, "cmap"));
    const TTTFBytes hmtx = ReadFontTable(*face, "hmtx");
    const TTTFBytes maxp = ReadFontTable(*face, "maxp");
    const TTTFBytes head = ReadFontTable(*face, "head");
    const TTTFBytes hhea = ReadFontTable(*face, "hhea");
    // Offset 18 of head is unitsPerEm; zero is refused because the width formula below divides by
    // it.
    FUnitsPerEm = TTFGet16(head, 18);
    if (FUnitsPerEm == 0)
        throw EPDFError("Incorrect or unknown font format");
    // Offset 4 of maxp is the glyph count; a mapped glyph at or above it is replaced by glyph 0
    // below.
    const unsigned numGlyphs = TTFGet16(maxp, 4);
    // Offset 34 of hhea is the count of long metrics, clamped to the 4-byte entries hmtx really
    // holds so reads stay inside the table.
    const unsigned numHMetrics = std::min<unsigned>(TTFGet16(hhea, 34), unsigned(hmtx.size() / 4));
    if (numHMetrics == 0)
        throw EPDFError("Incorrect or unknown font format");
    // Glyphs past the last long metric reuse its advance; a fixed-pitch face gives every glyph the
    // first advance.
    auto advance = [&](unsigned glyph) -> unsigned {
        if (FMono)
            return TTFGet16(hmtx, 0);
        return TTFGet16(hmtx, 4 * std::size_t(std::min(glyph, numHMetrics - 1)));
    };
    for (const TTTFCmap4::TSegment &s : cmap.Segments) {
        if (s.Start > s.End)
            continue;
        // Stops before 0xFFFF, the code format 4 uses to close its last segment.
        for (unsigned code = s.Start; code <= s.End && code != 0xFFFF; ++code) {
            TTTFTreeNode n;
            n.Code = std::uint16_t(code);
            n.ID = cmap.GlyphOf(n.Code);
            if (n.ID >= numGlyphs)
                n.ID = 0;
            // Example: advance 1229 with unitsPerEm 2048 gives 1229000 / 2048 = 600; the result is
            // capped to fit 16 bits.
            n.Width = std::uint16_t(std::min<unsigned>(advance(n.ID) * 1000u / FUnitsPerEm, 0xFFFF));
            FCodeTable.push_back(n);
        }
    }
    // A stable sort keeps segment order among equal codes, so unique keeps the first mapping read
    // for each code.
    std::stable_sort(FCodeTable.begin(), FCodeTable.end(),
                     [](const TTTFTreeNode &a, const TTTFTreeNode &b) { return a.Code < b.Code; });
    FCodeTable.erase(std::unique(FCodeTable.begin(), FCodeTable.end(),
                                 [](const TTTFTreeNode &a, const TTTFTreeNode &b) { return a.Code == b.Code; }),
                     FCodeTable.end());
    // Find, GetNodeByID and SetCharIDUsed fall back to front() and need at least one entry.
    if (FCodeTable.empty())
        throw EPDFError("Incorrect or unknown font format");
}

TTTFTreeNode *TTTFData::Find(std::uint16_t Character)
{
    auto it = std::lower_bound(FCodeTable.begin(), FCodeTable.end(), Character,
                               [](const TTTFTreeNode &n, std::uint16_t c) { return n.Code < c; });
    // A code that is not present yields the entry with the lowest code.
    if (it == FCodeTable.end() || it->Code != Character)
        return &FCodeTable.front();
    return &*it;
}

int TTTFData::GetCharWidth(std::uint16_t Character) { return Find(Character)->Width; }

int TTTFData::GetCharID(std::uint16_t Character)
{
    TTTFTreeNode *n = Find(Character);
    // The fallback entry gets marked too, so it appears in the widths, the ToUnicode map and the
    // subset.
    n->Used = true;
    return n->ID;
}

TTTFTreeNode *TTTFData::GetNodeByID(std::uint16_t ID)
{
    // Linear scan in code order: when several codes share a glyph, the entry with the lowest code
    // is found.
    for (TTTFTreeNode &n : FCodeTable)
        if (n.ID == ID)
            return &n;
    return &FCodeTable.front();
}

void TTTFData::SetCharIDUsed(std::uint16_t &ID)
{
    for (TTTFTreeNode &n : FCodeTable)
        if (n.ID == ID) {
            n.Used = true;
            return;
        }
    FCodeTable.front().Used = true;
    // The caller's ID is rewritten so it names the glyph that was actually marked.
    ID = FCodeTable.front().ID;
}

PDFString TTTFData::GetWideString() const
{
    PDFString s = "[";
    // Entries come in code order, so a glyph shared by two used codes is listed twice with the
    // same width.
    for (const TTTFTreeNode &n : FCodeTable)
        if (n.Used)
            s += IStr(n.ID) + "[" + IStr(n.Width) + "]";
    return s + "]";
}

void TTTFData::GetToUnicodeStream(const PDFString &Alias, TPDFMemoryStream &Stream) const
{
    PDFString s = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << \r";
    s += "/Registry (" + Alias + "+0) /Ordering (T42UV) /Supplement 0 >> def\r";
    s += "/CMapName /" + Alias + "+0 def\r";
    s += "/CMapType 2 def\r";
    // The whole two-byte range: every glyph number shown is inside it.
    s += "1 begincodespacerange <0000> <FFFF> endcodespacerange\r";
    std::vector<const TTTFTreeNode *> used;
    for (const TTTFTreeNode &n : FCodeTable)
        if (n.Used)
            used.push_back(&n);
    std::size_t i = 0;
    auto block = [&](std::size_t count) {
        s += IStr(int(count)) + " beginbfchar\r";
        for (std::size_t k = 0; k < count; ++k, ++i)
            s += "<" + WordToHex(used[i]->ID) + "> <" + WordToHex(used[i]->Code) + ">\r";
        s += "endbfchar\r";
    };
    // At most 100 mappings per block: 250 used entries give blocks of 100, 100 and 50; none gives
    // one empty block.
    while (used.size() - i > 100)
        block(100);
    block(used.size() - i);
    s += "endcmap CMapName currentdict /CMap defineresource pop end end";
    Stream.WriteString(s);
}

void TTTFData::GetFontSubset(TPDFMemoryStream &OutStream)
{
    auto face = OpenPDFFontFace(FFontName, FFontStyle, 10);
    TTTFBytes head = ReadFontTable(*face, "head");
    const TTTFBytes maxp = ReadFontTable(*face, "maxp");
    // Offset 50 of head is indexToLocFormat; nonzero means 32-bit loca offsets.
    const bool longLoca = TTFGetS16(head, 50) != 0;
    TTTFGlyphs glyphs;
    glyphs.Load(ReadFontTable(*face, "loca"), ReadFontTable(*face, "glyf"), longLoca, TTFGet16(maxp, 4));

    // Glyph 0 is kept for every code that falls back to it.
    glyphs.Mark(0);
    std::size_t used = 0;
    for (const TTTFTreeNode &n : FCodeTable)
        if (n.Used) {
            glyphs.Mark(n.ID);
            ++used;
        }
    // At least two glyphs besides .notdef: a lone character takes its
    // neighbours along (the table's entries themselves stay as they are).
    for (const TTTFTreeNode &n : FCodeTable) {
        if (used >= 2)
            break;
        // Only unmarked entries with a nonzero glyph count, taken in code order; with one used
        // character, the first other such entry is added.
        if (!n.Used && n.ID != 0 && !glyphs.Marked[n.ID]) {
            glyphs.Mark(n.ID);
            ++used;
        }
    }
    // Runs after all marking so that the components of every marked glyph are filled as well.
    glyphs.CloseComposites();

    TTTFBytes loca, glyf;
    // One more offset than there are glyphs, the last ending the final glyph; an unmarked glyph
    // gets the same offset as the next one, an empty outline under its old number.
    for (std::size_t i = 0; i <= glyphs.Glyph.size(); ++i) {
        if (longLoca)
            TTFPut32(loca, std::uint32_t(glyf.size()));
        else
            TTFPut16(loca, unsigned(glyf.size() / 2));
        if (i < glyphs.Glyph.size() && glyphs.Marked[i]) {
            glyf.insert(glyf.end(), glyphs.Glyph[i].begin(), glyphs.Glyph[i].end());
            if (!longLoca && glyf.size() % 2)
                glyf.push_back(0);
        }
    }
    // Short offsets store half the byte position, so they cannot reach beyond 0xFFFF halves.
    if (!longLoca && glyf.size() / 2 > 0xFFFF)
        throw EPDFError("Incorrect or unknown font format");

    std::vector<TSfntTable> tables;
    auto add = [&](const char (&tag)[5], TTTFBytes data) {
        tables.push_back({SfntTag(tag), std::move(data)});
    };
    // cmap and the metrics tables are copied unchanged because no glyph number changes.
    add("cmap", ReadFontTable(*face, "cmap"));
    // Unhinted fonts have no programs and no control values.
    for (std::uint32_t t : {SfntTag("cvt "), SfntTag("fpgm"), SfntTag("prep")}) {
        TTTFBytes d;
        if (face->GetFontData(t, d))
            tables.push_back({t, std::move(d)});
    }
    add("glyf", std::move(glyf));
    add("head", std::move(head));
    add("hhea", ReadFontTable(*face, "hhea"));
    add("hmtx", ReadFontTable(*face, "hmtx"));
    add("loca", std::move(loca));
    add("maxp", maxp);
    const TTTFBytes font = BuildSfnt(std::move(tables));
    OutStream.Write(font.data(), font.size());
}
