/*
 * Sorts a list view's top-level items by one column and runs an incremental search over them.
 * Every sort path ends in Sort(bool), which clears each column's marker, settles the direction,
 * marks the sort column and reorders the items. With ToggleDirection on, each column keeps its own
 * direction in SortDirectionList; otherwise one FSortDirection serves all columns. The search
 * keeps both the found index and the next hit, so SearchPartNext can step through the hits and
 * wrap to the top with a beep. Column and direction are stored in an ini under a key built from
 * the object names.
 */
#include "ListViewSorter.h"

#include "foundation/TavUtilCompare.h"
#include "foundation/TavUtilImage.h"

#include "platform/rtl/IniFiles.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

#include <utility>
#include <vector>

namespace {

// The header item's data role holding a column's image index.
constexpr int kColumnImageRole = Qt::UserRole + 0x534F;

QString cellText(const TListItem *Item, int Column)
{
    // Beyond the item's cells the text is empty.
    return Item && Column >= 0 && Column < Item->columnCount() ? Item->text(Column) : QString();
}

} // namespace

TListViewSorter::TListViewSorter(QObject *Parent) : QObject(Parent) {}

TListViewSorter::~TListViewSorter() = default;

// Switching on starts an empty per-column list, so every column starts out ascending. Switching
// off discards the remembered directions.
void TListViewSorter::SetToggleDirection(bool Value)
{
    if (Value == ToggleDirection())
        return;
    if (Value)
        SortDirectionList = std::make_unique<TBooleanList>();
    else
        SortDirectionList.reset();
}

// Records the direction for the current column when per-column directions are kept, then sorts
// again without toggling.
void TListViewSorter::SetSortDirection(TSortDirection Value)
{
    FSortDirection = Value;
    if (SortDirectionList && FSortColumn >= 0)
        SortDirectionList->SetValueAlways(FSortColumn, Value == sdAscending, true);
    Sort(false);
}

bool TListViewSorter::ascending() const
{
    // A column not yet in the list counts as ascending.
    if (SortDirectionList)
        return SortDirectionList->GetValueDef(FSortColumn, true);
    return FSortDirection == sdAscending;
}

void TListViewSorter::Sort(int Column, bool Toggle, bool ChangeDirection, TSortDirection Direction)
{
    // A negative Column keeps the current column. ChangeDirection takes precedence over Toggle.
    if (Column >= 0) {
        LastSortColumn = FSortColumn;
        FSortColumn = Column;
    }
    if (ChangeDirection)
        SetSortDirection(Direction);
    else if (Toggle)
        SetSortDirection(ascending() ? sdDescending : sdAscending);
    else
        Sort(false);
}

// Works like a header click. A toggle happens only when per-column directions are kept and the
// same column is chosen twice in a row. For example, choosing column 2 twice sorts it first in its
// stored direction and then flips that direction.
void TListViewSorter::Sort(int Column)
{
    LastSortColumn = FSortColumn;
    FSortColumn = Column;
    Sort(true);
}

void TListViewSorter::Sort(bool ToggleSortDirection)
{
    if (!FListView)
        return;
    // Each column loses its arrow or image before the sort column is marked again.
    for (int col = 0; col < FListView->columnCount(); ++col) {
        if (ImageIndexAZ == -1)
            LV_ShowSortArrow(FListView, col, true, true);
        else
            setColumnImage(col, -1);
    }
    if (SortDirectionList) {
        // The list is padded with ascending entries up to the sort column, so that reading the
        // entry for that column stays in range.
        while (SortDirectionList->Count() <= FSortColumn)
            SortDirectionList->Add(true);
        FSortDirection = SortDirectionList->GetValue(FSortColumn) ? sdAscending : sdDescending;
        if (FSortColumn == LastSortColumn && ToggleSortDirection) {
            FSortDirection = FSortDirection == sdAscending ? sdDescending : sdAscending;
            SortDirectionList->SetValue(FSortColumn, FSortDirection == sdAscending);
        }
    }
    UpdateSortArrow();
    sortItems();
    if (OnAfterSort)
        OnAfterSort(this);
}

void TListViewSorter::UpdateSortArrow()
{
    // Does nothing for a column outside the list. If ImageIndexAZ is -1 the built-in arrow is
    // used; otherwise the matching image index is shown.
    if (!FListView || FSortColumn < 0 || FSortColumn >= FListView->columnCount())
        return;
    if (ImageIndexAZ == -1)
        LV_ShowSortArrow(FListView, FSortColumn, ascending());
    else
        setColumnImage(FSortColumn, ascending() ? ImageIndexAZ : ImageIndexZA);
}

void TListViewSorter::setColumnImage(int Column, int ImageIndex)
{
    QTreeWidgetItem *header = FListView->headerItem();
    // The index is also stored in the header data. An index of -1, or no image list, gives an
    // empty icon.
    header->setData(Column, kColumnImageRole, ImageIndex);
    header->setIcon(Column, Images && ImageIndex >= 0 ? Images->Icon(ImageIndex) : QIcon());
}

void TListViewSorter::RemoveSortColImg()
{
    if (!FListView)
        return;
    if (ImageIndexAZ == -1)
        LV_ShowSortArrow(FListView, FSortColumn, true, true);
    else if (FSortColumn >= 0 && FSortColumn < FListView->columnCount())
        setColumnImage(FSortColumn, -1);
}

void TListViewSorter::sortItems()
{
    TListView *lv = FListView;
    const int count = lv->topLevelItemCount();
    if (count < 2)
        return;
    // Sorting moves items only: no selection notice reaches the host.
    TSelectEventOff quiet(lv);
    QSignalBlocker block(lv);
    const QList<QTreeWidgetItem *> selected = lv->selectedItems();
    QTreeWidgetItem *current = lv->currentItem();
    const int scroll = lv->verticalScrollBar()->value();
    TUpdatesOff hold(lv);

    QList<QTreeWidgetItem *> items = lv->invisibleRootItem()->takeChildren();
    std::vector<void *> order(items.begin(), items.end());
    // OnCompare replaces the default, which compares the sort column's text as strings.
    const TSortCompareMethod compare = [this](void *a, void *b) {
        auto *i1 = static_cast<TListItem *>(a);
        auto *i2 = static_cast<TListItem *>(b);
        return OnCompare ? OnCompare(i1, i2) : Compare(i1, i2, ctString);
    };
    // Stable: items that compare equal keep their order.
    MQuickSort(order.data(), 0, int(order.size()) - 1, compare);
    items.clear();
    for (void *p : order)
        items.append(static_cast<QTreeWidgetItem *>(p));
    lv->addTopLevelItems(items);

    for (QTreeWidgetItem *item : selected)
        item->setSelected(true);
    if (current)
        lv->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    lv->verticalScrollBar()->setValue(scroll);
}

int TListViewSorter::Compare(TListItem *Item1, TListItem *Item2, TContentType ContentType)
{
    QString value1 = cellText(Item1, FSortColumn);
    QString value2 = cellText(Item2, FSortColumn);
    // The host may rewrite both texts before they are compared.
    if (OnBeforeCompare)
        OnBeforeCompare(FSortColumn, value1, value2, Item1, Item2);
    // The typed comparison turns the result for descending order itself.
    return CompareContent(value1, value2, ContentType, ascending(), noAuto);
}

int TListViewSorter::Compare(int CompareResult) const
{
    // For hosts with their own comparison: applies the sort direction, so a result of 1 becomes -1
    // when sorting descending.
    return ascending() ? CompareResult : -CompareResult;
}

// ---------------------------------------------------------------- incremental search

void TListViewSorter::Beep()
{
    QApplication::beep();
}

void TListViewSorter::searchStateChanged()
{
    if (OnSearchStateChanged)
        OnSearchStateChanged(this);
}

void TListViewSorter::SearchPartShowItem(int Index)
{
    if (!FListView)
        return;
    // The selection is cleared first, so an Index of -1 leaves nothing selected.
    LV_SelNone(FListView);
    if (Index >= 0) {
        LV_Select(FListView, Index);
        FListView->scrollToItem(FListView->topLevelItem(Index));
    }
}

int TListViewSorter::SearchPart(const QString &ToSearch)
{
    SearchPartText = ToSearch;
    SearchPartFoundIndex = -1;
    SearchPartNextIndex = -1;
    if (FListView && !ToSearch.isEmpty()) {
        int start = 0;
        const int selected = LV_FirstSelected(FListView);
        // After a cleared search the next one goes on below the selection.
        if (FSearchCleared && selected >= 0 && FListView->topLevelItemCount() > 1)
            start = selected + 1;
        SearchPartFoundIndex = LV_IndexOfPart(FListView, ToSearch, start);
    }
    FSearchCleared = false;
    SearchPartShowItem(SearchPartFoundIndex);
    if (SearchPartFoundIndex < 0 && !ToSearch.isEmpty())
        Beep();
    if (SearchPartFound())
        SearchPartNextIndex = LV_IndexOfPart(FListView, ToSearch, SearchPartFoundIndex + 1);
    searchStateChanged();
    return SearchPartFoundIndex;
}

void TListViewSorter::SearchPartNext()
{
    // After ClearSearch, the whole search runs again with the last text, starting below the
    // selection.
    if (FSearchCleared) {
        SearchPart(SearchPartText);
        return;
    }
    if (!FListView || SearchPartFoundIndex < 0) {
        Beep();
        searchStateChanged();
        return;
    }
    if (SearchPartNextIndex < 0) {
        // Past the last hit: once more from the top.
        Beep();
        // Continuing the example: after moving from 2 to 5, the next call beeps and starts again
        // at 2.
        SearchPartFoundIndex = LV_IndexOfPart(FListView, SearchPartText, 0);
    } else {
        SearchPartFoundIndex = SearchPartNextIndex;
    }
    SearchPartNextIndex =
        SearchPartFoundIndex >= 0 ? LV_IndexOfPart(FListView, SearchPartText, SearchPartFoundIndex + 1) : -1;
    SearchPartShowItem(SearchPartFoundIndex);
    searchStateChanged();
}

void TListViewSorter::ClearSearch()
{
    // SearchPartText is kept, so SearchPartNext can reuse it.
    SearchPartFoundIndex = -1;
    SearchPartNextIndex = -1;
    FSearchCleared = true;
    searchStateChanged();
}

// ---------------------------------------------------------------- settings

QString TListViewSorter::GetIniIdent() const
{
    if (!FListView)
        return QString();
    const QWidget *parent = FListView->parentWidget();
    // Produces "parentName.listName", or just ".listName" when there is no parent. ".Col" or
    // ".Order" is added to form the key.
    return (parent ? parent->objectName() : QString()) + u'.' + FListView->objectName();
}

void TListViewSorter::LoadFromIni(TCustomIniFile &Ini, const QString &Section, int DefaultCol, bool DefaultAscending)
{
    const QString ident = GetIniIdent();
    int column = Ini.ReadInteger(Section, ident + QStringLiteral(".Col"), DefaultCol);
    // A damaged file must not name a column the list lacks: the direction list
    // would grow up to it.
    if (column >= (FListView ? FListView->columnCount() : 0))
        column = DefaultCol;
    const bool asc = Ini.ReadBool(Section, ident + QStringLiteral(".Order"), DefaultAscending);
    // The stored direction is applied through ChangeDirection. A negative stored column keeps the
    // current column.
    Sort(column, false, true, asc ? sdAscending : sdDescending);
}

void TListViewSorter::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    LoadFromIni(Ini, Section, 0, true);
}

void TListViewSorter::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    const QString ident = GetIniIdent();
    Ini.WriteInteger(Section, ident + QStringLiteral(".Col"), FSortColumn);
    // Writes the effective direction, which comes from the per-column list when that list is kept.
    Ini.WriteBool(Section, ident + QStringLiteral(".Order"), ascending());
}
