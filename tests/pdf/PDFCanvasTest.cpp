/*
 * Tests the PDF canvas in two ways. TCanvasFixture draws on an in-memory form and compares its
 * content lines with literal operator text. WriteCanvasDocument writes a real one-page file that
 * paints the form, which qpdf then checks, pdftoppm renders, or pdftotext and pdffonts read back.
 * Coordinates are given top-down in device units at the engine's resolution and appear in points
 * with y flipped. Tests that name "Arial" first install TScopedFonts, so the font service sees
 * only the Liberation and DejaVu files.
 */
#include "FontTestUtil.h"

#include "pdf/PDFCanvas.h"
#include "pdf/PDFImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <regex>

namespace {

// A canvas on a 595 x 842 point page at a resolution.
struct TCanvasFixture {
    // The resolution is set before the form is built, and the form size is scaled from the page in
    // points: 144 gives 1190 x 1684. The members are declared in the order Output, Engine, Fonts,
    // Form, so Fonts{&Engine} is built after the engine it points to.
    explicit TCanvasFixture(int Resolution = 72)
    {
        Engine.FResolution = Resolution;
        Engine.SetStream(&Output);
        Form = std::make_unique<TPDFForm>(&Engine, &Fonts);
        Form->SetWidth(595 * Resolution / 72);
        Form->SetHeight(842 * Resolution / 72);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> r;
        for (int i = 0; i < Form->Content().GetCount(); ++i)
            r.push_back(Form->Content().Get(i));
        return r;
    }
    // The lines written since the canvas was created (without its first "q").
    std::string Text() const
    {
        std::string s;
        const auto lines = Lines();
        for (std::size_t i = 1; i < lines.size(); ++i)
            s += lines[i] + "\n";
        return s;
    }
    TPDFMemoryStream Output;
    TPDFEngine Engine;
    TPDFFonts Fonts{&Engine};
    std::unique_ptr<TPDFForm> Form;
};

// One page showing a form of the page's size; Draw draws on the form.
void WriteCanvasDocument(const std::string &FileName, const std::function<void(TPDFForm &, TPDFImages &)> &Draw,
                         int Resolution = 72, TCompressionType Compression = ctNone, TPDFSecurityState State = ssNone)
{
    // The resolution and compression must be set on the engine before the form is created, and the
    // header needs to know whether AES requires version 1.7.
    TPDFEngine e;
    TPDFFileStream f(FileName);
    e.SetStream(&f);
    e.FResolution = Resolution;
    e.FCompression = Compression;
    e.InitSecurity(State, {}, "", "owner", FileName);
    e.SaveHeader(State == ss128AES ? pdfver17 : pdfver14);
    TPDFFonts fonts(&e);
    TPDFImages images(&e);
    TPDFForm form(&e, &fonts);
    form.SetWidth(595 * Resolution / 72);
    form.SetHeight(842 * Resolution / 72);
    Draw(form, images);
    // The form is saved before the page that refers to it by number; the fonts used by the form
    // are written after the page.
    form.Save();
    const int pages = e.GetNextID(), page = e.GetNextID(), content = e.GetNextID(), info = e.GetNextID();
    // The page is always 595 x 842 points and only paints the form as /Fm0, inside q and Q.
    WritePage(e, f, pages, page, content, 595, 842, "q /Fm0 Do Q\r\n", "/XObject <</Fm0 " + GetRef(form.GetID()) + ">>");
    fonts.Save();
    e.StartObj(info);
    e.CloseObj();
    FinishDocument(e, f, pages, info, State);
}

TPnm Render(const TempDir &Dir, const std::string &Pdf)
{
    // Renders at 72 dpi, so one pixel is one point, with anti-aliasing off so edges keep pure
    // colours. The owner password opens encrypted files.
    RunTool("pdftoppm -opw owner -r 72 -aa no -aaVector no -singlefile " + Quote(Pdf) + " " + Quote(Dir.File("page")));
    return ReadPnm(Dir.File("page.ppm"));
}

struct TWord {
    std::string Text;
    double XMin = 0, XMax = 0;
};

// Parses the bounding boxes from pdftotext -bbox and keeps only xMin, xMax and the word. The regex
// accepts only unsigned decimal numbers.
std::vector<TWord> Words(const std::string &Pdf)
{
    std::vector<TWord> r;
    const std::string html = RunTool("pdftotext -bbox " + Quote(Pdf) + " -").Output;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        r.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
    return r;
}

} // namespace

// At 72 dpi MoveTo(10, 20) gives y = 842 - 20 = 822. At 144 dpi both values are halved first: x =
// 5 and y = 842 - 10 = 832.
TEST(PDFCanvas, CoordinatesAndNumbers)
{
    for (int resolution : {72, 144}) {
        TCanvasFixture c(resolution);
        EXPECT_EQ(c.Form->GetHeight(), 842 * resolution / 72);
        c.Form->MoveTo(10, 20);
        EXPECT_EQ(c.Lines().back(), resolution == 72 ? "10 822 m" : "5 832 m");
        // The size is fixed once drawing began.
        EXPECT_THROW(c.Form->SetHeight(100), EPDFError);
    }
    // Numbers never follow the user's locale.
    const char *old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    // In the German locale the decimal separator is a comma, so output that honoured the locale
    // would read "0,12 w". The locale and LC_ALL are restored before the comparison.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "locale de_DE.UTF-8 missing (scripts/setup makes it)";
    TCanvasFixture c;
    c.Form->SetLineWidth(0.125);
    const std::string line = c.Lines().back();
    std::setlocale(LC_ALL, "C");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(line, "0.12 w");
}

// Halves go to the even neighbour; what lies past the integers gives their
// nearest end instead of an undefined conversion.
TEST(PDFCanvas, RoundingStaysDefined)
{
    // Cases cover ties in both directions, magnitudes past int, both infinities, and NaN, which
    // must give 0.
    const struct {
        double Value;
        int Want;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PDFRound(c.Value), c.Want) << c.Value;
}

TEST(PDFCanvas, Operators)
{
    // Each case runs on a fresh fixture, so the default active font shows as "8 0 0 8 ... /Helv 1
    // Tf" when no font is set. Rectangle(100, 50, 0, 0) keeps its corners as given: a 100-wide box
    // from y = 842 going 50 points down. A repeated dash is written once. Clip writes W only when
    // a path is open. A restore at the first level writes nothing. A CMYK colour sets both fill
    // and stroke.
    const struct {
        const char *Name;
        std::function<void(TPDFCanvas &)> Draw;
        std::string Expected;
    } cases[] = {
        {"rectangle corners ordered", [](TPDFCanvas &c) { c.Rectangle(100, 50, 0, 0); }, "0 842 100 -50 re\n"},
        {"one dash line", [](TPDFCanvas &c) { c.SetDash("[4 4] 0"); c.SetDash("[4 4] 0"); c.NoDash(); },
         "[4 4] 0 d\n[] 0 d\n"},
        {"clip needs a path", [](TPDFCanvas &c) { c.Fill(); c.Clip(); c.MoveTo(0, 0); c.Clip(); },
         "f\n0 842 m\nW\n"},
        {"restore of the first level", [](TPDFCanvas &c) { c.GStateRestore(); }, ""},
        {"colours", [](TPDFCanvas &c) {
             c.SetColorFill(ColorToPDFColor(255));
             c.SetColorStroke(GrayToPDFColor(0.5));
             TPDFColor k;
             k.ColorSpace = csCMYK;
             k.Key = 1;
             c.SetColor(k);
         },
         "1 0 0 rg\n0.5 G\n0 0 0 1 k 0 0 0 1 K\n"},
        {"arc with equal angles", [](TPDFCanvas &c) { c.Arc(0, 0, 101, 101, 30, 30); },
         "93.8 816.5 m\n93.8 816.5 l\n"},
        {"transformations", [](TPDFCanvas &c) { c.Translate(10, 10); c.Scale(2, 3); c.Rotate(90); },
         "1 0 0 1 10 832 cm\n2 0 0 3 0 0 cm\n0 1 -1 0 0 0 cm\n"},
        {"image of no size", [](TPDFCanvas &c) { c.ShowImage(0, 0, 0, 0, 10, 0); }, ""},
        {"text closed before a path", [](TPDFCanvas &c) {
             c.SetActiveFont(stdfHelvetica, 8);
             c.TextOut(0, 0, 0, PDFString("x"));
             c.LineTo(1, 1);
         },
         "BT\n8 0 0 8 0 836.18 Tm\n/Helv 1 Tf\n(x) Tj\nET\n1 841 l\n"},
        {"text from its baseline", [](TPDFCanvas &c) {
             c.TextFromBaseLine(true);
             c.TextOut(20, 100, 0, PDFString("a\tb\xA0"));
         },
         "BT\n8 0 0 8 20 742 Tm\n/Helv 1 Tf\n(a b\xA0) Tj\n"},
        {"state of a form", [](TPDFCanvas &c) { c.SetLineCap(lcRound); c.SetLineJoin(ljBevel); c.SetMiterLimit(4); c.SetFlat(2); },
         "1 J\n2 j\n4 M\n2 i\n"},
    };
    for (const auto &t : cases) {
        TCanvasFixture c;
        t.Draw(*c.Form);
        EXPECT_EQ(c.Text(), t.Expected) << t.Name;
    }
    // A full ellipse: one move and four curves, no closing.
    TCanvasFixture c;
    // A full ellipse gives five lines: one move and four curves.
    c.Form->Arc(0, 0, 101, 101, 50, 0, 50, 0);
    const std::string arc = c.Text();
    EXPECT_EQ(std::count(arc.begin(), arc.end(), '\n'), 5) << arc;
    EXPECT_EQ(std::regex_search(arc, std::regex(" c\n")), true);
    // With width and height both nonzero, the same call raises EPDFError on this fixture, which
    // has no image list.
    EXPECT_THROW(c.Form->ShowImage(0, 0, 0, 10, 10, 0), EPDFError);
}

// After Q the cached dash is [4 4] again, so the second [1 1] must be written instead of being
// skipped as a repeat.
TEST(PDFCanvas, RestoreBringsBackTheCachedState)
{
    TCanvasFixture c;
    c.Form->SetDash("[4 4] 0");
    c.Form->GStateSave();
    c.Form->SetDash("[1 1] 0");
    c.Form->GStateRestore();
    c.Form->SetDash("[1 1] 0");
    EXPECT_EQ(c.Text(), "[4 4] 0 d\nq\n[1 1] 0 d\nQ\n[1 1] 0 d\n");

    // The dotted line then shows as dots.
    TempDir dir;
    const std::string pdf = dir.File("dots.pdf");
    WriteCanvasDocument(pdf, [](TPDFForm &f, TPDFImages &) {
        f.SetDash("[4 4] 0");
        f.GStateSave();
        f.SetDash("[1 1] 0");
        f.GStateRestore();
        f.SetDash("[1 1] 0");
        f.SetLineWidth(1);
        // At y = 400.5 with width 1 the line covers pixel row 400 exactly. Across 98 pixels a
        // 1-point dash changes almost every pixel, while 4-point dashes would change only about 25
        // times.
        f.MoveTo(100, 400.5);
        f.LineTo(200, 400.5);
        f.Stroke();
    });
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf)).Exit, 0);
    const TPnm page = Render(dir, pdf);
    int changes = 0;
    for (int x = 101; x < 199; ++x)
        changes += (page.At(x, 400) == 0xFFFFFF) != (page.At(x + 1, 400) == 0xFFFFFF);
    EXPECT_GT(changes, 80); // every point; four-point dashes change 25 times
}

// In the spaced file a fill ends the text object. The next text must start a new BT and reset the
// character spacing with "0 Tc", so "Plain" must measure the same width in both files.
TEST(PDFCanvas, SpacingAfterAClosedTextObject)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    auto write = [&](const std::string &Name, bool Spaced) {
        const std::string pdf = dir.File(Name);
        std::string content;
        WriteCanvasDocument(pdf, [&](TPDFForm &f, TPDFImages &) {
            f.SetActiveFont("Arial", {}, 12);
            if (Spaced) {
                f.SetCharacterSpacing(2);
                f.TextOut(50, 100, 0, PDFString("Spaced"));
                f.Rectangle(10, 10, 20, 20);
                f.Fill();
                f.SetCharacterSpacing(0);
            }
            f.TextOut(50, 200, 0, PDFString("Plain"));
            for (int i = 0; i < f.Content().GetCount(); ++i)
                content += f.Content().Get(i) + "\n";
        });
        return std::make_pair(pdf, content);
    };
    const auto [spaced, content] = write("spaced.pdf", true);
    const auto [fresh, unused] = write("fresh.pdf", false);
    EXPECT_TRUE(Contains(content, "f\nBT\n")) << content;
    EXPECT_TRUE(Contains(content, "0 Tc\n")) << content;
    auto width = [](const std::string &Pdf) {
        for (const TWord &w : Words(Pdf))
            if (w.Text == "Plain")
                return w.XMax - w.XMin;
        return -1.0;
    };
    EXPECT_NEAR(width(spaced), width(fresh), 0.05);
}

// The file is Flate-compressed and AES-encrypted, so qpdf needs the owner password, and the
// resources list ImageC because an image is shown.
TEST(PDFCanvas, PaintsWhereItDraws)
{
    TempDir dir;
    const std::string pdf = dir.File("shapes.pdf");
    WriteCanvasDocument(pdf, [](TPDFForm &f, TPDFImages &images) {
        f.SetColorFill(ColorToPDFColor(PDFRGB(255, 0, 0)));
        f.Rectangle(50, 50, 150, 100);
        f.Fill();
        f.SetColorFill(ColorToPDFColor(PDFRGB(0, 0, 255)));
        f.Ellipse(200, 50, 300, 150);
        f.Fill();
        f.GStateSave();
        f.Rectangle(400, 50, 450, 100);
        f.Clip();
        f.NewPath();
        f.SetColorFill(ColorToPDFColor(PDFRGB(0, 255, 0)));
        f.Rectangle(400, 50, 500, 150);
        f.Fill();
        f.GStateRestore();
        TPDFBitmap bmp(2, 1, pf24bit);
        bmp.SetPixel(0, 0, PDFRGB(255, 0, 0));
        bmp.SetPixel(1, 0, PDFRGB(0, 0, 255));
        f.ShowImage(images.AddImage(bmp, itcFlate), 50, 200, 100, 50, 0);
    }, 72, ctFlate, ss128AES);
    EXPECT_EQ(RunTool("qpdf --check --password=owner " + Quote(pdf)).Exit, 0);
    const std::string text = ReadFile(pdf);
    EXPECT_TRUE(Contains(text, "/ProcSet [/PDF /ImageC ]\r\n/XObject <<\r\n/Img0 "));
    const TPnm page = Render(dir, pdf);
    ASSERT_EQ(page.Width, 595);
    struct TBox {
        int L, T, R, B;
        // Boxes accept one extra pixel above and to the left, allowing for how pixel edges round
        // at each box's start.
        bool Holds(int x, int y) const { return x >= L - 1 && x <= R && y >= T - 1 && y <= B; }
        int CX() const { return (L + R) / 2; }
        int CY() const { return (T + B) / 2; }
    };
    const TBox redRect{50, 50, 150, 100}, ellipse{200, 50, 300, 150}, quarter{400, 50, 450, 100},
        imageRed{50, 200, 100, 250}, imageBlue{100, 200, 150, 250};
    const TPDFColorRef red = PDFRGB(255, 0, 0), blue = PDFRGB(0, 0, 255), green = PDFRGB(0, 255, 0);
    EXPECT_EQ(page.At(redRect.CX(), redRect.CY()), red);
    EXPECT_EQ(page.At(ellipse.CX(), ellipse.CY()), blue);
    EXPECT_EQ(page.At(quarter.CX(), quarter.CY()), green);
    EXPECT_EQ(page.At(imageRed.CX(), imageRed.CY()), red);
    EXPECT_EQ(page.At(imageBlue.CX(), imageBlue.CY()), blue);
    // The green rectangle reaches 500 x 150 but is clipped to 400..450 x 50..100, so 475, 125
    // stays white. Point 205, 55 lies inside the ellipse's box but outside the curve.
    EXPECT_EQ(page.At(475, 125), 0xFFFFFF); // clipped away
    EXPECT_EQ(page.At(205, 55), 0xFFFFFF);  // corner of the ellipse's box
    int misplaced = 0;
    for (int y = 0; y < page.Height; ++y)
        for (int x = 0; x < page.Width; ++x) {
            const TPDFColorRef p = page.At(x, y);
            if (p == 0xFFFFFF)
                continue;
            // Every non-white pixel must have its shape's colour and lie inside that shape's box.
            // The 2 x 1 image is stretched to 100 x 50, so its left half is red and its right half
            // is blue.
            const bool ok = (p == red && (redRect.Holds(x, y) || imageRed.Holds(x, y)))
                         || (p == blue && (ellipse.Holds(x, y) || imageBlue.Holds(x, y)))
                         || (p == green && quarter.Holds(x, y));
            misplaced += !ok;
        }
    EXPECT_EQ(misplaced, 0);
}

// At 144 dpi, x = 200 is 100 points, which is where the first word should start.
TEST(PDFCanvas, UnicodeTextSplitsIntoTwoFonts)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    const std::string pdf = dir.File("unicode.pdf");
    const std::u16string text = u"Größe 10 € Aα";
    std::string content;
    WriteCanvasDocument(pdf, [&](TPDFForm &f, TPDFImages &) {
        f.SetActiveFont("Arial", {}, 14);
        f.UnicodeTextOut(200, 300, 0, text.data(), int(text.size()));
        for (int i = 0; i < f.Content().GetCount(); ++i)
            content += f.Content().Get(i) + "\n";
    }, 144);
    EXPECT_EQ(RunTool("qpdf --check " + Quote(pdf)).Exit, 0);
    // Characters with a WinAnsi code, including € as byte 80, go to the simple TrueType font TT0.
    // The rest switch to TT1, written as hex glyph codes; pdffonts must list both fonts with the
    // same name, embedded and subset.
    EXPECT_TRUE(Contains(content, "/TT0 1 Tf\n(Gr\xF6\xDF" "e 10 \x80 A) Tj\n/TT1 1 Tf\n<")) << content;
    const std::string list = RunTool("pdffonts " + Quote(pdf)).Output;
    EXPECT_TRUE(std::regex_search(list, std::regex("\\+Arial +TrueType +WinAnsi +yes +yes"))) << list;
    EXPECT_TRUE(std::regex_search(list, std::regex("\\+Arial +CID TrueType +Identity-H +yes +yes +yes"))) << list;
    EXPECT_TRUE(Contains(RunTool("pdftotext " + Quote(pdf) + " -").Output, "Größe 10 € Aα"));
    const std::vector<TWord> words = Words(pdf);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0].Text, "Größe");
    EXPECT_NEAR(words[0].XMin, 200 / 2.0, 0.5);
}

TEST(PDFCanvas, CallerAdvancesKeepStringsTogether)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    const std::u16string text = u"A B C D";
    const double size = 20;
    const struct {
        const char *Name;
        double Extra;    // text-space units added to every advance
        int Odd;         // index of an advance 0.5 units off, -1 for none
        const char *Tc;  // the character spacing written, nullptr for none
        bool Td;
    } cases[] = {
        {"the font's advances", 0, -1, nullptr, false},
        {"evenly wider", 0.1, -1, "0.1 Tc", false},
        {"one advance off", 0, 1, nullptr, true},
    };
    for (const auto &t : cases) {
        TempDir dir;
        const std::string pdf = dir.File("ext.pdf");
        std::vector<float> dx;
        std::string content;
        WriteCanvasDocument(pdf, [&](TPDFForm &f, TPDFImages &) {
            f.SetActiveFont("Arial", {}, size);
            TPDFFont *font = f.ReceiveFont(false);
            for (std::size_t i = 0; i < text.size(); ++i)
                dx.push_back(float((font->GetWidth(text[i]) / 1000.0 + t.Extra + (int(i) == t.Odd ? 0.5 : 0)) * size));
            f.ExtUnicodeTextOut(100, 300, 0, text.data(), int(text.size()), dx.data());
            for (int i = 0; i < f.Content().GetCount(); ++i)
                content += f.Content().Get(i) + "\n";
        });
        const auto count = [&](const std::string &s) {
            std::size_t n = 0;
            for (std::size_t p = content.find(s); p != std::string::npos; p = content.find(s, p + 1))
                ++n;
            return n;
        };
        // An even extra must be written once as character spacing with a single string. One uneven
        // advance needs Td moves instead.
        EXPECT_EQ(count(" Tc\n"), t.Tc ? 1u : 0u) << t.Name << content;
        if (t.Tc) {
            EXPECT_TRUE(Contains(content, std::string("\n") + t.Tc + "\n")) << t.Name << content;
        }
        EXPECT_EQ(count(" Td\n") > 0, t.Td) << t.Name << content;
        if (!t.Td) {
            EXPECT_EQ(count(") Tj\n"), 1u) << t.Name << content;
        }
        // The expected word starts add up the caller's advances from x = 100; spaces advance x but
        // start no word.
        double x = 100;
        std::vector<double> starts;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u' ')
                starts.push_back(x);
            x += dx[i];
        }
        const std::vector<TWord> words = Words(pdf);
        ASSERT_EQ(words.size(), starts.size()) << t.Name;
        for (std::size_t i = 0; i < words.size(); ++i)
            EXPECT_NEAR(words[i].XMin, starts[i], 0.3) << t.Name << " word " << i;
    }
}

// Only two links are reported: a scheme glued to a preceding letter is not found, and rotated text
// reports none.
TEST(PDFCanvas, AutomaticLinks)
{
    TCanvasFixture c;
    std::vector<std::string> links;
    std::vector<int> lefts;
    c.Form->OnAutoUrl = [&](int Left, int, int, int, const PDFString &Url) {
        links.push_back(Url);
        lefts.push_back(Left);
    };
    c.Form->SetActiveFont(stdfCourier, 10);
    c.Form->TextOut(100, 100, 0, PDFString("see http://a.example/x and mailto:b@c"));
    c.Form->TextOut(100, 200, 0, PDFString("xhttp://inside"));
    c.Form->TextOut(100, 300, 90, PDFString("http://rotated"));
    EXPECT_EQ(links, (std::vector<std::string>{"http://a.example/x", "mailto:b@c"}));
    ASSERT_EQ(lefts.size(), 2u);
    // Courier at 10 points is 6 points a character, so the URL after "see " starts at 100 + 24.
    EXPECT_EQ(lefts[0], 100 + 4 * 6); // four Courier characters of 6 points
}

TEST(PDFCanvas, FormsAndGraphicsStates)
{
    TCanvasFixture c;
    c.Form->Save();
    const std::string out(c.Output.Bytes().begin(), c.Output.Bytes().end());
    EXPECT_TRUE(Contains(out, "/Matrix [1 0 0 1 0 0 ]\r\n"));
    EXPECT_TRUE(Contains(out, "/BBox [0 0 595 842]\r\n"));
    EXPECT_TRUE(Contains(out, "/ProcSet [/PDF ]\r\n"));
    EXPECT_FALSE(Contains(out, "/Font"));
    EXPECT_FALSE(Contains(out, "/ExtGState"));
    EXPECT_FALSE(Contains(out, "/XObject <<"));
    // An empty form writes only q and Q with CR LF, which is 6 bytes. It has no Font, ExtGState or
    // XObject entries.
    EXPECT_TRUE(Contains(out, "/Length 6\r\n>>\nstream\r\nq\r\nQ\r\nendstream")) << out;

    TPDFMemoryStream mem;
    TPDFEngine e;
    e.SetStream(&mem);
    TPDFGStates states(&e);
    states.Add(std::make_unique<TPDFGState>(&e));
    states.GetState(0)->SetLineWidth(2);
    states.Save();
    const std::string gs(mem.Bytes().begin(), mem.Bytes().end());
    // A state writes only the entries that were set.
    EXPECT_EQ(gs, "1 0 obj<<\r\n/Type /ExtGState\r\n/LW 2\r\n>>\nendobj\r\n");

    // A state used on a form is listed under the name the content uses;
    // open levels are closed when the form is written.
    TCanvasFixture used;
    TPDFGStates usedStates(&used.Engine);
    usedStates.Add(std::make_unique<TPDFGState>(&used.Engine));
    TPDFGState *alpha = usedStates.GetState(0);
    alpha->SetAlphaFill(0.5);
    alpha->SetLineCap(lcRound);
    used.Form->GStateSave();
    used.Form->SetExtGState(alpha);
    // Setting the same state twice writes gs twice but lists GS0 once. The GStateSave left open
    // gets its Q when the form is saved.
    used.Form->SetExtGState(alpha);
    used.Form->Save();
    const std::string form(used.Output.Bytes().begin(), used.Output.Bytes().end());
    EXPECT_TRUE(Contains(form, "/ExtGState <<\r\n/GS0 " + GetRef(alpha->GetID()) + "\r\n>>")) << form;
    EXPECT_TRUE(Contains(form, "stream\r\nq\r\nq\r\n/GS0 gs\r\n/GS0 gs\r\nQ\r\nQ\r\nendstream")) << form;
    TPDFMemoryStream mem2;
    TPDFEngine e2;
    e2.SetStream(&mem2);
    TPDFGState all(&e2);
    all.SetAlphaStroke(0.25);
    all.SetAlphaFill(0.5);
    all.SetMitterLimit(4);
    all.SetLineWidth(1.5);
    all.SetLineJoin(ljRound);
    all.SetLineCap(lcProjectingSquare);
    all.Save();
    // Keys come out in the fixed order LC, LJ, LW, ML, ca, CA whatever the set order;
    // lcProjectingSquare is written as 2 and ljRound as 1.
    EXPECT_EQ(std::string(mem2.Bytes().begin(), mem2.Bytes().end()),
              "1 0 obj<<\r\n/Type /ExtGState\r\n/LC 2\r\n/LJ 1\r\n/LW 1.5\r\n/ML 4\r\n/ca 0.5\r\n/CA 0.25\r\n>>\nendobj\r\n");
}

TEST(PDFCanvas, TextWithCallerAdvancesLinesAndCharsets)
{
    TScopedFonts fonts(LiberationAndDejaVu());
    const float dx[] = {10, 12};
    const struct {
        const char *Name;
        std::function<void(TPDFCanvas &)> Draw;
        std::string Expected;
    } cases[] = {
        {"single-byte with advances: one string and one move a character", [&](TPDFCanvas &c) {
             c.SetActiveFont(stdfHelvetica, 10);
             c.TextFromBaseLine(true);
             // Advances are divided by the font size into text units: 10 / 10 = 1 and 12 / 10 =
             // 1.2.
             c.ExtTextOut(0, 100, 0, PDFString("AB"), dx);
         },
         "BT\n10 0 0 10 0 742 Tm\n/Helv 1 Tf\n(A) Tj 1 0 Td\n(B) Tj 1.2 0 Td\n"},
        {"underline under the baseline", [](TPDFCanvas &c) {
             c.SetActiveFont("Arial", TPDFFontStyles{TPDFFontStyle::fsUnderline}, 10);
             c.TextFromBaseLine(true);
             c.TextOut(0, 100, 0, PDFString("i"));
         },
         "BT\n10 0 0 10 0 742 Tm\n/TT0 1 Tf\n(i) Tj\nET\n0 741.5 2.22 -0.5 re\nf\n"},
        {"underline of turned text keeps three points", [](TPDFCanvas &c) {
             c.SetActiveFont("Arial", TPDFFontStyles{TPDFFontStyle::fsUnderline}, 10);
             c.TextFromBaseLine(true);
             c.TextOut(100, 100, 90, PDFString("i"));
         },
         "BT\n0 10 -10 0 100 742 Tm\n/TT0 1 Tf\n(i) Tj\nET\n103 742 m\n103 744.22 l\n103.5 744.22 l\n103.5 742 l\n"
         "103 742 l\nf\n"},
        {"a charset converts to the Unicode font", [](TPDFCanvas &c) {
             c.SetActiveFont("Arial", {}, 10, 204);
             c.TextFromBaseLine(true);
             c.TextOut(0, 100, 0, PDFString("\xCF"));
         },
         "BT\n10 0 0 10 0 742 Tm\n/TT0 1 Tf\n<01BB> Tj\n"}, // glyph of U+041F
        {"UTF-16 text with a standard font goes through Windows-1252", [](TPDFCanvas &c) {
             c.SetActiveFont(stdfHelvetica, 10);
             c.TextFromBaseLine(true);
             // € has a Windows-1252 code (80) and is written as that byte; α has none and is
             // written as "?".
             c.TextOut(0, 100, 0, std::u16string(u"€α"));
         },
         "BT\n10 0 0 10 0 742 Tm\n/Helv 1 Tf\n(\x80?) Tj\n"},
        {"a box aligned right and down", [](TPDFCanvas &c) {
             c.SetActiveFont(stdfCourier, 10);
             c.TextBox(TPDFRect{0, 50, 100, 0}, "ab", hjRight, vjDown);
         },
         "BT\n10 0 0 10 88 795.07 Tm\n/Cour 1 Tf\n(ab) Tj\n"},
        {"glyph numbers of the Unicode font", [](TPDFCanvas &c) {
             c.SetActiveFont("Arial", {}, 10);
             c.TextFromBaseLine(true);
             const char16_t glyphs[] = {36, 37};
             c.ExtGlyphTextOut(0, 100, 0, glyphs, 2, nullptr);
         },
         "BT\n10 0 0 10 0 742 Tm\n/TT0 1 Tf\n<00240025> Tj\n"},
    };
    for (const auto &t : cases) {
        TCanvasFixture c;
        t.Draw(*c.Form);
        EXPECT_EQ(c.Text(), t.Expected) << t.Name;
    }
    TCanvasFixture c;
    // With charset 128 the byte 93 cannot be converted, and TextOut must fail with this exact
    // message.
    c.Form->SetActiveFont("Arial", {}, 10, 128);
    try {
        c.Form->TextOut(0, 0, 0, PDFString("\x93"));
        FAIL() << "no error";
    } catch (const EPDFError &e) {
        EXPECT_STREQ(e.what(), "Cannot convert text to unicode");
    }
}

TEST(PDFCanvas, WordWrapInABox)
{
    const PDFString text = "aaa bbb ccc ddd";
    const struct {
        int Height;
        int Next;
        std::vector<std::string> Lines;
    } cases[] = {
        {100, 16, {"(aaa bbb) Tj", "(ccc ddd) Tj"}},
        {20, 9, {"(aaa bbb) Tj"}},
    };
    for (const auto &t : cases) {
        TCanvasFixture c;
        // At 6 points a character, the 45-point width holds "aaa bbb" (42 points) but not "aaa bbb
        // ccc". A height of 20 leaves room for only the first line.
        c.Form->SetActiveFont(stdfCourier, 10); // 6 points a character
        EXPECT_EQ(c.Form->TextOutBox(0, 0, 12, 45, t.Height, text), t.Next) << t.Height;
        std::vector<std::string> shown;
        for (const std::string &line : c.Lines())
            if (line.ends_with(" Tj"))
                shown.push_back(line);
        EXPECT_EQ(shown, t.Lines) << t.Height;
    }
    TCanvasFixture c;
    c.Form->SetActiveFont(stdfCourier, 10);
    EXPECT_EQ(c.Form->GetTextRowCount(45, text), 2);
    // CR LF and a lone LF each end a row, giving three rows.
    EXPECT_EQ(c.Form->GetTextRowCount(45, PDFString("one\r\ntwo\nthree")), 3);
    const std::u16string u = u"aaa bbb";
    EXPECT_EQ(c.Form->UnicodeTextOutBox(0, 0, 12, 45, 5, u.data(), int(u.size())), 1); // the box is lower than the font
}
