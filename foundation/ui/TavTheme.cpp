/*
 * Draws a one-pixel, enabled, sunken line-edit frame into Rect through the widget's style, or
 * through the application style when no widget is given.
 */
#include "TavTheme.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

void ThemePaintEditBorder(QPainter &Canvas, const QRect &Rect, const QWidget *Widget)
{
    QStyleOptionFrame opt;
    if (Widget)
        opt.initFrom(Widget);
    opt.rect = Rect;
    opt.state |= QStyle::State_Enabled | QStyle::State_Sunken;
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    QStyle *style = Widget ? Widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameLineEdit, &opt, &Canvas, Widget);
}
