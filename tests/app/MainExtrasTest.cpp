/*
 * Drives the main window's Extras menu with a temporary home and only the program name as
 * parameter. TModalAnswer catches the modal dialog an action opens, reads or changes its controls
 * and closes it. The program ini is read before and after, to see what each button stores. The
 * update test points the version check at a local HTTP server, so the count of requests shows when
 * a check happens.
 */
#include "app/Main.h"
#include "app/Settings.h"
#include "app/TavOnlineUpdate.h"
#include "app/TavOnlineUpdateForm.h"

#include "AppHome.h"
#include "ModalAnswer.h"
#include "common/EnvScope.h"
#include "common/TinyHttpServer.h"
#include "foundation/PBPathList.h"
#include "foundation/TavIni.h"
#include "foundation/TavUtilShell.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Makes the parameter list hold only the program name while the test runs and resets it on
// destruction.
struct Params {
    Params() { SetParamList(QStringList{QStringLiteral("catalox")}); }
    ~Params() { ResetParamList(); }
};

// Creates a window only to learn the ini path its path list uses, so settings can be written
// before the tested window starts.
QString programIni()
{
    TMainDlg probe;
    return probe.Paths->IniName();
}

}  // namespace

TEST(MainExtras, SettingsDialogFromTheExtrasMenu)
{
    TAppHome home;
    Params params;
    const QString iniName = programIni();
    {
        TTavIni ini(iniName);
        ini.WriteBool(QStringLiteral("Settings"), QStringLiteral("HideExitMsg"), false);
        ini.WriteBool(QStringLiteral("Settings"), QStringLiteral("EscExit"), false);
        // A page name that the dialog does not have; the dialog is then expected to open on
        // "Einstellungen".
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("LastOption"), QStringLiteral("Nirgends"));
    }
    TMainDlg dlg;
    dlg.show();
    QString tab;
    bool exitQuestion = false;
    {
        TModalAnswer<TSettingsDlg> answer([&](TSettingsDlg &d) {
            tab = d.pcMain->tabText(d.pcMain->currentIndex());
            // The box is expected ticked while HideExitMsg is stored as false, so it shows the
            // opposite of that setting.
            exitQuestion = d.cbHideExitMsg->isChecked();
            d.cbEscExit->setChecked(true);
            d.btnCancel->click();
        });
        dlg.acSettings->trigger();
        EXPECT_EQ(answer.Seen, 1);
    }
    EXPECT_EQ(tab, QStringLiteral("Einstellungen"));
    EXPECT_TRUE(exitQuestion);
    // Cancel leaves EscExit off in the window and in the ini, yet the page shown is still written
    // as LastOption.
    EXPECT_FALSE(dlg.EscExit());
    {
        TTavIni ini(iniName);
        ini.SetSaveAtFree(false);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("LastOption"), QString()),
                  QStringLiteral("Einstellungen"));
        EXPECT_FALSE(ini.ReadBool(QStringLiteral("Settings"), QStringLiteral("EscExit"), true));
    }
    {
        TModalAnswer<TSettingsDlg> answer([&](TSettingsDlg &d) {
            d.cbEscExit->setChecked(true);
            d.cbHideExitMsg->setChecked(false);
            d.btnOK->click();
        });
        dlg.acSettings->trigger();
    }
    EXPECT_TRUE(dlg.EscExit());
    // With EscExit on, Escape becomes the exit action's shortcut.
    EXPECT_EQ(dlg.acExit->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(dlg.HideExitMsg);
    TTavIni ini(iniName);
    ini.SetSaveAtFree(false);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Settings"), QStringLiteral("EscExit"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Settings"), QStringLiteral("HideExitMsg"), false));
    // The program ini written after OK keeps the dialog's page.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("LastOption"), QString()),
              QStringLiteral("Einstellungen"));
}

TEST(MainExtras, UpdateCheckAtFirstShowAndOnDemand)
{
    TTempHome home;  // no check yet: the first show asks the server
    Params params;
    EnvScope noProxy(kNoProxy);
    // The server answers with a version that the dialog reports as new.
    TTinyHttpServer server({HttpOk("QLX=99.0\r\n")});
    TMainDlg dlg;
    // With TavroskURLs off, the request goes to the version file URL set below, as the request
    // count shows.
    dlg.TavOnlineUpdate->TavroskURLs = false;
    dlg.TavOnlineUpdate->UrlVersionFile = server.Url(QStringLiteral("/updates.txt"));
    QString shown;
    {
        TModalAnswer<TOnlineUpdateDlg> answer([&](TOnlineUpdateDlg &d) {
            shown = d.lInfo->text();
            d.btnClose->click();
        });
        dlg.show();
        EXPECT_EQ(answer.Seen, 1);
    }
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("neue Version 99.0")));
    {
        TModalAnswer<TOnlineUpdateDlg> answer([&](TOnlineUpdateDlg &d) {
            shown = d.lInfo->text();
            d.btnClose->click();
        });
        // The menu action opens the dialog without asking the server: it only prompts the user to
        // start a search, and the request count stays at one.
        dlg.acOnlineUpdate->trigger();
        EXPECT_EQ(answer.Seen, 1);
    }
    EXPECT_EQ(shown, QStringLiteral("<br><br>Bitte klicken Sie auf \"Neue Version suchen\"."));
    EXPECT_EQ(server.requests.size(), 1);
    dlg.hide();
    dlg.show();  // shown again: no second check
    EXPECT_EQ(server.requests.size(), 1);
}
