// The folder page: the folder tree, text field and clipboard as sources, and
// the list of folders to print with each folder's depth and exclude mark.
#include "Main.h"

#include "SubDirsDef.h"
#include "SubDirsU.h"
#include "foundation/Dialogs.h"
#include "foundation/TavMsgDlg.h"
#include "foundation/TavUtilClipboard.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/ui/TavLabel.h"
#include "foundation/ui/TavUtilControls.h"
#include "platform/rtl/Classes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

// ---------------------------------------------------------------- TPageListView

void TPageListView::keyPressEvent(QKeyEvent *Event)
{
    // The OnKeyDown handler gets each key first; when it returns true the key is consumed and the
    // base list view never sees it, otherwise the default list handling (selection, scrolling)
    // runs.
    if (OnKeyDown && OnKeyDown(Event)) {
        Event->accept();
        return;
    }
    TListView::keyPressEvent(Event);
}

// Without an OnDragOver handler, or when it refuses, the drag is ignored, so the list accepts
// nothing that is dropped on it.
void TPageListView::dragEnterEvent(QDragEnterEvent *Event)
{
    if (OnDragOver && OnDragOver(Event)) {
        // Always a copy: the source (a file manager, the folder tree) keeps its items.
        Event->setDropAction(Qt::CopyAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

// Qt asks again on every cursor move, so the same test has to be repeated here; ignoring the event
// shows the no-drop cursor over the list.
void TPageListView::dragMoveEvent(QDragMoveEvent *Event)
{
    if (OnDragOver && OnDragOver(Event)) {
        Event->setDropAction(Qt::CopyAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TPageListView::dropEvent(QDropEvent *Event)
{
    // The drop is tested once more with the same rule as enter and move, and OnDrop runs only
    // after the event has been accepted.
    if (!OnDragOver || !OnDragOver(Event)) {
        Event->ignore();
        return;
    }
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
    if (OnDrop)
        OnDrop(Event);
}

// The base class resizes first, so the viewport already has its new width when OnResize stretches
// the first column.
void TPageListView::resizeEvent(QResizeEvent *Event)
{
    TListView::resizeEvent(Event);
    if (OnResize)
        OnResize();
}

namespace {

// The splitter between the sources and the list: a grip on white.
class TGripSplitterHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    // Fills the whole handle white, then lets SplitGripV draw the gray grip over the handle's
    // current width and height.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        SplitGripV(p, width(), height(), clGray);
    }
};

class TGripSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // QSplitter calls this for each handle it creates, so every handle between the panes paints
    // itself as a grip.
    QSplitterHandle *createHandle() override { return new TGripSplitterHandle(orientation(), this); }
};

// Reads back the pointer that DirFolderToListItem stored in the item; it is null where the item
// data was set to nullptr, as acDirListDelSelExecute does before removing a folder.
TDirFolder *itemFolder(const TListItem *Item)
{
    return static_cast<TDirFolder *>(LV_ItemData(Item));
}

// A folder path as the list keeps it: trimmed, "/" kept, a trailing "/" dropped.
QString normalisedDir(const QString &Dir)
{
    // Using TDirFolder's own Dir() makes comparisons and messages use exactly the form the list
    // stores; the depth 0 only satisfies the constructor and is never read.
    TDirFolder f(Dir.trimmed(), 0);
    return f.Dir();
}

} // namespace

// ---------------------------------------------------------------- creation

void TMainDlg::createDirsPage()
{
    // Returns the same pointer with its type kept, so a widget can be created, named and assigned
    // in one expression.
    auto named = [](auto *w, const char *Name) {
        w->setObjectName(QLatin1String(Name));
        return w;
    };
    // Writes the new action into the member passed by reference; the action is parented to the
    // dialog, so it lives as long as the dialog.
    auto action = [this](QAction *&Action, const char *Name, const QString &Caption) {
        Action = new QAction(Caption, this);
        Action->setObjectName(QLatin1String(Name));
        return Action;
    };
    // The button mirrors its action: a click triggers the action, and each change of the action
    // copies its enabled state to the button, so code that enables or disables actions (as
    // lvDirsSelectItem does) also updates the buttons.
    auto button = [](QAction *Action, const char *Name) {
        auto *b = new QPushButton(Action->text());
        b->setObjectName(QLatin1String(Name));
        QObject::connect(b, &QPushButton::clicked, Action, &QAction::trigger);
        QObject::connect(Action, &QAction::changed, b, [Action, b] { b->setEnabled(Action->isEnabled()); });
        return b;
    };
    // The actions must exist before the buttons below are built, since button() takes its caption
    // from Action->text().
    action(acAddDir, "acAddDir", QStringLiteral("Ordner hinzufügen"));
    action(acDirListDelSel, "acDirListDelSel", QStringLiteral("Auswahl entfernen"));
    action(acDirListClear, "acDirListClear", QStringLiteral("Alle entfernen"));
    action(acDirSelAll, "acDirSelAll", QStringLiteral("Alle"));
    action(acDirSelNone, "acDirSelNone", QStringLiteral("Keine"));
    action(acDirSelInvert, "acDirSelInvert", QStringLiteral("Umkehren"));
    action(acDirListItemUp, "acDirListItemUp", QStringLiteral("Nach oben"));
    action(acDirListItemDown, "acDirListItemDown", QStringLiteral("Nach unten"));

    auto *outer = new QVBoxLayout(tsDirs);
    outer->setContentsMargins(0, 0, 0, 0);
    splTree = named(new TGripSplitter(Qt::Horizontal, tsDirs), "splTree");
    splTree->setHandleWidth(8);
    splTree->setChildrenCollapsible(false);
    outer->addWidget(splTree);

    // Sources
    gbDirSel = named(new QGroupBox, "gbDirSel");
    gbDirSel->setFlat(true);
    auto *left = new QVBoxLayout(gbDirSel);
    lDirSelTitle = named(new QLabel(QStringLiteral("Verfügbare Ordner")), "lDirSelTitle");
    QFont bold = lDirSelTitle->font();
    bold.setBold(true);
    lDirSelTitle->setFont(bold);
    left->addWidget(lDirSelTitle);
    rbAddDirFromClipboard = named(new QRadioButton(QStringLiteral("Aus Zwischenablage")), "rbAddDirFromClipboard");
    lSelHelp = named(new TTavLabel(QStringLiteral("Wie auswählen?")), "lSelHelp");
    auto *clipRow = new QHBoxLayout;
    clipRow->addWidget(rbAddDirFromClipboard);
    clipRow->addStretch(1);
    clipRow->addWidget(lSelHelp);
    left->addLayout(clipRow);
    rbAddDirFormTree = named(new QRadioButton(QStringLiteral("Aus Ordnerbaum")), "rbAddDirFormTree");
    left->addWidget(rbAddDirFormTree);
    jsTreeModel = new QFileSystemModel(this);
    jsTreeModel->setObjectName(QStringLiteral("jsTreeModel"));
    // Folders only; hidden (dot) folders stay out as in a file manager.
    jsTreeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    jsTreeModel->setReadOnly(true);
    jsTree = named(new QTreeView, "jsTree");
    jsTree->setModel(jsTreeModel);
    for (int c = 1; c < jsTreeModel->columnCount(); ++c)
        jsTree->hideColumn(c);
    jsTree->setHeaderHidden(true);
    jsTree->setSelectionMode(QAbstractItemView::SingleSelection);
    jsTree->setDragEnabled(true);
    jsTree->setDragDropMode(QAbstractItemView::DragOnly);
    jsTree->setDefaultDropAction(Qt::CopyAction);
    jsTree->installEventFilter(this);
    jsTreeModel->setRootPath(QStringLiteral("/"));
    // The root index is the parent of "/", so "/" itself shows as the single top item of the tree
    // instead of only its children.
    jsTree->setRootIndex(jsTreeModel->index(QStringLiteral("/")).parent());
    // The tree loads in the background: the home folder is scrolled into view
    // once its parent's entries are there.
    connect(jsTreeModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &Path) {
        const QModelIndex current = jsTree->currentIndex();
        // The scroll happens only when the folder just loaded is the parent of the current item,
        // because only then does the current row sit at its final place.
        if (current.isValid() && jsTreeModel->filePath(current.parent()) == Path)
            jsTree->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
    {
        // While the model has not yet resolved the home folder the index is invalid, and the tree
        // then starts with nothing selected; otherwise every ancestor from the parent upward is
        // expanded so that the path down to home is open.
        const QModelIndex home = jsTreeModel->index(QDir::homePath());
        if (home.isValid()) {
            jsTree->setCurrentIndex(home);
            for (QModelIndex p = home.parent(); p.isValid(); p = p.parent())
                jsTree->expand(p);
            jsTree->scrollTo(home);
        }
    }
    left->addWidget(jsTree, 1);
    rbAddDirFormField = named(new QRadioButton(QStringLiteral("Aus Textfeld")), "rbAddDirFormField");
    left->addSpacing(8);
    left->addWidget(rbAddDirFormField);
    eManualDir = named(new QLineEdit, "eManualDir");
    eManualDir->setClearButtonEnabled(true);
    eManualDir->installEventFilter(this);
    left->addWidget(eManualDir);
    splTree->addWidget(gbDirSel);

    // The list
    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("pDirsRight"));
    auto *r = new QVBoxLayout(right);
    auto *top = new QHBoxLayout;
    lSelTitle = named(new QLabel(QStringLiteral("Ausgewählte Ordner")), "lSelTitle");
    lSelTitle->setFont(bold);
    top->addWidget(lSelTitle);
    top->addStretch(1);
    top->addWidget(button(acAddDir, "btnAddDir"));
    top->addWidget(button(acDirListDelSel, "btnDirListDelSel"));
    top->addWidget(button(acDirListClear, "btnDirListClear"));
    r->addLayout(top);
    lvDirs = named(new TPageListView, "lvDirs");
    lvDirs->setHeaderLabels({QStringLiteral("Ordner"), QStringLiteral("Unterordner")});
    // Only the second column gets a fixed width; the first one is stretched to the remaining width
    // by LV_MaximizeColumn on each resize.
    lvDirs->header()->resizeSection(1, 200);
    lvDirs->setAcceptDrops(true);
    lvDirs->setDragDropMode(QAbstractItemView::DropOnly);
    lvDirs->setDefaultDropAction(Qt::CopyAction);
    lvDirs->setIconSize(QSize(16, 16));
    r->addWidget(lvDirs, 1);

    auto *under = new QHBoxLayout;
    auto group = [&](const QString &Title, const char *Name) {
        auto *g = new QGroupBox(Title);
        g->setObjectName(QLatin1String(Name));
        under->addWidget(g);
        return g;
    };
    auto *gbSel = group(QStringLiteral("Auswahl"), "gbDirSelection");
    auto *gs = new QVBoxLayout(gbSel);
    gs->addWidget(button(acDirSelAll, "btnDirSelAll"));
    gs->addWidget(button(acDirSelNone, "btnDirSelNone"));
    gs->addWidget(button(acDirSelInvert, "btnDirSelInvert"));
    gs->addStretch(1);
    auto *gbPos = group(QStringLiteral("Position"), "gbDirPosition");
    auto *gp = new QVBoxLayout(gbPos);
    gp->addWidget(button(acDirListItemUp, "btnDirListItemUp"));
    gp->addWidget(button(acDirListItemDown, "btnDirListItemDown"));
    gp->addStretch(1);
    auto *gbSub = group(QStringLiteral("Unterordner auflisten"), "gbDirSubDirs");
    auto *gd = new QVBoxLayout(gbSub);
    FrmSubDirs = named(new TFrmSubDirs(gbSub), "FrmSubDirs");
    gd->addWidget(FrmSubDirs);
    cbIgnoreFolder = named(new QCheckBox(QStringLiteral("Ordner ausschließen")), "cbIgnoreFolder");
    gd->addWidget(cbIgnoreFolder);
    auto *def = new QHBoxLayout;
    lTreeSubDirsNew = named(new QLabel(QStringLiteral("Vorgabe: Ebene 99")), "lTreeSubDirsNew");
    Button4 = named(new QPushButton(QStringLiteral("Vorgabe ändern")), "Button4");
    def->addWidget(lTreeSubDirsNew);
    def->addStretch(1);
    def->addWidget(Button4);
    gd->addLayout(def);
    // Index 2 is the third group added to under, the depth group, which takes all extra width.
    under->setStretch(2, 1);
    r->addLayout(under);
    splTree->addWidget(right);
    // Index 1 is the right pane, so when the window grows the list widens and the sources keep
    // their width.
    splTree->setStretchFactor(1, 1);

    // Handlers
    connect(acAddDir, &QAction::triggered, this, [this] { acAddDirExecute(); });
    connect(acDirListDelSel, &QAction::triggered, this, [this] { acDirListDelSelExecute(); });
    connect(acDirListClear, &QAction::triggered, this, [this] { acDirListClearExecute(); });
    connect(acDirSelAll, &QAction::triggered, this, [this] { LV_SelAll(lvDirs); });
    connect(acDirSelNone, &QAction::triggered, this, [this] { LV_SelNone(lvDirs); });
    connect(acDirSelInvert, &QAction::triggered, this, [this] { LV_SelInvert(lvDirs); });
    connect(acDirListItemUp, &QAction::triggered, this, [this] { acDirListItemUpExecute(); });
    connect(acDirListItemDown, &QAction::triggered, this, [this] { acDirListItemDownExecute(); });
    // The arguments are ignored; lvDirsSelectItem always recomputes everything from the list's
    // current selection.
    lvDirs->OnSelectItem = [this](TListView *, TListItem *, bool) { lvDirsSelectItem(); };
    connect(lvDirs, &QTreeWidget::itemDoubleClicked, this, [this] { lvDirsDblClick(); });
    FrmSubDirs->OnChange = [this](QObject *) { EvFrmSubDirsChange(); };
    connect(cbIgnoreFolder, &QCheckBox::clicked, this, [this] { cbIgnoreFolderClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // Enter in the text field triggers the same add action as the button, so it adds from
    // whichever source radio button is checked, not necessarily from the field.
    connect(eManualDir, &QLineEdit::returnPressed, acAddDir, &QAction::trigger);
    lSelHelp->OnClick = [this](QObject *) { lSelHelpClick(); };
    connect(splTree, &QSplitter::splitterMoved, this, [this] {
        // Guards against dividing by zero while the page has no width yet; for example a 300-pixel
        // source pane on a 1000-pixel page gives 0.3. The width in pixels is stored in any case.
        if (tsDirs->width() > 0)
            gbDirSelWidthPercent = double(gbDirSel->width()) / tsDirs->width();
        gbDirSelWidthInit = gbDirSel->width();
    });
    gbDirSel->installEventFilter(this);
    lvDirs->OnResize = [this] { LV_MaximizeColumn(lvDirs, 0); };

    // Delete without modifiers removes the selection and the platform's select-all key selects
    // everything; "+" moves the selection down and "-" moves it up. Returning false hands every
    // other key to the list view.
    lvDirs->OnKeyDown = [this](QKeyEvent *Event) {
        if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
            acDirListDelSel->trigger();
            return true;
        }
        if (Event->matches(QKeySequence::SelectAll)) {
            acDirSelAll->trigger();
            return true;
        }
        if (Event->text() == QLatin1String("+")) {
            acDirListItemDownExecute();
            return true;
        }
        if (Event->text() == QLatin1String("-")) {
            acDirListItemUpExecute();
            return true;
        }
        return false;
    };
    // A drag from the folder tree counts only while the tree has a selected folder. A drag from
    // another application has a null source and counts only when it carries URLs; drags from other
    // widgets of this application are refused.
    lvDirs->OnDragOver = [this](QDropEvent *Event) {
        if (Event->source() == jsTree)
            return !TreeSelectedFolder().isEmpty();
        return Event->source() == nullptr && Event->mimeData()->hasUrls();
    };
    lvDirs->OnDrop = [this](QDropEvent *Event) {
        if (Event->source() == jsTree) {
            // A drop from the tree adds the tree's selected folder with the current default depth;
            // the dragged mime data is not read.
            AddFolder(TreeSelectedFolder(), TreeSubDirsNew);
            return;
        }
        QStringList paths;
        // Only local-file URLs become paths, and DropFolders then keeps only those that are
        // existing folders.
        for (const QUrl &url : Event->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        DropFolders(paths);
    };
    // Sets the enabled state of the actions and edit controls for the still empty list.
    lvDirsSelectItem();
}

// ---------------------------------------------------------------- the list

void TMainDlg::DirFolderToListItem(TDirFolder *Folder, TListItem *Item) const
{
    // An ignored folder shows icon 21 and a fixed text instead of its depth. The item stores the
    // folder pointer but does not own it; Job.Folders owns the folder.
    Item->setText(0, Folder->Dir());
    if (Folder->Ignore) {
        Item->setIcon(0, ilMain.Icon(21));
        Item->setText(1, QStringLiteral("Keine und Ordner ausschließen"));
    } else {
        Item->setIcon(0, ilMain.Icon(ImageIndexDir));
        Item->setText(1, GetFolderDepthStr(Folder->FolderDepth));
    }
    LV_SetItemData(Item, Folder);
}

bool TMainDlg::AddFolder(const QString &Dir, int Depth)
{
    // Empty paths and duplicates are refused silently with false; DirIsInList is the function that
    // reports duplicates.
    if (Dir.isEmpty() || Job.Folders.IndexOfDir(Dir) >= 0)
        return false;
    auto folder = std::make_unique<TDirFolder>(Dir, Depth);
    // The raw pointer is taken before the move because the unique_ptr is empty afterwards. The new
    // item is appended at the end of the list, the same position the folder takes in Job.Folders,
    // so index moves can be mirrored later.
    TDirFolder *f = folder.get();
    Job.Folders.Add(std::move(folder));
    DirFolderToListItem(f, new TListItem(lvDirs));
    return true;
}

bool TMainDlg::DirIsInList(const QString &Dir, bool Quiet) const
{
    const bool in = Job.Folders.IndexOfDir(Dir) >= 0;
    // When Quiet is false and the folder is a duplicate, the message names the folder in its
    // normalised form.
    if (in && !Quiet)
        MessageDlg(QStringLiteral("Der Ordner \"%1\" ist bereits in der Liste enthalten und wird daher nicht erneut in "
                                  "die Liste eingefügt.")
                       .arg(normalisedDir(Dir)),
                   mtError, mbOKOnly);
    return in;
}

void TMainDlg::DisplayFolders()
{
    // The selection handler is detached while the list is cleared and refilled, so the per-item
    // selection changes do not run lvDirsSelectItem on a half-built list; it runs once at the end
    // instead.
    auto handler = std::exchange(lvDirs->OnSelectItem, nullptr);
    lvDirs->clear();
    for (TDirFolder *f : Job.Folders)
        DirFolderToListItem(f, new TListItem(lvDirs));
    lvDirs->OnSelectItem = std::move(handler);
    lvDirsSelectItem();
}

void TMainDlg::DropFolders(const QStringList &Paths)
{
    // Paths that are not existing folders, or are already listed, are skipped without any message.
    // Dropped folders get DropFilesListSubDirs as their depth, not TreeSubDirsNew.
    for (const QString &p : Paths)
        if (QFileInfo(p).isDir() && !DirIsInList(p, true))
            AddFolder(p, DropFilesListSubDirs);
}

QString TMainDlg::TreeSelectedFolder() const
{
    // The tree allows a single selection only, so there is at most one row; without a selection
    // the result is an empty string.
    const QModelIndexList selected = jsTree->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return QString();
    return jsTreeModel->filePath(selected.first());
}

void TMainDlg::acAddDirExecute()
{
    // File names placed on the clipboard, for example copied in a file manager, take precedence
    // and are added without checking whether they are folders. Otherwise the clipboard text is
    // read line by line.
    if (rbAddDirFromClipboard->isChecked()) {
        int already = 0;
        auto add = [&](const QString &Dir) {
            if (DirIsInList(Dir, true))
                ++already;
            else
                AddFolder(Dir, TreeSubDirsNew);
        };
        TStringList files;
        if (ClipBoardGetFileNames(files)) {
            for (int i = 0; i < files.Count(); ++i)
                add(files[i]);
        } else {
            const QClipboard *clip = QGuiApplication::clipboard();
            QStringList lines;
            QStringList notFolders;
            // The text is split at CRLF, CR or LF. Blank lines are skipped but still counted, so
            // the reported line numbers are 1-based positions in the raw text; for example, in
            // "\n/tmp\nfoo" a non-folder "foo" is reported as "Zeile 3".
            const QStringList raw = (clip ? clip->text() : QString()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            for (int i = 0; i < raw.size(); ++i) {
                const QString line = raw[i].trimmed();
                if (line.isEmpty())
                    continue;
                lines << line;
                if (!QFileInfo(line).isDir())
                    notFolders << QStringLiteral("Zeile %1: %2").arg(i + 1).arg(line);
            }
            // Yes adds every line, No adds only the lines that are existing folders, and Abort or
            // any other answer adds nothing. When all lines are folders no question is asked and
            // the answer stays Yes.
            int answer = mrYes;
            if (!notFolders.isEmpty())
                answer = TavMessageDlg(QStringLiteral("Die folgenden in der Zwischenablage enthaltenen Einträge sind "
                                                      "keine existierenden Ordner. Diese Einträge trotzdem in die "
                                                      "Ordnerliste einfügen?"),
                                       mtWarning, MsgBtns(mbYes, mbNo, mbAbort), 0, notFolders);
            if (answer == mrYes || answer == mrNo) {
                for (const QString &line : lines)
                    if (answer == mrYes || QFileInfo(line).isDir())
                        add(line);
            }
        }
        // Duplicates are counted and reported in one summary message, not one message per folder.
        if (already > 0)
            MessageDlg(QStringLiteral("%1 Ordner wurden nicht zur Ordnerliste hinzugefügt, da diese bereits vorhanden "
                                      "waren.")
                           .arg(already),
                       mtInformation, mbOKOnly);
        return;
    }
    if (rbAddDirFormField->isChecked()) {
        const QString dir = eManualDir->text().trimmed();
        if (DirIsInList(dir, false))
            return;
        if (dir.isEmpty()) {
            MessageDlg(QStringLiteral("Bitte geben Sie unter \"%1\" einen Ordner an.")
                           .arg(ControlCaption(rbAddDirFormField->objectName())),
                       mtError, mbOKOnly);
            return;
        }
        if (!QFileInfo(dir).isDir()
            && MessageDlg(QStringLiteral("Der angegebene Ordner \"%1\" existiert nicht. Ordner trotzdem hinzufügen?")
                              .arg(dir),
                          mtWarning, mbYesNo)
                   != mrYes)
            return;
        // The field is cleared only when the folder was really added, so a refused entry stays in
        // the field for correction.
        if (AddFolder(dir, TreeSubDirsNew))
            eManualDir->clear();
        return;
    }
    // The tree is the source whenever neither the clipboard nor the text field radio button is
    // checked.
    const QString dir = TreeSelectedFolder();
    if (!dir.isEmpty() && DirIsInList(dir, false))
        return;
    if (dir.isEmpty()) {
        MessageDlg(QStringLiteral("Bitte wählen Sie unter \"%1\" zunächst einen Ordner aus.")
                       .arg(ControlCaption(lDirSelTitle->objectName())),
                   mtError, mbOKOnly);
        return;
    }
    AddFolder(dir, TreeSubDirsNew);
}

void TMainDlg::acDirListClearExecute()
{
    if (MessageDlg(QStringLiteral("Liste \"%1\" leeren?").arg(ControlCaption(lSelTitle->objectName())),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    auto handler = std::exchange(lvDirs->OnSelectItem, nullptr);
    // The items are cleared before the folders, so no list item is left pointing at a folder that
    // Job.Folders has already dropped.
    lvDirs->clear();
    Job.Folders.Clear();
    lvDirs->OnSelectItem = std::move(handler);
    lvDirsSelectItem();
}

void TMainDlg::acDirListDelSelExecute()
{
    // The selection handler reads the items' folders: it waits until they are gone.
    auto handler = std::exchange(lvDirs->OnSelectItem, nullptr);
    LV_DelItemsEx(lvDirs, false, false, [this](TListItem *Item) {
        TDirFolder *f = itemFolder(Item);
        // The item's pointer is cleared before the folder is removed from Job.Folders; returning
        // true lets LV_DelItemsEx delete the item.
        LV_SetItemData(Item, nullptr);
        Job.Folders.Remove(f);
        return true;
    });
    lvDirs->OnSelectItem = std::move(handler);
    lvDirsSelectItem();
}

void TMainDlg::acDirListItemUpExecute()
{
    // LV_ItemsUp reports each moved row as (Old, New), and Job.Folders is moved the same way,
    // which keeps its order equal to the list's order.
    LV_ItemsUp(lvDirs, [this](int Old, int New) { Job.Folders.Move(Old, New); });
    lvDirsSelectItem();
}

void TMainDlg::acDirListItemDownExecute()
{
    LV_ItemsDown(lvDirs, [this](int Old, int New) { Job.Folders.Move(Old, New); });
    lvDirsSelectItem();
}

void TMainDlg::lvDirsSelectItem()
{
    // The flag stops the depth frame and checkbox updates below from writing back into the
    // selected folders through EvFrmSubDirsChange and cbIgnoreFolderClick.
    SelectingDirItem = true;
    const int first = LV_FirstSelected(lvDirs);
    acDirListDelSel->setEnabled(first >= 0);
    acDirListItemUp->setEnabled(LV_ItemsUpPossible(lvDirs));
    acDirListItemDown->setEnabled(LV_ItemsDownPossible(lvDirs));
    // With no selection, or no folder behind the item, this stays true and the depth controls end
    // up disabled. With several rows selected, the controls show the values of the first selected
    // row.
    bool ignored = true;
    if (first >= 0) {
        if (const TDirFolder *f = itemFolder(lvDirs->Items(first))) {
            FrmSubDirs->SetFolderDepth(f->FolderDepth);
            cbIgnoreFolder->setChecked(f->Ignore);
            ignored = f->Ignore;
        }
    }
    EnableFolderEditCtrls(ignored);
    SelectingDirItem = false;
}

void TMainDlg::EnableFolderEditCtrls(bool Ignored)
{
    // The depth controls need a selection whose folder is not excluded, while the exclude checkbox
    // needs only some selection.
    const bool any = LV_FirstSelected(lvDirs) >= 0;
    FrmSubDirs->SetCtrlsEnabled(any && !Ignored);
    cbIgnoreFolder->setEnabled(any);
}

void TMainDlg::EvFrmSubDirsChange()
{
    if (SelectingDirItem)
        return;
    // The new depth goes to every selected folder, not only the first, and each row's text is
    // refreshed to match.
    const int depth = FrmSubDirs->FolderDepth();
    for (TListItem *item : lvDirs->selectedItems()) {
        if (TDirFolder *f = itemFolder(item)) {
            f->FolderDepth = depth;
            DirFolderToListItem(f, item);
        }
    }
}

void TMainDlg::cbIgnoreFolderClick()
{
    if (SelectingDirItem)
        return;
    // The exclude mark is set on every selected folder; afterwards the depth controls are enabled
    // or disabled, since an excluded folder has no depth.
    const bool ignore = cbIgnoreFolder->isChecked();
    for (TListItem *item : lvDirs->selectedItems()) {
        if (TDirFolder *f = itemFolder(item)) {
            f->Ignore = ignore;
            DirFolderToListItem(f, item);
        }
    }
    EnableFolderEditCtrls(ignore);
}

void TMainDlg::lvDirsDblClick()
{
    // The current item is edited; when there is none, or no folder is behind it, nothing happens.
    TListItem *item = lvDirs->currentItem();
    TDirFolder *f = itemFolder(item);
    if (!f)
        return;
    QString value = f->Dir();
    if (!InputQuery(QStringLiteral("Ordner ändern"), QStringLiteral("Neuer Ordner"), value))
        return;
    const QString dir = normalisedDir(value);
    // An empty input, or one whose normalised form equals the current path, changes nothing.
    if (dir.isEmpty() || dir == f->Dir())
        return;
    const int other = Job.Folders.IndexOfDir(dir);
    // A match on this same folder is allowed; a match on a different folder shows the duplicate
    // message and keeps the old path.
    if (other >= 0 && Job.Folders[other] != f) {
        DirIsInList(dir, false);
        return;
    }
    f->SetDir(dir);
    DirFolderToListItem(f, item);
}

void TMainDlg::Button4Click()
{
    // The dialog starts from the current default depth. An accepted value applies only to folders
    // added later; folders already in the list keep their own depth.
    TSubDirsDefDlg dlg(this);
    dlg.FrmSubDirs->SetFolderDepth(TreeSubDirsNew);
    if (dlg.exec() != QDialog::Accepted)
        return;
    TreeSubDirsNew = dlg.FrmSubDirs->FolderDepth();
    TreeSubDirsNewChanged();
}

void TMainDlg::TreeSubDirsNewChanged()
{
    lTreeSubDirsNew->setText(QStringLiteral("Vorgabe: ") + GetFolderDepthStr(TreeSubDirsNew));
}

void TMainDlg::lSelHelpClick()
{
    MessageDlg(QStringLiteral("Wählen Sie hier die Ordner aus, die aufgelistet werden sollen.\n\n"
                              "Dazu wählen Sie einen Ordner aus dem Ordnerbaum aus und fügen ihn mit dem Schalter "
                              "\"%1\" in die Liste \"%2\" ein. Anschließend wählen Sie den Schalter Weiter.")
                   .arg(acAddDir->text(), ControlCaption(lSelTitle->objectName())),
               mtInformation, mbOKOnly);
}

void TMainDlg::FormResizeDirs()
{
    // Does the same as the list's OnResize: the first column takes all the width the second one
    // leaves.
    LV_MaximizeColumn(lvDirs, 0);
}
