// Bitmap records of metafiles converted into PDF pages, checked with the
// poppler tools: the image kinds the page holds and the pixels it shows.
#include "PdfTestUtil.h"

#include "common/EmfBuilder.h"
#include "common/SeedFile.h"
#include "pdf/PDFCanvas.h"
#include "pdf/PDFEMF.h"
#include "pdf/PDFImage.h"
#include "platform/gdi/Dib.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Record types of the records the tests build; EmfBuilder's Add takes one of these with the record
// body.
constexpr std::uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr std::uint32_t EMR_SELECTOBJECT = 37;
constexpr std::uint32_t EMR_SETWORLDTRANSFORM = 35;
constexpr std::uint32_t EMR_SETSTRETCHBLTMODE = 21;
constexpr std::uint32_t EMR_SETTEXTCOLOR = 24;
constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
constexpr std::uint32_t EMR_BITBLT = 76;
constexpr std::uint32_t EMR_STRETCHBLT = 77;
constexpr std::uint32_t EMR_MASKBLT = 78;
constexpr std::uint32_t EMR_SETDIBITSTODEVICE = 80;
constexpr std::uint32_t EMR_STRETCHDIBITS = 81;
constexpr std::uint32_t EMR_ALPHABLEND = 114;
constexpr std::uint32_t EMR_TRANSPARENTBLT = 116;

// Table and Rgb store a TPDFColorRef in the blue, green, red order of DIB colour tables, taking
// blue from bits 16..23.
constexpr TPDFColorRef Red = PDFRGB(255, 0, 0);
constexpr TPDFColorRef Green = PDFRGB(0, 255, 0);
constexpr TPDFColorRef Blue = PDFRGB(0, 0, 255);
constexpr TPDFColorRef White = PDFRGB(255, 255, 255);
constexpr TPDFColorRef Black = PDFRGB(0, 0, 0);

// ---- DIBs

struct Dib {
    // Info holds the bitmap header and any colour table, Bits the pixel data; either may be empty,
    // which Attach writes as offset 0.
    Bytes Info, Bits;
};

Bytes Header(int Width, int Height, int BitCount, std::uint32_t Compression = BI_RGB, std::uint32_t ClrUsed = 0)
{
    EmfBytes b;
    // A 40-byte BITMAPINFOHEADER: width, height, one plane, bit count and compression, then image
    // size 0, the two resolution fields, colours used and 0 important colours.
    b.U32(40).I32(Width).I32(Height).U16(1).U16(std::uint16_t(BitCount)).U32(Compression);
    b.U32(0).I32(3780).I32(3780).U32(ClrUsed).U32(0);
    return b.B;
}

Bytes Table(std::initializer_list<TPDFColorRef> Colors)
{
    Bytes t;
    for (TPDFColorRef c : Colors)
        t.insert(t.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0});
    return t;
}

Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A bottom-up 24-bit DIB of Colors (top row first).
Dib Rgb(int Width, int Height, const std::vector<TPDFColorRef> &Colors)
{
    Dib d{Header(Width, Height, 24), {}};
    // Rows are padded to multiples of four bytes: width 2 needs 6 bytes and gets (6 + 3) / 4 * 4 =
    // 8.
    const std::size_t stride = (std::size_t(Width) * 3 + 3) / 4 * 4;
    d.Bits.assign(stride * std::size_t(Height), 0);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const TPDFColorRef c = Colors[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
            // Row y of Colors goes to stored row Height - 1 - y, because with a positive height
            // the first stored row is the bottom one.
            std::uint8_t *p = d.Bits.data() + std::size_t(Height - 1 - y) * stride + std::size_t(x) * 3;
            p[0] = std::uint8_t(c >> 16), p[1] = std::uint8_t(c >> 8), p[2] = std::uint8_t(c);
        }
    return d;
}

// A one-bit 8 x 8 checker board, black and white.
Dib Checker()
{
    Dib d{Header(8, 8, 1) + Table({Black, White}), {}};
    for (int y = 0; y < 8; ++y)
        d.Bits.insert(d.Bits.end(), {std::uint8_t(y % 2 ? 0x55 : 0xAA), 0, 0, 0});
    return d;
}

// ---- records

struct Rect {
    std::int32_t L, T, R, B;
};

// Writes the rectangle as left, top, right, bottom; callers treat right and bottom as inclusive.
EmfBytes &Bounds(EmfBytes &b, Rect r) { return b.I32(r.L).I32(r.T).I32(r.R).I32(r.B); }

// The DIB behind the fixed fields; the four offset and size fields at FieldsAt.
EmfBytes &Attach(EmfBytes &b, std::uint32_t FieldsAt, const Dib &D)
{
    const std::uint32_t info = b.Offset();
    b.Bytes(D.Info).Pad4();
    const std::uint32_t bits = b.Offset();
    b.Bytes(D.Bits).Pad4();
    // Header and bits are appended behind the fixed fields, each padded to four bytes, and their
    // offsets and sizes are patched into the four fields; an empty part gets offset 0.
    b.Patch32(FieldsAt, D.Info.empty() ? 0 : info).Patch32(FieldsAt + 4, std::uint32_t(D.Info.size()));
    b.Patch32(FieldsAt + 8, D.Bits.empty() ? 0 : bits).Patch32(FieldsAt + 12, std::uint32_t(D.Bits.size()));
    return b;
}

EmfBytes StretchDIBits(Rect B, int XD, int YD, int WD, int HD, int XS, int YS, int WS, int HS, const Dib &D,
                       std::uint32_t Rop = SRCCOPY, std::uint32_t Usage = DIB_RGB_COLORS)
{
    EmfBytes b;
    // The four zero words are the placeholders Attach fills at 48, between the source size and the
    // usage.
    Bounds(b, B).Words({XD, YD, XS, YS, WS, HS, 0, 0, 0, 0}).U32(Usage).U32(Rop).I32(WD).I32(HD);
    return Attach(b, 48, D);
}

EmfBytes StretchDIBits(Rect B, const Dib &D, std::uint32_t Rop = SRCCOPY)
{
    // Bounds are inclusive, so {10, 10, 49, 49} is 40 x 40; the source size comes from the
    // header's width and height bytes, the height taken absolute since it may be negative.
    const int w = B.R - B.L + 1, h = B.B - B.T + 1;
    const std::int32_t dw = std::int32_t(D.Info[4] | D.Info[5] << 8), dh = std::abs(std::int32_t(D.Info[8] | D.Info[9] << 8));
    return StretchDIBits(B, B.L, B.T, w, h, 0, 0, dw, dh, D, Rop);
}

// BITBLT and its relatives: destination, operation (or blend function or
// transparent colour), source point; StretchBlt-like records add the source size.
EmfBytes Blit(std::uint32_t Type, Rect B, int XD, int YD, int WD, int HD, std::uint32_t Rop, const Dib &D,
              int WS = 0, int HS = 0)
{
    EmfBytes b;
    // The Rop field also carries the blend function of ALPHABLEND, as in the tests' 128 << 16 for
    // alpha 128, or the transparent colour of TRANSPARENTBLT.
    Bounds(b, B).Words({XD, YD, WD, HD}).U32(Rop).Words({0, 0});
    // An identity transform, background colour 0 and the usage follow, then the four DIB
    // placeholders that Attach fills at 84.
    b.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(DIB_RGB_COLORS).Words({0, 0, 0, 0});
    // BITBLT has no source size; every other type takes WS and HS.
    if (Type != EMR_BITBLT)
        b.I32(WS).I32(HS);
    if (Type == EMR_MASKBLT)
        b.Zeros(20);
    return Attach(b, 84, D);
}

EmfBytes SetDIBitsToDevice(Rect B, int XS, int YS, int W, int H, int StartScan, int Scans, const Dib &D)
{
    EmfBytes b;
    // The destination point is the bounds' top-left; StartScan and Scans choose which scan lines
    // of the DIB the record carries.
    Bounds(b, B).Words({B.L, B.T, XS, YS, W, H, 0, 0, 0, 0}).U32(DIB_RGB_COLORS).I32(StartScan).I32(Scans);
    return Attach(b, 48, D);
}

void SolidBrush(EmfBuilder &E, TPDFColorRef Color)
{
    E.Handles = 2;
    // Handles = 2 makes room for object 1; the brush is created as handle 1 in solid style with
    // the colour, then selected.
    E.Add(EMR_CREATEBRUSHINDIRECT, {1, 0, Color, 0});
    E.Add(EMR_SELECTOBJECT, {1});
}

// ---- conversion

struct Page {
    std::string Pdf;
    // Content joins the lines with newlines so tests can compare content as one text, or a prefix
    // of it.
    std::vector<std::string> Lines; // content lines of the conversion
    int Images = 0;
    std::string Content() const
    {
        std::string s;
        for (const auto &l : Lines)
            s += l + "\n";
        return s;
    }
};

// Converts a metafile onto a page of its size at 96 dpi (one metafile pixel
// a device unit) and writes the PDF.
Page Convert(const TempDir &Dir, const std::vector<std::uint8_t> &Emf, bool Jpeg = false)
{
    SaveSeedFile("emf_convert", Emf);
    Page out;
    out.Pdf = Dir.File("page.pdf");
    const TMetafile mf(Emf);
    // Bounds are inclusive, so bounds 0..63 give a 64-pixel page side.
    const int w = mf.Header().rclBounds.Right + 1, h = mf.Header().rclBounds.Bottom + 1;
    TPDFEngine e;
    TPDFFileStream f(out.Pdf);
    e.SetStream(&f);
    // At 96 dpi a metafile pixel is 0.75 point, as the page size w * 72 / 96 below uses: 64 pixels
    // give 48 points.
    e.FResolution = 96;
    e.InitSecurity(ssNone, {}, "", "", out.Pdf);
    e.SaveHeader(pdfver14);
    TPDFFonts fonts(&e);
    TPDFImages images(&e);
    TPDFForm form(&e, &fonts);
    form.SetWidth(w);
    form.SetHeight(h);
    TPDFEMFParseOptions options;
    options.ColorImagesAsJPEG = Jpeg;
    {
        // The parser lives in its own block, so it is gone before the form's content is read and
        // saved.
        TEMWParser parser(&form, &options, &images, 96, nullptr);
        parser.LoadMetaFile(mf);
        parser.Execute();
    }
    for (int i = 0; i < form.Content().GetCount(); ++i)
        out.Lines.push_back(form.Content().Get(i));
    out.Images = images.GetCount();
    form.Save();
    const int pages = e.GetNextID(), page = e.GetNextID(), content = e.GetNextID(), info = e.GetNextID();
    // The page paints the whole form as XObject Fm0, sized in points.
    WritePage(e, f, pages, page, content, w * 72 / 96, h * 72 / 96, "q /Fm0 Do Q\r\n",
              "/XObject <</Fm0 " + GetRef(form.GetID()) + ">>");
    fonts.Save();
    e.StartObj(info);
    e.CloseObj();
    FinishDocument(e, f, pages, info, ssNone);
    return out;
}

// The "enc" column of each image pdfimages lists.
std::vector<std::string> ImageEncodings(const std::string &Pdf)
{
    const ToolResult r = RunTool("pdfimages -list " + Quote(Pdf));
    EXPECT_EQ(r.Exit, 0) << r.Output;
    std::vector<std::string> out;
    std::istringstream in(r.Output);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // The counter skips the first two lines, the column titles and their underline.
        if (++n <= 2) // the column titles and their underline
            continue;
        std::istringstream cols(line);
        std::string c;
        // Stops at the ninth whitespace-separated column; a shorter line leaves its last column in
        // c.
        for (int i = 0; i < 9 && cols >> c; ++i) {
        }
        out.push_back(c);
    }
    return out;
}

TPnm Render(const TempDir &Dir, const std::string &Pdf)
{
    // Rendering at 96 dpi makes one rendered pixel one metafile pixel; -singlefile names the
    // output page.ppm.
    const ToolResult r =
        RunTool("pdftoppm -r 96 -aa no -aaVector no -singlefile " + Quote(Pdf) + " " + Quote(Dir.File("page")));
    EXPECT_EQ(r.Exit, 0) << r.Output;
    return ReadPnm(Dir.File("page.ppm"));
}

void ExpectQpdfCheck(const std::string &Pdf)
{
    const ToolResult r = RunTool("qpdf --check " + Quote(Pdf));
    EXPECT_EQ(r.Exit, 0) << r.Output;
}

std::string Hex(TPDFColorRef c)
{
    char buf[16];
    // Six hex digits in TPDFColorRef's own byte order, for readable failure messages.
    std::snprintf(buf, sizeof buf, "%06X", unsigned(c));
    return buf;
}

bool Near(TPDFColorRef a, TPDFColorRef b, int Tolerance)
{
    // Each of the three channels may differ by at most Tolerance; 0 demands an exact match.
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > Tolerance)
            return false;
    return true;
}

// ---- tests

TEST(EmfBitmaps, ImageKinds)
{
    const Dib rgb = Rgb(2, 2, {Red, Green, Blue, White});
    // A 16 x 8, three-component JPEG; the DIB wrapping it has bit count 0 and BI_JPEG compression.
    const Bytes jpeg = EncodeJpeg(16, 8, 3, false, false, [](std::size_t i, unsigned) { return JSAMPLE(i * 5); });
    const Dib jpegDib{Header(16, 8, 0, BI_JPEG), jpeg};
    // One-bit StretchDIBits becomes CCITT even with the JPEG option, one-bit BITBLT and
    // SetDIBitsToDevice become plain images, and 24-bit data becomes JPEG only with the option.
    struct Case {
        const char *Name;
        std::uint32_t Type;
        EmfBytes Record;
        bool JpegOption;
        std::string Encoding;
    } cases[] = {
        {"one-bit STRETCHDIBITS", EMR_STRETCHDIBITS, StretchDIBits({10, 10, 49, 49}, Checker()), false, "ccitt"},
        {"one-bit STRETCHDIBITS, JPEG option", EMR_STRETCHDIBITS, StretchDIBits({10, 10, 49, 49}, Checker()), true,
         "ccitt"},
        {"24-bit STRETCHDIBITS", EMR_STRETCHDIBITS, StretchDIBits({10, 10, 49, 49}, rgb), false, "image"},
        {"24-bit STRETCHDIBITS, JPEG option", EMR_STRETCHDIBITS, StretchDIBits({10, 10, 49, 49}, rgb), true, "jpeg"},
        {"one-bit BITBLT", EMR_BITBLT, Blit(EMR_BITBLT, {10, 10, 17, 17}, 10, 10, 8, 8, SRCCOPY, Checker()), false,
         "image"},
        {"one-bit SETDIBITSTODEVICE", EMR_SETDIBITSTODEVICE,
         SetDIBitsToDevice({10, 10, 17, 17}, 0, 0, 8, 8, 0, 8, Checker()), false, "image"},
        {"JPEG bits kept", EMR_STRETCHDIBITS, StretchDIBits({10, 10, 25, 17}, jpegDib), false, "jpeg"},
        {"JPEG bits part of the picture", EMR_STRETCHDIBITS,
         StretchDIBits({10, 10, 17, 17}, 10, 10, 8, 8, 0, 0, 8, 8, jpegDib), false, "image"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        EmfBuilder e;
        e.Page(64, 64);
        e.Add(c.Type, c.Record);
        const Page p = Convert(dir, e.Build(), c.JpegOption);
        // Every case must give exactly one image, with the expected encoding.
        EXPECT_EQ(ImageEncodings(p.Pdf), std::vector<std::string>{c.Encoding});
        ExpectQpdfCheck(p.Pdf);
    }
}

TEST(EmfBitmaps, PixelsWhereTheRecordsPutThem)
{
    // RLE8, 4 x 2: top row red, green, unset, blue; bottom row blue x 3, unset.
    const Dib rle{Header(4, 2, 8, BI_RLE8, 3) + Table({Red, Green, Blue}),
                  {3, 2, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 1, 2, 0, 1}};
    const Dib quad = Rgb(2, 2, {Red, Green, Blue, White});
    // A single black pixel, the source of the half-transparent ALPHABLEND below.
    const Dib black = Rgb(1, 1, {Black});
    // One bit, 2 x 2: black, white on top, white, black below; index 0 is white.
    const Dib invertedTable{Header(2, 2, 1) + Table({White, Black}), {0x40, 0, 0, 0, 0x80, 0, 0, 0}};
    // 20 x 20 in quadrants red, green / blue, black (tiny images do not
    // render pixel-exact).
    std::vector<TPDFColorRef> quadrants;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            quadrants.push_back(y < 10 ? (x < 10 ? Red : Green) : (x < 10 ? Blue : Black));
    // In the mirrored and stretched cases each of the 2 x 2 source pixels covers 20 x 10 device
    // pixels, so (15, 25) falls in the top-left one and (45, 35) in the bottom-right one.
    const Dib big = Rgb(20, 20, quadrants);
    struct Probe {
        int X, Y;
        TPDFColorRef Color;
    };
    struct Case {
        const char *Name;
        std::uint32_t Type;
        EmfBytes Record;
        std::vector<Probe> Probes;
        int Tolerance = 0;
        int StretchMode = 0; // EMR_SETSTRETCHBLTMODE first when set
    } cases[] = {
        {"RLE8 keeps its colours; gaps stay white", EMR_STRETCHDIBITS,
         StretchDIBits({8, 8, 47, 27}, 8, 8, 40, 20, 0, 0, 4, 2, rle),
         {{13, 13, Red}, {23, 13, Green}, {33, 13, White}, {43, 13, Blue}, {13, 23, Blue}, {33, 23, Blue},
          {43, 23, White}, {4, 4, White}, {52, 13, White}}},
        {"one bit with white first in the table (CCITT)", EMR_STRETCHDIBITS,
         StretchDIBits({10, 20, 49, 39}, 10, 20, 40, 20, 0, 0, 2, 2, invertedTable),
         {{15, 25, Black}, {45, 25, White}, {15, 35, White}, {45, 35, Black}, {8, 25, White}}},
        {"one bit, black first (CCITT)", EMR_STRETCHDIBITS,
         StretchDIBits({10, 20, 49, 39}, 10, 20, 40, 20, 0, 0, 8, 8, Checker()),
         {{12, 21, Black}, {17, 21, White}, {12, 24, White}, {47, 37, White}}},
        {"stretched 24 bit", EMR_STRETCHDIBITS, StretchDIBits({10, 20, 49, 39}, 10, 20, 40, 20, 0, 0, 2, 2, quad),
         {{15, 25, Red}, {45, 25, Green}, {15, 35, Blue}, {45, 35, White}, {8, 25, White}, {15, 42, White}}},
        {"mirrored by a negative destination width", EMR_STRETCHDIBITS,
         StretchDIBits({10, 20, 49, 39}, 10, 20, -40, 20, 0, 0, 2, 2, quad),
         {{15, 25, Green}, {45, 25, Red}, {15, 35, White}, {45, 35, Blue}},
         0,
         3},
        {"mirrored by a negative destination height", EMR_STRETCHDIBITS,
         StretchDIBits({10, 20, 49, 39}, 10, 20, 40, -20, 0, 0, 2, 2, quad),
         {{15, 25, Blue}, {45, 25, White}, {15, 35, Red}, {45, 35, Green}}},
        {"HALFTONE does not mirror", EMR_STRETCHDIBITS,
         StretchDIBits({10, 20, 49, 39}, 10, 20, -40, 20, 0, 0, 2, 2, quad),
         {{15, 25, Red}, {45, 25, Green}, {15, 35, Blue}, {45, 35, White}},
         0,
         4},
        {"NOTSRCCOPY inverts", EMR_STRETCHDIBITS,
         StretchDIBits({10, 20, 49, 39}, 10, 20, 40, 20, 0, 0, 2, 2, quad, NOTSRCCOPY),
         {{15, 25, PDFRGB(0, 255, 255)}, {45, 35, Black}}},
        {"black ALPHABLEND at alpha 128", EMR_ALPHABLEND,
         Blit(EMR_ALPHABLEND, {10, 10, 30, 30}, 10, 10, 20, 20, 128 << 16, black, 1, 1),
         {{15, 15, PDFRGB(127, 127, 127)}, {29, 29, PDFRGB(127, 127, 127)}, {35, 35, White}},
         2},
        {"STRETCHBLT covers its bounds with the whole bitmap", EMR_STRETCHBLT,
         Blit(EMR_STRETCHBLT, {20, 20, 39, 39}, 20, 20, 20, 20, SRCCOPY, quad, 1, 1),
         {{25, 25, Red}, {35, 25, Green}, {25, 35, Blue}, {35, 35, White}}},
        {"BITBLT cuts the source to the destination", EMR_BITBLT,
         Blit(EMR_BITBLT, {20, 20, 29, 39}, 20, 20, 10, 20, SRCCOPY, big),
         {{25, 25, Red}, {25, 35, Blue}, {32, 25, White}}},
        {"TRANSPARENTBLT scales its source into the destination", EMR_TRANSPARENTBLT,
         Blit(EMR_TRANSPARENTBLT, {20, 20, 39, 39}, 20, 20, 20, 20, White, quad, 2, 2),
         {{25, 25, Red}, {35, 25, Green}, {25, 35, Blue}, {35, 35, White}}},
        {"MASKBLT", EMR_MASKBLT, Blit(EMR_MASKBLT, {20, 20, 39, 39}, 20, 20, 20, 20, SRCCOPY, big),
         {{25, 25, Red}, {35, 35, Black}}},
        {"SETDIBITSTODEVICE from the lower-left source origin", EMR_SETDIBITSTODEVICE,
         SetDIBitsToDevice({20, 20, 39, 29}, 0, 0, 20, 10, 0, 20, big),
         {{25, 25, Blue}, {35, 25, Black}, {25, 33, White}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        EmfBuilder e;
        // 64 x 48 pixels rendered at 96 dpi, so the probe coordinates are metafile pixels.
        e.Page(64, 48);
        if (c.StretchMode)
            e.Add(EMR_SETSTRETCHBLTMODE, {c.StretchMode});
        e.Add(c.Type, c.Record);
        const Page p = Convert(dir, e.Build());
        const TPnm px = Render(dir, p.Pdf);
        ASSERT_EQ(px.Width, 64);
        ASSERT_EQ(px.Height, 48);
        // Black at alpha 128 over white gives 255 - 128 = 127 per channel, which is why that case
        // allows a tolerance of 2.
        for (const Probe &pr : c.Probes)
            EXPECT_TRUE(Near(px.At(pr.X, pr.Y), pr.Color, c.Tolerance))
                << "at " << pr.X << ", " << pr.Y << ": " << Hex(px.At(pr.X, pr.Y)) << " instead of " << Hex(pr.Color);
    }
}

TEST(EmfBitmaps, RecordsWithoutBitmaps)
{
    const Dib none;
    // The destination (10, 10, 10 x 10) on a 32-pixel page, in points.
    const std::string fill = "7.5 16.5 7.5 -7.5 re\nf\n";
    struct Case {
        const char *Name;
        std::uint32_t Type;
        EmfBytes Record;
        std::string Expected; // content after the brush's selection
    } cases[] = {
        {"BITBLT PATCOPY writes the brush colour and fills", EMR_BITBLT,
         Blit(EMR_BITBLT, {10, 10, 19, 19}, 10, 10, 10, 10, PATCOPY, none), "1 0 0 rg\n" + fill},
        {"BITBLT BLACKNESS fills with the brush too", EMR_BITBLT,
         Blit(EMR_BITBLT, {10, 10, 19, 19}, 10, 10, 10, 10, BLACKNESS, none), "1 0 0 rg\n" + fill},
        {"BITBLT PATINVERT is not converted", EMR_BITBLT,
         Blit(EMR_BITBLT, {10, 10, 19, 19}, 10, 10, 10, 10, PATINVERT, none), ""},
        {"BITBLT with the empty-bounds marker", EMR_BITBLT,
         Blit(EMR_BITBLT, {10, 10, -1, 19}, 10, 10, 10, 10, PATCOPY, none), ""},
        {"BITBLT of zero width", EMR_BITBLT, Blit(EMR_BITBLT, {10, 10, 19, 19}, 10, 10, 0, 10, PATCOPY, none), ""},
        {"ALPHABLEND of source width 0 fills in the current colour", EMR_ALPHABLEND,
         Blit(EMR_ALPHABLEND, {10, 10, 19, 19}, 10, 10, 10, 10, 255 << 16, none, 0, 5), fill},
        {"ALPHABLEND of source width 0 and no destination", EMR_ALPHABLEND,
         Blit(EMR_ALPHABLEND, {10, 10, 19, 19}, 10, 10, 0, 10, 255 << 16, none, 0, 5), "n\n"},
        {"STRETCHBLT without bitmap fills in the current colour", EMR_STRETCHBLT,
         Blit(EMR_STRETCHBLT, {10, 10, 19, 19}, 10, 10, 10, 10, PATCOPY, none), fill},
        {"STRETCHBLT without bitmap and no destination", EMR_STRETCHBLT,
         Blit(EMR_STRETCHBLT, {10, 10, 19, 19}, 10, 10, 0, 0, SRCCOPY, none), "n\n"},
        {"MASKBLT without bitmap", EMR_MASKBLT, Blit(EMR_MASKBLT, {10, 10, 19, 19}, 10, 10, 10, 10, SRCCOPY, none),
         ""},
        {"SETDIBITSTODEVICE without bitmap", EMR_SETDIBITSTODEVICE,
         SetDIBitsToDevice({10, 10, 19, 19}, 0, 0, 10, 10, 0, 10, none), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        EmfBuilder e;
        e.Page(32, 32);
        SolidBrush(e, Red);
        // Converting the brush alone gives the prefix; only what the tested record adds after it
        // is compared.
        const std::string brushOnly = Convert(dir, e.Build()).Content();
        e.Add(c.Type, c.Record);
        const Page p = Convert(dir, e.Build());
        const std::string content = p.Content();
        ASSERT_EQ(content.substr(0, brushOnly.size()), brushOnly);
        EXPECT_EQ(content.substr(brushOnly.size()), c.Expected);
        // None of these records produces an image object, whatever it writes.
        EXPECT_EQ(p.Images, 0);
        ExpectQpdfCheck(p.Pdf);
    }
}

TEST(EmfBitmaps, BitBltInsideATextRun)
{
    // The fill of a BITBLT between text records takes the brush colour; the
    // text colour comes back for the text after it.
    EmfBuilder e;
    e.Page(32, 32);
    SolidBrush(e, Red);
    // An EXTTEXTOUTW record with no characters, enough to enter text mode without drawing.
    EmfBytes noText{0, 0, -1, -1, 1, 0, 0};
    noText.F32(1).F32(1).Words({0, 0, 0, 0, 0, 0, 0, -1, -1, 0});
    e.Add(EMR_EXTTEXTOUTW, noText);
    e.Add(EMR_SETTEXTCOLOR, {Blue});
    e.Add(EMR_BITBLT, Blit(EMR_BITBLT, {10, 10, 19, 19}, 10, 10, 10, 10, PATCOPY, Dib{}));
    e.Add(EMR_SETTEXTCOLOR, {Green});
    e.Add(EMR_EXTTEXTOUTW, noText);
    TempDir dir;
    const Page p = Convert(dir, e.Build());
    // Colours and painting in order, repeats folded.
    std::vector<std::string> ops;
    for (const std::string &l : p.Lines) {
        const bool colour = l.size() > 3 && l.compare(l.size() - 3, 3, " rg") == 0;
        // Keeps fill colour lines and f, folding consecutive repeats, so only the changes of state
        // are compared.
        if ((colour || l == "f") && (ops.empty() || ops.back() != l))
            ops.push_back(l);
    }
    // The end record leaves text mode: the brush colour once more.
    EXPECT_EQ(ops, (std::vector<std::string>{"1 0 0 rg", "0 0 1 rg", "1 0 0 rg", "f", "0 1 0 rg", "1 0 0 rg"}))
        << p.Content();
}

TEST(EmfBitmaps, TinyDestinationWithEmptyBoundsIsSkipped)
{
    const Dib dot = Rgb(1, 1, {Red});
    struct Case {
        Rect Bounds;
        float Scale;
        int Images;
    } cases[] = {
        {{0, 0, -1, -1}, 0.004f, 0}, // 0.004 device units wide
        {{0, 0, -1, -1}, 0.02f, 1},
        {{0, 0, 0, 0}, 0.004f, 1},   // bounds not empty: drawn
        {{0, 0, -1, -1}, -1.0f, 0},  // mirrored by the transform, empty bounds
    };
    for (const Case &c : cases) {
        TempDir dir;
        EmfBuilder e;
        e.Page(16, 16);
        EmfBytes xf;
        xf.F32(c.Scale).F32(0).F32(0).F32(1).F32(0).F32(0);
        e.Add(EMR_SETWORLDTRANSFORM, xf);
        // The one-pixel destination at (2, 2) is scaled by the world transform's x factor.
        e.Add(EMR_STRETCHDIBITS, StretchDIBits(c.Bounds, 2, 2, 1, 1, 0, 0, 1, 1, dot));
        EXPECT_EQ(Convert(dir, e.Build()).Images, c.Images) << c.Scale << " " << c.Bounds.R;
    }
}

TEST(EmfBitmaps, DamagedRecordsCostOnlyThemselves)
{
    const Dib red = Rgb(1, 1, {Red});
    // The header claims 100000 x 100000 pixels with only 64 bytes of bits.
    const Dib huge{Header(100000, 100000, 1) + Table({Black, White}), Bytes(64, 0)};
    const Dib rleOver{Header(4, 2, 8, BI_RLE8, 2) + Table({Red, Green}),
                      {255, 1, 0, 2, 250, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 9, 8, 1}};
    // A 4 x 4, 24-bit picture needs 4 rows of 12 bytes, 48 in all; 47 is one short.
    const Dib shortBits{Header(4, 4, 24), Bytes(47, 0)};
    // Takes a copy of the record and overwrites one 32-bit field at the given offset.
    auto withField = [](EmfBytes b, std::uint32_t Offset, std::uint32_t Value) { return b.Patch32(Offset, Value); };
    const EmfBytes good = StretchDIBits({0, 0, 3, 3}, red);
    struct Case {
        const char *Name;
        std::uint32_t Type;
        EmfBytes Record;
        int Images; // before the good record after it
    } cases[] = {
        {"100000 x 100000 DIB", EMR_STRETCHDIBITS, StretchDIBits({0, 0, 9, 9}, 0, 0, 10, 10, 0, 0, 8, 8, huge), 0},
        {"run-length data past the edge", EMR_STRETCHDIBITS, StretchDIBits({0, 0, 9, 9}, rleOver), 1},
        {"bits shorter than the picture", EMR_STRETCHDIBITS, StretchDIBits({0, 0, 9, 9}, shortBits), 0},
        {"header offset past the record", EMR_STRETCHDIBITS, withField(good, 48, 0x7FFFFFF0), 0},
        {"bits size past the record", EMR_STRETCHDIBITS, withField(good, 60, 0xFFFFFFFF), 0},
        {"header size past the record", EMR_BITBLT,
         withField(Blit(EMR_BITBLT, {0, 0, 0, 0}, 0, 0, 1, 1, SRCCOPY, red), 88, 4096), 0},
        {"huge destination of BITBLT", EMR_BITBLT,
         Blit(EMR_BITBLT, {0, 0, 9, 9}, 0, 0, 2000000000, 2000000000, SRCCOPY, red), 0},
        {"huge source of STRETCHDIBITS", EMR_STRETCHDIBITS,
         StretchDIBits({0, 0, 9, 9}, 0, 0, 10, 10, 0, 0, 1 << 30, 1 << 30, red), 0},
        {"most negative source of STRETCHDIBITS", EMR_STRETCHDIBITS,
         StretchDIBits({0, 0, 9, 9}, 0, 0, 10, 10, 0, 0, INT_MIN, INT_MIN, red), 0},
        {"huge source of ALPHABLEND", EMR_ALPHABLEND,
         Blit(EMR_ALPHABLEND, {0, 0, 9, 9}, 0, 0, 10, 10, 255 << 16, red, 60000, 60000), 0},
        {"scan count past the picture: the lines there are drawn", EMR_SETDIBITSTODEVICE,
         SetDIBitsToDevice({0, 0, 0, 0}, 0, 0, 1, 1, 0, 9, red), 1},
        {"first scan line far past the picture", EMR_SETDIBITSTODEVICE,
         SetDIBitsToDevice({0, 0, 0, 0}, 0, 0, 1, 1, 0x7FFFFFF0, 1, red), 0},
        {"no room for the fixed fields", EMR_STRETCHDIBITS, EmfBytes{0, 0, 9, 9, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        EmfBuilder e;
        e.Page(16, 16);
        e.Add(c.Type, c.Record);
        e.Add(EMR_STRETCHDIBITS, good);
        // Each damaged record is followed by a good one, which must still add its image and draw
        // its red pixel.
        const Page p = Convert(dir, e.Build());
        // The images the damaged record makes, plus one for the good record.
        EXPECT_EQ(p.Images, c.Images + 1);
        ExpectQpdfCheck(p.Pdf);
        // The good record still shows its red pixel.
        EXPECT_EQ(Hex(Render(dir, p.Pdf).At(1, 1)), Hex(Red));
    }
}

} // namespace
