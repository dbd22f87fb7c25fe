/*
 * Maps shell-folder placeholders such as "%APPDATA%" to real folders and back, and works out where
 * the program keeps its local and global settings. BuildTable fills m_list with NAME=path entries
 * for each slot the platform resolves, plus %TEMP%; Lookup, ReplaceShellName and BuildShellName
 * translate through that list, and CasePath gives results the chosen letter case. LoadFromReg must
 * run before GetDirLocal and GetDirGlobal: it reads the chosen directory types from the store or
 * from UseAppDir.ini beside the program, and creates the folders. SaveToReg writes the pending
 * choices back and records whether a restart is needed.
 */
#include "PBPathList.h"

#include "Dialogs.h"
#include "TavUtilPaths.h"
#include "TavUtilShell.h"

#include "platform/os/SpecialFolders.h"
#include "platform/rtl/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A placeholder name, the description shown to the user, and a placeholder Lookup falls back to
// when SimulateNotFound is set and this one has no folder.
struct Slot {
    const char *name;
    const char *description;
    const char *substitute;
};

// Indexed by the shell's folder number; "%%" marks unused slots.
const Slot kSlots[62] = {
    {"%DESKTOP%", "Desktop", ""}, {"%INTERNET%", "Internet", ""}, {"%PROGRAMS%", "Startmenü: Programme", ""},
    {"%CONTROLS%", "Systemsteuerung", ""}, {"%PRINTERS%", "Drucker", ""}, {"%PERSONAL%", "Eigene Dateien", ""},
    {"%FAVORITES%", "IE-Favoriten", ""}, {"%STARTUP%", "Autostart", ""}, {"%RECENT%", "Zuletzt benutzte Dokumente", ""},
    {"%SENDTO%", "Senden an", ""}, {"%BITBUCKET%", "Papierkorb", ""}, {"%STARTMENU%", "Startmenü", ""},
    {"%MYDOCUMENTS%", "Eigene Dokumente", "%PERSONAL%"}, {"%MYMUSIC%", "Eigene Musik", "%PERSONAL%"},
    {"%MYVIDEO%", "Eigene Videos", "%PERSONAL%"}, {"%%", "", ""},
    {"%DESKTOPDIRECTORY%", "Desktopverzeichnis", ""}, {"%DRIVES%", "Mein Computer", ""},
    {"%NETWORK%", "Netzwerk", ""}, {"%NETHOOD%", "Netzwerkumgebung", ""}, {"%FONTS%", "Schriften", ""},
    {"%TEMPLATES%", "Vorlagen", ""}, {"%COMMON_STARTMENU%", "Alle Benutzer: Startmenü", "%STARTMENU%"},
    {"%COMMON_PROGRAMS%", "Alle Benutzer: Programme", "%PROGRAMS%"},
    {"%COMMON_STARTUP%", "Alle Benutzer: Autostart", "%STARTUP%"},
    {"%COMMON_DESKTOPDIRECTORY%", "Alle Benutzer: Desktop", "%DESKTOPDIRECTORY%"},
    {"%APPDATA%", "Anwendungsdaten", ""}, {"%PRINTHOOD%", "Druckumgebung", ""},
    {"%LOCAL_APPDATA%", "Lokale Anwendungsdaten", ""}, {"%ALTSTARTUP%", "Autostart (nicht übersetzt)", "%STARTUP%"},
    {"%COMMON_ALTSTARTUP%", "Alle Benutzer: Autostart (nicht übersetzt)", "%ALTSTARTUP%"},
    {"%COMMON_FAVORITES%", "Alle Benutzer: IE-Favoriten", "%FAVORITES%"},
    {"%INTERNET_CACHE%", "Temporäre Internetdateien", ""}, {"%COOKIES%", "IE-Cookies", ""},
    {"%HISTORY%", "IE-Verlauf", ""}, {"%COMMON_APPDATA%", "Alle Benutzer: Anwendungsdaten", "%APPDATA%"},
    {"%WINDOWS%", "Windows", ""}, {"%SYSTEM%", "Windows-System", ""}, {"%PROGRAM_FILES%", "Programme", ""},
    {"%MYPICTURES%", "Eigene Bilder", "%PERSONAL%"}, {"%PROFILE%", "Anwenderprofil (Benutzername)", ""},
    {"%SYSTEMX86%", "Windows-System x86", ""}, {"%PROGRAM_FILESX86%", "Programme x86", ""},
    {"%PROGRAM_FILES_COMMON%", "Gemeinsame Dateien", "%PROGRAM_FILES%"},
    {"%PROGRAM_FILES_COMMONX86%", "Gemeinsame Dateien x86", "%PROGRAM_FILESX86%"},
    {"%COMMON_TEMPLATES%", "Alle Benutzer: Vorlagen", "%TEMPLATES%"},
    {"%COMMON_DOCUMENTS%", "Alle Benutzer: Dokumente", "%PERSONAL%"},
    {"%COMMON_ADMINTOOLS%", "Alle Benutzer: Startmenü: Verwaltung", "%ADMINTOOLS%"},
    {"%ADMINTOOLS%", "Startmenü: Verwaltung", ""}, {"%CONNECTIONS%", "Netzwerk- und Wählverbindungen", ""},
    {"%%", "", ""}, {"%%", "", ""}, {"%%", "", ""},
    {"%COMMON_MUSIC%", "Gemeinsame Musik ", "%MYMUSIC%"}, {"%COMMON_PICTURES%", "Gemeinsame Bilder", "%MYPICTURES%"},
    {"%COMMON_VIDEO%", "Gemeinsame Videos", "%MYVIDEO%"}, {"%RESOURCES%", "Ressourcen", ""},
    {"%RESOURCES_LOCALIZED%", "Ressourcen (übersetzt)", "%RESOURCES%"},
    {"%COMMON_OEM_LINKS%", "Alle Benutzer: OEM-Anwendungen", ""}, {"%CDBURN_AREA%", "Auf CD schreiben", ""},
    {"%%", "", ""}, {"%COMPUTERSNEARME%", "Computer in meiner Nähe", ""},
};

// A path as shown: without a trailing "/" except the root.
QString displayForm(const QString &p)
{
    // "/" stays "/", "/home/" becomes "/home".
    if (p.size() > 1 && p.endsWith(u'/'))
        return p.left(p.size() - 1);
    return p;
}

QString folderForm(const QString &p)
{
    // The reverse of displayForm; an empty path stays empty so no bare "/" appears.
    return p.isEmpty() || p.endsWith(u'/') ? p : p + u'/';
}

TSettingsDirType typeOf(int v)
{
    // 0 and any unknown stored value fall back to the current user's settings.
    switch (v) {
    case 1: return sdSettingsAllUser;
    case 2: return sdProg;
    case 3: return sdUserDefined;
    default: return sdSettingsCurrentUser;
    }
}

}  // namespace

TPBPathList::TPBPathList(QObject *parent) : QObject(parent)
{
    // Set before BuildTable, since Lookup falls back to ProgramDir.
    ProgramDir = displayForm(ProgramFolder());
    ProgramBaseName = QFileInfo(ProgramFile()).completeBaseName();
    BuildTable();
}

void TPBPathList::BuildTable()
{
    m_list.Clear();
    m_virtual.Clear();
    for (int i = 0; i < 62; ++i) {
        const QString name = QString::fromUtf8(kSlots[i].name);
        if (name == QLatin1String("%%"))
            continue;
        // The slot index is the folder number asked for; folders the platform does not resolve are
        // left out, so Lookup finds nothing for them.
        const QString path = GetSpecialFolder(i);
        if (!path.isEmpty())
            m_list.Add(name + u'=' + displayForm(path));
    }
    const QString temp = displayForm(GetTempDir());
    // %TEMP% is listed only when it differs from the current directory.
    if (!temp.isEmpty() && temp != displayForm(QDir::currentPath()))
        m_list.Add(QStringLiteral("%TEMP%=") + temp);
    m_list.Sort();
    m_virtual.Sort();
}

QString TPBPathList::GetDescription(const QString &PathConst) const
{
    // %Temp% has no slot and is answered first; all comparisons here ignore case.
    if (PathConst.compare(QLatin1String("%Temp%"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Temporäre Dateien");
    for (const Slot &s : kSlots)
        if (QString::fromUtf8(s.name) != QLatin1String("%%") &&
            PathConst.compare(QString::fromUtf8(s.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(s.description);
    return {};
}

QString TPBPathList::CasePath(const QString &Path) const
{
    switch (PathCase) {
    case pcDontCare: return Path;
    case pcLower: return Path.toLower();
    case pcUpper: return Path.toUpper();
    case pcUpperName: {
        // Paths containing ":/" are returned unchanged. "/home/my docs/report.TXT" becomes
        // "/Home/My Docs/Report.Txt" in the loop, then the extension is lowered to give "/Home/My
        // Docs/Report.txt".
        if (Path.contains(QLatin1String(":/")))
            return Path;
        static const QString seps = QStringLiteral(" \".,;-+*/?=()&!\\<>:_{|}[]%");
        QString r = Path;
        for (int i = 0; i < r.size(); ++i)
            r[i] = i == 0 || seps.contains(r[i - 1]) ? r[i].toUpper() : r[i].toLower();
        const int dot = int(r.lastIndexOf(u'.'));
        // Only a dot after the last "/" counts as an extension; a dot in a folder name does not.
        if (dot > r.lastIndexOf(u'/'))
            r = r.left(dot) + r.mid(dot).toLower();
        return r;
    }
    }
    return Path;
}

QString TPBPathList::lookupRaw(const QString &upperName) const
{
    // Keys in m_list are the upper-case slot names, so callers upper-case first.
    return m_list.Values(upperName);
}

QString TPBPathList::Lookup(const QString &Name) const
{
    QString v = lookupRaw(Name.toUpper());
    // When nothing is found and SimulateNotFound is set, the substitute chain is followed, such as
    // "%MYMUSIC%" to "%PERSONAL%", matching the name with exact case; a name with no substitute
    // resolves to ProgramDir. Otherwise an unknown name gives an empty string.
    if (v.isEmpty() && SimulateNotFound) {
        for (const Slot &s : kSlots) {
            if (Name == QString::fromUtf8(s.name) && *s.substitute)
                return Lookup(QString::fromUtf8(s.substitute));
        }
        return CasePath(ProgramDir);
    }
    return CasePath(v);
}

QString TPBPathList::ReplaceShellName(const QString &NamePath) const
{
    if (!NamePath.startsWith(u'%'))
        return NamePath;
    // Only a leading "%NAME%" is replaced: "%APPDATA%/x/y.ini" with APPDATA at "/c" gives
    // "/c/x/y.ini". A missing closing "%" or an unknown name returns the input unchanged.
    const int second = int(NamePath.indexOf(u'%', 1));
    if (second < 0)
        return NamePath;
    const QString name = NamePath.left(second + 1);
    QString rest = NamePath.mid(second + 1);
    const QString folder = Lookup(name);
    if (folder.isEmpty())
        return NamePath;
    // The slash is dropped because folderForm adds one, which keeps "//" out of the result.
    if (rest.startsWith(u'/'))
        rest.remove(0, 1);
    return CasePath(displayForm(folderForm(folder) + rest));
}

QString TPBPathList::BuildShellName(const QString &Path) const
{
    // Exact comparison: "/data" and "/Data" are two folders.
    QString bestName, bestFolder;
    // The longest matching folder wins: if A=/a and B=/a/b both match "/a/b/c", B is used. The
    // boundary test keeps "/a" from matching "/ab"; on equal lengths the earlier entry stays.
    for (int i = 0; i < m_list.Count(); ++i) {
        const QString folder = m_list.ValueFromIndex(i);
        if (folder.isEmpty() || folder.size() <= bestFolder.size())
            continue;
        const bool boundary = Path == folder || folder.endsWith(u'/') ||
                              (Path.size() > folder.size() && Path[folder.size()] == u'/');
        if (boundary && Path.startsWith(folder)) {
            bestName = m_list.Names(i);
            bestFolder = folder;
        }
    }
    if (bestName.isEmpty())
        return Path;
    // The rest keeps its leading "/": "/a/b/c" with B gives "%B%/c"; only the rest gets CasePath.
    return bestName + CasePath(Path.mid(bestFolder.size()));
}

void TPBPathList::requireLoaded() const
{
    // Q_ASSERT_X checks only in debug builds; elsewhere the defaults are used unchecked.
    Q_ASSERT_X(m_regLoaded, "TPBPathList", "Paths.LoadFromReg muss zuerst aufgerufen werden.");
}

QString TPBPathList::dirFor(TSettingsDirType t, const QString &sub, const QString &user) const
{
    switch (t) {
    case sdSettingsCurrentUser:
        // Current user: %APPDATA% or %PERSONAL% by UseAppDataDir, then SubDirDocSettings and sub;
        // all users the same with the common folders; sdProg lies beside the program; a
        // user-defined folder is used as is, without sub.
        return ConcatPath(Lookup(UseAppDataDir ? QStringLiteral("%APPDATA%") : QStringLiteral("%PERSONAL%")),
                          SubDirDocSettings, sub);
    case sdSettingsAllUser:
        return ConcatPath(Lookup(UseAppDataDir ? QStringLiteral("%COMMON_APPDATA%") : QStringLiteral("%COMMON_DOCUMENTS%")),
                          SubDirDocSettings, sub);
    case sdProg:
        return ConcatPath(ProgramDir, sub);
    case sdUserDefined:
        return user;
    }
    return {};
}

QString TPBPathList::GetDirLocal(TSettingsDirType DirType) const
{
    requireLoaded();
    return dirFor(DirType, SubDirLocal, UserDirLocal);
}

QString TPBPathList::GetDirGlobal(TSettingsDirType DirType) const
{
    requireLoaded();
    return dirFor(DirType, SubDirGlobal, UserDirGlobal);
}

QString TPBPathList::GetDirLocal(const QString &AdditionalPath) const
{
    // These overloads use the current types, not the pending New ones.
    return ConcatPath(GetDirLocal(DirTypeLocal), AdditionalPath);
}

QString TPBPathList::GetDirGlobal(const QString &AdditionalPath) const
{
    return ConcatPath(GetDirGlobal(DirTypeGlobal), AdditionalPath);
}

QString TPBPathList::CreateDirLocal(const QString &AdditionalPath, const QString &FileName)
{
    const QString dir = GetDirLocal(AdditionalPath);
    // The existence flag is false if creation failed, but the path is returned either way.
    m_pathLocalExists = DirectoryExists(dir) || QDir().mkpath(dir);
    return ConcatPath(dir, FileName);
}

QString TPBPathList::CreateDirGlobal(const QString &AdditionalPath, const QString &FileName)
{
    const QString dir = GetDirGlobal(AdditionalPath);
    m_pathGlobalExists = DirectoryExists(dir) || QDir().mkpath(dir);
    return ConcatPath(dir, FileName);
}

QString TPBPathList::iniExtension() const
{
    return IniFormat == sifXML ? QStringLiteral(".xml") : QStringLiteral(".ini");
}

QString TPBPathList::IniName()
{
    // An ini named after the program beside it takes precedence; otherwise "Settings" with the
    // format's extension in the local folder, which is created.
    const QString beside = ConcatPath(ProgramDir, ProgramBaseName + iniExtension());
    if (FileExists(beside))
        return beside;
    return CreateDirLocal(QString(), QStringLiteral("Settings") + iniExtension());
}

QString TPBPathList::IniExeName()
{
    return CreateDirLocal(QString(), ProgramBaseName + iniExtension());
}

QString TPBPathList::section() const
{
    return QStringLiteral("SettingsDir") + AppVersion;
}

QString TPBPathList::instanceSection() const
{
    // The program folder with "|" for its separators, none at the end.
    QString inst = ProgramDir;
    // ProgramDir "/opt/app" with AppVersion "2" gives "SettingsDir2\|opt|app".
    inst.replace(u'/', u'|');
    while (inst.endsWith(u'|'))
        inst.chop(1);
    return section() + u'\\' + inst;
}

void TPBPathList::LoadFromReg(const QString &MainKey, bool IsPortableVer)
{
    auto store = CreateRegistryProgData(MainKey, IsPortableVer, false);
    // Set before GetDirLocal and GetDirGlobal below, which assert it.
    m_regLoaded = true;
    SettingsPerInstance = store->ReadBool(QStringLiteral("SettingsDir"), QStringLiteral("SettingsPerInstance"), SettingsPerInstance);
    m_settingsPerInstanceOld = SettingsPerInstance;

    const QString useAppDir = ConcatPath(ProgramDir, QStringLiteral("UseAppDir.ini"));
    std::unique_ptr<TTavIni> appDirIni;
    TCustomIniFile *src = store.get();
    QString sec = section();
    // UseAppDir.ini beside the program replaces the store and always uses the shared section;
    // otherwise SettingsPerInstance selects the per-folder section.
    if (FileExists(useAppDir)) {
        appDirIni = std::make_unique<TTavIni>(useAppDir, IniFormat);
        src = appDirIni.get();
    } else if (SettingsPerInstance) {
        sec = instanceSection();
    }
    DirTypeLocal = typeOf(src->ReadInteger(sec, QStringLiteral("DirTypeLocal"), int(DirTypeLocal)));
    // User-defined folders default to ProgramDir.
    UserDirLocal = src->ReadString(sec, QStringLiteral("UserDirLocal"), ProgramDir);
    DirTypeGlobal = typeOf(src->ReadInteger(sec, QStringLiteral("DirTypeGlobal"), int(DirTypeGlobal)));
    UserDirGlobal = src->ReadString(sec, QStringLiteral("UserDirGlobal"), ProgramDir);
    const QString oldLocal = GetDirLocal(QString()), oldGlobal = GetDirGlobal(QString());

    // The pending choices start equal to the loaded ones, so SaveToReg sees no change unless a
    // caller edits them.
    DirTypeLocalNew = DirTypeLocal;
    UserDirLocalNew = UserDirLocal;
    DirTypeGlobalNew = DirTypeGlobal;
    UserDirGlobalNew = UserDirGlobal;
    // Creates both folders and records whether they exist.
    CreateDirLocal(QString(), QString());
    CreateDirGlobal(QString(), QString());
    m_pathLocalChanged = !SameDir(oldLocal, GetDirLocal(QString()));
    m_pathGlobalChanged = !SameDir(oldGlobal, GetDirGlobal(QString()));
}

void TPBPathList::writeChoice(TCustomIniFile &Ini, const QString &Sec, bool withNew)
{
    // The current choice always; withNew adds SettingsPerInstance and the pending choices.
    // BackupSave writes only the current choice to the shared section.
    Ini.WriteInteger(Sec, QStringLiteral("DirTypeLocal"), int(DirTypeLocal));
    Ini.WriteString(Sec, QStringLiteral("UserDirLocal"), UserDirLocal);
    Ini.WriteInteger(Sec, QStringLiteral("DirTypeGlobal"), int(DirTypeGlobal));
    Ini.WriteString(Sec, QStringLiteral("UserDirGlobal"), UserDirGlobal);
    if (!withNew)
        return;
    Ini.WriteBool(QStringLiteral("SettingsDir"), QStringLiteral("SettingsPerInstance"), SettingsPerInstance);
    Ini.WriteInteger(Sec, QStringLiteral("DirTypeLocalNew"), int(DirTypeLocalNew));
    Ini.WriteString(Sec, QStringLiteral("UserDirLocalNew"), UserDirLocalNew);
    Ini.WriteInteger(Sec, QStringLiteral("DirTypeGlobalNew"), int(DirTypeGlobalNew));
    Ini.WriteString(Sec, QStringLiteral("UserDirGlobalNew"), UserDirGlobalNew);
}

void TPBPathList::BackupSave(TCustomIniFile &Ini)
{
    writeChoice(Ini, section(), false);
}

void TPBPathList::SaveToReg(TCustomIniFile &Reg)
{
    const QString useAppDir = ConcatPath(ProgramDir, QStringLiteral("UseAppDir.ini"));
    // Choosing the program folder for local settings writes UseAppDir.ini, which LoadFromReg then
    // prefers; any other choice writes the store and deletes that file so it no longer overrides,
    // reporting a failed delete.
    if (DirTypeLocalNew == sdProg) {
        TTavIni ini(useAppDir, sifANSI);
        writeChoice(ini, section(), true);
        ini.Commit();
    } else {
        writeChoice(Reg, SettingsPerInstance ? instanceSection() : section(), true);
        if (QFileInfo::exists(useAppDir) && !QFile::remove(useAppDir))
            MessageDlg(QStringLiteral("Der Speicherort für die Einstellungen und/oder Ihre Daten wurde geändert. Diese "
                                      "Änderung konnte jedoch nicht durchgeführt werden, da die Datei \"%1\" nicht gelöscht "
                                      "werden konnte. Es werden die vorherigen Einstellungen genutzt.")
                           .arg(useAppDir),
                       mtError, MsgBtn(mbOK));
    }
    // A restart is needed when any pending choice differs from the loaded one or the per-instance
    // setting changed.
    m_needRestart = DirTypeLocalNew != DirTypeLocal || UserDirLocalNew != UserDirLocal ||
                    DirTypeGlobalNew != DirTypeGlobal || UserDirGlobalNew != UserDirGlobal ||
                    SettingsPerInstance != m_settingsPerInstanceOld;
}

QString TPBPathList::DictDir()
{
    QString sub = SubDirDocSettings;
    // Takes the first component after leading slashes: "/A/B" gives "A".
    while (sub.startsWith(u'/'))
        sub.remove(0, 1);
    const QString dir = ConcatPath(Lookup(QStringLiteral("%COMMON_DOCUMENTS%")), sub.section(u'/', 0, 0),
                                   QStringLiteral("SpellChecker"));
    QDir().mkpath(dir);
    return dir;
}

QString TPBPathList::TranslationsDir(const QString &ProgName)
{
    QString sub = SubDirDocSettings;
    while (sub.startsWith(u'/'))
        sub.remove(0, 1);
    const QString dir = ConcatPath(ConcatPath(Lookup(QStringLiteral("%COMMON_DOCUMENTS%")), sub.section(u'/', 0, 0)),
                                   ProgName, QStringLiteral("Translations"));
    QDir().mkpath(dir);
    return dir;
}

QString TPBPathList::OutlookSignatureDir() const
{
    return ConcatPath(Lookup(QStringLiteral("%APPDATA%")), QStringLiteral("Microsoft/Signatures"));
}

bool TPBPathList::CreateShellFolder(const QString &Name) const
{
    // True when the name has an entry in the table; nothing is created on disk.
    return !lookupRaw(Name.toUpper()).isEmpty();
}

QString TPBPathList::CreateDir(const QString &ShellFolder, const QString &AdditionalPath)
{
    // An unknown shell folder falls back to %APPDATA%.
    const QString base = CreateShellFolder(ShellFolder) ? Lookup(ShellFolder) : Lookup(QStringLiteral("%APPDATA%"));
    const QString dir = ConcatPath(base, AdditionalPath);
    QDir().mkpath(dir);
    return dir;
}

bool TPBPathList::CopySettingsDir(const QString &SrcPath, const QString &DestPath, TStringList &Files, QString &Errors)
{
    Errors.clear();
    // Walks backwards so deleting does not shift entries still to be visited; the caller's list is
    // trimmed in place to the files present at the source.
    for (int i = Files.Count() - 1; i >= 0; --i)
        if (!FileExists(ConcatPath(SrcPath, Files[i])))
            Files.Delete(i);
    bool asked = false;
    QStringList failed;
    for (int i = 0; i < Files.Count(); ++i) {
        const QString target = ConcatPath(DestPath, Files[i]);
        if (!QFileInfo::exists(target))
            continue;
        // Asked once, at the first existing target; No returns true before anything is renamed or
        // copied.
        if (!asked) {
            asked = true;
            const QString msg = QStringLiteral(
                "Kopiere Daten- und Einstellungsdateien des Programm von \"%1\" nach \"%2\". Im Zielpfad sind bereits "
                "Dateien des Programms vorhanden. Vorhandene Dateien sichern und das Kopieren durchführen? Bei \"Nein\" "
                "wird nicht kopiert und die vorhandenen Dateien werden genutzt.").arg(SrcPath, DestPath);
            if (MessageDlg(msg, mtWarning, mbYesNo) != mrYes)
                return true;
        }
        // Each existing target is moved aside to a unique name. Any failed rename ends before
        // copying, with the failed paths in Errors; targets already renamed stay renamed.
        const QString backup = UniqueFileName(target, QStringLiteral("_"), 1, true);
        if (!QFile::rename(target, backup))
            failed << target;
    }
    if (!failed.isEmpty()) {
        Errors = failed.join(QStringLiteral("\r\n"));
        return false;
    }
    QDir().mkpath(DestPath);
    bool all = true;
    // "&& all" comes last so every file is still tried after a failure; the targets were moved
    // aside above, so copy finds no file in the way.
    for (int i = 0; i < Files.Count(); ++i)
        all = QFile::copy(ConcatPath(SrcPath, Files[i]), ConcatPath(DestPath, Files[i])) && all;
    return all;
}
