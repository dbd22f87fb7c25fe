/*
 * Drives a record editor over a list view. The host forwards each selection notice to SelectItem,
 * which first offers to save pending changes and then starts a short single-shot pause. When the
 * pause ends, EvNewOrSelTimer loads the chosen item, or starts a new record, through the host's
 * events and tells the host which buttons to enable. Post, Cancel, Delete, Clone and Search also
 * work through host callbacks. The class keeps raw pointers to the loaded item, the pending item
 * and the last selection, and alive and forget keep these from being used after an item is
 * removed.
 */
#include "ListViewEdit.h"

#include "ListViewSorter.h"

#include "foundation/Dialogs.h"
#include "foundation/TavUtilConvert.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include <utility>

namespace {

// Takes the list view's selection handler away for a while.
class SelectHandlerOff {
public:
    // std::exchange moves the handler out and leaves null, so notices raised inside the scope
    // reach nobody. The destructor puts the handler back on every way out of the scope.
    explicit SelectHandlerOff(TListView *lv) : m_lv(lv), m_saved(std::exchange(lv->OnSelectItem, nullptr)) {}
    ~SelectHandlerOff() { m_lv->OnSelectItem = std::move(m_saved); }
    SelectHandlerOff(const SelectHandlerOff &) = delete;
    SelectHandlerOff &operator=(const SelectHandlerOff &) = delete;

private:
    TListView *m_lv;
    TListView::TSelectItemEvent m_saved;
};

// Holds off a widget's repainting for a scope and then restores the earlier state instead of
// switching updates on, so nested guards leave the widget frozen until the outermost guard ends.
class UpdatesOff {
public:
    explicit UpdatesOff(QWidget *w) : m_w(w), m_was(w->updatesEnabled()) { w->setUpdatesEnabled(false); }
    ~UpdatesOff() { m_w->setUpdatesEnabled(m_was); }
    UpdatesOff(const UpdatesOff &) = delete;
    UpdatesOff &operator=(const UpdatesOff &) = delete;

private:
    QWidget *m_w;
    bool m_was;
};

} // namespace

// Each startTimer restarts the single-shot timer, which pushes the end of the pause back. A quick
// run of selection notices therefore loads only the last item. The timer is a child of this
// object, so Qt deletes it together with the editor.
TListViewEdit::TListViewEdit(QObject *Parent) : QObject(Parent)
{
    NewOrSelTimer = new QTimer(this);
    NewOrSelTimer->setObjectName(QStringLiteral("NewOrSelTimer"));
    NewOrSelTimer->setSingleShot(true);
    NewOrSelTimer->setInterval(SelectDelay);
    connect(NewOrSelTimer, &QTimer::timeout, this, &TListViewEdit::EvNewOrSelTimer);
    InitVars();
}

TListViewEdit::~TListViewEdit()
{
    // Clears Pending and stops a running pause before the child timer goes away with this object.
    stopTimer();
}

void TListViewEdit::SetListViewSorter(TListViewSorter *Value)
{
    FListViewSorter = Value;
}

// Resets selection state only. The change flags, IsNew and the timer are left alone, and
// SelectItemInit stops the timer and clears FChanged and FChangedAnyTime around this call.
void TListViewEdit::InitVars()
{
    AllowSetChanged = true;
    Enabled = true;
    FirstItemsCountChanged = true;
    NewCalledByUser = false;
    SearchAllAdded = false;
    AlwaysSelect = false;
    Error = false;
    ErrorItem = nullptr;
    LastSelected = nullptr;
    TimerSelItem = nullptr;
    TimerForNew = false;
    LastSelection.Clear();
}

// ---------------------------------------------------------------- helpers

bool TListViewEdit::alive(const TListItem *Item) const
{
    // Compares the address only: a removed item is never touched.
    return Item && FListView && FListView->indexOfTopLevelItem(const_cast<TListItem *>(Item)) >= 0;
}

// Gives the first selected top-level item according to LV_FirstSelected, or null when nothing is
// selected or no list view is set.
TListItem *TListViewEdit::selectedItem() const
{
    if (!FListView)
        return nullptr;
    const int index = LV_FirstSelected(FListView);
    return index >= 0 ? FListView->topLevelItem(index) : nullptr;
}

int TListViewEdit::selectedCount() const
{
    return FListView ? int(FListView->selectedItems().size()) : 0;
}

// Records every selected top-level item in list order. PostIntern later passes those that still
// exist to OnPostMulti, so one edit can apply to a whole multi-selection.
void TListViewEdit::setLastSelection()
{
    LastSelection.Clear();
    if (!FListView)
        return;
    for (int i = 0; i < FListView->topLevelItemCount(); ++i)
        if (FListView->topLevelItem(i)->isSelected())
            LastSelection.Add(FListView->topLevelItem(i));
}

// Must run before an item is deleted, because it clears every raw pointer to that item. A pause
// waiting to load this item is stopped, but a pause for a new record goes on because it does not
// depend on the item.
void TListViewEdit::forget(TListItem *Item)
{
    if (TimerSelItem == Item) {
        TimerSelItem = nullptr;
        if (!TimerForNew)
            stopTimer();
    }
    if (LastSelected == Item)
        LastSelected = nullptr;
    if (ErrorItem == Item)
        ErrorItem = nullptr;
    // The loop runs backwards so that Delete does not shift the entries that have not been checked
    // yet.
    for (int i = LastSelection.Count() - 1; i >= 0; --i)
        if (LastSelection.Get(i) == Item)
            LastSelection.Delete(i);
}

// ItemNr is the 1-based position of the loaded item, or -1 for a new record or none. For example,
// the third item of ten gives (3, 10).
void TListViewEdit::itemsCountChanged(int ItemNr)
{
    if (OnItemsCountChanged)
        OnItemsCountChanged(this, ItemNr, FListView ? FListView->topLevelItemCount() : 0);
}

void TListViewEdit::enablePost(bool DoIt)
{
    if (OnEnablePost)
        OnEnablePost(this, DoIt);
}

void TListViewEdit::enableCancel(bool DoIt)
{
    if (OnEnableCancel)
        OnEnableCancel(this, DoIt);
}

void TListViewEdit::enableDelete(bool DoIt)
{
    if (OnEnableDelete)
        OnEnableDelete(this, DoIt);
}

// ---------------------------------------------------------------- selection and the pause

bool TListViewEdit::SelectPending() const
{
    return Pending;
}

void TListViewEdit::startTimer()
{
    Pending = true;
    NewOrSelTimer->start();
}

void TListViewEdit::stopTimer()
{
    Pending = false;
    NewOrSelTimer->stop();
}

// For the same target, with no new record armed and no Force, the pause is resumed only if it was
// running before SelectItem stopped it. Clicking the item that is already loaded therefore does
// not reload it, and Cancel sets ForceReArm to get a reload.
void TListViewEdit::armItem(TListItem *Item, bool Force, bool WasPending)
{
    if (Item == TimerSelItem && !TimerForNew && !Force) {
        // Loaded already, or still waiting for it: nothing to load anew.
        if (WasPending)
            startTimer();
        return;
    }
    TimerSelItem = Item;
    TimerForNew = false;
    startTimer();
}

void TListViewEdit::armNew()
{
    TimerSelItem = nullptr;
    TimerForNew = true;
    startTimer();
}

void TListViewEdit::SelectItem(TListItem *Item, bool Selected)
{
    Q_ASSERT_X(FListView, "SelectItem", "ListView ist nicht gesetzt");
    if (!FListView)
        return;
    // The very first notice also reports the count, with -1 because nothing is loaded yet.
    if (FirstItemsCountChanged) {
        FirstItemsCountChanged = false;
        itemsCountChanged(-1);
    }
    // Pending is read before stopTimer clears it, so armItem can resume a pause that was already
    // running for the same item.
    const bool wasPending = Pending;
    stopTimer();
    if (QCoreApplication::closingDown() || !Enabled || Searching)
        return;
    if (Error) {
        // The notice that follows a refused post.
        if (Selected)
            Error = false;
        return;
    }
    // A refused or failed save sets Error. The next notices are then swallowed, and the first one
    // that reports a selection clears Error without loading anything. ErrorItem remembers the item
    // that was about to be loaded.
    if (!PostAskIfChanged(Item, false)) {
        Error = true;
        ErrorItem = Item;
        return;
    }
    // Saving may have selected the saved item meanwhile: what the list shows counts.
    TListItem *selected = Selected && Item && alive(Item) && Item->isSelected() ? Item : selectedItem();
    // With an item selected, the pause is armed to load it. With nothing selected, it is armed for
    // a new record only if OnNew is set. Otherwise nothing is armed.
    if (selected)
        armItem(selected, ForceReArm, wasPending);
    else if (OnNew)
        armNew();
    LastSelected = selected;
    setLastSelection();
    // PostIntern treats LastSelected and LastSelection as the loaded record. FChanged is cleared
    // because PostAskIfChanged has already saved or dropped the edits.
    FChanged = false;
}

// The Pending guard makes a direct call, or a timeout that arrives after stopTimer, do nothing.
// AllowSetChanged is off while the host fills its fields, so change handlers that call SetChanged
// do not mark the fresh record as changed.
void TListViewEdit::EvNewOrSelTimer()
{
    if (!Pending)
        return;
    stopTimer();
    AllowSetChanged = false;
    if (TimerForNew) {
        // If something was selected during the pause, no new record is started.
        if (!selectedItem()) {
            IsNew = true;
            if (OnNew)
                OnNew(this, NewCalledByUser);
            itemsCountChanged(-1);
            enablePost(true);
            enableCancel(false);
            enableDelete(false);
        }
    } else if (alive(TimerSelItem)) {
        IsNew = false;
        if (OnSelectItem)
            OnSelectItem(this, TimerSelItem);
        itemsCountChanged(FListView->indexOfTopLevelItem(TimerSelItem) + 1);
        enablePost(false);
        enableCancel(false);
        enableDelete(true);
    }
    AllowSetChanged = true;
    NewCalledByUser = false;
}

// Resets everything and then calls SelectItem with no item. With nothing selected and OnNew set,
// this arms a new record. It also reports the count again, because InitVars has set
// FirstItemsCountChanged.
void TListViewEdit::SelectItemInit()
{
    stopTimer();
    InitVars();
    FChanged = false;
    FChangedAnyTime = false;
    SelectItem(nullptr, false);
}

// Loads whatever the list has selected right now, or starts a new record when nothing is selected.
void TListViewEdit::SelectItemInitDef()
{
    TListItem *item = selectedItem();
    SelectItem(item, item != nullptr);
}

// ---------------------------------------------------------------- changes

void TListViewEdit::SetChanged(bool Value)
{
    Q_ASSERT_X(FListView, "SetChanged", "Assertion fehlgeschlagen");
    // Ignored while a record is being loaded. Setting true enables Post, and enables Cancel only
    // when an existing item is selected, since a new record has nothing to go back to. Setting
    // false leaves the buttons as they are.
    if (!FListView || !AllowSetChanged)
        return;
    FChanged = Value;
    if (Value) {
        enablePost(true);
        if (selectedItem())
            enableCancel(true);
    }
}

void TListViewEdit::ChangedAllFalse()
{
    FChanged = false;
    FChangedAnyTime = false;
}

// ---------------------------------------------------------------- new, post, cancel

void TListViewEdit::New()
{
    NewIntern(true);
}

// With a selection, clearing it makes the list send a notice that the host forwards to SelectItem,
// which saves or drops the edits and arms a new record. With no selection, SelectItem is called
// directly. NewCalledByUser is passed to OnNew and reset when the pause ends.
void TListViewEdit::NewIntern(bool IsCalledByUser)
{
    if (!FListView)
        return;
    NewCalledByUser = IsCalledByUser;
    if (selectedItem()) {
        FListView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        LV_SelNone(FListView);  // its notice reaches SelectItem
    } else {
        SelectItem(nullptr, false);
    }
}

bool TListViewEdit::Post()
{
    return PostIntern(true, false);
}

bool TListViewEdit::PostAsNew()
{
    return PostIntern(true, true);
}

bool TListViewEdit::PostIntern(bool SelectSavedItem, bool SaveAsNewItem)
{
    if (!FListView)
        return false;
    // The loaded record is LastSelected, but only if it is still in the list. OnPostCheck can veto
    // the save.
    TListItem *loaded = alive(LastSelected) ? LastSelected : nullptr;
    bool doIt = true;
    if (OnPostCheck)
        OnPostCheck(this, loaded, doIt);
    if (!doIt)
        return false;
    FChangedAnyTime = true;
    FChanged = false;
    // With no loaded record, or for save-as-new, a blank item is appended and filled by OnPost and
    // by OnPostMulti as a one-item list. If the host keeps the item, it becomes current and is
    // scrolled into view.
    if (!loaded || SaveAsNewItem) {
        TListItem *item = FListView->AddItem(QString());
        if (OnPost)
            OnPost(this, item);
        TListItemRefList one;
        one.Add(item);
        if (OnPostMulti)
            OnPostMulti(this, one);
        if (SelectSavedItem && alive(item)) {
            FListView->setCurrentItem(item);
            FListView->scrollToItem(item);
        }
    } else {
        // Otherwise every item of the last selection that still exists is posted together. OnPost
        // gets only the first one. If none are left, the loaded item is posted alone.
        TListItemRefList items;
        for (int i = 0; i < LastSelection.Count(); ++i)
            if (alive(LastSelection.Get(i)))
                items.Add(LastSelection.Get(i));
        if (items.Count() == 0)
            items.Add(loaded);
        if (OnPost)
            OnPost(this, items.Get(0));
        if (OnPostMulti)
            OnPostMulti(this, items);
    }
    // After a save nothing is pending, so Post and Cancel are disabled, and Delete depends only on
    // whether something is selected.
    enablePost(false);
    enableCancel(false);
    enableDelete(selectedItem() != nullptr);
    return true;
}

bool TListViewEdit::PostAskIfChanged(bool AllowCancel)
{
    return PostAskIfChanged(selectedItem(), AllowCancel);
}

// Returns true when there is nothing to save, when the editor is disabled, or when the changes
// were saved or dropped. It returns false when a cancel is allowed and chosen, or when the save is
// vetoed. DoIt starts as true, so without OnPostQuery the changes are saved without asking.
bool TListViewEdit::PostAskIfChanged(TListItem *Item, bool AllowCancel)
{
    if (!FChanged || !Enabled)
        return true;
    bool doIt = true;
    bool cancel = false;
    if (OnPostQuery)
        OnPostQuery(this, Item, doIt, cancel, AllowCancel);
    if (doIt)
        return PostIntern(true, false);
    // A cancel counts only when AllowCancel is set. Otherwise it is treated as dropping the
    // changes.
    if (cancel && AllowCancel)
        return false;
    // The changes are dropped.
    FChanged = false;
    if (OnCancel)
        OnCancel(this, Item);
    return true;
}

// FChanged is cleared first so SelectItem does not ask to save. ForceReArm makes armItem start a
// new pause even for the loaded item, so the fields get their stored values back. OnCancel runs
// right away, before that reload happens.
void TListViewEdit::Cancel()
{
    if (!FListView)
        return;
    TListItem *item = selectedItem();
    bool doIt = true;
    if (OnBeforeCancel)
        OnBeforeCancel(this, item, doIt);
    if (!doIt)
        return;
    FChanged = false;
    ForceReArm = true;
    SelectItem(item, item != nullptr);
    ForceReArm = false;
    if (OnCancel)
        OnCancel(this, item);
}

// ---------------------------------------------------------------- delete and clone

void TListViewEdit::Delete()
{
    if (!FListView || selectedCount() == 0)
        return;
    const bool multiSelect = FListView->selectionMode() == QAbstractItemView::ExtendedSelection
                             || FListView->selectionMode() == QAbstractItemView::MultiSelection;
    // Several items are deleted together only in multi-selection modes. Otherwise only the first
    // selected item is deleted. OnDeleteQuery gets null when several items are being deleted.
    if (selectedCount() > 1 && multiSelect) {
        bool doIt = true;
        if (OnDeleteQuery)
            OnDeleteQuery(this, nullptr, doIt);
        if (!doIt)
            return;
        // The fields showed the deleted items: nothing is left to save.
        FChanged = false;
        bool any = false;
        {
            // Selection notices and repaints are off while deleting. The loop runs backwards so
            // that removing an item does not shift items not yet visited. Each item goes to
            // OnDelete and is forgotten before it is deleted.
            SelectHandlerOff off(FListView);
            UpdatesOff hold(FListView);
            for (int i = FListView->topLevelItemCount() - 1; i >= 0; --i) {
                TListItem *item = FListView->topLevelItem(i);
                if (!item->isSelected())
                    continue;
                if (OnDelete)
                    OnDelete(this, item);
                forget(item);
                delete item;
                if (OnAfterDelete)
                    OnAfterDelete(this);
                any = true;
            }
        }
        if (any)
            FChangedAnyTime = true;
        FListView->DoSelectItem(nullptr, false);
    } else {
        TListItem *item = selectedItem();
        bool doIt = true;
        if (OnDeleteQuery)
            OnDeleteQuery(this, item, doIt);
        if (!doIt)
            return;
        FChanged = false;
        if (OnDelete)
            OnDelete(this, item);
        forget(item);
        LV_DelItem(FListView, FListView->indexOfTopLevelItem(item), false, false);
        if (OnAfterDelete)
            OnAfterDelete(this);
        FChangedAnyTime = true;
    }
    // The count is reported for whatever is selected after the delete, or -1 when nothing is.
    TListItem *selected = selectedItem();
    itemsCountChanged(selected ? FListView->indexOfTopLevelItem(selected) + 1 : -1);
}

// Needs OnClone. Pending edits are saved without a cancel option, and if the record is still
// changed the save was refused, so no copy is made. Item is checked again because the host
// callbacks during saving may have removed it. The copy goes right after its source, and it is
// deleted again if OnClone vetoes it.
void TListViewEdit::Clone(TListItem *Item)
{
    if (!Item || !OnClone || !alive(Item))
        return;
    PostAskIfChanged(Item, false);
    if (FChanged) {
        MessageDlg(QStringLiteral("Der geänderte Eintrag wurde nicht gespeichert, daher wurde keine Kopie angelegt."),
                   mtWarning, mbOKOnly);
        return;
    }
    if (!alive(Item))
        return;
    TListItem *copy = Item->clone();
    {
        UpdatesOff hold(FListView);
        FListView->insertTopLevelItem(FListView->indexOfTopLevelItem(Item) + 1, copy);
    }
    bool doIt = true;
    OnClone(this, Item, copy, doIt);
    if (doIt)
        FChangedAnyTime = true;
    else
        delete copy;
}

// ---------------------------------------------------------------- search

void TListViewEdit::refill(const QString &ToSearch)
{
    // Searching makes SelectItem ignore the notices raised while the list is cleared. The raw
    // pointers are reset because clear deletes every item. The host adds the found items, and the
    // list is sorted once at the end.
    Searching = true;  // BeginSearch
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        SelectHandlerOff off(FListView);
        UpdatesOff hold(FListView);
        FListView->clear();
        TimerSelItem = nullptr;
        LastSelected = nullptr;
        ErrorItem = nullptr;
        LastSelection.Clear();
        if (OnSearchAddFound)
            OnSearchAddFound(this, ToSearch);
        if (FListViewSorter)
            FListViewSorter->Sort(false);
    }
    QApplication::restoreOverrideCursor();
    Searching = false;  // EndSearch
}

bool TListViewEdit::Search(const QString &ToSearch)
{
    if (!FListView)
        return false;
    // Pending edits are saved or dropped and a new record is started before the list changes. For
    // empty text, the full list is loaded only once, until a non-empty search or SearchNotAllAdded
    // resets SearchAllAdded.
    PostAskIfChanged(false);
    FChanged = false;
    NewIntern(false);
    if (ToSearch.isEmpty()) {
        if (!SearchAllAdded) {
            refill(QString());
            SearchAllAdded = true;
            itemsCountChanged(-1);
        }
        return false;
    }
    SearchAllAdded = false;
    refill(ToSearch);
    const int count = FListView->topLevelItemCount();
    if (count == 1) {
        TListItem *item = FListView->topLevelItem(0);
        // A single hit is loaded at once, without the pause. Stopping the timer drops the new
        // record that NewIntern armed, and with the handler off setCurrentItem does not reach
        // SelectItem again. The state is then set as it would be after the pause.
        stopTimer();
        {
            SelectHandlerOff off(FListView);
            FListView->setCurrentItem(item);
        }
        TimerSelItem = item;
        TimerForNew = false;
        LastSelected = item;
        setLastSelection();
        IsNew = false;
        AllowSetChanged = false;
        if (OnSelectItem)
            OnSelectItem(this, item);
        AllowSetChanged = true;
        itemsCountChanged(1);
        enablePost(false);
        enableCancel(false);
        enableDelete(true);
    } else {
        itemsCountChanged(-1);
    }
    return count > 0;
}

void TListViewEdit::SearchAll()
{
    if (!FListView)
        return;
    refill(QString());
    SearchAllAdded = true;
}

// ---------------------------------------------------------------- small helpers for hosts

bool TListViewEdit::IsUnique(int ItemIndexOfKey, TListItem *Item) const
{
    // ItemIndexOfKey is where a key was found, or negative when it was not found. For example, a
    // key found at 4 is unique for the item at 4 but not for the item at 2.
    if (ItemIndexOfKey < 0)
        return true;
    return Item && FListView && ItemIndexOfKey == FListView->indexOfTopLevelItem(Item);
}

void TListViewEdit::ItemWasChecked(TListItem *Item)
{
    // Remembers the check state of column 0 so that CheckedChanged can compare against it later. A
    // null item counts as unchecked.
    CheckedOld = Item && Item->checkState(0) == Qt::Checked;
}

bool TListViewEdit::CheckedChanged(TListItem *Item) const
{
    return Item && (Item->checkState(0) == Qt::Checked) != CheckedOld;
}

bool TListViewEdit::DeleteQueryMsg(const QString &SingularName, const QString &PluralName, TListItem *Item)
{
    // One item is named in quotes. Otherwise the count is used with the plural, so three selected
    // items with "Gruppen" give "3 Gruppen aus Liste löschen?". The result is true only for Yes.
    const int count = selectedCount();
    TListItem *item = Item ? Item : selectedItem();
    QString msg;
    if (count == 1 && item)
        msg = SingularName + QStringLiteral(" \"") + item->text(0) + u'"';
    else
        msg = QString::number(count) + u' ' + PluralName;
    msg += QStringLiteral(" aus Liste löschen?");
    return MessageDlg(msg, mtConfirmation, mbYesNo) == mrYes;
}

QString TListViewEdit::FormatItemsCount(int SelecedItemNr, int ItemsCount) const
{
    // For example, (-1, 12) gives "Neu / 12" and (3, 12) gives "3 / 12".
    return (SelecedItemNr == -1 ? QStringLiteral("Neu") : QString::number(SelecedItemNr)) + QStringLiteral(" / ") +
           QString::number(ItemsCount);
}

QString TListViewEdit::FormatItemsCount(int SelecedItemNr, int ItemsCount, QString &MultiSelInfo,
                                        const QString &ItemNameNew, const QString &ItemNamePlural,
                                        const QString &ItemNameSingular) const
{
    // MultiSelInfo is filled only when two or more items are selected. For example, with one item
    // selected, SelecedItemNr 3, 12 items and singular "Gruppe", the result is "Gruppe 3 von 12".
    const int selected = selectedCount();
    MultiSelInfo = selected >= 2 ? QStringLiteral("Geänderte Einstellungen wirken sich auf %1 %2 aus.")
                                       .arg(selected)
                                       .arg(ItemNamePlural)
                                 : QString();
    if (SelecedItemNr < 0)
        return ItemNameNew;
    if (selected == 0)
        return PluralCaption2(ItemsCount, ItemNameSingular, ItemNamePlural, false);
    if (selected == 1)
        return QStringLiteral("%1 %2 von %3").arg(ItemNameSingular).arg(SelecedItemNr).arg(ItemsCount);
    return QStringLiteral("%1 von %2").arg(PluralCaption2(selected, ItemNameSingular, ItemNamePlural, false)).arg(ItemsCount);
}
