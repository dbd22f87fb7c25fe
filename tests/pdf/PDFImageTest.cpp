/*
 * Writes small PDF documents holding images added through TPDFImages, then checks them with qpdf,
 * pdfimages and pdftoppm, comparing decoded pixels with the source bitmaps. WriteImageDocument
 * lets each test add its images through a callback, then builds one page that lists every image as
 * an XObject and draws each non-mask image across the page over a blue fill. ExtractImages and
 * ListLine read pdfimages output back. Other tests inspect the bytes of a memory stream instead:
 * fax codes of known rows, dictionary entries, and that a refused image adds nothing.
 */
#include "PdfTestUtil.h"

#include "pdf/PDFCCITT.h"
#include "pdf/PDFEngine.h"
#include "pdf/PDFImage.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <jpeglib.h>
#include <random>
#include <regex>
#include <sstream>

namespace {

// One page of W x H points; every added image drawn over it, over a blue background.
void WriteImageDocument(const std::string &FileName, int W, int H, const std::function<void(TPDFImages &)> &Add,
                        TPDFSecurityState State = ssNone)
{
    TPDFEngine e;
    TPDFFileStream f(FileName);
    e.SetStream(&f);
    // Tests that encrypt open the result with the password x (qpdf --password=x, pdfimages -opw
    // x).
    e.InitSecurity(State, {}, "", "x", FileName);
    // AES-128 output gets a 1.7 header; every other state gets 1.4.
    e.SaveHeader(State == ss128AES ? pdfver17 : pdfver14);
    TPDFImages images(&e);
    Add(images);
    // The callback has already run, so the images hold the lower object numbers and these four
    // objects come after them.
    const int pages = e.GetNextID(), page = e.GetNextID(), content = e.GetNextID(), info = e.GetNextID();
    // The blue rectangle fills the whole page first, so any transparent part of an image shows
    // pure blue, which the transparency test looks for.
    std::string xobjects, draw = "0 0 1 rg 0 0 " + IStr(W) + " " + IStr(H) + " re f\r\n";
    for (int i = 0; i < images.GetCount(); ++i) {
        TPDFImage *img = images.GetImage(i);
        // Every image, masks included, is named /Im<index> in the resources.
        xobjects += "/Im" + IStr(i) + " " + GetRef(img->GetID()) + " ";
        // Masks are not drawn on their own; the cm matrix scales the image's unit square to the
        // full W x H page.
        if (!img->IsMask())
            draw += "q " + IStr(W) + " 0 0 " + IStr(H) + " 0 0 cm /Im" + IStr(i) + " Do Q\r\n";
    }
    WritePage(e, f, pages, page, content, W, H, draw, "/XObject <<" + xobjects + ">>");
    // The info object is written empty.
    e.StartObj(info);
    e.CloseObj();
    FinishDocument(e, f, pages, info, State);
}

// The images of the page as netpbm files, in the order of pdfimages.
std::vector<std::string> ExtractImages(const TempDir &Dir, const std::string &Pdf)
{
    const std::string prefix = Dir.File("img");
    // The same directory is reused across many documents in one test, so old img- files are
    // deleted first or they would be counted again.
    for (const auto &entry : std::filesystem::directory_iterator(Dir.Path()))
        if (entry.path().filename().string().starts_with("img-"))
            std::filesystem::remove(entry.path());
    RunTool("pdfimages " + Quote(Pdf) + " " + Quote(prefix));
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(Dir.Path()))
        if (entry.path().filename().string().starts_with("img-"))
            files.push_back(entry.path().string());
    // pdfimages numbers its files with zero-padded counters, so sorting by name gives the order of
    // the images in the file.
    std::sort(files.begin(), files.end());
    return files;
}

// Six different colours in a 3 x 2 grid, so a swapped channel, a flipped row or a lost column
// changes at least one pixel.
TPDFBitmap RGBPicture()
{
    TPDFBitmap b(3, 2, pf24bit);
    const TPDFColorRef c[6] = {PDFRGB(255, 0, 0),     PDFRGB(0, 255, 0), PDFRGB(0, 0, 255),
                               PDFRGB(255, 255, 255), PDFRGB(0, 0, 0),   PDFRGB(10, 20, 30)};
    // Index i goes to column i % 3, row i / 3; for example i = 4 is (1, 1), black.
    for (int i = 0; i < 6; ++i)
        b.SetPixel(i % 3, i / 3, c[i]);
    return b;
}

// Returns data line Index of pdfimages -list output, or an empty string if there are too few
// lines.
std::string ListLine(const std::string &List, int Index)
{
    std::istringstream in(List);
    std::string line;
    // The first header line becomes -2 and the second -1, so the first image line is 0.
    int n = -3; // two header lines
    while (std::getline(in, line))
        if (++n == Index)
            return line;
    return {};
}

} // namespace

TEST(PDFImage, FlateRGBIsExact)
{
    TempDir dir;
    const std::string name = dir.File("rgb.pdf");
    const TPDFBitmap b = RGBPicture();
    // The same checks run on a plain file and on an AES-128 encrypted one.
    for (TPDFSecurityState st : {ssNone, ss128AES}) {
        WriteImageDocument(name, 30, 20, [&](TPDFImages &im) { EXPECT_EQ(im.AddImage(b, itcFlate), 0); }, st);
        EXPECT_EQ(RunTool("qpdf --check --password=x " + Quote(name)).Exit, 0);
        const ToolResult list = RunTool("pdfimages -opw x -list " + Quote(name));
        // Width 3, height 2, rgb, 3 components, 8 bits each, encoding shown as image.
        EXPECT_TRUE(std::regex_search(ListLine(list.Output, 0), std::regex("image +3 +2 +rgb +3 +8 +image"))) << list.Output;
        const std::string prefix = dir.File("img");
        RunTool("pdfimages -opw x " + Quote(name) + " " + Quote(prefix));
        // pdfimages writes the first image as <prefix>-000.ppm.
        const TPnm p = ReadPnm(prefix + "-000.ppm");
        ASSERT_EQ(p.Width, 3);
        ASSERT_EQ(p.Height, 2);
        // Flate is lossless, so every pixel must match exactly.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(p.At(x, y), b.GetPixel(x, y)) << x << "," << y;
    }
}

TEST(PDFImage, JpegAndGreyPictures)
{
    TempDir dir;
    const std::string name = dir.File("jpeg.pdf");
    TPDFBitmap grey(16, 8, pf8bit);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            grey.SetPaletteIndex(x, y, x * 16);
    WriteImageDocument(name, 30, 20, [&](TPDFImages &im) {
        // The quality is set before the bitmap is added, so it applies to the JPEG made from the
        // RGB picture.
        im.FJPEGQuality = 90;
        im.AddImage(RGBPicture(), itcJpeg);
        im.AddImage(TPDFJPEGImage::FromBitmap(grey, 90, true), itcJpeg);
        // A greyscale JPEG read from a file keeps its single component.
        const TPDFJPEGImage g = TPDFJPEGImage::FromBitmap(grey, 75, true);
        WriteFile(dir.File("g.jpg"), std::string(g.Data().begin(), g.Data().end()));
        im.AddImage(dir.File("g.jpg"), itcJpeg);
        // Pixels are left as constructed; only the listing of this image is checked.
        TPDFBitmap mono(9, 3, pf1bit);
        im.AddImage(mono, itcCCITT4);
    });
    EXPECT_EQ(RunTool("qpdf --check " + Quote(name)).Exit, 0);
    const std::string list = RunTool("pdfimages -list " + Quote(name)).Output;
    EXPECT_TRUE(std::regex_search(ListLine(list, 0), std::regex("image +3 +2 +rgb +3 +8 +jpeg"))) << list;
    // Both grey JPEGs, the one made in memory and the one read from a file, must list a single
    // gray component.
    EXPECT_TRUE(std::regex_search(ListLine(list, 1), std::regex("image +16 +8 +gray +1 +8 +jpeg"))) << list;
    EXPECT_TRUE(std::regex_search(ListLine(list, 2), std::regex("image +16 +8 +gray +1 +8 +jpeg"))) << list;
    EXPECT_TRUE(std::regex_search(ListLine(list, 3), std::regex("image +9 +3 +gray +1 +1 +ccitt"))) << list;
}

TEST(PDFImage, FaxRoundTripIsPixelExact)
{
    struct Case {
        int W, H;
        int Fill; // 0 white, 1 black, 2 random
    };
    // Widths 2560 and 2624, and one pixel past each, put runs at and just past 2560, the largest
    // make-up code, where a run needs more than one make-up code; 3000 white needs three codes.
    const Case cases[] = {{1, 1, 0},    {1, 1, 1},    {3000, 1, 0}, {2560, 2, 2}, {2561, 2, 2},
                          {2624, 2, 2}, {2625, 2, 2}, {97, 61, 2},  {8, 3, 1},    {97, 61, 0}};
    std::mt19937 rng(20240611);
    TempDir dir;
    const std::string name = dir.File("fax.pdf");
    for (const Case &c : cases)
        for (int blackIndex : {0, 1}) {
            TPDFBitmap b(c.W, c.H, pf1bit);
            // The palette order is swapped on the second pass, so both meanings of palette index 0
            // are coded and decoded.
            b.Palette = blackIndex == 0 ? std::vector<TPDFPaletteEntry>{{0, 0, 0}, {255, 255, 255}}
                                        : std::vector<TPDFPaletteEntry>{{255, 255, 255}, {0, 0, 0}};
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x) {
                    // Random pictures get runs of mixed lengths, not only noise.
                    const bool black = c.Fill == 2 ? (rng() % (x % 50 < 25 ? 2 : 40)) == 0 : c.Fill == 1;
                    b.SetPaletteIndex(x, y, black ? blackIndex : 1 - blackIndex);
                }
            for (TImageCompressionType kind : {itcCCITT4, itcCCITT3, itcCCITT32d}) {
                SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " fill " + std::to_string(c.Fill)
                             + " black at " + std::to_string(blackIndex) + " kind " + std::to_string(int(kind)));
                WriteImageDocument(name, 10, 10, [&](TPDFImages &im) { im.AddImage(b, kind); });
                const auto files = ExtractImages(dir, name);
                ASSERT_EQ(files.size(), 1u);
                const TPnm p = ReadPnm(files[0]);
                ASSERT_EQ(p.Width, c.W);
                ASSERT_EQ(p.Height, c.H);
                int wrong = 0;
                for (int y = 0; y < c.H; ++y)
                    for (int x = 0; x < c.W; ++x)
                        wrong += p.At(x, y) != b.GetPixel(x, y);
                EXPECT_EQ(wrong, 0);
            }
        }
}

TEST(PDFImage, FaxCodesOfKnownRows)
{
    TPDFBitmap white(3000, 1, pf1bit);
    // Index 1 is set on every pixel of the 3000-pixel row; the expected bytes below are the codes
    // of one white run of 3000.
    for (int x = 0; x < 3000; ++x)
        white.SetPaletteIndex(x, 0, 1);
    TPDFMemoryStream g3;
    SaveBMPtoCCITT(white, g3, CCITT31D);
    // make-up 2560, make-up 384, terminating 56; no end-of-line code
    EXPECT_EQ(g3.Bytes(), (std::vector<std::uint8_t>{0x01, 0xF3, 0x75, 0x90}));
    TPDFMemoryStream g4;
    SaveBMPtoCCITT(white, g4, CCITT42D);
    // V0 for the white row, then the end-of-facsimile block
    EXPECT_EQ(g4.Bytes(), (std::vector<std::uint8_t>{0x80, 0x08, 0x00, 0x80}));
    TPDFMemoryStream none;
    // A bitmap of zero width writes no bytes, even with five rows.
    SaveBMPtoCCITT(TPDFBitmap(0, 5, pf1bit), none, CCITT42D);
    EXPECT_EQ(none.GetSize(), 0);
    // Only 1-bit bitmaps can be fax coded; an 8-bit one raises EPDFError.
    EXPECT_THROW(SaveBMPtoCCITT(TPDFBitmap(2, 2, pf8bit), none, CCITT42D), EPDFError);
}

TEST(PDFImage, ObjectDictionaries)
{
    TPDFEngine e;
    TPDFMemoryStream out;
    e.SetStream(&out);
    TPDFImages im(&e);
    TPDFBitmap b(3, 2, pf1bit);
    // Black is at palette index 1 here, which the Group 4 parameters below record as BlackIs1
    // true.
    b.Palette = {{255, 255, 255}, {0, 0, 0}};
    im.AddImage(b, itcCCITT4);
    // The returned value is the mask's index among the images, later passed to AddImageWithMask.
    const int mask = im.AddImageAsMask(RGBPicture(), PDFRGB(0, 0, 0));
    im.AddImageWithMask(RGBPicture(), itcFlate, mask);
    const std::string s(out.Bytes().begin(), out.Bytes().end());
    EXPECT_NE(s.find("/DecodeParms [<</K -1 /Columns 3 /Rows 2/BlackIs1 true>>]\r\n"), std::string::npos);
    const std::size_t m = s.find("/ImageMask true");
    ASSERT_NE(m, std::string::npos);
    // Searching back from /ImageMask finds where the mask's own object starts, so the substring
    // covers only the mask's dictionary, which must have no /ColorSpace.
    const std::size_t objStart = s.rfind(" 0 obj", m);
    EXPECT_EQ(s.substr(objStart, m - objStart).find("/ColorSpace"), std::string::npos);
    // The masked image refers to the mask by its object ID, not by its index.
    EXPECT_NE(s.find("/Mask " + GetRef(im.GetImage(mask)->GetID())), std::string::npos);
}

TEST(PDFImage, ErrorsLeaveNothingBehind)
{
    struct Case {
        std::function<void(TPDFImages &)> Call;
        const char *Message;
    };
    const TPDFJPEGImage jpeg = TPDFJPEGImage::FromBitmap(RGBPicture(), 80);
    // Each call must raise EPDFError with exactly this text.
    const Case cases[] = {
        {[&](TPDFImages &im) { im.AddImage(jpeg, itcCCITT4); }, "CCITT compression work only for bitmap"},
        {[&](TPDFImages &im) { im.AddImage(RGBPicture(), itcCCITT3); }, "Cannot compress not monochrome image via CCITT"},
        {[&](TPDFImages &im) { im.AddImageAsMask(jpeg, -1); }, "Create Mask available only for bitmap images"},
        {[&](TPDFImages &im) { im.AddImageWithMask(RGBPicture(), itcFlate, 0); },
         "Mask Image not marked as \"Mask Image\"."},
        {[&](TPDFImages &im) { im.AddImageWithMask(RGBPicture(), itcFlate, 1); }, "Unknow Mask Image. Out of bound."},
        {[&](TPDFImages &im) { im.AddImageWithMask(RGBPicture(), itcFlate, -1); }, "Unknow Mask Image. Out of bound."},
    };
    for (const Case &c : cases) {
        TPDFEngine e;
        TPDFMemoryStream out;
        e.SetStream(&out);
        TPDFImages im(&e);
        // One valid image comes first, so index 0 exists but is no mask, index 1 is out of range,
        // and the size taken next is not zero.
        im.AddImage(RGBPicture(), itcFlate);
        const auto before = out.GetSize();
        try {
            c.Call(im);
            ADD_FAILURE() << c.Message;
        } catch (const EPDFError &err) {
            EXPECT_STREQ(err.what(), c.Message);
        }
        // The refused call must leave the image count, the written bytes and the resource list as
        // they were.
        EXPECT_EQ(im.GetCount(), 1);
        EXPECT_EQ(out.GetSize(), before);
        EXPECT_EQ(e.Resources.Images.size(), 1u);
    }
}

TEST(PDFImage, TransparentColourShowsTheBackground)
{
    TempDir dir;
    const std::string name = dir.File("mask.pdf");
    // 4x4 cells; magenta ones are transparent
    TPDFBitmap b(4, 4, pf24bit);
    const TPDFColorRef magenta = PDFRGB(255, 0, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            b.SetPixel(x, y, (x + y) % 3 == 0 ? magenta : (x < 2 ? PDFRGB(255, 0, 0) : PDFRGB(0, 255, 0)));
    // The first pass names magenta directly; the second passes -1.
    for (TPDFColorRef key : {magenta, TPDFColorRef(-1)}) {
        if (key == -1)
            b.SetPixel(0, 3, magenta); // the bottom-left pixel names the colour
        WriteImageDocument(name, 80, 80, [&](TPDFImages &im) { im.AddImageWithTransparency(b, itcFlate, key); });
        EXPECT_EQ(RunTool("qpdf --check " + Quote(name)).Exit, 0);
        const std::string list = RunTool("pdfimages -list " + Quote(name)).Output;
        EXPECT_TRUE(std::regex_search(list, std::regex("image +4 +4 +rgb"))) << list;
        // The transparency mask is listed as a 1-bit CCITT-coded mask of the same size.
        EXPECT_TRUE(std::regex_search(list, std::regex("mask +4 +4 +- +1 +1 +ccitt"))) << list;
        // At 72 dpi the 80-point page is 80 pixels wide, so each image pixel covers a 20 x 20
        // block.
        const ToolResult r = RunTool("pdftoppm -r 72 " + Quote(name) + " " + Quote(dir.File("page")));
        ASSERT_EQ(r.Exit, 0) << r.Output;
        const TPnm page = ReadPnm(dir.File("page-1.ppm"));
        ASSERT_EQ(page.Width, 80);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const TPDFColorRef want = b.GetPixel(x, y) == magenta ? PDFRGB(0, 0, 255) : b.GetPixel(x, y);
                // Sampling at the centre of each block, for example (30, 50) for cell (1,2), keeps
                // edge smoothing out of the comparison.
                EXPECT_EQ(page.At(x * 20 + 10, y * 20 + 10), want) << x << "," << y;
            }
    }
}


namespace {
// A 4-component (CMYK) JPEG, all cyan.
std::vector<std::uint8_t> CmykJpeg(int w, int h)
{
    // As Adobe stores it: inverted. The Adobe marker is what CMYK gets by default.
    return EncodeJpeg(w, h, 4, false, true, [](std::size_t i, unsigned) { return JSAMPLE(i % 4 == 0 ? 0 : 255); });
}
} // namespace

TEST(PDFImage, CmykJpegIsWrittenAsRGB)
{
    // The encoder was given 4 components, and the reader must report all four.
    const TPDFJPEGImage cmyk(CmykJpeg(8, 8));
    ASSERT_EQ(cmyk.Components(), 4);
    TempDir dir;
    const std::string name = dir.File("cmyk.pdf");
    WriteImageDocument(name, 8, 8, [&](TPDFImages &im) { im.AddImage(cmyk, itcJpeg); });
    const std::string list = RunTool("pdfimages -list " + Quote(name)).Output;
    // The CMYK JPEG is listed as a 3-component rgb JPEG.
    EXPECT_TRUE(std::regex_search(ListLine(list, 0), std::regex("image +8 +8 +rgb +3 +8 +jpeg"))) << list;
    const auto files = ExtractImages(dir, name);
    ASSERT_EQ(files.size(), 1u);
    const TPnm p = ReadPnm(files[0]);
    const TPDFColorRef c = p.At(4, 4);
    // Cyan means little red with strong green and blue; the bounds allow for JPEG loss.
    EXPECT_LT(c & 255, 40);            // little red
    EXPECT_GT((c >> 8) & 255, 200);    // green and blue: cyan
    EXPECT_GT((c >> 16) & 255, 200);
}
