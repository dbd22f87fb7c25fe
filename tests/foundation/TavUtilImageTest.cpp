/*
 * Checks the colour and picture helpers from TavUtilImage and HSLUtils with GoogleTest: colour
 * mixing, HSL conversion, grey and inversion helpers, fitting sizes, cropping, recolouring, skin
 * tiling, format names and rectangle helpers. Each test builds small in-memory QImage objects
 * through the local helper filled and reads pixels back as TColor through pixelColor, so expected
 * values are compared in the library's own colour type. Tables of cases are looped over with a
 * streamed description of each row, so a failing row can be identified. The tests share no state,
 * and only PicturesAndFormats touches the disk, inside a QTemporaryDir that is removed when it
 * goes out of scope.
 */
#include "foundation/HSLUtils.h"
#include "foundation/TavUtilImage.h"
#include "platform/rtl/SysUtils.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes a w by h image of one colour, RGB32 by default, so every pixel is opaque and only the RGB
// part matters to the tests.
QImage filled(int w, int h, QColor c, QImage::Format fmt = QImage::Format_RGB32)
{
    QImage img(w, h, fmt);
    // A freshly constructed QImage holds uninitialised pixel data, so the fill is needed before
    // any pixel is read.
    img.fill(c);
    return img;
}

TColor pixelColor(const QImage &img, int x, int y)
{
    // Converting through QColorToColor lets assertions compare pixels directly with TColor
    // constants such as clBlack.
    return QColorToColor(img.pixelColor(x, y));
}

} // namespace

TEST(TavUtilImage, MixColor)
{
    // Each row gives the two colours, the share of c1 in percent, and the expected mix.
    struct Case {
        TColor c1, c2;
        int percent;
        TColor expected;
    } cases[] = {
        {clBlack, clWhite, 50, RGB(128, 128, 128)},  // 127.5 goes to the even neighbour
        {clWhite, clBlack, 50, RGB(128, 128, 128)},
        {RGB(1, 3, 5), RGB(0, 0, 0), 50, RGB(0, 2, 2)},  // 0.5, 1.5, 2.5 to even
        {clRed, clBlue, 100, clRed},
        {clRed, clBlue, 0, clBlue},
        {RGB(200, 100, 0), RGB(0, 100, 200), 25, RGB(50, 100, 150)},
        {clWindow, clWindow, 30, GetRealColor(clWindow)},  // system colours are resolved
    };
    // Worked row: 25 percent of RGB(200,100,0) with 75 percent of RGB(0,100,200) gives 50, 100 and
    // 150 per channel.
    for (const Case &c : cases)
        EXPECT_EQ(MixColor(c.c1, c.c2, c.percent), c.expected) << c.c1 << " " << c.c2 << " " << c.percent;

    // Percent values just outside 0..100 on either side must throw EConvertError, and the message
    // must carry the rejected value.
    for (int bad : {101, -1}) {
        try {
            MixColor(clBlack, clWhite, bad);
            // Reached only if MixColor returned normally; this records a failure without leaving
            // the loop.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Color1Percent %1 muss zwischen 0 und 100 liegen!").arg(bad));
        }
    }
}

TEST(TavUtilImage, HslValuesAndRoundTrips)
{
    // Hue, saturation and luminance are all fractions in 0..1, and hue is a share of the full
    // circle, so lime is 1/3 and fuchsia 5/6. For RGB(255,128,128) the luminance is
    // (255+128)/2/255 = 383/510.
    struct Case {
        TColor color;
        double h, s, l;
    } known[] = {
        {clRed, 0, 1, 0.5},
        {clLime, 1.0 / 3, 1, 0.5},
        {clBlue, 2.0 / 3, 1, 0.5},
        {clFuchsia, 5.0 / 6, 1, 0.5},
        {clWhite, 0, 0, 1},
        {clBlack, 0, 0, 0},
        {RGB(255, 128, 128), 0, 1, 383.0 / 510},
    };
    // Each known colour is checked both ways: RGBtoHSL must match the table within 1e-12, and
    // HSLtoRGB of the table values must give the exact colour back.
    for (const Case &c : known) {
        double h, s, l;
        RGBtoHSL(c.color, h, s, l);
        EXPECT_NEAR(h, c.h, 1e-12) << c.color;
        EXPECT_NEAR(s, c.s, 1e-12) << c.color;
        EXPECT_NEAR(l, c.l, 1e-12) << c.color;
        EXPECT_EQ(HSLtoRGB(c.h, c.s, c.l), c.color) << c.color;
    }
    EXPECT_EQ(HSLtoRGB(0, 0, 0.5), RGB(128, 128, 128));  // 127.5 to even
    EXPECT_EQ(HSLtoRGB(0.3, 0, 1.7), clWhite);            // luminance limited

    // Every colour of a coarse grid comes back unchanged.
    int failures = 0;
    // Step 15 visits 0, 15, ... 255 on every channel (255 = 17 * 15), so both extremes are covered
    // with 18 values each, 5832 colours in all.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                double h, s, l;
                // The byte overload of RGBtoHSL is used here, and hue must stay in the half-open
                // range [0, 1).
                RGBtoHSL(uint8_t(r), uint8_t(g), uint8_t(b), h, s, l);
                EXPECT_GE(h, 0.0);
                EXPECT_LT(h, 1.0);
                // At most four mismatches are printed; later ones are only counted, and the test
                // has already failed by then.
                if (HSLtoRGB(h, s, l) != RGB(r, g, b) && ++failures < 5)
                    ADD_FAILURE() << "round trip of " << r << "," << g << "," << b;
            }
}

TEST(TavUtilImage, ColourHelpers)
{
    // Going by these values, ColorToGrayInt maps the full black-to-white range onto 96..223 rather
    // than 0..255.
    EXPECT_EQ(ColorToGrayInt(clWhite), 223);
    EXPECT_EQ(ColorToGrayInt(clBlack), 96);
    EXPECT_EQ(ColorToGray(clWhite), RGB(223, 223, 223));
    EXPECT_EQ(InvertColor(RGB(10, 20, 30)), RGB(245, 235, 225));
    EXPECT_EQ(InvertColorUnique(RGB(10, 20, 30)), RGB(245, 235, 225));
    // The factor scales luminance: red's 0.5 becomes 0.4, giving 204 on the red channel. A factor
    // of 5 on a mid grey pushes luminance past 1, and the result ends at white.
    EXPECT_EQ(ColorLuminaceChange(clRed, 0.8), RGB(204, 0, 0));
    EXPECT_EQ(ColorLuminaceChange(RGB(100, 100, 100), 5), clWhite);

    // TRGBTriple keeps the channels as separate fields, and converting back must restore the same
    // colour.
    const TRGBTriple t = ColorToRGBTriple(RGB(1, 2, 3));
    EXPECT_EQ(t.rgbtRed, 1);
    EXPECT_EQ(t.rgbtGreen, 2);
    EXPECT_EQ(t.rgbtBlue, 3);
    EXPECT_EQ(RGBTripleToColor(t), RGB(1, 2, 3));
    // clBtnFace is a system colour, so converting it must give the same triple as its resolved
    // real colour.
    EXPECT_TRUE(SameRGBTriple(ColorToRGBTriple(clBtnFace), ColorToRGBTriple(GetRealColor(clBtnFace))));

    // System colours follow the application's palette.
    EXPECT_EQ(GetRealColor(clWindow), QColorToColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Base)));
    EXPECT_EQ(GetRealColor(clHighlight),
              QColorToColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight)));
    // Plain RGB values and clNone pass through GetRealColor unchanged.
    EXPECT_EQ(GetRealColor(RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetRealColor(clNone), clNone);

    // The components are fractions in 0..1. The expected values match 255 * (1 - component) with
    // black 0: green 255 * 0.4 = 102, and blue 0.
    const TRGBTriple c = CMYKtoRGB({0.5, 0.6, 1.0, 0.0});
    EXPECT_EQ(c.rgbtRed, 128);  // 127.5 to even
    EXPECT_EQ(c.rgbtGreen, 102);
    EXPECT_EQ(c.rgbtBlue, 0);
}

TEST(TavUtilImage, FitImage)
{
    // FitImage takes height before width, unlike these width-first fields. The rows show that min
    // allows shrinking and max allows enlarging; with neither flag, the size stays as it is.
    struct Case {
        int orgW, orgH, maxW, maxH;
        bool min, max;
        bool ok;
        int w, h;
    } cases[] = {
        {400, 200, 100, 100, true, false, true, 100, 50},
        {50, 25, 100, 100, false, true, true, 100, 50},
        {50, 25, 100, 100, false, false, true, 50, 25},
        {50, 25, 100, 100, true, false, true, 50, 25},     // shrinking leaves a small picture alone
        {200, 400, 100, 100, true, false, true, 50, 100},  // height limits
        {30, 60, 100, 100, false, true, true, 50, 100},    // enlarged to the height
        {0, 25, 100, 100, true, true, false, -1, -1},
        {50, 25, 0, 100, true, true, false, -1, -1},
    };
    for (const Case &c : cases) {
        // -1 marks untouched outputs; rows with a zero size expect false and both outputs still at
        // -1.
        int w = -1, h = -1;
        EXPECT_EQ(FitImage(c.orgH, c.orgW, c.maxH, c.maxW, h, w, c.min, c.max), c.ok) << c.orgW << "x" << c.orgH;
        EXPECT_EQ(w, c.w) << c.orgW << "x" << c.orgH;
        EXPECT_EQ(h, c.h) << c.orgW << "x" << c.orgH;
    }
    int w = 0, h = 0;
    // This overload reads the size from the picture: 400x200 fitted into 100x100 keeps the 2:1
    // ratio.
    EXPECT_TRUE(FitImage(filled(400, 200, Qt::red), 100, 100, h, w, true, false));
    EXPECT_EQ(QSize(w, h), QSize(100, 50));
}

TEST(TavUtilImage, ImageCropOfWhitePictureWithBlackSquare)
{
    // A single black 10x15 block at (30,20) on a white 100x80 picture.
    QImage src = filled(100, 80, Qt::white);
    {
        // The painter is scoped so it finishes painting before src is read.
        QPainter p(&src);
        p.fillRect(QRect(30, 20, 10, 15), Qt::black);
    }
    TRect area;
    // With true, the colour is the background to skip; with false, it is the content to look for.
    // Both calls find the block. Right and bottom lie one past the block: 30+10 = 40 and 20+15 =
    // 35.
    ASSERT_TRUE(GetFilledArea(src, clWhite, true, area));
    EXPECT_EQ(area, Rect(30, 20, 40, 35));
    ASSERT_TRUE(GetFilledArea(src, clBlack, false, area));
    EXPECT_EQ(area, Rect(30, 20, 40, 35));

    QImage dest;
    // Cropping to the non-white area yields exactly the black block as a 24-bit image.
    ImageCrop(src, dest, clWhite);
    EXPECT_EQ(dest.size(), QSize(10, 15));
    EXPECT_EQ(dest.depth(), 24);
    for (QPoint p : {QPoint(0, 0), QPoint(9, 14), QPoint(5, 7)})
        EXPECT_EQ(pixelColor(dest, p.x(), p.y()), clBlack);

    // A picture of background only has no area and is kept whole.
    const QImage blank = filled(20, 10, Qt::white);
    EXPECT_FALSE(GetFilledArea(blank, clWhite, true, area));
    // With nothing found, the area comes back inverted: left and top at the picture size, right
    // and bottom at 0.
    EXPECT_EQ(area, Rect(20, 10, 0, 0));
    ImageCrop(blank, dest, clWhite);
    EXPECT_EQ(dest.size(), QSize(20, 10));

    // The area form clips to the picture.
    ImageCrop(src, dest, Rect(90, 70, 120, 100));
    EXPECT_EQ(dest.size(), QSize(10, 10));
}

TEST(TavUtilImage, ColourscaleAndLightness)
{
    // Four pixels: fuchsia, mid grey, black, and white left over from the fill.
    QImage img = filled(4, 1, Qt::white);
    img.setPixelColor(0, 0, QColor(255, 0, 255));  // fuchsia: the glyphs' transparent colour
    img.setPixelColor(1, 0, QColor(128, 128, 128));
    img.setPixelColor(2, 0, QColor(0, 0, 0));
    // Fuchsia is passed as the colour to keep. The grey's luminance 128/255 with red hue at full
    // saturation gives 255 for red and 1 for green and blue, while black and white stay at their
    // luminance extremes.
    ImageToColorscale(img, clRed, clNone, clFuchsia);
    EXPECT_EQ(img.depth(), 24);
    EXPECT_EQ(pixelColor(img, 0, 0), clFuchsia);
    EXPECT_EQ(pixelColor(img, 1, 0), RGB(255, 1, 1));  // red hue at the grey's luminance
    EXPECT_EQ(pixelColor(img, 2, 0), clBlack);
    EXPECT_EQ(pixelColor(img, 3, 0), clWhite);

    QImage mixed = filled(1, 1, QColor(0, 0, 0));
    // With clWhite as the second colour, a black pixel ends up halfway between black and white.
    ImageToColorscale(mixed, clRed, clWhite, clNone);
    EXPECT_EQ(pixelColor(mixed, 0, 0), RGB(128, 128, 128));

    QImage light = filled(1, 1, QColor(250, 10, 100));
    // ImageLight adds its amount to each channel and stops at 255: 250 goes to 255, and 10 and 100
    // become 20 and 110.
    ImageLight(light, 10);
    EXPECT_EQ(pixelColor(light, 0, 0), RGB(255, 20, 110));
    // ImageDark subtracts: 255-15 = 240, 20-15 = 5, 110-15 = 95. An amount of 0 leaves the pixel
    // unchanged.
    ImageDark(light, 15);
    EXPECT_EQ(pixelColor(light, 0, 0), RGB(240, 5, 95));
    ImageDark(light, 0);
    EXPECT_EQ(pixelColor(light, 0, 0), RGB(240, 5, 95));
}

TEST(TavUtilImage, TileSkin)
{
    // 3 x 3 source: four corners, four edges, one middle pixel, all distinct.
    QImage src(3, 3, QImage::Format_RGB32);
    // Each source pixel gets its own colour from x and y, so a pixel copied from the wrong region
    // shows up.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            src.setPixel(x, y, qRgb(10 + x, 20 + y, 30));
    QImage dest;
    // The result is 7x5, so 5 is the height and 7 the width; the four 1s are one-pixel border
    // sizes, and clBlue is the background.
    TileSkin(src, dest, 0, 0, 5, 7, 1, 1, 1, 1, clBlue);
    ASSERT_EQ(dest.size(), QSize(7, 5));
    // Alpha is masked off, since only the RGB part is compared.
    auto at = [&](int x, int y) { return dest.pixel(x, y) & 0xFFFFFF; };
    auto srcAt = [&](int x, int y) { return src.pixel(x, y) & 0xFFFFFF; };
    // Corners are copied once, each edge pixel is repeated along its side, and the middle pixel
    // fills the 5x3 interior.
    EXPECT_EQ(at(0, 0), srcAt(0, 0));
    EXPECT_EQ(at(6, 0), srcAt(2, 0));
    EXPECT_EQ(at(0, 4), srcAt(0, 2));
    EXPECT_EQ(at(6, 4), srcAt(2, 2));
    for (int x = 1; x < 6; ++x) {
        EXPECT_EQ(at(x, 0), srcAt(1, 0)) << x;
        EXPECT_EQ(at(x, 4), srcAt(1, 2)) << x;
        for (int y = 1; y < 4; ++y)
            EXPECT_EQ(at(x, y), srcAt(1, 1)) << x << "," << y;
    }
    for (int y = 1; y < 4; ++y) {
        EXPECT_EQ(at(0, y), srcAt(0, 1)) << y;
        EXPECT_EQ(at(6, y), srcAt(2, 1)) << y;
    }

    // Without a middle part only the background and the corners remain.
    TileSkin(filled(2, 2, Qt::red), dest, 0, 0, 4, 4, 1, 1, 1, 1, clBlue);
    // A 2x2 source with one-pixel borders has no middle part, so the interior shows the background
    // while corner (3,3) is red.
    EXPECT_EQ(QColorToColor(dest.pixelColor(1, 1)), clBlue);
    EXPECT_EQ(QColorToColor(dest.pixelColor(3, 3)), clRed);
}

TEST(TavUtilImage, PicturesAndFormats)
{
    struct Case {
        TImageFormat f;
        const char *shortName, *longName, *ext;
    } cases[] = {
        {ifBMP, "BMP", "Bitmap (*.bmp)", ".bmp"},
        {ifJPG, "JPEG", "JPEG (*.jpg)", ".jpg"},
        {ifWMF, "WMF", "Windows Metafile (*.wmf)", ".wmf"},
        {ifEMF, "EMF", "Enhanced Metafile (*.emf)", ".emf"},
        {ifPNG, "PNG", "Portable Network Graphics (*.png)", ".png"},
        {ifGIF, "GIF", "Graphics Interchange Format (*.gif)", ".gif"},
        {ifNone, "", "", ""},
    };
    // ifNone maps to an empty string in all three lookups.
    for (const Case &c : cases) {
        EXPECT_EQ(ImageFormatToNiceStr(c.f, true), QString::fromLatin1(c.shortName));
        EXPECT_EQ(ImageFormatToNiceStr(c.f, false), QString::fromLatin1(c.longName));
        EXPECT_EQ(GetImageExt(c.f), QString::fromLatin1(c.ext));
    }

    // Both a null pointer and a null QImage count as empty.
    EXPECT_TRUE(PictureIsEmpty(nullptr));
    EXPECT_TRUE(PictureIsEmpty(QImage()));
    EXPECT_FALSE(PictureIsEmpty(filled(1, 1, Qt::red)));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(filled(3, 2, Qt::green).save(png));
    QImage bmp;
    // A saved PNG loads into a QImage. A missing file returns false and leaves bmp null instead of
    // keeping the earlier picture.
    EXPECT_TRUE(FileToBitmap(png, bmp));
    EXPECT_EQ(bmp.size(), QSize(3, 2));
    EXPECT_FALSE(FileToBitmap(dir.filePath(QStringLiteral("missing.png")), bmp));
    EXPECT_TRUE(bmp.isNull());
}

TEST(TavUtilImage, Rectangles)
{
    // The width is 6 although right is below left, so RectWidth does not return a negative value
    // here.
    EXPECT_EQ(RectWidth(Rect(10, 0, 4, 0)), 6);
    EXPECT_EQ(RectHeight(Rect(0, 3, 0, 10)), 7);
    // Containment includes equal edges; one pixel further right is outside.
    EXPECT_TRUE(RectInRect(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)));
    EXPECT_FALSE(RectInRect(Rect(0, 0, 11, 10), Rect(0, 0, 10, 10)));
    TRect r = Rect(0, 0, 10, 10);
    // Shrinking by 2 moves every side inward by 2.
    RectShrink(r, 2);
    EXPECT_EQ(r, Rect(2, 2, 8, 8));
    // (8,8) counts as inside the 2..8 rectangle, so PointInRect includes the right and bottom
    // edges, while (9,8) lies outside.
    EXPECT_TRUE(PointInRect(QPoint(8, 8), r));
    EXPECT_FALSE(PointInRect(QPoint(9, 8), r));
}
