/*
 * Runs TSubDirsDefDlg modally for OK and for Cancel. A zero-delay timer acts inside exec: it picks
 * a depth of 3 and presses the button. Both buttons leave 3 in the frame, so only the exec result
 * tells the caller whether to take it.
 */
#include "app/SubDirsDef.h"
#include "app/SubDirsU.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(SubDirsDef, OkGivesTheChosenDepthAbbrechenLeavesIt)
{
    struct Case {
        const char *button;
        int result;
    } cases[] = {{"btnOK", QDialog::Accepted}, {"btnCancel", QDialog::Rejected}};
    for (const Case &c : cases) {
        TSubDirsDefDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vorgabewert für  \"Unterordner auflisten\""));
        dlg.FrmSubDirs->SetFolderDepth(-1);
        // A zero timeout fires once exec's event loop runs, when the dialog is already the active
        // modal widget.
        QTimer::singleShot(0, qApp, [&] {
            ASSERT_EQ(QApplication::activeModalWidget(), &dlg);
            dlg.findChild<QRadioButton *>(QStringLiteral("rbTreeSubDirsDepth"))->click();
            dlg.FrmSubDirs->udTreeSubDirs->setValue(3);
            dlg.findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(dlg.exec(), c.result);
        EXPECT_EQ(dlg.FrmSubDirs->FolderDepth(), 3);  // the caller takes it only on OK
    }
}
