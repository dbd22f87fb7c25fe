// List views in report style: selection, moving and deleting items in step
// with a model list, sort arrows.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <utility>

class TObject;

using TListItem = QTreeWidgetItem;

// A report-style list view: one row per item, the caption in column 0 and the
// sub-items in the columns after it. The program sorts the items itself.
class TListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TListView(QWidget *parent = nullptr);

    // Fired once per item whose selection changes; Item is null for "no item".
    using TSelectItemEvent = std::function<void(TListView *Sender, TListItem *Item, bool Selected)>;
    TSelectItemEvent OnSelectItem;
    void DoSelectItem(TListItem *Item, bool Selected);

    int Count() const { return topLevelItemCount(); }
    TListItem *Items(int Index) const { return topLevelItem(Index); }
    // Adds an item with its caption and sub-items; Data is the model object it shows.
    TListItem *AddItem(const QString &Caption, const QStringList &SubItems = {}, TObject *Data = nullptr);

private:
    void selectionChanged_(const QItemSelection &selected, const QItemSelection &deselected);
};

// Takes a list's selection event away for the life of the object: nothing
// fires meanwhile. Any tree widget may be given; only a TListView has the event.
class TSelectEventOff {
public:
    explicit TSelectEventOff(QTreeWidget *lv) : m_lv(qobject_cast<TListView *>(lv))
    {
        if (m_lv)
            m_saved = std::exchange(m_lv->OnSelectItem, nullptr);
    }
    ~TSelectEventOff()
    {
        if (m_lv)
            m_lv->OnSelectItem = std::move(m_saved);
    }
    TSelectEventOff(const TSelectEventOff &) = delete;
    TSelectEventOff &operator=(const TSelectEventOff &) = delete;

private:
    TListView *m_lv;
    TListView::TSelectItemEvent m_saved;
};

// Holds a widget's repaints back for the life of the object.
class TUpdatesOff {
public:
    explicit TUpdatesOff(QWidget *w) : m_w(w), m_was(w && w->updatesEnabled())
    {
        if (m_w)
            m_w->setUpdatesEnabled(false);
    }
    ~TUpdatesOff()
    {
        if (m_w)
            m_w->setUpdatesEnabled(m_was);
    }
    TUpdatesOff(const TUpdatesOff &) = delete;
    TUpdatesOff &operator=(const TUpdatesOff &) = delete;

private:
    QWidget *m_w;
    bool m_was;
};

// The model object an item shows (not owned by the item).
TObject *LV_ItemData(const TListItem *Item);
void LV_SetItemData(TListItem *Item, TObject *Data);

enum TDelItemResult { diYesAll, diYesPartial, diYesNone, diNo };
// Called for an item about to be deleted; true allows it (the caller removes its model object there).
using TDelItemFunc = std::function<bool(TListItem *Item)>;
// Called with the old and new index of an item that moves one place, before it moves.
using TMoveItemProc = std::function<void(int OldIndex, int NewIndex)>;

void LV_Select(QTreeWidget *ListView, int Index);
void LV_SelectThisOrPrev(QTreeWidget *ListView, int Index);
void LV_SelAll(QTreeWidget *ListView);
void LV_SelNone(QTreeWidget *ListView);
void LV_SelInvert(QTreeWidget *ListView);
int LV_FirstSelected(const QTreeWidget *ListView);
int LV_LastSelected(const QTreeWidget *ListView);
TListItem *LV_FocusedItem(const QTreeWidget *ListView);
int LV_Focused(const QTreeWidget *ListView);
int LV_IndexOfPart(const QTreeWidget *ListView, const QString &Caption, int StartAtItem = 0);
void LV_SubItemCaption(TListItem *ListItem, int SubItemIndex, const QString &Caption);
void LV_MaximizeColumn(QTreeWidget *aListView, int ColumnNo, bool DoIt = true);

bool LV_MoveItem(QTreeWidget *aListView, int FromPos, int ToPos);
bool LV_ItemUp(QTreeWidget *aListView);
bool LV_ItemDown(QTreeWidget *aListView);
bool LV_ItemsUpPossible(const QTreeWidget *ListView);
bool LV_ItemsDownPossible(const QTreeWidget *ListView);
bool LV_ItemsTopPossible(const QTreeWidget *ListView);
bool LV_ItemsUp(QTreeWidget *ListView, const TMoveItemProc &MoveItemProc = {});
bool LV_ItemsDown(QTreeWidget *ListView, const TMoveItemProc &MoveItemProc = {});

TDelItemResult LV_DelItemEx(QTreeWidget *ListView, int Index, bool Confirm, bool FreeData,
                            const TDelItemFunc &DelItemFunc = {});
bool LV_DelItem(QTreeWidget *ListView, int Index, bool Confirm, bool FreeData);
TDelItemResult LV_DelItemsEx(QTreeWidget *ListView, bool Confirm, bool FreeData,
                             const TDelItemFunc &DelItemFunc = {});

// To another list, before InsertAt (the end when negative).
void LV_MoveSelectedItems(QTreeWidget *Source, QTreeWidget *Dest, int InsertAt);
// Dropped on another list at a point of its viewport: after the item there, else at the end.
void LV_MoveSelectedItems(QTreeWidget *Source, QTreeWidget *Dest, int ItemX, int ItemY);
// Within a list, to just after item InsertAt (the end when outside the list).
void LV_MoveSelectedItems(QTreeWidget *ListView, int InsertAt);
void LV_MoveSelectedItems(QTreeWidget *ListView, int ItemX, int ItemY);

void LV_ShowSortArrow(QTreeWidget *ListView, int Column, bool Up, bool RemoveIndicator = false);
