/*
 * Checks the shared encodings, code-page encodings fetched by number, the replacement of malformed
 * input, detection of an encoding from a byte-order mark, and the line reader. Encodings are
 * compared by pointer, so each shared accessor must always return the same object. The reader
 * tests write each file through the encoding they then expect the reader to detect.
 */
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"
#include "common/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Encoding, BytesOfEachSharedEncoding)
{
    // The text mixes ASCII, two Latin-1 letters and a character outside Latin-1, so single-byte,
    // multi-byte and two-byte encodings each give distinct output.
    const QString text = QStringLiteral("Größe €");
    const struct {
        TEncoding *enc;
        QByteArray out;
        QByteArray preamble;
    } cases[] = {
        {TEncoding::ANSI(), bytes({0x47, 0x72, 0xF6, 0xDF, 0x65, 0x20, 0x80}), {}},
        {TEncoding::ASCII(), QByteArray("Gr??e ?"), {}},
        {TEncoding::UTF8(), bytes({0x47, 0x72, 0xC3, 0xB6, 0xC3, 0x9F, 0x65, 0x20, 0xE2, 0x82, 0xAC}),
         bytes({0xEF, 0xBB, 0xBF})},
        {TEncoding::Unicode(),
         bytes({0x47, 0, 0x72, 0, 0xF6, 0, 0xDF, 0, 0x65, 0, 0x20, 0, 0xAC, 0x20}), bytes({0xFF, 0xFE})},
        {TEncoding::BigEndianUnicode(),
         bytes({0, 0x47, 0, 0x72, 0, 0xF6, 0, 0xDF, 0, 0x65, 0, 0x20, 0x20, 0xAC}), bytes({0xFE, 0xFF})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.enc->ClassName().toStdString());
        EXPECT_EQ(c.enc->GetBytes(text), c.out);
        EXPECT_EQ(c.enc->GetPreamble(), c.preamble);
        // ASCII turns every non-ASCII character into '?', so its bytes cannot decode back to the
        // text; every other encoding must round-trip.
        if (c.enc != TEncoding::ASCII()) {
            EXPECT_EQ(c.enc->GetString(c.out), text);
        }
    }
    // Default is compared by pointer, so it must return the ANSI singleton itself, not an equal
    // object.
    EXPECT_EQ(TEncoding::Default(), TEncoding::ANSI());
}

TEST(Encoding, ConverterEncodings)
{
    // UTF-7 through the system converter: decoding a known form and a round trip.
    EXPECT_EQ(TEncoding::UTF7()->GetString(QByteArray("Hi +AOQ-!")), QStringLiteral("Hi ä!"));
    // The shifted run before the letters must yield no characters in the decoded result.
    EXPECT_EQ(TEncoding::UTF7()->GetString(QByteArray("+/v8-abc")), QStringLiteral("abc"));
    const QString text = QStringLiteral("Größe € 1+1");
    // The text contains '+', which UTF-7 has to escape, so this round trip covers the escaping
    // too.
    EXPECT_EQ(TEncoding::UTF7()->GetString(TEncoding::UTF7()->GetBytes(text)), text);
    EXPECT_TRUE(TEncoding::UTF7()->GetPreamble().isEmpty());

    // The result tests as a boolean and has get(); it is empty for unknown code pages and for 0,
    // as checked below.
    auto cp1250 = TEncoding::GetEncoding(1250);
    ASSERT_TRUE(cp1250);
    EXPECT_EQ(cp1250->GetBytes(QStringLiteral("Łódź")), bytes({0xA3, 0xF3, 0x64, 0x9F}));
    EXPECT_EQ(cp1250->GetString(bytes({0xA3, 0xF3, 0x64, 0x9F})), QStringLiteral("Łódź"));
    // A character the code page lacks becomes '?', a surrogate pair one '?'.
    EXPECT_EQ(cp1250->GetBytes(QStringLiteral("a€😀b")), bytes({0x61, 0x80, 0x3F, 0x62}));
    EXPECT_EQ(cp1250->GetBytes(QStringLiteral("日")), QByteArray("?"));

    auto cp932 = TEncoding::GetEncoding(932);
    ASSERT_TRUE(cp932);
    // A lead byte without its trail byte at the end is not lost silently.
    EXPECT_EQ(cp932->GetString(bytes({0x41, 0x82})), QStringLiteral("A\uFFFD"));

    EXPECT_FALSE(TEncoding::GetEncoding(12345));
    EXPECT_FALSE(TEncoding::GetEncoding(0));
    // Only the shared accessors count as standard; an object made on request by GetEncoding does
    // not.
    EXPECT_FALSE(TEncoding::IsStandardEncoding(cp1250.get()));
    EXPECT_TRUE(TEncoding::IsStandardEncoding(TEncoding::UTF7()));
}

TEST(Encoding, MalformedInputIsReplaced)
{
    // A truncated two-byte UTF-8 sequence becomes one replacement character, and decoding resumes
    // at the next byte.
    EXPECT_EQ(TEncoding::UTF8()->GetString(bytes({0x41, 0xC3, 0x42})), QStringLiteral("A\uFFFDB"));
    // An odd trailing byte in UTF-16 becomes a replacement character, while the complete first
    // unit still decodes.
    EXPECT_EQ(TEncoding::Unicode()->GetString(bytes({0x41, 0x00, 0x42})), QStringLiteral("A\uFFFD"));
    EXPECT_EQ(TEncoding::ASCII()->GetString(bytes({0x41, 0xE4})), QStringLiteral("A?"));
}

TEST(Encoding, BufferEncodingFromByteOrderMark)
{
    const struct {
        QByteArray buffer;
        TEncoding *expected;
        // length is the number of mark bytes to skip; it is 0 when there is no mark, and the
        // encoding then falls back to ANSI, even for an empty buffer.
        int length;
    } cases[] = {
        {bytes({0xEF, 0xBB, 0xBF, 0x41}), TEncoding::UTF8(), 3},
        {bytes({0xFF, 0xFE, 0x41, 0x00}), TEncoding::Unicode(), 2},
        {bytes({0xFE, 0xFF, 0x00, 0x41}), TEncoding::BigEndianUnicode(), 2},
        {QByteArray("abc"), TEncoding::ANSI(), 0},
        {QByteArray(), TEncoding::ANSI(), 0},
    };
    for (const auto &c : cases) {
        TEncoding *e = nullptr;
        EXPECT_EQ(TEncoding::GetBufferEncoding(c.buffer, e), c.length);
        EXPECT_EQ(e, c.expected);
    }
}

TEST(StreamReader, LinesWithEveryLineEndAndByteOrderMarks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every line-end form appears, including a lone CR and an empty line between two CRLFs; the
    // last line has no terminator.
    const QString text = QStringLiteral("eins\r\nzwei\nDrei Größe\rvier\r\n\r\nsechs");
    const QStringList expected = {QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("Drei Größe"),
                                  QStringLiteral("vier"), QString(), QStringLiteral("sechs")};
    const struct {
        TEncoding *written;  // with its preamble
        // A mark in the file overrides the given encoding, even a null one. The ANSI-written case
        // has no mark, so it matches only because ANSI was given.
        TEncoding *given;    // handed to the reader
    } cases[] = {
        {TEncoding::Unicode(), TEncoding::ANSI()},
        {TEncoding::BigEndianUnicode(), nullptr},
        {TEncoding::UTF8(), TEncoding::ANSI()},
        {TEncoding::ANSI(), TEncoding::ANSI()},
        {TEncoding::UTF8(), TEncoding::UTF8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written->ClassName().toStdString());
        const QString name = dir.filePath(QStringLiteral("t.txt"));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.written->GetPreamble() + c.written->GetBytes(text));
        f.close();
        TStreamReader r(name, c.given);
        EXPECT_EQ(r.CurrentEncoding(), c.written);
        QStringList lines;
        while (!r.EndOfStream())
            lines << r.ReadLine();
        EXPECT_EQ(lines, expected);
        // Past the end, ReadLine yields an empty string and Peek yields -1 instead of failing.
        EXPECT_EQ(r.ReadLine(), QString());
        EXPECT_EQ(r.Peek(), -1);
    }
    EXPECT_THROW(TStreamReader(dir.filePath(QStringLiteral("missing.txt")), nullptr), EFOpenError);
}

} // namespace
