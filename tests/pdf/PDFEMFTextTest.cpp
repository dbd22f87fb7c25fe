#include "FontTestUtil.h"

#include "common/EmfBuilder.h"
#include "common/SeedFile.h"
#include "pdf/PDFCanvas.h"
#include "pdf/PDFEMF.h"
#include "pdf/PDFImage.h"
#include "platform/gdi/EmfPage.h"
#include "platform/gdi/Metafile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

namespace {

// Record numbers and flags the fixtures use.
enum : std::uint32_t {
    R_MOVETOEX = 27,
    R_SETBKMODE = 18,
    R_SETTEXTALIGN = 22,
    R_SETTEXTCOLOR = 24,
    R_SETBKCOLOR = 25,
    R_INTERSECTCLIPRECT = 30,
    R_SAVEDC = 33,
    R_RESTOREDC = 34,
    R_SELECTOBJECT = 37,
    R_LINETO = 54,
    R_BEGINPATH = 59,
    R_ENDPATH = 60,
    R_EXTCREATEFONTINDIRECTW = 82,
    R_EXTTEXTOUTA = 83,
    R_EXTTEXTOUTW = 84,
    R_SMALLTEXTOUT = 108,
};
constexpr std::uint32_t OPAQUE_ = 2, CLIPPED = 4, GLYPH_INDEX = 16, NO_RECT = 256, SMALL_CHARS = 512, PDY = 8192;
constexpr std::uint32_t TA_UPDATECP_ = 1, TA_RIGHT_ = 2, TA_CENTER_ = 6, TA_BOTTOM_ = 8, TA_BASELINE_ = 24;

// Page of the fixtures: 400 x 300 pixels at 96 dpi, 300 x 225 points.
constexpr int PageW = 400, PageH = 300;

EmfBytes FontBody(std::uint32_t Ih, int Height, const std::u16string &Face, int Escapement = 0, int Width = 0,
                  int Weight = 400)
{
    EmfBytes b;
    b.U32(Ih).I32(Height).I32(Width).I32(Escapement).I32(Escapement).I32(Weight);
    b.U8(0).U8(0).U8(0).U8(1).U8(0).U8(0).U8(0).U8(0);
    std::u16string face = Face;
    face.resize(32, u'\0');
    b.Str16(face);
    return b;
}

// A metafile with Arial of lfHeight -16 selected (a cell of 17 units with
// the metric twin of Arial) and a transparent background unless Opaque.
EmfBuilder TextEmf(bool Opaque = false, int Escapement = 0)
{
    EmfBuilder e;
    e.Page(PageW, PageH);
    e.Handles = 2;
    e.Add(R_EXTCREATEFONTINDIRECTW, FontBody(1, -16, u"Arial", Escapement));
    e.Add(R_SELECTOBJECT, {1});
    if (!Opaque)
        e.Add(R_SETBKMODE, {1});
    return e;
}

struct TTextOut {
    std::int32_t X = 0, Y = 0;
    std::u16string Text;
    std::vector<std::int32_t> Dx; // per character, or pairs with PDY; empty: none
    std::uint32_t Options = 0;
    TEmfRect Rect;
};

// The body of an EMR_EXTTEXTOUTW (or A: the units' low bytes).
EmfBytes ExtTextOutBody(const TTextOut &t, bool Wide = true)
{
    EmfBytes b;
    b.Words({0, 0, -1, -1, 1}).F32(1).F32(1);
    b.I32(t.X).I32(t.Y).U32(std::uint32_t(t.Text.size()));
    const std::uint32_t offString = b.Offset() + 4 + 4 + 16 + 4;
    b.U32(offString).U32(t.Options).I32(t.Rect.Left).I32(t.Rect.Top).I32(t.Rect.Right).I32(t.Rect.Bottom);
    const std::uint32_t offDxAt = b.Offset();
    b.U32(0);
    if (Wide)
        b.Str16(t.Text);
    else
        for (char16_t c : t.Text)
            b.U8(std::uint8_t(c));
    b.Pad4();
    if (!t.Dx.empty()) {
        b.Patch32(offDxAt, b.Offset());
        for (std::int32_t d : t.Dx)
            b.I32(d);
    }
    return b;
}

EmfBytes SmallTextOutBody(std::int32_t X, std::int32_t Y, const std::u16string &Text, std::uint32_t Options,
                          TEmfRect Clip = {})
{
    EmfBytes b;
    b.I32(X).I32(Y).U32(std::uint32_t(Text.size())).U32(Options).I32(1).F32(1).F32(1);
    if (!(Options & NO_RECT))
        b.I32(Clip.Left).I32(Clip.Top).I32(Clip.Right).I32(Clip.Bottom);
    if (Options & SMALL_CHARS)
        for (char16_t c : Text)
            b.U8(std::uint8_t(c));
    else
        b.Str16(Text);
    return b;
}

// One metafile converted onto one page at 96 dpi: the form's content lines
// and the document. Every fixture seeds the conversion's fuzz target.
class TConverted {
public:
    explicit TConverted(const std::vector<std::uint8_t> &Emf)
    {
        SaveSeedFile("emf_convert", Emf);
        TPDFEngine e;
        TPDFFileStream f(Pdf());
        e.SetStream(&f);
        e.FResolution = 96;
        e.InitSecurity(ssNone, {}, "", "owner", Pdf());
        e.SaveHeader(pdfver14);
        TPDFFonts fonts(&e);
        TPDFImages images(&e);
        TPDFForm form(&e, &fonts);
        form.SetWidth(PageW);
        form.SetHeight(PageH);
        TMetafile mf(Emf);
        TPDFEMFParseOptions options;
        TEMWParser parser(&form, &options, &images, 96, nullptr);
        parser.LoadMetaFile(mf);
        parser.Execute();
        for (int i = 0; i < form.Content().GetCount(); ++i)
            FLines.push_back(form.Content().Get(i));
        form.Save();
        const int pages = e.GetNextID(), page = e.GetNextID(), content = e.GetNextID(), info = e.GetNextID();
        WritePage(e, f, pages, page, content, PageW * 3 / 4, PageH * 3 / 4, "q /Fm0 Do Q\r\n",
                  "/XObject <</Fm0 " + GetRef(form.GetID()) + ">>");
        fonts.Save();
        e.StartObj(info);
        e.CloseObj();
        FinishDocument(e, f, pages, info, ssNone);
    }
    std::string Pdf() const { return FDir.File("emf.pdf"); }
    const std::vector<std::string> &Lines() const { return FLines; }
    std::string Content() const
    {
        std::string s;
        for (const std::string &l : FLines)
            s += l + "\n";
        return s;
    }
    std::string Text() const { return RunTool("pdftotext " + Quote(Pdf()) + " -").Output; }
    // The text matrices written, in order.
    std::vector<std::vector<double>> Matrices() const
    {
        std::vector<std::vector<double>> r;
        for (const std::string &l : FLines) {
            if (l.size() < 3 || l.compare(l.size() - 3, 3, " Tm") != 0)
                continue;
            std::istringstream in(l);
            std::vector<double> m(6);
            for (double &v : m)
                in >> v;
            r.push_back(m);
        }
        return r;
    }

private:
    TempDir FDir;
    std::vector<std::string> FLines;
};

struct TWordBox {
    std::string Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

std::vector<TWordBox> Words(const std::string &Pdf)
{
    std::vector<TWordBox> r;
    const std::string html = RunTool("pdftotext -bbox " + Quote(Pdf) + " -").Output;
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        r.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return r;
}

const TWordBox *FindWord(const std::vector<TWordBox> &Ws, const std::string &Text)
{
    for (const TWordBox &w : Ws)
        if (w.Text == Text)
            return &w;
    return nullptr;
}

// The pieces occur in this order (a line break that ends one piece may begin
// the next).
bool InOrder(const std::string &s, const std::vector<std::string> &Pieces)
{
    std::size_t pos = 0;
    for (const std::string &p : Pieces) {
        pos = s.find(p, pos);
        if (pos == std::string::npos)
            return false;
        pos += p.size();
        if (!p.empty() && p.back() == '\n')
            --pos;
    }
    return true;
}

// The words of a text, one blank between them.
std::string Trimmed(const std::string &s)
{
    std::istringstream in(s);
    std::string r, w;
    while (in >> w)
        r += (r.empty() ? "" : " ") + w;
    return r;
}

// A report page with text, as the report's metafile back-end draws it.
std::vector<std::uint8_t> ReportPageTextFixture(int Width, int Height)
{
    TPageDisplayList page;
    page.Width = Width;
    page.Height = Height;
    page.Items.push_back(TDlFillRect{{0, 0, 50, 50}, 0x00FF00});
    TDlText run;
    run.X = 100;
    run.Y = 100;
    run.Text = u"Gr\u00F6\u00DFe 10 \u20AC";
    run.Advances = {12, 5, 9, 10, 9, 10, 9, 9, 10, 9};
    run.Font.PixelSize = 16;
    run.Color = 0x0000FF;
    run.Clip = {0, 0, Width, Height};
    page.Items.push_back(run);
    // A run outside its clip.
    run.Y = 200;
    run.Text = u"cut";
    run.Advances = {9, 9, 5};
    run.Clip = {0, 0, 50, 50};
    page.Items.push_back(run);
    return PageToEmf(page);
}

class PDFEMFText : public ::testing::Test {
protected:
    TScopedFonts Fonts{LiberationAndDejaVu()};
};

} // namespace

// "10" begins at the reference point plus the record's advances of "Größe ",
// however the record spells and spaces them.
TEST_F(PDFEMFText, AdvancesPlaceTheText)
{
    // Close to the font's own widths but for the wide blanks (justified text).
    const std::vector<std::int32_t> dx = {12, 5, 9, 10, 9, 10, 9, 9, 10, 9};
    const double tenX = (100 + 12 + 5 + 9 + 10 + 9 + 10) * 0.75;
    std::vector<std::int32_t> pairs;
    for (std::int32_t d : dx)
        pairs.insert(pairs.end(), {d, 0});
    // The composed form: "o" and a combining diaeresis, whose advance is 0.
    std::vector<std::int32_t> decomposed = dx;
    decomposed.insert(decomposed.begin() + 3, 0);
    const struct {
        const char *Name;
        TTextOut Rec;
        bool Wide;
    } cases[] = {
        {"wide", {100, 100, u"Gr\u00F6\u00DFe 10 \u20AC", dx, 0, {}}, true},
        {"x and y pairs", {100, 100, u"Gr\u00F6\u00DFe 10 \u20AC", pairs, PDY, {}}, true},
        {"combining mark", {100, 100, u"Gro\u0308\u00DFe 10 \u20AC", decomposed, 0, {}}, true},
        {"ANSI", {100, 100, u"Gr\u00F6\u00DFe 10 \u0080", dx, 0, {}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder e = TextEmf();
        e.Add(c.Wide ? R_EXTTEXTOUTW : R_EXTTEXTOUTA, ExtTextOutBody(c.Rec, c.Wide));
        TConverted pdf(e.Build());
        EXPECT_EQ(Trimmed(pdf.Text()), "Gr\u00F6\u00DFe 10 \u20AC");
        const auto words = Words(pdf.Pdf());
        const TWordBox *ten = FindWord(words, "10");
        ASSERT_NE(ten, nullptr) << pdf.Content();
        EXPECT_NEAR(ten->XMin, tenX, 0.5);
        const TWordBox *euro = FindWord(words, "\u20AC");
        ASSERT_NE(euro, nullptr);
        EXPECT_NEAR(euro->XMin, tenX + (9 + 9 + 10) * 0.75, 0.5);
    }
}

// The start point by the text alignment: reference (200, 100), width 50.
TEST_F(PDFEMFText, AlignmentMovesTheStart)
{
    // pdftotext's baseline of the reference point: (300 - 100) * 0.75.
    const double baseline = 150;
    const struct {
        const char *Name;
        std::uint32_t Align;
        double X;      // start of the text, points
        double YShift; // text matrix y against the top-aligned one
    } cases[] = {
        {"left top", 0, 150, 0},
        {"right", TA_RIGHT_, 112.5, 0},
        {"center", TA_CENTER_, 131.25, 0},
        // The cell of Arial at 16 units is 17 units high.
        {"bottom", TA_BOTTOM_, 150, 17 * 0.75},
    };
    double topY = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder e = TextEmf();
        e.Add(R_SETTEXTALIGN, {std::int32_t(c.Align)});
        e.Add(R_EXTTEXTOUTW, ExtTextOutBody({200, 100, u"Hello", {10, 10, 10, 10, 10}, 0, {}}));
        TConverted pdf(e.Build());
        const auto m = pdf.Matrices();
        ASSERT_EQ(m.size(), 1u) << pdf.Content();
        EXPECT_NEAR(m[0][4], c.X, 0.01);
        if (c.Align == 0) {
            topY = m[0][5];
            // Placed by its top: the baseline lies an ascent of the 12 pt font lower.
            EXPECT_GT(baseline - topY, 9);
            EXPECT_LT(baseline - topY, 12);
        } else {
            EXPECT_NEAR(m[0][5] - topY, c.YShift, 0.01);
        }
    }
    // By its baseline the matrix holds the reference point itself.
    EmfBuilder e = TextEmf();
    e.Add(R_SETTEXTALIGN, {std::int32_t(TA_BASELINE_)});
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({200, 100, u"Hello", {10, 10, 10, 10, 10}, 0, {}}));
    TConverted pdf(e.Build());
    ASSERT_EQ(pdf.Matrices().size(), 1u);
    EXPECT_NEAR(pdf.Matrices()[0][4], 150, 0.01);
    EXPECT_NEAR(pdf.Matrices()[0][5], baseline, 0.01);
}

TEST_F(PDFEMFText, EscapementTurnsTextAndItsAlignment)
{
    // 90 degrees, bottom right at (200, 100): the text runs up from
    // (200, 150) with its top towards smaller x, its bottom at x = 200.
    EmfBuilder e = TextEmf(false, 900);
    e.Add(R_SETTEXTALIGN, {std::int32_t(TA_BOTTOM_ | TA_RIGHT_)});
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({200, 100, u"Hello", {10, 10, 10, 10, 10}, 0, {}}));
    TConverted pdf(e.Build());
    const auto m = pdf.Matrices();
    ASSERT_EQ(m.size(), 1u) << pdf.Content();
    EXPECT_NEAR(m[0][0], 0, 1e-6);
    EXPECT_NEAR(m[0][1], 12, 1e-6);
    EXPECT_NEAR(m[0][2], -12, 1e-6);
    EXPECT_NEAR(m[0][5], (PageH - 150) * 0.75, 0.01);
    // The baseline: 3 units of descent left of the bottom edge.
    EXPECT_NEAR(m[0][4], (200 - 3) * 0.75, 0.5);
}

TEST_F(PDFEMFText, CurrentPositionContinuesTheLine)
{
    EmfBuilder e = TextEmf();
    e.Add(R_SETTEXTALIGN, {std::int32_t(TA_UPDATECP_)});
    e.Add(R_MOVETOEX, {50, 100});
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({0, 0, u"ab", {10, 10}, 0, {}}));
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({0, 0, u"cd", {10, 10}, 0, {}}));
    TConverted pdf(e.Build());
    const auto m = pdf.Matrices();
    ASSERT_EQ(m.size(), 2u) << pdf.Content();
    EXPECT_NEAR(m[0][4], 50 * 0.75, 0.01);
    EXPECT_NEAR(m[1][4], 70 * 0.75, 0.01);
    EXPECT_NEAR(m[0][5], m[1][5], 0.01);
}

// Opaque and clip rectangles: what is written before and after the text.
TEST_F(PDFEMFText, OpaqueAndClipRectangles)
{
    const TEmfRect rc{100, 80, 200, 120};
    // (100, 80)-(200, 120) in points from the bottom of the page.
    const std::string rect = "\n75 165 75 -30 re\n";
    const std::string fill = "\n1 0 0 rg\nn" + rect + "f\n";
    const struct {
        const char *Name;
        bool OpaqueMode;
        std::uint32_t Options;
        std::u16string Text;
        std::vector<std::string> Expected; // in this order
        std::vector<std::string> Absent;
    } cases[] = {
        {"opaque option", false, OPAQUE_, u"ab", {fill, "BT"}, {"\nW\n"}},
        {"opaque background", true, 0, u"ab", {fill, "BT"}, {"\nW\n"}},
        {"transparent", false, 0, u"ab", {"BT"}, {" re\n", "\nW\n", "\nf\n"}},
        {"clipped", false, CLIPPED, u"ab", {"\nq\nn" + rect + "W\nn\n", "BT", "\nET\nQ\n"}, {"\nf\n"}},
        {"clipped and opaque", false, CLIPPED | OPAQUE_, u"ab",
         {"\nq\nn\n1 0 0 rg" + rect + "W\nf\n", "BT", "\nET\nQ\n"}, {}},
        {"clipped without text", false, CLIPPED, u"", {}, {" re\n", "\nq\n", "BT"}},
        {"clipped without text, opaque", true, CLIPPED, u"", {fill}, {"\nW\n", "\nq\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder e = TextEmf(c.OpaqueMode);
        e.Add(R_SETBKCOLOR, {0x0000FF});
        std::vector<std::int32_t> dx(c.Text.size(), 10);
        e.Add(R_EXTTEXTOUTW, ExtTextOutBody({120, 90, c.Text, dx, c.Options, rc}));
        TConverted pdf(e.Build());
        std::string content = "\n";
        for (std::size_t i = 1; i < pdf.Lines().size(); ++i) // without the canvas's own first "q"
            content += pdf.Lines()[i] + "\n";
        EXPECT_TRUE(InOrder(content, c.Expected)) << content;
        for (const std::string &a : c.Absent)
            EXPECT_EQ(content.find(a), std::string::npos) << a << content;
        if (!c.Text.empty()) {
            EXPECT_EQ(Trimmed(pdf.Text()), "ab");
        }
    }
}

// A record without characters only fills its rectangle: the offsets of its
// empty string and advances are not looked at.
TEST_F(PDFEMFText, RectangleOnlyRecord)
{
    EmfBuilder e = TextEmf();
    e.Add(R_SETBKCOLOR, {0x0000FF});
    EmfBytes b = ExtTextOutBody({0, 0, u"", {}, OPAQUE_, {100, 80, 200, 120}});
    b.Patch32(48, 0xFFFFFF00u);
    b.Patch32(72, 0xFFFFFF00u);
    e.Add(R_EXTTEXTOUTW, b);
    TConverted pdf(e.Build());
    EXPECT_TRUE(InOrder(pdf.Content(), {"\n1 0 0 rg\nn\n75 165 75 -30 re\nf\n"})) << pdf.Content();
    EXPECT_EQ(pdf.Content().find("BT"), std::string::npos);
}

// Text is filled with the text colour, written when it changes.
TEST_F(PDFEMFText, TextColour)
{
    EmfBuilder e = TextEmf(true);
    e.Add(R_SETBKCOLOR, {0xFF0000});
    e.Add(R_SETTEXTCOLOR, {0x0000FF});
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({40, 40, u"one", {}, OPAQUE_, {30, 30, 100, 60}}));
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({40, 80, u"two", {}, 0, {}}));
    e.Add(R_SETTEXTCOLOR, {0x00FF00});
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({40, 120, u"three", {}, 0, {}}));
    TConverted pdf(e.Build());
    const std::string c = pdf.Content();
    EXPECT_TRUE(InOrder(c, {"\n0 0 1 rg\nn\n", " re\nf\n", "\n1 0 0 rg\n", "(one) Tj", "(two) Tj", "\n0 1 0 rg\n",
                            "(three) Tj"}))
        << c;
    // Between "one" and "two" the colour stays.
    const std::size_t one = c.find("(one) Tj"), two = c.find("(two) Tj");
    ASSERT_NE(two, std::string::npos);
    EXPECT_EQ(c.substr(one, two - one).find(" rg\n"), std::string::npos) << c;
}

// A record's clip closes an active rectangle clip first and opens it again.
TEST_F(PDFEMFText, ClippedTextKeepsTheActiveClip)
{
    EmfBuilder e = TextEmf();
    e.Add(R_INTERSECTCLIPRECT, {0, 0, 300, 200});
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({120, 90, u"ab", {10, 10}, CLIPPED, {100, 80, 200, 120}}));
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({120, 150, u"cd", {10, 10}, 0, {}}));
    TConverted pdf(e.Build());
    const std::string c = "\n" + pdf.Content();
    EXPECT_TRUE(InOrder(c, {"\nQ\n", "\nq\nn\n75 165 75 -30 re\nW\nn\n", "(ab) Tj", "\nQ\n",
                            "\nq\n0 225 225 -150 re\nW\nn\n", "(cd) Tj"}))
        << c;
    // Every "q" of the record is closed again.
    int depth = 0;
    for (const std::string &l : pdf.Lines())
        depth += l == "q" ? 1 : l == "Q" ? -1 : 0;
    EXPECT_EQ(depth, 2) << c; // the canvas's own and the clip's
    const auto words = Words(pdf.Pdf());
    EXPECT_NE(FindWord(words, "ab"), nullptr);
    EXPECT_NE(FindWord(words, "cd"), nullptr);
}

TEST_F(PDFEMFText, TextInsideAPathIsNotDrawn)
{
    EmfBuilder e = TextEmf();
    e.Add(R_BEGINPATH);
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({50, 50, u"inside", {}, 0, {}}));
    e.Add(R_SMALLTEXTOUT, SmallTextOutBody(50, 80, u"small", NO_RECT | SMALL_CHARS));
    e.Add(R_ENDPATH);
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({50, 120, u"after", {}, 0, {}}));
    TConverted pdf(e.Build());
    EXPECT_EQ(Trimmed(pdf.Text()), "after");
}

TEST_F(PDFEMFText, SmallTextOut)
{
    {
        // Bytes, no rectangle: plain text with no graphics state of its own.
        EmfBuilder e = TextEmf();
        e.Add(R_SMALLTEXTOUT, SmallTextOutBody(40, 100, u"Gr\u00F6\u00DFe", NO_RECT | SMALL_CHARS));
        TConverted pdf(e.Build());
        EXPECT_EQ(Trimmed(pdf.Text()), "Gr\u00F6\u00DFe");
        int saves = 0;
        for (const std::string &l : pdf.Lines())
            saves += l == "q" || l == "Q";
        EXPECT_EQ(saves, 1) << pdf.Content(); // the canvas's own
        ASSERT_EQ(pdf.Matrices().size(), 1u);
        EXPECT_NEAR(pdf.Matrices()[0][4], 30, 0.01);
    }
    {
        // Units with a clip rectangle, right-aligned by the font's extent:
        // "1000" is 36 units wide (digits of 8.9 units round to 9).
        EmfBuilder e = TextEmf();
        e.Add(R_SETTEXTALIGN, {std::int32_t(TA_RIGHT_)});
        e.Add(R_SMALLTEXTOUT, SmallTextOutBody(200, 100, u"1000", 0, {100, 80, 300, 140}));
        e.Add(R_SMALLTEXTOUT, SmallTextOutBody(200, 100, u"\u20AC", NO_RECT));
        TConverted pdf(e.Build());
        EXPECT_TRUE(InOrder("\n" + pdf.Content(), {"\nq\nn\n75 165 150 -45 re\nW\nn\n", "Tm", "\nQ\n", "Tm"}))
            << pdf.Content();
        const auto words = Words(pdf.Pdf());
        const TWordBox *w = FindWord(words, "1000");
        ASSERT_NE(w, nullptr) << pdf.Content();
        EXPECT_NEAR(w->XMin, (200 - 36) * 0.75, 0.5);
        EXPECT_NEAR(w->XMax, 150, 0.5);
    }
}

// Counts and offsets that reach past their record skip the record whole;
// the records after it are still drawn.
TEST_F(PDFEMFText, DamagedRecordsAreSkipped)
{
    const TTextOut good{50, 50, u"bad", {10, 10, 10}, OPAQUE_, {40, 40, 100, 70}};
    auto patched = [&](std::uint32_t Offset, std::uint32_t Value) {
        EmfBytes b = ExtTextOutBody(good);
        b.Patch32(Offset, Value);
        return b;
    };
    EmfBytes truncated = ExtTextOutBody(good);
    truncated.B.resize(60); // ends inside the text block
    const struct {
        const char *Name;
        std::uint32_t Type;
        EmfBytes Body;
    } cases[] = {
        {"count past the record", R_EXTTEXTOUTW, patched(44, 1000)},
        {"huge count", R_EXTTEXTOUTW, patched(44, 0x80000000u)},
        {"string offset past the record", R_EXTTEXTOUTW, patched(48, 4000)},
        {"advances offset past the record", R_EXTTEXTOUTW, patched(72, 0xFFFFFFF0u)},
        // Three pairs do not fit where three single advances do.
        {"pairs past the record", R_EXTTEXTOUTW, patched(52, OPAQUE_ | PDY)},
        {"ANSI count past the record", R_EXTTEXTOUTA, [&] {
             EmfBytes b = ExtTextOutBody(good, false);
             b.Patch32(44, 100);
             return b;
         }()},
        {"text block cut short", R_EXTTEXTOUTW, truncated},
        {"small text count past the record", R_SMALLTEXTOUT, [] {
             EmfBytes b = SmallTextOutBody(50, 50, u"bad", NO_RECT);
             b.Patch32(16, 50);
             return b;
         }()},
        {"small text without its rectangle", R_SMALLTEXTOUT, [] {
             EmfBytes b = SmallTextOutBody(50, 50, u"", NO_RECT | SMALL_CHARS);
             b.Patch32(16, 1);
             b.Patch32(20, 0);
             return b;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder e = TextEmf();
        e.Add(c.Type, c.Body);
        e.Add(R_EXTTEXTOUTW, ExtTextOutBody({50, 150, u"after", {}, 0, {}}));
        const std::vector<std::uint8_t> bytes = e.Build();
        TConverted pdf(bytes);
        EXPECT_EQ(Trimmed(pdf.Text()), "after");
        EXPECT_EQ(pdf.Content().find(" re\n"), std::string::npos) << pdf.Content();
        EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf.Pdf())).Exit, 0);
    }
    // Values at the ends of the integers in the font and the text records,
    // the current position moving by them.
    const int big = 2147483647, small = -2147483647 - 1;
    for (bool oddFont : {true, false})
        for (int extreme : {big, small})
            for (std::uint32_t align : {TA_UPDATECP_ | TA_BOTTOM_ | TA_CENTER_, TA_UPDATECP_ | TA_RIGHT_, TA_UPDATECP_}) {
                SCOPED_TRACE(std::to_string(oddFont) + " " + std::to_string(extreme) + " " + std::to_string(align));
                EmfBuilder e = TextEmf();
                e.Handles = 3;
                e.Add(R_EXTCREATEFONTINDIRECTW, FontBody(2, extreme, u"Arial", extreme, extreme, extreme));
                if (oddFont)
                    e.Add(R_SELECTOBJECT, {2});
                e.Add(R_MOVETOEX, {extreme, extreme});
                e.Add(R_SETTEXTALIGN, {std::int32_t(align)});
                e.Add(R_EXTTEXTOUTW, ExtTextOutBody({extreme, extreme, u"odd", {extreme, extreme, extreme}, OPAQUE_,
                                                     {small, small, big, big}}));
                e.Add(R_EXTTEXTOUTW,
                      ExtTextOutBody({extreme, extreme, u"odd", {}, CLIPPED, {small, small, big, big}}));
                e.Add(R_SMALLTEXTOUT, SmallTextOutBody(extreme, extreme, u"odd", 0, {small, small, big, big}));
                e.Add(R_SELECTOBJECT, {1});
                e.Add(R_SETTEXTALIGN, {0});
                e.Add(R_EXTTEXTOUTW, ExtTextOutBody({50, 150, u"after", {}, 0, {}}));
                TConverted pdf(e.Build());
                EXPECT_NE(pdf.Content().find("(after) Tj"), std::string::npos);
            }
}

// Under a mapping of two device pixels a unit the advances, the font and the
// alignment offsets scale alike; a mapping whose y axis points up still puts
// the top of bottom-aligned text above its reference point.
TEST_F(PDFEMFText, MappingScalesTheText)
{
    enum : std::uint32_t { R_SETWINDOWEXTEX = 9, R_SETWINDOWORGEX = 10, R_SETVIEWPORTEXTEX = 11, R_SETMAPMODE = 17 };
    // A top-aligned line's text matrix lies the font's ascent below its top
    // (measured at 12 points, the mapped font is 24).
    double ascent = 0;
    {
        EmfBuilder e = TextEmf();
        e.Add(R_EXTTEXTOUTW, ExtTextOutBody({0, 100, u"x", {}, 0, {}}));
        TConverted pdf(e.Build());
        ASSERT_EQ(pdf.Matrices().size(), 1u);
        ascent = 2 * ((PageH - 100) * 0.75 - pdf.Matrices()[0][5]);
    }
    // 88 units, "World" 46 units after the start.
    const std::vector<std::int32_t> dx = {12, 9, 4, 4, 9, 8, 15, 9, 5, 4, 9};
    const struct {
        const char *Name;
        bool FlipY;
        std::uint32_t Align;
        double X, Y; // expected text matrix origin, points
    } cases[] = {
        // Reference (150, 50) is device (300, 100).
        {"right", false, TA_RIGHT_, (300 - 176) * 0.75, (PageH - 100) * 0.75 - ascent},
        // Reference (50, 100) is device (100, 100); the cell of Arial at 16
        // units is 17 units, 34 pixels high.
        {"bottom, y up", true, TA_BOTTOM_, 100 * 0.75, (PageH - 100 + 34) * 0.75 - ascent},
        {"baseline, y up", true, TA_BASELINE_, 100 * 0.75, (PageH - 100) * 0.75},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder e;
        e.Page(PageW, PageH);
        e.Handles = 2;
        e.Add(R_SETMAPMODE, {8});
        e.Add(R_SETWINDOWEXTEX, {200, c.FlipY ? -150 : 150});
        e.Add(R_SETVIEWPORTEXTEX, {400, 300});
        if (c.FlipY)
            e.Add(R_SETWINDOWORGEX, {0, 150});
        e.Add(R_EXTCREATEFONTINDIRECTW, FontBody(1, -16, u"Arial"));
        e.Add(R_SELECTOBJECT, {1});
        e.Add(R_SETBKMODE, {1});
        e.Add(R_SETTEXTALIGN, {std::int32_t(c.Align)});
        e.Add(R_EXTTEXTOUTW, ExtTextOutBody({c.FlipY ? 50 : 150, c.FlipY ? 100 : 50, u"Hello World", dx, 0, {}}));
        TConverted pdf(e.Build());
        const auto m = pdf.Matrices();
        ASSERT_EQ(m.size(), 1u) << pdf.Content();
        EXPECT_NEAR(m[0][0], 24, 1e-6);
        EXPECT_NEAR(m[0][4], c.X, 0.01);
        EXPECT_NEAR(m[0][5], c.Y, 0.01);
        const auto words = Words(pdf.Pdf());
        const TWordBox *world = FindWord(words, "World");
        ASSERT_NE(world, nullptr) << RunTool("pdftotext -bbox " + Quote(pdf.Pdf()) + " -").Output;
        EXPECT_NEAR(world->XMin, c.X + 46 * 2 * 0.75, 0.5);
    }
}

// Glyph numbers with advances: single values, or (dx, dy) pairs exactly
// with ETO_PDY; a zero is an advance like any other.
TEST_F(PDFEMFText, GlyphIndexesTakeTheirAdvances)
{
    TLogFont lf;
    lf.Height = -16;
    lf.FaceName = "Arial";
    auto face = Fonts.Service().Open(lf);
    ASSERT_NE(face, nullptr);
    std::u16string glyphs;
    for (char32_t c : std::u32string(U"ABC"))
        glyphs += char16_t(face->GlyphIndex(c));
    const struct {
        const char *Name;
        std::vector<std::int32_t> Dx;
        std::uint32_t Options;
        std::vector<std::pair<std::string, double>> Words; // text and start, pixels from the reference
    } cases[] = {
        {"single values", {60, 0, 60}, GLYPH_INDEX, {{"A", 0}, {"B", 60}, {"C", 60}}},
        {"pairs", {60, 0, 60, 0, 60, 0}, GLYPH_INDEX | PDY, {{"A", 0}, {"B", 60}, {"C", 120}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder e = TextEmf();
        e.Add(R_EXTTEXTOUTW, ExtTextOutBody({40, 100, glyphs, c.Dx, c.Options, {}}));
        TConverted pdf(e.Build());
        const auto words = Words(pdf.Pdf());
        ASSERT_EQ(words.size(), c.Words.size()) << RunTool("pdftotext -bbox " + Quote(pdf.Pdf()) + " -").Output;
        for (const auto &[text, x] : c.Words) {
            const TWordBox *w = FindWord(words, text);
            ASSERT_NE(w, nullptr) << text;
            EXPECT_NEAR(w->XMin, (40 + x) * 0.75, 0.5) << text;
        }
    }
    {
        // Without advances right alignment takes the glyphs' own widths:
        // 10.7, 10.7 and 11.6 units, rounded each.
        EmfBuilder e = TextEmf();
        e.Add(R_SETTEXTALIGN, {std::int32_t(TA_RIGHT_)});
        e.Add(R_EXTTEXTOUTW, ExtTextOutBody({200, 100, glyphs, {}, GLYPH_INDEX, {}}));
        TConverted pdf(e.Build());
        ASSERT_EQ(pdf.Matrices().size(), 1u);
        EXPECT_NEAR(pdf.Matrices()[0][4], (200 - 34) * 0.75, 0.01);
    }
    {
        // The short record's one-byte glyph numbers reach 255.
        std::u16string high;
        std::u32string expected;
        for (char32_t c = 0xC0; c < 0x100 && high.size() < 2; ++c) {
            const unsigned g = face->GlyphIndex(c);
            if (g >= 128 && g < 256) {
                high += char16_t(g);
                expected += c;
            }
        }
        ASSERT_EQ(high.size(), 2u);
        EmfBuilder e = TextEmf();
        e.Add(R_SMALLTEXTOUT, SmallTextOutBody(40, 100, high, NO_RECT | GLYPH_INDEX | SMALL_CHARS));
        TConverted pdf(e.Build());
        std::string utf8;
        for (char32_t c : expected)
            utf8 += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        EXPECT_EQ(Trimmed(pdf.Text()), utf8);
    }
    // The short record's glyph form, placed by its baseline.
    EmfBuilder e = TextEmf();
    e.Add(R_SETTEXTALIGN, {std::int32_t(TA_BASELINE_)});
    e.Add(R_SMALLTEXTOUT, SmallTextOutBody(40, 100, glyphs, NO_RECT | GLYPH_INDEX));
    TConverted pdf(e.Build());
    EXPECT_EQ(Trimmed(pdf.Text()), "ABC");
    ASSERT_EQ(pdf.Matrices().size(), 1u);
    EXPECT_NEAR(pdf.Matrices()[0][4], 30, 0.01);
    EXPECT_NEAR(pdf.Matrices()[0][5], (PageH - 100) * 0.75, 0.01);
}

// A report page reaches the writer as the metafile of its display list:
// each run on its baseline at its advances, cut at its clip.
TEST_F(PDFEMFText, ReportPageText)
{
    TConverted pdf(ReportPageTextFixture(PageW, PageH));
    EXPECT_EQ(Trimmed(pdf.Text()), "Gr\u00F6\u00DFe 10 \u20AC cut");
    const auto words = Words(pdf.Pdf());
    const TWordBox *ten = FindWord(words, "10");
    ASSERT_NE(ten, nullptr);
    EXPECT_NEAR(ten->XMin, (100 + 55) * 0.75, 0.5);
    const auto m = pdf.Matrices();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NEAR(m[0][4], 75, 0.01);
    EXPECT_NEAR(m[0][5], (PageH - 100) * 0.75, 0.01); // on its baseline
    EXPECT_TRUE(InOrder(pdf.Content(), {"\n1 0 0 rg\n", "BT"}));
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf.Pdf())).Exit, 0);
    // Drawn: red text in the first run's place, nothing of "cut" (x 100 to
    // 123, baseline 200) outside its clip.
    TempDir dir;
    RunTool("pdftoppm -r 96 -singlefile " + Quote(pdf.Pdf()) + " " + Quote(dir.File("page")));
    const TPnm img = ReadPnm(dir.File("page.ppm"));
    ASSERT_EQ(img.Width, PageW);
    int red = 0, dark = 0;
    for (int y = 85; y < 102; ++y)
        for (int x = 100; x < 160; ++x)
            red += img.At(x, y) == PDFRGB(255, 0, 0);
    for (int y = 185; y < 202; ++y)
        for (int x = 98; x < 128; ++x)
            dark += img.At(x, y) != PDFRGB(255, 255, 255);
    EXPECT_GT(red, 30);
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(img.At(20, 20), PDFRGB(0, 255, 0));
}

// A record that fails after opening its clip (here: no font at all to
// show the text with) still closes it.
TEST_F(PDFEMFText, FailedTextClosesItsClip)
{
    TScopedFonts none({});
    EmfBuilder e = TextEmf();
    e.Add(R_EXTTEXTOUTW, ExtTextOutBody({120, 90, u"ab", {10, 10}, CLIPPED, {100, 80, 200, 120}}));
    e.Add(R_SMALLTEXTOUT, SmallTextOutBody(200, 100, u"1000", 0, {100, 80, 300, 140}));
    TConverted pdf(e.Build());
    int depth = 0, clips = 0;
    for (const std::string &l : pdf.Lines()) {
        depth += l == "q" ? 1 : l == "Q" ? -1 : 0;
        clips += l == "W";
    }
    EXPECT_EQ(clips, 2) << pdf.Content();
    EXPECT_EQ(depth, 1) << pdf.Content(); // the canvas's own
}
