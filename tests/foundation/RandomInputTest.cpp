// Parsers fed with random input: they must end (value or conversion error),
// never crash, hang or read outside their text. Small alphabets make the
// interesting characters frequent; a fixed seed keeps runs repeatable.
#include "foundation/TavMemIni.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilText.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Returns 0 to maxLen characters, each drawn uniformly from alphabet, so a fixed seed gives the
// same texts on every run; every caller passes a non-empty alphabet.
QString randomText(std::mt19937 &rng, const QString &alphabet, int maxLen)
{
    const int n = std::uniform_int_distribution<int>(0, maxLen)(rng);
    QString s;
    for (int i = 0; i < n; ++i)
        s += alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(rng)];
    return s;
}

} // namespace

TEST(RandomInput, IniText)
{
    std::mt19937 rng(101);
    // The alphabet holds the INI syntax characters, both line-end forms, a two-byte UTF-8 letter,
    // a NUL and a lone high surrogate, so broken lines and odd characters turn up in most rounds.
    const QString alphabet = QString::fromUtf8("[]=; \t\r\nabAB\xC3\xA4") + QChar(0) + QChar(0xD800);
    for (int round = 0; round < 1500; ++round) {
        TTavMemIniFile ini{QString()};
        QByteArray bytes;
        // Every third round feeds up to 64 arbitrary bytes instead of text; of those, the odd
        // rounds (3, 9, 15, ...) get a UTF-16LE byte-order mark in front, so the UTF-16 path also
        // sees garbage.
        if (round % 3 == 0) {
            const int n = std::uniform_int_distribution<int>(0, 64)(rng);
            for (int i = 0; i < n; ++i)
                bytes += char(std::uniform_int_distribution<int>(0, 255)(rng));
            if (round % 2)
                bytes.prepend("\xFF\xFE");
        } else {
            bytes = randomText(rng, alphabet, 60).toUtf8();
        }
        ini.LoadFromBytes(bytes);
        // These reads only have to return; their results are not checked.
        TStringList sections;
        ini.ReadSections(sections);
        for (int i = 0; i < sections.Count(); ++i) {
            TStringList values;
            ini.ReadSectionValues(sections[i], values);
            ini.ReadString(sections[i], QStringLiteral("a"), QString());
        }
        // What is written back reads back to the same sections and lines.
        TTavMemIniFile again{QString()};
        // The bytes go in hex into the failure message, so a failing round can be replayed by
        // hand.
        again.LoadFromBytes(ini.ToBytes(TIniEncoding::Utf16LE));
        TStringList a, b;
        ini.GetStrings(a);
        again.GetStrings(b);
        ASSERT_EQ(a.ToQStringList(), b.ToQStringList()) << bytes.toHex().constData();
    }
}

TEST(RandomInput, StrToDateFormat)
{
    std::mt19937 rng(202);
    const QString pictureChars = QStringLiteral("YMDHNSZymd[]-. :");
    const QString inputChars = QStringLiteral("0123456789-. :x");
    for (int round = 0; round < 4000; ++round) {
        const QString picture = randomText(rng, pictureChars, 14);
        const QString input = randomText(rng, inputChars, 20);
        try {
            // Without a default, a conversion error may be thrown and is swallowed.
            StrToDateFormat(picture, input, 2000);
        } catch (const EConvertError &) {
        }
        // With a default given there is no try block, so this call must return the default instead
        // of throwing.
        StrToDateFormat(picture, input, TDateTime(-1));
    }
}

TEST(RandomInput, HtmlEntityToChar)
{
    std::mt19937 rng(303);
    // Ampersand, hash, semicolon, x/X and digits make complete and broken numeric entities
    // frequent.
    const QString alphabet = QStringLiteral("&#;xX0129aFz ");
    for (int round = 0; round < 4000; ++round) {
        const QString s = randomText(rng, alphabet, 24);
        const QString r = HtmlEntityToChar(s);
        // Decoding never makes a text longer.
        ASSERT_LE(r.size(), s.size()) << s.toStdString();
    }
}

TEST(RandomInput, CommaText)
{
    std::mt19937 rng(404);
    const QString alphabet = QStringLiteral(",\" \tab\r\n") + QChar(0);
    for (int round = 0; round < 4000; ++round) {
        const QString s = randomText(rng, alphabet, 16);
        TStringList l;
        l.SetCommaText(s);
        // Each character can start at most one new item, so a text of 2 characters yields at most
        // 3 entries.
        ASSERT_LE(l.Count(), s.size() + 1) << s.toStdString();
        // Any list survives its own comma text.
        TStringList back;
        back.SetCommaText(l.CommaText());
        // Lists holding a NUL are left out of the round-trip check; all others must come back
        // unchanged.
        if (!l.ToQStringList().join(QString()).contains(QChar(0))) {
            ASSERT_EQ(back.ToQStringList(), l.ToQStringList()) << s.toStdString();
        }
        // The result is unused; the call only has to return.
        CommaTextToCRLFText(s);
    }
}
