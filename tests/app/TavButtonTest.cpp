/*
 * Tests how TTavButton paints and reacts. The checks read pixels of grab() images, so each relies
 * on exact colours and coordinates. They cover the hover and focus border, the 3D border in its up
 * and pressed state, disabled glyphs and image-list glyphs, and the round shape's region. They
 * also cover Space, Enter and Escape handling inside a dialog, and the dxCreateGradientRect band
 * and dither output. hover sends enter and leave events straight to the button, so no real cursor
 * is needed.
 */
#include "app/TavButton.h"

#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QColor at(TTavButton *b, int x, int y)
{
    // grab() paints the button off screen, so the pixel is read from what it draws now.
    return b->grab().toImage().pixelColor(x, y);
}

void hover(TTavButton *b, bool in)
{
    if (in) {
        // The event is sent synchronously, so the next grab already sees the hover state.
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(b, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(b, &e);
    }
}

} // namespace

TEST(TavButton, HoverBorderShowsOnlyWhenHoveredOrFocused)
{
    // The password prompt's help button.
    QDialog dlg;
    QLineEdit edit(&dlg);
    auto *b = new TTavButton(&dlg);
    b->setGeometry(100, 0, 23, 23);
    b->SetStyle(btsColor);
    b->SetShape(sfmRect);
    b->SetBorderHover(true);
    dlg.show();
    // The edit takes the focus first, so the button starts without focus or border.
    edit.setFocus();
    QApplication::processEvents();

    const QColor up = ColorToQColor(RGB(239, 235, 231));
    // Pixel (0,11) on the left edge shows the face colour while no border is drawn.
    EXPECT_EQ(at(b, 0, 11), up);
    EXPECT_FALSE(b->BorderShown());

    hover(b, true);
    EXPECT_EQ(at(b, 0, 11), QColor(Qt::black));
    EXPECT_EQ(at(b, 11, 11), ColorToQColor(RGB(231, 150, 0)));
    hover(b, false);
    EXPECT_EQ(at(b, 0, 11), up);

    // Focus alone brings the border back, with its own fill colour at the centre.
    b->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(at(b, 0, 11), QColor(Qt::black));
    EXPECT_EQ(at(b, 11, 11), ColorToQColor(RGB(109, 132, 239)));
}

TEST(TavButton, SpaceClicksOnceOnRelease)
{
    QDialog dlg;
    auto *b = new TTavButton(&dlg);
    int clicks = 0;
    b->OnClick = [&](QObject *) { ++clicks; };
    dlg.show();
    b->setFocus();
    // Pressing Space only marks the button as selected; the click comes on release, once.
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(b->DrawState() & dsSelected);
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->DrawState() & dsSelected);
}

TEST(TavButton, EnterAndEscapeGoToDefaultAndCancelButtons)
{
    QDialog dlg;
    QLineEdit edit(&dlg);
    auto *ok = new TTavButton(&dlg);
    auto *cancel = new TTavButton(&dlg);
    auto *other = new TTavButton(&dlg);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel->SetCancel(true);
    int okClicks = 0, cancelClicks = 0, otherClicks = 0;
    ok->OnClick = [&](QObject *) { ++okClicks; };
    cancel->OnClick = [&](QObject *) { ++cancelClicks; };
    other->OnClick = [&](QObject *) { ++otherClicks; };
    dlg.show();
    // setFocus only takes effect in the active window.
    QApplication::setActiveWindow(&dlg);

    edit.setFocus();
    // Escape from the edit clicks the Cancel button, while the dialog stays open.
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_TRUE(dlg.isVisible());  // the dialog did not reject on its own

    // Another button of the kind has the focus: Enter is its own.
    other->setFocus();
    // Return belongs to a TTavButton that has the focus, even when it is not the default button.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(okClicks, 0);

    edit.setFocus();
    // From the edit, Return clicks the default button, whose ModalResult becomes the dialog result
    // and closes it.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(dlg.result(), mrOk);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(TavButton, ThreeDBorderIsTwoPixelsAndReversesWhenPressed)
{
    QWidget w;
    auto *b = new TTavButton(&w);
    b->setGeometry(0, 0, 40, 20);
    b->SetStyle(btsColor);
    b->SetShape(sfmRect);
    b->SetBorderStyle(bds3D);
    w.show();
    const QImage up = b->grab().toImage();
    // With bds3D the border is 2 pixels wide, so column 2 already shows the face.
    EXPECT_EQ(b->BorderWidth(), 2);
    const QColor light = ColorToQColor(clBtnHighlight), dark = ColorToQColor(cl3DDkShadow);
    EXPECT_EQ(up.pixelColor(0, 10), light);
    EXPECT_EQ(up.pixelColor(39, 10), dark);
    EXPECT_EQ(up.pixelColor(2, 10), ColorToQColor(RGB(239, 235, 231)));

    // The button is entered first, as a real mouse would, before the press turns both outer edges
    // dark and changes the face.
    hover(b, true);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    const QImage down = b->grab().toImage();
    EXPECT_EQ(down.pixelColor(0, 10), dark);
    EXPECT_EQ(down.pixelColor(39, 10), dark);
    EXPECT_EQ(down.pixelColor(5, 10), ColorToQColor(RGB(214, 207, 198)));
    // Released at the end, so the button is not left pressed.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(10, 10));
}

TEST(TavButton, DisabledGlyphTurnsToTheDisabledColourAndHidesWhenAsked)
{
    QWidget w;
    auto *b = new TTavButton(&w);
    b->setGeometry(0, 0, 40, 24);
    b->SetStyle(btsColor);
    QImage glyph(8, 8, QImage::Format_RGB32);
    // The glyph's key colour is taken from its bottom-left pixel, so magenta is drawn as
    // transparent.
    glyph.fill(Qt::magenta);  // bottom-left pixel: transparent
    glyph.setPixelColor(4, 4, Qt::red);
    b->SetGlyph(glyph);
    w.show();
    // The 8x8 glyph is centred in 40x24: (40-8)/2 = 16 and (24-8)/2 = 8, so glyph pixel (4,4)
    // lands at (20,12).
    const QPoint red(16 + 4, 8 + 4);
    EXPECT_EQ(at(b, red.x(), red.y()), QColor(Qt::red));
    b->setEnabled(false);
    const QColor grey = at(b, red.x(), red.y());
    EXPECT_NE(grey, QColor(Qt::red));
    // Disabled, the red pixel turns grey (equal red and green), and the key colour next to it is
    // still not drawn.
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_NE(at(b, red.x() + 1, red.y()), QColor(Qt::magenta));

    // SetHideDisabled hides the button while it is disabled, and enabling shows it again.
    b->SetHideDisabled(true);
    EXPECT_FALSE(b->isVisible());
    b->setEnabled(true);
    EXPECT_TRUE(b->isVisible());
}

TEST(TavButton, ImageListGlyphShowsTheFaceAroundItsPicture)
{
    // A picture of the list with a transparent border: the face shows through, never a key colour.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x)
            picture.setPixelColor(x, y, Qt::red);
    TImageList images;
    images.Add(QIcon(QPixmap::fromImage(picture)));
    QWidget w;
    auto *b = new TTavButton(&w);
    b->setGeometry(0, 0, 40, 24);
    b->SetStyle(btsColor);
    b->SetImages(&images, 0);
    w.show();
    const QImage shot = b->grab().toImage();
    const QColor face = shot.pixelColor(2, 12);
    int red = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            EXPECT_NE(c, QColor(Qt::magenta)) << x << "," << y;
            red += c == QColor(Qt::red);
        }
    }
    // Exactly the 4x4 red square is drawn, and no magenta appears anywhere.
    EXPECT_EQ(red, 16);
    EXPECT_NE(face, QColor(Qt::magenta));
}

TEST(TavButton, RoundShapeCutsTheCorners)
{
    QWidget w;
    auto *b = new TTavButton(&w);
    b->setGeometry(0, 0, 30, 20);
    w.show();
    // Each Region check follows a grab(), which paints the button first.
    b->grab();
    // The default round shape leaves out corner pixels (0,0) and (29,19) but keeps (1,0).
    EXPECT_FALSE(b->Region().contains(QPoint(0, 0)));
    EXPECT_FALSE(b->Region().contains(QPoint(29, 19)));
    EXPECT_TRUE(b->Region().contains(QPoint(1, 0)));
    b->SetShape(sfmRect);
    b->grab();
    EXPECT_TRUE(b->Region().contains(QPoint(0, 0)));
}

TEST(TavButton, GradientBands)
{
    struct Case {
        TdxGradientStyle style;
        QPoint first, last;
    } cases[] = {{gsTop, {3, 0}, {3, 15}}, {gsBottom, {3, 15}, {3, 0}}, {gsLeft, {0, 3}, {31, 3}}, {gsRight, {31, 3}, {0, 3}}};
    for (const Case &c : cases) {
        TBitmap bmp;
        dxCreateGradientRect(32, 16, RGB(0, 0, 0), RGB(200, 100, 40), 8, c.style, false, bmp);
        ASSERT_EQ(bmp.size(), QSize(32, 16));
        EXPECT_EQ(bmp.pixelColor(c.first), QColor(0, 0, 0)) << c.style;
        EXPECT_EQ(bmp.pixelColor(c.last), QColor(200, 100, 40)) << c.style;
    }
    // Band 3 of 8 between 0 and 200: round(3 * 200 / 7) = 86.
    EXPECT_EQ(GetRValue(dxGradientBandColor(RGB(0, 0, 0), RGB(200, 0, 0), 3, 8)), 86);

    TBitmap none;
    // Zero width yields a null bitmap.
    dxCreateGradientRect(0, 10, clBlack, clWhite, 8, gsTop, true, none);
    EXPECT_TRUE(none.isNull());

    // Dithering scatters the previous band's colour into the band's first rows,
    // repeated across in steps of 16.
    TBitmap a, b;
    int calls = 0;
    // The callback returns 0 for every random draw. The test only needs it called at least once.
    dxCreateGradientRect(40, 16, RGB(0, 0, 0), RGB(255, 255, 255), 4, gsTop, true, a, [&](int range) {
        ++calls;
        return 0;
    });
    EXPECT_GT(calls, 0);
    // Height 16 with 4 bands gives 4 rows per band.
    EXPECT_EQ(a.pixelColor(0, 4), QColor(0, 0, 0));  // band 1 starts at row 4, hit by band 0's colour
    EXPECT_EQ(a.pixelColor(16, 4), a.pixelColor(0, 4));
    // Row 5 keeps band 1's own colour: round(1 * 255 / 3) = 85.
    EXPECT_EQ(a.pixelColor(0, 5), QColor(85, 85, 85));
    dxCreateGradientRect(40, 16, RGB(0, 0, 0), RGB(255, 255, 255), 4, gsTop, true, b);
    TBitmap c;
    dxCreateGradientRect(40, 16, RGB(0, 0, 0), RGB(255, 255, 255), 4, gsTop, true, c);
    // Without a callback, two runs with the same arguments give equal bitmaps.
    EXPECT_EQ(b, c);
}
