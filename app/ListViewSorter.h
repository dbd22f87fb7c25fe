// Sorts a list view by a clicked column, with a remembered direction per
// column and the sort marker in the header, and searches its captions
// incrementally.
#pragma once

#include "foundation/TavLists.h"
#include "foundation/TavTypes.h"
#include "foundation/ui/TavUtilListView.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class TCustomIniFile;
class TImageList;

enum TSortDirection { sdAscending, sdDescending };

class TListViewSorter : public QObject {
    Q_OBJECT
public:
    explicit TListViewSorter(QObject *Parent = nullptr);
    ~TListViewSorter() override;

    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TBeforeCompareEvent =
        std::function<void(int SortColumn, QString &Value1, QString &Value2, TListItem *Item1, TListItem *Item2)>;
    // The list view's compare handler: below, equal to or above zero.
    using TCompareEvent = std::function<int(TListItem *Item1, TListItem *Item2)>;

    TListView *ListView() const { return FListView; }
    void SetListView(TListView *Value) { FListView = Value; }

    // Header images for the sort marker; -1 uses the header's own arrow.
    int ImageIndexAZ = -1;
    int ImageIndexZA = -1;
    // Where the header images come from (not owned).
    TImageList *Images = nullptr;

    // Each column keeps its own direction, and a second click on it flips it.
    bool ToggleDirection() const { return bool(SortDirectionList); }
    void SetToggleDirection(bool Value);

    TSortDirection SortDirection() const { return FSortDirection; }
    // Records the direction for the sort column and sorts.
    void SetSortDirection(TSortDirection Value);

    TNotifyEvent OnSearchStateChanged;
    TBeforeCompareEvent OnBeforeCompare;
    TNotifyEvent OnAfterSort;
    // The host's comparison, which calls Compare; without one the items compare as text.
    TCompareEvent OnCompare;

    int SortColumn() const { return FSortColumn; }
    bool SearchPartFoundMinTwo() const { return FSearchPartFoundMinTwo; }
    bool SearchCleared() const { return FSearchCleared; }

    void Sort(int Column, bool Toggle, bool ChangeDirection, TSortDirection Direction);
    // A click on a column header: a second click on the same column flips the direction.
    void Sort(int Column);
    void Sort(bool ToggleSortDirection);

    // For the host's compare handler: the cells' typed comparison in the sort direction.
    int Compare(TListItem *Item1, TListItem *Item2, TContentType ContentType);
    // A result computed for ascending order, turned for the sort direction.
    int Compare(int CompareResult) const;

    void RemoveSortColImg();

    // Selects the first caption holding the text (without regard to case); its index or -1.
    int SearchPart(const QString &ToSearch);
    // The next caption holding the text; past the last one it starts at the top again.
    void SearchPartNext();
    bool SearchPartHasNext() const { return SearchPartNextIndex >= 0; }
    bool SearchPartFound() const { return SearchPartFoundIndex >= 0; }
    void ClearSearch();

    void LoadFromIni(TCustomIniFile &Ini, const QString &Section, int DefaultCol, bool DefaultAscending);
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section);
    void SaveToIni(TCustomIniFile &Ini, const QString &Section);

protected:
    // A search that found nothing.
    virtual void Beep();

private:
    bool ascending() const;
    void UpdateSortArrow();
    void setColumnImage(int Column, int ImageIndex);
    void sortItems();
    void SearchPartShowItem(int Index);
    void searchStateChanged();
    QString GetIniIdent() const;

    QPointer<TListView> FListView;
    std::unique_ptr<TBooleanList> SortDirectionList;
    TSortDirection FSortDirection = sdAscending;
    int FSortColumn = 0;
    int LastSortColumn = -1;
    int SearchPartFoundIndex = -1;
    int SearchPartNextIndex = -1;
    QString SearchPartText;
    bool SearchPartHasHit = false;
    bool FSearchPartFoundMinTwo = false;
    bool FSearchCleared = false;
};
