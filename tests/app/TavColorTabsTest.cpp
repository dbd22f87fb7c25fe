/*
 * Tests of the coloured tab strip, built by a fixture that copies a page control's pages and puts
 * two menu tabs in front of them. The tests check how the active tab and the band are painted, how
 * the palette cycles, how keys and clicks select tabs (counted through OnChange), how wide tabs
 * are and how the picture at the right end behaves. Every test that reads tab areas or colours
 * grabs the strip first. Strip indexes count the menu tabs, so with four pages, entries 2 to 5 are
 * page tabs 0 to 3 of ActivePageIndex.
 */
#include "app/TavColorTabs.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window's strip: "Datei" and "Extras" menu tabs in front of the pages of a page control.
struct Strip {
    QWidget window;
    QTabWidget pages{&window};
    // Parented to window, so the window deletes it; pages is likewise a child of window.
    TTavColorTabs *tabs = new TTavColorTabs(&window);
    QMenu fileMenu, extrasMenu;
    // Number of OnChange calls; only what a test does is counted, because the handler is attached
    // at the end of setup.
    int changes = 0;

    explicit Strip(int pageCount = 4)
    {
        for (int i = 0; i < pageCount; ++i)
            pages.addTab(new QWidget, QStringLiteral("Seite %1").arg(i + 1));
        tabs->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        tabs->SetFontColor(clWhite);
        // Pages come first; the two inserts below then push them back to strip indexes 2 onwards.
        tabs->Pages().LoadFromPageControl(&pages);
        // Inserting at 0 and then at 1 leaves "Datei" first and "Extras" second.
        for (auto [index, caption, menu] : {std::tuple{0, "Datei", &fileMenu}, std::tuple{1, "Extras", &extrasMenu}}) {
            TTavColorPage *m = tabs->Pages().Insert(index);
            m->SetCaption(QString::fromUtf8(caption));
            m->IsMenu = true;
            m->PopupMenu = menu;
        }
        tabs->SetTabColors(ctcBlue);
        tabs->OnChange = [this](QObject *) { ++changes; };
        // The height comes from the strip itself, so the band and the raised tab both fit in a
        // grab.
        tabs->setGeometry(0, 0, 700, tabs->StripHeight());
        window.resize(700, 200);
    }
    QImage grab() { return tabs->grab().toImage(); }
};

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

} // namespace

TEST(TavColorTabs, ActivePageIsRaisedAndColoursTheBand)
{
    Strip s;
    EXPECT_EQ(s.tabs->ActivePageIndex(), 0);
    const QImage img = s.grab();
    ASSERT_FALSE(img.isNull());
    // The coloured band lies three pixels above the bottom edge and is sampled at both ends and
    // the middle, so it must span the full width in the active page's colour.
    const int bandY = s.tabs->StripHeight() - 3;
    for (int x : {1, 350, 698})
        EXPECT_EQ(img.pixelColor(x, bandY), rgb(131, 184, 228)) << x;

    // The third tab is the first page tab: raised to the top, the menu tabs are not.
    const TRect active = s.tabs->Pages()[2]->Area();
    EXPECT_EQ(active.Top, 0);
    // Inactive tabs, menu tabs included, start five pixels lower than the raised active tab.
    EXPECT_EQ(s.tabs->Pages()[0]->Area().Top, 5);
    EXPECT_EQ(s.tabs->Pages()[3]->Area().Top, 5);
    EXPECT_EQ(img.pixelColor(active.Left + 3, 1), rgb(131, 184, 228));
    // Menu tabs side by side keep a one-pixel gap.
    EXPECT_EQ(s.tabs->Pages()[0]->Area().Right + 1, s.tabs->Pages()[1]->Area().Left);
    EXPECT_EQ(img.pixelColor(s.tabs->Pages()[1]->Area().Left + 2, 10), rgb(224, 237, 248));
}

TEST(TavColorTabs, PaletteCyclesOverPageTabsOnly)
{
    // With six pages the sixth page tab repeats the first colour, so the palette has five entries;
    // menu tabs are skipped, hence the offset of 2.
    Strip s(6);
    s.grab();
    const TColor expected[] = {RGB(131, 184, 228), RGB(75, 145, 205), RGB(41, 113, 185),
                               RGB(28, 71, 140),   RGB(24, 49, 89),   RGB(131, 184, 228)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.tabs->Pages()[i + 2]->Color(), expected[i]) << i;
}

TEST(TavColorTabs, ArrowKeysStopAtTheEnds)
{
    Strip s;
    s.window.show();
    s.tabs->setFocus();
    // At index 0, Left has nowhere to go and must not fire OnChange.
    QTest::keyClick(s.tabs, Qt::Key_Left);
    EXPECT_EQ(s.changes, 0);
    QTest::keyClick(s.tabs, Qt::Key_Right);
    EXPECT_EQ(s.tabs->ActivePageIndex(), 1);
    EXPECT_EQ(s.changes, 1);
    // 3 is the last of four pages, so Right stays put and fires no change.
    s.tabs->SetActivePageIndex(3);
    s.changes = 0;
    QTest::keyClick(s.tabs, Qt::Key_Right);
    EXPECT_EQ(s.tabs->ActivePageIndex(), 3);
    EXPECT_EQ(s.changes, 0);
}

TEST(TavColorTabs, IndexSetterIgnoresSameAndOutOfRange)
{
    Strip s;
    // 0 is already active, 4 is one past the last of four pages, and -2 and 99 are out of range;
    // none of these counts as a change.
    for (int v : {0, 4, -2, 99})
        s.tabs->SetActivePageIndex(v);
    EXPECT_EQ(s.changes, 0);
    // -1 deselects all pages and counts as one change.
    s.tabs->SetActivePageIndex(-1);
    EXPECT_EQ(s.changes, 1);
    EXPECT_EQ(s.tabs->ActivePageIndexFromPageControl(), -1);
    // Page control and strip indexes coincide here, so page control index 2 yields ActivePageIndex
    // 2.
    s.tabs->SetActivePageIndexFromPageControl(2);
    EXPECT_EQ(s.tabs->ActivePageIndex(), 2);
    EXPECT_EQ(s.tabs->ActivePageIndexFromPageControl(), 2);
}

TEST(TavColorTabs, ClicksSelectPagesAndOpenMenus)
{
    Strip s;
    s.window.show();
    s.grab();
    TTavColorPage *menuClicked = nullptr;
    s.tabs->OnMenuClick = [&](QObject *, TTavColorPage *p) { menuClicked = p; };
    const TRect fourth = s.tabs->Pages()[4]->Area();
    // Strip entry 4 is the third page tab, so the click selects ActivePageIndex 2.
    QTest::mouseClick(s.tabs, Qt::LeftButton, {}, QPoint(fourth.Left + 5, 10));
    EXPECT_EQ(s.tabs->ActivePageIndex(), 2);
    EXPECT_EQ(s.changes, 1);
    const TRect menu = s.tabs->Pages()[1]->Area();
    // A menu tab click reports its entry through OnMenuClick and pops up its menu but leaves the
    // active page alone.
    QTest::mouseClick(s.tabs, Qt::LeftButton, {}, QPoint(menu.Left + 5, 10));
    EXPECT_EQ(menuClicked, s.tabs->Pages()[1]);
    EXPECT_TRUE(s.extrasMenu.isVisible());
    s.extrasMenu.hide();
    EXPECT_EQ(s.tabs->ActivePageIndex(), 2);
}

TEST(TavColorTabs, TabWidths)
{
    Strip s(1);
    // Clear removes the menu tabs too, so the two tabs added below are entries 0 and 1.
    s.tabs->Pages().Clear();
    struct Case {
        const char *caption;
        const char *badge;
        int minWidth;
    } cases[] = {{"A", "", 60}, {"B", "3", 60 + 5 + 5}};
    for (const Case &c : cases) {
        TTavColorPage *p = s.tabs->Pages().Add();
        p->SetCaption(QString::fromUtf8(c.caption));
        p->SetBadge(QString::fromUtf8(c.badge));
    }
    // No tab is active while the widths are measured.
    s.tabs->SetActivePageIndex(-1);
    s.grab();
    // A narrow caption without badge or image: 50 + 10.
    EXPECT_EQ(RectWidth(s.tabs->Pages()[0]->Area()), 60);
    // A badge adds its box (at least as wide as high) and 5, instead of 10.
    EXPECT_GT(RectWidth(s.tabs->Pages()[1]->Area()), 60 + 5);
}

TEST(TavColorTabs, PictureTooCloseToTheTabsIsNotDrawnButClickable)
{
    Strip s;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    s.tabs->SetPicture(picture);
    int pictureClicks = 0;
    s.tabs->OnPictureClick = [&](QObject *) { ++pictureClicks; };
    s.grab();
    const int lastRight = s.tabs->Pages()[5]->Area().Right;
    // Wide enough: drawn at the right end.
    const int imgLeft = 700 - 20 - 5;
    // The picture is centred vertically between 5 and StripHeight - 6: for a 10-pixel picture, y =
    // (StripHeight - 16) / 2 + 5.
    const int y = (s.tabs->StripHeight() - 6 - 10) / 2 + 5;
    EXPECT_EQ(s.grab().pixelColor(imgLeft + 2, y), QColor(Qt::red));

    // Width is lastRight + 33, so the picture would start at width - 25 = lastRight + 8, too close
    // to the last tab to be drawn; a click there still reaches OnPictureClick.
    s.tabs->setFixedWidth(lastRight + 20 + 5 + 8);
    const QImage narrow = s.grab();
    const int left = s.tabs->width() - 25;
    EXPECT_NE(narrow.pixelColor(left + 2, y), QColor(Qt::red));
    s.window.show();
    QTest::mouseClick(s.tabs, Qt::LeftButton, {}, QPoint(left + 2, y));
    EXPECT_EQ(pictureClicks, 1);
}
