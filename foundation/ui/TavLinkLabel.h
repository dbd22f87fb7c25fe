// A link label on the parent's background that can take the focus; its links
// (<a href=...>) are followed with the mouse or with Tab and Return.
#pragma once

#include <QLabel>

class TTavLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TTavLinkLabel(const QString &Caption = QString(), QWidget *parent = nullptr);
};
