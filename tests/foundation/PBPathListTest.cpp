/*
 * Tests where the path list puts the program's settings, starting from the user's application-data
 * folder. Covered are an ini beside the program overriding that location, and a UseAppDir.ini
 * redirecting it to a given or program folder. Also tested are placeholder names translated to and
 * from folders, and copying settings into a folder that already has them. Each test runs under a
 * temporary home, so the config folder checked is that home's.
 */
#include "foundation/Dialogs.h"
#include "foundation/PBPathList.h"

#include "common/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The main window's settings: the user's application-data folder.
void asProgram(TPBPathList &p, const QString &programDir)
{
    // Points every directory type at the current user's settings, so only the subfolder and an ini
    // in the program folder can change where settings go.
    p.ProgramDir = programDir;
    p.ProgramBaseName = QStringLiteral("catalox");
    p.UseAppDataDir = true;
    p.DirTypeLocal = p.DirTypeGlobal = p.DirTypeGlobalNew = sdSettingsCurrentUser;
    p.SubDirDocSettings = QStringLiteral("Tavrosk/Catalox");
}

// The ASSERT leaves only this helper on failure, so the caller continues.
void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(PBPathList, ProgramIniInTheUsersConfigFolder)
{
    TTempHome home;
    const QString prog = home.Path() + QStringLiteral("/prog");
    QDir().mkpath(prog);
    TPBPathList p;
    asProgram(p, prog);
    p.LoadFromReg(QStringLiteral("Software\\Tavrosk\\Catalox"), true);
    // The settings folder is created on load, not only named.
    EXPECT_EQ(p.IniName(), home.Config() + QStringLiteral("/Tavrosk/Catalox/Settings.ini"));
    EXPECT_TRUE(QFileInfo(home.Config() + QStringLiteral("/Tavrosk/Catalox")).isDir());
    EXPECT_FALSE(p.PathLocalChanged());

    // An ini named like the program beside it wins.
    writeText(prog + QStringLiteral("/catalox.ini"), "");
    EXPECT_EQ(p.IniName(), prog + QStringLiteral("/catalox.ini"));
}

TEST(PBPathList, UseAppDirRedirects)
{
    TTempHome home;
    const QString prog = home.Path() + QStringLiteral("/prog");
    const QString mine = home.Path() + QStringLiteral("/t/mine");
    QDir().mkpath(prog);
    // The test expects type 3 to read as sdUserDefined, with UserDirLocal giving the folder.
    writeText(prog + QStringLiteral("/UseAppDir.ini"),
              "[SettingsDir]\r\nDirTypeLocal=3\r\nUserDirLocal=" + mine.toUtf8() + "\r\n");
    TPBPathList p;
    asProgram(p, prog);
    p.LoadFromReg(QStringLiteral("Software\\Tavrosk\\Catalox"), true);
    EXPECT_EQ(p.DirTypeLocal, sdUserDefined);
    EXPECT_EQ(p.IniName(), mine + QStringLiteral("/Settings.ini"));
    EXPECT_TRUE(QFileInfo(mine).isDir());

    // Program folder: the folder given, anything unknown the current user's.
    writeText(prog + QStringLiteral("/UseAppDir.ini"), "[SettingsDir]\r\nDirTypeLocal=2\r\nDirTypeGlobal=9\r\n");
    TPBPathList q;
    asProgram(q, prog);
    q.LoadFromReg(QStringLiteral("Software\\Tavrosk\\Catalox"), true);
    EXPECT_EQ(q.GetDirLocal(QString()), prog);
    EXPECT_EQ(q.DirTypeGlobal, sdSettingsCurrentUser);
}

TEST(PBPathList, Placeholders)
{
    TTempHome home;
    TPBPathList p;
    p.ProgramDir = home.Path() + QStringLiteral("/prog");
    // Placeholders are matched without regard to case; text without one comes back unchanged.
    EXPECT_EQ(p.ReplaceShellName(QStringLiteral("%APPDATA%/x.ini")), home.Config() + QStringLiteral("/x.ini"));
    EXPECT_EQ(p.ReplaceShellName(QStringLiteral("%appdata%")), home.Config());
    EXPECT_EQ(p.ReplaceShellName(QStringLiteral("/kein/platzhalter")), QStringLiteral("/kein/platzhalter"));
    // BuildShellName is the reverse and writes the placeholder in upper case.
    EXPECT_EQ(p.BuildShellName(home.Config() + QStringLiteral("/Tavrosk")), QStringLiteral("%APPDATA%/Tavrosk"));
    // Exact: a folder that differs in case or only shares a prefix is not the same.
    EXPECT_EQ(p.BuildShellName(home.Config().toUpper() + QStringLiteral("/a")), home.Config().toUpper() + QStringLiteral("/a"));
    // A folder that only shares the config folder's prefix is matched by the broader profile
    // placeholder instead, as the expected value shows.
    EXPECT_EQ(p.BuildShellName(home.Config() + QStringLiteral("x/a")), QStringLiteral("%PROFILE%/configx/a"));
    // Without a folder of its own: the substitute, then the program folder.
    EXPECT_EQ(p.Lookup(QStringLiteral("%COMMON_DOCUMENTS%")), p.Lookup(QStringLiteral("%PERSONAL%")));
    EXPECT_EQ(p.Lookup(QStringLiteral("%WINDOWS%")), p.ProgramDir);
    p.SimulateNotFound = false;
    EXPECT_EQ(p.Lookup(QStringLiteral("%WINDOWS%")), QString());
    EXPECT_EQ(p.GetDescription(QStringLiteral("%temp%")), QStringLiteral("Temporäre Dateien"));
    EXPECT_EQ(p.GetDescription(QStringLiteral("%appdata%")), QStringLiteral("Anwendungsdaten"));
    p.PathCase = pcUpperName;
    // pcUpperName capitalises the first letter of each name part and lowers the rest, including
    // the extension: "BILD.JPG" becomes "Bild.jpg".
    EXPECT_EQ(p.CasePath(QStringLiteral("/home/max mustermann/BILD.JPG")), QStringLiteral("/Home/Max Mustermann/Bild.jpg"));
}

TEST(PBPathList, CopySettingsDirKeepsWhatWasThere)
{
    TTempHome home;
    QStringList boxes;
    TMessageDlgHandlerScope box([&](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
        boxes << msg;
        return int(mrYes);
    });
    const QString src = home.Path() + QStringLiteral("/alt"), dst = home.Path() + QStringLiteral("/neu");
    QDir().mkpath(src);
    QDir().mkpath(dst);
    writeText(src + QStringLiteral("/Settings.ini"), "neu");
    writeText(dst + QStringLiteral("/Settings.ini"), "vorher");
    TStringList files;
    files.Add(QStringLiteral("Settings.ini"));
    files.Add(QStringLiteral("fehlt.ini"));
    TPBPathList p;
    QString errors;
    // The missing file is dropped from the list, one question is asked and answered yes, and the
    // existing target is kept as Settings_1.ini beside the copied file.
    EXPECT_TRUE(p.CopySettingsDir(src, dst, files, errors));
    EXPECT_EQ(files.ToQStringList(), QStringList{QStringLiteral("Settings.ini")});
    EXPECT_EQ(boxes.size(), 1);
    QFile n(dst + QStringLiteral("/Settings.ini")), b(dst + QStringLiteral("/Settings_1.ini"));
    ASSERT_TRUE(n.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(n.readAll(), QByteArray("neu"));
    EXPECT_EQ(b.readAll(), QByteArray("vorher"));
}
