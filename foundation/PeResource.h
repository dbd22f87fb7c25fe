// Reader of the version resource of Windows program files (PE32 and PE32+).
//
// The file is untrusted: every offset, size and count is checked against the
// file before it is used, the resource tree is walked to its fixed depth of
// three and the version blocks' nesting is capped. Any fault ends in "no
// value", never in a crash or a hang.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class QIODevice;

enum class TPeFileKind {
    NotExecutable,  // no "MZ" header
    DosExecutable,  // "MZ" without a valid PE header
    Program,        // PE image that is not a library
    Library,        // PE image with the DLL flag
};

// The fixed part of a version resource (VS_FIXEDFILEINFO).
struct TPeFixedFileInfo {
    uint32_t Signature = 0;
    uint32_t StrucVersion = 0;
    uint32_t FileVersionMS = 0;
    uint32_t FileVersionLS = 0;
    uint32_t ProductVersionMS = 0;
    uint32_t ProductVersionLS = 0;
    uint32_t FileFlagsMask = 0;
    uint32_t FileFlags = 0;
    uint32_t FileOS = 0;
    uint32_t FileType = 0;
    uint32_t FileSubtype = 0;
    uint32_t FileDateMS = 0;
    uint32_t FileDateLS = 0;
};

struct TPeTranslation {
    uint16_t Language = 0;
    uint16_t CodePage = 0;
};

struct TPeStringEntry {
    QString Key;
    QString Value;
};

struct TPeStringTable {
    QString Key;  // language and code page as eight hexadecimal digits
    QList<TPeStringEntry> Strings;
};

struct TPeVersionResource {
    bool HasFixedInfo = false;
    TPeFixedFileInfo Fixed;
    QList<TPeTranslation> Translations;  // VarFileInfo\Translation
    QList<TPeStringTable> StringTables;  // StringFileInfo

    // The string `name` of the table `table`; both compared without regard
    // to case. False when either is missing.
    bool QueryString(const QString &table, const QString &name, QString &value) const;
};

TPeFileKind PeFileKind(QIODevice &file);
// Reads the first version resource of a PE image. False when the file is no
// PE image, has none or it is malformed.
bool PeReadVersionResource(QIODevice &file, TPeVersionResource &out);
// The same on the bytes of a version resource (a VS_VERSIONINFO block).
bool PeParseVersionBlock(const QByteArray &data, TPeVersionResource &out);
