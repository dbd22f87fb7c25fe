/*
 * Keeps a flat list view on top of QTreeWidget: each top-level item is a row, column 0 holds the
 * caption and column n+1 holds sub item n, and each row can carry the address of a model object in
 * a private item data role. TListView turns Qt's selection changes into per-item OnSelectItem
 * calls; the LV_ routines select, move and delete rows, and where they change many rows at once
 * they hold that event with TSelectEventOff and screen updates with TUpdatesOff, then fire at most
 * one event themselves. Deletion can ask first, consult a callback that may refuse, and delete the
 * model object. The move routines keep selection and focus on the moved rows.
 */
#include "TavUtilListView.h"

#include "foundation/Dialogs.h"
#include "TavUtilControls.h"
#include "foundation/TavUtilText.h"
#include "platform/rtl/Classes.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>

namespace {

// Item data role holding the model object's address.
constexpr int kDataRole = Qt::UserRole + 0x4C56;


// Only a TListView has a select event; a plain QTreeWidget gets nothing.
void fireSelectItem(QTreeWidget *lv, TListItem *item, bool selected)
{
    if (auto *tlv = qobject_cast<TListView *>(lv))
        tlv->DoSelectItem(item, selected);
}

void setFocused(QTreeWidget *lv, TListItem *item)
{
    // NoUpdate moves the current (focused) item without touching the selection.
    lv->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

QList<TListItem *> selectedInOrder(const QTreeWidget *lv)
{
    QList<TListItem *> result;
    // Rows come in list order, not in the order the user selected them.
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->isSelected())
            result.append(lv->topLevelItem(i));
    return result;
}

bool confirmed(const QString &question)
{
    return MessageDlg(question, mtConfirmation, MsgBtns(mbYes, mbNo)) == mrYes;
}

void freeData(TListItem *item)
{
    // Deletes the model object the row points to and clears the address so it is not used again.
    delete LV_ItemData(item);
    LV_SetItemData(item, nullptr);
}

} // namespace

// ---------------------------------------------------------------- TListView

TListView::TListView(QWidget *parent) : QTreeWidget(parent)
{
    // No expand decorations and whole-row, multi-row selection make the tree behave as a flat
    // list.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Every selection change of the view is routed to selectionChanged_, which calls OnSelectItem
    // per row.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TListView::selectionChanged_);
}

void TListView::DoSelectItem(TListItem *Item, bool Selected)
{
    if (OnSelectItem) {
        auto handler = OnSelectItem;  // the handler may replace itself
        handler(this, Item, Selected);
    }
}

TListItem *TListView::AddItem(const QString &Caption, const QStringList &SubItems, TObject *Data)
{
    // Created with the view as parent, the item becomes a top-level row.
    auto *item = new TListItem(this);
    item->setText(0, Caption);
    for (int i = 0; i < SubItems.size(); ++i)
        item->setText(i + 1, SubItems.at(i));
    LV_SetItemData(item, Data);
    return item;
}

void TListView::selectionChanged_(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Without a handler the index lists are not even built.
    if (!OnSelectItem)
        return;
    auto rowsOf = [this](const QItemSelection &sel) {
        QList<TListItem *> items;
        // With whole-row selection a row brings one index per column; keeping column 0 counts each
        // row once.
        for (const QModelIndex &index : sel.indexes())
            if (index.column() == 0)
                if (TListItem *item = itemFromIndex(index))
                    items.append(item);
        return items;
    };
    const QList<TListItem *> off = rowsOf(deselected);
    const QList<TListItem *> on = rowsOf(selected);
    // Deselections are reported before selections, so a handler sees the old row leave before the
    // new one arrives.
    for (TListItem *item : off)
        DoSelectItem(item, false);
    for (TListItem *item : on)
        DoSelectItem(item, true);
}

TObject *LV_ItemData(const TListItem *Item)
{
    if (!Item)
        return nullptr;
    // The address is stored as an integer; the item does not own the object, only LV_DelItem with
    // FreeData deletes it.
    return reinterpret_cast<TObject *>(Item->data(0, kDataRole).value<quintptr>());
}

void LV_SetItemData(TListItem *Item, TObject *Data)
{
    if (Item)
        Item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(Data)));
}

// ---------------------------------------------------------------- selection

void LV_Select(QTreeWidget *ListView, int Index)
{
    TListItem *item = ListView ? ListView->topLevelItem(Index) : nullptr;
    if (!item)
        return;
    // Adds the row to the selection without clearing the others, makes it current and scrolls it
    // into view.
    item->setSelected(true);
    setFocused(ListView, item);
    ListView->scrollToItem(item);
}

void LV_SelectThisOrPrev(QTreeWidget *ListView, int Index)
{
    if (!ListView)
        return;
    const int count = ListView->topLevelItemCount();
    // Falls back to the row before: after deleting the last of four rows, Index 3 is out of range
    // and row 2 is selected.
    if (Index >= 0 && Index < count)
        LV_Select(ListView, Index);
    else if (Index - 1 >= 0 && Index - 1 < count)
        LV_Select(ListView, Index - 1);
}

void LV_SelAll(QTreeWidget *ListView)
{
    if (!ListView)
        return;
    // Read before selectAll, since afterwards every row is selected.
    const bool noneBefore = ListView->selectedItems().isEmpty();
    {
        // The block limits the guard to selectAll, so Qt's per-row events are held and exactly one
        // event is fired below.
        TSelectEventOff off(ListView);
        ListView->selectAll();
    }
    // When nothing was selected before, the first row is made current and reported; otherwise the
    // first selected row is reported.
    if (noneBefore && ListView->topLevelItemCount() > 0) {
        TListItem *first = ListView->topLevelItem(0);
        first->setSelected(true);
        setFocused(ListView, first);
        fireSelectItem(ListView, first, true);
    } else {
        const int index = LV_FirstSelected(ListView);
        TListItem *item = index >= 0 ? ListView->topLevelItem(index) : nullptr;
        fireSelectItem(ListView, item, item != nullptr);
    }
}

void LV_SelNone(QTreeWidget *ListView)
{
    // Nothing selected means nothing to clear and no event.
    if (!ListView || ListView->selectedItems().isEmpty())
        return;
    {
        TSelectEventOff off(ListView);
        TUpdatesOff hold(ListView);
        ListView->clearSelection();
    }
    // One event with a null item stands for all rows being deselected.
    fireSelectItem(ListView, nullptr, false);
}

void LV_SelInvert(QTreeWidget *ListView)
{
    const int count = ListView ? ListView->topLevelItemCount() : 0;
    if (count == 0)
        return;
    QAbstractItemModel *model = ListView->model();
    // One selection range from the first cell to the last cell covers every row and column.
    const QItemSelection all(model->index(0, 0), model->index(count - 1, std::max(0, model->columnCount() - 1)));
    // Toggle flips each row, and since events are not held here each change reaches OnSelectItem
    // through selectionChanged_.
    ListView->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

int LV_FirstSelected(const QTreeWidget *ListView)
{
    for (int i = 0; ListView && i < ListView->topLevelItemCount(); ++i)
        if (ListView->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

int LV_LastSelected(const QTreeWidget *ListView)
{
    for (int i = ListView ? ListView->topLevelItemCount() - 1 : -1; i >= 0; --i)
        if (ListView->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

TListItem *LV_FocusedItem(const QTreeWidget *ListView)
{
    return ListView ? ListView->currentItem() : nullptr;
}

int LV_Focused(const QTreeWidget *ListView)
{
    TListItem *item = LV_FocusedItem(ListView);
    // The current item's row among the top-level items, or -1 without a current item.
    return item ? ListView->indexOfTopLevelItem(item) : -1;
}

int LV_IndexOfPart(const QTreeWidget *ListView, const QString &Caption, int StartAtItem)
{
    if (!ListView)
        return -1;
    // A negative start counts as 0; the first row from there whose caption gives PosNC a positive
    // result wins.
    for (int i = std::max(StartAtItem, 0); i < ListView->topLevelItemCount(); ++i)
        if (PosNC(Caption, ListView->topLevelItem(i)->text(0)) > 0)
            return i;
    return -1;
}

void LV_SubItemCaption(TListItem *ListItem, int SubItemIndex, const QString &Caption)
{
    if (!ListItem || SubItemIndex < 0)
        return;
    // Missing columns up to the target are filled with empty text first: an item with one column
    // and SubItemIndex 2 gets columns 1 and 2 empty and the caption in column 3.
    for (int col = ListItem->columnCount(); col < SubItemIndex + 1; ++col)
        ListItem->setText(col, QString());
    ListItem->setText(SubItemIndex + 1, Caption);
}

void LV_MaximizeColumn(QTreeWidget *aListView, int ColumnNo, bool DoIt)
{
    if (!DoIt || !aListView || ColumnNo < 0 || ColumnNo >= aListView->columnCount())
        return;
    QHeaderView *header = aListView->header();
    int all = 0;
    for (int i = 0; i < aListView->columnCount(); ++i)
        all += header->sectionSize(i);
    // A zero total with several columns means no sizes are known yet, so nothing is changed; a
    // single column still takes the full width.
    if (all == 0 && aListView->columnCount() > 1)
        return;
    const int others = all - header->sectionSize(ColumnNo);
    // The column gets what the others leave: widths 100, 200, 50, client width 500 and ColumnNo 1
    // give 500 minus 150, so 350.
    header->resizeSection(ColumnNo, std::max(0, ClientWidthWithoutScrollBar(aListView) - others));
}

// ---------------------------------------------------------------- moving

bool LV_MoveItem(QTreeWidget *aListView, int FromPos, int ToPos)
{
    if (!aListView)
        return false;
    const int count = aListView->topLevelItemCount();
    // ToPos is clamped into the list: with five rows ToPos 9 becomes 4.
    ToPos = std::clamp(ToPos, 0, std::max(0, count - 1));
    if (FromPos < 0 || FromPos >= count || FromPos == ToPos)
        return false;
    TUpdatesOff hold(aListView);
    // After take, the list is one shorter, so inserting at ToPos leaves the row exactly at ToPos.
    TListItem *item = aListView->takeTopLevelItem(FromPos);
    aListView->insertTopLevelItem(ToPos, item);
    // The moved row is added to the selection and made current, other selected rows stay selected.
    item->setSelected(true);
    setFocused(aListView, item);
    return true;
}

bool LV_ItemUp(QTreeWidget *aListView)
{
    const int index = LV_FirstSelected(aListView);
    // Only the first selected row moves; row 0 cannot go up.
    if (index <= 0)
        return false;
    return LV_MoveItem(aListView, index, index - 1);
}

bool LV_ItemDown(QTreeWidget *aListView)
{
    const int index = LV_FirstSelected(aListView);
    if (index < 0 || index >= aListView->topLevelItemCount() - 1)
        return false;
    return LV_MoveItem(aListView, index, index + 1);
}

bool LV_ItemsUpPossible(const QTreeWidget *ListView)
{
    return LV_FirstSelected(ListView) > 0;
}

bool LV_ItemsDownPossible(const QTreeWidget *ListView)
{
    const int last = LV_LastSelected(ListView);
    // Possible when the last selected row is not the last row.
    return last >= 0 && last < ListView->topLevelItemCount() - 1;
}

bool LV_ItemsTopPossible(const QTreeWidget *ListView)
{
    return LV_FirstSelected(ListView) >= 0;
}

namespace {

bool moveSelectedOnePlace(QTreeWidget *lv, const TMoveItemProc &moveItemProc, bool up)
{
    // Per-row select events are held for the whole move.
    TSelectEventOff off(lv);
    TListItem *focused = LV_FocusedItem(lv);
    const int count = lv->topLevelItemCount();
    bool ok = true;
    // Each selected row moves one place; MoveItemProc is called first with the old and new index
    // so a parallel model list can follow the same step.
    auto step = [&](int index) {
        if (!lv->topLevelItem(index)->isSelected())
            return;
        const int target = up ? index - 1 : index + 1;
        if (moveItemProc)
            moveItemProc(index, target);
        if (ok)
            ok = LV_MoveItem(lv, index, target);
    };
    // Up runs top-down and down runs bottom-up, so a block of selected rows moves in order: A B C
    // D with B and C selected gives B C A D when moved up.
    if (up)
        for (int i = 1; i < count; ++i)
            step(i);
    else
        for (int i = count - 2; i >= 0; --i)
            step(i);
    // LV_MoveItem makes each moved row current, so the row that had focus before gets it back.
    if (focused && lv->indexOfTopLevelItem(focused) >= 0)
        setFocused(lv, focused);
    return ok;
}

} // namespace

bool LV_ItemsUp(QTreeWidget *ListView, const TMoveItemProc &MoveItemProc)
{
    // Nothing happens when the first selected row is already at the top.
    if (!LV_ItemsUpPossible(ListView))
        return false;
    return moveSelectedOnePlace(ListView, MoveItemProc, true);
}

bool LV_ItemsDown(QTreeWidget *ListView, const TMoveItemProc &MoveItemProc)
{
    if (!LV_ItemsDownPossible(ListView))
        return false;
    return moveSelectedOnePlace(ListView, MoveItemProc, false);
}

// ---------------------------------------------------------------- deleting

TDelItemResult LV_DelItemEx(QTreeWidget *ListView, int Index, bool Confirm, bool FreeData,
                            const TDelItemFunc &DelItemFunc)
{
    TListItem *item = ListView ? ListView->topLevelItem(Index) : nullptr;
    if (!item)
        return diNo;
    // Ask before the callback, which removes the model object.
    if (Confirm
        && !confirmed(QStringLiteral("Eintrag \"%1\" aus der Liste löschen?").arg(item->text(0))))
        return diNo;
    // A refusing callback keeps the row and its data and reports diYesNone.
    if (DelItemFunc && !DelItemFunc(item))
        return diYesNone;
    if (FreeData)
        freeData(item);
    // Deleting a QTreeWidgetItem removes it from the view.
    delete item;
    // The row that moved up into Index is selected, or the one before when the last row was
    // deleted.
    LV_SelectThisOrPrev(ListView, Index);
    return diYesAll;
}

bool LV_DelItem(QTreeWidget *ListView, int Index, bool Confirm, bool FreeData)
{
    return LV_DelItemEx(ListView, Index, Confirm, FreeData) == diYesAll;
}

TDelItemResult LV_DelItemsEx(QTreeWidget *ListView, bool Confirm, bool FreeData, const TDelItemFunc &DelItemFunc)
{
    if (!ListView)
        return diNo;
    const QList<TListItem *> selected = selectedInOrder(ListView);
    // A single selection takes the one-item path, with the question naming the item.
    if (selected.size() == 1)
        return LV_DelItemEx(ListView, ListView->indexOfTopLevelItem(selected.first()), Confirm, FreeData,
                            DelItemFunc);
    if (selected.isEmpty())
        return diNo;
    if (Confirm && !confirmed(QStringLiteral("%1 Einträge aus der Liste löschen?").arg(selected.size())))
        return diNo;
    const int countBefore = ListView->topLevelItemCount();
    const int firstIndex = ListView->indexOfTopLevelItem(selected.first());
    {
        TUpdatesOff hold(ListView);
        // Each selected row is offered to the callback on its own; refused rows stay in place.
        for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
            TListItem *item = *it;
            if (DelItemFunc && !DelItemFunc(item))
                continue;
            if (FreeData)
                freeData(item);
            delete item;
        }
    }
    LV_SelectThisOrPrev(ListView, firstIndex);
    // The outcome is counted from the rows actually gone: four selected and one refused give three
    // removed, so diYesPartial.
    const int removed = countBefore - ListView->topLevelItemCount();
    if (removed == int(selected.size()))
        return diYesAll;
    return removed == 0 ? diYesNone : diYesPartial;
}

// ---------------------------------------------------------------- moving selected items

void LV_MoveSelectedItems(QTreeWidget *Source, QTreeWidget *Dest, int InsertAt)
{
    if (!Source || !Dest)
        return;
    const QList<TListItem *> selected = selectedInOrder(Source);
    if (selected.isEmpty())
        return;
    TUpdatesOff holdSource(Source);
    TUpdatesOff holdDest(Dest);
    // An InsertAt outside the target list appends at its end.
    int at = InsertAt < 0 || InsertAt > Dest->topLevelItemCount() ? Dest->topLevelItemCount() : InsertAt;
    for (TListItem *item : selected) {
        const int index = Source->indexOfTopLevelItem(item);
        // Each selected row before the target shifts the target down by one once it is taken out:
        // A B C D E, A and C selected, InsertAt 4 yields B D A C E, still in front of E.
        if (Source == Dest && index < at)
            --at;  // the same list closes up in front of the target
        Source->takeTopLevelItem(index);
    }
    // The rows keep their relative order at the target.
    for (TListItem *item : selected)
        Dest->insertTopLevelItem(at++, item);
}

void LV_MoveSelectedItems(QTreeWidget *Source, QTreeWidget *Dest, int ItemX, int ItemY)
{
    if (!Source || !Dest)
        return;
    TListItem *target = Dest->itemAt(ItemX, ItemY);
    const int index = target ? Dest->indexOfTopLevelItem(target) : -1;
    // The rows go in after the row under the point, or at the end when the point hits no row.
    LV_MoveSelectedItems(Source, Dest, index >= 0 ? index + 1 : -1);
}

void LV_MoveSelectedItems(QTreeWidget *ListView, int InsertAt)
{
    if (!ListView)
        return;
    const QList<TListItem *> selected = selectedInOrder(ListView);
    if (selected.isEmpty())
        return;
    TSelectEventOff off(ListView);
    TUpdatesOff hold(ListView);
    TListItem *focused = LV_FocusedItem(ListView);
    const int count = ListView->topLevelItemCount();
    // Here InsertAt names the row to insert after; when it is out of range the rows go to the end.
    TListItem *anchor = InsertAt >= 0 && InsertAt < count ? ListView->topLevelItem(InsertAt) : nullptr;
    int at = anchor ? InsertAt + 1 : count;
    TListItem *focusedCopy = nullptr;
    QList<TListItem *> copies;
    // Copies are inserted first and the originals removed afterwards, so the anchor row and the
    // insert positions stay valid: A B C D with A selected and InsertAt 2 gives B C A D.
    for (TListItem *item : selected) {
        TListItem *copy = item->clone();  // keeps texts and the model object
        ListView->insertTopLevelItem(at++, copy);
        copies.append(copy);
        if (item == focused)
            focusedCopy = copy;
    }
    for (TListItem *copy : copies)
        copy->setSelected(true);
    // The originals are deselected and deleted without freeing their model objects, which the
    // copies still point to.
    for (TListItem *item : selected) {
        item->setSelected(false);
        delete item;
    }
    // The copy of the row that had focus takes the focus over.
    if (focusedCopy)
        setFocused(ListView, focusedCopy);
}

void LV_MoveSelectedItems(QTreeWidget *ListView, int ItemX, int ItemY)
{
    if (!ListView)
        return;
    TListItem *target = ListView->itemAt(ItemX, ItemY);
    LV_MoveSelectedItems(ListView, target ? ListView->indexOfTopLevelItem(target) : -1);
}

void LV_ShowSortArrow(QTreeWidget *ListView, int Column, bool Up, bool RemoveIndicator)
{
    if (!ListView || Column < 0 || Column >= ListView->columnCount())
        return;
    QHeaderView *header = ListView->header();
    if (RemoveIndicator) {
        // A section of -1 hides the arrow; it is removed only when it is shown on this column.
        if (header->sortIndicatorSection() == Column)
            header->setSortIndicator(-1, header->sortIndicatorOrder());
        return;
    }
    header->setSortIndicatorShown(true);
    // Up shows an ascending arrow, otherwise descending; the rows are not sorted by this.
    header->setSortIndicator(Column, Up ? Qt::AscendingOrder : Qt::DescendingOrder);
}
