/*
 * Tests the comparison helpers. CompareContent orders cell texts by content type, sort direction
 * and null order under German number and date formats that a fixture sets. CompareFileName gives a
 * natural order for file names, and MQuickSort sorts an array of pointers through a compare
 * callback. The natural-order tests check pairs, then the whole order over a mixed name list for
 * antisymmetry, ties only between equal names, and transitivity, and check that sorting any
 * shuffle yields the same sequence. The sort tests check stability, that only the given index
 * range moves, and that a random comparator only permutes the items.
 */
#include "foundation/TavUtilCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

// Lets gtest print QString values in failure messages as quoted UTF-8 text.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString U(const char *utf8) { return QString::fromUtf8(utf8); }

// Reduces a comparison result to -1, 0 or 1, since the tests check only its sign.
int sgn(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// German separators ("." thousands, "," decimal, day.month.year) for the test.
class TavUtilCompareGerman : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The format settings are global, so they are saved here and restored in TearDown, keeping
        // other tests unaffected.
        saved = FormatSettings();
        SetLocalFormat(FormatSettings(), u',', u'.');
    }
    void TearDown() override { FormatSettings() = saved; }
    TFormatSettings saved;
};

} // namespace

TEST_F(TavUtilCompareGerman, CompareContent)
{
    struct Case {
        const char *v1, *v2;
        TContentType type;
        bool asc;
        TNullOrder nullOrder;
        int expected;  // sign
    };
    const Case cases[] = {
        {"10", "9", ctInteger, true, noAuto, 1},
        {"10", "9", ctString, true, noAuto, 1},
        {"a10", "a9", ctString, true, noAuto, 1},
        {"10", "9", ctInteger, false, noAuto, -1},
        {"1.234", "999", ctInteger, true, noAuto, 1},
        {"-5", "3", ctInteger, true, noAuto, -1},
        {"-9223372036854775807", "", ctInteger, true, noAuto, 0},
        {"24.12.2023", "1.1.2024", ctDate, true, noAuto, -1},
        {"1.000,5", "999,9", ctFloat, true, noAuto, 1},
        {"1,2345", "1,2346", ctCurrency, true, noAuto, -1},
        {"1.000,0001", "1000", ctCurrency, true, noAuto, 1},
        {"abc", "", ctFloat, true, noAuto, 0},     // unreadable is empty
        {"abc", "xyz", ctFloat, true, noLast, 0},
        {"abc", "0", ctFloat, true, noLast, 1},
        // ctTime compares as text: the empty text is first when ascending, whatever NullOrder
        {"", "12:00:00", ctTime, true, noLast, -1},
        {"", "12:00:00", ctTime, false, noFirst, 1},
        {"", "x", ctDateTime, true, noAuto, -1},
    };
    // "1.234" reads as 1234 with the thousands dot, so it is above 999. "1.000,0001" is above 1000
    // because currency keeps four decimals. "abc" as a float is unreadable, so it equals "" and,
    // under noLast, comes after 0. Under noAuto ascending, -9223372036854775807 ties with the
    // empty value, which is why the next test's lowest integer is one above it.
    for (const Case &c : cases)
        EXPECT_EQ(sgn(CompareContent(U(c.v1), U(c.v2), c.type, c.asc, c.nullOrder)), c.expected)
            << c.v1 << " / " << c.v2 << " type " << c.type << " asc " << c.asc << " null " << c.nullOrder;
}

// Where an empty value lands: noFirst first and noLast last in both directions,
// noAuto as the smallest value.
TEST_F(TavUtilCompareGerman, NullOrderInBothDirections)
{
    struct Typed {
        TContentType type;
        const char *value;  // a normal value, also the lowest or highest one the type reads well
    };
    // Each type is tried with values near the ends of its range, and the empty value must still
    // land outside them.
    const Typed typed[] = {
        {ctInteger, "-9223372036854775806"},
        {ctInteger, "9223372036854775805"},
        {ctInteger, "0"},
        {ctDate, "2.1.0001"},
        {ctDate, "29.12.9999"},
        {ctFloat, "-1,5"},
        {ctFloat, "1.000.000,25"},
        {ctCurrency, "-922337203685476,5807"},
        {ctCurrency, "922337203685476,5806"},
        {ctCurrency, "0,0001"},
    };
    struct Expect {
        bool asc;
        TNullOrder nullOrder;
        int emptyVsValue;  // sign of CompareContent(empty, value)
    };
    const Expect expects[] = {
        {true, noFirst, -1}, {false, noFirst, -1}, {true, noLast, 1}, {false, noLast, 1},
        {true, noAuto, -1},  {false, noAuto, 1},
    };
    for (const Typed &t : typed) {
        for (const Expect &e : expects) {
            // "kein Wert" reads as neither number nor date, so it is treated as empty, just like
            // "".
            for (const char *empty : {"", "kein Wert"}) {
                const QString v = U(t.value);
                EXPECT_EQ(sgn(CompareContent(empty, v, t.type, e.asc, e.nullOrder)), e.emptyVsValue)
                    << t.value << " type " << t.type << " asc " << e.asc << " null " << e.nullOrder;
                EXPECT_EQ(sgn(CompareContent(v, empty, t.type, e.asc, e.nullOrder)), -e.emptyVsValue)
                    << t.value << " type " << t.type << " asc " << e.asc << " null " << e.nullOrder;
                // Two empty values tie under every setting.
                EXPECT_EQ(CompareContent(empty, "", t.type, e.asc, e.nullOrder), 0);
            }
        }
    }
}

TEST(TavUtilCompare, NumberForms)
{
    // The extremes still give the right sign, where a plain difference would overflow.
    EXPECT_EQ(CompareInt64(INT64_MIN, INT64_MAX), -1);
    EXPECT_EQ(CompareInt64(INT64_MAX, INT64_MIN), 1);
    EXPECT_EQ(CompareInt(5, 5), 0);
    EXPECT_EQ(CompareFloat(1.5, -2.0), 1);
    // Only the fractional part differs here, and it decides the order.
    EXPECT_EQ(CompareDate(45000.25, 45000.5), -1);
    int a = 1, b = 2;
    ExchangeVar(a, b);
    EXPECT_EQ(std::pair(a, b), std::pair(2, 1));
}

// ---------------------------------------------------------------- natural order

TEST(TavUtilCompare, NaturalOrderPairs)
{
    struct Case {
        const char *before, *after;
    };
    const Case cases[] = {
        {"file2", "file10"},
        {"file", "file1"},
        {"", "a"},
        {"Apfel", "Äpfel"},
        {"Äpfel", "Apfelmus"},
        {"apfel", "Äpfel"},
        {"Zebra", "zebra1"},
        {"abc", "ABD"},
        {"a", "B"},
        {"Strasse", "Straße"},
        {"Straße", "Strassen"},
        {"x9", "x00010"},
        {"x012", "x12"},          // equal value: the texts decide, never 0
        {"x99999999999999999999", "x123456789012345678901234567890"},
        {"x123456789012345678901234567890", "x123456789012345678901234567891"},
        {"v1.9", "v1.10"},
        {"img 7.jpg", "img 12.jpg"},
        {"a b", "ab"},
        {"file", "File"},         // lower case first when otherwise equal
        {"é", "f"},
    };
    // Digit runs compare by value even past 64 bits, and equal values with different zeros still
    // differ. Umlauts sort by their base letter with the plain form first, ß sits between ss and a
    // longer ss word, and case decides last, with lower case first.
    for (const Case &c : cases) {
        const QString a = U(c.before), b = U(c.after);
        EXPECT_EQ(CompareFileName(a, b), -1) << c.before << " < " << c.after;
        EXPECT_EQ(CompareFileName(b, a), 1) << c.after << " > " << c.before;
    }
    EXPECT_EQ(CompareFileName("file10", "file10"), 0);
    EXPECT_EQ(CompareFileName(U("Äpfel"), U("Äpfel")), 0);
}

TEST(TavUtilCompare, NaturalOrderIsATotalOrder)
{
    const QStringList names = {
        "", " ", "a", "A", "b", "B", "ab", "a b", "a-b", "a_b", "a.b", "1", "01", "001", "10", "2", "9", "a1",
        "a01", "a2", "a10", "A10", "a10b", "a10a", "a9z", "file2", "file10", "File10", "file010", "Apfel",
        U("Äpfel"), U("äpfel"), "Apfelmus", "apfel", U("Straße"), "Strasse", "STRASSE", U("straße"), "Strassen",
        U("é"), "e", "E", "f", U("ẞ"), "ss", "x99999999999999999999", "x123456789012345678901234567890",
        "x0123456789012345678901234567890", "1.2.10", "1.2.9", "1.10.2", U("日本"), U("😀"), U("a😀"), "~", "_",
        "-5", "+5", "5",
    };
    const int n = int(names.size());
    // Results for every ordered pair; the checks below are antisymmetry, 0 only on the diagonal
    // (which needs every name to differ), and transitivity.
    std::vector<std::vector<int>> c(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            c[i][j] = CompareFileName(names[i], names[j]);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            ASSERT_EQ(c[i][j], -c[j][i]) << names[i].toStdString() << " / " << names[j].toStdString();
            ASSERT_EQ(c[i][j] == 0, i == j) << names[i].toStdString() << " / " << names[j].toStdString();
            for (int k = 0; k < n; ++k) {
                if (c[i][j] < 0 && c[j][k] < 0) {
                    ASSERT_LT(c[i][k], 0) << names[i].toStdString() << " < " << names[j].toStdString() << " < "
                                          << names[k].toStdString();
                }
            }
        }
    }

    // Sorting any shuffle gives one and the same order.
    std::vector<QString> expected(names.begin(), names.end());
    // With no ties, std::sort gives the one correct order, which MQuickSort must reproduce from
    // each of 20 shuffles drawn from a fixed seed.
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) { return CompareFileName(a, b) < 0; });
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        std::vector<QString> shuffled = expected;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        std::vector<void *> ptrs;
        for (QString &s : shuffled)
            ptrs.push_back(&s);
        // MQuickSort sorts the pointers into shuffled in place, between indices 0 and size - 1
        // inclusive.
        MQuickSort(ptrs.data(), 0, int(ptrs.size()) - 1, [](void *a, void *b) {
            return CompareFileName(*static_cast<QString *>(a), *static_cast<QString *>(b));
        });
        for (size_t i = 0; i < ptrs.size(); ++i)
            ASSERT_EQ(*static_cast<QString *>(ptrs[i]), expected[i]) << "round " << round << " at " << i;
    }
}

// ---------------------------------------------------------------- sorting

TEST(TavUtilCompare, MQuickSortKeepsEqualItemsInOrder)
{
    struct Item {
        int key;
        int index;
    };
    // Keys from 0 to 6 give many ties, and index records the original position, so tied items must
    // keep rising indices after sorting.
    std::mt19937 rng(7);
    for (int size : {0, 1, 2, 5, 13, 50, 1000}) {
        std::vector<Item> items;
        for (int i = 0; i < size; ++i)
            items.push_back({int(rng() % 7), i});
        std::vector<void *> ptrs;
        for (Item &it : items)
            ptrs.push_back(&it);
        const auto byKey = [](void *a, void *b) {
            return CompareInt(static_cast<Item *>(a)->key, static_cast<Item *>(b)->key);
        };
        // Size 0 is skipped, since R would then be -1.
        if (size > 0)
            MQuickSort(ptrs.data(), 0, size - 1, byKey);
        for (int i = 1; i < size; ++i) {
            const Item *p = static_cast<Item *>(ptrs[i - 1]);
            const Item *q = static_cast<Item *>(ptrs[i]);
            ASSERT_TRUE(p->key < q->key || (p->key == q->key && p->index < q->index)) << "size " << size << " at " << i;
        }
    }

    // Only the range L..R moves.
    int v[] = {5, 4, 3, 2, 1};
    void *p[] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
    // Positions 1 to 3, holding 4, 3 and 2, are sorted to 2, 3 and 4, while 5 and 1 at the ends
    // stay in place.
    MQuickSort(p, 1, 3, [](void *a, void *b) { return CompareInt(*static_cast<int *>(a), *static_cast<int *>(b)); });
    EXPECT_EQ(p[0], &v[0]);
    EXPECT_EQ(*static_cast<int *>(p[1]), 2);
    EXPECT_EQ(*static_cast<int *>(p[3]), 4);
    EXPECT_EQ(p[4], &v[4]);
}

TEST(TavUtilCompare, MQuickSortSurvivesAnInconsistentComparison)
{
    std::vector<int> values(500);
    std::vector<void *> ptrs;
    for (int &v : values)
        ptrs.push_back(&v);
    std::mt19937 rng(99);
    // The comparator answers -1, 0 or 1 at random, so no consistent order exists; the run must
    // still end with each pointer present exactly once.
    MQuickSort(ptrs.data(), 0, int(ptrs.size()) - 1, [&](void *, void *) { return int(rng() % 3) - 1; });
    // Still a permutation of the same items.
    std::vector<void *> sorted = ptrs;
    std::sort(sorted.begin(), sorted.end());
    std::vector<void *> original;
    for (int &v : values)
        original.push_back(&v);
    std::sort(original.begin(), original.end());
    EXPECT_EQ(sorted, original);
}
