/*
 * Draws a bevel that ignores the mouse. The four line shapes are single lines in LineColor, a
 * spacer draws nothing, and box and frame use the toolkit's shaded drawing, sunken when lowered.
 */
#include "TavBevel.h"

#include "foundation/TavUtilImage.h"

#include <QPainter>
#include <qdrawutil.h>

TTavBevel::TTavBevel(QWidget *parent, TBevelShape Shape, TBevelStyle Style)
    : QWidget(parent), FShape(Shape), FStyle(Style)
{
    // Clicks pass through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void TTavBevel::SetShape(TBevelShape Value)
{
    // An unchanged value causes no repaint.
    if (FShape == Value)
        return;
    FShape = Value;
    update();
}

void TTavBevel::SetStyle(TBevelStyle Value)
{
    if (FStyle == Value)
        return;
    FStyle = Value;
    update();
}

QColor TTavBevel::LineColor() const
{
    // Without a parent, the bevel mixes against its own background colour.
    const QWidget *p = parentWidget() ? parentWidget() : this;
    const TColor parentColor = QColorToColor(p->palette().color(p->backgroundRole()));
    return ColorToQColor(MixColor(clBlack, parentColor, 8));
}

void TTavBevel::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    const int w = width(), h = height();
    // Visual styles are always on here: single lines are one plain pixel line.
    canvas.setPen(LineColor());
    switch (FShape) {
    case bsTopLine: canvas.drawLine(0, 0, w, 0); return;
    // The bottom and right lines sit on the last pixel row or column, h - 1 and w - 1, so they
    // stay inside the widget.
    case bsBottomLine: canvas.drawLine(0, h - 1, w, h - 1); return;
    case bsLeftLine: canvas.drawLine(0, 0, 0, h); return;
    case bsRightLine: canvas.drawLine(w - 1, 0, w - 1, h); return;
    case bsSpacer: return;
    case bsBox:
    case bsFrame: break;
    }
    // Boxes and frames keep the toolkit's shaded look.
    const bool sunken = FStyle == bsLowered;
    if (FShape == bsBox) {
        qDrawShadePanel(&canvas, rect(), palette(), sunken, 1);
    } else {
        qDrawShadeRect(&canvas, rect(), palette(), sunken, 1, 0);
    }
}
