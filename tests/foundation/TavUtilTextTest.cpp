/*
 * Checks the text helpers: counted and case-insensitive replacing, escaping for CSV, HTML and RTF,
 * prefix and suffix handling, searches with 1-based positions where 0 means not found, padding and
 * joining, line cleaning, and string-list utilities. In the cases shown, case-insensitive matching
 * folds character by character, so ß does not match SS. One test writes CSV with StrToCSV and
 * reads it back with Python's csv module, skipping itself when python3 can't start.
 */
#include "foundation/TavUtilText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable QString values in failure messages.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The source literals are UTF-8; reading them through fromUtf8 keeps umlauts and emoji intact.
QString U(const char *utf8) { return QString::fromUtf8(utf8); }

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// ---------------------------------------------------------------- replacing

TEST(TavUtilText, MyReplaceCases)
{
    struct Case {
        const char *source, *oldP, *newP;
        int number;
        bool ignoreCase;
        int startPos;
        const char *expected;
    };
    // A number of 0 replaces every match, and a positive number caps the count. startPos is
    // 1-based, so "abab" from 2 with one replacement gives "abx". Matches never overlap and the
    // scan continues after the inserted text, so a replacement that contains the pattern does not
    // loop.
    const Case cases[] = {
        {"aaa", "aa", "b", 0, false, 1, "ba"},                 // non-overlapping, left to right
        {"aaaa", "aa", "b", 0, false, 1, "bb"},
        {"abab", "ab", "x", 1, false, 2, "abx"},               // count and start position
        {"abab", "ab", "x", 1, false, 1, "xab"},
        {"xabcx", "ABC", "-", 0, true, 1, "x-x"},              // outside the match the case stays
        {"xabcx", "ABC", "-", 0, false, 1, "xabcx"},
        {"Maße: STRASSE straße", "straße", "X", 0, true, 1, "Maße: STRASSE X"},  // ß is not SS
        {"Maße: STRASSE straße", "STRASSE", "Y", 0, true, 1, "Maße: Y straße"},
        {"ÄäÖ", "ä", "ae", 0, true, 1, "aeaeÖ"},
        {"abc", "abc", "abc", 0, false, 1, "abc"},
        {"", "a", "b", 0, false, 1, ""},
        {"abc", "", "b", 0, false, 1, "abc"},
        {"abc", "c", "", 0, false, 1, "ab"},
        {"abcabc", "bc", "XYZW", 0, false, 1, "aXYZWaXYZW"},
        {"ab", "abc", "x", 0, false, 1, "ab"},                 // pattern longer than the text
        {"abab", "ab", "x", 0, false, 5, "abab"},              // start beyond the text
        {"😀a😀", "😀", "[s]", 0, false, 1, "[s]a[s]"},
    };
    for (const Case &c : cases) {
        const TMyReplaceType way = c.ignoreCase ? TMyReplaceType(rtIgnoreCase) : TMyReplaceType();
        EXPECT_EQ(MyReplace(U(c.source), U(c.oldP), U(c.newP), c.number, way, c.startPos), U(c.expected))
            << c.source << " / " << c.oldP;
    }
}

TEST(TavUtilText, ReplaceMultiFirstPatternWinsAndCase)
{
    // At each position the patterns are tried in array order, and the first match wins even when a
    // later one is longer. Passing true matches case exactly.
    EXPECT_EQ(ReplaceMulti("ab", {"a", "ab"}, {"1", "2"}, true), "1b");
    EXPECT_EQ(ReplaceMulti("ab", {"ab", "a"}, {"2", "1"}, true), "2");
    EXPECT_EQ(ReplaceMulti("aAbB", {"a", "b"}, {"1", "2"}, true), "1A2B");
    EXPECT_EQ(ReplaceMulti("aAbB", {"a", "b"}, {"1", "2"}, false), "1122");
    EXPECT_EQ(ReplaceMulti("abc", {"", "b"}, {"X", "Y"}, true), "aYc");       // empty pattern never matches
    EXPECT_EQ(ReplaceMulti("abc", {"a", "b"}, {"X"}, true), "abc");           // arrays differ in length
    // Inserted text is not scanned again, so "&amp;" keeps its single "&".
    EXPECT_EQ(ReplaceMulti("a<b>&", {"&", "<", ">"}, {"&amp;", "&lt;", "&gt;"}, true), "a&lt;b&gt;&amp;");
}

TEST(TavUtilText, ReplaceEscapeDouble)
{
    struct Case {
        const char *s, *expected;
    };
    // A doubled escape character becomes one literal character, and a single one becomes the
    // replacement: "%%%" reads as "%%" then "%", giving "%<>".
    const Case cases[] = {
        {"a%b", "a<>b"}, {"a%%b", "a%b"}, {"%%%", "%<>"}, {"%", "<>"}, {"", ""}, {"abc", "abc"}, {"%%%%", "%%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceEscapeDouble(U(c.s), u'%', "<>"), U(c.expected)) << c.s;
}

// ---------------------------------------------------------------- escaping

TEST(TavUtilText, StrToCSVEdgeCases)
{
    struct Case {
        const char *s, *sepField, *sepText;
        bool lineBreaks;
        const char *expected;
    };
    // Each field gets the field separator appended. A field is wrapped in the delimiter when it
    // holds the delimiter, the separator or a line break, and the delimiter is doubled inside:
    // "xXx" with delimiter "x" doubles both x's and keeps X. With lineBreaks set, CRLF becomes the
    // two characters \n and backslashes are doubled, without quoting.
    const Case cases[] = {
        {"abc", ";", "\"", false, "abc;"},
        {"", ";", "\"", false, ";"},
        {"a\"b", ";", "\"", false, "\"a\"\"b\";"},
        {"a;b", ";", "\"", false, "\"a;b\";"},
        {"a\r\nb", ";", "\"", false, "\"a\r\nb\";"},
        {"a\"b;c", ";", "", false, "a\"b;c;"},           // without a delimiter nothing changes
        {"a\\b\r\nc", ";", "\"", true, "a\\\\b\\nc;"},     // line breaks become \n, backslashes doubled
        {"xXx", ";", "x", false, "xxxXxxx;"},            // the delimiter is matched exactly
        {"a\tb", "\t", "'", false, "'a\tb'\t"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StrToCSV(U(c.s), U(c.sepField), U(c.sepText), c.lineBreaks), U(c.expected)) << c.s;
}

// Fields written with StrToCSV must read back exactly with a real CSV reader.
TEST(TavUtilText, StrToCSVReadsBackWithPython)
{
    const QStringList fields = {"plain", "", "with;semicolon", "with,comma", "quote\"inside", "\"\"",
                                "line\r\nbreak", "lf\nonly", "tab\there", U("Umlaute äöü € 😀"), " blank ", "end;"};
    struct Sep {
        const char *field, *text, *pyDelimiter;
    };
    // The third member is the delimiter as it must appear inside the Python source, hence "\\t"
    // for the tab.
    const Sep seps[] = {{";", "\"", ";"}, {",", "\"", ","}, {"\t", "\"", "\\t"}};

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Sep &sep : seps) {
        // Two rows: all fields, then the fields reversed.
        QString text;
        // The second row reverses the fields, so each field is read both at the start and at the
        // end of a line.
        for (int row = 0; row < 2; ++row) {
            QString line;
            for (int i = 0; i < fields.size(); ++i)
                line += StrToCSV(fields[row == 0 ? i : fields.size() - 1 - i], U(sep.field), U(sep.text), false);
            line.chop(QString(U(sep.field)).size());  // the writer drops the last separator
            text += line + "\r\n";
        }
        const QString path = dir.filePath("t.csv");
        writeFile(path, text.toUtf8());

        QProcess py;
        // With strict=True, Python's reader raises on malformed quoting, which fails the exit-code
        // check.
        py.start("python3", {"-c",
                             QStringLiteral("import csv,json,sys\n"
                                            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                            "    rows = list(csv.reader(f, delimiter='%1', quotechar='\"', strict=True))\n"
                                            "sys.stdout.write(json.dumps(rows))\n")
                                 .arg(U(sep.pyDelimiter)),
                             path});
        if (!py.waitForStarted(10000))
            GTEST_SKIP() << "python3 is not available";
        ASSERT_TRUE(py.waitForFinished(30000));
        ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();
        const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
        ASSERT_EQ(rows.size(), 2) << sep.field;
        for (int row = 0; row < 2; ++row) {
            const QJsonArray r = rows[row].toArray();
            ASSERT_EQ(r.size(), fields.size()) << sep.field;
            for (int i = 0; i < fields.size(); ++i)
                EXPECT_EQ(r[i].toString(), fields[row == 0 ? i : fields.size() - 1 - i]) << sep.field << " " << i;
        }
    }
}

TEST(TavUtilText, ToHTMLMin)
{
    const QString s = U("<a href=\"x\">&</a> é € 😀");
    // "<", ">", "&" and '"' become named entities. Characters beyond Latin-1 become decimal
    // references, and the emoji becomes one reference for its whole surrogate pair. é is kept
    // here.
    EXPECT_EQ(ToHTMLMin(s, false), U("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt; é &#8364; &#128512;"));
    EXPECT_EQ(ToHTMLMin(s, true, false, true),
              U("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt; &#233; &#8364; &#128512;"));
    // With the last flag false, the markup characters stay as they are.
    EXPECT_EQ(ToHTMLMin(s, false, false, false), U("<a href=\"x\">&</a> é &#8364; &#128512;"));
    // The true flag turns CRLF into <br>; a lone LF stays.
    EXPECT_EQ(ToHTMLMin("a\r\nb\nc", true), "a<br>b\nc");
    EXPECT_EQ(ToHTMLMin("a\r\nb", false), "a\r\nb");
    // A lone surrogate has no character to refer to.
    EXPECT_EQ(ToHTMLMin(QString(QChar(0xD83D)) + "x", false), "&#65533;x");
}

TEST(TavUtilText, HtmlEntityToChar)
{
    struct Case {
        const char *s, *expected;
    };
    // Decimal and hex references decode, with x or X; named ones stay. When the collected text is
    // not a valid number, such as "12a" or a value too large, "&#" and ";" are dropped and the
    // text remains. An unterminated reference stays as written.
    const Case cases[] = {
        {"A&#66;C", "ABC"},
        {"&#x41;&#X42;&#x6a;", "ABj"},
        {"&#8364;", "€"},
        {"&#128512;", "😀"},
        {"&amp;", "&amp;"},         // named entities stay
        {"a&b", "a&b"},
        {"&#12a;", "12a"},          // not a number: the collected text alone
        {"&#0000000065;&#x00000000041;", "AA"},  // leading zeros
        {"&#;x", "x"},
        {"end&", "end&"},
        {"end&#12", "end&#12"},
        {"&#99999999999;", "99999999999"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HtmlEntityToChar(U(c.s)), U(c.expected)) << c.s;
}

TEST(TavUtilText, ToRTF)
{
    EXPECT_EQ(ToRTF(U("{a}\\ ä €")), "\\{a\\}\\\\ \\u228? \\u8364?");
    EXPECT_EQ(ToRTF(QString(QChar(40000))), "\\u-25536?");
    EXPECT_EQ(ToRTF(QString(QChar(0x8000))), "\\u-32768?");
    EXPECT_EQ(ToRTF(QString(QChar(0x7FFF))), "\\u32767?");
    EXPECT_EQ(ToRTF(QString(QChar(0xFFFF))), "\\u-1?");
    // The emoji is two UTF-16 units, each written on its own: 0xD83D = 55357 gives -10179, and
    // 0xDE00 = 56832 gives -8704.
    EXPECT_EQ(ToRTF(U("😀")), "\\u-10179?\\u-8704?");
    // Only CRLF becomes "\par "; a lone CR or LF stays.
    EXPECT_EQ(ToRTF("a\r\nb\rc\nd"), "a\\par b\rc\nd");
    // The low byte is red: 0x99 = 153; then come 0x66 = 102 for green and 0x33 = 51 for blue.
    EXPECT_EQ(ToRTF(TColor(0x00336699)), "\\red153\\green102\\blue51;");
    EXPECT_EQ(ToRTF(TColor(0)), "\\red0\\green0\\blue0;");
}

TEST(TavUtilText, LeadingSpacesToHTML)
{
    // Leading spaces become &nbsp; only when text follows them.
    EXPECT_EQ(LeadingSpacesToHTML("  a b"), "&nbsp;&nbsp;a b");
    EXPECT_EQ(LeadingSpacesToHTML("a  "), "a  ");
    EXPECT_EQ(LeadingSpacesToHTML("   "), "   ");
    EXPECT_EQ(LeadingSpacesToHTML(""), "");
}

TEST(TavUtilText, ExtractHTMLTitle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QByteArray content;
        const char *expected;
    };
    // The title tag is found regardless of case. Each line break inside it becomes one space, so
    // "Erste\r\n  zweite \r\nletzte" keeps its inner blanks. Bytes that are not valid UTF-8 are
    // read as Windows-1252, and a title without a closing tag runs to the end of the file.
    const Case cases[] = {
        {"<html><head><title>Hallo Welt</title></head>", "Hallo Welt"},
        {"<html>\r\n<TITLE>Erste\r\n  zweite \r\nletzte</title>\r\n", "Erste   zweite  letzte"},
        {"<html><body>no title</body></html>", ""},
        {"<title>Gr\xC3\xBC\xC3\x9F" "e</title>", "Grüße"},           // UTF-8
        {"<title>Gr\xFC\xDF" "e \x80</title>", "Grüße €"},              // not UTF-8: Windows-1252
        {"<title> offen\nohne Ende", " offen ohne Ende"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString("t%1.html").arg(n++));
        writeFile(path, c.content);
        EXPECT_EQ(ExtractHTMLTitle(path), U(c.expected)) << c.content.constData();
    }
    EXPECT_EQ(ExtractHTMLTitle(dir.filePath("missing.html")), "");
}

// ---------------------------------------------------------------- prefix, suffix, search

TEST(TavUtilText, PrefixSuffix)
{
    // These prefix and suffix checks ignore case, umlauts and ß included, and an empty prefix
    // matches.
    EXPECT_TRUE(BeginsWith(U("Äpfel"), U("äp")));
    EXPECT_FALSE(BeginsWith("ab", "abc"));
    EXPECT_TRUE(BeginsWith("ab", ""));
    EXPECT_TRUE(EndsWith(U("STRAßE"), U("ße")));
    EXPECT_FALSE(EndsWith("b", "ab"));
    EXPECT_TRUE(EndsWith("abc", u'C'));
    EXPECT_FALSE(EndsWith("", u'C'));

    // The suffix comes first. A QChar suffix leaves empty text empty, while a QString suffix is
    // appended even to empty text.
    EXPECT_EQ(MustEndsWith(QChar(u'\\'), ""), "");
    EXPECT_EQ(MustEndsWith(QString("\\"), ""), "\\");
    EXPECT_EQ(MustEndsWith(QChar(u'/'), "a"), "a/");
    EXPECT_EQ(MustEndsWith(QChar(u'/'), "a/"), "a/");
    EXPECT_EQ(MustEndsWith(QString(".TXT"), "a.txt"), "a.txt");
    EXPECT_EQ(MustBeginsWith(u'.', "txt"), ".txt");
    EXPECT_EQ(MustBeginsWith(u'.', ""), "");

    QString s = "file.TXT";
    // Matching ignores case and changes s in place; the F forms return the result instead.
    DeleteEndsWith(s, ".txt");
    EXPECT_EQ(s, "file");
    EXPECT_EQ(DeleteEndsWithF("ab", "xab"), "ab");
    EXPECT_EQ(DeleteBeginsWithF("www.x", "WWW."), "x");
    s = "abc";
    EXPECT_FALSE(DeleteBeginsWith(s, "b"));
    // Position 2 (1-based) holds "b", which equals "B" when case is ignored, so it is deleted.
    EXPECT_TRUE(DeleteIfEqual(s, 2, "B"));
    EXPECT_EQ(s, "ac");
    s = "ab";
    // DelLast compares case exactly, so 'B' leaves "ab" alone.
    DelLast(u'B', s);
    EXPECT_EQ(s, "ab");
    DelLast(u'b', s);
    EXPECT_EQ(s, "a");

    // The prefix must match case exactly and end at a "/" or at the end of the text.
    EXPECT_TRUE(BeginsWithDir("/data/sub", "/data"));
    EXPECT_TRUE(BeginsWithDir("/data/", "/data"));
    EXPECT_FALSE(BeginsWithDir("/database", "/data"));
    EXPECT_FALSE(BeginsWithDir("/Data/sub", "/data"));  // folders compare exactly
}

TEST(TavUtilText, Searches)
{
    struct Case {
        const char *name;
        int actual, expected;
    };
    const QString s = U("aXbxcß");
    // PosNC and PosLLs ignore case, while IScan and PosLR match it. PosLR with a start returns the
    // offset from that start: x at 4, seen from 3, gives 2. PosRR counts from the right end: x at
    // 4 of 6 gives 3. PosChrNr finds the n-th occurrence, and its start form treats 0 like 1.
    const Case cases[] = {
        {"PosNC", PosNC("XB", s), 2},
        {"PosNC ß", PosNC(U("ß"), U("STRASSE straße")), 13},
        {"PosLLs", PosLLs("x", s, 3), 4},
        {"PosLLs from 1", PosLLs("x", s, 1), 2},
        {"PosLLs empty", PosLLs("", s, 1), 0},
        {"PosLLs beyond", PosLLs("a", s, 7), 0},
        {"IScan exact", IScan(u'x', s, 1), 4},
        {"PosLR", PosLR(u'x', s), 4},
        {"PosLR from", PosLR(u'x', s, 3), 2},
        {"PosLR beyond", PosLR(u'x', s, 7), 0},
        {"PosLRNr 2", PosLRNr(u'X', s, 2), 2},
        {"PosLRNr 3", PosLRNr(u'X', s, 3), 0},
        {"PosRR", PosRR(u'x', s), 3},
        {"PosRR none", PosRR(u'q', s), 0},
        {"PosChars", PosChars("cb", s), 3},
        {"PosChrNr", PosChrNr(2, u'a', "xaxa"), 4},
        {"PosChrNr start", PosChrNr(3, 1, u'a', "xaxa"), 4},
        {"PosChrNr start 0", PosChrNr(0, 1, u'a', "xaxa"), 2},
        {"PosChrNr too few", PosChrNr(3, u'a', "xaxa"), 0},
        {"PosChrNr n 0", PosChrNr(0, u'a', "xaxa"), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    // Position 0 and positions beyond the end match nothing.
    EXPECT_TRUE(PosEqual(s, 2, u'x'));
    EXPECT_FALSE(PosEqual(s, 7, u'x'));
    EXPECT_FALSE(PosEqual(s, 0, u'a'));
    EXPECT_TRUE(ContainsNC(U("Größe"), U("GRÖ")));
}

// ---------------------------------------------------------------- building and cleaning

TEST(TavUtilText, ConcatUniqueBegin)
{
    struct Case {
        const char *make, *model, *expected;
    };
    // When the model starts with the make, the model alone is used. Otherwise the shared leading
    // part is cut from the model: "AB" and "AC-1" give "AB C-1". When the model is a prefix of the
    // make, the make alone is used.
    const Case cases[] = {
        {"Canon", "Canon EOS 5D", "Canon EOS 5D"},
        {"NIKON CORPORATION", "NIKON D70", "NIKON CORPORATION D70"},
        {"Canon", "EOS", "Canon EOS"},
        {"AB", "AC-1", "AB C-1"},
        {"Canon EOS", "Canon", "Canon EOS"},
        {"", "EOS", "EOS"},
        {"Canon", "", "Canon"},
        {"OLYMPUS IMAGING CORP.", "E-M5", "OLYMPUS IMAGING CORP. E-M5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConcatUniqueBegin(" ", c.make, c.model, 1), c.expected) << c.make << " / " << c.model;
}

TEST(TavUtilText, PaddingAndBuilding)
{
    // Empty parts are skipped together with their separator.
    EXPECT_EQ(ConcatSeparator(", ", "a", ""), "a");
    EXPECT_EQ(ConcatSeparator(", ", "a", "", "c"), "a, c");
    EXPECT_EQ(StrSpace("ab", 5, u'.', true), "ab...");
    EXPECT_EQ(StrSpace("ab", 5, u'.', false), "...ab");
    EXPECT_EQ(StrSpace("abcdef", 3, u'.', false), "abcdef");
    // Centering puts the smaller half of the fill on the left: 5 stars around "ab" in 7 split as 2
    // and 3. Text longer than the width comes back uncut.
    EXPECT_EQ(StrDefLenFunc("ab", 7, u'*', taCenter), "**ab***");
    EXPECT_EQ(StrDefLenFunc("ab", 4, u'*', taRightJustify), "**ab");
    EXPECT_EQ(StrDefLenFunc("ab", 4, u'*', taLeftJustify), "ab**");
    EXPECT_EQ(StrDefLenFunc("abcde", 4, u'*', taCenter), "abcde");
    EXPECT_EQ(RepeatStr("ab", 3), "ababab");
    EXPECT_EQ(RepeatStr("ab", -1), "");
    EXPECT_EQ(DoubleChar("a\\b\\", u'\\'), "a\\\\b\\\\");
    // A length of zero or an empty character set gives empty text; otherwise only characters from
    // the set are drawn.
    EXPECT_EQ(RandomStr(0), "");
    EXPECT_EQ(RandomStr(5, ""), "");
    const QString r = RandomStr(50, "xy");
    EXPECT_EQ(r.size(), 50);
    EXPECT_EQ(r.count(u'x') + r.count(u'y'), 50);
}

TEST(TavUtilText, CleaningAndSplitting)
{
    // Runs of blanks collapse to one and the ends are trimmed; DelBlanks drops every space.
    EXPECT_EQ(DelMultiBlank("  a   b  "), "a b");
    EXPECT_EQ(DelMultiBlank("    "), "");
    EXPECT_EQ(DelBlanks("a b c "), "abc");
    EXPECT_EQ(DelBlanks("   "), "");

    QString key, value;
    // The split is at the first separator only. Without a separator the result is false, the whole
    // text goes to key, and value is cleared.
    EXPECT_TRUE(SplitKeyValue("a=b=c", key, value, "="));
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, "b=c");
    EXPECT_FALSE(SplitKeyValue("abc", key, value, "="));
    EXPECT_EQ(key, "abc");
    EXPECT_EQ(value, "");

    struct Case {
        const char *s, *sep;
        bool trim, delBlank;
        const char *expected;
    };
    // Lines join with the separator, and a line already ending in it, even without its trailing
    // blank, does not get it twice. trim trims each line, and delBlank drops empty lines.
    const Case cases[] = {
        {"a\r\nb\nc", ", ", false, false, "a, b, c"},
        {"a,\r\nb, \r\nc", ", ", false, false, "a, b, c"},
        {" a \r\n\r\n b ", "; ", true, true, "a; b"},
        {" a \r\n\r\n b ", "; ", true, false, "a; ; b"},
        {"a\r\nb\r\n", ", ", false, true, "a, b, "},  // a skipped empty last line leaves the separator
        {"", ", ", false, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToOneLine(c.s, c.sep, c.trim, c.delBlank), c.expected) << c.s;
}

// ---------------------------------------------------------------- string lists

TEST(TavUtilText, StringLists)
{
    TStringList l;
    // Loading replaces the list. An empty item in the middle is kept, but none is added after the
    // final separator.
    SL_LoadStr(&l, "a;;b;", u';');
    EXPECT_EQ(l.ToQStringList(), QStringList({"a", "", "b"}));
    SL_LoadStr(&l, "", u';');
    EXPECT_EQ(l.Count(), 0);
    SL_LoadStr(&l, "x;x", u';');
    EXPECT_EQ(l.ToQStringList(), QStringList({"x", "x"}));
    // Only items not yet present are added, ignoring case; existing duplicates stay.
    SL_LoadStrUnique(&l, "X;y", u';');
    EXPECT_EQ(l.ToQStringList(), QStringList({"x", "x", "y"}));
    SL_LoadStr(nullptr, "a", u';');

    EXPECT_EQ(SL_Implode(&l, "|"), "x|x|y");
    // Returns -1 when the text is already there, ignoring case; otherwise it returns the new
    // index.
    EXPECT_EQ(SL_AddUnique(&l, "Y"), -1);
    EXPECT_EQ(SL_AddUnique(&l, "z"), 3);

    TStringList del;
    del.Add("X");
    // Every entry that equals any entry of del, ignoring case, is removed, here both "x". The
    // result says whether anything was removed.
    EXPECT_TRUE(SL_Delete(&l, &del));
    EXPECT_EQ(l.ToQStringList(), QStringList({"y", "z"}));
    EXPECT_FALSE(SL_Delete(&l, &del));

    TStringList prefixes;
    prefixes.AddStrings(QStringList{"/tmp", "", "/home"});
    // Prefixes compare without case, and the first matching index is returned.
    EXPECT_EQ(SL_IndexOfBeginsWith("/TMP/x", &prefixes), 0);
    EXPECT_EQ(SL_IndexOfBeginsWith("/home/x", &prefixes), 1);  // an empty entry matches every text

    EXPECT_EQ(ArrayIndexOf({"a", U("Äb")}, U("äB")), 1);
    EXPECT_EQ(ArrayIndexOf({"a"}, "b"), -1);

    TStringList u;
    u.AddStrings(QStringList{"Name", "", "name", "", "NAME", "x"});
    // With true, later copies of "Name" in any case get the separator and a running number from 2,
    // and empty entries stay. With false, a second empty entry is numbered too.
    MakeUnique(&u, true, "_");
    EXPECT_EQ(u.ToQStringList(), QStringList({"Name", "", "name_2", "", "NAME_3", "x"}));
    TStringList u2;
    u2.AddStrings(QStringList{"", ""});
    MakeUnique(&u2, false, "_");
    EXPECT_EQ(u2.ToQStringList(), QStringList({"", "_2"}));

    // Items containing a space or a quote are quoted, with the quote doubled, and the final CRLF
    // adds no empty item. CommaTextToCRLFText reads this form back.
    EXPECT_EQ(CRLFTextToCommaText("a b\r\nc\r\nd\"e\r\n"), "\"a b\",c,\"d\"\"e\"");
    EXPECT_EQ(CommaTextToCRLFText("\"a b\",c,\"d\"\"e\""), "a b\r\nc\r\nd\"e");
    EXPECT_EQ(CommaTextToCRLFText(""), "");
}
