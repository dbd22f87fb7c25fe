// Reading TrueType tables for the two font-program builders: big-endian
// fields, the format-4 character map, and the glyph list with its
// composite closure. Every read is checked against the table it reads.
#pragma once

#include "PDFTypes.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/Sfnt.h"

#include <cstdint>
#include <vector>

using TTTFBytes = std::vector<std::uint8_t>;

// "Incorrect or unknown font format" when the field lies outside the data.
std::uint16_t TTFGet16(const TTTFBytes &d, std::size_t At);
std::int16_t TTFGetS16(const TTTFBytes &d, std::size_t At);
std::uint32_t TTFGet32(const TTTFBytes &d, std::size_t At);
void TTFSet16(TTTFBytes &d, std::size_t At, unsigned Value);
void TTFPut16(TTTFBytes &d, unsigned Value);
void TTFPut32(TTTFBytes &d, std::uint32_t Value);

// A table of the face; "Cannot recieve data from font" when it is missing
// and required (an optional missing table comes back empty).
TTTFBytes ReadFontTable(const TFontFace &Face, const char (&Tag)[5], bool Required = true);

// The face of a name and style the font layer selected.
std::unique_ptr<TFontFace> OpenPDFFontFace(const PDFString &FontName, TPDFFontStyles Style, int EmHeight);

// The format-4 subtable of platform 3 encoding 1 (or, failing that, the last
// of platform 3 encoding 0).
struct TTTFCmap4 {
    struct TSegment {
        std::uint16_t Start = 0, End = 0;
        std::int16_t Delta = 0;
        std::uint16_t RangeOffset = 0;
        std::size_t RangeOffsetAt = 0; // position of the idRangeOffset word in the table
    };
    std::vector<TSegment> Segments;
    TTTFBytes Table; // the whole cmap table
    // Glyph of a code by the format-4 rule; 0 when not mapped.
    std::uint16_t GlyphOf(std::uint16_t Code) const;
    bool Contains(std::uint16_t Code) const;
};
// Raises "Offset Error" for a subtable offset outside the table and
// "Incorrect or unknown font format" when no usable subtable exists.
TTTFCmap4 ReadCmap4(TTTFBytes Cmap);

// The glyph list: glyf split by loca, one entry per glyph in glyph order.
struct TTTFGlyphs {
    std::vector<TTTFBytes> Glyph;
    std::vector<bool> Marked;
    // LongLoca: indexToLocFormat 1.
    void Load(const TTTFBytes &Loca, const TTTFBytes &Glyf, bool LongLoca, unsigned NumGlyphs);
    void Mark(unsigned ID);
    // Marks the components of marked composite glyphs, recursively.
    void CloseComposites();
    // The component glyph numbers of a composite glyph, with the positions
    // of their glyph-index words in the glyph's data.
    static std::vector<std::pair<std::uint16_t, std::size_t>> Components(const TTTFBytes &Glyph);
};
