// The columns page: the available and the used column kinds, the sort column
// and the column templates.
#include "Main.h"

#include "ColTempl.h"
#include "ListViewSorter.h"

#include "foundation/Dialogs.h"
#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/TavUtilImageUi.h"
#include "listing/FileSelType.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The item role holding an item's column kind.
constexpr int kKindRole = Qt::UserRole + 0x4B44;

} // namespace

// Builds the columns page: its actions, the two lists with their search edits, the middle buttons,
// the sort and template menus, and the hint panel; then wires every handler and the two sorters.
// The actions are made first because the button helper copies their text and tooltip. rbList and
// tsLayout are dereferenced at the end, so the frame and the layout page must already exist.
void TMainDlg::createColumnsPage()
{
    auto named = [](auto *w, const char *Name) {
        w->setObjectName(QLatin1String(Name));
        return w;
    };
    // Writes the new action into the member pointer passed by reference. The window is its parent,
    // so the window owns it. An empty Hint leaves the tooltip unset.
    auto action = [this](QAction *&Action, const char *Name, const QString &Caption, const QString &Hint = {}) {
        Action = new QAction(Caption, this);
        Action->setObjectName(QLatin1String(Name));
        if (!Hint.isEmpty())
            Action->setToolTip(Hint);
        return Action;
    };
    // The button triggers the action on click. The action's changed signal copies its enabled
    // state and text back to the button, so enabling or disabling the action is enough to keep the
    // button in step. The tooltip is copied only once, here.
    auto button = [](QAction *Action, const char *Name, QWidget *Parent = nullptr) {
        auto *b = new QPushButton(Action->text(), Parent);
        b->setObjectName(QLatin1String(Name));
        b->setToolTip(Action->toolTip());
        QObject::connect(b, &QPushButton::clicked, Action, &QAction::trigger);
        QObject::connect(Action, &QAction::changed, b, [Action, b] {
            b->setEnabled(Action->isEnabled());
            b->setText(Action->text());
        });
        return b;
    };
    // Both lists get the same two columns, caption and category. Drag and drop is enabled on both,
    // but the real moves happen in the OnDrop handlers set further down, not in the view's default
    // drop.
    auto list = [this](TPageListView *&List, const char *Name) {
        List = new TPageListView;
        List->setObjectName(QLatin1String(Name));
        List->setHeaderLabels({QStringLiteral("Feld"), QStringLiteral("Kategorie")});
        List->setDragEnabled(true);
        List->setAcceptDrops(true);
        List->setDragDropMode(QAbstractItemView::DragDrop);
        List->setDefaultDropAction(Qt::CopyAction);
        List->header()->resizeSection(1, 110);
        return List;
    };

    action(acFieldsSelAll, "acFieldsSelAll", QStringLiteral("Alle"), QStringLiteral("Alle Spalten auswählen"));
    action(acFieldsSelNone, "acFieldsSelNone", QStringLiteral("Keine"), QStringLiteral("Keine Spalten auswählen"));
    action(acFieldsSelInvert, "acFieldsSelInvert", QStringLiteral("Umkehren"), QStringLiteral("Auswahl umkehren"));
    action(acFieldsUseSelAll, "acFieldsUseSelAll", QStringLiteral("Alle"), QStringLiteral("Alle Spalten auswählen"));
    action(acFieldsUseSelNone, "acFieldsUseSelNone", QStringLiteral("Keine"),
           QStringLiteral("Keine Spalten auswählen"));
    action(acFieldsUseSelInvert, "acFieldsUseSelInvert", QStringLiteral("Umkehren"),
           QStringLiteral("Auswahl umkehren"));
    action(acFieldsAddAll, "acFieldsAddAll", QStringLiteral("Alle übernehmen"));
    action(acFieldsAddSel, "acFieldsAddSel", QStringLiteral("Auswahl übernehmen"));
    action(acFieldsRemoveSel, "acFieldsRemoveSel", QStringLiteral("Auswahl entfernen"));
    action(acFieldsRemoveAll, "acFieldsRemoveAll", QStringLiteral("Alle entfernen"));
    action(acSortAZ, "acSortAZ", QStringLiteral("Aufsteigend A-Z"));
    action(acSortZA, "acSortZA", QStringLiteral("Abzeigend Z-A"));
    action(acSortNone, "acSortNone", QStringLiteral("Unsortiert (schneller)"));
    action(acFieldsUp, "acFieldsUp", QStringLiteral("Hoch"));
    action(acFieldsDown, "acFieldsDown", QStringLiteral("Runter"));
    action(acFieldsUseSearchNext, "acFieldsUseSearchNext", QStringLiteral("Weitersuchen"));
    // The action sits inside eFieldsUseSearch as a trailing icon. It stays hidden until
    // SearchStateUpdateControls decides a further match is worth offering.
    acFieldsUseSearchNext->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));

    // A child of tsColumns with no layout of the page around it; tsColumnsResize sets its geometry
    // to the whole page.
    pColsContent = named(new QWidget(tsColumns), "pColsContent");
    auto *page = new QVBoxLayout(pColsContent);
    auto *lists = new QHBoxLayout;
    lists->setSpacing(8);
    page->addLayout(lists, 1);

    // Left: the available kinds, with the middle buttons at its right.
    pColsLeft = named(new QWidget, "pColsLeft");
    auto *leftRow = new QHBoxLayout(pColsLeft);
    leftRow->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    auto *lFields = named(new QLabel(QStringLiteral("Verfügbare Spalten")), "lFields");
    QFont bold = lFields->font();
    bold.setBold(true);
    lFields->setFont(bold);
    left->addWidget(lFields);
    auto *leftTools = new QHBoxLayout;
    eFieldsSearch = named(new QLineEdit, "eFieldsSearch");
    eFieldsSearch->setClearButtonEnabled(true);
    eFieldsSearch->setPlaceholderText(QStringLiteral("Suchen"));
    leftTools->addWidget(eFieldsSearch, 1);
    leftTools->addWidget(button(acFieldsSelAll, "btnFieldsSelAll"));
    leftTools->addWidget(button(acFieldsSelNone, "btnFieldsSelNone"));
    leftTools->addWidget(button(acFieldsSelInvert, "btnFieldsSelInvert"));
    left->addLayout(leftTools);
    left->addWidget(list(lvFields, "lvFields"), 1);
    leftRow->addLayout(left, 1);
    lists->addWidget(pColsLeft, 1);

    pColsMiddle = named(new QWidget, "pColsMiddle");
    auto *middle = new QVBoxLayout(pColsMiddle);
    middle->addStretch(1);
    middle->addWidget(button(acFieldsAddAll, "btnFieldsAddAll"));
    middle->addWidget(button(acFieldsAddSel, "btnFieldsAddSel"));
    middle->addSpacing(12);
    middle->addWidget(button(acFieldsRemoveSel, "btnFieldsRemoveSel"));
    middle->addWidget(button(acFieldsRemoveAll, "btnFieldsRemoveAll"));
    middle->addSpacing(12);
    btnColTemplate = named(new QPushButton(QStringLiteral("Vorlage")), "btnColTemplate");
    middle->addWidget(btnColTemplate);
    middle->addStretch(1);
    // As wide as its buttons in whatever font the window gets.
    pColsMiddle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    lists->addWidget(pColsMiddle);

    // Right: the used kinds in output order.
    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    lFieldsUse = named(new QLabel(QStringLiteral("Spalten zum Auflisten")), "lFieldsUse");
    lFieldsUse->setFont(bold);
    right->addWidget(lFieldsUse);
    auto *rightTools = new QHBoxLayout;
    rightTools->setSpacing(6);
    eFieldsUseSearch = named(new QLineEdit, "eFieldsUseSearch");
    eFieldsUseSearch->setPlaceholderText(QStringLiteral("Suchen"));
    // Hidden at start; SearchStateUpdateControls alone decides when it shows.
    eFieldsUseSearch->addAction(acFieldsUseSearchNext, QLineEdit::TrailingPosition);
    acFieldsUseSearchNext->setVisible(false);
    rightTools->addWidget(eFieldsUseSearch, 1);
    rightTools->addWidget(button(acFieldsUseSelAll, "btnFieldsUseSelAll"));
    rightTools->addWidget(button(acFieldsUseSelNone, "btnFieldsUseSelNone"));
    rightTools->addWidget(button(acFieldsUseSelInvert, "btnFieldsUseSelInvert"));
    right->addLayout(rightTools);
    right->addWidget(list(lvFieldsUse, "lvFieldsUse"), 1);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(named(new QLabel(QStringLiteral("Ausgewählte Spalte")), "lSelectedField"));
    btnSetSortField = named(new QPushButton(QStringLiteral("Sortieren nach")), "btnSetSortField");
    btnSetSortField->setToolTip(QStringLiteral("Sortiert die Ausgabe nach der ausgewählten Spalte"));
    bottom->addWidget(btnSetSortField);
    bottom->addWidget(button(acFieldsUp, "btnFieldsUp"));
    bottom->addWidget(button(acFieldsDown, "btnFieldsDown"));
    bottom->addStretch(1);
    right->addLayout(bottom);
    lists->addLayout(right, 1);

    // Opened under btnSetSortField; its three actions set SortField and SortDirectionAsc from the
    // selected used item.
    popSort = named(new QMenu(this), "popSort");
    popSort->addAction(acSortAZ);
    popSort->addAction(acSortZA);
    popSort->addAction(acSortNone);
    popColTemplate = named(new QMenu(this), "popColTemplate");
    // "Verwalten..." and the separator must stay the first two entries of popColTemplate, because
    // FillPopColTemplate keeps exactly the entries at index 0 and 1 and deletes everything after
    // them.
    Verwalten1 = popColTemplate->addAction(QStringLiteral("Verwalten..."));
    Verwalten1->setObjectName(QStringLiteral("Verwalten1"));
    popColTemplate->addSeparator();

    // The hint that covers the lists in the folder layouts.
    pColsNotUsed = named(new QWidget(tsColumns), "pColsNotUsed");
    pColsNotUsed->setAutoFillBackground(true);
    QPalette white = pColsNotUsed->palette();
    white.setColor(QPalette::Window, Qt::white);
    pColsNotUsed->setPalette(white);
    auto *hint = new QVBoxLayout(pColsNotUsed);
    lColsNotUsed = named(new QLabel, "lColsNotUsed");
    lColsNotUsed->setTextFormat(Qt::RichText);
    lColsNotUsed->setWordWrap(true);
    hint->addStretch(1);
    hint->addWidget(lColsNotUsed);
    hint->addStretch(2);
    pColsNotUsed->hide();

    // Handlers
    connect(acFieldsSelAll, &QAction::triggered, this, [this] { LV_SelAll(lvFields); });
    connect(acFieldsSelNone, &QAction::triggered, this, [this] { LV_SelNone(lvFields); });
    connect(acFieldsSelInvert, &QAction::triggered, this, [this] { LV_SelInvert(lvFields); });
    connect(acFieldsUseSelAll, &QAction::triggered, this, [this] { LV_SelAll(lvFieldsUse); });
    connect(acFieldsUseSelNone, &QAction::triggered, this, [this] { LV_SelNone(lvFieldsUse); });
    connect(acFieldsUseSelInvert, &QAction::triggered, this, [this] { LV_SelInvert(lvFieldsUse); });
    connect(acFieldsAddAll, &QAction::triggered, this, [this] { acFieldsAddAllExecute(); });
    connect(acFieldsAddSel, &QAction::triggered, this, [this] { acFieldsAddSelExecute(); });
    connect(acFieldsRemoveSel, &QAction::triggered, this, [this] { acFieldsRemoveSelExecute(); });
    connect(acFieldsRemoveAll, &QAction::triggered, this, [this] { acFieldsRemoveAllExecute(); });
    connect(acSortAZ, &QAction::triggered, this, [this] { acSortAZExecute(); });
    connect(acSortZA, &QAction::triggered, this, [this] { acSortZAExecute(); });
    connect(acSortNone, &QAction::triggered, this, [this] { acSortNoneExecute(); });
    connect(acFieldsUp, &QAction::triggered, this, [this] { acFieldsUpExecute(); });
    connect(acFieldsDown, &QAction::triggered, this, [this] { acFieldsDownExecute(); });
    // The sort menu opens under the button; btnSetSortField is enabled only while a used item is
    // selected (lvFieldsUseSelectItem).
    connect(btnSetSortField, &QPushButton::clicked, this, [this] { POP_PopUpLeftBottom(popSort, btnSetSortField); });
    connect(btnColTemplate, &QPushButton::clicked, this,
            [this] { POP_PopUpLeftBottom(popColTemplate, btnColTemplate); });
    connect(Verwalten1, &QAction::triggered, this, [this] { Verwalten1Click(); });
    connect(eFieldsSearch, &QLineEdit::textChanged, this, [this] { eFieldsSearchChange(); });
    connect(eFieldsUseSearch, &QLineEdit::textChanged, this, [this] { eFieldsUseSearchChange(); });
    // Return in the search edit steps to the next match, the same as clicking the trailing icon.
    connect(eFieldsUseSearch, &QLineEdit::returnPressed, acFieldsUseSearchNext, &QAction::trigger);
    connect(acFieldsUseSearchNext, &QAction::triggered, this, [this] { SearchPartNextUse(); });
    lvFields->OnSelectItem = [this](TListView *, TListItem *, bool) { lvFieldsSelectItem(); };
    lvFieldsUse->OnSelectItem = [this](TListView *, TListItem *, bool) { lvFieldsUseSelectItem(); };
    // A double click moves the selection across: from available to used, or from used back to
    // available.
    connect(lvFields, &QTreeWidget::itemDoubleClicked, this, [this] { acFieldsAddSelExecute(); });
    connect(lvFieldsUse, &QTreeWidget::itemDoubleClicked, this, [this] { acFieldsRemoveSelExecute(); });
    lvFields->header()->setSectionsClickable(true);
    // A header click on the available list re-sorts it by that column.
    connect(lvFields->header(), &QHeaderView::sectionClicked, this, [this](int Column) { SortFieldsByColumn(Column); });

    // Returning true tells TPageListView the key is consumed. Delete sends the selection back to
    // the available list; "+" moves it down and "-" moves it up. Any other key returns false and
    // gets the view's normal handling.
    lvFieldsUse->OnKeyDown = [this](QKeyEvent *Event) {
        if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
            acFieldsRemoveSelExecute();
            return true;
        }
        if (Event->matches(QKeySequence::SelectAll)) {
            LV_SelAll(lvFieldsUse);
            return true;
        }
        if (Event->text() == QLatin1String("+")) {
            acFieldsDownExecute();
            return true;
        }
        if (Event->text() == QLatin1String("-")) {
            acFieldsUpExecute();
            return true;
        }
        return false;
    };
    // Delete here adds the selection to the used list, so Delete always moves items out of the
    // focused list.
    lvFields->OnKeyDown = [this](QKeyEvent *Event) {
        if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
            acFieldsAddSelExecute();
            return true;
        }
        if (Event->matches(QKeySequence::SelectAll)) {
            LV_SelAll(lvFields);
            return true;
        }
        return false;
    };
    // Only drags started in one of the two column lists are accepted; a drag from elsewhere gets
    // false.
    lvFieldsUse->OnDragOver = [this](QDropEvent *Event) {
        return Event->source() == lvFieldsUse || Event->source() == lvFields;
    };
    // A drag inside the used list reorders at the drop point. Only the used list changes, so the
    // available list's count is left alone. A drag from the available list moves its selection to
    // the drop point, and both lists' counts change. Either way, Up and Down are re-enabled
    // afterwards for the new positions.
    lvFieldsUse->OnDrop = [this](QDropEvent *Event) {
        const QPoint at = Event->position().toPoint();
        if (Event->source() == lvFieldsUse) {
            LV_MoveSelectedItems(lvFieldsUse, at.x(), at.y());
            lvFieldsUseInsertDelete();
        } else if (Event->source() == lvFields) {
            LV_MoveSelectedItems(lvFields, lvFieldsUse, at.x(), at.y());
            lvFieldsUseInsertDelete();
            lvFieldsCountChanged();
        }
        EnableFieldsUseUpDown();
    };
    // The available list accepts only items dragged from the used list.
    lvFields->OnDragOver = [this](QDropEvent *Event) { return Event->source() == lvFieldsUse; };
    // The drop point is ignored, because acFieldsRemoveSelExecute re-sorts the available list
    // after moving the items back.
    lvFields->OnDrop = [this](QDropEvent *Event) {
        if (Event->source() == lvFieldsUse)
            acFieldsRemoveSelExecute();
    };
    // Column 0 takes whatever width column 1, fixed at 110, leaves over.
    lvFields->OnResize = [this] { LV_MaximizeColumn(lvFields, 0); };
    lvFieldsUse->OnResize = [this] { LV_MaximizeColumn(lvFieldsUse, 0); };
    // tsColumns' events pass through this window's eventFilter.
    tsColumns->installEventFilter(this);

    // The available list sorts by a clicked column; the used list keeps its
    // order and is only searched.
    lvsFields = new TListViewSorter(this);
    lvsFields->setObjectName(QStringLiteral("lvsFields"));
    lvsFields->SetListView(lvFields);
    lvsFields->SetToggleDirection(true);
    // Every comparison is a plain string comparison of the values that OnBeforeCompare has
    // prepared.
    lvsFields->OnCompare = [this](TListItem *Item1, TListItem *Item2) {
        return lvsFields->Compare(Item1, Item2, ctString);
    };
    // Only sorting by category (column 1) changes the compared values. Appending the item's
    // caption orders items by caption within a category: category K with caption N is compared as
    // KN.
    lvsFields->OnBeforeCompare = [](int SortColumn, QString &Value1, QString &Value2, TListItem *Item1,
                                    TListItem *Item2) {
        if (SortColumn != 1)
            return;
        // "Dateien" first, then by caption within each category.
        const QString files = QStringLiteral("Dateien");
        if (Value1 == files)
            Value1 = QStringLiteral("aa") + Value1;
        if (Value2 == files)
            Value2 = QStringLiteral("aa") + Value2;
        Value1 += Item1->text(0);
        Value2 += Item2->text(0);
    };
    // The used list is never re-sorted; its order is the output order. Its sorter is used for
    // searching only, and each change of the search state updates the next button and the edit's
    // colour.
    lvsFieldsUse = new TListViewSorter(this);
    lvsFieldsUse->setObjectName(QStringLiteral("lvsFieldsUse"));
    lvsFieldsUse->SetListView(lvFieldsUse);
    lvsFieldsUse->OnSearchStateChanged = [this](QObject *) { SearchStateUpdateControls(); };

    // The hint names the layout choice that brings the lists back.
    lColsNotUsed->setText(
        QStringLiteral("<p align=\"center\">Diese Spalten werden nicht genutzt, da nur Ordner ausgegeben werden. "
                       "Einstellung \"%1\" auf Register \"%2\".</p>")
            .arg(ControlCaption(rbList->objectName()).toHtmlEscaped(),
                 ControlCaption(tsLayout->objectName()).toHtmlEscaped()));
}

// ---------------------------------------------------------------- the two lists

TFileSelType TMainDlg::ItemFileSelType(const TListItem *Item)
{
    // The kind lives in column 0 under kKindRole. A null item gives fstNone, and an item without
    // that data gives kind 0, since an empty QVariant converts to 0.
    return Item ? TFileSelType(Item->data(0, kKindRole).toInt()) : fstNone;
}

// Kinds outside 0 to FileSelTypeCount-1 are dropped silently. The filter test and the caption take
// SortField and SortDirectionAsc, so the caption of the sort column is what gets matched and
// shown. Exclude is searched item by item; passing the target list itself as Exclude drops
// duplicates.
void TMainDlg::AddFileSelType(TListView *List, TListView *Exclude, const QString &Filter, TFileSelType Kind)
{
    if (Kind < 0 || Kind >= FileSelTypeCount)
        return;
    if (!Filter.isEmpty() && !FileSelTypeMatchesFilter(Kind, Filter, SortField, SortDirectionAsc))
        return;
    if (Exclude) {
        for (int i = 0; i < Exclude->Count(); ++i)
            if (ItemFileSelType(Exclude->Items(i)) == Kind)
                return;
    }
    TListItem *item = List->AddItem(FileSelTypeToCaption(Kind, SortField, SortDirectionAsc),
                                    {FileSelTypeToCategory(Kind)});
    item->setData(0, kKindRole, int(Kind));
}

// Clears List and refills it in AddFieldsOrder order. The earlier updates flag is restored rather
// than forced on, so a caller that had already disabled updates keeps them off.
void TMainDlg::AddFields(TListView *List, TListView *Exclude, const QString &Filter)
{
    const bool was = List->updatesEnabled();
    List->setUpdatesEnabled(false);
    List->clear();
    for (TFileSelType kind : AddFieldsOrder())
        AddFileSelType(List, Exclude, Filter, kind);
    List->setUpdatesEnabled(was);
}

// Read in display order, which is the order the columns are output in; ColumnsStateFromControls
// stores exactly this order.
std::vector<TFileSelType> TMainDlg::UsedFields() const
{
    std::vector<TFileSelType> r;
    for (int i = 0; i < lvFieldsUse->Count(); ++i)
        r.push_back(ItemFileSelType(lvFieldsUse->Items(i)));
    return r;
}

// Only the first selected item counts. With nothing selected the result is fstNone.
TFileSelType TMainDlg::GetSelectedFileSelType() const
{
    const int i = LV_FirstSelected(lvFieldsUse);
    return i >= 0 ? ItemFileSelType(lvFieldsUse->Items(i)) : fstNone;
}

// Every kind matching the available search text goes into the used list in catalogue order; the
// used list's previous order is not kept. The enable states are refreshed only after both lists
// are final.
void TMainDlg::acFieldsAddAllExecute()
{
    lvFields->clear();
    AddFields(lvFieldsUse, nullptr, eFieldsSearch->text());
    lvFieldsCountChanged();
    lvFieldsUseInsertDelete();
    lvFieldsSelectItem();
    lvFieldsUseSelectItem();
}

// The available list is rebuilt from the catalogue, not from the items removed, then sorted like
// after any rebuild.
void TMainDlg::acFieldsRemoveAllExecute()
{
    lvFieldsUse->clear();
    AddFields(lvFields, nullptr, eFieldsSearch->text());
    SortFieldsList();
    lvFieldsCountChanged();
    lvFieldsUseInsertDelete();
    lvFieldsSelectItem();
    lvFieldsUseSelectItem();
}

// Nothing selected does nothing, so no state is refreshed and the template choice is kept.
void TMainDlg::acFieldsAddSelExecute()
{
    if (LV_FirstSelected(lvFields) < 0)
        return;
    LV_MoveSelectedItems(lvFields, lvFieldsUse, -1);
    lvFieldsCountChanged();
    lvFieldsUseInsertDelete();
    lvFieldsSelectItem();
    lvFieldsUseSelectItem();
}

// After the items come back, the available list is re-sorted so they fall into its sort order, not
// at the end.
void TMainDlg::acFieldsRemoveSelExecute()
{
    if (LV_FirstSelected(lvFieldsUse) < 0)
        return;
    LV_MoveSelectedItems(lvFieldsUse, lvFields, -1);
    SortFieldsList();
    lvFieldsCountChanged();
    lvFieldsUseInsertDelete();
    lvFieldsSelectItem();
    lvFieldsUseSelectItem();
}

// Only a real move refreshes the buttons and clears the search. A move changes the item order the
// search state was based on.
void TMainDlg::acFieldsUpExecute()
{
    if (LV_ItemsUp(lvFieldsUse)) {
        EnableFieldsUseUpDown();
        ClearFieldsUseSearch();
    }
}

void TMainDlg::acFieldsDownExecute()
{
    if (LV_ItemsDown(lvFieldsUse)) {
        EnableFieldsUseUpDown();
        ClearFieldsUseSearch();
    }
}

void TMainDlg::EnableFieldsUseUpDown()
{
    acFieldsUp->setEnabled(LV_ItemsUpPossible(lvFieldsUse));
    acFieldsDown->setEnabled(LV_ItemsDownPossible(lvFieldsUse));
}

// Remove and the sort button need a selected used item; Up and Down also depend on where that item
// sits.
void TMainDlg::lvFieldsUseSelectItem()
{
    EnableFieldsUseUpDown();
    const bool any = LV_FirstSelected(lvFieldsUse) >= 0;
    acFieldsRemoveSel->setEnabled(any);
    btnSetSortField->setEnabled(any);
}

void TMainDlg::lvFieldsSelectItem()
{
    acFieldsAddSel->setEnabled(LV_FirstSelected(lvFields) >= 0);
}

void TMainDlg::lvFieldsUseCountChanged()
{
    acFieldsRemoveAll->setEnabled(lvFieldsUse->Count() > 0);
}

void TMainDlg::lvFieldsCountChanged()
{
    acFieldsAddAll->setEnabled(lvFields->Count() > 0);
}

// Any change to the used items means they may no longer match the last applied template, so
// LastSelected is reset to -1. The search state is cleared because the items it referred to
// changed.
void TMainDlg::lvFieldsUseInsertDelete()
{
    lvFieldsUseCountChanged();
    ColTemplates.LastSelected = -1;
    ClearFieldsUseSearch();
}

// ---------------------------------------------------------------- sort column

void TMainDlg::acSortAZExecute()
{
    SortDirectionAsc = true;
    SortField = GetSelectedFileSelType();
    DisplaySortField();
}

void TMainDlg::acSortZAExecute()
{
    SortDirectionAsc = false;
    SortField = GetSelectedFileSelType();
    DisplaySortField();
}

// The direction is left as it was, so a later A-Z or Z-A choice sets it anew anyway.
void TMainDlg::acSortNoneExecute()
{
    SortField = fstNone;
    DisplaySortField();
}

// Every used item's caption is rebuilt from its stored kind, so the old sort marks disappear from
// the other items.
void TMainDlg::DisplaySortField()
{
    for (int i = 0; i < lvFieldsUse->Count(); ++i) {
        TListItem *item = lvFieldsUse->Items(i);
        item->setText(0, FileSelTypeToCaption(ItemFileSelType(item), SortField, SortDirectionAsc));
    }
}

// ---------------------------------------------------------------- searching and sorting

void TMainDlg::eFieldsSearchChange()
{
    // The available list is rebuilt from the catalogue, leaving out kinds already used, then
    // sorted again because AddFields fills it in catalogue order.
    AddFields(lvFields, lvFieldsUse, eFieldsSearch->text());
    SortFieldsList();
    lvFieldsCountChanged();
    lvFieldsSelectItem();
}

// Called after each rebuild of the available list so the list's own ordering is applied again.
void TMainDlg::SortFieldsList()
{
    lvsFields->Sort(false);
}

void TMainDlg::SortFieldsByColumn(int Column)
{
    lvsFields->Sort(Column);
}

void TMainDlg::eFieldsUseSearchChange()
{
    lvsFieldsUse->SearchPart(eFieldsUseSearch->text());
}

void TMainDlg::SearchPartNextUse()
{
    lvsFieldsUse->SearchPartNext();
}

void TMainDlg::ClearFieldsUseSearch()
{
    lvsFieldsUse->ClearSearch();
}

// The next button shows only while there is search text, and then only when at least two items
// match or the search was cleared. The edit's colour reflects whether a match was found, while the
// search is active.
void TMainDlg::SearchStateUpdateControls()
{
    const bool hasText = !eFieldsUseSearch->text().isEmpty();
    acFieldsUseSearchNext->setVisible(
        hasText && (lvsFieldsUse->SearchPartFoundMinTwo() || lvsFieldsUse->SearchCleared()));
    GetSearchColor(eFieldsUseSearch, lvsFieldsUse->SearchPartFound(), hasText && !lvsFieldsUse->SearchCleared());
}

// ---------------------------------------------------------------- templates

void TMainDlg::FillPopColTemplate()
{
    const QList<QAction *> items = popColTemplate->actions();
    for (int i = 2; i < items.size(); ++i) {
        popColTemplate->removeAction(items[i]);
        delete items[i];
    }
    for (int i = 0; i < ColTemplates.Count(); ++i) {
        QAction *a = popColTemplate->addAction(ColTemplates[i]->Name);
        a->setObjectName(QStringLiteral("menColTempl%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, i] { menColTemplClick(i); });
    }
}

// An index outside ColTemplates is ignored.
void TMainDlg::menColTemplClick(int Index)
{
    if (Index < 0 || Index >= ColTemplates.Count())
        return;
    // Resets both lists first: the used list becomes empty and the available list full.
    acFieldsRemoveAllExecute();
    const TColTemplate *t = ColTemplates[Index];
    lvFieldsUse->setUpdatesEnabled(false);
    // No filter, so every template column is added whatever the search text. The used list is its
    // own Exclude, so a kind listed twice appears once.
    for (const TFileSel *col : t->Cols())
        AddFileSelType(lvFieldsUse, lvFieldsUse, QString(), col->Value);
    lvFieldsUse->setUpdatesEnabled(true);
    // The available list is rebuilt without the kinds the template now uses.
    AddFields(lvFields, lvFieldsUse, eFieldsSearch->text());
    SortFieldsList();
    lvFieldsCountChanged();
    lvFieldsUseInsertDelete();
    lvFieldsSelectItem();
    lvFieldsUseSelectItem();
    // Set last, because lvFieldsUseInsertDelete above resets it to -1.
    ColTemplates.LastSelected = Index;
}

// The dialog gets the templates and the current used columns. Only an accepted dialog writes its
// templates back and rebuilds the menu; a cancel leaves both unchanged.
void TMainDlg::Verwalten1Click()
{
    TColTemplDlg dlg(this);
    dlg.SetColTemplates(ColTemplates);
    TFileSelTypeList used;
    for (TFileSelType kind : UsedFields())
        used.Add(kind);
    dlg.SetActCols(used);
    if (dlg.exec() != QDialog::Accepted)
        return;
    ColTemplates.Assign(&dlg.ColTemplates());
    FillPopColTemplate();
}

// ---------------------------------------------------------------- layout and state

void TMainDlg::tsColumnsResize()
{
    if (!pColsContent)
        return;
    const QRect r = tsColumns->rect();
    pColsContent->setGeometry(r);
    pColsNotUsed->setGeometry(r);
    // Keeps the hint above the lists; whether it is shown is decided elsewhere.
    pColsNotUsed->raise();
    // Both lists share what the middle buttons leave (their stretch factors).
    LV_MaximizeColumn(lvFields, 0);
    LV_MaximizeColumn(lvFieldsUse, 0);
}

void TMainDlg::ColumnsStateFromControls(TListingPageState &State) const
{
    State.SortField = SortField;
    State.SortAsc = SortDirectionAsc;
    State.Fields = UsedFields();
}

// SortField and the direction are set before the items are added, so the new captions already show
// the loaded sort column. Duplicates and out-of-range kinds in State.Fields are dropped by
// AddFileSelType. Only the used list is rebuilt here.
void TMainDlg::ColumnsStateToControls(const TListingPageState &State)
{
    SortField = State.SortField;
    SortDirectionAsc = State.SortAsc;
    lvFieldsUse->setUpdatesEnabled(false);
    lvFieldsUse->clear();
    for (TFileSelType kind : State.Fields)
        AddFileSelType(lvFieldsUse, lvFieldsUse, QString(), kind);
    lvFieldsUse->setUpdatesEnabled(true);
}
