/*
 * Keeps a size grip in the lower right corner of its window and blocks resizing while the window
 * is maximised. The constructor filters the owner's events, so each resize moves the grip back
 * into the corner and each state change shows it again. The mouse handlers swap in a forbidden
 * cursor and swallow presses while maximised.
 */
#include "SizeGrip.h"

#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStyle>

TSizeGrip::TSizeGrip(QWidget *Owner, const QString &Name) : QSizeGrip(Owner)
{
    setObjectName(Name);
    if (!Owner || !Owner->isWindow())
        throw Exception(Name + QStringLiteral(": Owner muss TForm sein!"));
    // The grip is a square as wide as a scroll bar.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(extent, extent);
    setCursor(Qt::SizeFDiagCursor);
    setMouseTracking(true);
    Owner->installEventFilter(this);
    PlaceInCorner();
}

void TSizeGrip::SetCursor(const QCursor &Value)
{
    // Clearing the flag makes the next mouse move take this cursor as the one to restore.
    CursorOldSet = false;
    setCursor(Value);
}

void TSizeGrip::PlaceInCorner()
{
    if (QWidget *w = parentWidget())
        move(w->width() - width(), w->height() - height());
}

bool TSizeGrip::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == parentWidget() && Event->type() == QEvent::Resize)
        PlaceInCorner();
    const bool result = QSizeGrip::eventFilter(Watched, Event);
    // The grip stays visible when maximised, showing that it cannot resize then.
    if (Watched == parentWidget() && Event->type() == QEvent::WindowStateChange && !isVisible())
        show();
    return result;
}

void TSizeGrip::mouseMoveEvent(QMouseEvent *Event)
{
    // The first move records the cursor that is shown while the window is not maximised.
    if (!CursorOldSet) {
        CursorOld = cursor();
        CursorOldSet = true;
    }
    const bool maximised = window()->isMaximized();
    setCursor(maximised ? QCursor(Qt::ForbiddenCursor) : CursorOld);
    if (!maximised)
        QSizeGrip::mouseMoveEvent(Event);
}

void TSizeGrip::mousePressEvent(QMouseEvent *Event)
{
    if (window()->isMaximized()) {
        // Accepting without passing the event to QSizeGrip starts no drag.
        Event->accept();
        return;
    }
    QSizeGrip::mousePressEvent(Event);
}
