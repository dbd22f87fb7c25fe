/*
 * Tests TListViewSorter on real TListView widgets. TestSorter counts beeps instead of sounding
 * them, fill builds rows from a caption and up to two column texts, and captions reads the order
 * back as one comma-joined string. Each test attaches a sorter with SetListView before it calls
 * Sort, the incremental search or the ini methods. It then checks the caption order, the header's
 * sort indicator or the stored keys against fixed expectations.
 */
#include "app/ListViewSorter.h"

#include "foundation/TavMemIni.h"

#include <QHeaderView>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts the beeps instead of sounding them.
class TestSorter : public TListViewSorter {
public:
    using TListViewSorter::TListViewSorter;
    // Raised by the overridden Beep. The search test expects it to rise when stepping wraps past
    // the last hit and when a text finds nothing, but not when the text is empty.
    int Beeps = 0;

protected:
    void Beep() override { ++Beeps; }
};

// One list row: the caption for column 0 and optional texts for columns 1 and 2. A null pointer
// leaves that text out rather than adding an empty one.
struct Row {
    const char *caption;
    const char *col1;
    const char *col2;
};

void fill(TListView &lv, std::initializer_list<Row> rows)
{
    // Three columns are set even when the rows carry fewer texts, so a test can sort a column that
    // some items have no cell in.
    lv.setColumnCount(3);
    for (const Row &r : rows) {
        QStringList sub;
        // Texts are appended in order, and only non-null ones. Every row here with a null col1
        // also has a null col2, so no text moves into the wrong column.
        if (r.col1)
            sub << QString::fromUtf8(r.col1);
        if (r.col2)
            sub << QString::fromUtf8(r.col2);
        lv.AddItem(QString::fromUtf8(r.caption), sub);
    }
}

// Joins column 0 of each item in list order, for example "b,c,a", so a whole order is checked with
// one comparison.
QString captions(const TListView &lv)
{
    QStringList l;
    for (int i = 0; i < lv.Count(); ++i)
        l << lv.Items(i)->text(0);
    return l.join(u',');
}

} // namespace

TEST(ListViewSorter, ColumnClicksToggleEachColumnsOwnDirection)
{
    TListView lv;
    // Column 1 holds 3,1,2 and column 2 holds x,z,y. Ascending by column 1 gives b,c,a, and
    // ascending by column 2 gives a,c,b.
    fill(lv, {{"a", "3", "x"}, {"b", "1", "z"}, {"c", "2", "y"}});
    TestSorter sorter;
    sorter.SetListView(&lv);
    sorter.SetToggleDirection(true);

    struct Step {
        int column;
        const char *order;
        Qt::SortOrder arrow;
    } steps[] = {
        {1, "b,c,a", Qt::AscendingOrder},   // first click: ascending
        {1, "a,c,b", Qt::DescendingOrder},  // same column again: descending
        {2, "a,c,b", Qt::AscendingOrder},   // another column starts ascending
        {2, "b,c,a", Qt::DescendingOrder},
        {1, "a,c,b", Qt::DescendingOrder},  // back to the first: its remembered direction
        {1, "b,c,a", Qt::AscendingOrder},
    };
    // Each step also checks that the header arrow shows the sorter's column and direction. On
    // returning to column 1, the direction it last had comes back without a flip, and the next
    // click flips it.
    for (const Step &s : steps) {
        sorter.Sort(s.column);
        EXPECT_EQ(captions(lv), QString::fromLatin1(s.order)) << s.column;
        EXPECT_EQ(sorter.SortColumn(), s.column);
        EXPECT_EQ(lv.header()->sortIndicatorSection(), s.column);
        EXPECT_EQ(lv.header()->sortIndicatorOrder(), s.arrow);
    }
    // After all the sorts the view's own sorting is expected to be off; the sorter orders the
    // items itself.
    EXPECT_FALSE(lv.isSortingEnabled());
}

TEST(ListViewSorter, WithoutToggleDirectionClicksKeepTheDirection)
{
    TListView lv;
    fill(lv, {{"a", "3", nullptr}, {"b", "1", nullptr}, {"c", "2", nullptr}});
    TestSorter sorter;
    sorter.SetListView(&lv);
    // Toggling is off, so the second click on the same column keeps ascending.
    sorter.Sort(1);
    sorter.Sort(1);
    EXPECT_EQ(captions(lv), QStringLiteral("b,c,a"));
    // SetSortDirection re-sorts at once, without another Sort call.
    sorter.SetSortDirection(sdDescending);
    EXPECT_EQ(captions(lv), QStringLiteral("a,c,b"));
    sorter.Sort(1, true, false, sdAscending);  // an explicit toggle still flips
    EXPECT_EQ(captions(lv), QStringLiteral("b,c,a"));
}

TEST(ListViewSorter, EqualItemsKeepTheirOrderInBothDirections)
{
    TListView lv;
    fill(lv, {{"b1", "b", nullptr}, {"a1", "a", nullptr}, {"b2", "b", nullptr}, {"a2", "a", nullptr},
              {"b3", "b", nullptr}});
    TestSorter sorter;
    sorter.SetListView(&lv);
    // Equal keys keep their insertion order in both directions. The expected descending order
    // b1,b2,b3,a1,a2 shows that the comparison is reversed, not the sorted list, which would give
    // b3,b2,b1,a2,a1.
    sorter.Sort(1, false, true, sdAscending);
    EXPECT_EQ(captions(lv), QStringLiteral("a1,a2,b1,b2,b3"));
    sorter.Sort(1, false, true, sdDescending);
    EXPECT_EQ(captions(lv), QStringLiteral("b1,b2,b3,a1,a2"));
}

TEST(ListViewSorter, DescendingIsTurnedOnceOnly)
{
    // The host's handler compares numbers through the sorter, as the column lists do.
    TListView lv;
    // Values 9, 100, 10 and an empty text. Compared as text, 10 and 100 would come before 9;
    // compared as integers, the empty text sorts lowest.
    fill(lv, {{"neun", "9", nullptr}, {"hundert", "100", nullptr}, {"zehn", "10", nullptr}, {"leer", "", nullptr}});
    TestSorter sorter;
    sorter.SetListView(&lv);
    // The two-item Compare already gives a result in the current direction, as the check after the
    // sorts shows. The sorter must not turn the handler's result again, or the descending sort
    // would come out ascending.
    sorter.OnCompare = [&](TListItem *a, TListItem *b) { return sorter.Compare(a, b, ctInteger); };
    sorter.Sort(1, false, true, sdAscending);
    EXPECT_EQ(captions(lv), QStringLiteral("leer,neun,zehn,hundert"));
    sorter.Sort(1, false, true, sdDescending);
    EXPECT_EQ(captions(lv), QStringLiteral("hundert,zehn,neun,leer"));
    // The item pair itself: above zero when the first comes later.
    EXPECT_GT(sorter.Compare(lv.Items(2), lv.Items(0), ctInteger), 0);
    // A result computed ascending is turned by the other routine.
    EXPECT_EQ(sorter.Compare(-1), 1);
}

TEST(ListViewSorter, MissingCellsCompareAsEmptyText)
{
    TListView lv;
    lv.setColumnCount(3);
    lv.AddItem(QStringLiteral("voll"), {QStringLiteral("x"), QStringLiteral("b")});
    lv.AddItem(QStringLiteral("kurz"), {QStringLiteral("y")});  // no third cell
    lv.AddItem(QStringLiteral("auch"), {QStringLiteral("z"), QStringLiteral("a")});
    TestSorter sorter;
    sorter.SetListView(&lv);
    // Column 2 compares "", "a" and "b", so the item without a third cell sorts first.
    sorter.Sort(2, false, true, sdAscending);
    EXPECT_EQ(captions(lv), QStringLiteral("kurz,auch,voll"));
}

TEST(ListViewSorter, BeforeCompareMayReplaceTheTexts)
{
    // The available columns: "Dateien" first, then by caption within a category.
    TListView lv;
    fill(lv, {{"Titel", "Audio", nullptr}, {"Name", "Dateien", nullptr}, {"Album", "Audio", nullptr},
              {"Größe", "Dateien", nullptr}});
    TestSorter sorter;
    sorter.SetListView(&lv);
    // Only column 1 is changed. The compared texts become, for example, "aaDateienGröße" and
    // "AudioAlbum", so the category decides first and the caption orders items within a category.
    sorter.OnBeforeCompare = [](int Column, QString &v1, QString &v2, TListItem *i1, TListItem *i2) {
        if (Column != 1)
            return;
        // v1 and v2 are treated alike, each paired with its own item, so both sides of a
        // comparison get the same change.
        for (auto [v, item] : {std::pair<QString *, TListItem *>{&v1, i1}, {&v2, i2}}) {
            if (*v == QLatin1String("Dateien"))
                v->prepend(QStringLiteral("aa"));
            *v += item->text(0);
        }
    };
    sorter.Sort(1, false, true, sdAscending);
    EXPECT_EQ(captions(lv), QStringLiteral("Größe,Name,Album,Titel"));
}

TEST(ListViewSorter, SortKeepsSelectionAndCurrentItemWithoutNotices)
{
    TListView lv;
    fill(lv, {{"d", nullptr, nullptr}, {"b", nullptr, nullptr}, {"c", nullptr, nullptr}, {"a", nullptr, nullptr}});
    // Items d and c are selected and c is current. After sorting they sit at other rows, so the
    // test checks the items themselves rather than their indexes.
    lv.Items(0)->setSelected(true);
    lv.Items(2)->setSelected(true);
    lv.setCurrentItem(lv.Items(2), 0, QItemSelectionModel::NoUpdate);
    int notices = 0;
    lv.OnSelectItem = [&](TListView *, TListItem *, bool) { ++notices; };
    int afterSort = 0;
    TestSorter sorter;
    sorter.SetListView(&lv);
    sorter.OnAfterSort = [&](QObject *) { ++afterSort; };
    sorter.Sort(0, false, true, sdAscending);
    EXPECT_EQ(captions(lv), QStringLiteral("a,b,c,d"));
    QStringList selected;
    for (QTreeWidgetItem *i : lv.selectedItems())
        selected << i->text(0);
    // Sorted so the check does not depend on the order selectedItems returns.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(lv.currentItem()->text(0), QStringLiteral("c"));
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(afterSort, 1);
    // The select handler is still set after the sort, although it was not called during it.
    EXPECT_TRUE(lv.OnSelectItem != nullptr);
}

TEST(ListViewSorter, IncrementalSearchWrapsWithABeep)
{
    TListView lv;
    fill(lv, {{"Bildbreite", nullptr, nullptr}, {"Dateiname", nullptr, nullptr}, {"Bildhöhe", nullptr, nullptr},
              {"Album", nullptr, nullptr}});
    TestSorter sorter;
    sorter.SetListView(&lv);
    int stateChanges = 0;
    sorter.OnSearchStateChanged = [&](QObject *) { ++stateChanges; };

    // The search ignores case: "BILD" finds rows 0 and 2, returns the first and selects only it.
    EXPECT_EQ(sorter.SearchPart(QStringLiteral("BILD")), 0);
    EXPECT_TRUE(sorter.SearchPartFoundMinTwo());
    EXPECT_EQ(LV_FirstSelected(&lv), 0);
    EXPECT_EQ(sorter.Beeps, 0);
    sorter.SearchPartNext();
    EXPECT_EQ(LV_FirstSelected(&lv), 2);
    EXPECT_EQ(lv.selectedItems().size(), 1);
    EXPECT_FALSE(sorter.SearchPartHasNext());
    EXPECT_EQ(sorter.Beeps, 0);
    // Stepping past row 2, the last hit, wraps to row 0 and beeps once.
    sorter.SearchPartNext();  // past the last hit
    EXPECT_EQ(sorter.Beeps, 1);
    EXPECT_EQ(LV_FirstSelected(&lv), 0);
    // Three calls so far, the search and two steps, and the state handler fired three times.
    EXPECT_EQ(stateChanges, 3);

    // A text without any hit returns -1, beeps and clears the selection.
    EXPECT_EQ(sorter.SearchPart(QStringLiteral("xyz")), -1);
    EXPECT_EQ(sorter.Beeps, 2);
    EXPECT_TRUE(lv.selectedItems().isEmpty());
    EXPECT_FALSE(sorter.SearchPartFoundMinTwo());
    EXPECT_EQ(sorter.SearchPart(QString()), -1);
    EXPECT_EQ(sorter.Beeps, 2);  // an empty text is no failed search
}

TEST(ListViewSorter, AfterClearSearchTheSearchGoesOnBelowTheSelection)
{
    TListView lv;
    fill(lv, {{"Name", nullptr, nullptr}, {"Namenlos", nullptr, nullptr}, {"Pfadname", nullptr, nullptr}});
    TestSorter sorter;
    sorter.SetListView(&lv);
    sorter.SearchPart(QStringLiteral("name"));
    EXPECT_EQ(LV_FirstSelected(&lv), 0);
    // ClearSearch drops the hits but leaves row 0 selected. The next step therefore finds Namenlos
    // below it, not Name again.
    sorter.ClearSearch();
    EXPECT_TRUE(sorter.SearchCleared());
    EXPECT_FALSE(sorter.SearchPartFound());
    sorter.SearchPartNext();  // searches again, from below the selection
    EXPECT_FALSE(sorter.SearchCleared());
    EXPECT_EQ(LV_FirstSelected(&lv), 1);
}

TEST(ListViewSorter, IniKeysNameParentAndList)
{
    QWidget page;
    page.setObjectName(QStringLiteral("tsColumns"));
    auto *lv = new TListView(&page);
    lv->setObjectName(QStringLiteral("lvFields"));
    fill(*lv, {{"a", "2", nullptr}, {"b", "1", nullptr}});
    TestSorter sorter;
    sorter.SetListView(lv);
    sorter.Sort(1, false, true, sdDescending);
    TTavMemIniFile ini{QString()};
    // Keys are built from the parent's and the list's object names, joined with dots, plus "Col"
    // and "Order".
    sorter.SaveToIni(ini, QStringLiteral("Sort"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sort"), QStringLiteral("tsColumns.lvFields.Col"), QString()),
              QStringLiteral("1"));
    // The default passed is true, so the check only passes because false was really written for
    // the descending order.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Sort"), QStringLiteral("tsColumns.lvFields.Order"), true));

    TestSorter other;
    other.SetListView(lv);
    other.LoadFromIni(ini, QStringLiteral("Sort"));
    EXPECT_EQ(other.SortColumn(), 1);
    EXPECT_EQ(other.SortDirection(), sdDescending);
    EXPECT_EQ(captions(*lv), QStringLiteral("a,b"));
}

TEST(ListViewSorter, AStoredColumnOutsideTheListFallsBackToTheDefault)
{
    QWidget page;
    page.setObjectName(QStringLiteral("tsColumns"));
    auto *lv = new TListView(&page);
    lv->setObjectName(QStringLiteral("lvFields"));
    fill(*lv, {{"b", "1", nullptr}, {"a", "2", nullptr}});
    // A damaged file: a column far beyond the list's three.
    TTavMemIniFile ini{QString()};
    // The value is stored as a string, so it reaches the loader unchanged, like a hand-edited
    // file.
    ini.WriteString(QStringLiteral("Sort"), QStringLiteral("tsColumns.lvFields.Col"), QStringLiteral("2000000000"));
    ini.WriteBool(QStringLiteral("Sort"), QStringLiteral("tsColumns.lvFields.Order"), true);
    // Both toggle settings must give the same fallback.
    for (bool toggle : {false, true}) {
        SCOPED_TRACE(toggle);
        TestSorter sorter;
        sorter.SetListView(lv);
        sorter.SetToggleDirection(toggle);
        // The third argument is the fallback column. The stored column is beyond the list's three,
        // so column 0 is used and the list sorts a,b by caption.
        sorter.LoadFromIni(ini, QStringLiteral("Sort"), 0, true);
        EXPECT_EQ(sorter.SortColumn(), 0);
        EXPECT_EQ(captions(*lv), QStringLiteral("a,b"));
    }
}
