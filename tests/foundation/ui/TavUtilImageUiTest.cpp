/*
 * Checks the image helpers against the current style: stock message icons at the style's large and
 * small sizes, a disabled glyph made for a button icon, and the base and text colours set for
 * enabled, disabled and search-result controls.
 */
#include "foundation/ui/TavUtilImageUi.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// Builds a single-colour image of the given size and pixel format.
QImage filled(int w, int h, QColor c, QImage::Format fmt = QImage::Format_RGB32)
{
    QImage img(w, h, fmt);
    img.fill(c);
    return img;
}

} // namespace

TEST(TavUtilImageUi, StockIcons)
{
    const QPixmap icon = GetSysIcon(mtError, true);
    const int large = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.width(), large);
    const QImage expected =
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(QSize(large, large)).toImage();
    // The large error icon must match the style's critical message icon pixel for pixel.
    EXPECT_EQ(icon.toImage(), expected);
    EXPECT_EQ(GetSysIcon(mtWarning, false).width(),
              QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize));
}

TEST(TavUtilImageUi, DisabledGlyph)
{
    QPushButton btn;
    QImage glyph = filled(16, 16, Qt::red, QImage::Format_ARGB32);
    glyph.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    btn.setIconSize(QSize(16, 16));
    btn.setIcon(QIcon(QPixmap::fromImage(glyph)));
    Btn_CreateDisabledGlyph(&btn);
    // Creating the glyph marks the button as holding two glyphs and adds a disabled image that no
    // longer shows the red.
    EXPECT_EQ(btn.property("NumGlyphs").toInt(), 2);
    const QImage disabled = btn.icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    const QImage normal = btn.icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    EXPECT_EQ(normal.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_NE(disabled.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(disabled.pixelColor(0, 0).alpha(), 0);  // transparency kept
}

TEST(TavUtilImageUi, ControlColours)
{
    QWidget parent;
    QLineEdit edit(&parent);
    EnabledColor(&edit, false);
    EXPECT_FALSE(edit.isEnabled());
    // A disabled edit gets the button face colour and an enabled one the window colour.
    EXPECT_EQ(GetControlColor(&edit), GetRealColor(clBtnFace));
    EnabledColor(&edit, true);
    EXPECT_EQ(GetControlColor(&edit), GetRealColor(clWindow));
    parent.setEnabled(false);  // the edit's own state counts, not its parent's
    EnabledColor(&edit);
    EXPECT_EQ(GetControlColor(&edit), GetRealColor(clWindow));

    QComboBox cb;
    cb.setEditable(true);
    cb.setEditText(QStringLiteral("Suchtext"));
    cb.lineEdit()->setSelection(2, 3);
    GetSearchColor(&cb, false, true);
    // A failed search paints a red background with white text, leaving the text and selection
    // untouched; a success returns to window colours.
    EXPECT_EQ(cb.palette().color(QPalette::Base), QColor(255, 102, 102));
    EXPECT_EQ(cb.palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(cb.currentText(), QStringLiteral("Suchtext"));
    EXPECT_EQ(cb.lineEdit()->selectedText(), QStringLiteral("cht"));
    GetSearchColor(&cb, true, true);
    EXPECT_EQ(GetControlColor(&cb), GetRealColor(clWindow));
    EXPECT_EQ(QColorToColor(cb.palette().color(QPalette::Text)), GetRealColor(clWindowText));
}
