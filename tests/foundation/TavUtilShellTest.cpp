/*
 * Exercises the shell helpers: parsing command-line switches, turning shell-execute result codes
 * into message texts, opening files and addresses, starting a program and waiting for it,
 * installing folder context-menu entries, resolving special folders and opening registry-backed
 * stores. ShellFixture swaps in a message-box handler and a shell-open handler, so each test reads
 * back the texts it would have shown and the URLs it would have opened, with no desktop involved.
 * ParamScope does the same for the switch list. Program runs are checked through the file named by
 * CATALOX_PROBE_OUT, which probeRuns turns into one string per run.
 */
#include "foundation/Dialogs.h"
#include "foundation/Registry.h"
#include "foundation/TavList.h"
#include "foundation/TavLists.h"
#include "foundation/TavUtilShell.h"
#include "platform/os/FolderCommand.h"

#include "common/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Records the boxes and the opened addresses; opening fails for "fail" hosts.
struct ShellFixture {
    QStringList boxes;
    // Every URL handed to the open handler is kept here, failed attempts included, so retries can
    // be counted.
    QList<QUrl> opened;
    // Answers every dialog with mrOk, so a call that shows a box goes on without input.
    TMessageDlgHandlerScope box{[this](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
        boxes << msg;
        return int(mrOk);
    }};
    // SetShellOpenHandler returns the handler it replaces, which is kept for the destructor.
    // Opening reports failure when the host contains "fail" or the path contains "noassoc"; this
    // drives the retry and no-program paths below.
    TShellOpenHandler previous = SetShellOpenHandler([this](const QUrl &u) {
        opened << u;
        return !u.host().contains(QLatin1String("fail")) && !u.path().contains(QLatin1String("noassoc"));
    });
    // Puts the replaced handler back, so later tests don't record into a destroyed fixture.
    ~ShellFixture() { SetShellOpenHandler(previous); }
};

struct ParamScope {
    // Replaces the list that ParamCount, HasParam and ParamValue read. The destructor resets it,
    // so each nested scope resets on exit.
    explicit ParamScope(const QStringList &p) { SetParamList(p); }
    ~ParamScope() { ResetParamList(); }
};

QString probe()
{
    return QStringLiteral(CATALOX_ARGPROBE);
}

// Each line of the file is one run, and each argument in it ends with a NUL. A run becomes its
// arguments joined with '|': "eins\0zwei drei\0" gives "eins|zwei drei". A file that can't be
// opened gives an empty list.
QStringList probeRuns(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList runs;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList args;
        for (const QByteArray &a : line.split('\0'))
            args << QString::fromUtf8(a);
        args.removeLast();  // after the last NUL
        runs << args.join(u'|');
    }
    return runs;
}

}  // namespace

TEST(TavUtilShell, Switches)
{
    // Switches are 1-based: index 1 is "/dir=C:\x", and ParamStr(0) lies outside this list. Keys
    // match without regard to case, after one leading "/" or "-" is dropped. Quotes are removed
    // only when they enclose the whole value.
    ParamScope p({QStringLiteral("/dir=C:\\x"), QStringLiteral("-foldercmdremove"), QStringLiteral("--x"),
                  QStringLiteral("Dir=/home/u/a b"), QStringLiteral("Cap=\"Mein Titel\""), QStringLiteral("Q=\"halb")});
    EXPECT_EQ(ParamCount(), 6);
    EXPECT_TRUE(HasParamKey(1, QStringLiteral("Dir")));
    EXPECT_EQ(ParamValue(QStringLiteral("dir")), QStringLiteral("C:\\x"));  // the first one wins
    EXPECT_TRUE(HasParam(2, QStringLiteral("FolderCmdRemove")));
    EXPECT_TRUE(HasParam(QStringLiteral("FolderCmdRemove")));
    EXPECT_FALSE(HasParam(QStringLiteral("x")));  // only one leading "-" goes
    EXPECT_TRUE(HasParam(QStringLiteral("-x")));
    EXPECT_FALSE(HasParam(7, QStringLiteral("x")));
    EXPECT_EQ(ParamValue(QStringLiteral("Cap")), QStringLiteral("Mein Titel"));
    // A lone opening quote is not an enclosing pair, so it stays in the value.
    EXPECT_EQ(ParamValue(QStringLiteral("Q")), QStringLiteral("\"halb"));
    EXPECT_EQ(ParamValue(QStringLiteral("None")), QString());
    // Keys match as whole words: "Di" does not match "Dir".
    EXPECT_FALSE(HasParamKey(QStringLiteral("Di")));

    // The inner scope replaces the list again. ParamStr(0) stays filled, and an index beyond the
    // single entry gives an empty string.
    ParamScope only({QStringLiteral("Dir=/home/u/a b")});
    EXPECT_EQ(ParamValue(QStringLiteral("Dir")), QStringLiteral("/home/u/a b"));
    EXPECT_EQ(ParamStr(2), QString());
    EXPECT_FALSE(ParamStr(0).isEmpty());
}

TEST(TavUtilShell, ShellErrors)
{
    // Code 31 names the extension taken from the path. Each text ends with CRLF and the file.
    EXPECT_EQ(GetShellExecuteError(31, QStringLiteral("/t/x.abc")),
              QStringLiteral("Es wurde kein Programm gefunden, das Dateien des Typs \".abc\" ausführen kann.\r\n/t/x.abc"));
    EXPECT_EQ(GetShellExecuteError(4, QStringLiteral("f")),
              QStringLiteral("Fehler 4: Datei konnte nicht ausgeführt werden.\r\nf"));
    // Code 33 yields no text; a waited successful run reports this same code below.
    EXPECT_EQ(GetShellExecuteError(33, QStringLiteral("f")), QString());
    // With a text list, "SE_ERR_" plus the code is looked up first. For 9, the "SE_ERR_DEF" entry
    // is used with %d filled in, yet 3 yields nothing, so the default covers only some codes.
    TStringStrList tl;
    tl.AddObject(QStringLiteral("SE_ERR_2"), new TString(QStringLiteral("File not found.")));
    tl.AddObject(QStringLiteral("SE_ERR_DEF"), new TString(QStringLiteral("Error %d.")));
    EXPECT_EQ(GetShellExecuteError(2, QStringLiteral("f"), &tl), QStringLiteral("File not found.\r\nf"));
    EXPECT_EQ(GetShellExecuteError(9, QStringLiteral("f"), &tl), QStringLiteral("Error 9.\r\nf"));
    EXPECT_EQ(GetShellExecuteError(3, QStringLiteral("f"), &tl), QString());  // no text in the list: no message
}

TEST(TavUtilShell, RunCmdOfFilesAndAddresses)
{
    TTempHome home;
    ShellFixture shell;
    const QString missing = home.Path() + QStringLiteral("/fehlt.txt");
    // A missing file gives false and one box: the not-found text, the path, then the caller's hint
    // after CRLF.
    EXPECT_FALSE(RunCmd(missing, QStringLiteral("Bitte prüfen.")));
    ASSERT_EQ(shell.boxes.size(), 1);
    EXPECT_EQ(shell.boxes[0], QStringLiteral("Die Datei wurde nicht gefunden.\r\n") + missing +
                                  QStringLiteral("\r\nBitte prüfen."));
    // When the parent folder is missing, the folder message is shown in place of the file message.
    EXPECT_FALSE(RunFile(home.Path() + QStringLiteral("/kein/ordner.txt")));
    EXPECT_TRUE(shell.boxes.last().startsWith(QStringLiteral("Das Verzeichnis wurde nicht gefunden.")));

    const QString doc = home.Path() + QStringLiteral("/liste.txt");
    QFile(doc).open(QIODevice::WriteOnly);
    EXPECT_TRUE(RunFile(doc));
    EXPECT_EQ(shell.opened.last(), QUrl::fromLocalFile(doc));
    const QString refused = home.Path() + QStringLiteral("/noassoc.xyz");
    QFile(refused).open(QIODevice::WriteOnly);
    int code = 0;
    // The open handler refuses this path, and RunFileExt3 reports code 31, the code whose text
    // says no program handles the extension.
    EXPECT_FALSE(RunFileExt3(QString(), QString(), refused, QString(), QString(), false, code));
    EXPECT_EQ(code, 31);

    shell.boxes.clear();
    EXPECT_TRUE(RunCmd(QStringLiteral("https://www.tavrosk.example/x")));
    EXPECT_EQ(shell.opened.last(), QUrl(QStringLiteral("https://www.tavrosk.example/x")));
    // An address that fails is tried once more with "www." in front, unless it has it.
    shell.opened.clear();
    EXPECT_FALSE(RunURL(QStringLiteral("fail.example"), false));
    EXPECT_EQ(shell.opened.size(), 2);
    EXPECT_EQ(shell.opened[1].host(), QStringLiteral("www.fail.example"));
    shell.opened.clear();
    EXPECT_FALSE(RunCmd(QStringLiteral("www.fail.example"), QStringLiteral("Hinweis")));
    EXPECT_EQ(shell.opened.size(), 1);
    ASSERT_EQ(shell.boxes.size(), 1);
    EXPECT_TRUE(shell.boxes[0].startsWith(QStringLiteral("Die Internetadresse \"www.fail.example\" konnte nicht geöffnet werden.\r\n\r\n")));
    EXPECT_TRUE(shell.boxes[0].endsWith(QStringLiteral("wenn möglich.\r\n\r\nHinweis")));
}

TEST(TavUtilShell, ProgramsStartAndAreWaitedFor)
{
    TTempHome home;
    ShellFixture shell;
    const QString out = home.Path() + QStringLiteral("/probe.out");
    qputenv("CATALOX_PROBE_OUT", out.toUtf8());
    int code = 0;
    // The quoted part of the argument string stays one argument, as the expected "eins|zwei drei"
    // shows.
    EXPECT_TRUE(RunFileExt3(QString(), home.Path(), probe(), QStringLiteral("eins \"zwei drei\""), QString(), true,
                            code, SW_SHOWNORMAL, true));
    EXPECT_EQ(code, 33);
    EXPECT_EQ(probeRuns(out), QStringList{QStringLiteral("eins|zwei drei")});
    // With "!fehler" the run counts as failed. Neither this call nor RunFileExt3 shows a box; only
    // RunFileExt with a message text does, and it shows exactly that text.
    EXPECT_FALSE(ShellExecuteAndWait(QString(), probe(), QStringLiteral("!fehler"), home.Path(), SW_SHOWNORMAL, true));
    EXPECT_FALSE(RunFileExt(QString(), home.Path(), probe(), QStringLiteral("!x"), QStringLiteral("Lief nicht."),
                            SW_SHOWNORMAL, true));
    EXPECT_EQ(shell.boxes, QStringList{QStringLiteral("Lief nicht.")});
    EXPECT_TRUE(shell.opened.isEmpty());  // programs never go to the desktop
    qunsetenv("CATALOX_PROBE_OUT");
}

TEST(TavUtilShell, FolderCommand)
{
    TTempHome home;
    const QString name = QStringLiteral("TavroskCatalox");
    const QString caption = QStringLiteral("Mit Catalox auflisten");
    EXPECT_EQ(FolderCmdGetCaption(name), QString());
    // "%1" stands for the chosen folder, and each menu format writes it its own way, e.g. "%f" in
    // the service menu's Exec line.
    FolderCmdInstall(name, caption, {probe(), QStringLiteral("Dir=%1")});

    // One install writes three files under the data folder: a service menu, an action file, and a
    // script named after the caption.
    const QString kde = home.Data() + QStringLiteral("/kio/servicemenus/TavroskCatalox.desktop");
    const QString nemo = home.Data() + QStringLiteral("/nemo/actions/TavroskCatalox.nemo_action");
    const QString script = home.Data() + QStringLiteral("/nautilus/scripts/") + caption;
    for (const QString &f : {kde, nemo, script})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo(kde).permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(QFileInfo(script).permissions() & QFileDevice::ExeOwner);
    QFile k(kde);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    const QString kdeText = QString::fromUtf8(k.readAll());
    EXPECT_TRUE(kdeText.contains(QStringLiteral("MimeType=inode/directory;\n")));
    EXPECT_TRUE(kdeText.contains(QStringLiteral("Exec=\"") + probe() + QStringLiteral("\" Dir=%f\n"))) << kdeText.toStdString();
    QFile n(nemo);
    ASSERT_TRUE(n.open(QIODevice::ReadOnly));
    const QString nemoText = QString::fromUtf8(n.readAll());
    for (const char *line : {"Selection=s\n", "Extensions=dir;\n", "Name=Mit Catalox auflisten\n"})
        EXPECT_TRUE(nemoText.contains(QString::fromLatin1(line))) << line;
    EXPECT_EQ(FolderCmdGetCaption(name), caption);

    // The Nautilus script passes the chosen folder as one argument.
    const QString folder = home.Path() + QStringLiteral("/t/a b");
    QDir().mkpath(folder);
    const QString out = home.Path() + QStringLiteral("/probe.out");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Selected paths arrive one per line with a trailing newline. The folder name has a space to
    // show that it stays one argument.
    env.insert(QStringLiteral("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS"), folder + u'\n');
    env.insert(QStringLiteral("CATALOX_PROBE_OUT"), out);
    p.setProcessEnvironment(env);
    p.start(script, {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(probeRuns(out), QStringList{QStringLiteral("Dir=") + folder});

    // Installing again replaces; removing leaves nothing, other scripts stay.
    const QString other = home.Data() + QStringLiteral("/nautilus/scripts/Fremd");
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("#!/bin/sh\n# other\n");
    o.close();
    // A new caption means a new script name, so the script with the old caption must go.
    FolderCmdInstall(name, QStringLiteral("Neu"), {probe(), QStringLiteral("Dir=%1")});
    EXPECT_FALSE(QFile::exists(script));
    FolderCmdRemove(name);
    // Removal deletes only the files installed under this name; "Fremd" stays.
    EXPECT_EQ(QDir(home.Data() + QStringLiteral("/nautilus/scripts")).entryList(QDir::Files), QStringList{QStringLiteral("Fremd")});
    EXPECT_FALSE(QFile::exists(kde));
    EXPECT_FALSE(QFile::exists(nemo));
    EXPECT_EQ(FolderCmdGetCaption(name), QString());
}

TEST(TavUtilShell, ExecLinesQuoteWhatTheShellWouldSplit)
{
    TTempHome home;
    // The path holds a quote, "$" and "\", so each escaping step shows.
    const QString prog = home.Path() + QStringLiteral("/mein \"prog\" $HOME\\x");
    FolderCommandInstall(QStringLiteral("Q"), QStringLiteral("Q"), {prog, QStringLiteral("Dir=%1")});
    QFile k(FolderCommandServiceMenu(QStringLiteral("Q")));
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(k.readAll());
    // Quotes, "$" and "\" escaped inside the quotes, then "\" doubled for the key's value.
    const QString quoted = QStringLiteral("\"") + home.Path() + QStringLiteral("/mein \\\\\"prog\\\\\" \\\\$HOME\\\\\\\\x\"");
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=") + quoted + QStringLiteral(" Dir=%f"))) << text.toStdString();
}

TEST(TavUtilShell, FoldersAndNames)
{
    TTempHome home;
    // The numbers map onto the temporary home's folders or onto the system config folder; an
    // unknown number gives an empty string.
    EXPECT_EQ(GetSpecialFolder(40), home.Path());
    EXPECT_EQ(GetSpecialFolder(26), home.Config());
    EXPECT_EQ(GetSpecialFolder(28), home.Data());
    EXPECT_EQ(GetSpecialFolder(35), QStringLiteral("/etc/xdg"));
    EXPECT_EQ(GetSpecialFolder(999), QString());
    // Joins the config folder, the subpath and the file name, and creates the folder, as the next
    // check shows.
    EXPECT_EQ(GetAppDataDir(QStringLiteral("Tavrosk/Catalox"), QStringLiteral("a.ini")),
              home.Config() + QStringLiteral("/Tavrosk/Catalox/a.ini"));
    EXPECT_TRUE(QFileInfo(home.Config() + QStringLiteral("/Tavrosk/Catalox")).isDir());
    EXPECT_TRUE(AppDir().endsWith(u'/'));
    EXPECT_TRUE(GetTempDir().endsWith(u'/'));

    const QString ev = GetUniqueEventName();
    EXPECT_EQ(ev.size(), 46);
    EXPECT_NE(ev, GetUniqueEventName());
    // With braces the text starts with '{'; without them it is the 36-character form.
    EXPECT_TRUE(CreateGUID(true).startsWith(u'{'));
    EXPECT_EQ(CreateGUID(false).size(), 36);
}

TEST(TavUtilShell, StoresOnRegistryKeys)
{
    TTempHome home;
    QStringList boxes;
    TMessageDlgHandlerScope box([&](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
        boxes << msg;
        return int(mrOk);
    });
    {
        // With both flags false, writes go to the user's hive. The value is read back through a
        // separate TRegistryIniFile after this store is gone.
        auto store = CreateRegistryProgData(QStringLiteral("Software\\Tavrosk\\Catalox"), false, false);
        store->WriteString(QStringLiteral("Sub"), QStringLiteral("K"), QStringLiteral("v"));
    }
    // The machine's hive is never written: the value is in the user's.
    TRegistryIniFile user(QStringLiteral("Software\\Tavrosk\\Catalox"));
    EXPECT_EQ(user.ReadString(QStringLiteral("Sub"), QStringLiteral("K"), {}), QStringLiteral("v"));
    EXPECT_TRUE(boxes.isEmpty());

    // A hive that cannot be written: "OpenKey-Fehler", defaults, writes dropped.
    TRegistry::SetHiveFileName(HKEY_CURRENT_USER, QStringLiteral("/proc/catalox/none.ini"));
    {
        auto store = CreateRegistryProgData(QStringLiteral("Software\\Tavrosk\\Neu"), false, true);
        // The failed open shows exactly one box with "OpenKey-Fehler"; the returned store is still
        // usable.
        EXPECT_EQ(boxes, QStringList{QStringLiteral("OpenKey-Fehler")});
        store->WriteString(QString(), QStringLiteral("K"), QStringLiteral("v"));
        EXPECT_EQ(store->ReadString(QString(), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    }
    // An empty name puts back the default hive file for later tests.
    TRegistry::SetHiveFileName(HKEY_CURRENT_USER, QString());
}

TEST(TavUtilShell, PortableStoreTrustsOnlyTheUsersOwnTempIni)
{
    TTempHome home;
    const QString tmp = home.Path() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR points into the temporary home, so the store looks for Temp.ini there. The old value
    // is restored at the end.
    qputenv("TMPDIR", tmp.toUtf8());
    const QString file = tmp + QStringLiteral("/Temp.ini");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\r\nK=aus Temp\r\n");
    f.close();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A true second flag selects the portable store, which reads Temp.ini from the temp folder;
    // the file here is only owner-writable.
    EXPECT_EQ(CreateRegistryProgData(QStringLiteral("X"), true, false)->ReadString(QStringLiteral("S"), QStringLiteral("K"), {}),
              QStringLiteral("aus Temp"));
    // Writable by others: someone else may have put it there.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
    EXPECT_EQ(CreateRegistryProgData(QStringLiteral("X"), true, false)->ReadString(QStringLiteral("S"), QStringLiteral("K"), {}),
              QString());
    // Never written back.
    {
        auto store = CreateRegistryProgData(QStringLiteral("X"), true, false);
        // Neither the changed value nor UpdateFile may touch the file; its bytes are compared
        // below.
        store->WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("neu"));
        store->UpdateFile();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[S]\r\nK=aus Temp\r\n"));
    qputenv("TMPDIR", oldTmp);
}
