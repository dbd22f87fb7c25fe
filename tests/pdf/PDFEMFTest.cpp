// The metafile converter's frame and drawing records: content lines, pages
// rendered by pdftoppm at 96 dpi against where GDI puts the pixels, and
// damaged metafiles.
#include "PdfTestUtil.h"
#include "common/EmfBuilder.h"
#include "common/SeedFile.h"

#include "pdf/PDFCanvas.h"
#include "pdf/PDFEMF.h"
#include "pdf/PDFFont.h"
#include "pdf/PDFImage.h"
#include "tools/emf2pdf/Emf2Pdf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// EMF record type numbers as the metafile format defines them, passed to EmfBuilder::Add as each
// record's type. Records used only once or twice are written below by bare number instead.
enum : std::uint32_t {
    R_POLYBEZIER = 2, R_POLYGON = 3, R_POLYLINE = 4, R_POLYPOLYLINE = 7, R_POLYPOLYGON = 8, R_SETWINDOWEXTEX = 9,
    R_SETWINDOWORGEX = 10, R_SETVIEWPORTEXTEX = 11, R_SETVIEWPORTORGEX = 12, R_SETMAPMODE = 17,
    R_SETPOLYFILLMODE = 19, R_MOVETOEX = 27, R_INTERSECTCLIPRECT = 30, R_SAVEDC = 33, R_RESTOREDC = 34,
    R_SETWORLDTRANSFORM = 35, R_SELECTOBJECT = 37, R_CREATEPEN = 38, R_CREATEBRUSHINDIRECT = 39, R_ANGLEARC = 41,
    R_ELLIPSE = 42, R_RECTANGLE = 43, R_PIE = 47, R_LINETO = 54, R_POLYDRAW = 56, R_BEGINPATH = 59, R_ENDPATH = 60,
    R_CLOSEFIGURE = 61, R_STROKEANDFILLPATH = 63, R_FILLRGN = 71, R_EXTSELECTCLIPRGN = 75,
    R_EXTCREATEFONTINDIRECTW = 82, R_POLYPOLYGON16 = 91,
};

// Sets the top bit on a stock object index, which is how a select record names a stock object
// rather than an entry of the handle table. Stock(8) is the null pen, as the test names below use
// it.
constexpr std::int32_t Stock(int Index) { return std::int32_t(0x80000000u | unsigned(Index)); }

// Every metafile a test converts or renders goes through here, so each one is also stored under
// the "emf_convert" seed name before it is used.
std::vector<std::uint8_t> Bytes(const EmfBuilder &B)
{
    std::vector<std::uint8_t> d = B.Build();
    SaveSeedFile("emf_convert", d);
    return d;
}

// The content lines the converter writes for a metafile (without the
// canvas's own first "q"), at 96 dpi.
std::vector<std::string> Convert(const EmfBuilder &B, TPDFEMFParseOptions Options = {})
{
    // Order matters: LoadMetaFile must come before GetMax, which sizes the form, and Execute runs
    // only once the form has its size.
    const TMetafile mf(Bytes(B));
    TPDFMemoryStream out;
    TPDFEngine e;
    e.FResolution = 96;
    e.SetStream(&out);
    TPDFFonts fonts(&e);
    TPDFImages images(&e);
    TPDFForm form(&e, &fonts);
    TEMWParser p(&form, &Options, &images, 96, nullptr);
    p.LoadMetaFile(mf);
    // An empty metafile reports 1 by 1 (see the first test), and std::max keeps any smaller size
    // from reaching the form.
    const TEmfSize size = p.GetMax();
    form.SetWidth(std::max(1, size.cx));
    form.SetHeight(std::max(1, size.cy));
    p.Execute();
    std::vector<std::string> r;
    // Starts at 1 so the canvas's opening "q" at index 0 is left out. That is why most
    // expectations begin with "2 J", "2 j".
    for (int i = 1; i < form.Content().GetCount(); ++i)
        r.push_back(form.Content().Get(i));
    return r;
}

std::string Joined(const std::vector<std::string> &Lines)
{
    std::string s;
    for (const auto &l : Lines)
        s += l + "\n";
    return s;
}

// Returns the last space-separated token, the PDF operator: "30 45 15 -15 re" gives "re". A line
// without spaces such as "B" makes find_last_of return npos, and npos + 1 wraps to 0, so the whole
// line comes back.
std::string Op(const std::string &Line) { return Line.substr(Line.find_last_of(' ') + 1); }

// The page as pdftoppm draws it at 96 dpi without smoothing, as grey values.
TPnm Render(const TempDir &Dir, const EmfBuilder &B)
{
    const std::string pdf = Dir.File("page.pdf");
    // The converted file is checked by qpdf before it is rasterised. EXPECT rather than ASSERT
    // lets the page still be read and compared when the check fails.
    WriteEmfAsPdf(TMetafile(Bytes(B)), pdf, 96, TPDFEMFParseOptions(), ctNone);
    const ToolResult check = RunTool("qpdf --check " + Quote(pdf));
    EXPECT_EQ(check.Exit, 0) << check.Output;
    // -gray with -singlefile makes pdftoppm write exactly "page.pgm". Turning off both kinds of
    // antialiasing keeps every edge pixel either fully dark or fully light.
    const ToolResult r = RunTool("pdftoppm -r 96 -aa no -aaVector no -gray -singlefile " + Quote(pdf) + " "
                                 + Quote(Dir.File("page")));
    EXPECT_EQ(r.Exit, 0) << r.Output;
    return ReadPnm(Dir.File("page.pgm"));
}

// The grey value sits in the low byte; anything below mid-grey counts as drawn.
bool Dark(const TPnm &P, int X, int Y) { return (P.At(X, Y) & 0xFF) < 128; }

struct TBox {
    // Starts inverted so the first dark pixel sets all four edges. A page with no dark pixel keeps
    // INT_MAX and INT_MIN, which fails any EXPECT_NEAR below.
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
};

TBox DarkBox(const TPnm &P)
{
    TBox b;
    for (int y = 0; y < P.Height; ++y)
        for (int x = 0; x < P.Width; ++x)
            if (Dark(P, x, y)) {
                b.Left = std::min(b.Left, x), b.Right = std::max(b.Right, x);
                b.Top = std::min(b.Top, y), b.Bottom = std::max(b.Bottom, y);
            }
    return b;
}

// Logical coordinates of the mapping under test for device pixels: MM_TEXT
// takes them as they are; the anisotropic mapping has a window of 5 units a
// pixel with its origin at (100, 100).
struct TMapping {
    bool Aniso;
    // Window extent 1000 over viewport extent 200 gives 5 logical units a pixel, and the window
    // origin adds 100: device 20 becomes 20 * 5 + 100 = 200.
    std::int32_t L(int Device) const { return Aniso ? Device * 5 + 100 : Device; }
    // Widths and pen sizes are lengths, so they scale by 5 but take no origin.
    std::int32_t W(int Device) const { return Aniso ? Device * 5 : Device; }
    void Apply(EmfBuilder &B) const
    {
        if (!Aniso)
            return;
        // The map mode record comes first because GDI ignores window and viewport extents outside
        // the isotropic and anisotropic modes.
        B.Add(R_SETMAPMODE, {8});
        B.Add(R_SETWINDOWEXTEX, {1000, 1000});
        B.Add(R_SETVIEWPORTEXTEX, {200, 200});
        B.Add(R_SETWINDOWORGEX, {100, 100});
        B.Add(R_SETVIEWPORTORGEX, {0, 0});
    }
};

} // namespace

TEST(PDFEMF, HeaderAndEndOnlyWriteLineCapAndJoin)
{
    EmfBuilder b;
    // A metafile with only a header and an end record still writes the line cap and join.
    EXPECT_EQ(Convert(b), (std::vector<std::string>{"2 J", "2 j"}));
    // clipped to the frame (hundredths of a millimetre at 96 dpi) without a "q" of its own
    TPDFEMFParseOptions framed;
    framed.UseFrame = true;
    EmfBuilder page;
    page.Page(100, 100);
    page.Frame[0] = page.Frame[1] = 254;
    // A frame of 254 hundredths of a millimetre is 0.1 inch, 9.6 pixels at 96 dpi. It appears here
    // as 10 pixels, 7.5 pt, and 75 pt of page height minus 7.5 gives the top at 67.5.
    EXPECT_EQ(Convert(page, framed), (std::vector<std::string>{"2 J", "2 j", "n", "7.5 67.5 66.75 -66.75 re", "W", "n"}));
    const TMetafile mf(Bytes(b));
    TPDFEngine e;
    TPDFFonts fonts(&e);
    TPDFForm form(&e, &fonts);
    TPDFEMFParseOptions o;
    // No image list is passed, since this parser is only asked for its size and never runs.
    TEMWParser p(&form, &o, nullptr, 96, nullptr);
    p.LoadMetaFile(mf);
    EXPECT_EQ(p.GetMax().cx, 1);
    EXPECT_EQ(p.GetMax().cy, 1);
    // bounds at the end of the integers stay representable
    b.Bounds[2] = INT_MAX;
    b.Bounds[3] = INT_MIN;
    const TMetafile wide(Bytes(b));
    // The same parser loads a second metafile, and GetMax then reports the new bounds.
    p.LoadMetaFile(wide);
    EXPECT_EQ(p.GetMax().cx, INT_MAX);
    EXPECT_EQ(p.GetMax().cy, INT_MIN + 1);
}

// Shapes land where GDI puts their pixels (within one pixel), with the page
// mapped one to one and through an anisotropic window and viewport.
TEST(PDFEMF, ShapesLieWhereGdiDrawsThem)
{
    struct TCase {
        const char *Name;
        std::function<void(EmfBuilder &, const TMapping &)> Draw;
        TBox Expected; // GDI's pixels, both edges included
    };
    // GDI leaves out the right and bottom edge of a rectangle or ellipse, so 20..120 fills pixels
    // 20..119.
    const TCase cases[] = {
        {"rectangle",
         [](EmfBuilder &b, const TMapping &m) {
             b.Add(R_SELECTOBJECT, {Stock(4)});
             b.Add(R_RECTANGLE, {m.L(20), m.L(20), m.L(120), m.L(80)});
         },
         {20, 20, 119, 79}},
        {"ellipse",
         [](EmfBuilder &b, const TMapping &m) {
             b.Add(R_SELECTOBJECT, {Stock(4)});
             b.Add(R_ELLIPSE, {m.L(30), m.L(10), m.L(170), m.L(90)});
         },
         {30, 10, 169, 89}},
        {"pie, the upper right quarter",
         [](EmfBuilder &b, const TMapping &m) {
             b.Add(R_SELECTOBJECT, {Stock(4)});
             // The radials run from (180, 100) to (100, 20) counterclockwise around a circle
             // centred at (100, 100), so only the upper right quarter is filled: x 100..179, y
             // 20..100.
             b.Add(R_PIE, {m.L(20), m.L(20), m.L(180), m.L(180), m.L(180), m.L(100), m.L(100), m.L(20)});
         },
         {100, 20, 179, 100}},
        {"polyline",
         [](EmfBuilder &b, const TMapping &m) {
             // Four zeros for the bounds rectangle, then the point count. The polyline's last
             // point is not drawn, so the bottom is 89, while x reaches 150 because the corner at
             // 150 is the start of the second segment.
             b.Add(R_POLYLINE, EmfBytes{0, 0, 0, 0, 3}.Words({m.L(10), m.L(10), m.L(150), m.L(10), m.L(150), m.L(90)}));
         },
         {10, 10, 150, 89}},
        {"five-pixel pen",
         [](EmfBuilder &b, const TMapping &m) {
             // Handle, style (solid), width as x and y, colour. With round ends and a 5-pixel
             // width the line at y 50 covers 48..52, and each end extends 2 pixels past 20 and
             // 180.
             b.Add(R_CREATEPEN, {1, 0, m.W(5), 0, 0});
             b.Add(R_SELECTOBJECT, {1});
             b.Add(R_MOVETOEX, {m.L(20), m.L(50)});
             b.Add(R_LINETO, {m.L(180), m.L(50)});
         },
         {18, 48, 182, 52}},
    };
    TempDir dir;
    // Each shape runs once with logical equal to device coordinates and once through the window of
    // 5 units a pixel, so both must land on the same pixels.
    for (bool aniso : {false, true}) {
        const TMapping m{aniso};
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (aniso ? " (MM_ANISOTROPIC)" : " (MM_TEXT)"));
            EmfBuilder b;
            b.Page(200, 200);
            // Two handle slots make index 1 valid for the created pen.
            b.Handles = 2;
            m.Apply(b);
            c.Draw(b, m);
            const TPnm page = Render(dir, b);
            // Page(200, 200) at 96 dpi should render as exactly 200 by 200 pixels; DarkBox depends
            // on that.
            ASSERT_EQ(page.Width, 200);
            ASSERT_EQ(page.Height, 200);
            const TBox box = DarkBox(page);
            EXPECT_NEAR(box.Left, c.Expected.Left, 1);
            EXPECT_NEAR(box.Top, c.Expected.Top, 1);
            EXPECT_NEAR(box.Right, c.Expected.Right, 1);
            EXPECT_NEAR(box.Bottom, c.Expected.Bottom, 1);
        }
    }
}

TEST(PDFEMF, PenWidthFollowsTheMappingAndTheMirroredTransform)
{
    // Five pixels through the window, and a pen of 3 under a mirrored x scale of 2.
    EmfBuilder b;
    b.Page(200, 200);
    b.Handles = 3;
    TMapping{true}.Apply(b);
    // A width of 25 logical units through 5 units a pixel is 5 pixels, which is 3.75 pt.
    b.Add(R_CREATEPEN, {1, 0, 25, 0, 0});
    b.Add(R_SELECTOBJECT, {1});
    // Map mode 1 returns to one unit a pixel, so the second pen is scaled only by the world
    // transform.
    b.Add(R_SETMAPMODE, {1});
    b.Add(R_SETWORLDTRANSFORM, EmfBytes().F32(-2).F32(0).F32(0).F32(2).F32(0).F32(0));
    // Style 1 with width 3, under an x scale of -2: the size is taken as 3 * 2 = 6 pixels, 4.5 pt,
    // and the mirroring sign does not make it negative.
    b.Add(R_CREATEPEN, {2, 1, 3, 0, 0});
    b.Add(R_SELECTOBJECT, {2});
    const std::string s = Joined(Convert(b));
    // 96 dpi device pixels are 0.75 pt; the wide dashed pen is solid.
    EXPECT_NE(s.find("3.75 w\n"), std::string::npos) << s;
    EXPECT_NE(s.find("4.5 w\n"), std::string::npos) << s;
    EXPECT_EQ(s.find(" d\n"), std::string::npos) << s;
}

// Two squares in one record: under ALTERNATE the inner one is a hole, under
// WINDING (both drawn the same way round) it is filled.
TEST(PDFEMF, PolyPolygonRingFollowsTheFillMode)
{
    struct TCase {
        int FillMode;
        bool Small;
        bool CentreDark;
    };
    // Fill mode 1 is ALTERNATE and 2 is WINDING. Each mode runs with 32-bit and then 16-bit
    // points.
    const TCase cases[] = {{1, false, false}, {2, false, true}, {1, true, false}, {2, true, true}};
    TempDir dir;
    for (const TCase &c : cases) {
        SCOPED_TRACE("fill mode " + std::to_string(c.FillMode) + (c.Small ? ", 16-bit" : ""));
        EmfBuilder b;
        b.Page(200, 200);
        b.Add(R_SETPOLYFILLMODE, {c.FillMode});
        b.Add(R_SELECTOBJECT, {Stock(4)});
        b.Add(R_SELECTOBJECT, {Stock(8)});
        const int pts[] = {20, 20, 180, 20, 180, 180, 20, 180, 60, 60, 140, 60, 140, 140, 60, 140};
        // Bounds, polygon count 2, total point count 8, then the point count of each polygon, 4
        // and 4.
        EmfBytes body{0, 0, 0, 0, 2, 8, 4, 4};
        for (int v : pts)
            c.Small ? body.I16(std::int16_t(v)) : body.I32(v);
        b.Add(c.Small ? R_POLYPOLYGON16 : R_POLYPOLYGON, body);
        const TPnm page = Render(dir, b);
        // (40, 40) lies between the two squares, (100, 100) inside the inner one, and (10, 10)
        // outside both.
        EXPECT_TRUE(Dark(page, 40, 40));
        EXPECT_EQ(Dark(page, 100, 100), c.CentreDark);
        EXPECT_FALSE(Dark(page, 10, 10));
    }
}

// A pen and a brush selected inside a bracket: their operators come before
// the path, and from the path's first "m" to its painting operator only
// path operators follow.
TEST(PDFEMF, PathBracketHoldsOnlyPathOperators)
{
    EmfBuilder b;
    b.Page(200, 200);
    b.Handles = 3;
    b.Add(R_BEGINPATH);
    b.Add(R_MOVETOEX, {20, 20});
    b.Add(R_LINETO, {180, 20});
    // The pen colour is a COLORREF with red in the low byte, so 0x0000FF is pure red ("1 0 0 RG"),
    // and 0x00FF00 for the brush is green. A width of 4 pixels is 3 pt.
    b.Add(R_CREATEPEN, {1, 0, 4, 0, 0x0000FF});
    b.Add(R_SELECTOBJECT, {1});
    b.Add(R_CREATEBRUSHINDIRECT, {2, 0, 0x00FF00, 0});
    b.Add(R_SELECTOBJECT, {2});
    b.Add(R_LINETO, {180, 180});
    // The bezier's first point repeats the end of the previous line, (180, 180), from which the
    // curve continues.
    b.Add(R_POLYBEZIER, {0, 0, 0, 0, 4, 180, 180, 120, 190, 60, 190, 20, 180});
    b.Add(R_CLOSEFIGURE);
    b.Add(R_ENDPATH);
    b.Add(R_STROKEANDFILLPATH, {0, 0, 0, 0});
    const std::vector<std::string> lines = Convert(b);
    const std::string all = Joined(lines);
    std::size_t first = 0;
    // Skips the state lines written before the path; the first "m" marks where the path starts.
    while (first < lines.size() && Op(lines[first]) != "m")
        ++first;
    ASSERT_LT(first, lines.size()) << all;
    std::size_t i = first;
    // Everything up to the first painting operator must build the path. Any colour or width
    // written between would break the path in the output.
    for (; i < lines.size(); ++i) {
        const std::string op = Op(lines[i]);
        if (op == "B" || op == "B*" || op == "f" || op == "f*" || op == "S")
            break;
        EXPECT_TRUE(op == "m" || op == "l" || op == "c" || op == "h" || op == "re") << lines[i] << "\n" << all;
    }
    ASSERT_LT(i, lines.size()) << all;
    // "B*" because the default fill mode is ALTERNATE and both a pen and a brush are selected.
    EXPECT_EQ(Op(lines[i]), "B*");
    const std::string before = Joined({lines.begin(), lines.begin() + std::ptrdiff_t(first)});
    EXPECT_NE(before.find("1 0 0 RG"), std::string::npos) << all;
    EXPECT_NE(before.find("0 1 0 rg"), std::string::npos) << all;
    EXPECT_NE(before.find("3 w"), std::string::npos) << all;

    TempDir dir;
    const TPnm page = Render(dir, b);
    // Any pixel in the middle that is not pure white shows the path was filled as well as stroked.
    EXPECT_NE(page.At(100, 60) & 0xFF, 0xFFu); // filled
}

// "Q" takes back colours and width; they are written again before their next use.
TEST(PDFEMF, ClosingAClipWritesPenAndFillAgain)
{
    EmfBuilder b;
    b.Page(200, 200);
    b.Handles = 3;
    b.Add(R_SAVEDC);
    b.Add(R_INTERSECTCLIPRECT, {10, 10, 100, 100});
    b.Add(R_CREATEPEN, {1, 0, 2, 0, 0x0000FF});
    b.Add(R_SELECTOBJECT, {1});
    b.Add(R_CREATEBRUSHINDIRECT, {2, 0, 0x00FF00, 0});
    b.Add(R_SELECTOBJECT, {2});
    // Restoring the saved state ends the clip with "Q", which also discards the red pen and green
    // brush selected inside.
    b.Add(R_RESTOREDC, {-1});
    b.Add(R_RECTANGLE, {20, 20, 60, 60});
    const std::vector<std::string> lines = Convert(b);
    const std::string all = Joined(lines);
    // The last "Q" is the one from the restore; only what follows it matters.
    const std::size_t q = all.rfind("Q\n");
    ASSERT_NE(q, std::string::npos) << all;
    const std::string after = all.substr(q);
    // back to the context's own black pen of one pixel and white brush
    const std::size_t re = after.find(" re\n");
    ASSERT_NE(re, std::string::npos) << all;
    const std::string state = after.substr(0, re);
    EXPECT_NE(state.find("0 0 0 RG"), std::string::npos) << all;
    EXPECT_NE(state.find("1 1 1 rg"), std::string::npos) << all;
    // A one-pixel pen is 0.75 pt at 96 dpi.
    EXPECT_NE(state.find("0.75 w"), std::string::npos) << all;
}

// Damaged records: the bad record is skipped, the records after it are
// drawn; nothing crashes or hangs (the sanitizer build runs these).
TEST(PDFEMF, DamagedRecordsAreSkipped)
{
    struct TCase {
        const char *Name;
        std::function<void(EmfBuilder &)> Add;
    };
    // In every case the extra records come before the same rectangle, and that rectangle must
    // still be the last thing drawn.
    const TCase cases[] = {
        {"point count past the record", [](EmfBuilder &b) { b.Add(R_POLYLINE, {0, 0, 0, 0, 1000, 1, 1, 5, 5}); }},
        {"point count overflowing", [](EmfBuilder &b) { b.Add(R_POLYGON, {0, 0, 0, 0, -1, 1, 1}); }},
        {"figure counts above the points",
         [](EmfBuilder &b) { b.Add(R_POLYPOLYGON, {0, 0, 0, 0, 2, 3, 3, 3, 0, 0, 5, 0, 5, 5}); }},
        {"figure count past the record", [](EmfBuilder &b) { b.Add(R_POLYPOLYLINE, {0, 0, 0, 0, 0x40000000, 2}); }},
        {"point types past the record",
         [](EmfBuilder &b) { b.Add(R_POLYDRAW, {0, 0, 0, 0, 2, 1, 1, 9, 9}); }},
        {"region rectangles past the record",
         [](EmfBuilder &b) { b.Add(R_EXTSELECTCLIPRGN, {48, 5, 32, 1, 1000, 16000, 0, 0, 9, 9, 0, 0, 9, 9}); }},
        {"region size past the record", [](EmfBuilder &b) { b.Add(R_EXTSELECTCLIPRGN, {0x7FFFFFF0, 5, 32, 1, 0}); }},
        {"region of the fill past the record",
         [](EmfBuilder &b) { b.Add(R_FILLRGN, {0, 0, 0, 0, 48, 1, 32, 1, 5, 0, 0, 0, 0, 0}); }},
        {"short font", [](EmfBuilder &b) {
             b.Add(R_EXTCREATEFONTINDIRECTW, {1, -16, 0});
             b.Add(R_SELECTOBJECT, {1});
         }},
        {"object indexes outside the table", [](EmfBuilder &b) {
             // Handles is 2, so 70000 lies outside the table. Index 1 is inside it but was never
             // created, and Stock(0x7FFFFFFF) sets every bit of the stock index.
             b.Add(R_CREATEPEN, {70000, 0, 1, 0, 0});
             b.Add(R_SELECTOBJECT, {70000});
             b.Add(R_SELECTOBJECT, {1});
             b.Add(R_SELECTOBJECT, {Stock(0x7FFFFFFF)});
         }},
        {"record too short for its fields", [](EmfBuilder &b) { b.Add(R_RECTANGLE, {1}); }},
        {"empty window extent", [](EmfBuilder &b) {
             b.Add(R_SETMAPMODE, {8});
             // Window extents of zero would divide by zero. Map mode 1 is set again afterwards so
             // the final rectangle is in plain pixels.
             b.Add(R_SETWINDOWEXTEX, {0, 0});
             b.Add(R_RECTANGLE, {1, 1, 5, 5});
             b.Add(R_SETMAPMODE, {1});
         }},
        {"endless arc", [](EmfBuilder &b) {
             // A radius of 1e30 and then an infinite sweep; neither may draw forever or produce
             // non-finite numbers.
             b.Add(R_ANGLEARC, EmfBytes{10, 10, 5}.F32(1e30f).F32(359.0f));
             b.Add(R_ANGLEARC, EmfBytes{10, 10, 5}.F32(0).F32(std::numeric_limits<float>::infinity()));
         }},
        {"huge coordinates", [](EmfBuilder &b) {
             b.Add(R_SETWORLDTRANSFORM, EmfBytes().F32(3e38f).F32(0).F32(0).F32(3e38f).F32(0).F32(0));
             b.Add(R_RECTANGLE, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
             b.Add(44, {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX});
             // The transform goes back to identity so the checked rectangle is unaffected.
             b.Add(R_SETWORLDTRANSFORM, EmfBytes().F32(1).F32(0).F32(0).F32(1).F32(0).F32(0));
         }},
        {"path painted without a bracket", [](EmfBuilder &b) { b.Add(R_STROKEANDFILLPATH, {0, 0, 0, 0}); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder b;
        b.Page(100, 100);
        b.Handles = 2;
        c.Add(b);
        // At 96 dpi, 40 pixels is 30 pt, and 75 pt of page height minus 30 puts the top at 45. The
        // 20-pixel side gives 15 and -15, drawn down from the top.
        b.Add(R_RECTANGLE, {40, 40, 60, 60});
        const std::vector<std::string> lines = Convert(b);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "30 45 15 -15 re") << Joined(lines);
        EXPECT_EQ(lines.back(), "B") << Joined(lines);
    }
}

TEST(PDFEMF, DamagedFilesEndTheWalkWithoutHarm)
{
    // Record sizes of 0, 6 and past the end stop the walk; what came before is drawn.
    for (std::uint32_t size : {0u, 6u, 4000u}) {
        SCOPED_TRACE(size);
        EmfBuilder b;
        b.Page(100, 100);
        b.Add(R_RECTANGLE, {40, 40, 60, 60});
        b.AddSized(R_RECTANGLE, size, EmfBytes{1, 1, 5, 5});
        b.Add(R_ELLIPSE, {1, 1, 5, 5});
        const std::string s = Joined(Convert(b));
        EXPECT_NE(s.find("30 45 15 -15 re\nB\n"), std::string::npos) << s;
        // An ellipse is written as bezier curves, so no " c" line shows the walk stopped before
        // it.
        EXPECT_EQ(s.find(" c\n"), std::string::npos) << s;
    }
    // A header cut short is no metafile.
    EmfBuilder b;
    std::vector<std::uint8_t> d = b.Build();
    // Cutting the bytes to 60 leaves only part of the header, and constructing the metafile throws
    // before any conversion.
    d.resize(60);
    SaveSeedFile("emf_convert", d);
    EXPECT_THROW(TMetafile{d}, EMetafileError);

    // 100,000 saved states: the context keeps 1024, the run stays quick and
    // the records after them are drawn.
    EmfBuilder deep;
    deep.Page(100, 100);
    // Each save record would add a saved state. The timing bound and the final rectangle check
    // that the 1024-state limit keeps the run short and the state stack usable.
    for (int i = 0; i < 100000; ++i)
        deep.Add(R_SAVEDC);
    deep.Add(R_INTERSECTCLIPRECT, {0, 0, 90, 90});
    deep.Add(R_RESTOREDC, {-1});
    deep.Add(R_RECTANGLE, {40, 40, 60, 60});
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> lines = Convert(deep);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The restore must still undo the clip, so the rectangle is drawn with the same coordinates as
    // in the undamaged case.
    EXPECT_EQ(lines[lines.size() - 2], "30 45 15 -15 re") << Joined(lines);
}

// Mapping, transform and saved-state records against the same drawing given
// in plain device pixels.
TEST(PDFEMF, MappingAndStateRecordsMatchPlainDrawing)
{
    struct TCase {
        const char *Name;
        std::function<void(EmfBuilder &)> Variant, Plain;
    };
    const TCase cases[] = {
        {"isotropic viewport shrinks to the smaller scale",
         [](EmfBuilder &b) {
             // Map mode 7 is isotropic. The window of 1000 against a viewport of 200 by 100 gives
             // scales of 0.2 and 0.1, and both axes take 0.1: 100..500 by 100..900 becomes 10..50
             // by 10..90.
             b.Add(R_SETMAPMODE, {7});
             b.Add(R_SETWINDOWEXTEX, {1000, 1000});
             b.Add(R_SETVIEWPORTEXTEX, {200, 100});
             b.Add(R_RECTANGLE, {100, 100, 500, 900});
         },
         [](EmfBuilder &b) { b.Add(R_RECTANGLE, {10, 10, 50, 90}); }},
        {"the last window scaling holds",
         [](EmfBuilder &b) {
             // The plain drawing is the variant divided by 4 (80..240 to 20..60). So the second
             // scaling replaces the first instead of combining with it to 8, which would give
             // 10..30.
             b.Add(32, {2, 1, 2, 1});
             b.Add(32, {4, 1, 4, 1});
             b.Add(R_RECTANGLE, {80, 80, 240, 240});
         },
         [](EmfBuilder &b) { b.Add(R_RECTANGLE, {20, 20, 60, 60}); }},
        {"world transform scale and offset",
         [](EmfBuilder &b) {
             // Scale 2 with offset 10: 5 becomes 20 and 20 becomes 50.
             b.Add(R_SETWORLDTRANSFORM, EmfBytes().F32(2).F32(0).F32(0).F32(2).F32(10).F32(10));
             b.Add(R_RECTANGLE, {5, 5, 20, 20});
         },
         [](EmfBuilder &b) { b.Add(R_RECTANGLE, {20, 20, 50, 50}); }},
        {"rounded corners are a size, not moved by the window origin",
         [](EmfBuilder &b) {
             b.Add(R_SETWINDOWORGEX, {100, 100});
             // The window origin shifts the corners from 110..150 to 10..50, while the corner size
             // 20 stays as it is.
             b.Add(44, {110, 110, 150, 150, 20, 20});
         },
         [](EmfBuilder &b) { b.Add(44, {10, 10, 50, 50, 20, 20}); }},
        {"clockwise arc runs from its end",
         [](EmfBuilder &b) {
             b.Add(57, {2});
             // With the direction set to 2 the arc runs clockwise. Swapping its start and end
             // points gives the same arc counterclockwise, which is what the plain drawing uses.
             b.Add(45, {10, 10, 90, 90, 90, 50, 50, 10});
         },
         [](EmfBuilder &b) { b.Add(45, {10, 10, 90, 90, 50, 10, 90, 50}); }},
        {"restored arc direction",
         [](EmfBuilder &b) {
             b.Add(R_SAVEDC);
             b.Add(57, {2});
             b.Add(R_RESTOREDC, {-1});
             b.Add(45, {10, 10, 90, 90, 90, 50, 50, 10});
         },
         [](EmfBuilder &b) {
             // The plain side has the same save and restore so that both outputs hold the same "q"
             // and "Q" lines.
             b.Add(R_SAVEDC);
             b.Add(R_RESTOREDC, {-1});
             b.Add(45, {10, 10, 90, 90, 90, 50, 50, 10});
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder variant, plain;
        variant.Page(100, 100);
        plain.Page(100, 100);
        c.Variant(variant);
        c.Plain(plain);
        // The whole content must match text for text, not just look alike.
        EXPECT_EQ(Joined(Convert(variant)), Joined(Convert(plain)));
    }
}

// A stock pen after a null or dashed pen draws solid lines again.
TEST(PDFEMF, StockPenAfterNullPenStrokes)
{
    EmfBuilder b;
    b.Page(100, 100);
    b.Handles = 2;
    // Style 1 is dashed, and the null pen selected next draws nothing, so the stock black pen must
    // set both the dash and the width again.
    b.Add(R_CREATEPEN, {1, 1, 1, 0, 0});
    b.Add(R_SELECTOBJECT, {1});
    b.Add(R_SELECTOBJECT, {Stock(8)});
    b.Add(R_SELECTOBJECT, {Stock(7)});
    b.Add(R_MOVETOEX, {10, 10});
    b.Add(R_LINETO, {90, 10});
    const std::vector<std::string> lines = Convert(b);
    const std::string all = Joined(lines);
    EXPECT_EQ(lines.back(), "S") << all;
    EXPECT_NE(all.find("[] 0 d\n"), std::string::npos) << all;
    // The width comes right before the "m", "l" and "S" of the line.
    EXPECT_EQ(lines[lines.size() - 4], "0.75 w") << all;
}

// A white brush selected first fills white, although the context's own
// brush was white before (the report pages draw their paper that way).
TEST(PDFEMF, FirstWhiteBrushIsWrittenAsFill)
{
    EmfBuilder b;
    b.Page(100, 100);
    b.Handles = 2;
    b.Add(R_CREATEBRUSHINDIRECT, {1, 0, 0xFFFFFF, 0});
    b.Add(R_SELECTOBJECT, {1});
    b.Add(R_SELECTOBJECT, {Stock(8)});
    b.Add(R_RECTANGLE, {0, 0, 100, 100});
    const std::vector<std::string> lines = Convert(b);
    const std::string all = Joined(lines);
    // If no "re" were written, rect would be npos and still compare greater; the ASSERT only
    // guards the fill line.
    const std::size_t fill = all.find("1 1 1 rg\n"), rect = all.find(" re\n");
    ASSERT_NE(fill, std::string::npos) << all;
    EXPECT_LT(fill, rect) << all;
}

// Colours given as indexes of the system's default palette take its entries.
TEST(PDFEMF, PaletteIndexesTakeTheDefaultPalette)
{
    EmfBuilder b;
    b.Page(100, 100);
    b.Handles = 3;
    // The top byte 1 marks the low bits as a palette index rather than RGB values.
    b.Add(R_CREATEBRUSHINDIRECT, {1, 0, std::int32_t(0x0100000D), 0}); // red
    b.Add(R_SELECTOBJECT, {1});
    b.Add(R_CREATEPEN, {2, 0, 1, 0, std::int32_t(0x01000010)}); // blue
    b.Add(R_SELECTOBJECT, {2});
    b.Add(R_RECTANGLE, {10, 10, 50, 50});
    const std::string all = Joined(Convert(b));
    EXPECT_NE(all.find("\n1 0 0 rg\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\n0 0 1 RG\n"), std::string::npos) << all;
}

// A metafile of an independent producer: gnuplot's plot in an anisotropic
// mapping, with created pens, moves and lines.
TEST(PDFEMF, GnuplotMetafileConverts)
{
    // The test needs gnuplot on the machine and is skipped without it.
    if (RunTool("gnuplot --version").Exit != 0)
        GTEST_SKIP() << "gnuplot missing (scripts/setup installs gnuplot-nox)";
    TempDir dir;
    WriteFile(dir.File("plot.gp"), "set terminal emf size 400,300\nset output '" + dir.File("plot.emf")
                                       + "'\nunset key\nunset tics\nplot sin(x) lw 3 lc rgb '#ff0000'\n");
    const ToolResult plot = RunTool("gnuplot " + Quote(dir.File("plot.gp")));
    ASSERT_EQ(plot.Exit, 0) << plot.Output;
    const std::string data = ReadFile(dir.File("plot.emf"));
    const TMetafile mf(std::vector<std::uint8_t>(data.begin(), data.end()));
    SaveSeedFile("emf_convert", mf.Data());
    const std::string pdf = dir.File("plot.pdf");
    WriteEmfAsPdf(mf, pdf, 96, TPDFEMFParseOptions());
    const ToolResult check = RunTool("qpdf --check " + Quote(pdf));
    EXPECT_EQ(check.Exit, 0) << check.Output;
    // Without -gray, pdftoppm writes a colour "p.ppm" that keeps the curve's red separate.
    ASSERT_EQ(RunTool("pdftoppm -r 96 -aa no -aaVector no -singlefile " + Quote(pdf) + " " + Quote(dir.File("p"))).Exit,
              0);
    const TPnm page = ReadPnm(dir.File("p.ppm"));
    // its millimetres are whole numbers: the resolution is near 96 dpi, not exactly
    EXPECT_NEAR(page.Width, 400, 6);
    EXPECT_NEAR(page.Height, 300, 6);
    // the red curve crosses the whole plot, the black border frames it
    int red = 0, black = 0;
    for (int y = 0; y < page.Height; ++y)
        for (int x = 0; x < page.Width; ++x) {
            const auto c = page.At(x, y);
            // The low byte is red, as in Dark, then green and blue. Strong red with little green
            // and blue counts as the curve.
            red += (c & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && ((c >> 16) & 0xFF) < 60;
            black += (c & 0xFFFFFF) == 0;
        }
    EXPECT_GT(red, 1000);
    EXPECT_GT(black, 800);
}

// The operators of single records and short sequences (after "2 J", "2 j").
TEST(PDFEMF, RecordOperatorSequences)
{
    struct TCase {
        const char *Name;
        std::function<void(EmfBuilder &)> Add;
        std::vector<std::string> Ops;
    };
    // Each case lists only the operators, with the two leading lines skipped below.
    const TCase cases[] = {
        {"polygon, closed and painted by the fill mode",
         [](EmfBuilder &b) { b.Add(R_POLYGON, {0, 0, 0, 0, 3, 0, 0, 60, 0, 60, 60}); },
         {"n", "m", "l", "l", "h", "B*"}},
        {"polygon under WINDING with a null pen",
         [](EmfBuilder &b) {
             b.Add(R_SETPOLYFILLMODE, {2});
             b.Add(R_SELECTOBJECT, {Stock(8)});
             b.Add(R_POLYGON, {0, 0, 0, 0, 3, 0, 0, 60, 0, 60, 60});
         },
         {"n", "m", "l", "l", "h", "f"}},
        {"two figures in one bracket",
         [](EmfBuilder &b) {
             b.Add(R_BEGINPATH);
             b.Add(R_POLYGON, {0, 0, 0, 0, 3, 0, 0, 60, 0, 60, 60});
             b.Add(R_POLYLINE, {0, 0, 0, 0, 2, 5, 5, 50, 50});
             b.Add(R_ENDPATH);
             // The bracket holds both figures, and one record paints them together with "f*".
             b.Add(62, {0, 0, 0, 0});
         },
         {"n", "m", "m", "l", "l", "m", "l", "f*", "n"}},
        {"aborted bracket",
         [](EmfBuilder &b) {
             b.Add(R_BEGINPATH);
             b.Add(R_LINETO, {50, 50});
             // The bracket is abandoned, so the later paint record has no path and writes only
             // "n".
             b.Add(68);
             b.Add(62, {0, 0, 0, 0});
         },
         {"n", "n", "n"}},
        {"hollow rectangle with a null pen",
         [](EmfBuilder &b) {
             b.Add(R_SELECTOBJECT, {Stock(5)});
             b.Add(R_SELECTOBJECT, {Stock(8)});
             // The brush is hollow and the pen null, so the rectangle is built and then ended with
             // "n" without painting.
             b.Add(R_RECTANGLE, {10, 10, 50, 50});
         },
         {"rg", "re", "n"}},
        {"empty rectangle", [](EmfBuilder &b) { b.Add(R_RECTANGLE, {10, 10, 10, 50}); }, {"n"}},
        {"two clip rectangles in a row",
         [](EmfBuilder &b) {
             b.Add(R_INTERSECTCLIPRECT, {0, 0, 50, 50});
             b.Add(R_INTERSECTCLIPRECT, {10, 10, 40, 40});
         },
         {"q", "n", "re", "W", "n", "Q", "RG", "rg", "q", "n", "re", "W", "n"}},
        {"an empty region removes the clip",
         [](EmfBuilder &b) {
             b.Add(R_INTERSECTCLIPRECT, {0, 0, 50, 50});
             // A region of no data in mode 5 replaces the clip with nothing, leaving only the "Q"
             // and the restored colours.
             b.Add(R_EXTSELECTCLIPRGN, {0, 5});
         },
         {"q", "n", "re", "W", "n", "Q", "RG", "rg"}},
        {"clip path under ALTERNATE",
         [](EmfBuilder &b) {
             b.Add(R_BEGINPATH);
             b.Add(R_RECTANGLE, {10, 10, 50, 50});
             b.Add(R_ENDPATH);
             b.Add(67, {5});
         },
         {"n", "q", "m", "re", "W*", "n"}},
        {"pixel in the pen's colour",
         [](EmfBuilder &b) {
             b.Add(R_SELECTOBJECT, {Stock(7)});
             // The pixel is written as a short stroked line. In the pen's colour no extra colour
             // operator is needed.
             b.Add(15, {20, 20, 0});
         },
         {"G", "w", "n", "m", "l", "S"}},
        {"pixel in another colour",
         [](EmfBuilder &b) {
             b.Add(R_SELECTOBJECT, {Stock(7)});
             b.Add(15, {20, 20, 0xFF});
         },
         {"G", "w", "n", "RG", "m", "l", "S", "RG"}},
        {"polydraw closing its figure with a line",
         [](EmfBuilder &b) {
             // Point type 6 moves, 2 draws a line, and 3 draws a line and closes the figure. The
             // next line therefore starts a new "m" from the figure's start.
             b.Add(R_POLYDRAW, EmfBytes{0, 0, 0, 0, 3, 10, 10, 50, 10, 50, 50}.U8(6).U8(2).U8(3));
             b.Add(R_LINETO, {90, 90});
         },
         {"n", "m", "m", "l", "l", "l", "S", "m", "l", "S"}},
        {"angle arc of more than a turn",
         [](EmfBuilder &b) { b.Add(R_ANGLEARC, EmfBytes{50, 50, 20}.F32(0).F32(400)); },
         {"m", "l", "m", "c", "c", "c", "c", "S"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EmfBuilder b;
        b.Page(100, 100);
        c.Add(b);
        const std::vector<std::string> lines = Convert(b);
        std::vector<std::string> ops;
        // Index 0 and 1 hold "2 J" and "2 j".
        for (std::size_t i = 2; i < lines.size(); ++i)
            ops.push_back(Op(lines[i]));
        EXPECT_EQ(ops, c.Ops) << Joined(lines);
    }
    // After the figure closed by the polydraw the current position is its start.
    EmfBuilder b;
    b.Page(100, 100);
    b.Add(R_POLYDRAW, EmfBytes{0, 0, 0, 0, 3, 10, 10, 50, 10, 50, 50}.U8(6).U8(2).U8(3));
    b.Add(R_LINETO, {90, 90});
    const std::vector<std::string> lines = Convert(b);
    // Point (10, 10) is 7.5 pt from the left, and 75 - 7.5 = 67.5 from the bottom. The closing
    // line type returns the position to the figure's start, not to (50, 50).
    EXPECT_EQ(lines[lines.size() - 3], "7.5 67.5 m");
}
