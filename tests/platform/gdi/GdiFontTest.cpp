/*
 * Tests the font service on a private temporary folder holding copies of system font files, so
 * each test sees only the faces it lists. TFontFolder makes the folder, copies the files into it,
 * then builds a TFontService over it; its destructor removes the folder. Tests look families up by
 * name, including "Arial" and "Courier New" resolving to Liberation faces, open faces with a
 * TLogFont, and check metrics, widths, raw tables and code page coverage. Two tests run python3
 * with fontTools, to build a collection and to check a font file the service wrote.
 */
#include "platform/gdi/CodePage.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/Sfnt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Fixed system paths: copy_file throws if a listed file is missing there.
const std::string Liberation = "/usr/share/fonts/truetype/liberation/";
const std::string DejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string Urw = "/usr/share/fonts/opentype/urw-base35/";

// A folder with copies of the given font files and a service over it alone.
class TFontFolder {
public:
    explicit TFontFolder(const std::vector<std::string> &Files)
    {
        // mkdtemp replaces the XXXXXX suffix in place, which is why the string's own buffer is
        // passed.
        std::string t = (fs::temp_directory_path() / "catalox-gdi-XXXXXX").string();
        FDir = mkdtemp(t.data());
        for (const std::string &f : Files)
            fs::copy_file(f, fs::path(FDir) / fs::path(f).filename());
        // The service is built only after the copies, so its scan finds them.
        Service = std::make_unique<TFontService>(std::vector<std::string>{FDir});
    }
    ~TFontFolder()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(FDir, ec);
    }
    std::string File(const std::string &Name) const { return FDir + "/" + Name; }
    std::unique_ptr<TFontService> Service;

private:
    std::string FDir;
};

// Returns the command's exit status, or -1 when it did not exit normally.
int Shell(const std::string &Command)
{
    const int st = std::system(Command.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

} // namespace

TEST(GdiFont, FamilyFacesInAFixedOrderUnderTheRequestedName)
{
    TFontFolder dir({Liberation + "LiberationSans-BoldItalic.ttf", Liberation + "LiberationSans-Italic.ttf",
                     Liberation + "LiberationSans-Bold.ttf", Liberation + "LiberationSans-Regular.ttf",
                     Urw + "NimbusSans-Regular.otf"});
    // The request is lower case, and the faces come back under "Arial" in the order regular, bold,
    // italic, bold italic, although the folder was given bold italic first.
    const std::vector<TFontFaceInfo> faces = dir.Service->FamilyFaces("arial");
    ASSERT_EQ(faces.size(), 4u);
    const struct {
        int Weight;
        bool Italic;
    } expected[] = {{400, false}, {700, false}, {400, true}, {700, true}};
    for (std::size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i].Family, "Arial");
        EXPECT_EQ(faces[i].Weight, expected[i].Weight) << i;
        EXPECT_EQ(faces[i].Italic, expected[i].Italic) << i;
        EXPECT_TRUE(faces[i].TrueType);
    }
    // The real family name matches without regard to case and comes back in its own spelling.
    EXPECT_EQ(dir.Service->FamilyFaces("LIBERATION SANS").front().Family, "Liberation Sans");
    // Outlines in CFF are no TrueType; no other family stands in for Helvetica.
    const std::vector<TFontFaceInfo> nimbus = dir.Service->FamilyFaces("Nimbus Sans");
    ASSERT_EQ(nimbus.size(), 1u);
    EXPECT_FALSE(nimbus[0].TrueType);
    // No face answers to Helvetica here, and only the TrueType family is listed.
    EXPECT_TRUE(dir.Service->FamilyFaces("Helvetica").empty());
    EXPECT_EQ(dir.Service->TrueTypeFamilies(), std::vector<std::string>{"Liberation Sans"});

    TLogFont lf;
    lf.FaceName = "Arial";
    lf.Weight = 700;
    lf.Italic = true;
    lf.Height = -1000;
    auto f = dir.Service->Open(lf);
    ASSERT_TRUE(f);
    // Open picks the face whose weight and italic match.
    EXPECT_EQ(fs::path(f->Info().File).filename(), "LiberationSans-BoldItalic.ttf");
    lf.FaceName = "Nimbus Sans";
    // A family without TrueType outlines cannot be opened.
    EXPECT_FALSE(dir.Service->Open(lf));
}

TEST(GdiFont, MetricsAtAnEmOfAThousand)
{
    TFontFolder dir({Liberation + "LiberationSans-Regular.ttf", Liberation + "LiberationSans-Italic.ttf",
                     Liberation + "LiberationMono-Regular.ttf"});
    TLogFont lf;
    lf.FaceName = "Liberation Sans";
    // A height of -1000 asks for an em of 1000 units.
    lf.Height = -1000;
    auto f = dir.Service->Open(lf);
    ASSERT_TRUE(f);
    const TTextMetric tm = f->TextMetrics();
    EXPECT_EQ(tm.Ascent, 905);
    EXPECT_EQ(tm.Descent, 212);
    // Ascent 905 plus descent 212 is the cell height 1117, and 1117 - 1000 leaves 117 of internal
    // leading.
    EXPECT_EQ(tm.InternalLeading, 117);
    EXPECT_FALSE(tm.FixedPitch);
    const TOutlineTextMetric otm = f->OutlineMetrics();
    EXPECT_EQ(otm.EmSquare, 2048);
    EXPECT_EQ(otm.Ascent, 728);
    EXPECT_EQ(otm.Descent, -210);
    EXPECT_EQ(otm.ItalicAngle, 0);
    EXPECT_LT(otm.FontBoxLeft, 0);
    EXPECT_GT(otm.FontBoxTop, tm.Ascent - 100);
    const std::vector<int> w = f->CodePageWidths(1252);
    // The widths are indexed by the code page's byte value.
    EXPECT_EQ(w['A'], 667);
    EXPECT_EQ(w[0x80], 556);  // euro
    EXPECT_EQ(w[0xE4], 556);  // ä
    EXPECT_EQ(f->CharWidth(U'Ж'), 923); // 1891 of 2048 units
    int width = 0, height = 0;
    f->TextExtent(U"AA", width, height);
    // Two A's of 667 each make 1334; the height is the cell height 1117.
    EXPECT_EQ(width, 1334);
    EXPECT_EQ(height, 1117);

    // A positive height is the cell height.
    lf.Height = 1117;
    // A cell of 1117 is the em of 1000 measured above.
    EXPECT_EQ(dir.Service->Open(lf)->EmHeight(), 1000);
    lf.Height = -1000;
    lf.Italic = true;
    // The italic face reports its slant as -12.
    EXPECT_EQ(dir.Service->Open(lf)->OutlineMetrics().ItalicAngle, -12);

    // Courier New resolves to Liberation Mono, where every width in the code page is 600.
    lf.FaceName = "Courier New";
    lf.Italic = false;
    auto mono = dir.Service->Open(lf);
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->TextMetrics().FixedPitch);
    for (int width : mono->CodePageWidths(1252))
        ASSERT_EQ(width, 600);
}

TEST(GdiFont, TablesAndCollectionMembers)
{
    // An empty folder used only as scratch space for the scripts and their output.
    TFontFolder src({});
    const std::string ttc = src.File("Pair.ttc");
    // Builds a two-member collection: Liberation Sans first, DejaVu Sans second.
    const std::string script = "from fontTools.ttLib import TTFont\n"
                               "from fontTools.ttLib.ttCollection import TTCollection\n"
                               "c = TTCollection()\n"
                               "c.fonts = [TTFont('" + Liberation + "LiberationSans-Regular.ttf'), TTFont('"
                             + DejaVu + "DejaVuSans.ttf')]\n"
                               "c.save('" + ttc + "')\n";
    std::ofstream(src.File("make.py")) << script;
    ASSERT_EQ(Shell("/usr/bin/python3 " + src.File("make.py")), 0);
    TFontFolder dir({ttc});
    const std::vector<TFontFaceInfo> faces = dir.Service->FamilyFaces("DejaVu Sans");
    ASSERT_EQ(faces.size(), 1u);
    // Index is the member's position in the collection, 1 for the second font.
    EXPECT_EQ(faces[0].Index, 1);
    auto f = dir.Service->OpenFace(faces[0], 1000);
    ASSERT_TRUE(f);
    std::vector<std::uint8_t> head, missing, whole;
    // The head table is 54 bytes.
    ASSERT_TRUE(f->GetFontData(SfntTag("head"), head));
    EXPECT_EQ(head.size(), 54u);
    // A table the font lacks gives false.
    EXPECT_FALSE(f->GetFontData(SfntTag("CFF "), missing));
    // The member as a font file of its own, valid down to its checksums.
    ASSERT_TRUE(f->GetFontData(0, whole));
    {
        std::ofstream out(src.File("member.ttf"), std::ios::binary);
        out.write(reinterpret_cast<const char *>(whole.data()), std::streamsize(whole.size()));
    }
    // The script loads the file with checksum checking, dumps it to XML, and exits 3 if the family
    // name differs.
    std::ofstream(src.File("check.py"))
        << "import sys\nfrom fontTools.ttLib import TTFont\n"
           "f = TTFont(sys.argv[1], checkChecksums=2)\n"
           "f.saveXML(sys.argv[1] + '.ttx')\n"
           "sys.exit(0 if f['name'].getDebugName(1) == 'DejaVu Sans' else 3)\n";
    // Exit 0 means the file loaded, checksums included, and the name matched.
    EXPECT_EQ(Shell("/usr/bin/python3 " + src.File("check.py") + " " + src.File("member.ttf") + " 2>/dev/null"), 0);
}

TEST(GdiFont, CodePageCoverage)
{
    TFontFolder dir({Liberation + "LiberationSans-Regular.ttf", DejaVu + "DejaVuSans.ttf"});
    const TFontFaceInfo sans = dir.Service->FamilyFaces("Arial").front();
    const TFontFaceInfo dejavu = dir.Service->FamilyFaces("DejaVu Sans").front();
    const struct {
        int CodePage;
        bool Liberation, DejaVu;
    } cases[] = {{1252, true, true}, {1250, true, true}, {1251, true, true}, {1253, true, true},
                 {1255, false, true}, {874, false, false}, {932, false, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(dir.Service->CoversCodePage(sans, c.CodePage), c.Liberation) << c.CodePage;
        EXPECT_EQ(dir.Service->CoversCodePage(dejavu, c.CodePage), c.DejaVu) << c.CodePage;
    }
}

TEST(GdiFont, CodePageConversion)
{
    std::u16string u;
    ASSERT_TRUE(CodePageToUtf16(1251, "\xCF\xF0\xE8", u));
    EXPECT_EQ(u, u"При");
    ASSERT_TRUE(CodePageToUtf16(932, "\x93\xfa\x96\x7b", u));
    EXPECT_EQ(u, u"日本");
    EXPECT_FALSE(CodePageToUtf16(932, "\x93", u)); // cut inside a character
    // An unknown code page fails.
    EXPECT_FALSE(CodePageToUtf16(99999, "a", u));
    const std::u32string &letters = CodePageLetters(1252);
    EXPECT_NE(letters.find(U'ß'), std::u32string::npos);
    EXPECT_NE(letters.find(U'Ÿ'), std::u32string::npos);
    // The euro sign is in code page 1252 but is no letter, so it is absent.
    EXPECT_EQ(letters.find(U'€'), std::u32string::npos);
}
