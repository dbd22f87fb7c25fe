// Windows-1252, the program's "ANSI" code page.
#pragma once

#include <QByteArray>
#include <QString>

// Code point of each byte. The five bytes 1252 leaves open map to the same
// code point (as Windows converts them), so every byte round-trips.
extern const char16_t kCp1252ToUnicode[256];

QString Cp1252ToUnicode(const QByteArray &bytes);
// Text without a byte-order mark: UTF-8 when the bytes are valid UTF-8 (as
// editors here save text), else Windows-1252; such text outside ASCII is
// practically never valid UTF-8.
QString Utf8OrCp1252ToUnicode(const QByteArray &bytes);
// Characters without a byte become `replacement`.
QByteArray UnicodeToCp1252(const QString &s, char replacement = '?');
// True when every character of `s` has a byte in Windows-1252.
bool IsCp1252Representable(const QString &s);
