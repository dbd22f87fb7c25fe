/*
 * Tests encoding support: the mapping between TEncoding objects and their storage names and
 * captions, detection of a file's encoding from a byte-order mark or its content, UTF-8
 * validation, stream readers and the exact bytes StrToFile writes. Files are written with the
 * shared writeFile and bytes helpers into temporary folders. One test swaps the message dialog for
 * a handler to capture the error box, and another calls the shared UTF-8-without-BOM getter from
 * several threads.
 */
#include "foundation/Dialogs.h"
#include "foundation/TavUtil.h"
#include "common/TestFiles.h"

#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Returns a marker instead of an empty array when opening fails, so a missing file can never match
// an expected content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(TavUtilEncoding, StorageNamesAndCaptions)
{
    const struct {
        TEncoding *enc;
        const char *storage;
        const char *caption;
    } cases[] = {
        {TEncodingTav2::GetUTF8woBOM(), "UTF8woBOM", "UTF-8 ohne BOM"},
        {TEncoding::BigEndianUnicode(), "UnicodeBigEndian", "Big Endian Unicode"},
        {TEncoding::ANSI(), "ANSI", "ANSI"},
        {TEncoding::ASCII(), "ASCII", "ASCII"},
        {TEncoding::Unicode(), "Unicode", "Unicode"},
        {TEncoding::UTF7(), "UTF7", "UTF-7"},
        {TEncoding::UTF8(), "UTF8", "UTF-8"},
    };
    // Every storage name must round-trip, and reading it back ignores case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.storage);
        EXPECT_EQ(EncodingToStorageFmt(c.enc), QLatin1String(c.storage));
        EXPECT_EQ(StorageFmtToEncoding(QString::fromLatin1(c.storage)), c.enc);
        EXPECT_EQ(StorageFmtToEncoding(QString::fromLatin1(c.storage).toLower()), c.enc);
        EXPECT_EQ(StorageFmtToEncoding(QString::fromLatin1(c.storage).toUpper()), c.enc);
        EXPECT_EQ(EncodingToCaption(c.enc), QString::fromUtf8(c.caption));
    }
    // nullptr stands for "Auto" in both directions; unknown names, including the hyphenated
    // "UTF-8", also map back to nullptr.
    EXPECT_EQ(EncodingToStorageFmt(nullptr), QStringLiteral("Auto"));
    EXPECT_EQ(StorageFmtToEncoding(QStringLiteral("Auto")), nullptr);
    EXPECT_EQ(StorageFmtToEncoding(QStringLiteral("UTF-8")), nullptr);
    EXPECT_EQ(StorageFmtToEncoding(QString()), nullptr);
    EXPECT_EQ(EncodingToCaption(nullptr), QString());
    EXPECT_TRUE(TEncodingTav2::GetUTF8woBOM()->GetPreamble().isEmpty());
    // The encoding without BOM is its own object with an empty preamble, distinct from the
    // standard UTF-8 one.
    EXPECT_NE(TEncodingTav2::GetUTF8woBOM(), TEncoding::UTF8());
}

TEST(TavUtilEncoding, UnknownEncodingIsStoredAsAutoAfterAnErrorBox)
{
    // Code page 1250 is not one of the named encodings, so storing it must fall back to "Auto".
    auto cp1250 = TEncoding::GetEncoding(1250);
    ASSERT_TRUE(cp1250);
    QString shown;
    // While box lives, dialogs go to this handler, which records the text and answers mrOk so no
    // window blocks the test.
    TMessageDlgHandlerScope box{[&](const QString &msg, TMsgDlgType type, TMsgDlgButtons) {
        EXPECT_EQ(type, mtError);
        shown = msg;
        return int(mrOk);
    }};
    EXPECT_EQ(EncodingToStorageFmt(cp1250.get()), QStringLiteral("Auto"));
    EXPECT_EQ(shown, QStringLiteral("Encoding TMBCSEncoding unbekannt. Wenden Sie sich an den Hersteller"));
    EXPECT_EQ(EncodingToCaption(cp1250.get()), QString());
}

TEST(TavUtilEncoding, SharedUTF8woBOMWinsTheRace)
{
    // Eight threads ask for the shared encoding at once; each must get the same pointer as a later
    // call, so only one instance may ever be handed out.
    std::vector<TEncoding *> got(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] { got[i] = TEncodingTav2::GetUTF8woBOM(); });
    for (auto &t : threads)
        t.join();
    for (TEncoding *e : got)
        EXPECT_EQ(e, TEncodingTav2::GetUTF8woBOM());
}

TEST(TavUtilEncoding, UTF7Signatures)
{
    // The argument selects one of four signatures; 0 and 7, outside 1 to 4, both give the same
    // bytes.
    EXPECT_EQ(GetUTF7BOM(1), bytes({0x2B, 0x2F, 0x76, 0x38, 0x2D}));
    EXPECT_EQ(GetUTF7BOM(2), bytes({0x2B, 0x2F, 0x76, 0x38}));
    EXPECT_EQ(GetUTF7BOM(3), bytes({0x2B, 0x2F, 0x76, 0x39}));
    EXPECT_EQ(GetUTF7BOM(4), bytes({0x2B, 0x2F, 0x76, 0x2B}));
    EXPECT_EQ(GetUTF7BOM(0), bytes({0x2B, 0x2F, 0x76, 0x2F}));
    EXPECT_EQ(GetUTF7BOM(7), bytes({0x2B, 0x2F, 0x76, 0x2F}));
}

// A mark decides even with nothing after it; without one, UTF-8 is chosen only for well-formed
// content, a malformed first line forces ANSI while a flaw further on does not, and the check
// still finds UTF-8 after 300 bytes of plain text.
TEST(TavUtilEncoding, FileEncodingDetection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray filler(300, 'x');
    const struct {
        const char *what;
        QByteArray content;
        TEncoding *expected;
    } cases[] = {
        {"UTF-16 LE mark", bytes({0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}), TEncoding::Unicode()},
        {"UTF-16 LE mark only", bytes({0xFF, 0xFE}), TEncoding::Unicode()},
        {"UTF-16 BE mark", bytes({0xFE, 0xFF, 0x00, 0x41}), TEncoding::BigEndianUnicode()},
        {"UTF-8 mark", bytes({0xEF, 0xBB, 0xBF, 0x41}), TEncoding::UTF8()},
        {"UTF-7 mark", QByteArray("+/v8-abc"), TEncoding::UTF7()},
        {"UTF-7 mark short", QByteArray("+/v9"), TEncoding::UTF7()},
        {"UTF-8 without mark", QString::fromUtf8("Größe").toUtf8(), TEncoding::UTF8()},
        {"Windows-1252", bytes({0x47, 0x72, 0xF6, 0xDF, 0x65}), TEncoding::ANSI()},
        {"Windows-1252 umlaut before ASCII", QByteArray("Gr\xE4" "nze\r\nM\xFC" "ll"), TEncoding::ANSI()},
        {"plain ASCII", QByteArray("Hello, world\r\n"), TEncoding::ANSI()},
        {"empty", QByteArray(), TEncoding::ANSI()},
        // More continuation bytes after ASCII than after lead bytes.
        {"mostly stray", QByteArray("a\x80" "b\x81" "c\xC3\xA4"), TEncoding::ANSI()},
        // Looks like UTF-8 overall but the first line is malformed.
        {"first line malformed", QByteArray("\xC3\xA4 und \xE4\r\n\xC3\xB6\xC3\xBC"), TEncoding::ANSI()},
        {"malformed only after the first line", QByteArray("ok \xC3\xA4\r\n\xC3\xB6 \xE4"), TEncoding::UTF8()},
        {"UTF-8 far into the file", filler + QString::fromUtf8("Größe").toUtf8(), TEncoding::UTF8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file name.
        const QString path = writeFile(dir, QStringLiteral("t.txt"), c.content);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(GetFileEncoding(path), c.expected);
    }
    // A missing file is not an error: it counts as ANSI and not as possible UTF-8.
    EXPECT_EQ(GetFileEncoding(dir.filePath(QStringLiteral("missing.txt"))), TEncoding::ANSI());
    EXPECT_FALSE(FileMayBeUTF8(dir.filePath(QStringLiteral("missing.txt"))));
}

TEST(TavUtilEncoding, ValidUTF8)
{
    // IsValidUTF8 rejects truncated, overlong, surrogate, too-large, stray and broken multi-byte
    // sequences.
    const struct {
        QByteArray b;
        bool valid;
    } cases[] = {
        {QByteArray("plain"), true},
        {QString::fromUtf8("Größe €😀").toUtf8(), true},
        {bytes({0xC3}), false},                    // cut short
        {bytes({0xC0, 0x80}), false},              // overlong
        {bytes({0xE0, 0x80, 0x80}), false},        // overlong
        {bytes({0xED, 0xA0, 0x80}), false},        // surrogate
        {bytes({0xF4, 0x90, 0x80, 0x80}), false},  // above U+10FFFF
        {bytes({0x80}), false},                    // stray continuation
        {bytes({0xE2, 0x82, 0x41}), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidUTF8(c.b), c.valid) << c.b.toHex().constData();
}

TEST(TavUtilEncoding, StreamReaderUsesTheDetectedEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString utf8 = writeFile(dir, QStringLiteral("u.csv"), QString::fromUtf8("Größe;Maß\r\n1;2").toUtf8());
    auto r = CreateStreamReader(utf8);
    // The reader takes UTF-8 from the content, ReadLine drops the CRLF, and the stream ends after
    // a last line with no line break.
    EXPECT_EQ(r->CurrentEncoding(), TEncoding::UTF8());
    EXPECT_EQ(r->ReadLine(), QStringLiteral("Größe;Maß"));
    EXPECT_EQ(r->ReadLine(), QStringLiteral("1;2"));
    EXPECT_TRUE(r->EndOfStream());

    const QString ansi = writeFile(dir, QStringLiteral("a.csv"), bytes({0x47, 0x72, 0xF6, 0xDF, 0x65}));
    EXPECT_EQ(CreateStreamReader(ansi)->ReadLine(), QStringLiteral("Größe"));
    // A given encoding wins unless the file has a byte-order mark.
    EXPECT_EQ(CreateStreamReader(ansi, TEncoding::UTF8())->ReadLine(), QStringLiteral("Gr\uFFFD\uFFFDe"));

    // Opening a missing file throws EFOpenError instead of returning an empty reader.
    EXPECT_THROW(CreateStreamReader(dir.filePath(QStringLiteral("missing.csv"))), EFOpenError);
}

TEST(TavUtilEncoding, StrToFileWritesExactBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = QStringLiteral("Größe €");
    // The expected UTF-8 form of text, reused for both UTF-8 cases.
    const QByteArray utf8 = bytes({0x47, 0x72, 0xC3, 0xB6, 0xC3, 0x9F, 0x65, 0x20, 0xE2, 0x82, 0xAC});
    const struct {
        const char *what;
        TEncoding *enc;
        QByteArray out;
    } cases[] = {
        {"UTF-8 without BOM", TEncodingTav2::GetUTF8woBOM(), utf8},
        {"UTF-8", TEncoding::UTF8(), bytes({0xEF, 0xBB, 0xBF}) + utf8},
        {"UTF-16", TEncoding::Unicode(),
         bytes({0xFF, 0xFE, 0x47, 0, 0x72, 0, 0xF6, 0, 0xDF, 0, 0x65, 0, 0x20, 0, 0xAC, 0x20})},
        {"UTF-16 BE", TEncoding::BigEndianUnicode(),
         bytes({0xFE, 0xFF, 0, 0x47, 0, 0x72, 0, 0xF6, 0, 0xDF, 0, 0x65, 0, 0x20, 0x20, 0xAC})},
        {"ANSI", TEncoding::ANSI(), bytes({0x47, 0x72, 0xF6, 0xDF, 0x65, 0x20, 0x80})},
        {"none", nullptr, bytes({0x47, 0x72, 0xF6, 0xDF, 0x65, 0x20, 0x80})},
    };
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeFile(dir, QStringLiteral("out.txt"), QByteArray(1000, 'o'));  // replaced, not overwritten in place
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A null encoding writes the same bytes as ANSI.
        StrToFile(path, text, c.enc);
        EXPECT_EQ(readFile(path), c.out);
    }
}

} // namespace
