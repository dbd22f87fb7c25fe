/*
 * Implements the runtime's text encodings with Qt's UTF-8 conversion, hand-packed UTF-16 and
 * iconv, plus a whole-file text reader. The UTF-8 and UTF-16 classes convert directly.
 * TMBCSEncoding converts code pages 1252 and 20127 by table and every other code page through
 * iconv, using UTF-16LE as the intermediate form; convert() writes a replacement for each unit it
 * cannot convert. One function-static Shared object owns the standard encodings so they can be
 * compared by address, while GetEncoding hands out new objects the caller owns. TStreamReader
 * decodes the whole file in its constructor, and ReadLine, ReadToEnd and Peek then move an index
 * through that text.
 */
#include "Encoding.h"

#include "Cp1252.h"
#include "FileNames.h"
#include "SysUtils.h"

#include <QFile>
#include <cerrno>
#include <iconv.h>

// ---------------------------------------------------------------- iconv

QString Utf16BytesToString(const QByteArray &bytes, bool bigEndian)
{
    // high is the index, inside each byte pair, of the byte with the upper 8 bits; little-endian
    // 41 00 gives (0x00 << 8) | 0x41 = U+0041.
    const int high = bigEndian ? 0 : 1;
    QString s;
    // Integer division leaves out a trailing odd byte.
    s.resize(bytes.size() / 2);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(char16_t((p[2 * i + high] << 8) | p[2 * i + 1 - high]));
    return s;
}

QString DecodeTextBytes(const QByteArray &data, TTextMark *Mark)
{
    TTextMark m = TTextMark::None;
    QString text;
    if (data.startsWith("\xFF\xFE")) {
        m = TTextMark::Utf16LE;
        // mid(2) strips the two-byte mark so it does not show up as U+FEFF in the text.
        text = Utf16BytesToString(data.mid(2), false);
    } else if (data.startsWith("\xFE\xFF")) {
        m = TTextMark::Utf16BE;
        text = Utf16BytesToString(data.mid(2), true);
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        m = TTextMark::Utf8;
        text = QString::fromUtf8(data.mid(3));
    } else {
        text = Utf8OrCp1252ToUnicode(data);
    }
    // Mark is written on every path, as None when no byte-order mark was found.
    if (Mark)
        *Mark = m;
    return text;
}

namespace {

// Owns one iconv descriptor. iconv_open reports failure as (iconv_t)-1, which ok() tests so the
// destructor closes only a real descriptor; copying is deleted so a descriptor is never closed
// twice.
class Iconv {
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t cd() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Converts `in` completely. An input unit the target cannot take is skipped
// and `replacement` written in its place; `step` is the size of the unit
// skipped on an error (1 byte, or 2 for UTF-16 input where a surrogate pair
// counts as 4).
QByteArray convert(const Iconv &conv, const QByteArray &in, const QByteArray &replacement, bool utf16In)
{
    QByteArray out;
    if (!conv.ok())
        return out;
    // Starts with room for four output bytes per input byte plus 16; grow() enlarges the buffer
    // when iconv reports E2BIG.
    out.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    // A call with null input resets the descriptor's shift state before any conversion.
    iconv(conv.cd(), nullptr, nullptr, nullptr, nullptr);
    // The written offset is saved first because resize may move the buffer. Example: size 40, used
    // 30, dstLeft 10, grow(74) resizes to 154 and leaves 124 free.
    auto grow = [&](size_t need) {
        qsizetype used = dst - out.data();
        if (dstLeft < need) {
            out.resize(out.size() * 2 + qsizetype(need));
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
    };
    auto put = [&](const QByteArray &b) {
        grow(size_t(b.size()));
        memcpy(dst, b.constData(), size_t(b.size()));
        dst += b.size();
        dstLeft -= size_t(b.size());
    };
    while (srcLeft > 0) {
        // iconv advances src and dst itself; any result other than (size_t)-1 means all input was
        // consumed.
        size_t r = iconv(conv.cd(), &src, &srcLeft, &dst, &dstLeft);
        if (r != size_t(-1))
            break;
        // Output is full: grow(dstLeft + 64) always enlarges, and iconv resumes where it stopped.
        if (errno == E2BIG) {
            grow(dstLeft + 64);
            continue;
        }
        // EILSEQ or EINVAL (incomplete at the end): skip one unit.
        size_t skip = 1;
        // Input units are read as little-endian, matching the UTF-16LE input that callers pass. A
        // surrogate pair is skipped whole, so one unconvertible character yields one replacement
        // and not two.
        if (utf16In) {
            skip = 2;
            if (srcLeft >= 4) {
                const auto *p = reinterpret_cast<const unsigned char *>(src);
                char16_t u = char16_t(p[0] | (p[1] << 8));
                char16_t v = char16_t(p[2] | (p[3] << 8));
                if (QChar::isHighSurrogate(u) && QChar::isLowSurrogate(v))
                    skip = 4;
            }
        }
        // Keeps a short tail, such as an odd final byte, from stepping past the end.
        if (skip > srcLeft)
            skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        put(replacement);
        // Resets the state again so the next call does not continue a half-read sequence.
        iconv(conv.cd(), nullptr, nullptr, nullptr, nullptr);
    }
    // Flush shift state (UTF-7 ends an open base64 run here).
    for (;;) {
        // Null input with an output buffer writes any closing sequence the target needs; E2BIG
        // grows the buffer and retries.
        size_t r = iconv(conv.cd(), nullptr, nullptr, &dst, &dstLeft);
        if (r == size_t(-1) && errno == E2BIG) {
            grow(dstLeft + 64);
            continue;
        }
        break;
    }
    // Trims the buffer to the bytes actually written.
    out.resize(dst - out.data());
    return out;
}

// Inverse of Utf16BytesToString: each code unit's upper 8 bits go to the slot given by high.
QByteArray utf16Bytes(const QString &s, bool bigEndian)
{
    const int high = bigEndian ? 0 : 1;
    QByteArray b;
    b.resize(s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = s[i].unicode();
        b[2 * i + high] = char(c >> 8);
        b[2 * i + 1 - high] = char(c & 0xFF);
    }
    return b;
}

// A trailing odd byte becomes U+FFFD.
QString decodeUtf16(const QByteArray &b, bool bigEndian)
{
    QString s = Utf16BytesToString(b, bigEndian);
    // Utf16BytesToString drops an odd last byte, so it is marked here with U+FFFD.
    if (b.size() % 2)
        s += QChar(QChar::ReplacementCharacter);
    return s;
}

QByteArray utf16le(const QString &s)
{
    return utf16Bytes(s, false);
}

QString fromUtf16le(const QByteArray &b)
{
    return Utf16BytesToString(b, false);
}

QByteArray replacementUtf16le()
{
    // The bytes FD FF are U+FFFD in UTF-16LE; they are the replacement when converting into
    // UTF-16LE.
    return QByteArray("\xFD\xFF", 2);
}

} // namespace

// ---------------------------------------------------------------- UTF-8

QByteArray TUTF8Encoding::GetBytes(const QString &s) const
{
    return s.toUtf8();
}

QString TUTF8Encoding::GetString(const QByteArray &bytes) const
{
    return QString::fromUtf8(bytes);
}

QByteArray TUTF8Encoding::GetPreamble() const
{
    return QByteArray("\xEF\xBB\xBF", 3);
}

// ---------------------------------------------------------------- UTF-16

QByteArray TUnicodeEncoding::GetBytes(const QString &s) const
{
    return utf16le(s);
}

QString TUnicodeEncoding::GetString(const QByteArray &bytes) const
{
    return decodeUtf16(bytes, false);
}

QByteArray TUnicodeEncoding::GetPreamble() const
{
    return QByteArray("\xFF\xFE", 2);
}

QByteArray TBigEndianUnicodeEncoding::GetBytes(const QString &s) const
{
    return utf16Bytes(s, true);
}

QString TBigEndianUnicodeEncoding::GetString(const QByteArray &bytes) const
{
    return decodeUtf16(bytes, true);
}

QByteArray TBigEndianUnicodeEncoding::GetPreamble() const
{
    return QByteArray("\xFE\xFF", 2);
}

// ---------------------------------------------------------------- code pages

TMBCSEncoding::TMBCSEncoding(int codePage, QByteArray iconvName)
    : m_codePage(codePage), m_iconvName(std::move(iconvName))
{
    // For example, code page 1250 gives the name "CP1250".
    if (m_iconvName.isEmpty())
        m_iconvName = "CP" + QByteArray::number(codePage);
}

bool TMBCSEncoding::IsAvailable() const
{
    // The two table code pages need no iconv, so they are always available.
    if (m_codePage == 1252 || m_codePage == 20127)
        return true;
    // Both directions must open; a name iconv supports in only one direction counts as
    // unavailable.
    Iconv a("UTF-16LE", m_iconvName.constData());
    Iconv b(m_iconvName.constData(), "UTF-16LE");
    return a.ok() && b.ok();
}

QString TMBCSEncoding::EncodingName() const
{
    if (m_codePage == 1252)
        return QStringLiteral("ANSI");
    if (m_codePage == 20127)
        return QStringLiteral("ASCII");
    return QStringLiteral("Codepage %1").arg(m_codePage);
}

QByteArray TMBCSEncoding::GetBytes(const QString &s) const
{
    if (m_codePage == 1252)
        return UnicodeToCp1252(s, '?');
    if (m_codePage == 20127) {
        QByteArray b;
        b.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            char16_t c = s[i].unicode();
            // A surrogate pair is consumed as one character, so it yields a single '?'.
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
                ++i;
            b.append(c < 0x80 ? char(c) : '?');
        }
        return b;
    }
    Iconv conv(m_iconvName.constData(), "UTF-16LE");
    // utf16In makes convert() skip whole UTF-16 units when iconv rejects a character.
    return convert(conv, utf16le(s), QByteArray("?"), true);
}

QString TMBCSEncoding::GetString(const QByteArray &bytes) const
{
    if (m_codePage == 1252)
        return Cp1252ToUnicode(bytes);
    if (m_codePage == 20127) {
        QString s;
        s.resize(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            auto c = static_cast<unsigned char>(bytes[i]);
            // Bytes 0x80 and above become '?'.
            s[i] = c < 0x80 ? QChar(c) : QChar(u'?');
        }
        return s;
    }
    Iconv conv("UTF-16LE", m_iconvName.constData());
    // Each byte iconv rejects becomes U+FFFD in the UTF-16LE output before decoding.
    return fromUtf16le(convert(conv, bytes, replacementUtf16le(), false));
}

// UTF-7 reuses the iconv path under code page 65000, with the iconv name "UTF-7".
TUTF7Encoding::TUTF7Encoding() : TMBCSEncoding(65000, "UTF-7") {}

QString TUTF7Encoding::GetString(const QByteArray &bytes) const
{
    QString s = TMBCSEncoding::GetString(bytes);
    // A signature "+/v8-" decodes to U+FEFF: it is no part of the text.
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    return s;
}

// ---------------------------------------------------------------- shared objects

namespace {
struct Shared {
    TMBCSEncoding ansi{1252};
    TMBCSEncoding ascii{20127};
    TUnicodeEncoding unicode;
    TBigEndianUnicodeEncoding bigEndian;
    TUTF7Encoding utf7;
    TUTF8Encoding utf8;
};

// Constructed on first use and kept until the program exits, so the pointers handed out stay
// valid.
Shared &shared()
{
    static Shared s;
    return s;
}
} // namespace

// Default() and ANSI() return the same object.
TEncoding *TEncoding::Default() { return &shared().ansi; }
TEncoding *TEncoding::ANSI() { return &shared().ansi; }
TEncoding *TEncoding::ASCII() { return &shared().ascii; }
TEncoding *TEncoding::Unicode() { return &shared().unicode; }
TEncoding *TEncoding::BigEndianUnicode() { return &shared().bigEndian; }
TEncoding *TEncoding::UTF7() { return &shared().utf7; }
TEncoding *TEncoding::UTF8() { return &shared().utf8; }

bool TEncoding::IsStandardEncoding(const TEncoding *e)
{
    Shared &s = shared();
    // Compares by address, so an equal object made by GetEncoding does not count as standard.
    return e == &s.ansi || e == &s.ascii || e == &s.unicode || e == &s.bigEndian || e == &s.utf7
        || e == &s.utf8;
}

// Returns an object the caller owns and never one of the shared objects.
std::unique_ptr<TEncoding> TEncoding::GetEncoding(int codePage)
{
    switch (codePage) {
    case 1200:
        return std::make_unique<TUnicodeEncoding>();
    case 1201:
        return std::make_unique<TBigEndianUnicodeEncoding>();
    case 65000:
        return std::make_unique<TUTF7Encoding>();
    case 65001:
        return std::make_unique<TUTF8Encoding>();
    default:
        break;
    }
    // Other positive numbers go through TMBCSEncoding; a code page iconv cannot open gives null.
    if (codePage <= 0)
        return nullptr;
    auto e = std::make_unique<TMBCSEncoding>(codePage);
    if (!e->IsAvailable())
        return nullptr;
    return e;
}

int TEncoding::GetBufferEncoding(const QByteArray &buffer, TEncoding *&encoding, TEncoding *defaultEncoding)
{
    // None of the three marks is a prefix of another, so the order of the checks does not change
    // the result.
    for (TEncoding *e : {UTF8(), Unicode(), BigEndianUnicode()}) {
        QByteArray p = e->GetPreamble();
        if (buffer.startsWith(p)) {
            encoding = e;
            return int(p.size());
        }
    }
    // An encoding the caller already set is kept; only a null one takes the default.
    if (!encoding)
        encoding = defaultEncoding;
    // With a null default as well, encoding stays null and the result is 0.
    QByteArray p = encoding ? encoding->GetPreamble() : QByteArray();
    if (!p.isEmpty() && buffer.startsWith(p))
        return int(p.size());
    return 0;
}

// ---------------------------------------------------------------- stream reader

TStreamReader::TStreamReader(const QString &fileName, TEncoding *encoding, bool detectBOM, int bufferSize)
{
    // The whole file is read at once, so bufferSize has no effect.
    Q_UNUSED(bufferSize);
    QFile f;
    QString error;
    if (!OpenFileRead(f, fileName, &error))
        throw EFOpenError(QStringLiteral("Datei \"%1\" kann nicht geöffnet werden. %2").arg(fileName, error));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Datei \"%1\" kann nicht gelesen werden. %2").arg(fileName, f.errorString()));
    f.close();

    // Null means Default(), the ANSI object.
    m_encoding = encoding ? encoding : TEncoding::Default();
    int skip = 0;
    if (detectBOM) {
        TEncoding *found = nullptr;
        // found starts as null, so it comes back as either the mark's encoding or m_encoding and
        // is not null.
        skip = TEncoding::GetBufferEncoding(bytes, found, m_encoding);
        m_encoding = found;
    } else {
        // Without detection, the chosen encoding's own preamble is still skipped when present.
        QByteArray p = m_encoding->GetPreamble();
        if (!p.isEmpty() && bytes.startsWith(p))
            skip = int(p.size());
    }
    // The text is decoded once here; every later read only indexes m_text.
    m_text = m_encoding->GetString(skip ? bytes.mid(skip) : bytes);
}

QString TStreamReader::ReadLine()
{
    const qsizetype n = m_text.size();
    qsizetype i = m_pos;
    while (i < n && m_text[i] != u'\r' && m_text[i] != u'\n')
        ++i;
    QString line = m_text.mid(m_pos, i - m_pos);
    // CR LF counts as one break; a lone CR or lone LF ends a line too. Example: "a\r\nb" gives "a"
    // with m_pos 3, then "b". At the end nothing moves and the result is empty.
    if (i < n) {
        if (m_text[i] == u'\r' && i + 1 < n && m_text[i + 1] == u'\n')
            ++i;
        ++i;
    }
    m_pos = i;
    return line;
}

QString TStreamReader::ReadToEnd()
{
    QString rest = m_text.mid(m_pos);
    // Moving to the end makes EndOfStream() true afterwards.
    m_pos = m_text.size();
    return rest;
}

int TStreamReader::Peek() const
{
    // Returns the next UTF-16 code unit without advancing.
    return EndOfStream() ? -1 : int(m_text[m_pos].unicode());
}
