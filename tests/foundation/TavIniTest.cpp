/*
 * Checks, with Google Test, how TTavIni stores INI data: the exact bytes it writes (UTF-16LE with
 * a byte order mark and CRLF, or Windows-1252 for sifANSI), how it decodes files without a mark,
 * how lines are parsed and names matched without regard to case, and how numbers, booleans, dates
 * and times are written and read back. Most tests write through one store, let its destructor
 * save, then inspect the raw file or read it with a second store; stores built on an empty path
 * are only queried in memory. Commit raises on a failed save, while UpdateFile reports the failure
 * through the message dialog handler that ErrorCatcher replaces.
 */
#include "foundation/Dialogs.h"
#include "foundation/TavIni.h"

#include "platform/rtl/Cp1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare alike; tests that must tell them apart use QFile::exists.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ASSERT_TRUE in a void helper only leaves this helper, so the calling test goes on with whatever
// the file then holds.
void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Builds the expected UTF-16LE bytes: the mark FF FE, then each code unit low byte first, so "A"
// becomes FF FE 41 00.
QByteArray utf16le(const QString &s)
{
    QByteArray r("\xFF\xFE", 2);
    for (QChar c : s) {
        r.append(char(c.unicode() & 0xFF));
        r.append(char(c.unicode() >> 8));
    }
    return r;
}

// Collects what the guarded write would show.
struct ErrorCatcher {
    QStringList messages;
    // The handler records only mtError texts and returns mrOk as the answer; it captures this, so
    // the catcher must outlive every call that may report.
    TMessageDlgHandlerScope scope{[this](const QString &msg, TMsgDlgType type, TMsgDlgButtons) {
        if (type == mtError)
            messages.append(msg);
        return int(mrOk);
    }};
};

}  // namespace

// The second store appends a new key at the end of its existing section and a new section after
// the last one; the final lookup uses lowercase names, so section and key matching ignores case.
TEST(TavIni, NewStoreWritesUtf16LeWithMarkAndCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    {
        // The inner block makes the destructor save before the bytes are read.
        TTavIni ini(path, sifUnicode);
        ini.WriteString(QStringLiteral("Sec"), QStringLiteral("Key"), QStringLiteral("Wert"));
    }
    EXPECT_EQ(readBytes(path), utf16le(QStringLiteral("[Sec]\r\nKey=Wert\r\n\r\n")));

    // Two sections, each followed by an empty line; a second store reads it back.
    {
        // Built without a format, this store still rewrites the file as UTF-16LE.
        TTavIni ini(path);
        ini.WriteInteger(QStringLiteral("Zwei"), QStringLiteral("N"), -7);
        ini.WriteBool(QStringLiteral("Sec"), QStringLiteral("B"), true);
    }
    EXPECT_EQ(readBytes(path), utf16le(QStringLiteral("[Sec]\r\nKey=Wert\r\nB=1\r\n\r\n[Zwei]\r\nN=-7\r\n\r\n")));
    TTavIni ini(path, sifUnicode);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("zwei"), QStringLiteral("n"), 0), -7);
}

// A file without a mark holding Windows-1252 bytes is decoded as such; because sifUnicode was
// asked for, the save converts it to UTF-16LE and adds the closing empty line the input lacked.
TEST(TavIni, AnsiFileIsReadAndWrittenBackAsUtf16)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.ini"));
    writeBytes(path, UnicodeToCp1252(QStringLiteral("[Maße]\r\nGröße=100 €\r\n")));
    {
        TTavIni ini(path, sifUnicode);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Maße"), QStringLiteral("Größe"), {}), QStringLiteral("100 €"));
        ini.WriteString(QStringLiteral("Maße"), QStringLiteral("Breite"), QStringLiteral("5"));
    }
    EXPECT_EQ(readBytes(path), utf16le(QStringLiteral("[Maße]\r\nGröße=100 €\r\nBreite=5\r\n\r\n")));
}

// Bytes without a mark that form UTF-8 are decoded as UTF-8, and a bare LF ends a line.
TEST(TavIni, TextWithoutMarkThatIsUtf8IsReadAsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u8.ini"));
    writeBytes(path, QStringLiteral("[S]\nGröße=€\n").toUtf8());
    TTavIni ini(path, sifUnicode);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Größe"), {}), QStringLiteral("€"));
}

// The input mixes a key before any section (dropped), a comment, blanks around brackets, names and
// values (all trimmed), a line without "=" ended by a bare CR, an empty value, a section with no
// lines and a section "a" differing from "A" only in case.
TEST(TavIni, ParsingDropsCommentsAndStrayLinesAndTrims)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    writeBytes(path, utf16le(QStringLiteral("vorher=1\r\n; Kommentar\r\n  [ A ]  \r\n  Key  =  Wert mit Blank  \r\n"
                                            "ohne Gleichheitszeichen\rLeer=\n\n[Empty]\r\n[a]\r\nKey=zweite\r\n")));
    TTavIni ini(path, sifUnicode);
    // Both "A" and "a" exist; the lookup finds the value of the first one, "A".
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("KEY"), {}), QStringLiteral("Wert mit Blank"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("Leer"), QStringLiteral("def")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("vorher"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("Leer")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QString()));
    // A section that appears in the file but holds no lines does not count as existing, though
    // ReadSections below still names it.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Empty")));

    TStringList keys;
    ini.ReadSection(QStringLiteral("A"), keys);
    EXPECT_EQ(keys.ToQStringList(), (QStringList{QStringLiteral("Key"), QStringLiteral("Leer")}));
    // ReadSectionValues also keeps the line without "=", which ReadSection leaves out because it
    // has no key.
    ini.ReadSectionValues(QStringLiteral("A"), keys);
    EXPECT_EQ(keys.ToQStringList(), (QStringList{QStringLiteral("Key=Wert mit Blank"),
                                                 QStringLiteral("ohne Gleichheitszeichen"), QStringLiteral("Leer=")}));
    ini.ReadSections(keys);
    EXPECT_EQ(keys.ToQStringList(), (QStringList{QStringLiteral("A"), QStringLiteral("Empty"), QStringLiteral("a")}));

    // A key written in another case replaces the line and takes the new spelling;
    // erasing an empty section keeps it.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("kEY"), QStringLiteral("neu"));
    ini.EraseSection(QStringLiteral("Empty"));
    ini.Commit();
    EXPECT_EQ(readBytes(path), utf16le(QStringLiteral("[A]\r\nkEY=neu\r\nohne Gleichheitszeichen\r\nLeer=\r\n\r\n"
                                                      "[Empty]\r\n\r\n[a]\r\nKey=zweite\r\n\r\n")));
}

// Only the exact text "1" reads as true; any other stored text, even empty or "1" with a trailing
// blank, reads as false whatever the default, which is used only for a missing key.
TEST(TavIni, BoolIsTrueOnlyForOne)
{
    struct Case {
        const char16_t *stored;  // nullptr: key missing
        bool def;
        bool expected;
    } cases[] = {
        {u"1", false, true}, {u"0", true, false},   {u"true", true, false}, {u"2", true, false},
        {u"", true, false},  {u"1 ", true, false},   {nullptr, true, true},  {nullptr, false, false},
    };
    for (const Case &c : cases) {
        TTavIni ini(QString(), sifUnicode);
        if (c.stored)
            ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QString::fromUtf16(c.stored));
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), c.def), c.expected)
            << (c.stored ? QString::fromUtf16(c.stored).toStdString() : "missing");
    }
}

// By default WriteFloat writes two decimals after a comma and no thousands separator; the exactly
// representable -1234567.125 comes out as ",13", and with precision 0 the value 1.5 becomes "2".
TEST(TavIni, FloatForms)
{
    TTavIni ini(QString(), sifUnicode);
    ini.WriteFloat(QStringLiteral("S"), QStringLiteral("F"), 1.5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("F"), {}), QStringLiteral("1,50"));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), 0), 1.5);
    ini.WriteFloat(QStringLiteral("S"), QStringLiteral("G"), -1234567.125);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("G"), {}), QStringLiteral("-1234567,13"));
    ini.SetFloatPrecision(0);
    ini.WriteFloat(QStringLiteral("S"), QStringLiteral("F"), 1.5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("F"), {}), QStringLiteral("2"));

    struct Case {
        const char16_t *stored;
        double expected;
    } cases[] = {{u"1.234,5", 1234.5}, {u"1.5", 15}, {u"-0,25", -0.25}, {u"abc", 9}, {u"", 9}, {u"1,2,3", 9}};
    // Reading treats the dot as a thousands separator and drops it, so "1.5" gives 15 and
    // "1.234,5" gives 1234.5; text that is not a number, empty text and a second comma give the
    // default 9.
    for (const Case &c : cases) {
        ini.WriteString(QStringLiteral("R"), QStringLiteral("F"), QString::fromUtf16(c.stored));
        EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("R"), QStringLiteral("F"), 9), c.expected)
            << QString::fromUtf16(c.stored).toStdString();
    }
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("R"), QStringLiteral("missing"), 9), 9);
}

// Dates are written as yyyy-mm-dd and times as hh:mm:ss. ReadDate accepts that form and
// dd.mm.yyyy, ignoring a trailing time; ReadDateTime accepts the written date-time form and
// dd.mm.yyyy with or without a time, but gives the default for a bare ISO date.
TEST(TavIni, DateAndTimeForms)
{
    TTavIni ini(QString(), sifUnicode);
    const TDateTime d = EncodeDate(2024, 1, 31);
    const TDateTime noon = EncodeTime(12, 0, 0, 0);
    const TDateTime dt = d + EncodeTime(13, 14, 15, 0);
    ini.WriteDate(QStringLiteral("S"), QStringLiteral("D"), d);
    ini.WriteTime(QStringLiteral("S"), QStringLiteral("T"), noon);
    ini.WriteDateTime(QStringLiteral("S"), QStringLiteral("DT"), dt);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("D"), {}), QStringLiteral("2024-01-31"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("T"), {}), QStringLiteral("12:00:00"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("DT"), {}), QStringLiteral("2024-01-31 13:14:15"));
    EXPECT_DOUBLE_EQ(ini.ReadTime(QStringLiteral("S"), QStringLiteral("T"), -1), noon);
    EXPECT_NEAR(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("DT"), -1), dt, 1e-9);

    const double def = 12345.75;
    struct Case {
        const char16_t *stored;
        double date;      // ReadDate
        double dateTime;  // ReadDateTime
    } cases[] = {
        {u"2024-01-31", d, def},
        {u"31.01.2024", d, d},
        {u"31.01.2024 13:14:15", d, dt},
        {u"31.01.24", def, def},      // the year takes four digits
        {u"2024-02-30", def, def},    // no such day
        {u"01.02", def, def},         // five characters: never read past the end
        {u"1.2.", def, def},
        {u"x", def, def},
        {u"", def, def},
    };
    for (const Case &c : cases) {
        ini.WriteString(QStringLiteral("R"), QStringLiteral("D"), QString::fromUtf16(c.stored));
        const std::string what = QString::fromUtf16(c.stored).toStdString();
        EXPECT_NEAR(ini.ReadDate(QStringLiteral("R"), QStringLiteral("D"), def), c.date, 1e-9) << what;
        EXPECT_NEAR(ini.ReadDateTime(QStringLiteral("R"), QStringLiteral("D"), def), c.dateTime, 1e-9) << what;
    }
    // A missing key gives the default as written and read back: the date alone.
    EXPECT_DOUBLE_EQ(ini.ReadDate(QStringLiteral("R"), QStringLiteral("none"), def), 12345.0);
    // 12345.75 splits into the date 12345 and the day fraction 0.75, so ReadDate keeps the first
    // part and ReadTime the second.
    EXPECT_NEAR(ini.ReadTime(QStringLiteral("R"), QStringLiteral("none"), def), 0.75, 1e-9);
}

// "a\r\nb\nc\rd" becomes "a b c d": CRLF, LF and CR each turn into one blank, so the value stays
// one line and the section keeps exactly two keys.
TEST(TavIni, LineBreaksInValuesBecomeBlanks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lb.ini"));
    {
        TTavIni ini(path, sifUnicode);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("V"), QStringLiteral("a\r\nb\nc\rd"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("W"), QStringLiteral("x"));
    }
    TTavIni ini(path, sifUnicode);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("V"), {}), QStringLiteral("a b c d"));
    TStringList keys;
    ini.ReadSection(QStringLiteral("S"), keys);
    EXPECT_EQ(keys.Count(), 2);
}

// Reading alone never creates the file, and SetSaveAtFree(false) drops pending writes. DeleteKey
// of a key that is not there still sets Changed, so the destructor writes a store holding nothing
// but the byte order mark.
TEST(TavIni, WritesOnlyWhenChangedAndAllowed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.ini"));
    { TTavIni ini(path, sifUnicode); ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}); }
    EXPECT_FALSE(QFile::exists(path));
    {
        TTavIni ini(path, sifUnicode);
        ini.SetSaveAtFree(false);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    }
    EXPECT_FALSE(QFile::exists(path));
    {
        TTavIni ini(path);  // back-end opened on first use
        EXPECT_FALSE(ini.Changed());
        ini.DeleteKey(QStringLiteral("S"), QStringLiteral("nichts"));
        EXPECT_TRUE(ini.Changed());
    }
    EXPECT_EQ(readBytes(path), QByteArray("\xFF\xFE", 2));  // an empty store
}

// With sifANSI everything is written as Windows-1252 without a mark; € becomes byte 80 and a
// character outside that code page becomes "?", which is also what reading back returns. The
// lookup "größe" shows case folding covers non-ASCII letters.
TEST(TavIni, AnsiFormatWritesWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    {
        TTavIni ini(path, sifANSI);
        ini.WriteString(QStringLiteral("Sec"), QStringLiteral("Größe"), QStringLiteral("€ \u4E2D"));
    }
    EXPECT_EQ(readBytes(path), QByteArray("[Sec]\r\nGr\xF6\xDF" "e=\x80 ?\r\n\r\n"));
    TTavIni ini(path, sifANSI);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sec"), QStringLiteral("größe"), {}), QStringLiteral("€ ?"));
}

// The two-argument constructor raises at once for sifXML; the one-argument form is only required
// to raise nothing on read and on free.
TEST(TavIni, UnavailableFormatsAreRefused)
{
    EXPECT_THROW(TTavIni(QStringLiteral("Software\\Tavrosk"), sifXML), EIniFileException);
    // The lazy form refuses on first use and still frees quietly.
    auto ini = std::make_unique<TTavIni>(QStringLiteral("x"));
    EXPECT_NO_THROW(ini->ReadString(QStringLiteral("S"), QStringLiteral("K"), {}));
}

// ReadSections with a name lists sections below it at any depth, matched without regard to case;
// the name itself and "ProfileX", which lacks the backslash, are left out.
TEST(TavIni, SubSections)
{
    TTavIni ini(QString(), sifUnicode);
    for (const char *s : {"Profile", "Profile\\A", "profile\\B\\C", "ProfileX", "Other\\A"})
        ini.WriteString(QString::fromLatin1(s), QStringLiteral("K"), QStringLiteral("1"));
    TStringList l;
    ini.ReadSections(QStringLiteral("Profile"), l);
    EXPECT_EQ(l.ToQStringList(), (QStringList{QStringLiteral("Profile\\A"), QStringLiteral("profile\\B\\C")}));
}

// The path runs through a regular file, so no directory can exist for it. Commit raises
// EInOutError and keeps Changed set; destruction then fails silently and leaves the blocking file
// as it was.
TEST(TavIni, FailedWriteRaisesOnCommitAndIsQuietOnFree)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("datei"));
    writeBytes(blocker, "kein Ordner");
    const QString path = blocker + QStringLiteral("/x.ini");
    auto ini = std::make_unique<TTavIni>(path, sifUnicode);
    ini->WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_THROW(ini->Commit(), EInOutError);
    EXPECT_TRUE(ini->Changed());
    EXPECT_NO_THROW(ini.reset());
    EXPECT_EQ(readBytes(blocker), QByteArray("kein Ordner"));
}

TEST(TavIni, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.ini"));
    {
        TTavIni ini(path, sifUnicode);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("alt"));
    }
    const QByteArray old = readBytes(path);
    ASSERT_FALSE(old.isEmpty());

    // A file size limit makes every write of a larger file fail half way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes writes beyond the limit fail with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The limit equals the old file's size, so the longer rewrite with 5000 characters must fail
    // part way.
    small.rlim_cur = rlim_t(old.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    ErrorCatcher errors;
    bool raised = false;
    {
        TTavIni ini(path, sifUnicode);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QString(5000, u'n'));
        try {
            ini.Commit();
        } catch (const EInOutError &) {
            raised = true;
        }
        ini.UpdateFile();  // the guarded form reports instead
    }
    // Limit and handler are restored before the next ASSERT, so an early return cannot leave them
    // in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    // Exactly one message: the destructor, which runs while the catcher is still installed, adds
    // no second report.
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].startsWith(QStringLiteral("Fehler beim Speichern der Konfigurationdatei:\r\n")));
    EXPECT_EQ(readBytes(path), old);
    // No temporary or partial file is left next to the kept original.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("alt.ini")});
}

// SetStrings loads text without setting Changed and trims the blanks around "=". SaveToStream
// writes Windows-1252 without a mark here despite sifUnicode, and the case-blind lookup does not
// equate ß with "SS".
TEST(TavIni, StreamsAndStrings)
{
    TTavIni ini(QString(), sifUnicode);
    ini.SetStrings(QStringLiteral("[S]\r\nGröße = 1\r\n"));
    EXPECT_FALSE(ini.Changed());
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    ini.SaveToStream(buf);
    EXPECT_EQ(buf.data(), QByteArray("[S]\r\nGr\xF6\xDF" "e=1\r\n\r\n"));
    TTavIni other(QString(), sifUnicode);
    buf.seek(0);
    other.LoadFromStream(buf);
    EXPECT_EQ(other.ReadInteger(QStringLiteral("s"), QStringLiteral("GRÖSSE"), 0), 0);  // ß has no capital
    EXPECT_EQ(other.ReadInteger(QStringLiteral("s"), QStringLiteral("GRÖßE"), 0), 1);
}
