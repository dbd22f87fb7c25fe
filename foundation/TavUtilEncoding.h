// Text encodings: UTF-8 without byte-order mark, the names under which
// encodings are stored and shown, combo-box access and the detection of a
// text file's encoding.
#pragma once

#include "platform/rtl/Encoding.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>


// UTF-8 whose preamble is empty, so a writer puts no EF BB BF first.
class TUTF8woBOMEncoding : public TUTF8Encoding {
public:
    TUTF8woBOMEncoding() = default;
    QByteArray GetPreamble() const override { return {}; }
    QString ClassName() const override { return QStringLiteral("TUTF8woBOMEncoding"); }
};

class TEncodingTav2 {
public:
    // The shared UTF-8-without-BOM object, made on first use; freed at
    // program end.
    static TEncoding *GetUTF8woBOM();

private:
    static std::atomic<TUTF8woBOMEncoding *> FUTF8woBOMEncoding;
    struct ClassDestructor {
        ~ClassDestructor();
    };
    static ClassDestructor FClassDestructor;
};

// Settings name of an encoding ("Auto" for none). An encoding that is none of
// the shared ones gives "Auto" after an error box.
QString EncodingToStorageFmt(const TEncoding *Encoding);
// The shared encoding of a settings name, without regard to case; "Auto" and
// unknown names give null (automatic).
TEncoding *StorageFmtToEncoding(const QString &EncodingStorageFmt);
// Display name; empty for none and for unknown encodings.
QString EncodingToCaption(const TEncoding *Encoding);

// UTF-7 signatures: 1 "+/v8-", 2 "+/v8", 3 "+/v9", 4 "+/v+", any other "+/v/".
QByteArray GetUTF7BOM(int BomNr);

// The encoding of a text file from its signature, else UTF-8 or ANSI by its
// content. A file that cannot be read counts as ANSI.
TEncoding *GetFileEncoding(const QString &FileName);
// True when the content looks like UTF-8 without a signature.
bool FileMayBeUTF8(const QString &FileName);
// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUTF8(const QByteArray &bytes);

// A line reader on the file with the given encoding, or the detected one
// when none is given. Raises EFOpenError when the file cannot be opened.
std::unique_ptr<TStreamReader> CreateStreamReader(const QString &FileName, TEncoding *Encoding = nullptr);
