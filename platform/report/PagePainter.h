// The QPainter back-end of the report pages: preview, printer and page pictures.
#pragma once

#include "platform/gdi/PageDisplayList.h"

#include <QImage>

class QPainter;

// Draws the page with its top left corner at the painter's origin, Scale
// painter units a page pixel.
void DrawPage(QPainter &Painter, const TPageDisplayList &Page, double Scale = 1.0);
// The page as a picture of its own pixel size on white.
QImage RenderPage(const TPageDisplayList &Page, QImage::Format Format = QImage::Format_RGB32);
