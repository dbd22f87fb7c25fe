/*
 * Tests TSettingsDlg, which loads TProgramOptions into its controls, gives them back through
 * Options(), and manages the folder context-menu command named kName through the FolderCmd
 * functions. Each test builds the dialog through TSettingsSetup, so its ini file lies in a
 * temporary home. Boxes captures and answers the message boxes. The tests check value clamping,
 * that an unchanged OK leaves the installed command untouched, and that a changed menu setting is
 * confirmed before install or removal. They also check that a failed install keeps the dialog
 * open, and that an empty caption is refused.
 */
#include "app/Settings.h"
#include "app/SubDirsU.h"

#include "ModalAnswer.h"
#include "common/EnvScope.h"
#include "common/TempHome.h"
#include "foundation/Dialogs.h"
#include "foundation/TavUtilShell.h"
#include "platform/os/FolderCommand.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The name under which the command is installed and looked up.
const QString kName = QStringLiteral("TavroskCatalox");
// Passed to the dialog as the default caption; the dialog shows it when no command exists and puts
// it back on request.
const QString kDefault = QStringLiteral("Ordner drucken mit Tavrosk Catalox...");
const QString kQuestion = QStringLiteral(
    "Die Einstellungen für das Kontext-Menü im Explorer wurden geändert. Möchten Sie diese Einstellungen nun übernehmen?");

// Records every message box and answers with the next answer (Yes when none is left).
struct Boxes {
    struct Box {
        QString text;
        TMsgDlgType type;
    };
    QList<Box> seen;
    QList<int> answers;
    // Lives as long as the Boxes object, so boxes raised after a test's own answers run out are
    // answered Yes.
    TMessageDlgHandlerScope scope{[this](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons) {
        seen << Box{Msg, Type};
        return answers.isEmpty() ? int(mrYes) : answers.takeFirst();
    }};
    QStringList Texts() const
    {
        QStringList r;
        for (const Box &b : seen)
            r << b.text;
        return r;
    }
};

// The temporary home is declared first, so it is built before the options and outlives any dialog
// that Make returns.
struct TSettingsSetup {
    TTempHome home;
    TProgramOptions options;
    // Caption is the caption of the installed command. Empty means none is installed, and the
    // shell-menu box then starts unticked.
    std::unique_ptr<TSettingsDlg> Make(const QString &Caption = QString())
    {
        auto dlg = std::make_unique<TSettingsDlg>(options, Caption, kDefault);
        dlg->IniName = home.Path() + QStringLiteral("/Settings.ini");
        return dlg;
    }
};

}  // namespace

TEST(Settings, FillsTheControlsAndGivesTheOptionsBack)
{
    TSettingsSetup s;
    // In order: drop-list depth 3, parameter-list depth -1, EscExit on, HideExitMsg off,
    // DirRealDepth 150.
    s.options = {3, -1, true, false, 150};
    auto dlg = s.Make();
    EXPECT_EQ(dlg->frmDropFilesListSubDirs->FolderDepth(), 3);
    EXPECT_EQ(dlg->frmParamListSubDirs->FolderDepth(), -1);
    EXPECT_TRUE(dlg->cbEscExit->isChecked());
    // HideExitMsg is inverted here: false ticks the box, and unticking it below yields true.
    EXPECT_TRUE(dlg->cbHideExitMsg->isChecked());  // the question is shown
    // 150 is clamped to the largest depth, 99.
    EXPECT_EQ(dlg->udDirRealDepth->value(), 99);
    EXPECT_EQ(dlg->eDirRealDepth->text(), QStringLiteral("99"));
    EXPECT_FALSE(dlg->cbShowShellMenuEntry->isChecked());
    EXPECT_EQ(dlg->eShellMenuCaption->text(), kDefault);
    EXPECT_FALSE(dlg->eShellMenuCaption->isEnabled());
    EXPECT_FALSE(dlg->btnSetDefShellMenuEntry->isEnabled());

    Boxes boxes;
    TModalAnswer<TSettingsDlg> answer([](TSettingsDlg &d) {
        d.frmParamListSubDirs->SetFolderDepth(0);
        d.cbHideExitMsg->setChecked(false);
        d.cbEscExit->setChecked(false);
        d.udDirRealDepth->setValue(4);
        d.btnOK->click();
    });
    ASSERT_TRUE(dlg->Execute(QString(), spAll, false));
    // No box appears because the shell-menu settings did not change.
    EXPECT_TRUE(boxes.seen.isEmpty());
    const TProgramOptions o = dlg->Options();
    EXPECT_EQ(o.DropFilesListSubDirs, 3);
    EXPECT_EQ(o.ParamListSubDirs, 0);
    EXPECT_FALSE(o.EscExit);
    EXPECT_TRUE(o.HideExitMsg);
    EXPECT_EQ(o.DirRealDepth, 4);
}

TEST(Settings, OkWithoutChangesLeavesTheFolderCommandAlone)
{
    TSettingsSetup s;
    // Installs a real command whose file is compared byte for byte after the dialog closes.
    FolderCmdInstall(kName, QStringLiteral("Ordner Y drucken"), {QStringLiteral("/bin/true"), QStringLiteral("Dir=%1")});
    const QString file = FolderCommandServiceMenu(kName);
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    // The installed caption is handed in, so the box starts ticked and the edit shows it.
    auto dlg = s.Make(FolderCmdGetCaption(kName));
    EXPECT_TRUE(dlg->cbShowShellMenuEntry->isChecked());
    EXPECT_EQ(dlg->eShellMenuCaption->text(), QStringLiteral("Ordner Y drucken"));
    Boxes boxes;
    TModalAnswer<TSettingsDlg> answer([](TSettingsDlg &d) { d.btnOK->click(); });
    EXPECT_TRUE(dlg->Execute(QString(), spAll, false));
    EXPECT_TRUE(boxes.seen.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);  // still the command of /bin/true
}

TEST(Settings, TickedCaptionIsRegisteredWithoutQuotes)
{
    TSettingsSetup s;
    auto dlg = s.Make();
    Boxes boxes;
    TModalAnswer<TSettingsDlg> answer([](TSettingsDlg &d) {
        d.cbShowShellMenuEntry->click();
        EXPECT_TRUE(d.eShellMenuCaption->isEnabled());
        d.eShellMenuCaption->setText(QStringLiteral("Ordner \"X\" drucken"));
        d.btnOK->click();
    });
    EXPECT_TRUE(dlg->Execute(QString(), spAll, false));
    EXPECT_EQ(boxes.Texts(), QStringList{kQuestion});
    EXPECT_EQ(boxes.seen[0].type, mtConfirmation);
    // The quotes are stripped before registering. After a successful install, ContextMenuChanged
    // is cleared again.
    EXPECT_EQ(FolderCmdGetCaption(kName), QStringLiteral("Ordner X drucken"));
    EXPECT_FALSE(dlg->ContextMenuChanged);

    // Switched off again: the command goes.
    auto again = s.Make(FolderCmdGetCaption(kName));
    TModalAnswer<TSettingsDlg> off([](TSettingsDlg &d) {
        d.cbShowShellMenuEntry->click();
        d.btnOK->click();
    });
    EXPECT_TRUE(again->Execute(QString(), spAll, false));
    EXPECT_EQ(FolderCmdGetCaption(kName), QString());
}

TEST(Settings, FailedInstallKeepsTheDialogOpenAndAsksAgain)
{
    TSettingsSetup s;
    // A plain file is put where XDG_DATA_HOME expects a folder, so the install fails.
    const QString blocker = s.home.Path() + QStringLiteral("/keinOrdner");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EnvScope data({{"XDG_DATA_HOME", blocker.toUtf8().constData()}});
    auto dlg = s.Make();
    Boxes boxes;
    // Yes to the question, OK to the error, then No when the question is asked again.
    boxes.answers = {mrYes, mrOk, mrNo};
    bool openAfterError = false, markKept = false;
    TModalAnswer<TSettingsDlg> answer([&](TSettingsDlg &d) {
        d.cbShowShellMenuEntry->click();
        d.btnOK->click();  // Yes, then the error
        openAfterError = d.isVisible();
        markKept = d.ContextMenuChanged;
        // After the error the dialog stays open and ContextMenuChanged stays set, so the second OK
        // asks again. No then closes it as accepted.
        d.btnOK->click();  // asked again: No closes with OK
    });
    EXPECT_TRUE(dlg->Execute(QString(), spAll, false));
    EXPECT_TRUE(openAfterError);
    EXPECT_TRUE(markKept);
    ASSERT_EQ(boxes.seen.size(), 3);
    EXPECT_EQ(boxes.seen[0].text, kQuestion);
    EXPECT_EQ(boxes.seen[1].type, mtError);
    EXPECT_FALSE(boxes.seen[1].text.isEmpty());
    EXPECT_EQ(boxes.seen[2].text, kQuestion);
}

TEST(Settings, EmptyCaptionIsRefused)
{
    TSettingsSetup s;
    auto dlg = s.Make();
    Boxes boxes;
    bool focused = false;
    TModalAnswer<TSettingsDlg> answer([&](TSettingsDlg &d) {
        d.cbShowShellMenuEntry->click();
        // Only a space, a quote and a space: after removing quotes and spaces, nothing is left.
        d.eShellMenuCaption->setText(QStringLiteral(" \" "));
        // Clicking Button1 produced the fill-in message here and moved the focus to the caption
        // edit.
        d.Button1->click();
        focused = d.focusWidget() == d.eShellMenuCaption;
        // The question "Standardwert eintragen?" gets the default Yes, which writes kDefault back.
        d.btnSetDefShellMenuEntry->click();  // Yes: the default caption
        EXPECT_EQ(d.eShellMenuCaption->text(), kDefault);
        d.btnCancel->click();
    });
    EXPECT_FALSE(dlg->Execute(QString(), spAll, false));
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("Bitte füllen Sie das Feld \"Menübeschriftung\" aus."),
                                          QStringLiteral("Standardwert eintragen?")}));
    EXPECT_TRUE(focused);
    // Cancel leaves nothing installed.
    EXPECT_EQ(FolderCmdGetCaption(kName), QString());
}
