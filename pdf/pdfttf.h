// Renumbered font programs of single-byte TrueType fonts: only the glyphs
// of the used characters, numbered from 3, with their own character maps.
#pragma once

#include "PDFTypes.h"

#include <cstdint>
#include <vector>

class TPDFMemoryStream;

class TAnsiFontSubset {
public:
    TAnsiFontSubset(const PDFString &FontName, TPDFFontStyles FontStyle);
    // Chars: Unicode code points, ascending.
    void Build(const std::vector<std::uint16_t> &Chars, TPDFMemoryStream &Stream);

private:
    PDFString FFontName;
    TPDFFontStyles FFontStyle;
};

// Writes the font program for Count sorted code points.
void GetFontSubset(const PDFString &FontName, TPDFFontStyles FontStyle, TPDFMemoryStream &Stream, int Count,
                   const std::uint16_t *Chars);
