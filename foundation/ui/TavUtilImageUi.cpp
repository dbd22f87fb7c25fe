/*
 * Colours controls through their palettes, builds disabled pictures for button icons, takes screen
 * shots of windows and fetches the style's message icons. Edits, combos, spin boxes and scroll
 * areas, the input controls, paint their face with the Base and Text roles, all other widgets with
 * Window and WindowText, so the setter and the getter both choose the role through isInputControl.
 * GetSearchColor uses those setters and keeps the line edit's text and selection across the
 * recolouring. The style icons need a widget application; without one a null pixmap comes back.
 */
#include "TavUtilImageUi.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

// QAbstractScrollArea covers list, tree and text views, whose viewport paints with Base.
bool isInputControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractScrollArea *>(w);
}

} // namespace

// ---------------------------------------------------------------- control colours

void EnabledColor(QWidget *Control)
{
    if (!Control)
        return;
    // The control's own state, not the one inherited from a disabled parent.
    SetControlColor(Control, EnabledColor(!Control->testAttribute(Qt::WA_ForceDisabled)));
}

void EnabledColor(QWidget *Control, bool Enabled)
{
    if (!Control)
        return;
    // setEnabled runs before colouring so the colour follows the new own state.
    Control->setEnabled(Enabled);
    EnabledColor(Control);
}

void SetControlColor(QWidget *Control, TColor Color)
{
    if (!Control)
        return;
    const QColor c = ColorToQColor(Color);
    QPalette pal = Control->palette();
    if (isInputControl(Control)) {
        // All three colour groups get the colour, so the face does not change when the window
        // loses focus or the control is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::Base, c);
        // A combo's closed face paints with Button, so that role is set too.
        if (qobject_cast<QComboBox *>(Control))
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                pal.setColor(group, QPalette::Button, c);
    } else {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::Window, c);
        // Without auto fill a plain widget leaves its Window colour unpainted.
        Control->setAutoFillBackground(true);
    }
    Control->setPalette(pal);
}

void SetControlFontColor(QWidget *Control, TColor Color)
{
    if (!Control)
        return;
    const QColor c = ColorToQColor(Color);
    QPalette pal = Control->palette();
    // Only Active and Inactive are set, so disabled text keeps the style's disabled colour.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        if (isInputControl(Control)) {
            pal.setColor(group, QPalette::Text, c);
            if (qobject_cast<QComboBox *>(Control))
                pal.setColor(group, QPalette::ButtonText, c);
        } else {
            pal.setColor(group, QPalette::WindowText, c);
        }
    }
    Control->setPalette(pal);
}

TColor GetControlColor(const QWidget *Control)
{
    if (!Control)
        return clNone;
    // Reads the role the setter writes for this kind of control, in the palette's current group.
    return QColorToColor(Control->palette().color(isInputControl(Control) ? QPalette::Base : QPalette::Window));
}

void GetSearchColor(QWidget *Control, bool Found, bool HasSearchValue)
{
    if (!Control)
        return;
    QComboBox *cb = qobject_cast<QComboBox *>(Control);
    // Only an editable combo has a line edit; other controls are just recoloured.
    QLineEdit *edit = cb ? cb->lineEdit() : nullptr;
    QString text;
    // The line edit's text, selection and cursor are taken before the palette change and put back
    // after it.
    int selStart = -1, selLength = 0, cursor = 0;
    if (edit) {
        text = edit->text();
        selStart = edit->selectionStart();
        selLength = int(edit->selectedText().size());
        cursor = edit->cursorPosition();
    }
    if (HasSearchValue && !Found) {
        SetControlColor(Control, TColor(0x006666FF));
        SetControlFontColor(Control, clWhite);
    } else {
        SetControlColor(Control, clWindow);
        SetControlFontColor(Control, clWindowText);
    }
    if (edit) {
        if (edit->text() != text)
            edit->setText(text);
        // With no selection only the cursor position is restored.
        if (selStart >= 0)
            edit->setSelection(selStart, selLength);
        else
            edit->setCursorPosition(cursor);
    }
}

// ---------------------------------------------------------------- pictures of controls

void Btn_CreateDisabledGlyph(QAbstractButton *Btn, bool CreateAlways)
{
    if (!Btn)
        return;
    const QVariant numGlyphs = Btn->property("NumGlyphs");
    // Without CreateAlways, a button whose "NumGlyphs" is set and is not 1 is left alone; a button
    // without the property is handled.
    if (!CreateAlways && numGlyphs.isValid() && numGlyphs.toInt() != 1)
        return;
    // The icon is rendered at the button's icon size to get the picture that is recoloured.
    const QPixmap glyph = Btn->icon().pixmap(Btn->iconSize());
    if (glyph.isNull() || glyph.width() < 1)
        return;
    const QImage original = glyph.toImage();
    QImage copy = original;
    ImageToColorscale(copy, clBtnFace, clWhite, clNone);
    if (original.hasAlphaChannel()) {
        // Keep the glyph's transparent parts transparent.
        copy.convertTo(QImage::Format_ARGB32);
        const QImage alpha = original.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < copy.height(); ++y) {
            QRgb *dst = reinterpret_cast<QRgb *>(copy.scanLine(y));
            const QRgb *src = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
            for (int x = 0; x < copy.width(); ++x)
                dst[x] = qRgba(qRed(dst[x]), qGreen(dst[x]), qBlue(dst[x]), qAlpha(src[x]));
        }
    }
    QIcon icon;
    icon.addPixmap(glyph, QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(copy), QIcon::Disabled);
    Btn->setIcon(icon);
    // Marking two pictures makes later calls without CreateAlways skip this button.
    Btn->setProperty("NumGlyphs", 2);
}
bool ScreenShot(TBitmap &Bitmap, QWidget *Handle)
{
    if (!Handle)
        return false;
    QWidget *window = Handle->window();
    QPixmap shot;
    if (QScreen *screen = window->screen()) {
        const QRect frame = window->frameGeometry();
        // Grabs the screen area under the window's frame, title bar included.
        shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    if (shot.isNull())
        shot = window->grab();  // without the frame where the screen cannot be read
    if (shot.isNull())
        return false;
    Bitmap = shot.toImage();
    return true;
}

QPixmap GetSysIcon(TMsgDlgType MsgDlgType, bool Large)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QPixmap();
    QStyle *style = QApplication::style();
    // mtInformation and mtCustom keep the information icon.
    QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
    switch (MsgDlgType) {
    case mtWarning: sp = QStyle::SP_MessageBoxWarning; break;
    case mtError: sp = QStyle::SP_MessageBoxCritical; break;
    case mtConfirmation: sp = QStyle::SP_MessageBoxQuestion; break;
    case mtInformation:
    case mtCustom: break;
    }
    // The style's large or small icon size picks the pixmap's square size.
    const int size = style->pixelMetric(Large ? QStyle::PM_LargeIconSize : QStyle::PM_SmallIconSize);
    return style->standardIcon(sp).pixmap(QSize(size, size));
}
