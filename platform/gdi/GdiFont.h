// The font service: logical font descriptions resolved to installed font
// files, their metrics and their raw tables, over fontconfig and FreeType.
// Lookups never substitute a face: a family is found under its own name or
// under one of the fixed aliases of the Windows core faces, or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class EFontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;

// A logical font as a program asks for it.
struct TLogFont {
    int Height = 0;     // < 0: em height; > 0: cell height (ascent + descent); 0: em 12
    int Weight = 400;   // 100..900
    bool Italic = false;
    int CharSet = DEFAULT_CHARSET;
    std::string FaceName; // UTF-8
};

// One installed face.
struct TFontFaceInfo {
    std::string Family; // the family name as the system spells it (an alias keeps the alias's spelling)
    std::string File;
    int Index = 0;      // face in a collection file
    int Weight = 400;   // Windows weight scale
    bool Italic = false;
    bool TrueType = false; // glyph outlines in a glyf table (not CFF, not Type 1)
    int Width = 100;    // fontconfig width: 100 normal, 75 condensed
};

// Metrics of a face at one em height, rounded to whole units.
struct TTextMetric {
    int Ascent = 0;   // usWinAscent
    int Descent = 0;  // usWinDescent, positive
    int Height = 0;   // Ascent + Descent
    int InternalLeading = 0; // Height - em
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
    int Weight = 400;
    bool Italic = false;
    bool FixedPitch = false;
};

struct TOutlineTextMetric {
    int EmSquare = 0;  // the font's units per em
    int Ascent = 0;    // sTypoAscender
    int Descent = 0;   // sTypoDescender (negative below the baseline)
    int LineGap = 0;
    int CapHeight = 0;
    int XHeight = 0;
    int FontBoxLeft = 0, FontBoxBottom = 0, FontBoxRight = 0, FontBoxTop = 0; // head's box
    double ItalicAngle = 0; // degrees, from post
    int UnderlinePosition = 0, UnderlineThickness = 0;
    int StrikeoutPosition = 0, StrikeoutSize = 0;
};

class TFontService;

// An opened face at an em height. Not copyable; one per use.
class TFontFace {
public:
    ~TFontFace();
    TFontFace(const TFontFace &) = delete;
    TFontFace &operator=(const TFontFace &) = delete;

    const TFontFaceInfo &Info() const { return FInfo; }
    int EmHeight() const { return FEm; }
    TTextMetric TextMetrics() const;
    TOutlineTextMetric OutlineMetrics() const;
    // Glyph of a character through the Unicode map; a face with only a symbol
    // map finds U+0020..U+00FF at U+F020..U+F0FF. 0 when none.
    unsigned GlyphIndex(char32_t Ch) const;
    // Design advance of a glyph scaled to the em height, not rounded.
    double GlyphAdvance(unsigned Glyph) const;
    // Advance of a character, rounded (a missing character takes glyph 0's).
    int CharWidth(char32_t Ch) const;
    // Widths of the 256 codes of a code page (Windows-1252 for 1252); a
    // fixed-pitch face gives every code the width of the space.
    std::vector<int> CodePageWidths(int CodePage) const;
    // Width and height of a text on one line.
    void TextExtent(const std::u32string &Text, int &Width, int &Height) const;
    // A table by its tag ("cmap" = 0x636D6170); Tag 0 is the complete font
    // file (a member of a collection is rebuilt from its tables). False when
    // the face has no such table.
    bool GetFontData(std::uint32_t Tag, std::vector<std::uint8_t> &Data) const;
    bool HasSymbolMap() const;

private:
    friend class TFontService;
    TFontFace() = default;
    struct TImpl;
    std::unique_ptr<TImpl> F;
    TFontFaceInfo FInfo;
    int FEm = 0;
};

class TFontService {
public:
    // Every installed font, through the system's configuration.
    TFontService();
    // Only the fonts of these folders (tests; no system configuration).
    explicit TFontService(const std::vector<std::string> &Folders);
    ~TFontService();
    TFontService(const TFontService &) = delete;
    TFontService &operator=(const TFontService &) = delete;

    // The service the program uses; SetCurrent replaces it (nullptr: the system's).
    static TFontService &Current();
    static void SetCurrent(TFontService *Service);

    // The faces of one family (case-insensitive name or alias), every format,
    // in a fixed order: normal width first, then upright before italic,
    // then by closeness to weight 400, then by file.
    std::vector<TFontFaceInfo> FamilyFaces(const std::string &Family);
    // Names of the families with at least one TrueType face, sorted.
    std::vector<std::string> TrueTypeFamilies();
    // True when the face has every letter of the code page (932, 1251, ...).
    bool CoversCodePage(const TFontFaceInfo &Face, int CodePage);
    // The TrueType face of the family closest to the description; nullptr
    // when the family has no TrueType face.
    std::unique_ptr<TFontFace> Open(const TLogFont &Font);
    // Opens a given face at an em height.
    std::unique_ptr<TFontFace> OpenFace(const TFontFaceInfo &Face, int EmHeight);

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

// The Windows family names served by metric-compatible installed families.
const char *FontAliasTarget(const std::string &Family);
