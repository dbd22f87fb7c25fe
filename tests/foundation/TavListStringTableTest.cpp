/*
 * Checks, with Google Test, TStringTable, a list of row entries where an entry may be empty
 * (GetLine gives nullptr) and cells inside a row may be absent. SetCell grows rows and columns as
 * needed, GetCell returns its default for anything outside or absent, and Sort orders rows by
 * several columns with per-column content types and a rule for empty cells, keeping those settings
 * for later queries. The last test checks that texts stay intact through changes, sorts, column
 * deletion and Assign.
 */
#include "foundation/TavList.h"

#include <gtest/gtest.h>

namespace {

// Column c of every row, "-" for an empty row entry.
QStringList column(const TStringTable &t, int c)
{
    QStringList r;
    for (int y = 0; y < t.Count(); ++y)
        r << (t.GetLine(y) ? t.GetCell(c, y) : QStringLiteral("-"));
    return r;
}

} // namespace

TEST(StringTable, SetCellGrowsRowsAndColumns)
{
    TStringTable t;
    // Setting (5, 3) makes four row entries, of which only row 3 is created, with six cell slots
    // of which only column 5 holds a cell.
    t.SetCell(5, 3, "x");
    EXPECT_EQ(t.Count(), 4);
    EXPECT_EQ(t.ColCount(), 6);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(t.GetLine(y), nullptr);
    ASSERT_NE(t.GetLine(3), nullptr);
    EXPECT_EQ(t.GetLine(3)->size(), 6u);
    EXPECT_EQ(t.GetCell(5, 3, "d"), "x");
    // Empty rows, absent cells and any index out of range, negative included, give the default.
    EXPECT_EQ(t.GetCell(2, 1, "d"), "d");
    EXPECT_EQ(t.GetCell(4, 3, "d"), "d");   // entry without a cell
    EXPECT_EQ(t.GetCell(6, 3, "d"), "d");
    EXPECT_EQ(t.GetCell(-1, 3, "d"), "d");
    EXPECT_EQ(t.GetCell(0, 4, "d"), "d");
    EXPECT_EQ(t.GetCell(0, -1, "d"), "d");
    EXPECT_EQ(t.GetLine(-1), nullptr);
    EXPECT_EQ(TStringTable::GetCell(0, nullptr, "d"), "d");

    t.SetCell(5, 3, "y");
    t.SetCell(1, 0, "");
    EXPECT_EQ(t.GetCell(5, 3), "y");
    EXPECT_EQ(t.GetCell(1, 0, "d"), "");   // a set empty text is a cell
    EXPECT_EQ(t.ColCount(), 6);

    // Negative coordinates raise EListError before anything grows.
    struct { int x, y; } bad[] = {{-1, 0}, {0, -1}, {-3, 9}, {9, -3}};
    for (auto &b : bad) {
        EXPECT_THROW(t.SetCell(b.x, b.y, "z"), EListError);
        EXPECT_EQ(t.Count(), 4);
        EXPECT_EQ(t.ColCount(), 6);
    }

    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.ColCount(), 0);
}

TEST(StringTable, AddDeleteColAndAssign)
{
    TStringTable t;
    // Add returns the new row's index; an empty list adds no row and returns the current Count.
    EXPECT_EQ(t.Add(QStringList{"a", "b", "c"}), 0);
    EXPECT_EQ(t.Add("solo"), 1);
    EXPECT_EQ(t.Add(QStringList{}), 2);
    EXPECT_EQ(t.Count(), 2);
    TStringList sl;
    sl.Add("x");
    sl.Add("y");
    EXPECT_EQ(t.Add(sl), 2);
    EXPECT_EQ(t.ColCount(), 3);

    // DeleteCol shifts later cells left but does not lower ColCount; out-of-range columns are
    // ignored.
    t.DeleteCol(0);
    EXPECT_EQ(t.ColCount(), 3);
    EXPECT_EQ(column(t, 0), (QStringList{"b", "", "y"}));
    EXPECT_EQ(column(t, 1), (QStringList{"c", "", ""}));
    t.DeleteCol(-1);
    t.DeleteCol(7);
    EXPECT_EQ(column(t, 0), (QStringList{"b", "", "y"}));

    TStringTable src;
    src.SetCell(1, 1, "m");
    src.SetCell(0, 4, "n");   // rows 2, 3 empty entries
    src.SetCell(3, 6, "o");
    TStringTable copy;
    copy.Add("old");
    // Assign replaces the target's rows and copies empty row entries too.
    copy.Assign(src);
    EXPECT_EQ(copy.Count(), 7);
    EXPECT_EQ(copy.ColCount(), 4);
    EXPECT_EQ(column(copy, 1), (QStringList{"-", "m", "-", "-", "", "-", ""}));
}

TEST(StringTable, IndexOfAndEndReached)
{
    TStringTable t;
    t.Add(QStringList{"1", "Äpfel und Birnen"});
    t.SetCell(0, 2, "3");   // row 1 empty
    t.Add(QStringList{"4", "äpfel"});
    // IndexOf compares whole cells and IndexOfPart substrings, both ignoring case; end is set when
    // the search ran off the last row without a match, and stays false when a row matched or the
    // start was already past the end.
    struct { QString value; int first; bool part; int want; bool end; } cases[] = {
        {"ÄPFEL", 0, false, 3, false},
        {"äpfel", 0, true, 0, false},
        {"BIRNEN", 1, true, -1, true},
        {"", 0, false, 1, false},     // an empty row reads as empty text
        {"äpfel", 4, false, -1, false},  // starting past the end
        {"Kirschen", 0, false, -1, true},
    };
    for (auto &c : cases) {
        bool end = !c.end;
        const int got = c.part ? t.IndexOfPart(c.value, 1, c.first, end) : t.IndexOf(c.value, 1, c.first, end);
        EXPECT_EQ(got, c.want) << c.value.toStdString();
        EXPECT_EQ(end, c.end) << c.value.toStdString();
    }
    EXPECT_EQ(t.IndexOf("4", 0), 3);
}

TEST(StringTable, TypedMultiColumnSortWithEmptyCells)
{
    // Column 0 names the row; column 1 is sorted as integer, column 2 as text.
    auto fill = [](TStringTable &t) {
        t.Clear();
        t.Add(QStringList{"r10b", "10", "b"});
        t.Add(QStringList{"r9", "9", "z"});
        t.Add(QStringList{"rEmpty", "", "a"});
        t.Add(QStringList{"r10a", "10", "a"});
        t.Add(QStringList{"rShort"});               // no cell in the sort columns
        t.Add(QStringList{"r1.000", "1.000", "a"}); // thousands separator
    };
    // Integer column 1 reads "1.000" as 1000, so it sorts after 10. An absent cell ranks below an
    // empty one: ascending, rShort precedes rEmpty in either null order, and descending reverses
    // them. noAuto puts empty cells first ascending and last descending.
    struct { bool asc; TNullOrder nulls; QStringList want; } cases[] = {
        {true, noFirst, {"rShort", "rEmpty", "r9", "r10a", "r10b", "r1.000"}},
        {true, noLast, {"r9", "r10a", "r10b", "r1.000", "rShort", "rEmpty"}},
        {false, noFirst, {"rEmpty", "rShort", "r1.000", "r10b", "r10a", "r9"}},
        {false, noLast, {"r1.000", "r10b", "r10a", "r9", "rEmpty", "rShort"}},
        {true, noAuto, {"rShort", "rEmpty", "r9", "r10a", "r10b", "r1.000"}},
        {false, noAuto, {"r1.000", "r10b", "r10a", "r9", "rEmpty", "rShort"}},
    };
    for (auto &c : cases) {
        TStringTable t;
        fill(t);
        // Only column 1 gets a type; column 2 has none given and is compared as text.
        t.Sort({1, 2}, {ctInteger}, c.asc, c.nulls);
        EXPECT_EQ(column(t, 0), c.want) << c.asc << " " << c.nulls;
        EXPECT_EQ(t.SortColumns(), (std::vector<int>{1, 2}));
        EXPECT_EQ(t.SortContentTypes(), (std::vector<TContentType>{ctInteger}));
        EXPECT_EQ(t.SortAsc(), c.asc);
        EXPECT_EQ(t.SortNullOrder(), c.nulls);
    }
}

// Empty row entries sort like the smallest value with noAuto: last when descending, first when
// ascending.
TEST(StringTable, SortKeepsEmptyRowEntriesAndOwnership)
{
    TStringTable t;
    t.SetCell(0, 1, "b");
    t.SetCell(0, 3, "a");
    t.Sort({0}, {ctString}, false, noAuto);
    EXPECT_EQ(column(t, 0), (QStringList{"b", "a", "-", "-"}));
    t.Sort({0}, {}, true, noAuto);
    EXPECT_EQ(t.GetCell(0, 2), "a");
    EXPECT_EQ(t.GetCell(0, 3), "b");

    TStringTable one;
    one.Add("x");
    // Sorting by a column no row reaches leaves the rows alone, and the settings are stored even
    // for one row or none.
    one.Sort({3}, {ctDate}, false, noLast);
    EXPECT_EQ(one.GetCell(0, 0), "x");
    EXPECT_EQ(one.SortNullOrder(), noLast);
    TStringTable none;
    none.Sort({0}, {}, true, noFirst);
    EXPECT_EQ(none.SortNullOrder(), noFirst);

    t.Sort({}, {}, true, noAuto);   // no columns: order unchanged
    EXPECT_EQ(column(t, 0), (QStringList{"-", "-", "a", "b"}));

    TStringTable names;   // text columns sort in natural order
    for (const char *n : {"Bild10.jpg", "bild9.jpg", "Bild100.jpg"})
        names.Add(n);
    // The order ignores case and compares digit runs as numbers, so 9 comes before 10 and 10
    // before 100.
    names.Sort({0}, {ctString}, true, noLast);
    EXPECT_EQ(column(names, 0), (QStringList{"bild9.jpg", "Bild10.jpg", "Bild100.jpg"}));
}

TEST(StringTable, PackedCellsKeepEveryTextThroughChangesAndSorts)
{
    // Latin-1, UTF-16 after an odd number of bytes, texts repeated from the
    // row before (kept once), empty texts and entries without a cell.
    const QString folder = QStringLiteral("/daten/Bilder/Urlaub 2024");
    const QString wide = QStringLiteral("Ölfaß €uro");
    TStringTable t;
    // In SetRow a null QString is an entry without a cell, while an empty literal is a cell
    // holding empty text.
    t.SetRow(0, {folder, QStringLiteral("a"), wide, QString(), QStringLiteral("")});
    t.SetRow(1, {folder, QStringLiteral("bc"), wide, QStringLiteral("x")});
    t.SetCell(1, 2, QStringLiteral("€"));
    t.SetRow(2, {folder, QString(), wide + u'!'});
    // Replacing row 1's first cell must leave row 0's identical text untouched.
    t.SetCell(0, 1, QStringLiteral("/daten/Bilder/Urlaub 2023"));   // a kept text replaced
    t.SetCell(3, 0, QStringLiteral("mittendrin"));                   // an empty entry filled
    const QStringList want[] = {
        {folder, "a", wide, "mittendrin", ""},
        {"/daten/Bilder/Urlaub 2023", "bc", wide, "x"},
        {folder, QStringLiteral("€"), wide + u'!'},
    };
    for (int y = 0; y < 3; ++y) {
        QStringList got;
        for (size_t x = 0; x < t.GetLine(y)->size(); ++x)
            got << t.GetCell(int(x), y, "-");
        EXPECT_EQ(got, want[y]) << y;
    }
    EXPECT_EQ(t.GetCell(4, 0, "-"), "");   // a set empty text is a cell

    // Rows sort by column 0, then column 2: the 2023 folder first, then the two equal folders
    // ordered by wide before wide plus "!".
    t.Sort({0, 2}, {ctString, ctString}, true, noFirst);
    EXPECT_EQ(column(t, 1), (QStringList{"bc", "a", QStringLiteral("€")}));
    t.DeleteCol(1);
    EXPECT_EQ(column(t, 1), (QStringList{wide, wide, wide + u'!'}));
    EXPECT_EQ(column(t, 0), (QStringList{"/daten/Bilder/Urlaub 2023", folder, folder}));
    TStringTable copy;
    copy.Assign(t);
    EXPECT_EQ(column(copy, 2), (QStringList{"x", "mittendrin", ""}));
    // The copy keeps its texts after the source is cleared.
    t.Clear();
    EXPECT_EQ(copy.GetCell(0, 2), folder);
}
