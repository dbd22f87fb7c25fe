/*
 * Tests the list classes: boxed values, integer lists with sort tracking, range texts and
 * missing-number searches, boolean lists, and string lists that carry int, bool or string values.
 * Each is checked through its text and INI forms. The tests cover that sorting is tracked and lost
 * on change, and that ranges too large raise EConvertError before filling memory. They also cover
 * that INI saves drop stale keys and that loading skips entries that do not parse. values() and
 * lines() turn lists into standard containers for comparison.
 */
#include "foundation/TavIni.h"
#include "foundation/TavLists.h"
#include "foundation/TavTypes.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> values(const TIntegerList &l)
{
    return l.Values();
}

QStringList lines(const TStringList &l)
{
    return l.ToQStringList();
}

}  // namespace

TEST(TavLists, BoxedValuesAssignOnlyTheirOwnKind)
{
    TString s(QStringLiteral("a"));
    TString t;
    t.Assign(s);
    EXPECT_EQ(t.Value(), QStringLiteral("a"));
    TInteger i(5);
    TInteger j(i);
    EXPECT_EQ(j.Value(), 5);
    TBoolean b(true), c;
    c.Assign(b);
    EXPECT_TRUE(c.Value());
    // Assign copies between boxes of the same kind and raises EConvertError across kinds.
    EXPECT_THROW(s.Assign(i), EConvertError);
    EXPECT_THROW(i.Assign(b), EConvertError);
}

TEST(TavLists, IntegerListNextFreeValue)
{
    TIntegerList l;
    for (int v : {5, 3, 1, 2})
        l.Add(v);
    int next = 0;
    // NextFreeValue raises an exception while the list is not sorted.
    EXPECT_THROW(l.NextFreeValue(0, next), Exception);
    l.SetSorted(true);
    EXPECT_EQ(values(l), (std::vector<int>{1, 2, 3, 5}));
    struct Case {
        int start, expected;
    } cases[] = {{0, 4}, {5, 6}, {-3, -2}, {2, 4}};
    for (const Case &c : cases) {
        ASSERT_TRUE(l.NextFreeValue(c.start, next));
        EXPECT_EQ(next, c.expected) << c.start;
    }
    // No int lies above INT_MAX, so the search fails.
    EXPECT_FALSE(l.NextFreeValue(INT_MAX, next));
    TIntegerList empty;
    empty.Sort();
    ASSERT_TRUE(empty.NextFreeValue(7, next));
    EXPECT_EQ(next, 8);
    l.Add(4);  // any change forgets the order, Delete does not
    EXPECT_FALSE(l.Sorted());
    l.Sort();
    // Removing an element keeps the order, so Sorted stays true.
    l.Delete(0);
    EXPECT_TRUE(l.Sorted());
}

TEST(TavLists, IntegerListTextForms)
{
    TIntegerList l;
    for (int v : {1, 2, 3, 5, 7, 8})
        l.Add(v);
    TStringList out;
    // Runs of consecutive numbers become "first-last (count)", and a lone number stands alone.
    l.GetConnectedNumbers(out);
    EXPECT_EQ(lines(out), (QStringList{QStringLiteral("1-3 (3)"), QStringLiteral("5"), QStringLiteral("7-8 (2)")}));
    EXPECT_EQ(l.ToString(), QStringLiteral("1,2,3,5,7,8"));

    struct Case {
        const char *text;
        bool ignore;
        std::vector<int> expected;
    } cases[] = {
        {"1-3,x,7", false, {1, 2, 3, 0, 7}},
        {"1-3,x,7", true, {1, 2, 3, 7}},
        {"3-1,4", false, {4}},
        {"-5,1,,2,", false, {0, 1, 0, 2}},
        {"1-y, 2", false, {0, 0}},
        {"", false, {}},
    };
    for (const Case &c : cases) {
        // Entries that do not parse become 0, or are dropped when ignore is true. A reversed range
        // gives nothing, a trailing comma adds no entry, and a leading minus or a blank makes an
        // entry unparseable.
        l.FromString(QString::fromLatin1(c.text), 0, c.ignore);
        EXPECT_EQ(values(l), c.expected) << c.text;
    }
}

TEST(TavLists, IntegerListValues)
{
    TIntegerList l;
    // Setting index 5 on an empty list first fills indices 0 to 4 with zeros.
    EXPECT_FALSE(l.SetValueAdd(5, 9));
    EXPECT_EQ(values(l), (std::vector<int>{0, 0, 0, 0, 0, 9}));
    // Incrementing past the end also pads with zeros, so index 7 ends at 1.
    EXPECT_EQ(l.IncValue(7), 1);
    EXPECT_EQ(values(l), (std::vector<int>{0, 0, 0, 0, 0, 9, 0, 1}));
    EXPECT_EQ(l.IndexOf(0, 6), 6);
    int last;
    // The list holds six zeros, the last of them at index 6.
    EXPECT_EQ(l.CountValue(0, last), 6);
    EXPECT_EQ(last, 6);
    EXPECT_THROW(l.GetValue(8), EListError);
    EXPECT_EQ(l.GetValueDef(8, -1), -1);

    // The two-argument constructor fills an inclusive range: a is {1,2} and c is {1,2,3}.
    TIntegerList a(1, 2), b, c(1, 3);
    b.Add(1);
    b.Add(3);
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_TRUE(TIntegerList().Equals(&b) == false);
    TIntegerList e1, e2;
    EXPECT_TRUE(e1.Equals(&e2));
    b.Assign(a);
    EXPECT_TRUE(a.Equals(&b));
    // Assigning from a TBooleanList leaves b unchanged.
    b.Assign(TBooleanList(2, true));  // a foreign source changes nothing
    EXPECT_TRUE(a.Equals(&b));

    TIntegerList missing;
    // With both flags false, the given bounds 0 to 4 are searched, so {1,2} is missing 0, 3 and 4.
    EXPECT_TRUE(b.FindMissingNumbers(0, 4, false, false, missing));
    EXPECT_EQ(values(missing), (std::vector<int>{0, 3, 4}));
    // With both flags true, the bounds come from the list's own smallest and largest values, so
    // {1,2,3} misses nothing.
    EXPECT_FALSE(c.FindMissingNumbers(0, 9, true, true, missing));
    int n;
    EXPECT_TRUE(b.GetFirstMissingNumber(1, 9, false, false, n));
    EXPECT_EQ(n, 3);
}

TEST(TavLists, IntegerListHugeRangesFailCleanly)
{
    // Texts and bounds come from users and files: a range must not fill the memory.
    TIntegerList l;
    // The limit is on the total amount: 100000 numbers pass, while 100001 and two ranges of 60000
    // each are refused.
    l.FromString(QStringLiteral("1-100000"), 0, false);
    EXPECT_EQ(l.Count(), 100000);
    struct Case {
        const char *text;
    } cases[] = {{"1-2000000000"}, {"0-2147483647"}, {"1-100001"}, {"1-60000,1-60000"}};
    for (const Case &c : cases) {
        try {
            l.FromString(QString::fromLatin1(c.text), 0, true);
            ADD_FAILURE() << c.text;
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("zu groß"))) << c.text;
        }
    }
    // A huge bound is fine as long as few numbers are missing.
    TIntegerList big(-2147483647 - 1, -2147483647 - 1 + 99999), missing;
    big.Add(INT_MAX);
    missing.Add(7);
    // From the top of the range up to INT_MAX, about four billion numbers would be missing, so the
    // call is refused and the destination stays as it was.
    EXPECT_THROW(big.FindMissingNumbers(0, 0, true, true, missing), EConvertError);
    EXPECT_EQ(values(missing), std::vector<int>{7});  // untouched on failure
    EXPECT_THROW(TIntegerList().FindMissingNumbers(1, 2000000000, false, false, missing), EConvertError);
    // Only min+100000 is missing, so the huge bounds cost nothing.
    EXPECT_TRUE(big.FindMissingNumbers(-2147483647 - 1, -2147483647 - 1 + 100000, false, false, missing));
    EXPECT_EQ(values(missing), std::vector<int>{-2147483647 - 1 + 100000});
    // The list may also be its own destination.
    TIntegerList self;
    for (int v : {1, 4})
        self.Add(v);
    // Loading the result into the list being searched still works: {1,4} becomes {2,3}.
    EXPECT_TRUE(self.FindMissingNumbers(0, 0, true, true, self));
    EXPECT_EQ(values(self), (std::vector<int>{2, 3}));
}

TEST(TavLists, BooleanList)
{
    TBooleanList l;
    // Index 2 is set to true, and the gap before it is filled with false.
    l.SetValueAlways(2, true, false);
    l.InsertValue(0, false);  // inside the list it appends
    // The text form writes "Ja" or "Nein", each followed by CR LF.
    EXPECT_EQ(l.GetTextStr(), QStringLiteral("Nein\r\nNein\r\nJa\r\nNein\r\n"));
    l.Sort();
    EXPECT_EQ(l.GetTextStr(), QStringLiteral("Nein\r\nNein\r\nNein\r\nJa\r\n"));
    l.SetSize(2, true);
    EXPECT_EQ(l.Count(), 2);

    // An empty file name gives an INI that lives only in memory.
    TTavIni ini(QString(), sifUnicode);
    ini.WriteString(QStringLiteral("B"), QStringLiteral("5"), QStringLiteral("alt"));
    TBooleanList w;
    for (bool v : {true, false, true})
        w.Add(v);
    w.SaveToIni(ini, QStringLiteral("B"));
    // Saving three values removes the stale key "5".
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("B"), QStringLiteral("5")));
    // Lower-case "ja" reads back as true.
    ini.WriteString(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("ja"));
    TBooleanList r;
    r.LoadFromIni(ini, QStringLiteral("B"));
    EXPECT_EQ(r.GetTextStr(), QStringLiteral("Ja\r\nNein\r\nJa\r\n"));
}

TEST(TavLists, StringIntListIniForms)
{
    TTavIni ini(QString(), sifUnicode);
    TStringIntList l;
    l.Add(QStringLiteral("a;b"), 1);
    l.Add(QStringLiteral("c"), -2);
    l.Add(QStringLiteral("d"), 3);
    l.SaveToIni(ini, QStringLiteral("S"), QStringLiteral("P"));
    // Each entry is stored as key;value, and the value follows the last ";", so the key may itself
    // contain ";".
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("P0"), {}), QStringLiteral("a;b;1"));

    // A shorter list saved later leaves nothing of the longer one behind.
    l.Delete(2);
    l.SaveToIni(ini, QStringLiteral("S"), QStringLiteral("P"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("P2"), QStringLiteral("ohne Wert"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("P3"), QStringLiteral("x;y"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("P4"), QStringLiteral("e;4"));
    TStringIntList r;
    // "ohne Wert" has no ";" and "x;y" has no number after its ";", so both are skipped, yet "e;4"
    // after them still loads.
    r.LoadFromIni(ini, QStringLiteral("S"), QStringLiteral("P"));
    EXPECT_EQ(r.GetTextStr(), QStringLiteral("a;b=1\r\nc=-2\r\ne=4\r\n"));

    l.SaveToIniKV(ini, QStringLiteral("KV"));
    ini.WriteString(QStringLiteral("KV"), QStringLiteral("bad"), QStringLiteral("x"));
    // A value that is not a number takes the default passed in, 9.
    r.LoadFromIniKV(ini, QStringLiteral("KV"), 9);
    EXPECT_EQ(r.GetTextStr(), QStringLiteral("a;b=1\r\nc=-2\r\nbad=9\r\n"));
}

TEST(TavLists, StringIntListValuesAndAssign)
{
    TStringIntList l;
    // The largest value of an empty list is INT_MIN.
    EXPECT_EQ(l.MaxValue(), INT_MIN);
    EXPECT_TRUE(l.SetValue(QStringLiteral("Eins"), 1));
    // Keys match without regard to case, so "EINS" updates "Eins" and returns false.
    EXPECT_FALSE(l.SetValue(QStringLiteral("EINS"), 11));
    EXPECT_EQ(l.IncValue(QStringLiteral("zwei"), 2), 2);
    // "Zwei" reaches the entry created for "zwei" and raises it from 2 to 3.
    EXPECT_EQ(l.IncValue(QStringLiteral("Zwei"), 2), 3);
    EXPECT_EQ(l.AddUnique(QStringLiteral("eins"), 5), -1);
    // The entry that already holds value 3 ("zwei") is renamed to "drei" at index 1.
    EXPECT_EQ(l.AddUniqueValueReplace(QStringLiteral("drei"), 3), 1);
    EXPECT_EQ(l.GetTextStr(), QStringLiteral("Eins=11\r\ndrei=3\r\n"));
    EXPECT_EQ(l.KeyOfValueDef(11, {}), QStringLiteral("Eins"));

    TStringIntList copy;
    copy.Assign(l);
    copy.SetValue(0, 99);
    EXPECT_EQ(l.GetValue(0), 11);  // the copy has values of its own

    TStringList plain;
    plain.AddObject(QStringLiteral("x"), nullptr);
    plain.Add(QStringLiteral("y"));
    // Assigning from a plain TStringList gives each key the value 0.
    copy.Assign(plain);
    EXPECT_EQ(copy.GetTextStr(), QStringLiteral("x=0\r\ny=0\r\n"));

    l.Sort();
    EXPECT_EQ(l.GetTextKeys(), QStringLiteral("drei\r\nEins"));  // collation, not code order
    l.SortValues();
    EXPECT_EQ(l.GetTextStr(), QStringLiteral("drei=3\r\nEins=11\r\n"));
    // SortValues marks the values as sorted and clears the key order.
    EXPECT_TRUE(l.SortedValues());
    EXPECT_FALSE(l.Sorted());
}

TEST(TavLists, StringIntListTextForms)
{
    TStringIntList l;
    l.Add(QStringLiteral("mit Blank"), 1);
    l.Add(QStringLiteral("a|b"), 2);
    const QString text = l.GetCommaTextWithInt();
    // Each entry becomes value|key and is quoted when it contains a blank. The split happens at
    // the first "|", so "2|a|b" keeps the key "a|b".
    EXPECT_EQ(text, QStringLiteral("\"1|mit Blank\",2|a|b"));
    TStringIntList r;
    r.Add(QStringLiteral("vorher"), 0);
    // Entries are appended to the existing ones, and an entry without "|" gets 0.
    r.SetCommaTextWithInt(text + QStringLiteral(",nur"));
    EXPECT_EQ(r.GetTextStr(), QStringLiteral("vorher=0\r\nmit Blank=1\r\na|b=2\r\nnur=0\r\n"));
    // A value part that is not a number raises EConvertError.
    EXPECT_THROW(r.SetCommaTextWithInt(QStringLiteral("x|key")), EConvertError);

    TStringIntList t;
    // "b:x" has no number, so b gets 0.
    t.LoadFromText(QStringLiteral("a:1;b:x;c:3"), QStringLiteral(":"), QStringLiteral(";"), false);
    EXPECT_EQ(t.GetTextStr(), QStringLiteral("a=1\r\nb=0\r\nc=3\r\n"));
    t.Clear();
    // With the last flag set, the value comes before the separator.
    t.LoadFromText(QStringLiteral("1=a\r\n2=b\r\n"), QStringLiteral("="), QStringLiteral("\r\n"), true);
    EXPECT_EQ(t.GetTextStr(), QStringLiteral("a=1\r\nb=2\r\n"));
}

TEST(TavLists, StringBoolList)
{
    TStringBoolList l;
    l.Add(QStringLiteral("c"), true);
    l.Add(QStringLiteral("a"), false);
    l.Add(QStringLiteral("B"), true);
    l.Sort();  // by collation: a, B, c
    EXPECT_EQ(l.GetTextStr(), QStringLiteral("a=Nein\r\nB=Ja\r\nc=Ja\r\n"));
    // False orders before true, so "a" stays first.
    l.SortValues();
    EXPECT_EQ(l.Strings(0), QStringLiteral("a"));
    EXPECT_FALSE(l.GetValue(0));

    TTavIni ini(QString(), sifUnicode);
    l.Add(QStringLiteral("x;y"), false);
    l.SaveToIni(ini, QStringLiteral("S"));
    // Entries are stored as value;key with 0 or 1, split at the first ";", so "x;y" survives.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("3"), {}), QStringLiteral("0;x;y"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("kaputt"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("2"), QStringLiteral("ja;z"));
    TStringBoolList r;
    // "kaputt" has no ";" and is skipped, while "ja;z" replaces index 2 with z set to true.
    r.LoadFromIni(ini, QStringLiteral("S"));
    EXPECT_EQ(r.GetTextStr(), QStringLiteral("a=Nein\r\nz=Ja\r\nx;y=Nein\r\n"));
}

TEST(TavLists, StringStrList)
{
    TStringStrList l;
    l.AddObject(QStringLiteral("k"), new TString(QStringLiteral("v")));
    l.AddObject(QStringLiteral("n"), new TInteger(1));
    QString v;
    EXPECT_TRUE(l.GetValue(QStringLiteral("K"), v));
    EXPECT_EQ(v, QStringLiteral("v"));
    // Index 1 holds a TInteger rather than a TString, and index 5 does not exist; both make
    // GetValue return false.
    EXPECT_FALSE(l.GetValue(1, v));
    EXPECT_FALSE(l.GetValue(5, v));
    EXPECT_EQ(l.GetValueDef(QStringLiteral("fehlt"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(TavLists, ContentTypeToXML)
{
    struct Case {
        TContentType type;
        const char *xml;
    } cases[] = {{ctDate, "\"date\""},    {ctTime, "\"time\""},          {ctFloat, "\"r8\""},
                 {ctCurrency, "\"r8\" SubType=\"money\""}, {ctBool, "\"boolean\""},
                 {ctInteger, "\"string\""}, {ctDateTime, "\"string\""}, {ctUnknown, "\"string\""}};
    // Integer, date-time and unknown types all map to "string".
    for (const Case &c : cases)
        EXPECT_EQ(ContentTypeToXML(c.type), QString::fromLatin1(c.xml)) << int(c.type);
}
