// Text encodings of the runtime (TEncoding) and the text stream reader.
//
// The shared encoding objects (TEncoding::ANSI(), UTF8(), ...) live for the
// whole program and are compared by identity. "ANSI", the system code page,
// is Windows-1252 on every machine; other code pages go through iconv.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// UTF-16 code units from bytes in either order; a trailing odd byte is left out.
QString Utf16BytesToString(const QByteArray &bytes, bool bigEndian);

// Text of a file's bytes: a UTF-16 (either order) or UTF-8 byte-order mark
// decides; without one, valid UTF-8 is read as such, anything else as
// Windows-1252. Mark (if given) tells which mark was found.
enum class TTextMark { None, Utf16LE, Utf16BE, Utf8 };
QString DecodeTextBytes(const QByteArray &data, TTextMark *Mark = nullptr);

class TEncoding {
public:
    virtual ~TEncoding() = default;
    TEncoding(const TEncoding &) = delete;
    TEncoding &operator=(const TEncoding &) = delete;

    // Characters without a byte in the encoding become '?'.
    virtual QByteArray GetBytes(const QString &s) const = 0;
    // Malformed bytes become U+FFFD; nothing is dropped silently.
    virtual QString GetString(const QByteArray &bytes) const = 0;
    // Byte-order mark a writer puts first; empty for byte encodings.
    virtual QByteArray GetPreamble() const { return {}; }
    virtual int CodePage() const = 0;
    virtual QString ClassName() const = 0;
    // The runtime's display name ("ANSI", "UTF-8", "Big Endian Unicode", ...).
    virtual QString EncodingName() const = 0;

    // The shared objects. Default() is the system code page, i.e. ANSI().
    static TEncoding *Default();
    static TEncoding *ANSI();
    static TEncoding *ASCII();
    static TEncoding *Unicode();           // UTF-16 little endian
    static TEncoding *BigEndianUnicode();  // UTF-16 big endian
    static TEncoding *UTF7();
    static TEncoding *UTF8();

    // True for the shared objects above.
    static bool IsStandardEncoding(const TEncoding *e);
    // A new encoding object for a Windows code page number; null when the
    // code page is not known to the system's converter.
    static std::unique_ptr<TEncoding> GetEncoding(int codePage);

    // Looks for a UTF-16 or UTF-8 byte-order mark at the start of `buffer`.
    // Found: `encoding` becomes that shared object, the result is the mark's
    // length. Not found: `encoding` (when null) becomes `defaultEncoding`,
    // and the result is the length of its preamble when the buffer starts
    // with it, else 0.
    static int GetBufferEncoding(const QByteArray &buffer, TEncoding *&encoding,
                                 TEncoding *defaultEncoding = Default());

protected:
    TEncoding() = default;
};

// UTF-8; GetString turns malformed sequences into U+FFFD.
class TUTF8Encoding : public TEncoding {
public:
    TUTF8Encoding() = default;
    QByteArray GetBytes(const QString &s) const override;
    QString GetString(const QByteArray &bytes) const override;
    QByteArray GetPreamble() const override;
    int CodePage() const override { return 65001; }
    QString ClassName() const override { return QStringLiteral("TUTF8Encoding"); }
    QString EncodingName() const override { return QStringLiteral("UTF-8"); }
};

class TUnicodeEncoding : public TEncoding {
public:
    TUnicodeEncoding() = default;
    QByteArray GetBytes(const QString &s) const override;
    QString GetString(const QByteArray &bytes) const override;
    QByteArray GetPreamble() const override;
    int CodePage() const override { return 1200; }
    QString ClassName() const override { return QStringLiteral("TUnicodeEncoding"); }
    QString EncodingName() const override { return QStringLiteral("Unicode"); }
};

class TBigEndianUnicodeEncoding : public TUnicodeEncoding {
public:
    TBigEndianUnicodeEncoding() = default;
    QByteArray GetBytes(const QString &s) const override;
    QString GetString(const QByteArray &bytes) const override;
    QByteArray GetPreamble() const override;
    int CodePage() const override { return 1201; }
    QString ClassName() const override { return QStringLiteral("TBigEndianUnicodeEncoding"); }
    QString EncodingName() const override { return QStringLiteral("Big Endian Unicode"); }
};

// A byte or multi-byte code page. 1252 and 20127 (ASCII) are converted by
// table, everything else through iconv.
class TMBCSEncoding : public TEncoding {
public:
    // `iconvName` empty: derived from the code page ("CP1250", ...).
    explicit TMBCSEncoding(int codePage, QByteArray iconvName = {});
    QByteArray GetBytes(const QString &s) const override;
    QString GetString(const QByteArray &bytes) const override;
    int CodePage() const override { return m_codePage; }
    QString ClassName() const override { return QStringLiteral("TMBCSEncoding"); }
    QString EncodingName() const override;
    // False when the system's converter does not know the code page.
    bool IsAvailable() const;

private:
    int m_codePage;
    QByteArray m_iconvName;
};

class TUTF7Encoding : public TMBCSEncoding {
public:
    TUTF7Encoding();
    QString GetString(const QByteArray &bytes) const override;
    QString ClassName() const override { return QStringLiteral("TUTF7Encoding"); }
    QString EncodingName() const override { return QStringLiteral("UTF-7"); }
};

// Reads a text file line by line. The file is read and decoded when the
// reader is made; a byte-order mark, when looked for and found, decides the
// encoding and is skipped.
class TStreamReader {
public:
    // `encoding` null: ANSI. Raises EFOpenError when the file cannot be read.
    TStreamReader(const QString &fileName, TEncoding *encoding, bool detectBOM = true,
                  int bufferSize = 1024);
    TStreamReader(const TStreamReader &) = delete;
    TStreamReader &operator=(const TStreamReader &) = delete;

    // The next line without its end (CR, LF or CR LF); empty at the end.
    QString ReadLine();
    QString ReadToEnd();
    // -1 at the end.
    int Peek() const;
    bool EndOfStream() const { return m_pos >= m_text.size(); }
    TEncoding *CurrentEncoding() const { return m_encoding; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    TEncoding *m_encoding = nullptr;
};
