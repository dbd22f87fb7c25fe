// The character table of a Unicode TrueType font and its glyph-emptied
// font program: glyphs that are not needed lose their outlines but keep
// their numbers, so the glyph numbers in the page content stay valid.
#pragma once

#include "PDFTypes.h"

#include <cstdint>
#include <vector>

class TPDFMemoryStream;

struct TTTFTreeNode {
    std::uint16_t Code = 0;  // UTF-16 code unit
    std::uint16_t ID = 0;    // glyph number
    std::uint16_t Width = 0; // advance in 1/1000 em
    bool Used = false;
};

class TTTFData {
public:
    // Reads the character map and metrics of the face; IsEmbedded is kept only.
    TTTFData(const PDFString &FontName, TPDFFontStyles FontStyle, bool IsEmbedded);

    // A code that is not in the table answers for the table's first entry.
    int GetCharWidth(std::uint16_t Character);
    // Also marks the entry used.
    int GetCharID(std::uint16_t Character);
    // The first entry with the glyph number, or the first entry.
    TTTFTreeNode *GetNodeByID(std::uint16_t ID);
    // Marks the entry of the glyph; an unknown glyph marks the first entry and becomes its glyph.
    void SetCharIDUsed(std::uint16_t &ID);
    // The /W array of the used entries: "[3[500]17[722]]".
    PDFString GetWideString() const;
    // The ToUnicode map of the used entries (not compressed).
    void GetToUnicodeStream(const PDFString &Alias, TPDFMemoryStream &Stream) const;
    // The font program with only the used glyphs (and their components) filled.
    void GetFontSubset(TPDFMemoryStream &OutStream);

    const std::vector<TTTFTreeNode> &CodeTable() const { return FCodeTable; }
    bool Mono() const { return FMono; }

private:
    TTTFTreeNode *Find(std::uint16_t Character);

    bool FEmbedded;
    bool FMono = false;
    unsigned FUnitsPerEm = 1000;
    PDFString FFontName;
    TPDFFontStyles FFontStyle;
    std::vector<TTTFTreeNode> FCodeTable;
};
