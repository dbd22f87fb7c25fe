/*
 * Tests the PDF writer's page output by building a document in memory and searching its raw text.
 * Generate runs Setup before BeginDoc and Draw between BeginDoc and EndDoc, so any setting that
 * must come before the document starts belongs in Setup. Object, PageObject and Referenced then
 * cut a page object out of the bytes and follow its references to the resource dictionary, the
 * content stream, forms and annotations. The tests cover sizes and orientation, the drawing
 * canvas, metafiles, forms, links, rotation, thumbnails and automatic URL links.
 */
#include "PdfTestUtil.h"

#include "pdf/PDFAction.h"
#include "pdf/PDFAnnotation.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFImage.h"
#include "platform/gdi/EmfCanvas.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The bytes of an uncompressed one-document run into memory; Draw works on
// the generating document.
std::string Generate(const std::function<void(TPDFDocument &)> &Draw,
                     const std::function<void(TPDFDocument &)> &Setup = {})
{
    TPDFMemoryStream out;
    TPDFDocument doc;
    // Without compression the content streams stay plain text, so tests can search them for
    // operators such as "q /IF0 Do Q" or "1 0 0 rg".
    doc.SetCompression(ctNone);
    doc.SetOutputStream(&out);
    if (Setup)
        Setup(doc);
    doc.BeginDoc();
    Draw(doc);
    doc.EndDoc();
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

// The dictionary text of object ID.
std::string Object(const std::string &Pdf, int ID)
{
    // The leading CRLF anchors the number, so a search for object 1 cannot match inside "11 0
    // obj"; the match therefore starts two characters before the ID, which substr skips.
    const std::string head = "\r\n" + std::to_string(ID) + " 0 obj";
    const auto b = Pdf.find(head);
    if (b == std::string::npos)
        return "";
    const auto e = Pdf.find("endobj", b);
    return Pdf.substr(b + 2, e - b - 2);
}

// The object of the first page and its content stream's text.
std::string PageObject(const std::string &Pdf, int Index = 0)
{
    std::size_t at = 0;
    for (int i = 0; i <= Index; ++i) {
        // The CRLF after "/Page" keeps "/Type /Pages" of the page tree from matching, and the loop
        // stops at the Index-th page; Index 1 needs two hits or returns "".
        at = Pdf.find("/Type /Page\r\n", at);
        if (at == std::string::npos)
            return "";
        ++at;
    }
    // Searching back for " 0 obj" finds the header of the object holding the match, so the text
    // starts after the ID and ends just before "endobj".
    const auto b = Pdf.rfind(" 0 obj", at);
    const auto e = Pdf.find("endobj", at);
    return Pdf.substr(b, e - b);
}

std::string Referenced(const std::string &Pdf, const std::string &Dict, const std::string &Key)
{
    std::smatch m;
    // The optional "[" lets an array value such as "/Annots [5 0 R 6 0 R" resolve to its first
    // entry; without a match the result is "".
    if (!std::regex_search(Dict, m, std::regex(Key + " \\[?([0-9]+) 0 R")))
        return "";
    return Object(Pdf, std::stoi(m[1]));
}

// A metafile with one filled rectangle (inclusive corners) in reference pixels.
TMetafile Box(int L, int T, int R, int B, TColorRef Color)
{
    TMetafileCanvas c(400, 300);
    // With the null pen no outline is drawn, so only the brush fills the area.
    c.SelectObject(EMF_NULL_PEN);
    c.SelectObject(c.CreateSolidBrush(Color));
    // Rectangle leaves out its right and bottom edges, so R + 1 and B + 1 make both corners
    // inclusive: Box(0, 0, 199, 99) covers 200 x 100 pixels.
    c.Rectangle(L, T, R + 1, B + 1);
    return c.Close();
}

} // namespace

TEST(PDFPage, SizesAndOrientations)
{
    // Portrait width and height of every size; landscape swaps them.
    struct {
        TPDFPageSize Size;
        int W, H;
    } const sizes[] = {
        {psLetter, 612, 792},  {psA4, 595, 842},      {psA3, 842, 1190},    {psLegal, 612, 1008},
        {psB5, 516, 728},      {psC5, 459, 649},      {ps8x11, 595, 792},   {psB4, 728, 1031},
        {psA5, 419, 595},      {psFolio, 612, 936},   {psExecutive, 522, 756}, {psEnvB4, 728, 1031},
        {psEnvB5, 499, 708},   {psEnvC6, 323, 459},   {psEnvDL, 312, 623},  {psEnvMonarch, 279, 540},
        {psEnv9, 279, 639},    {psEnv10, 297, 684},   {psEnv11, 324, 747},
    };
    for (const auto &s : sizes)
        for (const bool landscape : {false, true}) {
            const std::string pdf = Generate([&](TPDFDocument &d) {
                d.CurrentPage()->SetSize(s.Size);
                if (landscape)
                    d.CurrentPage()->SetOrientation(poPageLandscape);
            });
            // Landscape swaps the portrait pair, e.g. A4 595 x 842 gives a MediaBox of 842 x 595.
            const int w = landscape ? s.H : s.W, h = landscape ? s.W : s.H;
            EXPECT_TRUE(Contains(PageObject(pdf), "/MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) + "]"))
                << s.Size << (landscape ? " landscape" : "");
        }

    // Order matters: SetSize after landscape returns to portrait, and a second landscape call does
    // not swap back. A new page is A4.
    struct {
        const char *What;
        std::function<void(TPDFPage &)> Set;
        const char *MediaBox;
    } const steps[] = {
        {"new page", [](TPDFPage &) {}, "[0 0 595 842]"},
        {"letter, then landscape",
         [](TPDFPage &p) {
             p.SetSize(psLetter);
             p.SetOrientation(poPageLandscape);
         },
         "[0 0 792 612]"},
        {"portrait on a portrait page", [](TPDFPage &p) { p.SetOrientation(poPagePortrait); }, "[0 0 595 842]"},
        {"size after landscape is portrait again",
         [](TPDFPage &p) {
             p.SetOrientation(poPageLandscape);
             p.SetSize(psA5);
         },
         "[0 0 419 595]"},
        {"landscape twice",
         [](TPDFPage &p) {
             p.SetOrientation(poPageLandscape);
             p.SetOrientation(poPageLandscape);
         },
         "[0 0 842 595]"},
    };
    for (const auto &s : steps) {
        const std::string pdf = Generate([&](TPDFDocument &d) { s.Set(*d.CurrentPage()); });
        EXPECT_TRUE(Contains(PageObject(pdf), std::string("/MediaBox ") + s.MediaBox)) << s.What;
    }
}

TEST(PDFPage, SizeIsFixedOnceDrawingStarted)
{
    struct {
        const char *What;
        std::function<void(TPDFPage &)> Change;
    } const changes[] = {
        {"SetSize", [](TPDFPage &p) { p.SetSize(psLetter); }},
        {"SetOrientation", [](TPDFPage &p) { p.SetOrientation(poPageLandscape); }},
        {"SetWidth", [](TPDFPage &p) { p.SetWidth(100); }},
        {"SetHeight", [](TPDFPage &p) { p.SetHeight(100); }},
    };
    for (const auto &c : changes) {
        const std::string pdf = Generate([&](TPDFDocument &d) {
            // Drawing anything, here a MoveTo, fixes the page, so each change raises and the
            // MediaBox stays at A4.
            d.CurrentPage()->MoveTo(10, 10);
            EXPECT_EQ(Raised([&] { c.Change(*d.CurrentPage()); }), "Page in progress") << c.What;
        });
        EXPECT_TRUE(Contains(PageObject(pdf), "/MediaBox [0 0 595 842]")) << c.What;
    }
}

TEST(PDFPage, TheDrawingCanvasFollowsThePageSize)
{
    Generate([](TPDFDocument &d) {
        TMetafileCanvas *c = d.Canvas();
        ASSERT_NE(c, nullptr);
        // The canvas is in 96-dpi pixels: 842 * 96 / 72 = 1122.67 rounds to 1123, and 595 * 96 /
        // 72 = 793.33 rounds to 793.
        EXPECT_EQ(c->Width(), 793); // MulDiv(595, 96, 72)
        EXPECT_EQ(c->Height(), 1123);
        d.CurrentPage()->SetSize(psLetter);
        d.CurrentPage()->SetOrientation(poPageLandscape);
        // Letter landscape is 792 x 612 points, which becomes 1056 x 816 pixels; SetWidth(300)
        // gives 300 * 96 / 72 = 400.
        EXPECT_EQ(d.Canvas()->Width(), 1056);
        EXPECT_EQ(d.Canvas()->Height(), 816);
        d.CurrentPage()->SetWidth(300);
        EXPECT_EQ(d.Canvas()->Width(), 400);
        // The canvas handed out before the change is the same object, now empty.
        EXPECT_EQ(d.Canvas(), c);
        c->Rectangle(0, 0, 10, 10);
    });
    // A page whose canvas is still open cannot open a second one.
    Generate([](TPDFDocument &d) {
        TPDFPages *pages = d.CurrentPage()->Owner();
        // No canvas has been asked for in this run, yet CreateCanvas raises, so the current page
        // already holds an open canvas.
        EXPECT_EQ(Raised([&] { pages->CreateCanvas(); }), "Canvas for this page already created");
    });
}

TEST(PDFPage, AnEmptyPageIsBalancedAndListsOnlyThePDFProcSet)
{
    const std::string pdf = Generate([](TPDFDocument &) {});
    const std::string page = PageObject(pdf);
    const std::string resources = Referenced(pdf, page, "/Resources");
    EXPECT_TRUE(Contains(resources, "obj<<\r\n/ProcSet [/PDF ]\r\n>>")) << resources;
    const std::string content = Referenced(pdf, page, "/Contents");
    // "q\r\nQ\r\n" is the 6 bytes that the /Length entry counts.
    EXPECT_TRUE(Contains(content, "stream\r\nq\r\nQ\r\nendstream")) << content;
    EXPECT_TRUE(Contains(content, "/Length 6\r\n")) << content;
    EXPECT_FALSE(Contains(page, "/Annots"));
    EXPECT_FALSE(Contains(page, "/Rotate"));
    EXPECT_FALSE(Contains(page, "/Thumb"));
}

TEST(PDFPage, PlayedMetafilesBecomeFormsPlacedByTheirMatrix)
{
    const std::string pdf = Generate([](TPDFDocument &d) {
        // 96-dpi pixels 0..199 x 0..99 are 150 x 75 points.
        d.CurrentPage()->PlayMetaFile(Box(0, 0, 199, 99, EmfRgb(255, 0, 0)));
        // This call places the metafile at x 100, y 50 and scales it by 2 horizontally and 0.5
        // vertically.
        d.CurrentPage()->PlayMetaFile(Box(0, 0, 199, 99, EmfRgb(0, 0, 255)), 100, 50, 2, 0.5);
        // Nothing drawn: nothing on the page.
        TMetafileCanvas empty(100, 100);
        // The empty metafile adds no form, so MetaForms has 2 entries and the XObject names stop
        // at IF1.
        d.CurrentPage()->PlayMetaFile(empty.Close());
        EXPECT_EQ(d.CurrentPage()->MetaForms().size(), 2u);
    });
    const std::string page = PageObject(pdf);
    const std::string resources = Referenced(pdf, page, "/Resources");
    EXPECT_TRUE(std::regex_search(resources, std::regex("/XObject <<\r\n/IF0 [0-9]+ 0 R\r\n/IF1 [0-9]+ 0 R\r\n>>")))
        << resources;
    const std::string content = Referenced(pdf, page, "/Contents");
    EXPECT_TRUE(Contains(content, "\r\nq /IF0 Do Q\r\nq /IF1 Do Q\r\n")) << content;
    const std::string if0 = Referenced(pdf, resources, "/IF0");
    const std::string if1 = Referenced(pdf, resources, "/IF1");
    // The 200 x 100 pixel box is 150 x 75 points, but its BBox is 151 x 76, and the form is moved
    // up to 842 - 76 = 766 so it hangs from the top edge.
    EXPECT_TRUE(Contains(if0, "/Matrix [1 0 0 1 0 766 ]")) << if0; // 842 - 76
    EXPECT_TRUE(Contains(if0, "/BBox [0 0 151 76]")) << if0;
    // The vertical scale of 0.5 makes the form 76 * 0.5 = 38 points high, and the top-down y of 50
    // gives 842 - 38 - 50 = 754.
    EXPECT_TRUE(Contains(if1, "/Matrix [2 0 0 0.5 100 754 ]")) << if1; // 842 - 38 - 50
}

TEST(PDFPage, FormsLinksRotationAndThumbnail)
{
    int form = 0, url = 0, go = 0;
    const std::string pdf = Generate([&](TPDFDocument &d) {
        TPDFPage *p = d.CurrentPage();
        TPDFForm *f = d.AppendForm();
        f->SetWidth(100);
        f->SetHeight(40);
        form = f->GetID();
        p->PlayForm(f, 10, 20, 1, 1);
        // The same form is placed twice but listed once as /Frm0; each placement translates it to
        // 842 - y - 40 (782, then 702) because the form is 40 points high.
        p->PlayForm(f, 10, 100, 1, 1);
        url = p->SetUrl(TPDFRect{10, 10, 110, 30}, "http://example.com")->GetID();
        go = p->SetLinkToPage(TPDFRect{10, 40, 110, 60}, 0, 0)->GetID();
        p->SetPageRotate(pr90);
        TPDFBitmap bmp(2, 2, pf24bit);
        p->SetThumbnail(d.Images()->AddImage(bmp, itcFlate));
        // The one image added has index 0, so index 1 and index -1 both fall outside the image
        // list.
        EXPECT_EQ(Raised([&] { p->SetThumbnail(1); }), "Out of range");
        EXPECT_EQ(Raised([&] { p->SetThumbnail(-1); }), "Out of range");
    });
    const std::string page = PageObject(pdf);
    // The annotations appear in the order they were created: the URL link, then the page link.
    EXPECT_TRUE(Contains(page, "/Annots [" + std::to_string(url) + " 0 R " + std::to_string(go) + " 0 R ]\r\n"))
        << page;
    EXPECT_TRUE(Contains(page, "/Rotate 90\r\n"));
    EXPECT_TRUE(Contains(page, "/Thumb "));
    const std::string resources = Referenced(pdf, page, "/Resources");
    EXPECT_TRUE(Contains(resources, "/Frm0 " + std::to_string(form) + " 0 R\r\n")) << resources;
    EXPECT_FALSE(Contains(resources, "/Frm1"));
    const std::string content = Referenced(pdf, page, "/Contents");
    EXPECT_TRUE(Contains(content, "q\r\n1 0 0 1 10 782 cm\r\n/Frm0 Do\r\nQ\r\nq\r\n1 0 0 1 10 702 cm\r\n/Frm0 Do\r\nQ"))
        << content;
    const std::string link = Object(pdf, url);
    // The URL link is written with an empty border array.
    EXPECT_TRUE(Contains(link, "/Border []")) << link;
}

TEST(PDFPage, AddressesInTextBecomeLinksOnlyWhenAsked)
{
    for (const bool automatic : {false, true}) {
        const std::string pdf = Generate(
            [](TPDFDocument &d) {
                d.CurrentPage()->SetActiveFont(stdfHelvetica, 12);
                d.CurrentPage()->TextOut(50, 50, 0, PDFString("Siehe http://example.com/liste und mehr"));
            },
            [&](TPDFDocument &d) { d.SetAutoCreateURL(automatic); });
        EXPECT_EQ(Contains(pdf, "/URI (http://example.com/liste)"), automatic) << automatic;
        EXPECT_EQ(Contains(PageObject(pdf), "/Annots ["), automatic);
    }
}

// Only a canvas obtained through the document is played onto its page. Red shows up as the fill
// operator "1 0 0 rg".
TEST(PDFPage, TheDrawingCanvasIsConvertedOntoItsPageOnlyWhenAskedFor)
{
    auto drawRed = [](TMetafileCanvas &c) {
        c.SelectObject(EMF_NULL_PEN);
        c.SelectObject(c.CreateSolidBrush(EmfRgb(255, 0, 0)));
        c.Rectangle(10, 10, 50, 50);
    };
    struct {
        const char *What;
        std::function<void(TPDFDocument &)> Draw;
        bool Page1Red, Page2Red;
    } const cases[] = {
        {"asked through the document", [&](TPDFDocument &d) { drawRed(*d.Canvas()); }, true, false},
        {"taken from the page without asking", [&](TPDFDocument &d) { drawRed(*d.CurrentPage()->Canvas()); }, false,
         false},
        {"back on the first page",
         [&](TPDFDocument &d) {
             d.NewPage();
             // The canvas goes to the page that was current when d.Canvas() was called: page 1
             // gets the red even though page 2 is current at the end.
             d.SetCurrentPageIndex(0);
             drawRed(*d.Canvas());
             d.SetCurrentPageIndex(1);
         },
         true, false},
        {"on the second page, the last one", [&](TPDFDocument &d) {
             d.NewPage();
             drawRed(*d.Canvas());
         },
         false, true},
    };
    for (const auto &c : cases) {
        const std::string pdf = Generate([&](TPDFDocument &d) {
            c.Draw(d);
            // A second page is always added, so PageObject(pdf, 1) finds one for cases that create
            // only a single page.
            if (d.PageCount() == 1)
                d.NewPage();
        });
        const std::string page1 = Referenced(pdf, PageObject(pdf, 0), "/Contents");
        const std::string page2 = Referenced(pdf, PageObject(pdf, 1), "/Contents");
        EXPECT_EQ(Contains(page1, "1 0 0 rg"), c.Page1Red) << c.What << "\n" << page1;
        EXPECT_EQ(Contains(page2, "1 0 0 rg"), c.Page2Red) << c.What << "\n" << page2;
    }
}
