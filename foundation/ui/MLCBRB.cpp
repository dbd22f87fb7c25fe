/*
 * Gives check boxes and radio buttons a multi-line mode that wraps the caption beside an indicator
 * fixed to the first line. Both classes share the same templated helpers, differing only in the
 * Kind that names their style elements. With the mode on, paintEvent draws the indicator with
 * empty text and then draws the wrapped caption itself. heightForWidth reports the wrapped height
 * so layouts make the button taller, and the whole widget counts as clickable. With the mode off,
 * each of these calls passes straight to the Qt base class.
 */
#include "MLCBRB.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Measuring and drawing use the same wrapping and mnemonic flags, so the height from
// heightForWidth matches the painted text.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;

struct Kind {
    QStyle::ControlElement control;
    QStyle::SubElement contents;
    QStyle::PixelMetric indicatorHeight;
};
const Kind kCheck{QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents, QStyle::PM_IndicatorHeight};
const Kind kRadio{QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents, QStyle::PM_ExclusiveIndicatorHeight};

// The option for the first line only: the indicator sits beside it, at the top.
QStyleOptionButton firstLineOption(const QStyleOptionButton &full, const QWidget *w, const Kind &k)
{
    QStyleOptionButton opt = full;
    opt.text.clear();
    // A line is as tall as the larger of indicator and text line: a 13-pixel indicator with a
    // 16-pixel font line gets a 16-pixel strip.
    const int line = std::max(w->style()->pixelMetric(k.indicatorHeight, &opt, w), w->fontMetrics().height());
    opt.rect.setHeight(std::min(opt.rect.height(), line));
    return opt;
}

template <typename Button>
void paintMultiLine(Button *b, const QStyleOptionButton &full, const Kind &k)
{
    QStylePainter p(b);
    const QStyleOptionButton opt = firstLineOption(full, b, k);
    p.drawControl(k.control, opt);
    // Text starts where the style puts the contents and extends to the widget's full height and
    // right edge, so it can wrap over several lines.
    QRect text = b->style()->subElementRect(k.contents, &full, b);
    text.setTop(0);
    text.setBottom(b->height() - 1);
    text.setRight(b->width() - 1);
    // The colour follows the enabled state, since the text is drawn here and not by the style.
    p.setPen(b->palette().color(b->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text, kTextFlags, b->text());
}

template <typename Button>
int textLeft(const Button *b, const QStyleOptionButton &full, const Kind &k)
{
    return b->style()->subElementRect(k.contents, &full, b).left();
}

template <typename Button>
int multiLineHeight(const Button *b, const QStyleOptionButton &full, const Kind &k, int width)
{
    const int left = textLeft(b, full, k);
    // The wrap width is what remains right of the indicator, kept at least 1 for very narrow
    // widths.
    const QRect r = b->fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - left), 0xFFFF), kTextFlags, b->text());
    // Never less than one line, so even an empty caption leaves room for the indicator.
    return std::max(r.height(), firstLineOption(full, b, k).rect.height());
}

} // namespace

TMultiCheckBox::TMultiCheckBox(const QString &Caption, QWidget *parent) : QCheckBox(Caption, parent)
{
    QSizePolicy sp = sizePolicy();
    // Height-for-width makes layouts ask heightForWidth for the wrapped height.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void TMultiCheckBox::SetMultiLine(bool Value)
{
    if (FMultiLine == Value)
        return;
    FMultiLine = Value;
    // updateGeometry makes layouts ask for the size again, and update repaints in the new mode.
    updateGeometry();
    update();
}

int TMultiCheckBox::heightForWidth(int Width) const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return FMultiLine ? multiLineHeight(this, opt, kCheck, Width) : QCheckBox::heightForWidth(Width);
}

QSize TMultiCheckBox::sizeHint() const
{
    const QSize s = QCheckBox::sizeHint();
    // Keeps the base hint's width and takes the height the wrapped text needs at that width.
    return FMultiLine ? QSize(s.width(), heightForWidth(s.width())) : s;
}

void TMultiCheckBox::paintEvent(QPaintEvent *Event)
{
    if (!FMultiLine) {
        QCheckBox::paintEvent(Event);
        return;
    }
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paintMultiLine(this, opt, kCheck);
}

bool TMultiCheckBox::hitButton(const QPoint &Pos) const
{
    // The whole widget reacts, including text lines below the indicator.
    return FMultiLine ? rect().contains(Pos) : QCheckBox::hitButton(Pos);
}

TMultiRadioButton::TMultiRadioButton(const QString &Caption, QWidget *parent) : QRadioButton(Caption, parent)
{
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void TMultiRadioButton::SetMultiLine(bool Value)
{
    if (FMultiLine == Value)
        return;
    FMultiLine = Value;
    updateGeometry();
    update();
}

int TMultiRadioButton::heightForWidth(int Width) const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Measured with kRadio, so the exclusive indicator's height sets the first line.
    return FMultiLine ? multiLineHeight(this, opt, kRadio, Width) : QRadioButton::heightForWidth(Width);
}

QSize TMultiRadioButton::sizeHint() const
{
    const QSize s = QRadioButton::sizeHint();
    return FMultiLine ? QSize(s.width(), heightForWidth(s.width())) : s;
}

void TMultiRadioButton::paintEvent(QPaintEvent *Event)
{
    if (!FMultiLine) {
        QRadioButton::paintEvent(Event);
        return;
    }
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paintMultiLine(this, opt, kRadio);
}

bool TMultiRadioButton::hitButton(const QPoint &Pos) const
{
    // As with the check box, the whole widget reacts in multi-line mode.
    return FMultiLine ? rect().contains(Pos) : QRadioButton::hitButton(Pos);
}
