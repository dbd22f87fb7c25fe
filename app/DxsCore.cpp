/*
 * A base widget that turns Qt mouse, focus, enabled and palette events into virtual Hook methods.
 * These hooks keep the dsHotLight, dsFocused and dsSelected bits of FDrawState and repaint unless
 * updates are locked. A click counts only when the left button is both pressed and released inside
 * the widget; Click can then end the surrounding dialog. Free helpers compute gradient band
 * colours, paint banded and optionally dithered gradient bitmaps, and draw or measure text with an
 * embossed look when disabled.
 */
#include "DxsCore.h"

#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>

// ---------------------------------------------------------------- TdxCustomControl

TdxCustomControl::TdxCustomControl(QWidget *parent) : QWidget(parent)
{
    // With WA_Hover set, Qt sends hover events and updates the widget as the mouse enters and
    // leaves.
    setAttribute(Qt::WA_Hover, true);
}

void TdxCustomControl::UnlockUpdate()
{
    // A single update after unlocking shows every state change the hooks made while repaints were
    // suppressed.
    FLocked = false;
    update();
}

void TdxCustomControl::Repaint()
{
    if (!FLocked)
        update();
}

void TdxCustomControl::Click()
{
    // A modal result of 0 means "do not close". The dialog is ended before OnClick runs, and only
    // when the top-level window is a QDialog.
    if (FModalResult != 0) {
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->done(FModalResult);
    }
    if (OnClick)
        OnClick(this);
}

void TdxCustomControl::HookEnabledChanged() { Repaint(); }
void TdxCustomControl::HookParentColorChanged() { Repaint(); }
void TdxCustomControl::HookTextChanged() { Repaint(); }

void TdxCustomControl::HookFocusedChanged()
{
    if (hasFocus()) {
        FDrawState |= dsFocused;
    } else {
        // Losing focus clears dsSelected as well, so a pressed look does not stay if focus leaves
        // during a press.
        FDrawState &= ~unsigned(dsFocused | dsSelected);
    }
    QWidget *focus = window()->focusWidget();
    // IsSibling is true only when the window's focus widget is a different TdxCustomControl.
    IsSibling = focus && focus != this && qobject_cast<TdxCustomControl *>(focus);
    Repaint();
}

void TdxCustomControl::HookMouseDown()
{
    // A mouse press takes focus unless the focus policy is NoFocus.
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    FDrawState |= dsSelected;
    Repaint();
}

void TdxCustomControl::HookMouseEnter()
{
    FDrawState |= dsHotLight;
    Repaint();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TdxCustomControl::HookMouseLeave()
{
    FDrawState &= ~unsigned(dsHotLight);
    Repaint();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TdxCustomControl::HookMouseUp()
{
    FDrawState &= ~unsigned(dsSelected);
    Repaint();
}

void TdxCustomControl::enterEvent(QEnterEvent *Event)
{
    HookMouseEnter();
    QWidget::enterEvent(Event);
}

void TdxCustomControl::leaveEvent(QEvent *Event)
{
    HookMouseLeave();
    QWidget::leaveEvent(Event);
}

void TdxCustomControl::focusInEvent(QFocusEvent *Event)
{
    HookFocusedChanged();
    QWidget::focusInEvent(Event);
}

void TdxCustomControl::focusOutEvent(QFocusEvent *Event)
{
    HookFocusedChanged();
    QWidget::focusOutEvent(Event);
}

void TdxCustomControl::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton) {
        FMousePressed = true;
        HookMouseDown();
    }
    QWidget::mousePressEvent(Event);
}

void TdxCustomControl::mouseMoveEvent(QMouseEvent *Event)
{
    HookMouseMove(Event->position().toPoint());
    QWidget::mouseMoveEvent(Event);
}

void TdxCustomControl::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton) {
        // The click needs a press that started on this control and a release inside its rectangle;
        // releasing outside cancels it. HookMouseUp clears the pressed look before Click may close
        // the dialog.
        const bool wasPressed = FMousePressed;
        FMousePressed = false;
        HookMouseUp();
        if (wasPressed && rect().contains(Event->position().toPoint()))
            Click();
    }
    QWidget::mouseReleaseEvent(Event);
}

void TdxCustomControl::resizeEvent(QResizeEvent *Event)
{
    HookResized();
    QWidget::resizeEvent(Event);
}

void TdxCustomControl::changeEvent(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::EnabledChange: HookEnabledChanged(); break;
    case QEvent::PaletteChange: HookParentColorChanged(); break;
    default: break;
    }
    QWidget::changeEvent(Event);
}

// ---------------------------------------------------------------- drawing

void dxDrawLine(QPainter &Canvas, int X1, int Y1, int X2, int Y2)
{
    Canvas.drawLine(X1, Y1, X2, Y2);
}

TColor dxGradientBandColor(TColor Low, TColor High, int Band, int Bands)
{
    Low = GetRealColor(Low);
    High = GetRealColor(High);
    // The divisor of Bands-1 makes band 0 exactly Low and the last band exactly High, and max(1,
    // …) avoids division by zero for a single band. With channel 0 to 255 over 3 bands, band 1 is
    // round(127.5) = 128.
    const int d = std::max(1, Bands - 1);
    auto channel = [&](int lo, int hi) {
        return std::clamp(lo + int(std::nearbyint(double(Band) * (hi - lo) / d)), 0, 255);
    };
    return RGB(channel(GetRValue(Low), GetRValue(High)), channel(GetGValue(Low), GetGValue(High)),
               channel(GetBValue(Low), GetBValue(High)));
}

void dxCreateGradientRect(int Width, int Height, TColor StartColor, TColor EndColor, TdxColorSteps ColorSteps,
                          TdxGradientStyle Style, bool Dithered, TBitmap &Bitmap, const TdxRandom &Random)
{
    // With an empty size the function returns early and Bitmap stays as it was.
    if (Width <= 0 || Height <= 0)
        return;
    // Without a caller-supplied source, a generator seeded the same way on every call makes the
    // dithering repeat identically; it picks values by modulo of range.
    std::mt19937 fixedSource(0x7a5b);
    const TdxRandom random = Random ? Random : TdxRandom([&fixedSource](int range) {
        return int(fixedSource() % unsigned(range));
    });
    // ColorSteps is clamped to 2..255 bands.
    const int n = std::clamp(ColorSteps, 2, 255);
    Bitmap = QImage(Width, Height, QImage::Format_RGB32);
    Bitmap.fill(ColorToQColor(StartColor));

    TColor low = StartColor, high = EndColor;
    // For gsRight and gsBottom the colours are swapped, so StartColor ends up at the right or
    // bottom edge.
    if (Style == gsRight || Style == gsBottom)
        std::swap(low, high);
    const bool rows = Style == gsTop || Style == gsBottom;
    const int length = rows ? Height : Width;  // along the gradient
    const int across = rows ? Width : Height;
    // setPixel maps a position along the gradient and one across it to x and y according to the
    // direction.
    auto setPixel = [&](int along, int side, QRgb c) {
        if (rows)
            reinterpret_cast<QRgb *>(Bitmap.scanLine(along))[side] = c;
        else
            reinterpret_cast<QRgb *>(Bitmap.scanLine(side))[along] = c;
    };

    QRgb previous = 0;
    for (int i = 0; i < n; ++i) {
        // Integer division spreads the remainder over the bands; a length of 10 in 4 bands gives
        // the ranges 0-2, 2-5, 5-7 and 7-10.
        const int start = int(qint64(i) * length / n);
        const int end = int(qint64(i + 1) * length / n);
        const QRgb c = ColorToQColor(dxGradientBandColor(low, high, i, n)).rgb();
        for (int a = start; a < end; ++a) {
            for (int s = 0; s < across; ++s)
                setPixel(a, s, c);
        }
        const int size = end - start;
        // Band 0 has no predecessor and empty bands are skipped, which also keeps random from
        // getting a range of 0. Only the first 16 lines across get size+1 scattered pixels.
        if (Dithered && i > 0 && size > 0) {
            for (int s = 0; s < std::min(16, across); ++s) {
                for (int k = 0; k <= size; ++k)
                    setPixel(start + random(size), s, previous);
            }
        }
        previous = c;
    }
    // The dithered first 16 lines across the gradient repeat over the whole bitmap.
    for (int s = 16; s < across; ++s) {
        for (int a = 0; a < length; ++a) {
            const QRgb c = rows ? reinterpret_cast<const QRgb *>(Bitmap.constScanLine(a))[s % 16]
                                : reinterpret_cast<const QRgb *>(Bitmap.constScanLine(s % 16))[a];
            setPixel(a, s, c);
        }
    }
}

void dxRenderText(const QWidget *Parent, QPainter &Canvas, const QString &Text, const QFont &Font, const QColor &Color,
                  bool Enabled, bool ShowAccelChar, QRect &Rect, int Flags)
{
    // dxCalcRect is removed before the flags reach Qt, and a left alignment becomes a right one
    // under a right-to-left parent.
    int flags = Flags & ~dxCalcRect;
    flags |= ShowAccelChar ? Qt::TextShowMnemonic : 0;
    if (Parent && Parent->layoutDirection() == Qt::RightToLeft && (flags & Qt::AlignHorizontal_Mask) == Qt::AlignLeft)
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
    Canvas.setFont(Font);
    if (Flags & dxCalcRect) {
        QString measured = Text;
        // An empty text, or a lone "&" that would show as a mnemonic mark only, is measured as a
        // space so the result still has one line's height.
        if (measured.isEmpty() || (ShowAccelChar && measured == QStringLiteral("&")))
            measured = QStringLiteral(" ");
        // A positive Rect width bounds the measurement, for example for word wrap; otherwise a
        // 0xFFFF-square area is used. Only Rect's size changes, its position stays.
        const QRect bounds = Canvas.fontMetrics().boundingRect(Rect.width() > 0 ? Rect : QRect(0, 0, 0xFFFF, 0xFFFF),
                                                               flags, measured);
        Rect.setSize(bounds.size());
        return;
    }
    if (Enabled) {
        Canvas.setPen(Color);
        Canvas.drawText(Rect, flags, Text);
        return;
    }
    // A disabled text is drawn twice: a highlight copy shifted by (1,1), then the shadow colour on
    // top, which gives the embossed look.
    Canvas.setPen(ColorToQColor(clBtnHighlight));
    Canvas.drawText(Rect.translated(1, 1), flags, Text);
    Canvas.setPen(ColorToQColor(clBtnShadow));
    Canvas.drawText(Rect, flags, Text);
}
