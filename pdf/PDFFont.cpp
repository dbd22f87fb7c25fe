/*
 * Builds the font objects of a PDF and the manager that owns them. Standard fonts are written as
 * Type1 references and use built-in widths. Single-byte TrueType fonts track which byte codes were
 * shown, then write a widths array and, when embedded, a subset program and a descriptor. Unicode
 * TrueType fonts are written as a Type0 font over a CIDFontType2 with a ToUnicode map. TPDFFonts
 * looks up an existing font by kind, name and style or creates one with a fallback chain. It
 * registers each font in the engine's Resources, and its Save writes only fonts that report use.
 */
#include "PDFFont.h"

#include "PDFMisc.h"
#include "PDFStream.h"
#include "PDFTTFTables.h"
#include "pdfttf.h"
#include "platform/crypto/CryptoRandom.h"

#include <algorithm>
#include <cmath>

namespace {

struct TStdFontInfo {
    const char *Name;
    const char *Alias;
    int Ascent;
    int Descent;
};

constexpr TStdFontInfo StdFonts[14] = {
    {"Helvetica", "Helv", 728, -210},
    {"Helvetica-Bold", "HeBo", 728, -210},
    {"Helvetica-Oblique", "HeOb", 728, -208},
    {"Helvetica-BoldOblique", "HeBO", 728, -210},
    {"Times-Roman", "TiRo", 613, -188},
    {"Times-Bold", "TiBo", 633, -209},
    {"Times-Italic", "TiIt", 613, -188},
    {"Times-BoldItalic", "TiBI", 633, -216},
    {"Courier", "Cour", 693, -216},
    {"Courier-Bold", "CoBo", 677, -216},
    {"Courier-Oblique", "CoOb", 694, -216},
    {"Courier-BoldOblique", "CoBO", 677, -217},
    {"Symbol", "Symb", 1000, 0},
    {"ZapfDingbats", "ZaDb", 1000, 0},
};

bool IsBold(TPDFFontStyles s) { return s.Contains(TPDFFontStyle::fsBold); }
bool IsItalic(TPDFFontStyles s) { return s.Contains(TPDFFontStyle::fsItalic); }

// Text and outline metrics at 1000 units per em.
void ReadFaceMetrics(const TFontFace &Face, int &Ascent, int &Descent, bool &Mono, TOutlineTextMetric &OTM)
{
    const TTextMetric tm = Face.TextMetrics();
    Ascent = tm.Ascent;
    Descent = tm.Descent;
    Mono = tm.FixedPitch;
    OTM = Face.OutlineMetrics();
}

// A flate-compressed font program as a stream object of its own.
int SaveFontProgram(TPDFEngine &Engine, const TPDFMemoryStream &Program, bool LineBreakAfterData)
{
    TPDFMemoryStream packed;
    FlateCompress(Program, packed, 9);
    const int id = Engine.GetNextID();
    Engine.StartObj(id);
    Engine.SaveToStream("/Filter /FlateDecode /Length " + IStr(int(CryptedSize(Engine.SecurityInfo, packed.GetSize()))),
                        false);
    Engine.SaveToStream(" /Length1 " + IStr(int(Program.GetSize())));
    Engine.StartStream();
    CryptStreamToStream(Engine.SecurityInfo, packed, *Engine.GetStream(), id);
    // This writes a lone CRLF between the data and endstream.
    if (LineBreakAfterData)
        Engine.SaveToStream("");
    Engine.CloseStream();
    return id;
}

// Writes a descriptor with fixed CapHeight, Flags and StemV values and box metrics from OTM.
// FontFile 0 means nothing was embedded, so no /FontFile2 is written.
int SaveDescriptor(TPDFEngine &Engine, const TOutlineTextMetric &OTM, const PDFString &FontName, int FontFile)
{
    const int id = Engine.GetNextID();
    Engine.StartObj(id);
    Engine.SaveToStream("/Type /FontDescriptor");
    Engine.SaveToStream("/Ascent " + IStr(OTM.Ascent));
    Engine.SaveToStream("/CapHeight 666");
    Engine.SaveToStream("/Descent " + IStr(OTM.Descent));
    Engine.SaveToStream("/Flags 32");
    Engine.SaveToStream("/FontBBox [" + IStr(OTM.FontBoxLeft) + " " + IStr(OTM.FontBoxBottom) + " "
                        + IStr(OTM.FontBoxRight) + " " + IStr(OTM.FontBoxTop) + "]");
    Engine.SaveToStream("/FontName /" + FontName);
    Engine.SaveToStream("/ItalicAngle " + IStr(int(std::lround(OTM.ItalicAngle))));
    Engine.SaveToStream("/StemV 87");
    if (FontFile)
        Engine.SaveToStream("/FontFile2 " + GetRef(FontFile));
    Engine.CloseObj();
    return id;
}

} // namespace

// Spaces are written as the #20 name escape, so "Times New Roman" in bold italic becomes
// "Times#20New#20Roman#20Bold#20Italic".
PDFString PDFFontName(const PDFString &FontName, TPDFFontStyles Style)
{
    PDFString s = ReplStr(FontName, ' ', "#20");
    if (IsBold(Style))
        s += "#20Bold";
    if (IsItalic(Style))
        s += "#20Italic";
    return s;
}

// Draws random bytes in batches of eight until six letters from 'A' to 'Y' exist, then adds '+'.
// Bytes from 250 to 255 are discarded.
PDFString SubsetTag()
{
    PDFString tag;
    while (tag.size() < 6) {
        std::uint8_t b[8];
        RandomBytes(b, sizeof b);
        for (std::uint8_t v : b)
            if (v < 250 && tag.size() < 6) // 250 = 10 x 25: every letter equally likely
                tag += char('A' + v % 25);
    }
    return tag + "+";
}

// Only TrueType faces of the family count. Preference order: the exact style, then bold without
// italic, then plain, then the first face's own style. On success Name becomes that face's family,
// and only the bold and italic bits of Style are changed.
bool FontTest(PDFString &Name, TPDFFontStyles &Style)
{
    std::vector<TFontFaceInfo> faces = TFontService::Current().FamilyFaces(Name);
    faces.erase(std::remove_if(faces.begin(), faces.end(), [](const TFontFaceInfo &f) { return !f.TrueType; }),
                faces.end());
    if (faces.empty())
        return false;
    const bool bold = IsBold(Style), italic = IsItalic(Style);
    std::vector<std::pair<bool, bool>> tries = {{bold, italic}};
    if (italic)
        tries.emplace_back(bold, false);
    if (bold)
        tries.emplace_back(false, false);
    tries.emplace_back(false, false);
    // This last try is built from the first face itself, so once any TrueType face exists a match
    // is certain. The function returns false only when the family has no TrueType face.
    tries.emplace_back(faces.front().Weight >= 600, faces.front().Italic);
    for (const auto &[b, i] : tries)
        for (const TFontFaceInfo &f : faces)
            if ((f.Weight >= 600) == b && f.Italic == i) {
                Name = f.Family;
                TPDFFontStyles s = Style;
                b ? s.Include(TPDFFontStyle::fsBold) : s.Exclude(TPDFFontStyle::fsBold);
                i ? s.Include(TPDFFontStyle::fsItalic) : s.Exclude(TPDFFontStyle::fsItalic);
                Style = s;
                return true;
            }
    return false;
}

// ---------------------------------------------------------------- TPDFStandardFont

TPDFStandardFont::TPDFStandardFont(TPDFEngine *Engine, TPDFStdFont Style) : TPDFFont(Engine), FStyle(Style)
{
    FAlias = StdFonts[Style].Alias;
}

void TPDFStandardFont::Save()
{
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /Font");
    FEngine->SaveToStream("/Subtype /Type1");
    FEngine->SaveToStream(PDFString("/BaseFont /") + StdFonts[FStyle].Name);
    // Only entries up to Courier-BoldOblique get WinAnsiEncoding. Symbol and ZapfDingbats are
    // written with no /Encoding.
    if (FStyle <= stdfCourierBoldOblique)
        FEngine->SaveToStream("/Encoding /WinAnsiEncoding");
    FEngine->SaveToStream("/FirstChar 32");
    FEngine->SaveToStream("/LastChar 255");
    FEngine->CloseObj();
}

int TPDFStandardFont::GetAscent() { return StdFonts[FStyle].Ascent; }

int TPDFStandardFont::GetDescent() { return StdFonts[FStyle].Descent; }

int TPDFStandardFont::GetWidth(int Code)
{
    if (Code < 0 || Code > 255)
        throw EPDFError("Out of range");
    return PDFStdFontWidths[FStyle][Code];
}

// ---------------------------------------------------------------- TPDFTrueTypeFont

TPDFTrueTypeFont::TPDFTrueTypeFont(TPDFEngine *Engine, const PDFString &FontName, TPDFFontStyles FontStyle,
                                   bool Embedded)
    : TPDFFont(Engine), FEbd(Embedded), FName(FontName), FStyle(FontStyle)
{
    auto face = OpenPDFFontFace(FontName, FontStyle, 1000);
    ReadFaceMetrics(*face, FAscent, FDescent, FMono, OTM);
    const std::vector<int> widths = face->CodePageWidths(1252);
    // Code page 1252 widths, at 1000 units, are indexed by byte code for GetWidth and the /Widths
    // array.
    std::copy(widths.begin(), widths.end(), FWidthArray.begin());
    // The name is compared in upper case; Save uses this flag to pick MacRomanEncoding.
    IsWing = UCase(FontName) == "WINGDINGS";
}

int TPDFTrueTypeFont::GetWidth(int Code)
{
    if (Code < 0 || Code > 255)
        throw EPDFError("Out of range");
    return FWidthArray[std::size_t(Code)];
}

void TPDFTrueTypeFont::UsedChar(std::uint8_t Ch)
{
    // Each shown byte widens the first/last range that Save writes.
    FUsedChars[Ch] = true;
    FFirstChar = std::min<int>(FFirstChar, Ch);
    FLastChar = std::max<int>(FLastChar, Ch);
}

void TPDFTrueTypeFont::FillUsed(const PDFString &s)
{
    for (char c : s)
        UsedChar(std::uint8_t(c));
}

void TPDFTrueTypeFont::SetAllANSI()
{
    for (int c = 32; c < 256; ++c)
        FUsedChars[std::size_t(c)] = true;
    FFirstChar = 32;
    FLastChar = 255;
}

void TPDFTrueTypeFont::Save()
{
    int first = FFirstChar, last = FLastChar;
    // When nothing was shown, the range is 32..32.
    if (first > last) // no character shown: a valid, empty range
        first = last = 32;
    int fontFile = 0;
    if (FEbd) {
        std::vector<std::uint16_t> codes;
        // Used codes are turned into Unicode values and sorted before subsetting. If no code is
        // used, nothing is embedded, fontFile stays 0 and the name gets no tag.
        for (int c = first; c <= last; ++c)
            if (FUsedChars[std::size_t(c)])
                codes.push_back(ByteToANSIUNICODE(std::uint8_t(c)));
        if (!codes.empty()) {
            std::sort(codes.begin(), codes.end());
            TPDFMemoryStream program;
            GetFontSubset(FName, FStyle, program, int(codes.size()), codes.data());
            fontFile = SaveFontProgram(*FEngine, program, false);
        }
    }
    // An embedded subset is named with a tag, as readers expect of subsets.
    const PDFString name = (fontFile ? SubsetTag() : PDFString()) + PDFFontName(FName, FStyle);
    PDFString widths;
    for (int c = first; c <= last; ++c) {
        // Unused codes inside the range get width 0. A line break follows each code divisible by
        // 16, which keeps lines short.
        widths += IStr(FUsedChars[std::size_t(c)] ? FWidthArray[std::size_t(c)] : 0) + " ";
        if (c % 16 == 0)
            widths += "\r\n";
    }
    // The program and descriptor are written first with fresh numbers. The font's own number may
    // already have been taken earlier through GetID, when the font was referenced.
    const int descriptor = SaveDescriptor(*FEngine, OTM, name, fontFile);
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /Font");
    FEngine->SaveToStream("/Subtype /TrueType");
    FEngine->SaveToStream("/BaseFont /" + name);
    FEngine->SaveToStream("/FirstChar " + IStr(first));
    FEngine->SaveToStream("/LastChar " + IStr(last));
    FEngine->SaveToStream(IsWing ? "/Encoding /MacRomanEncoding" : "/Encoding /WinAnsiEncoding");
    FEngine->SaveToStream("/FontDescriptor " + GetRef(descriptor));
    FEngine->SaveToStream("/Widths [" + widths + "]");
    FEngine->CloseObj();
}

// ---------------------------------------------------------------- TPDFTrueTypeUnicodeFont

TPDFTrueTypeUnicodeFont::TPDFTrueTypeUnicodeFont(TPDFEngine *Engine, const PDFString &FontName,
                                                 TPDFFontStyles FontStyle, bool Embedded)
    : TPDFFont(Engine), FEbd(Embedded), FName(FontName), FStyle(FontStyle)
{
    auto face = OpenPDFFontFace(FontName, FontStyle, 1000);
    ReadFaceMetrics(*face, FAscent, FDescent, FMono, OTM);
    FTTFInfo = std::make_unique<TTTFData>(FontName, FontStyle, Embedded);
}

// The code is truncated to 16 bits and looked up in the font's TrueType data.
int TPDFTrueTypeUnicodeFont::GetWidth(int Code) { return FTTFInfo->GetCharWidth(std::uint16_t(Code)); }

void TPDFTrueTypeUnicodeFont::Save()
{
    int fontFile = 0;
    if (FEbd) {
        TPDFMemoryStream program;
        // A name containing ".TMP" in any case embeds the whole font data read from the face,
        // instead of a subset. A failed read throws.
        if (UCase(FName).find(".TMP") != PDFString::npos) {
            auto face = OpenPDFFontFace(FName, FStyle, 1000);
            std::vector<std::uint8_t> whole;
            if (!face->GetFontData(0, whole))
                throw EPDFError("Cannot recieve data from font");
            program.Write(whole.data(), whole.size());
        } else {
            FTTFInfo->GetFontSubset(program);
        }
        fontFile = SaveFontProgram(*FEngine, program, true);
    }
    // Any embedded font gets a subset tag, including a whole ".TMP" font.
    const PDFString name = (FEbd ? SubsetTag() : PDFString()) + PDFFontName(FName, FStyle);
    const int descriptor = SaveDescriptor(*FEngine, OTM, name, fontFile);

    const int cidFont = FEngine->GetNextID();
    FEngine->StartObj(cidFont);
    FEngine->SaveToStream("/Type /Font");
    FEngine->SaveToStream("/BaseFont /" + name);
    FEngine->SaveToStream("/Subtype /CIDFontType2");
    // Strings inside this object are passed through CryptString with the CID font's own number, so
    // an encrypted document encrypts them with that object's key.
    FEngine->SaveToStream("/CIDSystemInfo <</Ordering" + ::CryptString(FEngine->SecurityInfo, "Identity", cidFont, true)
                          + "/Registry" + ::CryptString(FEngine->SecurityInfo, "Adobe", cidFont, true)
                          + "/Supplement 0>>");
    FEngine->SaveToStream("/DW 1000");
    FEngine->SaveToStream("/W " + FTTFInfo->GetWideString());
    FEngine->SaveToStream("/FontDescriptor " + GetRef(descriptor));
    FEngine->CloseObj();

    TPDFMemoryStream map, packed;
    // The map is built using the alias, then compressed at the default level into its own stream
    // object.
    FTTFInfo->GetToUnicodeStream(FAlias, map);
    FlateCompress(map, packed);
    const int toUnicode = FEngine->GetNextID();
    FEngine->StartObj(toUnicode);
    FEngine->SaveToStream("/Filter /FlateDecode /Length "
                          + IStr(int(CryptedSize(FEngine->SecurityInfo, packed.GetSize()))));
    FEngine->StartStream();
    CryptStreamToStream(FEngine->SecurityInfo, packed, *FEngine->GetStream(), toUnicode);
    FEngine->CloseStream();

    // The Type0 font is written last, under the number that pages refer to. It points to the CID
    // font and the ToUnicode stream written above.
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /Font");
    FEngine->SaveToStream("/Subtype /Type0");
    FEngine->SaveToStream("/BaseFont /" + name);
    FEngine->SaveToStream("/Encoding /Identity-H");
    FEngine->SaveToStream("/DescendantFonts [" + GetRef(cidFont) + "]");
    FEngine->SaveToStream("/ToUnicode " + GetRef(toUnicode));
    FEngine->CloseObj();
}

// ---------------------------------------------------------------- TPDFFonts

TPDFFonts::TPDFFonts(TPDFEngine *PDFEngine) : TPDFManager(PDFEngine) {}

TPDFFonts::~TPDFFonts() { Clear(); }

// The engine's lists hold raw pointers into FFonts, so they are emptied in the same step as the
// fonts are destroyed. The destructor relies on this.
void TPDFFonts::Clear()
{
    FEngine->Resources.Fonts.clear();
    FEngine->Resources.LastFont = nullptr;
    FFonts.clear();
}

int TPDFFonts::GetCount() { return int(FFonts.size()); }

void TPDFFonts::Save()
{
    // Fonts for which IsUsed is false get no object at all.
    for (const auto &f : FFonts)
        if (f->IsUsed())
            f->Save();
}

// Ownership moves into FFonts. The raw pointer is also registered in the engine's Resources and
// becomes LastFont.
TPDFFont *TPDFFonts::Append(std::unique_ptr<TPDFFont> Font)
{
    TPDFFont *f = Font.get();
    FFonts.push_back(std::move(Font));
    FEngine->Resources.Fonts.push_back(f);
    FEngine->Resources.LastFont = f;
    return f;
}

TPDFFont *TPDFFonts::GetFontByInfo(TPDFStdFont StdFont)
{
    for (const auto &f : FFonts)
        if (auto *s = dynamic_cast<TPDFStandardFont *>(f.get()); s && s->GetStyle() == StdFont)
            return s;
    return Append(std::make_unique<TPDFStandardFont>(FEngine, StdFont));
}

// Matches the font kind chosen by IsUnicode, the exact style and the name compared in upper case.
// Returns null when no font matches.
TPDFFont *TPDFFonts::FindTrueType(const PDFString &FontName, TPDFFontStyles Style, bool IsUnicode) const
{
    const PDFString up = UCase(FontName);
    for (const auto &f : FFonts) {
        if (IsUnicode) {
            if (auto *u = dynamic_cast<TPDFTrueTypeUnicodeFont *>(f.get());
                u && u->GetStyle() == Style && UCase(u->GetName()) == up)
                return u;
        } else if (auto *t = dynamic_cast<TPDFTrueTypeFont *>(f.get());
                   t && t->GetStyle() == Style && UCase(t->GetName()) == up) {
            return t;
        }
    }
    return nullptr;
}

TPDFFont *TPDFFonts::GetFontByInfo(const PDFString &FontName, TPDFFontStyles Style, bool IsUnicode)
{
    const PDFString up = UCase(FontName);
    if (FEmulateStandardFont && !IsUnicode) {
        // Maps to the family's first entry and adds 1 for bold and 2 for italic, so Times New
        // Roman in bold italic becomes entry stdfTimesRoman+3.
        const int family = up == "ARIAL" ? stdfHelvetica : up == "TIMES NEW ROMAN" ? stdfTimesRoman
                         : up == "COURIER NEW"                  ? stdfCourier
                                                                : -1;
        if (family >= 0)
            return GetFontByInfo(TPDFStdFont(family + (IsBold(Style) ? 1 : 0) + (IsItalic(Style) ? 2 : 0)));
    }
    // Underline and strike-out are cleared, so styles that differ only in them share one font
    // object.
    Style.Exclude(TPDFFontStyle::fsUnderline);
    Style.Exclude(TPDFFontStyle::fsStrikeOut);
    // A face that is not installed as TrueType becomes Arial, and where
    // Arial is missing too, the DejaVu Sans every system here has.
    std::vector<PDFString> names = {FontName};
    for (const char *fallback : {"Arial", "DejaVu Sans"})
        if (UCase(fallback) != up)
            names.emplace_back(fallback);
    // For each candidate name, an existing font is reused before FontTest is run. When FontTest
    // changes the style, the lookup is tried again with the adjusted style.
    for (const PDFString &name : names) {
        if (TPDFFont *f = FindTrueType(name, Style, IsUnicode))
            return f;
        PDFString found = name;
        TPDFFontStyles style = Style;
        if (!FontTest(found, style))
            continue;
        if (style != Style)
            if (TPDFFont *f = FindTrueType(name, style, IsUnicode))
                return f;
        bool embed = true;
        // A family named in FNonEmbeddedFonts, in any case, is referenced but not embedded.
        for (const std::string &n : FNonEmbeddedFonts)
            if (UCase(n) == UCase(found))
                embed = false;
        std::unique_ptr<TPDFFont> font;
        if (IsUnicode)
            font = std::make_unique<TPDFTrueTypeUnicodeFont>(FEngine, found, style, embed);
        else
            font = std::make_unique<TPDFTrueTypeFont>(FEngine, found, style, embed);
        // The alias comes from the count before appending, so the third font gets "TT2".
        font->FAlias = "TT" + IStr(int(FFonts.size()));
        return Append(std::move(font));
    }
    // Reached only when neither the requested name nor either fallback has a TrueType face.
    throw EPDFError("No TrueType font available");
}
