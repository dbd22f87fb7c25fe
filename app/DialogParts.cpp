/*
 * Small building blocks for job dialogs: buttons that never become the default, a window colour
 * taken from the edit background, caption text with mnemonic marks removed, and a bottom panel
 * holding OK and Abbrechen.
 */
#include "DialogParts.h"

#include "foundation/ui/TavBevel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton *NewDialogButton(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *b = new QPushButton(QString::fromUtf8(Caption), Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setAutoDefault(false);
    return b;
}

void SetWindowColour(QWidget *Dialog)
{
    QPalette pal = Dialog->palette();
    // The Window role takes the Base colour, and autofill makes Qt actually paint the background
    // with it.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    Dialog->setPalette(pal);
    Dialog->setAutoFillBackground(true);
}

QString CaptionText(const QString &Caption)
{
    QString r;
    // A single '&' is dropped and "&&" leaves one '&'. For example, "Save && &Load" becomes "Save
    // & Load", and a trailing lone '&' disappears.
    for (int i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == u'&') {
            if (i + 1 < Caption.size() && Caption[i + 1] == u'&') {
                r += u'&';
                ++i;
            }
            continue;
        }
        r += Caption[i];
    }
    return r;
}

QString CaptionText(const QLabel *Label)
{
    return CaptionText(Label->text());
}

TDialogBottom AddDialogBottom(QDialog *Dialog, QVBoxLayout *Column, int Left, int Right)
{
    TDialogBottom b;
    // The panel stacks a one-pixel top line over the button row, and Buttons is returned so
    // callers can add more widgets to that row.
    b.Panel = new QWidget(Dialog);
    b.Panel->setObjectName(QStringLiteral("pBottom"));
    auto *panel = new QVBoxLayout(b.Panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    auto *line = new TTavBevel(b.Panel, bsTopLine);
    line->setFixedHeight(1);
    panel->addWidget(line);
    b.Buttons = new QHBoxLayout;
    b.Buttons->setContentsMargins(Left, 8, Right, 9);
    b.Buttons->addStretch(1);
    b.OK = NewDialogButton(b.Panel, "btnOK", "OK");
    b.Cancel = NewDialogButton(b.Panel, "btnCancel", "Abbrechen");
    b.Buttons->addWidget(b.OK);
    b.Buttons->addWidget(b.Cancel);
    panel->addLayout(b.Buttons);
    Column->addWidget(b.Panel);
    // OK and Abbrechen close the dialog only through accept and reject, so an override of done can
    // still veto the close.
    QObject::connect(b.OK, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(b.Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    return b;
}
