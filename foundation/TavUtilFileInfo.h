// Facts about single files: version resource, type name, attribute letters,
// sizes, locks, internet shortcuts, volume labels, and writing a whole text
// to a file in a chosen encoding.
#pragma once

#include <QMimeType>
#include <QString>
#include <cstdint>

class TEncoding;

struct TFileVersionInfo {
    QString FileType;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString Copyright;
    QString Trademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString SpecialBuildStr;
    QString PrivateBuildStr;
    QString FileFunction;
    bool DebugBuild = false;
    bool PreRelease = false;
    bool SpecialBuild = false;
    bool PrivateBuild = false;
    bool Patched = false;
    bool InfoInferred = false;
};

// Clears the record and sets FileType; for a Windows program file (not a
// library) also reads its version resource. True when version data was read.
bool GetFileVersionInfo(const QString &FileName, TFileVersionInfo &FileVersionInfo);
// Type name of the file from the MIME database (at most 80 characters).
QString GetFileType(const QString &FileName);
// The file's MIME type by name and contents (special files by their kind).
QMimeType GetFileMimeType(const QString &FileName);
// "A", "H", "R", "S", "C", "E", "T", "O", "Rp", "Sf" for the attributes
// present, in this order; empty when the file cannot be examined.
QString FileGetAttrStr(const QString &FileName);
// The same letters for attribute bits a folder listing already gave.
QString FileAttrToStr(uint32_t Attr);
// Size of the first entry matching the path (wildcards "*" and "?" allowed
// in the name); a folder counts 0; -1 when nothing matches.
int64_t GetFileSize64(const QString &FilePath);
// True when an entry matches the name and has the read-only attribute.
bool FileIsReadOnly(const QString &FileCom);
// True when the regular file exists and another holder keeps a lock on it
// (flock or fcntl, shared or exclusive) or it is a running program. Lack of
// permission does not count as in use.
bool IsFileInUse(const QString &FileName);
// The value "URL" of the section "InternetShortcut"; empty when the file
// does not exist or cannot be read.
QString URLFromShortcut(const QString &FileName);
// Label of the volume that holds the given folder (a mount point or any path
// on it); empty when there is none or it cannot be queried, and for a bare
// drive letter, which names no volume here.
QString GetVolumeLabel(const QString &Drive);
// Replaces the file with the whole text: the encoding's preamble first, then
// the text; without an encoding ANSI without preamble. The file is written
// under a temporary name and renamed, so a failed write keeps the old file.
// Raises EFCreateError on failure.
void StrToFile(const QString &FileName, const QString &Content, TEncoding *Encoding = nullptr);
