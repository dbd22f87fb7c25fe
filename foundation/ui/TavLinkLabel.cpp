/*
 * Sets up a label whose rich-text links can be reached by mouse and keyboard and emit
 * linkActivated instead of opening.
 */
#include "TavLinkLabel.h"

TTavLinkLabel::TTavLinkLabel(const QString &Caption, QWidget *parent) : QLabel(Caption, parent)
{
    setTextFormat(Qt::RichText);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setOpenExternalLinks(false);
}
