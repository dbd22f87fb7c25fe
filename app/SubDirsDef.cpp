#include "SubDirsDef.h"

#include "DialogParts.h"
#include "SubDirsU.h"

#include "foundation/ui/TavUtilFonts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSubDirsDefDlg::TSubDirsDefDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SubDirsDefDlg"));
    setWindowTitle(QStringLiteral("Vorgabewert für  \"Unterordner auflisten\""));
    SetWindowColour(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *framePlace = new QHBoxLayout;
    framePlace->setContentsMargins(16, 24, 16, 24);
    FrmSubDirs = new TFrmSubDirs(this);
    framePlace->addWidget(FrmSubDirs);
    column->addLayout(framePlace);
    column->addStretch(1);

    const TDialogBottom bottom = AddDialogBottom(this, column, 16, 16);
    pBottom = bottom.Panel;
    btnOK = bottom.OK;
    btnCancel = bottom.Cancel;
    btnOK->setDefault(true);

    FixSysGuiFont(this);
    setFixedSize(sizeHint().expandedTo(QSize(342, 121)));
}
