/*
 * Gives access to the command line, opens files and addresses through the desktop, runs programs,
 * and finds folders, settings stores and unique names. Every parameter query rebuilds the list
 * through currentArgs. That list comes from SetParams or QCoreApplication, and SetParamList can
 * replace parameters 1..n. RunFile leads to RunFileExt, then RunFileExt3, and from there to
 * shellExecute or ShellExecuteAndWait. Documents always reach ShellOpenUrl, which a handler from
 * SetShellOpenHandler can replace. Shell-style codes become German texts through
 * GetShellExecuteError. Three function-local statics hold the shared state: the parameters, the
 * open handler and the AppDir override.
 */
#include "TavUtilShell.h"

#include "Dialogs.h"
#include "Registry.h"
#include "TavLists.h"
#include "TavMemIni.h"
#include "TavUtilPaths.h"
#include "TavUtilText.h"

#include "platform/os/FolderCommand.h"
#include "platform/os/ShellRun.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Command-line state written by SetParams, SetParamList and ResetParamList and read only by
// currentArgs.
struct Params {
    bool set = false;       // SetParams was called
    QStringList argv;       // 0 = program
    bool replaced = false;  // tests' list in use
    // Parameters 1..n while replaced is true; entry 0 still comes from the real list.
    QStringList replacement;
};

Params &params()
{
    // Function-local static: built on first call, so other code's static initialisers can already
    // use it.
    static Params p;
    return p;
}

// Rebuilds the full list on every call. SetParams' list wins over QCoreApplication's, and with
// neither (or an empty one) the program file alone stands at index 0, so index 0 exists before a
// replacement is put behind it. Example: real list {prog, -a} and SetParamList({"-b", "-c"}) give
// {prog, -b, -c}.
QStringList currentArgs()
{
    Params &p = params();
    QStringList a;
    if (p.set)
        a = p.argv;
    else if (QCoreApplication::instance())
        a = QCoreApplication::arguments();
    if (a.isEmpty())
        a << ProgramFile();
    if (p.replaced)
        a = QStringList{a.first()} + p.replacement;
    return a;
}

// The parameter without one leading "-" or "/".
QString switchBody(const QString &param)
{
    // Only one character is dropped, so "--help" leaves "-help" and does not match "help"; a
    // parameter with neither prefix is compared whole, so "help" matches as well.
    if (param.startsWith(u'-') || param.startsWith(u'/'))
        return param.mid(1);
    return param;
}

// An empty parameter never matches; otherwise the body must equal the name by AnsiSameText.
bool isSwitch(const QString &param, const QString &name)
{
    return !param.isEmpty() && AnsiSameText(switchBody(param), name);
}

// Key "out" builds the head "out=", so "-out=a.txt" and "out=" match while "-output=a" and "-out"
// do not; the length test keeps left() from comparing a shorter body.
bool isKeySwitch(const QString &param, const QString &key)
{
    const QString body = switchBody(param);
    const QString head = key + u'=';
    return body.size() >= head.size() && AnsiSameText(body.left(head.size()), head);
}

// Everything after the first "=" is the value; one pair of enclosing double quotes is removed, so
// out="a b" gives a b, while a value of a single quote stays because the size must be at least 2.
QString keyValue(const QString &param)
{
    QString v = param.mid(param.indexOf(u'=') + 1);
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    return v;
}

TShellOpenHandler &shellHandler()
{
    // Empty until SetShellOpenHandler stores one; ShellOpenUrl tests it before falling back to
    // QDesktopServices.
    static TShellOpenHandler h;
    return h;
}

QString &appDirOverride()
{
    // Empty means AppDir uses ProgramFolder().
    static QString d;
    return d;
}

// The shell's answer for opening one file or folder.
int shellExecute(const QString &file, const QString &parameter, const QString &dir)
{
    // Returns the shell-style codes of the header. A missing file gives SE_ERR_FNF when its folder
    // exists and SE_ERR_PNF when not. A program is started without waiting, and its failure is
    // reported as SE_ERR_ACCESSDENIED. Anything else goes to ShellOpenUrl, whose failure gives
    // SE_ERR_NOASSOC.
    const QFileInfo fi(file);
    if (!fi.exists()) {
        const QString parent = fi.absolutePath();
        return DirectoryExists(parent) ? SE_ERR_FNF : SE_ERR_PNF;
    }
    if (IsProgramFile(fi.absoluteFilePath()))
        return StartProgram(fi.absoluteFilePath(), QProcess::splitCommand(parameter), dir) ? SE_SUCCESS
                                                                                         : SE_ERR_ACCESSDENIED;
    return ShellOpenUrl(QUrl::fromLocalFile(fi.absoluteFilePath())) ? SE_SUCCESS : SE_ERR_NOASSOC;
}

QString shellErrorText(int code)
{
    // Texts for codes up to 32; an unlisted code gives an empty text, which GetShellExecuteError
    // replaces by its generic message. The "%s" of code 31 is filled in by the caller with the
    // file's extension.
    switch (code) {
    case 0: return QStringLiteral("Zu wenig Speicher.");
    case 2: return QStringLiteral("Die Datei wurde nicht gefunden.");
    case 3: return QStringLiteral("Das Verzeichnis wurde nicht gefunden.");
    case 5: return QStringLiteral("Der Zugriff auf die Datei wurde vom Betriebssystem verweigert.");
    case 6: return QStringLiteral("Bibliothek forderte separate Datensegmente für jede Task an.");
    case 8: return QStringLiteral("Zuwenig Speicher, um den Vorgang auszuführen.");
    case 10: return QStringLiteral("Falsche Windows-Version.");
    case 11: return QStringLiteral("Ungültige ausführbare Datei. Entweder keine Windows-Anwendung oder Fehler in der EXE-Datei.");
    case 12: return QStringLiteral("Anwendung für ein anderes Betriebssystem.");
    case 13: return QStringLiteral("Anwendung für MS-DOS 4.0.");
    case 14: return QStringLiteral("Typ der ausführbaren Datei unbekannt.");
    case 15: return QStringLiteral("Versuch, eine Real-Mode-Anwendung (für eine frühere Windows-Version) zu laden.");
    case 16: return QStringLiteral("Versuch, eine zweite Instanz einer ausführbaren Datei mit mehreren Datensegmenten, die nicht als nur lesbar  gekennzeichnet waren, zu laden.");
    case 19: return QStringLiteral("Versuch, eine komprimierte ausführbare Datei zu laden. Die Datei muß dekomprimiert werden, bevor sie geladen werden kann.");
    case 20: return QStringLiteral("Ungültige dynamische Linkbibliothek (DLL). Eine der DLLs, die benötigt wurde, um die Anwendung auszuführen, war beschädigt.");
    case 21: return QStringLiteral("Anwendung benötigt Windows-32-Bit-Erweiterungen.");
    case 27: return QStringLiteral("Die Datei-Verknüpfung ist unvollständig oder ungültig.");
    case 28: return QStringLiteral("Die DDE-Transaktion konnte durch ein Timeout nicht fertiggestellt werden.");
    case 29: return QStringLiteral("Die DDE-Transaktion ist fehlgeschlagen.");
    case 30: return QStringLiteral("Die DDE-Transaktion nicht fertiggestellt werden, da andere DDE-Transaktionen verarbeitet wurden.");
    case 31: return QStringLiteral("Es wurde kein Programm gefunden, das Dateien des Typs \"%s\" ausführen kann.");
    case 32: return QStringLiteral("Die angegebene DLL wurde nicht gefunden.");
    default: return {};
    }
}

void errorBox(const QString &msg)
{
    MessageDlg(msg, mtError, MsgBtn(mbOK));
}

}  // namespace

// The "%s" is replaced by RunURL and RunCmd with QString::replace, not by printf-style formatting.
const QString SMsgURLNotOpened = QStringLiteral(
    "Die Internetadresse \"%s\" konnte nicht geöffnet werden.\r\n\r\nWenn Sie der Meinung sind, dass diese eine "
    "gültige Internetadresse ist, geben Sie diese bitte in die Adresszeile Ihres Internetbrowsers ein. Ansonsten "
    "korrigieren Sie die Adresse, wenn möglich.");

// ---------------------------------------------------------------- command line

void SetParams(int argc, char **argv)
{
    Params &p = params();
    // Decoded like file names rather than as locale text; set then gives this list precedence over
    // QCoreApplication::arguments().
    p.argv.clear();
    for (int i = 0; i < argc; ++i)
        p.argv << DecodeFileName(argv[i], qsizetype(std::strlen(argv[i])));
    p.set = true;
}

void SetParamList(const QStringList &List)
{
    // Only the replacement is stored; parameter 0 stays the program file, as currentArgs builds
    // it.
    params().replaced = true;
    params().replacement = List;
}

void ResetParamList()
{
    params().replaced = false;
    params().replacement.clear();
}

int ParamCount()
{
    // The list always holds index 0, so this is never negative: 0 when there are no parameters.
    return int(currentArgs().size()) - 1;
}

QString ParamStr(int Index)
{
    // Index 0 is ProgramFile() directly, whatever argv[0] held; negative or too large indexes give
    // an empty text.
    if (Index == 0)
        return ProgramFile();
    const QStringList a = currentArgs();
    return Index > 0 && Index < a.size() ? a[Index] : QString();
}

bool HasParam(int ParamNr, const QString &Param)
{
    // ParamCount and ParamStr each rebuild the list, so a replacement installed by SetParamList is
    // seen at once.
    return ParamNr >= 1 && ParamNr <= ParamCount() && isSwitch(ParamStr(ParamNr), Param);
}

bool HasParam(const QString &Param)
{
    // Tests from parameter 1 on; parameter 0 is never taken as a switch.
    for (int i = 1; i <= ParamCount(); ++i)
        if (HasParam(i, Param))
            return true;
    return false;
}

bool HasParamKey(int ParamNr, const QString &ParamKey)
{
    return ParamNr >= 1 && ParamNr <= ParamCount() && isKeySwitch(ParamStr(ParamNr), ParamKey);
}

bool HasParamKey(const QString &ParamKey)
{
    for (int i = 1; i <= ParamCount(); ++i)
        if (HasParamKey(i, ParamKey))
            return true;
    return false;
}

// The value of the first parameter whose key matches; an absent key and an empty value both give
// an empty text, which HasParamKey tells apart.
QString ParamValue(const QString &ParamKey)
{
    for (int i = 1; i <= ParamCount(); ++i)
        if (HasParamKey(i, ParamKey))
            return keyValue(ParamStr(i));
    return {};
}

// ---------------------------------------------------------------- shell

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler Handler)
{
    // The old handler is moved out before the new one goes in and is returned, so a test can put
    // it back with a second call; an empty function restores QDesktopServices.
    TShellOpenHandler old = std::move(shellHandler());
    shellHandler() = std::move(Handler);
    return old;
}

bool ShellOpenUrl(const QUrl &Url)
{
    // The handler's answer is final: QDesktopServices is not tried when it returns false.
    if (shellHandler())
        return shellHandler()(Url);
    return QDesktopServices::openUrl(Url);
}

QString GetShellExecuteError(int ErrorCode, const QString &FullFileName, const TStringStrList *TL)
{
    // Success codes, those above 32 like SE_SUCCESS, have no text.
    if (ErrorCode > 32)
        return {};
    QString text;
    // With a list, its entry "SE_ERR_<code>" wins. The list's "SE_ERR_DEF", with "%d" replaced by
    // the code, is used only when neither the list nor the built-in table knows the code. A list
    // that yields nothing gives an empty text, never the built-in one. Example: code 2 without an
    // "SE_ERR_2" entry gives an empty text, because the built-in table knows code 2.
    if (TL) {
        text = TL->GetValueDef(QStringLiteral("SE_ERR_") + QString::number(ErrorCode), QString());
        if (text.isEmpty() && shellErrorText(ErrorCode).isEmpty())
            text = TL->GetValueDef(QStringLiteral("SE_ERR_DEF"), QString()).replace(QLatin1String("%d"), QString::number(ErrorCode));
        if (text.isEmpty())
            return {};
    } else {
        text = shellErrorText(ErrorCode);
        if (text.isEmpty())
            text = QStringLiteral("Fehler %1: Datei konnte nicht ausgeführt werden.").arg(ErrorCode);
    }
    // For SE_ERR_NOASSOC the "%s" takes the extension as ExtractFileExt gives it; every text ends
    // with CR LF and the full file name.
    if (ErrorCode == SE_ERR_NOASSOC)
        text.replace(QLatin1String("%s"), ExtractFileExt(FullFileName));
    return text + QStringLiteral("\r\n") + FullFileName;
}

bool RunFileExt3(const QString &Operation, const QString &DefaultDir, const QString &FullFileName,
                 const QString &Parameter, const QString &UserMsg, bool ShowError, int &ErrorCode, int showCMD,
                 bool Wait, const TStringStrList *TL)
{
    // -2 stays the result when the waiting path fails, since that path yields no shell code.
    ErrorCode = -2;
    // A bare name without "/" is looked up in DefaultDir; a name with any "/" is used as it
    // stands, relative or not.
    const QString file = FullFileName.contains(PathDelim) ? FullFileName : ConcatPath(DefaultDir, FullFileName);
    // ShellExecuteAndWait answers only true or false, so the only message on failure here is
    // UserMsg, if given.
    if (Wait) {
        if (ShellExecuteAndWait(Operation, file, Parameter, DefaultDir, showCMD, true)) {
            ErrorCode = SE_SUCCESS;
            return true;
        }
        if (!UserMsg.isEmpty())
            errorBox(UserMsg);
        return false;
    }
    // Without waiting the code comes from shellExecute; anything above 32 is success.
    ErrorCode = shellExecute(file, Parameter, DefaultDir);
    if (ErrorCode > 32)
        return true;
    // The message names FullFileName as given, not the joined path, and UserMsg follows on its own
    // line; with ShowError false no box appears but ErrorCode still carries the code.
    QString msg = GetShellExecuteError(ErrorCode, FullFileName, TL);
    if (!UserMsg.isEmpty())
        msg += QStringLiteral("\r\n") + UserMsg;
    if (ShowError && !msg.isEmpty())
        errorBox(msg);
    return false;
}

bool RunFileExt(const QString &Operation, const QString &DefaultDir, const QString &FullFileName,
                const QString &Parameter, const QString &UserMsg, int showCMD, bool Wait, const TStringStrList *TL)
{
    // The code is dropped and ShowError is always true here.
    int code = 0;
    return RunFileExt3(Operation, DefaultDir, FullFileName, Parameter, UserMsg, true, code, showCMD, Wait, TL);
}

bool RunFile(const QString &FullFileName, const QString &Parameter, const QString &UserMsg, const TStringStrList *TL)
{
    // The file's own folder serves as DefaultDir, and Operation is empty.
    return RunFileExt(QString(), QFileInfo(FullFileName).absolutePath(), FullFileName, Parameter, UserMsg,
                      SW_SHOWNORMAL, false, TL);
}

bool IsURL(const QString &s)
{
    return s.contains(QLatin1String("://"));
}

bool RunURL(const QString &URL, bool ShowErrorMsg)
{
    // A text with "://" is parsed as it stands; others go through QUrl::fromUserInput, which
    // guesses a scheme for them.
    auto open = [](const QString &u) {
        const QUrl url = IsURL(u) ? QUrl(u) : QUrl::fromUserInput(u);
        return url.isValid() && ShellOpenUrl(url);
    };
    bool ok = open(URL);
    if (!ok && !BeginsWith(URL, QStringLiteral("www.")))
        ok = open(QStringLiteral("www.") + URL);
    if (!ok && ShowErrorMsg)
        errorBox(QString(SMsgURLNotOpened).replace(QLatin1String("%s"), URL));
    return ok;
}

bool RunCmd(const QString &Command, const QString &UserMsg)
{
    // Address path: RunURL is asked to stay silent, so the message built here, which can carry
    // UserMsg after a blank line, is the only one shown.
    if (IsURL(Command) || BeginsWith(Command, QStringLiteral("www."))) {
        if (RunURL(Command, false))
            return true;
        QString msg = QString(SMsgURLNotOpened).replace(QLatin1String("%s"), Command);
        if (!UserMsg.isEmpty())
            msg += QStringLiteral("\r\n\r\n") + UserMsg;
        errorBox(msg);
        return false;
    }
    // Anything else is opened as a file, with no working folder and the error box enabled.
    return RunFileExt(QString(), QString(), Command, QString(), UserMsg, SW_SHOWNORMAL, false);
}

bool ShellExecuteAndWait(const QString &Operation, const QString &FileName, const QString &Parameter,
                         const QString &Directory, int Show, bool Wait)
{
    const QFileInfo fi(FileName);
    // A missing file gives false without any message.
    if (!fi.exists())
        return false;
    // Only program files are waited for; the lambda handed to RunProgram is what calls
    // QCoreApplication::processEvents during the wait.
    if (IsProgramFile(fi.absoluteFilePath()))
        return RunProgram(fi.absoluteFilePath(), QProcess::splitCommand(Parameter), Directory, Wait,
                          [] { QCoreApplication::processEvents(); });
    // A document goes to the desktop's program, which cannot be waited for.
    return ShellOpenUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

// ---------------------------------------------------------------- folder command

void FolderCmdInstall(const QString &UniqueName, const QString &Caption, const QStringList &Command)
{
    FolderCommandInstall(UniqueName, Caption, Command);
}

void FolderCmdRemove(const QString &UniqueName)
{
    FolderCommandRemove(UniqueName);
}

QString FolderCmdGetCaption(const QString &UniqueName)
{
    return FolderCommandCaption(UniqueName);
}

// ---------------------------------------------------------------- folders, stores, names

QString AppDir()
{
    // A non-empty override from SetAppDirForTests replaces the program folder; a "/" is added when
    // the folder lacks one.
    const QString d = appDirOverride().isEmpty() ? ProgramFolder() : appDirOverride();
    return d.endsWith(PathDelim) ? d : d + PathDelim;
}

QString AppDirAnd(const QString &Path)
{
    return ConcatPath(AppDir(), Path);
}

void SetAppDirForTests(const QString &Dir)
{
    appDirOverride() = Dir;
}

QString GetSpecialFolder(int SysFolder)
{
    return SpecialFolderPath(SysFolder);
}

QString GetAppDataDir(const QString &DirsToAdd, const QString &FileToAdd)
{
    // Special folder 26 is joined with DirsToAdd; that folder is created, with missing parents as
    // QDir::mkpath does, only when DirsToAdd is not empty, and FileToAdd is joined but never
    // created.
    QString dir = ConcatPath(GetSpecialFolder(26), DirsToAdd);
    if (!DirsToAdd.isEmpty())
        QDir().mkpath(dir);
    return ConcatPath(dir, FileToAdd);
}

QString GetTempDir()
{
    // QDir::tempPath is resolved with canonicalFilePath so symbolic links are followed; a path it
    // cannot resolve, such as one that does not exist, is kept as given, and the result ends with
    // "/".
    const QString t = QDir::tempPath();
    if (t.isEmpty())
        return {};
    const QString canon = QFileInfo(t).canonicalFilePath();
    const QString d = canon.isEmpty() ? t : canon;
    return d.endsWith(PathDelim) ? d : d + PathDelim;
}

bool IsTrustedTempIni(const QString &FileName)
{
    struct stat st;
    // lstat does not follow symbolic links, so a link named Temp.ini is no regular file and fails.
    // The file must also belong to the effective user and carry neither group nor other write
    // permission. Any lstat failure, such as a missing file, gives false.
    if (::lstat(QFile::encodeName(FileName).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::unique_ptr<TCustomIniFile> CreateRegistryProgData(const QString &MainKey, bool IsPortableVer, bool ForceHKCU)
{
    // The portable store starts empty and is filled only from a Temp.ini that passes
    // IsTrustedTempIni; a file that fails the test or cannot be opened leaves it empty.
    if (IsPortableVer) {
        // Read only: the shared temporary folder is no place to write settings to.
        auto ini = std::make_unique<TTavMemIniFile>(QString());
        const QString file = GetTempDir() + QStringLiteral("Temp.ini");
        if (IsTrustedTempIni(file)) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                ini->LoadFromBytes(f.readAll());
        }
        return ini;
    }
    // Unless ForceHKCU is set, the key is opened under HKEY_LOCAL_MACHINE first, and
    // HKEY_CURRENT_USER is tried only when that fails. When both fail an error box appears, but
    // the store is still returned, so callers always get a non-null pointer.
    auto reg = std::make_unique<TRegistryIniFile>(QString(), KEY_ALL_ACCESS);
    bool ok = false;
    if (!ForceHKCU) {
        reg->RegIniFile().SetRootKey(HKEY_LOCAL_MACHINE);
        ok = reg->RegIniFile().OpenKey(MainKey, true);
    }
    if (!ok) {
        reg->RegIniFile().SetRootKey(HKEY_CURRENT_USER);
        ok = reg->RegIniFile().OpenKey(MainKey, true);
    }
    if (!ok)
        errorBox(QStringLiteral("OpenKey-Fehler"));
    return reg;
}

QString CreateGUID(bool Parenthesis)
{
    // QUuid's text in upper case: 36 characters without braces, 38 with them.
    return QUuid::createUuid().toString(Parenthesis ? QUuid::WithBraces : QUuid::WithoutBraces).toUpper();
}

QString GetUniqueEventName()
{
    // Randomize is called before RandomStr appends 10 letters to the 36-character GUID, 46
    // characters in all.
    Randomize();
    return CreateGUID(false) + RandomStr(10);
}
