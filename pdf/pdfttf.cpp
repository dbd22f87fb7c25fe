/*
 * Builds a small TrueType program for a set of 16-bit character codes. It keeps the glyphs of the
 * codes and their composite components, renumbered from 3 after three empty glyphs, through one
 * old-to-new map. That map drives rewritten glyf, loca, hmtx and a two-subtable cmap, so component
 * references, metrics and code mappings stay consistent. head, hhea and maxp are patched copies,
 * name and post are fixed tables, and BuildSfnt assembles the result. A face named Marlett in any
 * letter case is written whole instead.
 */
#include "pdfttf.h"

#include "PDFMisc.h"
#include "PDFStream.h"
#include "PDFTTFTables.h"

#include <algorithm>

namespace {

// The naming table every single-byte subset carries.
TTTFBytes FixedNameTable()
{
    struct TName {
        unsigned ID;
        std::string Text;
    };
    const std::vector<TName> names = {
        {1, "Arial"}, {2, "Regular"}, {3, "Qorvanix: Arial"}, {4, "Arial"}, {6, "ArialMT"}};
    TTTFBytes d, strings;
    TTFPut16(d, 0);
    // There are two records per name, Macintosh then Windows, each 12 bytes after the 6-byte
    // header, so with 5 names the strings begin at 6+12*10=126.
    TTFPut16(d, unsigned(names.size() * 2));
    TTFPut16(d, unsigned(6 + 12 * names.size() * 2));
    for (const TName &n : names) { // Macintosh Roman
        std::string s = n.Text;
        // The id 3 Macintosh string gets 16 NUL bytes appended, and its length field counts them.
        if (n.ID == 3)
            s.append(16, '\0');
        TTFPut16(d, 1);
        TTFPut16(d, 0);
        TTFPut16(d, 0);
        TTFPut16(d, n.ID);
        TTFPut16(d, unsigned(s.size()));
        TTFPut16(d, unsigned(strings.size()));
        strings.insert(strings.end(), s.begin(), s.end());
    }
    for (const TName &n : names) { // Windows Unicode, US English
        TTFPut16(d, 3);
        TTFPut16(d, 1);
        TTFPut16(d, 0x409);
        TTFPut16(d, n.ID);
        TTFPut16(d, unsigned(n.Text.size() * 2));
        TTFPut16(d, unsigned(strings.size()));
        // Each byte is widened to one big-endian 16-bit unit, matching the doubled length recorded
        // above.
        for (char c : n.Text)
            TTFPut16(strings, std::uint8_t(c));
    }
    d.insert(d.end(), strings.begin(), strings.end());
    return d;
}

TTTFBytes FixedPostTable()
{
    TTTFBytes d;
    // post version 2.0 header: italic angle, underline position and thickness, then five zero
    // fields.
    TTFPut32(d, 0x00020000);
    TTFPut32(d, 0);      // italic angle
    TTFPut16(d, 0xFF27); // underline position -217
    TTFPut16(d, 150);
    for (int i = 0; i < 5; ++i) // fixed pitch and memory hints
        TTFPut32(d, 0);
    // Four glyph name indices follow. Indices below 258 name standard Macintosh glyphs, and 258
    // selects the first Pascal string appended after them.
    TTFPut16(d, 4);
    for (unsigned idx : {0u, 0u, 258u, 68u})
        TTFPut16(d, idx);
    const std::string name = "afii10065";
    d.push_back(std::uint8_t(name.size()));
    d.insert(d.end(), name.begin(), name.end());
    return d;
}

// The format-4 subtable: one segment per run of codes whose glyphs follow
// each other, then the closing segment.
TTTFBytes Format4(const std::vector<std::pair<std::uint16_t, std::uint16_t>> &Map)
{
    struct TRun {
        unsigned Start, End, Glyph;
    };
    std::vector<TRun> runs;
    for (const auto &[code, glyph] : Map) {
        // A code extends the last run only when both the code and its glyph continue it:
        // (0x41,3),(0x42,4) form one run, while (0x41,3),(0x42,7) form two.
        if (!runs.empty() && runs.back().End + 1 == code
            && runs.back().Glyph + (runs.back().End - runs.back().Start) + 1 == glyph)
            runs.back().End = code;
        else
            runs.push_back({code, code, glyph});
    }
    runs.push_back({0xFFFF, 0xFFFF, 0});
    const unsigned segCount = unsigned(runs.size());
    unsigned selector = 0;
    // This finds the largest power of two not above segCount. For segCount 3 the loop stops at
    // selector 1, giving searchRange 4 and rangeShift 6-4=2.
    while ((2u << selector) <= segCount)
        ++selector;
    const unsigned searchRange = 2u << selector;
    TTTFBytes d;
    TTFPut16(d, 4);
    TTFPut16(d, 16 + 8 * segCount);
    TTFPut16(d, 0);
    TTFPut16(d, segCount * 2);
    TTFPut16(d, searchRange);
    TTFPut16(d, selector);
    TTFPut16(d, segCount * 2 - searchRange);
    for (const TRun &r : runs)
        TTFPut16(d, r.End);
    TTFPut16(d, 0);
    for (const TRun &r : runs)
        TTFPut16(d, r.Start);
    for (const TRun &r : runs)
        TTFPut16(d, r.Start == 0xFFFF ? 1 : (r.Glyph - r.Start) & 0xFFFF);
    // Every range offset is zero, so each glyph comes from code plus delta alone.
    for (std::size_t i = 0; i < runs.size(); ++i)
        TTFPut16(d, 0);
    return d;
}

} // namespace

TAnsiFontSubset::TAnsiFontSubset(const PDFString &FontName, TPDFFontStyles FontStyle)
    : FFontName(FontName), FFontStyle(FontStyle)
{
}

void TAnsiFontSubset::Build(const std::vector<std::uint16_t> &Chars, TPDFMemoryStream &Stream)
{
    auto face = OpenPDFFontFace(FFontName, FFontStyle, 10);
    // The face's complete data, requested with tag 0, is written unchanged.
    if (UCase(FFontName) == "MARLETT") {
        TTTFBytes whole;
        if (!face->GetFontData(0, whole))
            throw EPDFError("Cannot recieve data from font");
        Stream.Write(whole.data(), whole.size());
        return;
    }
    const TTTFCmap4 cmap = ReadCmap4(ReadFontTable(*face, "cmap"));
    TTTFBytes head = ReadFontTable(*face, "head");
    TTTFBytes hhea = ReadFontTable(*face, "hhea");
    const TTTFBytes hmtx = ReadFontTable(*face, "hmtx");
    TTTFBytes maxp = ReadFontTable(*face, "maxp");
    // These two tables are read only so that a face lacking them raises the error; the output
    // carries fixed versions.
    ReadFontTable(*face, "name");
    ReadFontTable(*face, "post");
    // The standard field offsets are maxp numGlyphs at 4, hhea numberOfHMetrics at 34 and head
    // indexToLocFormat at 50.
    const unsigned numGlyphs = TTFGet16(maxp, 4);
    const unsigned srcHMetrics = TTFGet16(hhea, 34);
    TTTFGlyphs glyphs;
    glyphs.Load(ReadFontTable(*face, "loca"), ReadFontTable(*face, "glyf"), TTFGetS16(head, 50) != 0, numGlyphs);

    std::vector<std::uint16_t> codes;
    for (std::uint16_t c : Chars)
        if (cmap.Contains(c))
            codes.push_back(c);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    // Never fewer than two characters: the quotation mark joins a lone one.
    const bool hasQuote = cmap.Contains(0x22) && !std::binary_search(codes.begin(), codes.end(), 0x22);
    // A lone code, or two codes whose higher one is the no-break space 0xA0, gets the quotation
    // mark added: {0x41} becomes {0x22,0x41}.
    if (hasQuote && (codes.size() == 1 || (codes.size() == 2 && codes[1] == 0xA0))) {
        codes.push_back(0x22);
        std::sort(codes.begin(), codes.end());
    }

    // Codes up to the space are not marked, because they all map to the empty glyph 2.
    for (std::uint16_t c : codes)
        if (c > 0x20)
            glyphs.Mark(cmap.GlyphOf(c));
    glyphs.CloseComposites();

    // One map from old to new glyph numbers drives everything below. Glyphs
    // 0..2 are empty (2 is the space); marked glyphs without outline (a
    // no-break space) are not kept and show the empty glyph 2.
    constexpr std::uint16_t Blank = 2;
    std::vector<std::uint16_t> newID(numGlyphs, 0);
    std::vector<unsigned> kept;
    for (unsigned g = 0; g < numGlyphs; ++g) {
        if (!glyphs.Marked[g])
            continue;
        // For example, marked glyphs 5, 9 (empty) and 12 get the new numbers 3, 2 and 4, and kept
        // holds 5 and 12.
        if (glyphs.Glyph[g].empty()) {
            newID[g] = Blank;
        } else {
            newID[g] = std::uint16_t(3 + kept.size());
            kept.push_back(g);
        }
    }
    // A code whose glyph lies beyond numGlyphs maps to glyph 0.
    auto glyphOfCode = [&](std::uint16_t c) -> std::uint16_t {
        if (c <= 0x20)
            return Blank;
        const std::uint16_t g = cmap.GlyphOf(c);
        return g < numGlyphs ? newID[g] : 0;
    };

    // glyf and loca (short form while it fits)
    TTTFBytes glyf;
    std::vector<std::size_t> ends;
    for (unsigned g : kept) {
        TTTFBytes data = glyphs.Glyph[g];
        for (const auto &[component, at] : TTTFGlyphs::Components(data))
            TTFSet16(data, at, component < numGlyphs ? newID[component] : 0);
        glyf.insert(glyf.end(), data.begin(), data.end());
        // Each glyph is padded to an even length because short loca stores offsets halved.
        if (glyf.size() % 2)
            glyf.push_back(0);
        ends.push_back(glyf.size());
    }
    // Short loca stores offset/2 in 16 bits: 0x20000 bytes of glyf halve to 0x10000, which no
    // longer fits, so the long form is used.
    const bool longLoca = glyf.size() / 2 > 0xFFFF;
    TTTFBytes loca;
    auto putLoca = [&](std::size_t offset) {
        if (longLoca)
            TTFPut32(loca, std::uint32_t(offset));
        else
            TTFPut16(loca, unsigned(offset / 2));
    };
    // The four zero entries are the start and end of the three empty glyphs and the start of glyph
    // 3, so loca ends with total+1 entries.
    for (int i = 0; i < 4; ++i)
        putLoca(0);
    for (std::size_t e : ends)
        putLoca(e);
    const unsigned total = unsigned(kept.size()) + 3;
    TTFSet16(head, 50, longLoca ? 1 : 0);
    TTFSet16(hhea, 34, total);
    TTFSet16(maxp, 4, total);

    // hmtx: long entries throughout
    const unsigned numHMetrics = std::min<unsigned>(srcHMetrics, unsigned(hmtx.size() / 4));
    if (numHMetrics == 0)
        throw EPDFError("Incorrect or unknown font format");
    auto metric = [&](unsigned g, unsigned &adv, int &lsb) {
        adv = TTFGet16(hmtx, 4 * std::size_t(std::min(g, numHMetrics - 1)));
        // Glyphs past the long entries share the last advance and take their side bearing from the
        // trailing array. With numHMetrics 3, glyph 5 uses the advance at byte 8 and the bearing
        // at 12+2*2=16.
        const std::size_t at = g < numHMetrics ? 4 * std::size_t(g) + 2 : 4 * std::size_t(numHMetrics) + 2 * (g - numHMetrics);
        lsb = at + 2 <= hmtx.size() ? TTFGetS16(hmtx, at) : 0;
    };
    TTTFBytes newHmtx;
    // Glyphs 0 and 1 get zero metrics, and glyph 2 gets the metrics of the face's space glyph.
    for (int i = 0; i < 2; ++i) {
        TTFPut16(newHmtx, 0);
        TTFPut16(newHmtx, 0);
    }
    unsigned adv = 0;
    int lsb = 0;
    const std::uint16_t space = cmap.GlyphOf(0x20);
    metric(space < numGlyphs ? space : 0, adv, lsb);
    TTFPut16(newHmtx, adv);
    TTFPut16(newHmtx, unsigned(lsb) & 0xFFFF);
    for (unsigned g : kept) {
        metric(g, adv, lsb);
        TTFPut16(newHmtx, adv);
        TTFPut16(newHmtx, unsigned(lsb) & 0xFFFF);
    }

    // cmap: Macintosh format 0 and Windows format 4
    std::vector<std::pair<std::uint16_t, std::uint16_t>> map4 = {{0x20, Blank}};
    TTTFBytes format0;
    TTFPut16(format0, 0);
    TTFPut16(format0, 262);
    TTFPut16(format0, 0);
    std::vector<std::uint8_t> byteMap(256, 0);
    byteMap[0x20] = Blank;
    for (std::uint16_t c : codes) {
        if (c <= 0x20)
            continue;
        const std::uint16_t g = glyphOfCode(c);
        map4.emplace_back(c, g);
        const std::uint8_t b = ANSIUNICODEToByte(c);
        // Only codes with a nonzero single-byte value and a glyph number up to 255 fit the
        // format-0 byte array.
        if (b && g <= 0xFF)
            byteMap[b] = std::uint8_t(g);
    }
    format0.insert(format0.end(), byteMap.begin(), byteMap.end());
    const TTTFBytes format4 = Format4(map4);
    TTTFBytes newCmap;
    // cmap version 0 with two 8-byte records after the 4-byte header puts the first subtable at
    // 20. Platform 1 encoding 0 points to format 0, and platform 3 encoding 1 to format 4.
    TTFPut16(newCmap, 0);
    TTFPut16(newCmap, 2);
    TTFPut16(newCmap, 1);
    TTFPut16(newCmap, 0);
    TTFPut32(newCmap, 20);
    TTFPut16(newCmap, 3);
    TTFPut16(newCmap, 1);
    TTFPut32(newCmap, 20 + std::uint32_t(format0.size()));
    newCmap.insert(newCmap.end(), format0.begin(), format0.end());
    newCmap.insert(newCmap.end(), format4.begin(), format4.end());

    std::vector<TSfntTable> tables;
    tables.push_back({SfntTag("cmap"), std::move(newCmap)});
    // The hinting tables are copied unchanged when the face has them.
    for (std::uint32_t t : {SfntTag("cvt "), SfntTag("fpgm"), SfntTag("prep")}) {
        TTTFBytes d;
        if (face->GetFontData(t, d))
            tables.push_back({t, std::move(d)});
    }
    tables.push_back({SfntTag("glyf"), std::move(glyf)});
    tables.push_back({SfntTag("head"), std::move(head)});
    tables.push_back({SfntTag("hhea"), std::move(hhea)});
    tables.push_back({SfntTag("hmtx"), std::move(newHmtx)});
    tables.push_back({SfntTag("loca"), std::move(loca)});
    tables.push_back({SfntTag("maxp"), std::move(maxp)});
    tables.push_back({SfntTag("name"), FixedNameTable()});
    tables.push_back({SfntTag("post"), FixedPostTable()});
    const TTTFBytes font = BuildSfnt(std::move(tables));
    Stream.Write(font.data(), font.size());
}

void GetFontSubset(const PDFString &FontName, TPDFFontStyles FontStyle, TPDFMemoryStream &Stream, int Count,
                   const std::uint16_t *Chars)
{
    std::vector<std::uint16_t> chars;
    // A null pointer or a nonpositive Count gives an empty code list.
    if (Chars && Count > 0)
        chars.assign(Chars, Chars + Count);
    TAnsiFontSubset(FontName, FontStyle).Build(chars, Stream);
}
