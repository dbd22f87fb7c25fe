// Turns a list view and a set of edit fields into a small record editor:
// selecting an item loads it after a short pause, typing marks the record
// changed, and New, Post, Cancel and Delete ask the host through events.
#pragma once

#include "foundation/TavLists.h"
#include "ListViewSorter.h"
#include "foundation/ui/TavUtilListView.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;

class TListViewEdit : public QObject {
    Q_OBJECT
public:
    explicit TListViewEdit(QObject *Parent = nullptr);
    ~TListViewEdit() override;

    using TNewEvent = std::function<void(QObject *Sender, bool CalledByUser)>;
    using TItemEvent = std::function<void(QObject *Sender, TListItem *Item)>;
    using TItemDoItEvent = std::function<void(QObject *Sender, TListItem *Item, bool &DoIt)>;
    using TPostMultiEvent = std::function<void(QObject *Sender, TListItemRefList &Items)>;
    using TPostQueryEvent =
        std::function<void(QObject *Sender, TListItem *Item, bool &DoIt, bool &Cancel, bool AllowCancel)>;
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TCloneEvent = std::function<void(QObject *Sender, TListItem *SourceItem, TListItem *NewItem, bool &DoIt)>;
    using TSearchAddFoundEvent = std::function<void(QObject *Sender, const QString &ToSearch)>;
    using TItemsCountChangedEvent = std::function<void(QObject *Sender, int ItemNr, int ItemsCount)>;
    using TBoolEvent = std::function<void(QObject *Sender, bool DoIt)>;

    TListView *ListView() const { return FListView; }
    void SetListView(TListView *Value) { FListView = Value; }
    TListViewSorter *ListViewSorter() const { return FListViewSorter; }
    void SetListViewSorter(TListViewSorter *Value);

    // Off while a record is being loaded: field changes then do not count.
    bool AllowSetChanged = true;
    bool Enabled = true;

    bool Changed() const { return FChanged; }
    // The host calls it from its fields' change handlers.
    void SetChanged(bool Value);
    // Some post or delete happened since the last reset.
    bool ChangedAnyTime() const { return FChangedAnyTime; }
    void SetChangedAnyTime(bool Value) { FChangedAnyTime = Value; }
    bool ItemIsNew() const { return IsNew; }

    TNewEvent OnNew;
    TItemEvent OnSelectItem;
    TItemDoItEvent OnPostCheck;
    TItemEvent OnPost;
    TPostMultiEvent OnPostMulti;
    TPostQueryEvent OnPostQuery;
    TItemDoItEvent OnBeforeCancel;
    TItemEvent OnCancel;
    TItemDoItEvent OnDeleteQuery;
    TItemEvent OnDelete;
    TNotifyEvent OnAfterDelete;
    TCloneEvent OnClone;
    TSearchAddFoundEvent OnSearchAddFound;
    TItemsCountChangedEvent OnItemsCountChanged;
    TBoolEvent OnEnablePost, OnEnableCancel, OnEnableDelete;

    void New();
    bool Post();
    bool PostAsNew();
    void Cancel();
    void Delete();
    void Clone(TListItem *Item);
    bool Search(const QString &ToSearch);
    void SearchAll();
    void SearchNotAllAdded() { SearchAllAdded = false; }

    // The host calls it from the list view's selection handler.
    void SelectItem(TListItem *Item, bool Selected);
    void SelectItemInit();
    void SelectItemInitDef();

    bool PostAskIfChanged(bool AllowCancel);
    bool PostAskIfChanged(TListItem *Item, bool AllowCancel);
    void ChangedAllFalse();

    bool IsUnique(int ItemIndexOfKey, TListItem *Item) const;
    bool CheckedChanged(TListItem *Item) const;
    void ItemWasChecked(TListItem *Item);
    bool DeleteQueryMsg(const QString &SingularName, const QString &PluralName, TListItem *Item);
    QString FormatItemsCount(int SelecedItemNr, int ItemsCount) const;
    QString FormatItemsCount(int SelecedItemNr, int ItemsCount, QString &MultiSelInfo, const QString &ItemNameNew,
                             const QString &ItemNamePlural, const QString &ItemNameSingular) const;

    // The pause after the last selection notice, in milliseconds.
    static constexpr int SelectDelay = 100;
    // A selection or a new record waits for the pause to end.
    bool SelectPending() const;
    // The end of the pause: loads what was selected last.
    void EvNewOrSelTimer();

private:
    void InitVars();
    void NewIntern(bool IsCalledByUser);
    bool PostIntern(bool SelectSavedItem, bool SaveAsNewItem);
    void startTimer();
    void stopTimer();
    void armItem(TListItem *Item, bool Force, bool WasPending);
    void armNew();
    void forget(TListItem *Item);
    bool alive(const TListItem *Item) const;
    TListItem *selectedItem() const;
    int selectedCount() const;
    void setLastSelection();
    void itemsCountChanged(int ItemNr);
    void enablePost(bool DoIt);
    void enableCancel(bool DoIt);
    void enableDelete(bool DoIt);
    void refill(const QString &ToSearch);

    QPointer<TListView> FListView;
    QPointer<TListViewSorter> FListViewSorter;
    bool FChanged = false;
    bool FChangedAnyTime = false;
    bool IsNew = false;
    // The item the pause ends on (or last ended on); null with TimerForNew for a new record.
    TListItem *TimerSelItem = nullptr;
    bool TimerForNew = false;
    bool Pending = false;
    TListItem *LastSelected = nullptr;
    TListItemRefList LastSelection;
    QTimer *NewOrSelTimer = nullptr;
    bool Error = false;
    bool CheckedOld = false;
    TListItem *ErrorItem = nullptr;
    bool NewCalledByUser = false;
    bool SearchAllAdded = false;
    bool AlwaysSelect = false;
    bool FirstItemsCountChanged = true;
    bool ForceReArm = false;
    bool Searching = false;
};
