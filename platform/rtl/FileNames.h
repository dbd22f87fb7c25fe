// File names as the kernel stores them (bytes) and as the program shows them (QString).
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Decodes a name from the file system. Valid UTF-8 decodes as such; every byte
// that is not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF, so
// EncodeFileName gives back the very same bytes and the file can be reopened.
QString DecodeFileName(const char *bytes, qsizetype len);
inline QString DecodeFileName(const QByteArray &bytes) { return DecodeFileName(bytes.constData(), bytes.size()); }

// The bytes to hand to the kernel for a name made by DecodeFileName (or typed
// by the user): UTF-8, with U+DC80..U+DCFF turned back into the single byte.
QByteArray EncodeFileName(const QString &name);

// Opens the file Name for reading into f (which must not be open yet). Unlike
// QFile::open this reaches names that are not valid UTF-8. Only regular files
// (links to them included) are opened: a folder, pipe, device or socket is
// refused without waiting for a writer or taking another program's data. On
// failure Error (if given) holds the system's message.
bool OpenFileRead(QFile &f, const QString &Name, QString *Error = nullptr);
// The same as a descriptor (close it with ::close), -1 on failure. NoAtime asks
// the kernel not to touch the access time where the file's owner reads it.
int OpenFileReadFd(const QString &Name, QString *Error = nullptr, bool NoAtime = false);

// Name is a regular file (symlinks followed).
bool FileExists(const QString &Name);
// Name is a folder (symlinks followed).
bool DirectoryExists(const QString &Name);
