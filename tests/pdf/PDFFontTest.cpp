/*
 * Checks how TPDFFonts chooses, caches, measures and embeds fonts, with only the font files that
 * TScopedFonts installs for the test. ShowAnsi and ShowUnicode build the content lines passed to
 * WriteFontDocument and mark the codes or glyphs they show, so that subsetting keeps them. After
 * the write, the /FontFile2 streams are pulled out with ReferencedStreams and handed to ProbeFont
 * for glyph counts, cmap entries, table order and outlines. qpdf, pdftotext and pdffonts check the
 * whole file. Other tests query metrics, aliases, ToUnicode maps and charset lookups directly,
 * without writing a file.
 */
#include "FontTestUtil.h"

#include "pdf/PDFFont.h"
#include "pdf/PDFMisc.h"
#include "pdf/pdfttf.h"
#include "pdf/pdfttfcodes.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Style sets used as requests; Regular is the empty set.
const TPDFFontStyles Regular;
const TPDFFontStyles Bold{TPDFFontStyle::fsBold};
const TPDFFontStyles Italic{TPDFFontStyle::fsItalic};

// Single-byte text shown with a font: marks the codes used.
std::string ShowAnsi(TPDFFont *Font, const std::string &Bytes, int Y)
{
    // FillUsed records each byte code, so the subset and /FirstChar../LastChar cover it. SetUsed
    // marks the font itself, since fonts never marked are not written at all.
    Font->FillUsed(Bytes);
    Font->SetUsed();
    return "BT /" + Font->GetAlias() + " 12 Tf 50 " + std::to_string(Y) + " Td (" + EscapeSpecialChar(Bytes)
         + ") Tj ET\r\n";
}

// UTF-16 text shown with a Unicode font by glyph numbers.
std::string ShowUnicode(TPDFFont *Font, const std::u16string &Text, int X, int Y)
{
    // Assumes Font came from a Unicode request. Each UTF-16 unit becomes a glyph number of four
    // hex digits for the two-byte text string.
    auto *u = dynamic_cast<TPDFTrueTypeUnicodeFont *>(Font);
    std::string hex;
    for (char16_t c : Text)
        hex += WordToHex(std::uint16_t(u->TTFInfo().GetCharID(c)));
    Font->SetUsed();
    return "BT /" + Font->GetAlias() + " 12 Tf " + std::to_string(X) + " " + std::to_string(Y) + " Td <" + hex
         + "> Tj ET\r\n";
}

std::string FontProgram(const std::string &Pdf, std::size_t Index = 0)
{
    // Returns an empty string when the document has fewer font programs than Index requires.
    const std::vector<std::string> programs = ReferencedStreams(Pdf, "/FontFile2");
    return Index < programs.size() ? programs[Index] : std::string();
}

// Maps each UTF-16 unit to its Windows-1252 byte, so the euro sign becomes 0x80.
std::string Cp1252(const std::u16string &Text)
{
    std::string s;
    for (char16_t c : Text)
        s += char(ANSIUNICODEToByte(std::uint16_t(c)));
    return s;
}

} // namespace

TEST(PDFFont, SingleByteSubsetOfTwoLetters)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    const std::string pdf = dir.File("ab.pdf");
    WriteFontDocument(pdf, [](TPDFFonts &f) { return ShowAnsi(f.GetFontByInfo("Arial", Regular, false), "AB", 700); });
    const std::string text = ReadFile(pdf);
    // Showing "AB" limits the width array to codes 65 and 66, at 667 units each.
    EXPECT_NE(text.find("/FirstChar 65"), std::string::npos);
    EXPECT_NE(text.find("/LastChar 66"), std::string::npos);
    EXPECT_NE(text.find("/Widths [667 667 ]"), std::string::npos);
    // The request's name, not the name of the file that serves it, and a subset tag.
    EXPECT_TRUE(std::regex_search(text, std::regex("/BaseFont /[A-Y]{6}\\+Arial\r\n")));
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf)).Exit, 0);

    WriteFile(dir.File("ab.ttf"), FontProgram(pdf));
    auto probe = ProbeFont(dir.File("ab.ttf"));
    ASSERT_EQ(probe["ok"], "1") << probe["error"];
    // Five glyphs remain: two ahead of the space at glyph 2, then A at 3 and B at 4, numbered in
    // the order the codes appear.
    EXPECT_EQ(probe["glyphs"], "5");
    EXPECT_EQ(probe["fmt0_65"], "3");
    EXPECT_EQ(probe["fmt0_66"], "4");
    EXPECT_EQ(probe["fmt0_32"], "2");
    // The probe checks that the tables are sorted and aligned, as the TrueType format requires.
    EXPECT_EQ(probe["sorted"], "1");
    EXPECT_EQ(probe["aligned"], "1");
    EXPECT_NE(probe["contours_65"], "0");
    EXPECT_EQ(RunTool("pdftotext " + Quote(pdf) + " -").Output.substr(0, 2), "AB");
}

TEST(PDFFont, SingleByteAndUnicodeTextReadBack)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    const std::string pdf = dir.File("mixed.pdf");
    WriteFontDocument(pdf, [](TPDFFonts &f) {
        TPDFFont *ansi = f.GetFontByInfo("DejaVu Sans", Regular, false);
        const std::string first = Cp1252(u"Grüße € ");
        // Widths are in thousandths of the 12-point size, so a 500-unit glyph adds 6 points. The
        // sum moves the Unicode text to where the single-byte text ends, and pdftotext reads both
        // as one line.
        double x = 50;
        for (char c : first)
            x += ansi->GetWidth(std::uint8_t(c)) * 12 / 1000.0;
        return ShowAnsi(ansi, first, 700)
             + ShowUnicode(f.GetFontByInfo("DejaVu Sans", Regular, true), u"Привет", int(x + 0.5), 700);
    });
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf)).Exit, 0);
    const std::string text = RunTool("pdftotext " + Quote(pdf) + " -").Output;
    EXPECT_NE(text.find("Grüße € Привет"), std::string::npos) << text;

    const std::string list = RunTool("pdffonts " + Quote(pdf)).Output;
    // name type encoding emb sub uni
    EXPECT_TRUE(std::regex_search(list, std::regex("\\+DejaVu#20Sans +TrueType +WinAnsi +yes +yes")) ||
                std::regex_search(list, std::regex("\\+DejaVu Sans +TrueType +WinAnsi +yes +yes"))) << list;
    // The Unicode font must be embedded, subset and carry a ToUnicode map.
    EXPECT_TRUE(std::regex_search(list, std::regex("CID TrueType +Identity-H +yes +yes +yes"))) << list;
    for (const std::string &program : ReferencedStreams(pdf, "/FontFile2")) {
        WriteFile(dir.File("f.ttf"), program);
        auto probe = ProbeFont(dir.File("f.ttf"));
        EXPECT_EQ(probe["ok"], "1") << probe["error"];
        EXPECT_EQ(probe["sorted"], "1");
        EXPECT_EQ(probe["aligned"], "1");
    }
}

TEST(PDFFont, EncryptedDocumentWithUnicodeFont)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    for (TPDFSecurityState state : {ss40RC4, ss128RC4, ss128AES}) {
        const std::string pdf = dir.File("enc" + std::to_string(int(state)) + ".pdf");
        WriteFontDocument(pdf, [](TPDFFonts &f) {
            return ShowUnicode(f.GetFontByInfo("Arial", Regular, true), u"Zoë αβ", 50, 700);
        }, state);
        // WriteFontDocument gives the encrypted file the owner password "owner".
        EXPECT_EQ(RunTool("qpdf --check --password=owner " + Quote(pdf)).Exit, 0) << state;
        EXPECT_NE(RunTool("pdftotext -opw owner " + Quote(pdf) + " -").Output.find("Zoë αβ"), std::string::npos)
            << state;
        // qpdf writes a decrypted, uncompressed copy, so the CIDSystemInfo can be found as plain
        // text. Its console output is kept only for the failure message.
        const std::string info = RunTool("qpdf --password=owner --qdf --object-streams=disable " + Quote(pdf)
                                         + " " + Quote(dir.File("plain.pdf"))).Output;
        EXPECT_NE(ReadFile(dir.File("plain.pdf")).find("/Ordering (Identity)"), std::string::npos) << state << info;
    }
}

TEST(PDFFont, FontsWithoutHintingTablesEmbedThroughBothBuilders)
{
    TempDir src;
    const std::string unhinted = src.File("PlainSans.ttf");
    // A renamed DejaVu Sans without cvt, fpgm and prep.
    const std::string script = "from fontTools.ttLib import TTFont\n"
                               "f = TTFont('" + DejaVuDir + "/DejaVuSans.ttf')\n"
                               "for t in ('cvt ', 'fpgm', 'prep'):\n"
                               "    del f[t]\n"
                               "for r in f['name'].names:\n"
                               "    if r.nameID in (1, 4, 16):\n"
                               "        r.string = 'Plain Sans'\n"
                               "    if r.nameID == 6:\n"
                               "        r.string = 'PlainSans'\n"
                               "f.save('" + unhinted + "')\n";
    // The script deletes the cvt, fpgm and prep tables. It renames name IDs 1, 4 and 16 to the
    // family "Plain Sans" and ID 6, the PostScript name, to "PlainSans".
    WriteFile(src.File("make.py"), script);
    ASSERT_EQ(RunTool("/usr/bin/python3 " + Quote(src.File("make.py"))).Exit, 0);
    // Only the stripped font is available, so both requests must be served by it.
    TScopedFonts fonts({unhinted});
    TempDir dir;
    const std::string pdf = dir.File("plain.pdf");
    WriteFontDocument(pdf, [](TPDFFonts &f) {
        return ShowAnsi(f.GetFontByInfo("Plain Sans", Regular, false), "Hi", 700)
             + ShowUnicode(f.GetFontByInfo("Plain Sans", Regular, true), u"Ωμ", 50, 600);
    });
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf)).Exit, 0);
    const std::vector<std::string> programs = ReferencedStreams(pdf, "/FontFile2");
    // The single-byte builder and the Unicode builder each embed one program, and neither may add
    // fpgm back.
    ASSERT_EQ(programs.size(), 2u);
    for (const std::string &program : programs) {
        WriteFile(dir.File("f.ttf"), program);
        auto probe = ProbeFont(dir.File("f.ttf"));
        ASSERT_EQ(probe["ok"], "1") << probe["error"];
        EXPECT_EQ(probe["sorted"], "1");
        EXPECT_EQ(probe["aligned"], "1");
        EXPECT_EQ(probe["tables"].find("fpgm"), std::string::npos);
    }
    const std::string text = RunTool("pdftotext " + Quote(pdf) + " -").Output;
    EXPECT_NE(text.find("Hi"), std::string::npos);
    EXPECT_NE(text.find("Ωμ"), std::string::npos);
}

TEST(PDFFont, SubsetsKeepTheOutlinesTheyShow)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    // A lone character in the Unicode font; a composite letter beside the
    // outline-less no-break space in the single-byte font.
    const std::string pdf = dir.File("glyphs.pdf");
    WriteFontDocument(pdf, [](TPDFFonts &f) {
        return ShowUnicode(f.GetFontByInfo("DejaVu Sans", Regular, true), u"!", 50, 700)
             + ShowAnsi(f.GetFontByInfo("DejaVu Sans", Regular, false), "\xC4\xA0", 600);
    });
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf)).Exit, 0);
    const std::vector<std::string> programs = ReferencedStreams(pdf, "/FontFile2");
    ASSERT_EQ(programs.size(), 2u);
    std::map<std::string, std::string> unicode, ansi;
    // Only the single-byte program maps code 196 in its format 0 cmap, which tells the two probes
    // apart.
    for (const std::string &program : programs) {
        WriteFile(dir.File("f.ttf"), program);
        auto probe = ProbeFont(dir.File("f.ttf"));
        ASSERT_EQ(probe["ok"], "1") << probe["error"];
        (probe.count("fmt0_196") ? ansi : unicode) = probe;
    }
    // Even a lone character must keep its outline in the Unicode subset.
    EXPECT_GT(std::stoi(unicode["contours_33"]), 0);
    EXPECT_EQ(ansi["contours_196"], "-1"); // Ä is built from components
    EXPECT_GT(std::stoi(ansi["components_196"]), 0);
    // Glyphs 0 to 2 are taken by the leading glyphs, with the blank glyph at 2, so the composite
    // letter comes after them.
    EXPECT_GE(std::stoi(ansi["fmt0_196"]), 3);
    EXPECT_EQ(ansi["fmt0_160"], "2"); // the blank glyph
}

TEST(PDFFont, MissingFacesFallBack)
{
    TempDir dir;
    {
        TScopedFonts fonts({DejaVuDir + "/DejaVuSans.ttf", DejaVuDir + "/DejaVuSans-Bold.ttf"});
        TPDFEngine e;
        TPDFFonts f(&e);
        // With only DejaVu installed, the bold request is met by DejaVu Sans Bold, which keeps the
        // bold style.
        auto *font = dynamic_cast<TPDFTrueTypeFont *>(f.GetFontByInfo("Arial", Bold, false));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetName(), "DejaVu Sans");
        EXPECT_EQ(font->GetStyle(), Bold);
        // Asked again: the same object.
        EXPECT_EQ(f.GetFontByInfo("Arial", Bold, false), font);
        // A face with another name that is missing becomes the same font as well.
        EXPECT_EQ(f.GetFontByInfo("Nowhere Grotesk", Bold, false), font);
    }
    {
        // With no fonts installed, even a Unicode request fails with EPDFError, not a null
        // pointer.
        TScopedFonts fonts({});
        TPDFEngine e;
        TPDFFonts f(&e);
        try {
            f.GetFontByInfo("Arial", Regular, true);
            FAIL() << "no error";
        } catch (const EPDFError &err) {
            EXPECT_STREQ(err.what(), "No TrueType font available");
        }
    }
}

TEST(PDFFont, SelectionByNameAndStyle)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TPDFEngine e;
    TPDFFonts f(&e);
    // Names match without regard to case, and the cached object is reported under the family's own
    // name.
    TPDFFont *a = f.GetFontByInfo("arial", Bold, false);
    EXPECT_EQ(f.GetFontByInfo("Arial", Bold, false), a);
    EXPECT_EQ(dynamic_cast<TPDFTrueTypeFont *>(a)->GetName(), "Arial");
    // Aliases are numbered in the order fonts are created: TT0, then TT1.
    EXPECT_EQ(a->GetAlias(), "TT0");
    // Liberation Sans has no bold italic here: the bold face stands in, and is the same object.
    EXPECT_EQ(f.GetFontByInfo("Arial", TPDFFontStyles{TPDFFontStyle::fsBold, TPDFFontStyle::fsItalic}, false), a);
    TPDFFont *u = f.GetFontByInfo("Arial", Bold, true);
    EXPECT_NE(u, a);
    EXPECT_EQ(u->GetAlias(), "TT1");
    // The engine's resources remember the font created most recently.
    EXPECT_EQ(e.Resources.LastFont, u);
    // Underline and strike-out do not make another font.
    EXPECT_EQ(f.GetFontByInfo("ARIAL", TPDFFontStyles{TPDFFontStyle::fsBold, TPDFFontStyle::fsUnderline}, false), a);
    // PDFFontName escapes the space as #20 and appends the style words.
    EXPECT_EQ(PDFFontName("Courier New", Bold), "Courier#20New#20Bold");

    // Metrics at 1000 units per em.
    EXPECT_EQ(a->GetWidth('A'), 722);
    TPDFFont *regular = f.GetFontByInfo("Arial", Regular, false);
    EXPECT_EQ(regular->GetWidth('A'), 667);
    EXPECT_EQ(regular->GetWidth(0x80), 556); // the euro sign through Windows-1252
    EXPECT_EQ(regular->GetAscent(), 905);
    EXPECT_EQ(regular->GetDescent(), 212);
    TPDFFont *unicode = f.GetFontByInfo("Arial", Regular, true);
    EXPECT_EQ(unicode->GetWidth('A'), 666); // character table widths are truncated
    EXPECT_EQ(f.GetFontByInfo("Courier New", Regular, false)->GetWidth('i'), 600);
}

TEST(PDFFont, NonEmbeddedFontsHaveNoProgramAndNoTag)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    const std::string pdf = dir.File("plain.pdf");
    WriteFontDocument(pdf, [](TPDFFonts &f) {
        // Names in this list are matched without regard to case. Such fonts are written with no
        // program and no subset tag.
        f.SetNonEmbeddedFonts({"dejavu sans"});
        return ShowAnsi(f.GetFontByInfo("DejaVu Sans", Regular, false), "x", 700)
             + ShowUnicode(f.GetFontByInfo("DejaVu Sans", Regular, true), u"ж", 50, 600)
             + ShowAnsi(f.GetFontByInfo("Courier New", Regular, false), "y", 500);
    });
    const std::string text = ReadFile(pdf);
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf)).Exit, 0);
    EXPECT_EQ(ReferencedStreams(pdf, "/FontFile2").size(), 1u); // Courier New only
    EXPECT_NE(text.find("/BaseFont /DejaVu#20Sans\r\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("/BaseFont /[A-Y]{6}\\+Courier#20New\r\n")));
}

TEST(PDFFont, UnusedFontsAreNotWritten)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    const std::string pdf = dir.File("unused.pdf");
    WriteFontDocument(pdf, [](TPDFFonts &f) {
        // A font that is requested but never marked used is left out of the file.
        f.GetFontByInfo("Times New Roman", Regular, false);
        return ShowAnsi(f.GetFontByInfo("Arial", Regular, false), "x", 700);
    });
    const std::string text = ReadFile(pdf);
    EXPECT_EQ(text.find("Times"), std::string::npos);
    EXPECT_NE(text.find("+Arial"), std::string::npos);
}

TEST(PDFFont, StandardFonts)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    const std::string pdf = dir.File("std.pdf");
    WriteFontDocument(pdf, [](TPDFFonts &f) {
        // Set inside the callback, before any request, so the requests that follow get the
        // standard fonts.
        f.FEmulateStandardFont = true;
        TPDFFont *times = f.GetFontByInfo("Times New Roman", Italic, false);
        // Standard fonts use fixed short aliases rather than TTn.
        EXPECT_EQ(times->GetAlias(), "TiIt");
        EXPECT_EQ(f.GetFontByInfo(stdfTimesItalic), times);
        // Unicode requests are never emulated.
        EXPECT_NE(dynamic_cast<TPDFTrueTypeUnicodeFont *>(f.GetFontByInfo("Arial", Regular, true)), nullptr);
        EXPECT_EQ(f.GetFontByInfo("courier new", TPDFFontStyles{TPDFFontStyle::fsBold, TPDFFontStyle::fsItalic},
                                  false)->GetAlias(), "CoBO");
        return ShowAnsi(times, "Hello", 700);
    });
    const std::string text = ReadFile(pdf);
    EXPECT_NE(text.find("/BaseFont /Times-Italic\r\n"), std::string::npos);
    EXPECT_EQ(text.find("/FontFile2"), std::string::npos);
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf)).Exit, 0);
    EXPECT_NE(RunTool("pdftotext " + Quote(pdf) + " -").Output.find("Hello"), std::string::npos);

    TPDFEngine e;
    TPDFFonts f(&e);
    TPDFFont *helv = f.GetFontByInfo(stdfHelvetica);
    EXPECT_EQ(helv->GetWidth(65), 667);
    EXPECT_EQ(helv->GetWidth(0x80), 556);
    // Standard-font metrics come from built-in tables; here the ascent is positive and the descent
    // negative.
    EXPECT_EQ(helv->GetWidth(0x27), 191);
    EXPECT_EQ(helv->GetAscent(), 728);
    EXPECT_EQ(helv->GetDescent(), -210);
    EXPECT_EQ(f.GetFontByInfo(stdfCourierBold)->GetWidth(0x41), 600);
    // Codes above 255 have no single-byte width and throw.
    try {
        helv->GetWidth(256);
        FAIL() << "no error";
    } catch (const EPDFError &err) {
        EXPECT_STREQ(err.what(), "Out of range");
    }
}

TEST(PDFFont, ToUnicodeBlocksOfAHundred)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TTTFData data("DejaVu Sans", Regular, true);
    // 250 consecutive characters, each recorded by GetCharID.
    for (char16_t c = 0x410; c < 0x410 + 250; ++c)
        data.GetCharID(c);
    TPDFMemoryStream map;
    data.GetToUnicodeStream("TT3", map);
    const std::string cmap(map.Bytes().begin(), map.Bytes().end());
    EXPECT_NE(cmap.find("1 begincodespacerange <0000> <FFFF> endcodespacerange\r"), std::string::npos);
    std::vector<std::string> counts;
    const std::regex block("(\\d+) beginbfchar");
    for (auto it = std::sregex_iterator(cmap.begin(), cmap.end(), block); it != std::sregex_iterator(); ++it)
        counts.push_back((*it)[1]);
    // bfchar sections hold at most 100 entries, so 250 splits into 100, 100 and 50.
    EXPECT_EQ(counts, (std::vector<std::string>{"100", "100", "50"}));
    // The CMap name is the alias passed in, followed by "+0".
    EXPECT_NE(cmap.find("/CMapName /TT3+0 def\r"), std::string::npos);
    // A code the font lacks answers for the first entry of the table.
    EXPECT_EQ(data.GetCharWidth(0xE000), data.CodeTable().front().Width);
}

TEST(PDFFont, CharsetQueries)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    EXPECT_EQ(GetFontByCharset(204), "Arial");   // Cyrillic
    EXPECT_EQ(GetFontByCharset(DEFAULT_CHARSET), "Arial");
    EXPECT_EQ(GetFontByCharset(128), "");        // no Japanese font here
    // The font name and charset must both be covered by an installed TrueType font; a standard
    // name or an empty name is not.
    EXPECT_TRUE(IsTrueType("Arial", 0));
    EXPECT_TRUE(IsTrueType("dejavu sans", 161)); // Greek
    EXPECT_FALSE(IsTrueType("Helvetica", 0));
    EXPECT_FALSE(IsTrueType("", 0));
    EXPECT_FALSE(IsTrueType("Arial", 177));      // Hebrew: not in Liberation Sans
}
