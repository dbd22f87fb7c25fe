/*
 * Dialog that edits a private copy of file mask groups; groups marked System stay in the copy but
 * are never listed. A TListViewEdit sits between the list view and the three edits. Selecting an
 * item loads its group into the fields, typing marks a change, Save writes the fields into the
 * item's group (creating one for a new item), and Delete drops the group. The list is filled on
 * the first show or by SetFileExtensions after that. done asks about unsaved or earlier changes
 * before the dialog closes.
 */
#include "FileMask.h"

#include "foundation/Dialogs.h"
#include "foundation/TavUtilCompare.h"
#include "foundation/ui/SizeGrip.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavUtilFonts.h"
#include "foundation/ui/TavUtilListView.h"
#include "foundation/ui/WndStateSaver.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    // setAutoDefault(false) keeps a focused button from becoming the default, so Enter in an edit
    // does not press it.
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Removes every '&' so the caption can be quoted in a message.
QString labelText(const QLabel *label)
{
    QString text = label->text();
    return text.remove(u'&');
}

} // namespace

TFileMaskDlg::TFileMaskDlg(QWidget *Parent, const QString &IniName)
    : QDialog(Parent), FFileExtensions(std::make_unique<TFileExtList>())
{
    setObjectName(QStringLiteral("FileMaskDlg"));
    setWindowTitle(QStringLiteral("Dateimasken"));
    // QDialog's own grip is switched off; a separate TSizeGrip is created in buildControls.
    setSizeGripEnabled(false);
    buildControls();
    FixSysGuiFont(this);
    setMinimumSize(550, 450);
    resize(573, 509);

    WndStateSaver = new TWndStateSaver(this);
    WndStateSaver->setObjectName(QStringLiteral("WndStateSaver"));
    WndStateSaver->AutoLoad = false;
    WndStateSaver->IniFormat = sifUnicode;
    // The saved window state is loaded only when an ini name is given, since AutoLoad is off.
    if (!IniName.isEmpty())
        WndStateSaver->LoadWndState(IniName, sifUnicode);

    // The editor is created after buildControls because it binds lvFileExt and connectEditor wires
    // the buttons and edits built there.
    ListViewEdit = new TListViewEdit(this);
    ListViewEdit->setObjectName(QStringLiteral("ListViewEdit"));
    ListViewEdit->SetListView(lvFileExt);
    connectEditor();
    // Nothing is selected yet: the fields wait for a new group.
    ListViewEdit->SelectItem(nullptr, false);
}

TFileMaskDlg::~TFileMaskDlg()
{
    // The items refer to groups of the list: they go first, without notices.
    lvFileExt->OnSelectItem = nullptr;
    lvFileExt->clear();
}

void TFileMaskDlg::buildControls()
{
    // The window colour, as the edits have.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *body = new QGridLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setHorizontalSpacing(8);
    body->setVerticalSpacing(4);

    lvFileExt = new TListView(this);
    lvFileExt->setObjectName(QStringLiteral("lvFileExt"));
    lvFileExt->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFileExt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFileExt->setHeaderLabels({QStringLiteral("Beschreibung"), QStringLiteral("Einschließen"),
                                QStringLiteral("Außschließen")});
    lvFileExt->header()->setSectionsClickable(false);
    for (int i = 0; i < 3; ++i)
        lvFileExt->header()->resizeSection(i, 150);
    body->addWidget(lvFileExt, 0, 0);

    auto *side = new QVBoxLayout;
    side->setSpacing(6);
    btnNew = button(this, "btnNew", "&Neu");
    btnDelete = button(this, "btnDelete", "&Löschen");
    btnSave = button(this, "btnSave", "&Speichern");
    btnDiscard = button(this, "btnDiscard", "&Verwerfen");
    for (QPushButton *b : {btnNew, btnDelete, btnSave, btnDiscard})
        side->addWidget(b);
    side->addStretch(1);
    body->addLayout(side, 0, 1);
    body->setRowStretch(0, 1);
    body->setColumnStretch(0, 1);

    // Each label spans both columns of its row, and its edit sits under it in column 0, giving
    // rows 1/2, 3/4 and 5/6 for the three fields.
    auto field = [this, body](int row, const char *labelName, const char *caption, const char *editName,
                              QLabel *&label, QLineEdit *&edit) {
        label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        label->setBuddy(edit);
        body->addWidget(label, row, 0, 1, 2);
        body->addWidget(edit, row + 1, 0);
    };
    field(1, "lCaption", "Beschreibung", "eCaption", lCaption, eCaption);
    field(3, "lExtensions", "Einschließen Dateimaske", "eExtensions", lExtensions, eExtensions);
    field(5, "lExtensionsExclude", "Ausschließen Dateimaske", "eExtensionsExclude", lExtensionsExclude,
          eExtensionsExclude);
    column->addLayout(body, 1);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    auto *bottom = new QVBoxLayout(pBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    auto *line = new TTavBevel(pBottom, bsTopLine);
    line->setFixedHeight(1);
    bottom->addWidget(line);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 24, 9);
    btnHelp = button(pBottom, "btnHelp", "Hilfe");
    btnOK = button(pBottom, "btnOK", "OK");
    btnCancel = button(pBottom, "btnCancel", "Abbrechen");
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    bottom->addLayout(buttons);
    column->addWidget(pBottom);
    SizeGrip = new TSizeGrip(this);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Help does nothing unless OnHelp is set.
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp();
    });
}

void TFileMaskDlg::connectEditor()
{
    TListViewEdit *ed = ListViewEdit;
    // List selection changes are passed on to the editor, which then calls OnSelectItem to load
    // the fields.
    lvFileExt->OnSelectItem = [ed](TListView *, TListItem *Item, bool Selected) { ed->SelectItem(Item, Selected); };
    for (QLineEdit *e : {eCaption, eExtensions, eExtensionsExclude})
        connect(e, &QLineEdit::textChanged, this, [ed] { ed->SetChanged(true); });
    connect(btnNew, &QPushButton::clicked, ed, &TListViewEdit::New);
    connect(btnDelete, &QPushButton::clicked, ed, &TListViewEdit::Delete);
    connect(btnSave, &QPushButton::clicked, ed, [ed] { ed->Post(); });
    connect(btnDiscard, &QPushButton::clicked, ed, &TListViewEdit::Cancel);

    // New clears the fields and moves focus to the description only when the user started it.
    ed->OnNew = [this](QObject *, bool CalledByUser) {
        eCaption->clear();
        eExtensions->clear();
        eExtensionsExclude->clear();
        if (CalledByUser)
            eCaption->setFocus();
    };
    // An item that has no group, or no item at all, clears the fields.
    ed->OnSelectItem = [this](QObject *, TListItem *Item) {
        const auto *group = dynamic_cast<TFileExtItem *>(LV_ItemData(Item));
        eCaption->setText(group ? group->Caption : QString());
        eExtensions->setText(group ? group->Extensions : QString());
        eExtensionsExclude->setText(group ? group->ExtensionsExclude : QString());
    };
    ed->OnPostCheck = [this](QObject *, TListItem *, bool &DoIt) {
        // The description and the include mask are required, and the exclude mask may stay empty.
        // Because && stops at the first failure, only the first missing field is reported.
        DoIt = requireField(eCaption, lCaption) && requireField(eExtensions, lExtensions);
    };
    ed->OnPost = [this](QObject *, TListItem *Item) {
        auto *group = dynamic_cast<TFileExtItem *>(LV_ItemData(Item));
        // An item without a group comes from New, so a group is created and added to the working
        // copy before the fields are written into it.
        if (!group) {
            auto added = std::make_unique<TFileExtItem>();
            group = added.get();
            FFileExtensions->Add(std::move(added));
        }
        // The texts are stored untrimmed, even though requireField checks them after trimming.
        group->Caption = eCaption->text();
        group->Extensions = eExtensions->text();
        group->ExtensionsExclude = eExtensionsExclude->text();
        FileExtToLVItem(Item, group);
    };
    // The question names the entry by the description as currently typed.
    ed->OnPostQuery = [this](QObject *, TListItem *, bool &DoIt, bool &, bool) {
        DoIt = MessageDlg(QStringLiteral("Möchten Sie den geänderten Eintrag \"%1\" speichern?").arg(eCaption->text()),
                          mtConfirmation, mbYesNo) == mrYes;
    };
    // Nothing is deleted without an item and a "Yes".
    ed->OnDeleteQuery = [](QObject *, TListItem *Item, bool &DoIt) {
        DoIt = Item && MessageDlg(QStringLiteral("Eintrag \"%1\" aus Liste löschen?").arg(Item->text(0)),
                                  mtConfirmation, mbYesNo) == mrYes;
    };
    ed->OnDelete = [this](QObject *, TListItem *Item) {
        auto *group = dynamic_cast<TFileExtItem *>(LV_ItemData(Item));
        // The item's data is cleared before the group is removed, so the item no longer refers to
        // it.
        LV_SetItemData(Item, nullptr);
        if (group)
            FFileExtensions->Remove(group);
    };
    ed->OnEnablePost = [this](QObject *, bool DoIt) { btnSave->setEnabled(DoIt); };
    ed->OnEnableCancel = [this](QObject *, bool DoIt) { btnDiscard->setEnabled(DoIt); };
    ed->OnEnableDelete = [this](QObject *, bool DoIt) { btnDelete->setEnabled(DoIt); };
}

bool TFileMaskDlg::requireField(QLineEdit *Edit, const QLabel *Label)
{
    // A field that holds only blanks counts as empty; focus moves to it after the message.
    if (!Edit->text().trimmed().isEmpty())
        return true;
    MessageDlg(QStringLiteral("Bitte füllen Sie das Feld \"%1\" aus.").arg(labelText(Label)), mtError, mbOKOnly);
    Edit->setFocus();
    return false;
}

void TFileMaskDlg::SetFileExtensions(const TFileExtList &Value)
{
    // The items show groups of the old list: they go before it is replaced.
    {
        // The selection handler is detached only while the old items are cleared, so clearing
        // sends no selections to the editor.
        TListView::TSelectItemEvent handler = std::exchange(lvFileExt->OnSelectItem, nullptr);
        lvFileExt->clear();
        lvFileExt->OnSelectItem = std::move(handler);
    }
    FFileExtensions->Assign(&Value);
    // Before the first show only the data is replaced and showEvent fills the list. Afterwards the
    // non-System groups are listed, sorted and the editor's selection is set up again.
    if (FormShowDone) {
        for (TFileExtItem *group : *FFileExtensions)
            if (!group->System)
                FileExtToLVItem(lvFileExt->AddItem(QString()), group);
        sortList();
        ListViewEdit->SelectItemInit();
    }
}

void TFileMaskDlg::FileExtToLVItem(TListItem *Item, TFileExtItem *Group)
{
    // Column 0 holds the description, subitems 0 and 1 hold the include and exclude masks, and the
    // item's data points at its group.
    Item->setText(0, Group->Caption);
    LV_SubItemCaption(Item, 0, Group->Extensions);
    LV_SubItemCaption(Item, 1, Group->ExtensionsExclude);
    LV_SetItemData(Item, Group);
}

void TFileMaskDlg::sortList()
{
    TListViewSorter sorter;
    sorter.SetListView(lvFileExt);
    sorter.Sort(0, false, true, sdAscending);
    // The list is sorted once in ascending order by column 0, and no sort arrow is shown.
    lvFileExt->header()->setSortIndicatorShown(false);
}

void TFileMaskDlg::maximizeColumn()
{
    // Column 1 is widened again on each resize after the first show.
    LV_MaximizeColumn(lvFileExt, 1);
}

void TFileMaskDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (FormShowDone)
        return;
    // Only the first show fills the list. System groups are left out but remain in
    // FFileExtensions.
    for (TFileExtItem *group : *FFileExtensions)
        if (!group->System)
            FileExtToLVItem(lvFileExt->AddItem(QString()), group);
    sortList();
    FormShowDone = true;
    maximizeColumn();
}

void TFileMaskDlg::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    if (FormShowDone)
        maximizeColumn();
}

void TFileMaskDlg::done(int Result)
{
    if (Result == QDialog::Accepted) {
        // A refused save keeps the window open.
        if (!ListViewEdit->PostAskIfChanged(false))
            return;
    } else if (ListViewEdit->Changed() || ListViewEdit->ChangedAnyTime()) {
        // Rejecting asks before discarding when there are changes now or earlier.
        if (MessageDlg(QStringLiteral("Änderungen verwerfen und Fenster schließen?"), mtWarning, mbYesNo) != mrYes)
            return;
    }
    // The changed mark is cleared just before the dialog actually closes.
    ListViewEdit->SetChanged(false);
    QDialog::done(Result);
}
