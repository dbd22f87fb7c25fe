/*
 * Maps text encodings to stored names and display captions, detects a file's encoding, and opens
 * readers on files. A single UTF-8-without-BOM object is created on first request, shared through
 * an atomic pointer, and deleted by a static object's destructor when the program ends. Detection
 * reads up to five head bytes looking for a byte-order mark or a UTF-7 signature; if there is
 * none, it samples the whole file to choose between UTF-8 and ANSI. Storage names round-trip
 * through one table, with null standing for "Auto".
 */
#include "TavUtilEncoding.h"

#include "Dialogs.h"
#include "platform/rtl/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>

// ---------------------------------------------------------------- UTF-8 without BOM

std::atomic<TUTF8woBOMEncoding *> TEncodingTav2::FUTF8woBOMEncoding{nullptr};
TEncodingTav2::ClassDestructor TEncodingTav2::FClassDestructor;

TEncodingTav2::ClassDestructor::~ClassDestructor()
{
    // exchange clears the pointer before the delete, so the object is deleted only once.
    delete FUTF8woBOMEncoding.exchange(nullptr);
}

TEncoding *TEncodingTav2::GetUTF8woBOM()
{
    // Fast path once the object exists; the acquire load pairs with the winning exchange, so the
    // object is seen fully built.
    TUTF8woBOMEncoding *e = FUTF8woBOMEncoding.load(std::memory_order_acquire);
    if (e)
        return e;
    auto *made = new TUTF8woBOMEncoding;
    TUTF8woBOMEncoding *expected = nullptr;
    // Only one thread's object is published. A losing thread deletes its own, and
    // compare_exchange_strong has already placed the winner's pointer in expected.
    if (FUTF8woBOMEncoding.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return made;
    delete made;  // another thread was first
    return expected;
}

// ---------------------------------------------------------------- names

namespace {

struct NamedEncoding {
    TEncoding *(*get)();
    const char *storage;
};

// Looked up in this order; the UTF-8-without-BOM object is no shared
// runtime object, so it is asked first.
const NamedEncoding kNamed[] = {
    {&TEncodingTav2::GetUTF8woBOM, "UTF8woBOM"},
    {&TEncoding::BigEndianUnicode, "UnicodeBigEndian"},
    {&TEncoding::ANSI, "ANSI"},
    {&TEncoding::ASCII, "ASCII"},
    {&TEncoding::Unicode, "Unicode"},
    {&TEncoding::UTF7, "UTF7"},
    {&TEncoding::UTF8, "UTF8"},
};

} // namespace

QString EncodingToStorageFmt(const TEncoding *Encoding)
{
    if (!Encoding)
        return QStringLiteral("Auto");
    // Compares by identity against each getter's object; the first call can create the
    // UTF-8-without-BOM object.
    for (const NamedEncoding &n : kNamed)
        if (Encoding == n.get())
            return QString::fromLatin1(n.storage);
    // An encoding outside the table shows an error message and is stored as "Auto".
    MessageDlg(QStringLiteral("Encoding %1 unbekannt. Wenden Sie sich an den Hersteller").arg(Encoding->ClassName()),
               mtError, mbOKOnly);
    return QStringLiteral("Auto");
}

TEncoding *StorageFmtToEncoding(const QString &EncodingStorageFmt)
{
    // Compares without regard to case; "Auto" or any unknown name gives nullptr, which
    // EncodingToStorageFmt writes back as "Auto".
    for (const NamedEncoding &n : kNamed)
        if (EncodingStorageFmt.compare(QLatin1String(n.storage), Qt::CaseInsensitive) == 0)
            return n.get();
    return nullptr;
}

QString EncodingToCaption(const TEncoding *Encoding)
{
    if (!Encoding)
        return {};
    // Subclasses first: UTF-8 without BOM is a UTF-8, big endian a UTF-16.
    if (dynamic_cast<const TUTF8woBOMEncoding *>(Encoding))
        return QStringLiteral("UTF-8 ohne BOM");
    if (dynamic_cast<const TBigEndianUnicodeEncoding *>(Encoding)
        || dynamic_cast<const TUnicodeEncoding *>(Encoding)
        || dynamic_cast<const TUTF7Encoding *>(Encoding)
        || dynamic_cast<const TUTF8Encoding *>(Encoding))
        return Encoding->EncodingName();
    // ANSI and ASCII are checked by identity with the shared objects; any other encoding gets an
    // empty caption.
    if (Encoding == TEncoding::ANSI() || Encoding == TEncoding::ASCII())
        return Encoding->EncodingName();
    return {};
}

// ---------------------------------------------------------------- detection

QByteArray GetUTF7BOM(int BomNr)
{
    // Numbers 1 to 4 select their own signature; 0 and every other number give the default one.
    switch (BomNr) {
    case 1:
        return QByteArray("\x2B\x2F\x76\x38\x2D", 5);
    case 2:
        return QByteArray("\x2B\x2F\x76\x38", 4);
    case 3:
        return QByteArray("\x2B\x2F\x76\x39", 4);
    case 4:
        return QByteArray("\x2B\x2F\x76\x2B", 4);
    default:
        return QByteArray("\x2B\x2F\x76\x2F", 4);
    }
}

TEncoding *GetFileEncoding(const QString &FileName)
{
    QByteArray head;
    {
        QFile f;
        // If the file cannot be opened, head stays empty, no mark matches and FileMayBeUTF8 fails
        // too, so the result is ANSI.
        if (OpenFileRead(f, FileName))
            head = f.read(5);
    }
    // The little-endian UTF-16 mark is tried before the big-endian one; five bytes cover the
    // longest signature.
    if (head.startsWith(TEncoding::Unicode()->GetPreamble()))
        return TEncoding::Unicode();
    if (head.startsWith(TEncoding::BigEndianUnicode()->GetPreamble()))
        return TEncoding::BigEndianUnicode();
    if (head.startsWith(TEncoding::UTF8()->GetPreamble()))
        return TEncoding::UTF8();
    // "+/v/" is signature 0; the other four follow in the order above.
    for (int nr : {0, 1, 2, 3, 4})
        if (head.startsWith(GetUTF7BOM(nr)))
            return TEncoding::UTF7();
    return FileMayBeUTF8(FileName) ? TEncoding::UTF8() : TEncoding::ANSI();
}

bool IsValidUTF8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        unsigned c = p[i];
        // An ASCII byte is a complete character on its own.
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
        // C0, C1 and F5 to FF can never start a sequence, so they fall to the final else and fail.
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;  // overlong
            else if (c == 0xED)
                hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;  // above U+10FFFF
        } else
            return false;
        // A sequence cut off at the end of the data counts as invalid.
        if (i + len > n)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += len;
    }
    return true;
}

bool FileMayBeUTF8(const QString &FileName)
{
    QFile f;
    if (!OpenFileRead(f, FileName))
        return false;

    // Each continuation byte is judged by the byte before it within its
    // 128-byte block: after a lead byte it speaks for UTF-8, after an ASCII
    // byte against it. Read in chunks that are whole blocks.
    constexpr qsizetype kBlock = 128;
    // Chunks are a whole number of blocks, so block borders fall at the same file offsets whatever
    // the chunk size.
    constexpr qsizetype kChunk = kBlock * 512;
    qint64 yes = 0, no = 0;
    QByteArray firstLine;
    bool firstLineDone = false;
    for (;;) {
        QByteArray chunk = f.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (!firstLineDone) {
            qsizetype end = 0;
            while (end < chunk.size() && chunk[end] != '\r' && chunk[end] != '\n')
                ++end;
            firstLine += chunk.left(end);
            // The first line may span several chunks; collection stops at the first CR or LF.
            firstLineDone = end < chunk.size();
        }
        const auto *p = reinterpret_cast<const unsigned char *>(chunk.constData());
        for (qsizetype b = 0; b < chunk.size(); b += kBlock) {
            const qsizetype e = std::min(chunk.size(), b + kBlock);
            // Each block's first byte is skipped because it has no predecessor inside the block.
            for (qsizetype i = b + 1; i < e; ++i) {
                if (p[i] < 0x80 || p[i] > 0xBF)
                    continue;
                // A continuation byte that follows another continuation byte counts neither way.
                if (p[i - 1] >= 0xC0)
                    ++yes;
                else if (p[i - 1] < 0x80)
                    ++no;
            }
        }
        // A short chunk means the end of the file, so no further read is needed.
        if (chunk.size() < kChunk)
            break;
    }
    // A file without any continuation byte, pure ASCII for example, is not called UTF-8; a tie
    // counts for UTF-8.
    if (yes + no == 0 || yes < no)
        return false;
    // The first line must decode as UTF-8 when it has any content at all.
    if (!firstLine.isEmpty() && !IsValidUTF8(firstLine))
        return false;
    return true;
}

std::unique_ptr<TStreamReader> CreateStreamReader(const QString &FileName, TEncoding *Encoding)
{
    // A null Encoding means the encoding is detected from the file.
    if (!Encoding)
        Encoding = GetFileEncoding(FileName);
    return std::make_unique<TStreamReader>(FileName, Encoding, true, 1024);
}
