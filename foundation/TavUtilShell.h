// The program's process environment: command-line switches, opening files and
// addresses through the desktop, running programs, the folder command of the
// file managers, program, temporary and special folders, settings stores on
// registry keys, unique names.
#pragma once

#include "platform/rtl/IniFiles.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QUrl;
class TStringStrList;

// ---------------------------------------------------------------- command line

// Takes main()'s argv after QApplication removed its own options; names are
// decoded like file names, so any byte survives.
void SetParams(int argc, char **argv);
// Replaces the parameters 1..n (tests); an empty list with Reset restores main()'s.
void SetParamList(const QStringList &Params);
void ResetParamList();
int ParamCount();
// 0 is the program file; an index out of range gives an empty text.
QString ParamStr(int Index);

bool HasParam(int ParamNr, const QString &Param);
bool HasParam(const QString &Param);
bool HasParamKey(int ParamNr, const QString &ParamKey);
bool HasParamKey(const QString &ParamKey);
QString ParamValue(const QString &ParamKey);

// ---------------------------------------------------------------- shell

// How a window should appear (kept for the callers; the desktop decides).
enum { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3 };

// Opens an address or a local file in the desktop's program for it. Replaceable,
// so tests never start a desktop program; an empty handler restores the desktop.
using TShellOpenHandler = std::function<bool(const QUrl &Url)>;
TShellOpenHandler SetShellOpenHandler(TShellOpenHandler Handler);
bool ShellOpenUrl(const QUrl &Url);

// Codes as the shell reported them; above 32 is success.
enum {
    SE_ERR_OOM = 8, SE_ERR_FNF = 2, SE_ERR_PNF = 3, SE_ERR_ACCESSDENIED = 5, SE_ERR_NOASSOC = 31, SE_SUCCESS = 33
};

QString GetShellExecuteError(int ErrorCode, const QString &FullFileName, const TStringStrList *TL = nullptr);
bool RunFileExt3(const QString &Operation, const QString &DefaultDir, const QString &FullFileName,
                 const QString &Parameter, const QString &UserMsg, bool ShowError, int &ErrorCode,
                 int showCMD = SW_SHOWNORMAL, bool Wait = false, const TStringStrList *TL = nullptr);
bool RunFileExt(const QString &Operation, const QString &DefaultDir, const QString &FullFileName,
                const QString &Parameter, const QString &UserMsg, int showCMD = SW_SHOWNORMAL, bool Wait = false,
                const TStringStrList *TL = nullptr);
bool RunFile(const QString &FullFileName, const QString &Parameter = QString(), const QString &UserMsg = QString(),
             const TStringStrList *TL = nullptr);
bool RunURL(const QString &URL, bool ShowErrorMsg = true);
bool RunCmd(const QString &Command, const QString &UserMsg = QString());
bool IsURL(const QString &s);
// Runs FileName with Parameter in Directory; with Wait waits (keeping the event
// loop alive) and is true only for exit code 0.
bool ShellExecuteAndWait(const QString &Operation, const QString &FileName, const QString &Parameter,
                         const QString &Directory, int Show, bool Wait);

extern const QString SMsgURLNotOpened;

// ---------------------------------------------------------------- folder command

// Command: the program and its arguments, "%1" standing for the folder.
void FolderCmdInstall(const QString &UniqueName, const QString &Caption, const QStringList &Command);
void FolderCmdRemove(const QString &UniqueName);
QString FolderCmdGetCaption(const QString &UniqueName);

// ---------------------------------------------------------------- folders, stores, names

// Folders end with "/".
QString AppDir();
QString AppDirAnd(const QString &Path);
// Points AppDir elsewhere (tests; empty restores the program's folder).
void SetAppDirForTests(const QString &Dir);
QString GetSpecialFolder(int SysFolder);
QString GetAppDataDir(const QString &DirsToAdd, const QString &FileToAdd);
QString GetTempDir();

// A store on the registry key MainKey (the user's hive: the machine's is never
// written), or for IsPortableVer an in-memory store read from "Temp.ini" in
// the temporary folder. A key that cannot be opened gives "OpenKey-Fehler" and
// a store that reads defaults and drops writes.
std::unique_ptr<TCustomIniFile> CreateRegistryProgData(const QString &MainKey, bool IsPortableVer, bool ForceHKCU);
// "Temp.ini" is trusted only when the user owns it and nobody else may write it.
bool IsTrustedTempIni(const QString &FileName);

QString CreateGUID(bool Parenthesis);
QString GetUniqueEventName();
