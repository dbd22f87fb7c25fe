/*
 * Builds the dialog around one TFrmSubDirs, with a bar of OK and Abbrechen beneath a top line. OK
 * accepts and Abbrechen rejects. The dialog reads and stores no depth itself: the value stays in
 * FrmSubDirs.
 */
#include "SubDirsDef.h"

#include "SubDirsU.h"

#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavUtilFonts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSubDirsDefDlg::TSubDirsDefDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SubDirsDefDlg"));
    setWindowTitle(QStringLiteral("Vorgabewert für  \"Unterordner auflisten\""));
    // The window colour, as the edits have.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);

    // Zero margins and spacing let the bottom bar and its line reach both edges; the frame gets
    // its own padding through framePlace.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *framePlace = new QHBoxLayout;
    framePlace->setContentsMargins(16, 24, 16, 24);
    FrmSubDirs = new TFrmSubDirs(this);
    framePlace->addWidget(FrmSubDirs);
    column->addLayout(framePlace);
    // The stretch takes any extra height, so the button bar stays at the bottom when the dialog is
    // taller than its contents.
    column->addStretch(1);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    auto *bottom = new QVBoxLayout(pBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // A one-pixel top line separates the button bar from the frame above it.
    auto *line = new TTavBevel(pBottom, bsTopLine);
    line->setFixedHeight(1);
    bottom->addWidget(line);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 9);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), pBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK also answers Enter.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), pBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    bottom->addLayout(buttons);
    column->addWidget(pBottom);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The font is set before the size hint is taken, so the hint matches the final font; the fixed
    // size is the hint but never less than 342 by 121.
    FixSysGuiFont(this);
    setFixedSize(sizeHint().expandedTo(QSize(342, 121)));
}
