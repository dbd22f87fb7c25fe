// A size grip for the lower right corner of a resizable window; no resizing
// while the window is maximised.
#pragma once

#include <QSizeGrip>

class TSizeGrip : public QSizeGrip {
    Q_OBJECT
public:
    // Owner is the window the grip resizes; raises Exception when it is no window.
    explicit TSizeGrip(QWidget *Owner, const QString &Name = QStringLiteral("SizeGrip1"));

    // The cursor shown while the window is not maximised.
    void SetCursor(const QCursor &Value);

protected:
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void PlaceInCorner();

    QCursor CursorOld;
    bool CursorOldSet = false;
};
