/*
 * Exercises the small custom widgets through synthetic mouse, hover and click events. It covers
 * the link label's colours, fonts, commands and copy menu, the bevel's line colour and the size
 * grip's behaviour when maximised. It also covers the three-state radio group, word-wrapping check
 * and radio buttons and the themed edit border. Most tests build a parent widget, change one
 * setting and read back colours, geometry or recorded callbacks.
 */
#include "foundation/TavUtilShell.h"
#include "foundation/ui/MLCBRB.h"
#include "foundation/ui/SizeGrip.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavLabel.h"
#include "foundation/ui/TavTheme.h"
#include "foundation/ui/TripleRadioButton.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Sends a move event straight to the widget with the given buttons held, so no real pointer is
// needed.
void moveMouse(QWidget *w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Delivers an enter or a leave event directly, which is what the label's hover handling reacts to.
void hover(QWidget *w, bool in)
{
    if (in) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

} // namespace

TEST(TavLabel, HoverFontsAndEvents)
{
    QWidget parent;
    auto *l = new TTavLabel(QStringLiteral("www.tavrosk.example"), &parent);
    int enters = 0, exits = 0;
    l->OnMouseEnter = [&](QObject *) { ++enters; };
    l->OnMouseExit = [&](QObject *) { ++exits; };
    // Dark blue is the resting colour and the caption is underlined from the start; hovering
    // switches to pure blue.
    EXPECT_EQ(l->CurrentFont().Color, RGB(0, 0, 128));
    EXPECT_TRUE(l->font().underline());
    hover(l, true);
    EXPECT_EQ(l->CurrentFont().Color, RGB(0, 0, 255));
    hover(l, false);
    EXPECT_EQ(l->CurrentFont().Color, RGB(0, 0, 128));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);

    // With hover turned off the colour stays put, but the enter callback still fires.
    l->SetHover(false);
    hover(l, true);
    EXPECT_EQ(l->CurrentFont().Color, RGB(0, 0, 128));
    EXPECT_EQ(enters, 2);
}

TEST(TavLabel, TakesNameAndSizeOfTheParentFont)
{
    QWidget parent;
    auto *l = new TTavLabel(QStringLiteral("Link"), &parent);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSize(17);
    parent.setFont(f);
    EXPECT_EQ(l->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(l->font().pointSize(), 17);
    EXPECT_TRUE(l->font().underline());
    EXPECT_EQ(l->CurrentFont().Color, RGB(0, 0, 128));
    EXPECT_EQ(l->FontHover().Font.pointSize(), 17);

    // After this, parent font changes no longer reach the label, so its size stays at 17.
    l->SetParentFontFix(false);
    QFont g(QStringLiteral("DejaVu Sans"));
    g.setPointSize(8);
    parent.setFont(g);
    EXPECT_EQ(l->font().pointSize(), 17);
}

TEST(TavLabel, ClickRunsTheCommandOrTheCaption)
{
    QStringList opened;
    // The shell handler is swapped for one that records URLs, and the previous one is put back
    // before the assertions, so a failed ASSERT cannot leave it installed.
    const TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &u) {
        opened << u.toString();
        return true;
    });
    QWidget parent;
    parent.resize(300, 50);
    auto *l = new TTavLabel(QStringLiteral("https://www.tavrosk.example/"), &parent);
    l->resize(200, 20);
    parent.show();
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(opened.isEmpty());  // commands are off until enabled
    l->CommandEnabled = true;
    // Enabled but with no command set, the click opens the caption itself.
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5));
    l->Command = QStringLiteral("mailto:info@tavrosk.example?subject=Catalox");
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5));
    SetShellOpenHandler(previous);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QStringLiteral("https://www.tavrosk.example/"));
    EXPECT_EQ(opened[1], QStringLiteral("mailto:info@tavrosk.example?subject=Catalox"));
}

TEST(TavLabel, CopyMenu)
{
    TTavLabel l(QStringLiteral("Tavrosk GmbH"));
    EXPECT_EQ(l.PopupMenu(), nullptr);
    l.SetCopyMenu(true);
    ASSERT_NE(l.PopupMenu(), nullptr);
    ASSERT_EQ(l.PopupMenu()->actions().size(), 1);
    EXPECT_EQ(l.PopupMenu()->actions()[0]->text(), QStringLiteral("Kopieren"));
    l.SetCopyMenuCaption(QStringLiteral("Adresse kopieren"));
    EXPECT_EQ(l.PopupMenu()->actions()[0]->text(), QStringLiteral("Adresse kopieren"));
    // Triggering the only action copies the caption text to the clipboard.
    l.PopupMenu()->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Tavrosk GmbH"));
    l.SetCopyMenu(false);
    EXPECT_EQ(l.PopupMenu(), nullptr);
}

TEST(TavBevel, SingleLinesAreOneMixedPixelLine)
{
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(200, 100, 50));
    parent.setPalette(pal);
    auto *line = new TTavBevel(&parent, bsTopLine);
    line->setGeometry(0, 0, 50, 4);
    // 8 % black on the parent's colour.
    const QColor mixed(184, 92, 46);
    // Each channel is scaled by 0.92, so 200, 100 and 50 become 184, 92 and 46.
    EXPECT_EQ(line->LineColor(), mixed);
    const QImage img = line->grab().toImage();
    // Only the top row gets the line; the row below keeps the parent's colour.
    EXPECT_EQ(img.pixelColor(10, 0), mixed);
    EXPECT_EQ(img.pixelColor(10, 1), QColor(200, 100, 50));

    line->SetShape(bsBottomLine);
    EXPECT_EQ(line->grab().toImage().pixelColor(10, 3), mixed);
    // A box is the toolkit's shaded frame: its two edges differ.
    line->SetShape(bsBox);
    line->resize(20, 20);
    const QImage box = line->grab().toImage();
    EXPECT_NE(box.pixelColor(0, 10), box.pixelColor(19, 10));
}

TEST(SizeGrip, NoResizeWhileMaximised)
{
    QDialog dlg;
    dlg.resize(300, 200);
    TSizeGrip grip(&dlg);
    dlg.show();
    // The grip sits in the dialog's bottom-right corner and follows resizes.
    EXPECT_EQ(grip.geometry().bottomRight(), QPoint(299, 199));
    dlg.resize(400, 300);
    EXPECT_EQ(grip.geometry().bottomRight(), QPoint(399, 299));

    dlg.showMaximized();
    moveMouse(&grip, QPoint(2, 2));
    // While maximised the grip shows a forbidden cursor, and a drag leaves the size unchanged.
    EXPECT_EQ(grip.cursor().shape(), Qt::ForbiddenCursor);
    const QSize before = dlg.size();
    QTest::mousePress(&grip, Qt::LeftButton, {}, QPoint(2, 2));
    moveMouse(&grip, QPoint(40, 40), Qt::LeftButton);
    QTest::mouseRelease(&grip, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(dlg.size(), before);
    dlg.showNormal();
    moveMouse(&grip, QPoint(3, 3));
    EXPECT_NE(grip.cursor().shape(), Qt::ForbiddenCursor);

    QWidget window;
    QWidget child(&window);
    try {
        // A grip whose owner is not a top-level window throws, and the message starts with the
        // grip's name.
        TSizeGrip wrong(&child, QStringLiteral("SizeGrip1"));
        FAIL() << "no window accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SizeGrip1: Owner muss TForm sein!"));
    }
}

TEST(TripleRadioButton, ValueButtonsAndChanges)
{
    QWidget page;
    auto *a = new TTripleRadioButton(&page);
    auto *b = new TTripleRadioButton(&page);
    a->SetCaption(QStringLiteral("Schreibgeschützt"));
    int changes = 0;
    a->OnChange = [&](QObject *) { ++changes; };
    EXPECT_TRUE(a->RBtnUnknown->isChecked());
    // Buttons start at left 90 and are 32 pixels apart: false sits at 122, and after the left
    // moves to 100, unknown sits at 164.
    EXPECT_EQ(a->RBtnFalse->x(), 90 + 32);

    // Setting the value it already has fires no change event.
    a->SetValue(blUnknown);
    EXPECT_EQ(changes, 0);
    a->RBtnTrue->click();
    EXPECT_EQ(a->Value(), blTrue);
    EXPECT_EQ(changes, 1);
    // Each control's buttons are exclusive among themselves only.
    b->RBtnFalse->click();
    EXPECT_TRUE(a->RBtnTrue->isChecked());
    EXPECT_TRUE(b->RBtnFalse->isChecked());

    // Between the two load calls, a value change checks the button without firing the change
    // event.
    a->BeginLoad();
    a->SetValue(blFalse);
    a->Loaded();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(a->RBtnFalse->isChecked());

    // The helper reaches both controls on the page.
    TRB_SetValue(&page, blTrue);
    EXPECT_EQ(a->Value(), blTrue);
    EXPECT_EQ(b->Value(), blTrue);
    a->SetBtnLeft(100);
    EXPECT_EQ(a->RBtnUnknown->x(), 100 + 64);
}

TEST(MultiLineButtons, KeepTheirTextAndWrapIt)
{
    const QString caption = QStringLiteral("Beim Start des Programms die zuletzt verwendeten Einstellungen laden");
    TMultiCheckBox check(caption);
    TMultiRadioButton radio(caption);
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(&check), static_cast<QAbstractButton *>(&radio)}) {
        EXPECT_EQ(b->text(), caption);
        const int oneLine = b->fontMetrics().height();
        // At 120 pixels the caption wraps to more than two lines; at 2000 it fits on one line plus
        // at most 8 pixels.
        EXPECT_GT(b->heightForWidth(120), 2 * oneLine);
        EXPECT_LE(b->heightForWidth(2000), oneLine + 8);
    }
    check.resize(120, check.heightForWidth(120));
    check.show();
    // The whole caption area toggles the box.
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(100, check.height() - 3));
    EXPECT_TRUE(check.isChecked());
    // Turning multi-line off also drops the height-for-width layout.
    check.SetMultiLine(false);
    EXPECT_FALSE(check.hasHeightForWidth());
}

TEST(TavTheme, EditBorderIsDrawn)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ThemePaintEditBorder(p, QRect(0, 0, 40, 20));
    }
    // The left edge is painted and the middle is left white.
    EXPECT_NE(img.pixelColor(0, 10), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(20, 10), QColor(Qt::white));
}
