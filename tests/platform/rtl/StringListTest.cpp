/*
 * Exercises TStringList and THashedStringList. It covers case-insensitive lookup, name=value
 * access, splitting and joining of text and comma text, ownership of attached objects, sorted
 * lists with duplicate handling, and loading files whose encoding follows their byte-order mark.
 * Counted tracks live attached objects through a shared counter, so the ownership test sees
 * exactly which deletions the list performs.
 */
#include "platform/rtl/Classes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The counter goes up on construction and down on destruction, so it equals the number of live
// instances; it must outlive all of them.
struct Counted : TObject {
    explicit Counted(int &c) : count(c) { ++count; }
    ~Counted() override { --count; }
    int &count;
};

TEST(StringList, IndexOfIgnoresCaseByDefault)
{
    TStringList l;
    l.Add(QStringLiteral("Straße"));
    l.Add(QStringLiteral("Äpfel"));
    // Case folding maps one character to one, so ß matches itself in either case but never the
    // two-letter SS.
    EXPECT_EQ(l.IndexOf(QStringLiteral("STRAßE")), 0);
    EXPECT_EQ(l.IndexOf(QStringLiteral("äPFEL")), 1);
    EXPECT_EQ(l.IndexOf(QStringLiteral("STRASSE")), -1);  // no multi-letter folding
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf(QStringLiteral("äPFEL")), -1);
}

TEST(StringList, NamesAndValuesFirstMatchWins)
{
    TStringList l;
    // The name B appears twice in different case; lookup ignores case, so the first of them, at
    // index 1, wins.
    l.SetText(QStringLiteral("a=1\r\nB=2\r\nb=3\r\nnoequals\r\nc="));
    EXPECT_EQ(l.Values(QStringLiteral("b")), QStringLiteral("2"));
    // An entry without '=' has no name and is never found by name.
    EXPECT_EQ(l.IndexOfName(QStringLiteral("noequals")), -1);
    // An entry ending in '=' has a name and an empty value.
    EXPECT_EQ(l.Names(4), QStringLiteral("c"));
    EXPECT_EQ(l.ValueFromIndex(4), QString());
    // Only the first '=' separates name from value, so the new value keeps its own '='.
    l.SetValues(QStringLiteral("B"), QStringLiteral("x=y"));
    EXPECT_EQ(l.Strings(1), QStringLiteral("B=x=y"));
    EXPECT_EQ(l.ValueFromIndex(1), QStringLiteral("x=y"));
    l.SetValues(QStringLiteral("b"), QString());  // empty value deletes the first match
    // Once B=x=y is removed, the next case-insensitive match for b is b=3.
    EXPECT_EQ(l.Values(QStringLiteral("b")), QStringLiteral("3"));
}

TEST(StringList, TextEndsEveryLineAndSplitsAtAnyBreak)
{
    // A final break adds no empty entry, a doubled break adds exactly one, and LF followed by CR
    // counts as two breaks.
    const struct {
        QString in;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {QStringLiteral("a")}},
        {QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {QStringLiteral("a\rb\nc\r\nd"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QStringLiteral("a\r\n\r\n"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("\n"), {QString()}},
        {QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
    };
    for (const auto &c : cases) {
        TStringList l;
        l.SetText(c.in);
        EXPECT_EQ(l.ToQStringList(), c.lines) << c.in.toStdString();
    }
    TStringList l;
    l.Add(QStringLiteral("x"));
    l.Add(QString());
    // Text ends every entry with CRLF, the last and the empty one included; read back, it gives
    // the same two entries.
    EXPECT_EQ(l.Text(), QStringLiteral("x\r\n\r\n"));
}

TEST(StringList, CommaTextQuotesAndSplits)
{
    // Items with a blank, comma, quote or tab are quoted, with quotes doubled. A sole empty item
    // is written as two quotes, while an empty item among others is left bare between commas.
    const struct {
        QStringList items;
        QString text;
    } cases[] = {
        {{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d,e"), QStringLiteral("say \"hi\"")},
         QStringLiteral("a,\"b c\",\"d,e\",\"say \"\"hi\"\"\"")},
        {{QString()}, QStringLiteral("\"\"")},
        {{QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("a,,b")},
        {{QStringLiteral("tab\there")}, QStringLiteral("\"tab\there\"")},
    };
    for (const auto &c : cases) {
        TStringList l;
        l.AddStrings(c.items);
        EXPECT_EQ(l.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(back.ToQStringList(), c.items) << c.text.toStdString();
    }
    // Reading splits at blanks outside quotes too, and a trailing comma adds an empty entry.
    TStringList l;
    l.SetCommaText(QStringLiteral("  one two,\"three four\" ,five,"));
    EXPECT_EQ(l.ToQStringList(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three four"),
                                              QStringLiteral("five"), QString()}));
    // The text ends at a NUL (this used to loop for ever adding empty entries).
    l.SetCommaText(QStringLiteral("a,b") + QChar(0) + QStringLiteral("c,d"));
    EXPECT_EQ(l.ToQStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(StringList, OwnedObjectsAreFreedSharedAreNot)
{
    int alive = 0;
    {
        // The true argument makes this list own its objects and delete them on removal or
        // destruction.
        TStringList owner(true);
        owner.AddObject(QStringLiteral("a"), new Counted(alive));
        owner.AddObject(QStringLiteral("b"), new Counted(alive));
        {
            TStringList view;
            view.Assign(owner);  // shares, never owns
            EXPECT_EQ(view.Objects(1), owner.Objects(1));
        }
        // Destroying the sharing list left both objects alive.
        EXPECT_EQ(alive, 2);
        owner.Delete(0);
        EXPECT_EQ(alive, 1);
        // Replacing an owned object deletes the old one and keeps the new one, so the count goes 1
        // → 2 → 1.
        owner.SetObjects(0, new Counted(alive));
        EXPECT_EQ(alive, 1);
    }
    // Leaving the scope destroys the owner, which deletes its last object.
    EXPECT_EQ(alive, 0);
}

TEST(StringList, SortedListFindsAndRefusesDuplicates)
{
    TStringList l;
    // With sorting on, Add inserts in case-insensitive order and drops a string that equals an
    // existing one ignoring case, so Alpha stays and ALPHA is dropped.
    l.SetSorted(true);
    for (const char *s : {"delta", "Alpha", "charlie", "bravo", "ALPHA"})
        l.Add(QString::fromLatin1(s));
    EXPECT_EQ(l.ToQStringList(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("charlie"), QStringLiteral("delta")}));
    EXPECT_EQ(l.IndexOf(QStringLiteral("CHARLIE")), 2);
    // Under dupError a duplicate Add throws. Inserting at a chosen position is refused on a sorted
    // list, and so is reading index 4 of four entries.
    l.SetDuplicates(dupError);
    EXPECT_THROW(l.Add(QStringLiteral("Bravo")), EStringListError);
    EXPECT_THROW(l.Insert(0, QStringLiteral("x")), EStringListError);
    EXPECT_THROW(l.Strings(4), EStringListError);
}

TEST(StringList, HashedListAgreesWithPlainList)
{
    // IndexOf matches whole entries ignoring case. After Delete(0) shifts the entries, IndexOfName
    // must find the remaining KEY at its new index.
    THashedStringList h;
    h.SetText(QStringLiteral("Key=1\r\nother=2\r\nKEY=3"));
    EXPECT_EQ(h.IndexOf(QStringLiteral("OTHER=2")), 1);
    EXPECT_EQ(h.IndexOfName(QStringLiteral("key")), 0);
    h.Delete(0);
    EXPECT_EQ(h.IndexOfName(QStringLiteral("key")), 1);
}

} // namespace

namespace {

// With a mark, the mark chooses the encoding. Without one, valid UTF-8 is read as UTF-8 and
// anything else as ANSI, as the last two cases show.
TEST(StringList, LoadFromFileFollowsTheByteOrderMark)
{
    QTemporaryDir dir;
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {QByteArray("\xFF\xFE" "G\0\xF6\0\r\0\n\0x\0", 12), {QStringLiteral("Gö"), QStringLiteral("x")}},
        {QByteArray("\xFE\xFF" "\0G\0\xF6\0\r\0\n\0x", 12), {QStringLiteral("Gö"), QStringLiteral("x")}},
        {QByteArray("\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e"), {QStringLiteral("Größe")}},
        {QByteArray("Gr\xC3\xB6\xC3\x9F" "e\n"), {QStringLiteral("Größe")}},
        {QByteArray("Gr\xF6\xDF" "e\r\n\x80"), {QStringLiteral("Größe"), QStringLiteral("€")}},
    };
    // Each case gets its own file, numbered from 1, and that number also labels a failing case.
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::number(++n));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TStringList l;
        l.LoadFromFile(path);
        EXPECT_EQ(l.ToQStringList(), c.lines) << n;
    }
}

} // namespace
