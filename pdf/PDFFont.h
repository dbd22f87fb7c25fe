// The fonts of the writer: the 14 standard fonts, single-byte TrueType fonts
// (WinAnsi encoding, embedded subset of the used characters) and Unicode
// TrueType fonts (Type0, Identity-H, glyph subset), and their manager.
#pragma once

#include "PDFEngine.h"
#include "pdfttfcodes.h"
#include "platform/gdi/GdiFont.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TPDFStdFont {
    stdfHelvetica,
    stdfHelveticaBold,
    stdfHelveticaOblique,
    stdfHelveticaBoldOblique,
    stdfTimesRoman,
    stdfTimesBold,
    stdfTimesItalic,
    stdfTimesBoldItalic,
    stdfCourier,
    stdfCourierBold,
    stdfCourierOblique,
    stdfCourierBoldOblique,
    stdfSymbol,
    stdfZapfDingbats
};

// Advance widths in 1/1000 em by code (generated, PDFStdFontWidths.cpp).
extern const std::uint16_t PDFStdFontWidths[14][256];

class TPDFFont : public TPDFObject {
public:
    using TPDFObject::TPDFObject;
    virtual int GetAscent() = 0;
    virtual int GetDescent() = 0;
    virtual int GetWidth(int Code) = 0;
    virtual void FillUsed(const PDFString &s) {}
    virtual void UsedChar(std::uint8_t Ch) {}
    virtual void SetAllANSI() {}
    const PDFString &GetAlias() const { return FAlias; }
    bool IsUsed() const { return FUsed; }
    void SetUsed() { FUsed = true; }

protected:
    friend class TPDFFonts;
    PDFString FAlias;
    bool FUsed = false;
};

class TPDFStandardFont : public TPDFFont {
public:
    TPDFStandardFont(TPDFEngine *Engine, TPDFStdFont Style);
    void Save() override;
    int GetAscent() override;
    int GetDescent() override;
    int GetWidth(int Code) override;
    TPDFStdFont GetStyle() const { return FStyle; }

private:
    TPDFStdFont FStyle;
};

class TPDFTrueTypeFont : public TPDFFont {
public:
    TPDFTrueTypeFont(TPDFEngine *Engine, const PDFString &FontName, TPDFFontStyles FontStyle, bool Embedded);
    void Save() override;
    int GetAscent() override { return FAscent; }
    int GetDescent() override { return FDescent; }
    int GetWidth(int Code) override;
    void FillUsed(const PDFString &s) override;
    void UsedChar(std::uint8_t Ch) override;
    void SetAllANSI() override;
    const PDFString &GetName() const { return FName; }
    TPDFFontStyles GetStyle() const { return FStyle; }

private:
    int FAscent = 0;
    int FDescent = 0;
    bool FEbd = true;
    int FFirstChar = 255;
    int FLastChar = 0;
    bool FMono = false;
    PDFString FName;
    TPDFFontStyles FStyle;
    std::array<bool, 256> FUsedChars{};
    std::array<int, 256> FWidthArray{};
    bool IsWing = false;
    TOutlineTextMetric OTM;
};

class TPDFTrueTypeUnicodeFont : public TPDFFont {
public:
    TPDFTrueTypeUnicodeFont(TPDFEngine *Engine, const PDFString &FontName, TPDFFontStyles FontStyle, bool Embedded);
    void Save() override;
    int GetAscent() override { return FAscent; }
    int GetDescent() override { return FDescent; }
    // The width of the character (not of a glyph).
    int GetWidth(int Code) override;
    TTTFTreeNode *GetNodeByID(std::uint16_t ID) { return FTTFInfo->GetNodeByID(ID); }
    TTTFData &TTFInfo() { return *FTTFInfo; }
    const PDFString &GetName() const { return FName; }
    TPDFFontStyles GetStyle() const { return FStyle; }

private:
    int FAscent = 0;
    int FDescent = 0;
    bool FEbd = true;
    bool FMono = false;
    std::unique_ptr<TTTFData> FTTFInfo;
    TOutlineTextMetric OTM;
    PDFString FName;
    TPDFFontStyles FStyle;
};

class TPDFFonts : public TPDFManager {
public:
    explicit TPDFFonts(TPDFEngine *PDFEngine);
    ~TPDFFonts() override;

    TPDFFont *GetFontByInfo(TPDFStdFont StdFont);
    TPDFFont *GetFontByInfo(const PDFString &FontName, TPDFFontStyles Style, bool IsUnicode);
    void SetNonEmbeddedFonts(const std::vector<std::string> &Value) { FNonEmbeddedFonts = Value; }
    void Clear() override;
    int GetCount() override;
    void Save() override;

    bool FEmulateStandardFont = false;

private:
    TPDFFont *Append(std::unique_ptr<TPDFFont> Font);
    TPDFFont *FindTrueType(const PDFString &FontName, TPDFFontStyles Style, bool IsUnicode) const;

    std::vector<std::string> FNonEmbeddedFonts;
    std::vector<std::unique_ptr<TPDFFont>> FFonts;
};

// Whether the family is installed as TrueType; on success Name is spelled
// as the system spells it and Style is the style found.
bool FontTest(PDFString &Name, TPDFFontStyles &Style);
// The PDF name of a face: blanks as "#20", then "#20Bold" and "#20Italic".
PDFString PDFFontName(const PDFString &FontName, TPDFFontStyles Style);
// "ABCDEF+": six random capitals A..Y.
PDFString SubsetTag();
