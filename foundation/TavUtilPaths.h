// Joining, splitting, testing and repairing paths and file names; file masks.
// Paths use "/"; the root "/" takes the place of a drive root. Path identity
// is exact (case-sensitive), masks and extensions ignore case.
#pragma once

#include "platform/rtl/Classes.h"

#include <QString>

class QFontMetrics;

inline constexpr QChar PathDelim = u'/';

// ---------------------------------------------------------------- joining and splitting

QString ConcatPathEx(const QString &Path, const QString &AddToPath, const QString &Separator);
QString ConcatPath(const QString &Path, const QString &AddToPath);
QString ConcatPath(const QString &Path, const QString &AddToPath, const QString &AddToPath2);
QString ConcatURL(const QString &URL, const QString &AddToURL);
// The last DirCount components; a trailing separator is ignored.
QString ExtractLastDir(const QString &s, QChar Separator = PathDelim, int DirCount = 1);
// The parent, ending with "/".
QString DelLastDirOrFile(const QString &s);
// "/" stays "/".
QString RemoveTrailingBackslash(const QString &s);
QString ChangeFileExtTav(const QString &FileName, const QString &NewExtension);
QString DeleteFileExt(const QString &FileName);
QString FileNameInsertNr(const QString &FileName, int Nr, int MinDigits, const QString &Separator = QStringLiteral("_"));
// Touches the file system: the first free numbered name when FileName exists.
QString UniqueFileName(const QString &FileName, const QString &Separator = QStringLiteral("_"), int FirstNumber = 1,
                       bool AlwaysAddNumber = false);

// ---------------------------------------------------------------- file masks

bool Matches(const QString &Mask, const QString &Str, QChar ManySymbol = u'*', QChar ExactOneSymbol = u'?');
bool Matches(const TStrings &Masks, const QString &s, bool ListWithNoExtension = true, QChar ManySymbol = u'*',
             QChar ExactOneSymbol = u'?');

// ---------------------------------------------------------------- tests

// No network paths: always false.
bool IsUNC(const QString &PathName);
// An absolute path (the root takes the drive's place).
bool HasDrive(const QString &Path);
// The root itself.
bool HasDriveOnly(const QString &Path);
// True when the folder is the root of a mounted file system (touches the file system).
bool IsMountRoot(const QString &Dir);
// Exact comparison, a trailing "/" ignored.
bool SameDir(const QString &Dir1, const QString &Dir2);
bool IsValidFileName(const QString &FileName, int &IllegalPos, const QString &ExtraIllegalChars = QString());
bool IsValidFileName(const QString &FileName, QString &ErrorMessage, const QString &FileEditField,
                     const QString &ExtraIllegalChars = QString());
bool IsValidPathLng(const QString &Path, QString &ErrorMessage, const QString &DirEditField, const QString &MsgNoPath,
                    const QString &MsgNoDrive, const QString &MsgIllegalCharInPath,
                    const QString &ExtraIllegalChars = QString());

// ---------------------------------------------------------------- file system and dialogs

extern const QString SMsgNoPath;
extern const QString SMsgNoDrive;
extern const QString SMsgAskCreateDir;
extern const QString SMsgOtherCreateDirError;
extern const QString SMsgDirNotCreated;
extern const QString SMsgIllegalCharInPath;
extern const QString SMsgNoFileName;
extern const QString SMsgIllegalCharInFileName;
extern const QString SMsgOverwriteFile;

bool ForceDirectoriesMsgLngX(const QString &NewDir, const QString &DirEditField, const QString &MsgUserNoCreate,
                             const QString &MsgNoPath, const QString &MsgNoDrive, const QString &MsgAskCreateDir,
                             const QString &MsgOtherCreateDirError, const QString &MsgDirNotCreated,
                             const QString &MsgIllegalCharInPath, bool Confirm);
bool ForceDirectoriesMsgX(const QString &NewDir, const QString &DirEditField, const QString &MsgUserNoCreate,
                          bool Confirm);
bool ForceDirectoriesMsgAndValidFile(const QString &NewDirAndFile, const QString &DirAndFileEditField,
                                     const QString &MsgUserNoCreate, bool Confirm);
// MsgRes carries the answer through a series of files; start with -1.
bool UniqueFileNameMultiMsg(int &MsgRes, QString &FileName, const QString &Separator = QStringLiteral("_"));
QString GetLongFilename(const QString &ShortName);
QString GetNiceFileName(const QString &FileName);
// Appends Line and CR LF in Windows-1252; raises EInOutError naming the file.
void FileAppend(const QString &FileName, const QString &Line);
QString GetImgFilesFilter();
QString FileFilterGetAllFilter(const QString &Filter);
QString DeleteDuplicateExtensions(const QString &Extensions);
// Shortens a path to MaxLen pixels by replacing its leading folders with "…"
// ("/…/d/x.txt", then "…/x.txt", then the name); texts without "/" stay as they are.
QString MinimizeName(const QString &FileName, const QFontMetrics &Metrics, int MaxLen);
