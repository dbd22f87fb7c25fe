/*
 * Tests for the main wizard dialog TMainDlg, each driven by a command line that Params sets and
 * later resets, with a TAppHome created first. The tests check page navigation and button
 * captions, how the Dir= and SubDirs= parameters become Job.Folders, and how the layout options
 * enable their controls. They also check that settings are saved to the ini file named by
 * Paths->IniName(), where a later dialog reads them back, and that the exit question behaves as
 * expected. A full run swaps in an export runner that writes a CSV, which a python3 script then
 * checks.
 */
#include "app/Main.h"

#include "AppHome.h"
#include "export/ExportAssi.h"
#include "export/ExportRun.h"
#include "foundation/Dialogs.h"
#include "foundation/PBPathList.h"
#include "foundation/TavIni.h"
#include "foundation/TavUtilShell.h"
#include "listing/ListingPipeline.h"
#include "app/TavButton.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The command line of one test; restored afterwards.
struct Params {
    // A program name is put in front, so Args become the arguments that follow it, as after
    // argv[0].
    explicit Params(const QStringList &Args) { SetParamList(QStringList{QStringLiteral("catalox")} + Args); }
    // Because the reset happens in the destructor, the parameter list is restored even when a
    // failing ASSERT returns from the test early.
    ~Params() { ResetParamList(); }
};

void writeFile(const QString &Path, const QByteArray &Data)
{
    // Creates any missing parent folders first, so nested paths such as "sub/deeper/c.dat" can be
    // written in one call.
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    // An ASSERT inside a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

// Keeps the folders' order, so comparisons check both which folders there are and their order.
QStringList folders(const TMainDlg &Dlg)
{
    QStringList r;
    for (TDirFolder *f : Dlg.Job.Folders)
        r << f->Dir();
    return r;
}

}  // namespace

TEST(MainDlg, WizardWalksThePagesWithTheirButtonCaptions)
{
    TAppHome home;
    QTemporaryDir tree;
    // This folder name contains ";", which the second dialog below uses to show that an existing
    // folder's path is not split.
    QDir().mkpath(tree.filePath("x;y"));
    Params params{{QStringLiteral("Dir=%1").arg(tree.path())}};
    QCoreApplication::setApplicationName("Catalox");
    TMainDlg dlg;
    dlg.SetTitle();
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Catalox");
    EXPECT_EQ(dlg.pcMain->currentWidget(), dlg.tsDirs);
    EXPECT_EQ(dlg.btnBack->Caption(), "Beenden");
    EXPECT_EQ(dlg.btnNext->Caption(), "Weiter");
    EXPECT_EQ(folders(dlg), QStringList{tree.path()});

    // From tsDirs, three Next steps reach tsColumns, the last page, where Back reads "Zurück" and
    // Next reads "Start...".
    for (const char *page : {"tsFiles", "tsLayout", "tsColumns"}) {
        dlg.acNext->trigger();
        EXPECT_EQ(dlg.pcMain->currentWidget()->objectName(), page);
    }
    EXPECT_EQ(dlg.btnBack->Caption(), "Zurück");
    EXPECT_EQ(dlg.btnNext->Caption(), "Start...");
    dlg.acBack->trigger();
    EXPECT_EQ(dlg.pcMain->currentWidget(), dlg.tsLayout);
    EXPECT_EQ(dlg.btnNext->Caption(), "Weiter");

    // A value naming an existing folder is that one folder, ";" and all.
    Params other{{QStringLiteral("Dir=%1").arg(tree.filePath("x;y")), QStringLiteral("SubDirs=500")}};
    TMainDlg second;
    ASSERT_EQ(second.Job.Folders.Count(), 1);
    EXPECT_EQ(second.Job.Folders[0]->Dir(), tree.filePath("x;y"));
    EXPECT_EQ(second.Job.Folders[0]->FolderDepth, 99);
}

TEST(MainDlg, DirListIsSplitWithoutRepeats)
{
    TAppHome home;
    // The value is split at ";" and the spaces are trimmed. The repeated "/a/b" is dropped, which
    // leaves two folders in the order they first appear, each with depth 2.
    Params params{{QStringLiteral("Dir=/a/b; /c ;/a/b"), QStringLiteral("SubDirs=2")}};
    TMainDlg dlg;
    EXPECT_EQ(folders(dlg), (QStringList{"/a/b", "/c"}));
    for (TDirFolder *f : dlg.Job.Folders)
        EXPECT_EQ(f->FolderDepth, 2);
}

TEST(MainDlg, EscapeClosesOnlyWhenSwitchedOn)
{
    TAppHome home;
    Params params{{}};
    QString iniName;
    {
        // This dialog is used only to get the ini file name, and it is destroyed before the ini is
        // written.
        TMainDlg probe;
        iniName = probe.Paths->IniName();
    }
    {
        // Escape is set to off here, in its own scope, so the setting is on disk before the next
        // dialog is created.
        TTavIni ini(iniName);
        ini.WriteBool("Settings", "EscExit", false);
    }
    {
        TMainDlg dlg;
        EXPECT_FALSE(dlg.EscExit());
        EXPECT_TRUE(dlg.acExit->shortcut().isEmpty());
        dlg.SetEscExit(true);
        EXPECT_EQ(dlg.acExit->shortcut(), QKeySequence(Qt::Key_Escape));
        dlg.show();
        // The ini is read only after this dialog has been closed and destroyed, and it must then
        // hold EscExit as true.
        dlg.close();
    }
    TTavIni ini(iniName);
    EXPECT_TRUE(ini.ReadBool("Settings", "EscExit", false));
}

TEST(MainDlg, ExitQuestionRemembersNotToAsk)
{
    TAppHome home;
    Params params{{}};
    QString iniName;
    int asked = 0;
    // The handler answers Yes and ticks "Nicht mehr anzeigen", and it counts how often the
    // question is asked.
    TMessageRequestHandlerScope answer([&](TMessageRequest &Request) {
        ++asked;
        EXPECT_EQ(Request.Text, "Programm beenden?");
        EXPECT_EQ(Request.CheckBoxCaption, "Nicht mehr anzeigen");
        Request.Checked = true;
        return int(mrYes);
    });
    {
        TMainDlg dlg;
        iniName = dlg.Paths->IniName();
        dlg.show();
        // On the first page Back means exit (its caption is "Beenden"), so this asks the question
        // and then hides the dialog.
        dlg.acBack->trigger();
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(asked, 1);
    {
        TTavIni ini(iniName);
        EXPECT_TRUE(ini.ReadBool("Settings", "HideExitMsg", false));
    }
    // This dialog reads HideExitMsg and exits without asking, so the count stays at 1.
    TMainDlg again;
    again.show();
    again.acBack->trigger();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(asked, 1);
}

TEST(MainDlg, LayoutChoicesEnableTheirControls)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    // The tree layout enables the three symbol edits and disables cbShowEmptyDirs. The list layout
    // reverses this and keeps pColsNotUsed hidden.
    dlg.rbTree->click();
    for (QWidget *w : std::initializer_list<QWidget *>{dlg.eTreeLevelSymbol, dlg.eTreeDirSymbol, dlg.eTreeDirLastSymbol})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(dlg.cbShowEmptyDirs->isEnabled());
    dlg.rbList->click();
    EXPECT_FALSE(dlg.eTreeDirSymbol->isEnabled());
    EXPECT_TRUE(dlg.cbShowEmptyDirs->isEnabled());
    EXPECT_TRUE(dlg.pColsNotUsed->isHidden());

    dlg.cbGroupHeader->setChecked(true);
    // setChecked() does not emit clicked, so the handler is called directly. The click() below
    // then unchecks the box and runs the handler itself, which disables every group-related
    // control.
    dlg.cbGroupHeaderClick();
    EXPECT_TRUE(dlg.rbDirFileSizeCountSubDirsAll->isEnabled());
    dlg.cbGroupHeader->click();
    for (QWidget *w : std::initializer_list<QWidget *>{dlg.cbShowDirFileCount, dlg.cbShowDirSize,
                                                      dlg.cbHeaderFooterCSVwithCols, dlg.cbShowVolumeName,
                                                      dlg.rbDirFileSizeCountNoSubDirs,
                                                      dlg.rbDirFileSizeCountSubDirsToLevel,
                                                      dlg.rbDirFileSizeCountSubDirsAll})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Each reset button must put its edit back to its default symbol.
    const struct { QLineEdit *edit; QPushButton *button; const char *def; } symbols[] = {
        {dlg.eTreeLevelSymbol, dlg.btnTreeLevelSymbol, " ┃"},
        {dlg.eTreeDirSymbol, dlg.btnTreeDirSymbol, " ┣"},
        {dlg.eTreeDirLastSymbol, dlg.btnTreeDirLastSymbol, " ┗"},
    };
    // The symbols are reset with the tree layout active, where the symbol edits were shown above
    // to be enabled.
    dlg.rbTree->click();
    for (const auto &s : symbols) {
        s.edit->setText("x");
        s.button->click();
        EXPECT_EQ(s.edit->text(), QString::fromUtf8(s.def));
    }
}

TEST(MainDlg, StartOnTheLastPageListsTheFolderAsCsv)
{
    TAppHome home;
    QTemporaryDir tree, out;
    // Three files at three depths, of 5, 1536 and 0 bytes.
    writeFile(tree.filePath("a.txt"), "12345");
    writeFile(tree.filePath("sub/b.txt"), QByteArray(1536, 'x'));
    writeFile(tree.filePath("sub/deeper/c.dat"), "");
    const QString csv = out.filePath("liste.csv");

    Params params{{QStringLiteral("Dir=%1").arg(tree.path())}};
    bool nextEnabledDuring = true;
    TMainDlg *window = nullptr;
    // The runner chooses CSV output to csv with every field and runs the export at once, without
    // the assistant UI. It also records whether Next was enabled while it ran, and the previous
    // runner is kept so it can be restored.
    TExportAssiRunner previous = SetExportAssiRunner([&](TExportAssi &Assi) {
        nextEnabledDuring = window->acNext->isEnabled();
        TExportChoices c;
        c.Format = efCSV;
        c.DestFile = csv;
        c.OpenAfterExport = false;
        c.CloseAfterExport = false;
        for (int i = 0; i < Assi.Fields().Count(); ++i)
            c.ListFields.push_back(Assi.Fields()[i]);
        TExportRun run(Assi, c);
        run.Execute();
    });
    {
        TMainDlg dlg;
        window = &dlg;
        dlg.show();
        for (int i = 0; i < 3; ++i)
            dlg.acNext->trigger();
        ASSERT_EQ(dlg.pcMain->currentWidget(), dlg.tsColumns);
        // Next on the last page starts the listing, which goes through the runner. Next is off
        // while it runs and on again afterwards.
        dlg.acNext->trigger();
        EXPECT_FALSE(nextEnabledDuring);
        EXPECT_TRUE(dlg.acNext->isEnabled());
    }
    SetExportAssiRunner(previous);

    ASSERT_TRUE(QFile::exists(csv));
    QProcess py;
    // The script reads the file as UTF-8 with an optional BOM and ";" as the separator, and it
    // skips the header row. It keeps rows that have more than two fields and a non-empty second
    // field, then prints how many there are and their sorted names.
    py.start("python3", {"-c",
                         "import csv,sys\n"
                         "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),delimiter=';'))\n"
                         "names=sorted(r[1] for r in rows[1:] if len(r)>2 and r[1])\n"
                         "print(len(names))\n"
                         "print(names)\n",
                         csv});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
    // If python3 printed less than expected, its stderr is shown with the failure.
    ASSERT_GE(lines.size(), 2) << py.readAllStandardError().toStdString();
    // One file row per file, group rows between.
    EXPECT_EQ(lines[0].toInt(), 3);
    EXPECT_TRUE(lines[1].contains("a.txt"));
    EXPECT_TRUE(lines[1].contains("b.txt"));
    EXPECT_TRUE(lines[1].contains("c.dat"));
}
