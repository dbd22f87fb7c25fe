// The frame of an edit field, drawn by the style.
#pragma once

#include <QRect>

class QPainter;
class QWidget;

void ThemePaintEditBorder(QPainter &Canvas, const QRect &Rect, const QWidget *Widget = nullptr);
