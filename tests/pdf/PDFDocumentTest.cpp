/*
 * Drives TPDFDocument from setup to a finished file: each test configures a document, runs
 * BeginDoc, draws on pages, then calls EndDoc or Abort. It then checks the result with qpdf,
 * pdfinfo, pdftotext, pdftoppm and pdfdetach, or by searching the raw bytes. Several tests cover
 * the file handling around the write. An existing target survives an abort or a failed write, a
 * replaced file keeps its permission bits, and a symbolic link stays a link. The folder never
 * holds anything but the target. Helpers build a sample picture, list folders, compare colours and
 * write documents into memory.
 */
#include "FontTestUtil.h"

#include "pdf/PDFAction.h"
#include "pdf/PDFAnnotation.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFNames.h"
#include "pdf/PDFOutline.h"
#include "platform/gdi/EmfCanvas.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::string &Dir)
{
    std::vector<std::string> r;
    // Only the last path component is kept, so the result compares directly with a list of bare
    // names; sorting removes any dependence on the iteration order.
    for (const auto &e : fs::directory_iterator(Dir))
        r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

mode_t ModeOf(const std::string &File)
{
    struct stat st {};
    stat(File.c_str(), &st);
    // Keeps the low twelve bits: the permissions plus setuid, setgid and sticky, without the
    // file-type bits.
    return st.st_mode & 07777;
}

// A recorded picture: a filled rectangle with a border and a line of text.
TMetafile SamplePicture(const std::u16string &Caption)
{
    // The canvas is 300 x 120 pixels; the rectangle spans pixels 10..290 x 10..110, which the
    // first test probes after the picture is played at (50, 200).
    TMetafileCanvas c(300, 120);
    c.SelectObject(c.CreatePen(EMF_PS_SOLID, 2, EmfRgb(0, 0, 128)));
    c.SelectObject(c.CreateSolidBrush(EmfRgb(200, 220, 255)));
    c.Rectangle(10, 10, 290, 110);
    TEmfLogFont font;
    // A negative height asks for the character height rather than the cell height, as in a Windows
    // LOGFONT.
    font.Height = -16;
    font.FaceName = u"Arial";
    c.SelectObject(c.CreateFontIndirectW(font));
    // Transparent background mode keeps the caption from painting an opaque box over the fill.
    c.SetBkMode(EMF_TRANSPARENT);
    c.ExtTextOutW(20, 40, 0, nullptr, Caption);
    return c.Close();
}

// One page of the three-page test: its size, its orientation and the text that must be extracted
// from it.
struct TPageSetup {
    TPDFPageSize Size;
    TPDFPageOrientation Orientation;
    std::string Text;
};

// Three different sizes, one of them landscape, give each page a distinct media box; the distinct
// texts let pdftotext confirm the page order.
const TPageSetup ThreePages[] = {
    {psA4, poPagePortrait, "Erste Seite"},
    {psLetter, poPageLandscape, "Zweite Seite"},
    {psA5, poPagePortrait, "Dritte Seite"},
};

// Sets the page up, writes its text directly and plays a picture onto it.
void FillPage(TPDFDocument &Doc, const TPageSetup &Setup)
{
    TPDFPage *page = Doc.CurrentPage();
    page->SetSize(Setup.Size);
    page->SetOrientation(Setup.Orientation);
    page->SetActiveFont(stdfHelvetica, 14);
    page->TextOut(50, 60, 0, PDFString(Setup.Text));
    // At 96 dpi a pixel is 0.75 point, so the picture's pixel 10 at offset 50 lands at 57.5
    // points; the first test's pixel probes rely on this origin and the scale of 1.
    page->PlayMetaFile(SamplePicture(u"Bild"), 50, 200, 1, 1);
}

bool Near(TPDFColorRef A, TPDFColorRef B)
{
    // Compares red, green and blue one byte at a time, allowing each to differ by 3; for example
    // 220 written as 0.86 reads back as about 219.3.
    for (int shift : {0, 8, 16})
        if (std::abs(int((A >> shift) & 255) - int((B >> shift) & 255)) > 3)
            return false;
    return true;
}

// Keeps only the tool's output and drops its exit status.
std::string PdfInfo(const std::string &Args) { return RunTool("pdfinfo " + Args).Output; }

} // namespace

TEST(PDFDocument, ThreePagesOfDifferentSizesInOrder)
{
    // The same three pages are written once in one-pass mode and once with all pages written at
    // the end; every check below must hold for both.
    for (const bool onePass : {false, true}) {
        SCOPED_TRACE(onePass ? "one pass" : "all pages at the end");
        TempDir dir;
        const std::string pdf = dir.File("liste.pdf");
        TPDFDocument doc;
        doc.SetFileName(pdf);
        doc.SetOnePass(onePass);
        TPDFDocInfo info;
        // Non-ASCII author and title prove that the document info is stored as Unicode; pdfinfo
        // -enc UTF-8 prints them back.
        info.Author = u"Müller";
        info.Title = u"Liste €";
        doc.SetDocumentInfo(info);
        doc.BeginDoc();
        // BeginDoc already provides the first page, so NewPage is only called before the second
        // and third; PageNumber counts from 1.
        for (std::size_t i = 0; i < std::size(ThreePages); ++i) {
            if (i > 0)
                doc.NewPage();
            FillPage(doc, ThreePages[i]);
            EXPECT_EQ(doc.PageNumber(), int(i) + 1);
        }
        doc.EndDoc();
        // A normal EndDoc leaves the document neither printing nor aborted.
        EXPECT_FALSE(doc.Printing());
        EXPECT_FALSE(doc.Aborted());

        const ToolResult check = RunTool("qpdf --check " + Quote(pdf));
        EXPECT_EQ(check.Exit, 0) << check.Output;
        const std::string info1 = PdfInfo("-enc UTF-8 " + Quote(pdf));
        EXPECT_TRUE(std::regex_search(info1, std::regex("Title: +Liste €\n"))) << info1;
        EXPECT_TRUE(std::regex_search(info1, std::regex("Author: +Müller\n"))) << info1;
        EXPECT_TRUE(std::regex_search(info1, std::regex("Pages: +3\n"))) << info1;
        const std::string sizes = PdfInfo("-f 1 -l 3 " + Quote(pdf));
        // A4 portrait is 595 x 842, Letter landscape swaps to 792 x 612, and A5 is 419 x 595
        // points.
        EXPECT_TRUE(std::regex_search(sizes, std::regex("Page +1 size: +595 x 842 pts"))) << sizes;
        EXPECT_TRUE(std::regex_search(sizes, std::regex("Page +2 size: +792 x 612 pts"))) << sizes;
        EXPECT_TRUE(std::regex_search(sizes, std::regex("Page +3 size: +419 x 595 pts"))) << sizes;
        for (int p = 1; p <= 3; ++p) {
            const std::string text =
                RunTool("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " " + Quote(pdf) + " -")
                    .Output;
            EXPECT_TRUE(Contains(text, ThreePages[p - 1].Text)) << p << ": " << text;
        }
        const std::string all = RunTool("pdftotext " + Quote(pdf) + " -").Output;
        const auto first = all.find("Erste"), second = all.find("Zweite"), third = all.find("Dritte");
        // npos is the largest value, so the strict ordering plus third != npos proves all three
        // words were found, in order.
        EXPECT_TRUE(first < second && second < third && third != std::string::npos) << all;
        // Each page shows its played picture: its text and its fill. The
        // picture's 96-dpi pixels 10..290 x 10..110 lie at 57.5..267.5 x
        // 207.5..282.5 points.
        const std::string pictures = RunTool("pdftotext -layout " + Quote(pdf) + " -").Output;
        const std::regex bild("Bild");
        // One caption per played picture: exactly three over the three pages.
        EXPECT_EQ(std::distance(std::sregex_iterator(pictures.begin(), pictures.end(), bild),
                                std::sregex_iterator()),
                  3)
            << pictures;
        // At 72 dpi one pixel is one point; anti-aliasing is off so edge and fill pixels keep
        // exact colours.
        RunTool("pdftoppm -r 72 -aa no -aaVector no " + Quote(pdf) + " " + Quote(dir.File("page")));
        for (int p = 1; p <= 3; ++p) {
            const TPnm img = ReadPnm(dir.File("page-" + std::to_string(p) + ".ppm"));
            // Colour components travel as fractions of two decimals.
            EXPECT_TRUE(Near(img.At(240, 260), PDFRGB(200, 220, 255))) << p << ": " << std::hex << img.At(240, 260);
            EXPECT_EQ(img.At(280, 260), 0xFFFFFFu) << p;
            // Removing each image lets the listing below prove that only the PDF remains in the
            // folder.
            fs::remove(dir.File("page-" + std::to_string(p) + ".ppm"));
        }
        EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"liste.pdf"});
    }
}

TEST(PDFDocument, OutlinesWithACollapsedNode)
{
    TempDir dir;
    const std::string pdf = dir.File("liste.pdf");
    TPDFDocument doc;
    doc.SetFileName(pdf);
    doc.BeginDoc();
    doc.NewPage();
    doc.NewPage();
    TPDFOutlines *o = doc.Outlines();
    // Page indexes count from 0, so 0, 1 and 2 name the page from BeginDoc and the two from
    // NewPage.
    o->Add(nullptr, u"Anfang", TPDFGotoPageAction::Create(doc.Actions(), 0, 0, true));
    TPDFOutlineNode *second = o->Add(nullptr, u"Inhalt", TPDFGotoPageAction::Create(doc.Actions(), 1, 0, true));
    // The children carry no action; they still must appear with their Unicode titles and in the
    // order added.
    o->AddChild(second, u"Übersicht");
    o->AddChild(second, u"Größe");
    o->AddChild(second, u"€");
    // Collapsing the parent must show as "open": false on its item in qpdf's JSON.
    second->SetExpanded(false);
    o->Add(nullptr, u"Ende", TPDFGotoPageAction::Create(doc.Actions(), 2, 0, true));
    doc.EndDoc();

    const ToolResult check = RunTool("qpdf --check " + Quote(pdf));
    EXPECT_EQ(check.Exit, 0) << check.Output;
    const std::string json = RunTool("qpdf --json=2 --json-key=outlines " + Quote(pdf)).Output;
    // Three top-level items; the second is closed and holds the three titles.
    const std::regex top("\n    \\{");
    EXPECT_EQ(std::distance(std::sregex_iterator(json.begin(), json.end(), top), std::sregex_iterator()), 3) << json;
    const auto inhalt = json.find("\"title\": \"Inhalt\"");
    ASSERT_NE(inhalt, std::string::npos) << json;
    // The item is cut from the nearest four-space opening brace before "Inhalt" to the next
    // four-space closing brace after it, so its nested children fall inside.
    const auto itemStart = json.rfind("\n    {", inhalt);
    const auto itemEnd = json.find("\n    }", inhalt);
    const std::string item = json.substr(itemStart, itemEnd - itemStart);
    EXPECT_TRUE(Contains(item, "\"open\": false")) << item;
    const auto a = item.find("\"title\": \"Übersicht\""), b = item.find("\"title\": \"Größe\""),
               c = item.find("\"title\": \"€\"");
    EXPECT_TRUE(a != std::string::npos && a < b && b < c && c != std::string::npos) << item;
    EXPECT_TRUE(Contains(json, "\"title\": \"Ende\""));
}

TEST(PDFDocument, LinksToAnAddressAndToAPage)
{
    TempDir dir;
    const std::string pdf = dir.File("liste.pdf");
    TPDFDocument doc;
    doc.SetFileName(pdf);
    doc.BeginDoc();
    // The URL contains parentheses, which are special in PDF literal strings; pdfinfo must still
    // report the address unchanged.
    doc.CurrentPage()->SetUrl(TPDFRect{50, 50, 250, 70}, "http://example.com/a(1).html");
    // Links to page index 1 before that page exists; the NewPage below creates it.
    doc.CurrentPage()->SetLinkToPage(TPDFRect{50, 100, 250, 120}, 1, 0);
    doc.NewPage();
    // The GoTo destination written at EndDoc must refer to this page object by its ID, with FitH.
    const int page2 = doc.CurrentPage()->GetID();
    doc.EndDoc();

    const ToolResult check = RunTool("qpdf --check " + Quote(pdf));
    EXPECT_EQ(check.Exit, 0) << check.Output;
    const std::string urls = RunTool("pdfinfo -url " + Quote(pdf)).Output;
    // Collects the addresses of page 1's link annotations; the link to a page must not appear
    // among them, so exactly one address is expected.
    const std::regex line("\n *1 +Annotation +(\\S+)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(urls.begin(), urls.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    EXPECT_EQ(found, std::vector<std::string>{"http://example.com/a(1).html"}) << urls;
    const std::string text = ReadFile(pdf);
    EXPECT_TRUE(Contains(text, "/S /GoTo /D [" + std::to_string(page2) + " 0 R/FitH ")) << text;
}

TEST(PDFDocument, AGoToBeyondThePagesAbortsAndKeepsTheOldFile)
{
    TempDir dir;
    const std::string pdf = dir.File("liste.pdf");
    WriteFile(pdf, "alte Liste\n");
    TPDFDocument doc;
    doc.SetFileName(pdf);
    doc.BeginDoc();
    for (int i = 0; i < 3; ++i)
        doc.NewPage();
    // Page index 5 while only 0..3 exist: SetLinkToPage accepts it and the range error is raised
    // only by EndDoc.
    doc.CurrentPage()->SetLinkToPage(TPDFRect{10, 10, 100, 30}, 5, 0);
    EXPECT_EQ(Raised([&] { doc.EndDoc(); }), "Out of range");
    EXPECT_TRUE(doc.Aborted());
    EXPECT_FALSE(doc.Printing());
    // The failed EndDoc leaves the old contents in place and no other file beside them.
    EXPECT_EQ(ReadFile(pdf), "alte Liste\n");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"liste.pdf"});
}

TEST(PDFDocument, AbortKeepsAnExistingFileAndSuccessReplacesItKeepingItsMode)
{
    TempDir dir;
    const std::string pdf = dir.File("liste.pdf");
    WriteFile(pdf, "alte Liste\n");
    // A mode other than the default, so the test can see it kept when the file is replaced.
    chmod(pdf.c_str(), 0640);
    TPDFDocument doc;
    doc.SetFileName(pdf);

    // Abort with nothing in progress still sets Aborted and leaves the existing file alone.
    doc.Abort(); // idle
    EXPECT_TRUE(doc.Aborted());
    EXPECT_EQ(ReadFile(pdf), "alte Liste\n");

    doc.BeginDoc();
    doc.CurrentPage()->SetActiveFont(stdfHelvetica, 12);
    doc.CurrentPage()->TextOut(50, 50, 0, PDFString("verworfen"));
    doc.NewPage();
    // Aborting after drawing two pages discards them: neither the contents nor the mode of the old
    // file change.
    doc.Abort(); // while generating
    EXPECT_TRUE(doc.Aborted());
    EXPECT_FALSE(doc.Printing());
    EXPECT_EQ(ReadFile(pdf), "alte Liste\n");
    EXPECT_EQ(ModeOf(pdf), 0640u);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"liste.pdf"});
    // A second abort with nothing in progress must not delete the old file either.
    doc.Abort(); // idle again: nothing to delete
    EXPECT_EQ(ReadFile(pdf), "alte Liste\n");

    doc.BeginDoc();
    doc.CurrentPage()->SetActiveFont(stdfHelvetica, 12);
    doc.CurrentPage()->TextOut(50, 50, 0, PDFString("neue Liste"));
    doc.EndDoc();
    // Without encryption the header is PDF 1.4.
    EXPECT_EQ(ReadFile(pdf).substr(0, 8), "%PDF-1.4");
    // The replacement takes the old file's 0640 rather than a mode derived from the umask.
    EXPECT_EQ(ModeOf(pdf), 0640u);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"liste.pdf"});
    EXPECT_TRUE(Contains(RunTool("pdftotext " + Quote(pdf) + " -").Output, "neue Liste"));
    const ToolResult check = RunTool("qpdf --check " + Quote(pdf));
    EXPECT_EQ(check.Exit, 0) << check.Output;
}

TEST(PDFDocument, ANewFileGetsTheModeOfTheUmask)
{
    TempDir dir;
    const std::string pdf = dir.File("neu.pdf");
    // With umask 027 a new file gets 0666 & ~027 = 0640.
    const mode_t old = umask(027);
    TPDFDocument doc;
    doc.SetFileName(pdf);
    doc.BeginDoc();
    doc.EndDoc();
    // Restored before the check so a failed expectation cannot leave the umask changed for later
    // tests.
    umask(old);
    EXPECT_EQ(ModeOf(pdf), 0640u);
}

TEST(PDFDocument, EncryptedWithAnEmbeddedFileAndAUnicodeFont)
{
    // The Liberation and DejaVu fonts supply the glyphs for the Greek and Cyrillic text below.
    TScopedFonts fonts(LiberationAndDejaVu());
    TempDir dir;
    const std::string pdf = dir.File("liste.pdf");
    const std::string attachment = dir.File("anhang.bin");
    std::string payload;
    for (int i = 0; i < 5000; ++i)
        payload += char(i * 7 % 256);
    WriteFile(attachment, payload);

    TPDFDocument doc;
    doc.SetFileName(pdf);
    TPDFSecurityOptions security;
    security.State = ss128AES;
    security.UserPassword = "lesen";
    security.OwnerPassword = "besitzer";
    // Printing is the only permission granted.
    security.Permissions = {coPrint};
    doc.SetSecurity(security);
    doc.BeginDoc();
    doc.CurrentPage()->SetActiveFont("Arial", {}, 14, 1);
    doc.CurrentPage()->TextOut(50, 50, 0, std::u16string(u"Größe Ωμέγα Привет"));
    doc.Names()->AppendEmbeddedFile(attachment, u"Anhang");
    doc.EndDoc();

    // AES-128 encryption raises the header to PDF 1.7.
    EXPECT_EQ(ReadFile(pdf).substr(0, 8), "%PDF-1.7");
    const ToolResult check = RunTool("qpdf --check --password=lesen " + Quote(pdf));
    EXPECT_EQ(check.Exit, 0) << check.Output;
    // A warning fails the test as well as a non-zero exit.
    EXPECT_FALSE(Contains(check.Output, "WARNING")) << check.Output;
    const std::string saved = dir.File("zurueck.bin");
    // -save 1 extracts the first embedded file; the user password is needed because the streams
    // are encrypted.
    const ToolResult detach = RunTool("pdfdetach -upw lesen -save 1 -o " + Quote(saved) + " " + Quote(pdf));
    EXPECT_EQ(detach.Exit, 0) << detach.Output;
    EXPECT_EQ(ReadFile(saved), payload);
    EXPECT_TRUE(Contains(RunTool("pdftotext -upw lesen -enc UTF-8 " + Quote(pdf) + " -").Output, "Привет"));
}

TEST(PDFDocument, MisuseIsRefusedWithItsMessage)
{
    TempDir dir;
    // Each case names the misuse, performs it on a fresh document and gives the exact message the
    // raised error must carry.
    struct {
        const char *What;
        std::function<void(TPDFDocument &)> Call;
        const char *Message;
    } const cases[] = {
        {"NewPage before BeginDoc", [](TPDFDocument &d) { d.NewPage(); }, "Generation PDF file not activated"},
        {"CurrentPage before BeginDoc", [](TPDFDocument &d) { d.CurrentPage(); }, "Generation PDF file not activated"},
        {"EndDoc before BeginDoc", [](TPDFDocument &d) { d.EndDoc(); }, "Generation PDF file not activated"},
        {"Canvas before BeginDoc", [](TPDFDocument &d) { d.Canvas(); }, "Generation PDF file not activated"},
        {"FileName while generating",
         [&](TPDFDocument &d) {
             d.BeginDoc();
             // Changing the file name after BeginDoc is refused.
             d.SetFileName(dir.File("anders.pdf"));
         },
         "Generation PDF file in progress"},
        {"BeginDoc while generating",
         [](TPDFDocument &d) {
             d.BeginDoc();
             d.BeginDoc();
         },
         "Generation PDF file in progress"},
        {"GetPage in one-pass mode",
         [](TPDFDocument &d) {
             d.SetOnePass(true);
             d.BeginDoc();
             // In one-pass mode both lookup and switching are refused, even for the current index
             // 0.
             d.GetPage(0);
         },
         "Cannot access to page in One Pass mode"},
        {"SetCurrentPageIndex in one-pass mode",
         [](TPDFDocument &d) {
             d.SetOnePass(true);
             d.BeginDoc();
             d.SetCurrentPageIndex(0);
         },
         "Cannot change page in one pass mode"},
        {"SetCurrentPageIndex(3) of three pages",
         [](TPDFDocument &d) {
             d.BeginDoc();
             d.NewPage();
             d.NewPage();
             // Three pages have indexes 0..2, so 3 is one past the end.
             d.SetCurrentPageIndex(3);
         },
         "Out of range"},
        {"GetPage(-1)",
         [](TPDFDocument &d) {
             d.BeginDoc();
             d.GetPage(-1);
         },
         "Out of range"},
    };
    // Every case gets a fresh document; Abort afterwards ends any generation the case started, and
    // the final listing shows no case left a file behind.
    for (const auto &c : cases) {
        TPDFDocument doc;
        doc.SetFileName(dir.File("liste.pdf"));
        EXPECT_EQ(Raised([&] { c.Call(doc); }), c.Message) << c.What;
        doc.Abort();
    }
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{});
}

TEST(PDFDocument, CanvasOverDecidesWhatLiesOnTop)
{
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "canvas beneath" : "canvas on top");
        TempDir dir;
        const std::string pdf = dir.File("liste.pdf");
        TPDFDocument doc;
        doc.SetFileName(pdf);
        // CanvasOver true puts the canvas drawing beneath what was written directly, false puts it
        // on top.
        doc.EMFOptions().CanvasOver = over;
        doc.BeginDoc();
        TPDFPage *page = doc.CurrentPage();
        // Directly written: black over points 100..200.
        page->SetColorFill(GrayToPDFColor(0));
        page->Rectangle(100, 100, 200, 200);
        page->Fill();
        // Drawn on the canvas: red over points 150..250 (96-dpi pixels).
        TMetafileCanvas *c = doc.Canvas();
        c->SelectObject(EMF_NULL_PEN);
        c->SelectObject(c->CreateSolidBrush(EmfRgb(255, 0, 0)));
        // Pixels 200..334 at 96 dpi are points 150..250.5, overlapping the black square over
        // 150..200.
        c->Rectangle(200, 200, 334, 334);
        doc.EndDoc();

        RunTool("pdftoppm -r 72 -aa no -aaVector no -singlefile " + Quote(pdf) + " " + Quote(dir.File("page")));
        const TPnm img = ReadPnm(dir.File("page.ppm"));
        // A4 is 595 points wide, so the 72-dpi rendering is 595 pixels wide.
        ASSERT_EQ(img.Width, 595);
        const TPDFColorRef black = 0, red = PDFRGB(255, 0, 0);
        EXPECT_EQ(img.At(125, 125), black);
        EXPECT_EQ(img.At(225, 225), red);
        // (125, 125) is only black and (225, 225) only red; (175, 175) lies in the overlap and
        // shows whichever layer is on top.
        EXPECT_EQ(img.At(175, 175), over ? black : red);
        EXPECT_EQ(img.At(300, 300), 0xFFFFFFu);
    }
}

namespace {

// The bytes of a run into memory.
std::string InMemory(const std::function<void(TPDFDocument &)> &Setup,
                     const std::function<void(TPDFDocument &)> &Draw = {})
{
    TPDFMemoryStream out;
    TPDFDocument doc;
    doc.SetOutputStream(&out);
    // Setup runs before BeginDoc, where the settings the tests change are applied; Draw, when
    // given, runs while the document is generating.
    Setup(doc);
    doc.BeginDoc();
    if (Draw)
        Draw(doc);
    doc.EndDoc();
    // The document writes into the memory stream instead of a file, and its bytes are returned
    // whole.
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

// Days since 1899-12-30 of a local date and time.
double DateTime(int Y, int M, int D, int h, int m, double s)
{
    // Days from civil (proleptic Gregorian).
    Y -= M <= 2;
    // Years are grouped into 400-year eras; the adjustment for negative years makes the division
    // round down.
    const int era = (Y >= 0 ? Y : Y - 399) / 400;
    const unsigned yoe = unsigned(Y - era * 400);
    // Months are counted from March, so (153 * m + 2) / 5 gives the days before each month; for
    // January (m = 10) that is 306.
    const unsigned doy = unsigned((153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 shifts the count to start at 1970-01-01 and 25569 moves it back to 1899-12-30;
    // DateTime(1970, 1, 1, 0, 0, 0) gives 0 + 25569 = 25569.
    const long days = long(era) * 146097 + long(doe) - 719468 + 25569;
    return double(days) + (h * 3600 + m * 60 + s) / 86400.0;
}

} // namespace

TEST(PDFDocument, CreationDateIsWrittenToTheSecond)
{
    struct {
        double Value;
        const char *Text;
    } const cases[] = {
        {DateTime(2018, 4, 4, 17, 23, 43), "20180404172343"},
        {DateTime(2018, 4, 4, 17, 23, 42.6), "20180404172343"},  // rounded, not cut
        {DateTime(1999, 12, 31, 23, 59, 59.7), "20000101000000"}, // the carry reaches the year
        {DateTime(2024, 2, 29, 0, 0, 0), "20240229000000"},
        {-1.25, "18991229060000"}, // before the epoch the fraction still counts forward
        {2.5, "19000101120000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PDFDateTimeText(c.Value), c.Text) << c.Value;
    // A value far beyond any date that can be written gives an empty string.
    EXPECT_EQ(PDFDateTimeText(1e300), "");

    TPDFDocInfo info;
    info.CreationDate = DateTime(2018, 4, 4, 17, 23, 43);
    info.Creator = u"Catalox";
    info.Producer = u"nicht übernommen";
    const std::string pdf = InMemory([&](TPDFDocument &d) {
        // Without compression the info dictionary can be searched as plain text.
        d.SetCompression(ctNone);
        d.SetDocumentInfo(info);
    });
    EXPECT_TRUE(Contains(pdf, "/CreationDate (D:20180404172343)\r\n")) << pdf;
    // Text strings are UTF-16BE after the FE FF byte-order mark; the s suffix keeps the embedded
    // zero bytes in the std::string.
    EXPECT_TRUE(Contains(pdf, "/Creator (\xFE\xFF\0C\0a\0t"s)) << pdf;
    // Producer is not copied; empty values are still written.
    EXPECT_TRUE(Contains(pdf, "/Producer (\xFE\xFF)\r\n/Author (\xFE\xFF)\r\n/Title (\xFE\xFF)\r\n")) << pdf;
    // A document whose creation date was never set writes no /CreationDate.
    const std::string undated = InMemory([](TPDFDocument &) {});
    EXPECT_FALSE(Contains(undated, "/CreationDate"));
    // The information dictionary is the first object written at the end.
    EXPECT_TRUE(std::regex_search(undated, std::regex("\r\n1 0 obj<<\r\n/Creator "))) << undated;
}

TEST(PDFDocument, CatalogHeaderAndIdentifier)
{
    struct {
        const char *What;
        std::function<void(TPDFDocument &)> Setup;
        std::vector<std::string> Present, Absent;
        // Each case gives entries that must appear, entries that must not, and the expected first
        // eight bytes.
        const char *Header;
    } const cases[] = {
        {"defaults", [](TPDFDocument &) {},
         {"/PageLayout /SinglePage\r\n", "/PageMode /UseNone\r\n"},
         {"/ViewerPreferences", "/Outlines", "/Names", "/AcroForm", "/OpenAction", "/Encrypt"},
         "%PDF-1.4"},
        {"layout, mode and preferences",
         [](TPDFDocument &d) {
             d.SetPageLayout(plTwoColumnLeft);
             d.SetPageMode(pmFullScreen);
             d.SetViewerPreferences({vpCenterWindow, vpHideToolBar});
         },
         {"/PageLayout /TwoColumnLeft\r\n/ViewerPreferences <<\r\n/HideToolbar true\r\n/CenterWindow true\r\n>>\r\n"
          "/PageMode /FullScreen\r\n"},
         {},
         "%PDF-1.4"},
        {"AES", [](TPDFDocument &d) { d.SetSecurity({"o", {}, ss128AES, ""}); }, {"/Encrypt "}, {}, "%PDF-1.7"},
        {"RC4 128", [](TPDFDocument &d) { d.SetSecurity({"o", {}, ss128RC4, ""}); }, {"/Encrypt "}, {}, "%PDF-1.5"},
        {"RC4 40", [](TPDFDocument &d) { d.SetSecurity({"o", {}, ss40RC4, ""}); }, {"/Encrypt "}, {}, "%PDF-1.4"},
    };
    for (const auto &c : cases) {
        const std::string pdf = InMemory(c.Setup);
        EXPECT_EQ(pdf.substr(0, 8), c.Header) << c.What;
        for (const std::string &p : c.Present)
            EXPECT_TRUE(Contains(pdf, p)) << c.What << ": " << p;
        for (const std::string &a : c.Absent)
            EXPECT_FALSE(Contains(pdf, a)) << c.What << ": " << a;
    }
    // Two runs of the same settings still differ in their identifiers.
    auto id = [](const std::string &pdf) {
        std::smatch m;
        // Takes the first of the two identifier strings, 32 hex digits; when the pattern is
        // missing the match is empty and the size check fails.
        std::regex_search(pdf, m, std::regex("/ID \\[<([0-9A-F]{32})>"));
        return m[1].str();
    };
    const std::string a = id(InMemory([](TPDFDocument &) {})), b = id(InMemory([](TPDFDocument &) {}));
    EXPECT_EQ(a.size(), 32u);
    // Two runs with the same settings must still get different identifiers.
    EXPECT_NE(a, b);
}

TEST(PDFDocument, OutputStreamAndAutoLaunch)
{
    TempDir dir;
    const std::string pdf = dir.File("liste.pdf");
    std::vector<std::string> launched;
    {
        // An output stream: no file, no launch.
        TPDFMemoryStream out;
        TPDFDocument doc;
        doc.SetFileName(pdf);
        doc.SetAutoLaunch(true);
        // The host's launch callback records every file it is asked to open.
        doc.OnAutoLaunch = [&](const std::string &f) { launched.push_back(f); };
        doc.SetOutputStream(&out);
        doc.BeginDoc();
        EXPECT_EQ(Raised([&] { doc.SetOutputStream(nullptr); }), "Generation PDF file in progress");
        doc.EndDoc();
        // The bytes go to the stream, the file name is ignored, and no launch is requested.
        EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().begin() + 8), "%PDF-1.4");
        EXPECT_TRUE(launched.empty());
        EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{});
        // Abort with an output stream deletes nothing either.
        WriteFile(pdf, "alt");
        doc.BeginDoc();
        doc.Abort();
        EXPECT_EQ(ReadFile(pdf), "alt");
    }
    // A file: the host is asked to open it; what it raises is ignored.
    TPDFDocument doc;
    doc.SetFileName(pdf);
    doc.SetAutoLaunch(true);
    doc.OnAutoLaunch = [&](const std::string &f) {
        launched.push_back(f);
        // The callback's exception must not escape EndDoc or mark the document aborted.
        throw std::runtime_error("kein Programm");
    };
    doc.BeginDoc();
    EXPECT_NO_THROW(doc.EndDoc());
    EXPECT_EQ(launched, std::vector<std::string>{pdf});
    EXPECT_FALSE(doc.Aborted());
    // Without AutoLaunch nobody is asked.
    doc.SetAutoLaunch(false);
    doc.BeginDoc();
    doc.EndDoc();
    // The count stays at one: the run without AutoLaunch asks nobody.
    EXPECT_EQ(launched.size(), 1u);
}

TEST(PDFDocument, OneDocumentWritesSeveralFilesInTurn)
{
    TempDir dir;
    TPDFDocument doc;
    for (const char *name : {"eins.pdf", "zwei.pdf"}) {
        // One document writes two files in turn; anything left from the first run that broke the
        // second would show as a failed check or a warning.
        doc.SetFileName(dir.File(name));
        doc.BeginDoc();
        doc.CurrentPage()->SetActiveFont(stdfHelvetica, 12);
        doc.CurrentPage()->TextOut(50, 50, 0, PDFString(name));
        doc.NewPage();
        doc.EndDoc();
        const ToolResult check = RunTool("qpdf --check " + Quote(dir.File(name)));
        EXPECT_EQ(check.Exit, 0) << name << check.Output;
        EXPECT_FALSE(Contains(check.Output, "WARNING")) << check.Output;
        EXPECT_TRUE(Contains(RunTool("pdftotext " + Quote(dir.File(name)) + " -").Output, name));
    }
}

TEST(PDFDocument, AFileThatCannotBeWrittenLeavesTheOldOneAndNoTemporaryFile)
{
    TempDir dir;
    // A folder that does not exist: BeginDoc raises and the document stays idle.
    TPDFDocument doc;
    // The folder fehlt does not exist, so the file cannot be created.
    doc.SetFileName(dir.File("fehlt/liste.pdf"));
    EXPECT_NE(Raised([&] { doc.BeginDoc(); }), "");
    EXPECT_FALSE(doc.Printing());
    // After the failed BeginDoc the document is still idle, so page calls are refused as before
    // BeginDoc.
    EXPECT_EQ(Raised([&] { doc.NewPage(); }), "Generation PDF file not activated");

    // A write that fails (the file-size limit): EndDoc raises and aborts.
    const std::string pdf = dir.File("liste.pdf");
    WriteFile(pdf, "alte Liste\n");
    doc.SetFileName(pdf);
    // Without compression, 400 text lines make the output well over the 4096-byte limit set below.
    doc.SetCompression(ctNone);
    doc.BeginDoc();
    doc.CurrentPage()->SetActiveFont(stdfHelvetica, 8);
    for (int i = 0; i < 400; ++i)
        doc.CurrentPage()->TextOut(20, 20 + i * 2, 0, PDFString("Zeile einer langen Liste"));
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write past the file-size limit fail with an error instead of
    // killing the test process.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    // Only the soft limit is lowered, and only after the drawing, so the failure hits the writes
    // made by EndDoc and the limit can be raised again.
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string message = Raised([&] { doc.EndDoc(); });
    // Restored at once so later writes in this process are not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(Contains(message, "Cannot write file")) << message;
    EXPECT_TRUE(doc.Aborted());
    EXPECT_EQ(ReadFile(pdf), "alte Liste\n");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"liste.pdf"});
}

TEST(PDFDocument, ALinkToTheTargetStaysALink)
{
    TempDir dir;
    fs::create_directory(dir.File("echt"));
    const std::string real = dir.File("echt/liste.pdf");
    WriteFile(real, "alt");
    chmod(real.c_str(), 0600);
    // The target name is a symbolic link to a file in the folder echt.
    fs::create_symlink(real, dir.File("liste.pdf"));
    TPDFDocument doc;
    doc.SetFileName(dir.File("liste.pdf"));
    doc.BeginDoc();
    doc.EndDoc();
    EXPECT_TRUE(fs::is_symlink(dir.File("liste.pdf")));
    EXPECT_EQ(ReadFile(real).substr(0, 5), "%PDF-");
    EXPECT_EQ(ModeOf(real), 0600u);
    // The link stays a link, the file it points to is replaced with its 0600 kept, and no
    // temporary file is left beside that file.
    EXPECT_EQ(Listing(dir.File("echt")), std::vector<std::string>{"liste.pdf"});
}

// A name as long as the folder allows is written like any other: the
// temporary name beside it must not be longer.
TEST(PDFDocument, TheLongestFileNameIsWritten)
{
    TempDir dir;
    // 251 + 4 = 255 characters, the usual longest name of a folder entry.
    const std::string name = std::string(251, 'l') + ".pdf";
    TPDFDocument doc;
    doc.SetFileName(dir.File(name));
    doc.BeginDoc();
    doc.EndDoc();
    EXPECT_EQ(ReadFile(dir.File(name)).substr(0, 5), "%PDF-");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{name});
}
