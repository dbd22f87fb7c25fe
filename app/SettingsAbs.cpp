/*
 * Serves as the base dialog for settings, in one of two layouts chosen by the descendant: a tab
 * widget (PageControl) or a contents tree (ContentTree) beside a page stack (Notebook). Execute
 * checks the setup, takes the start page from its argument or the ini file, and gates pages by
 * password. It then calls ShowIt, which selects the page, runs the modal loop and cleans up, and
 * Execute stores the page shown last. In tree mode without a password, the full tree is parked in
 * the hidden tvBackup and replaced by one item per password-free page. Entering the password later
 * puts the full tree back. FormShow lays out the search box, tree, bevel and buttons and fixes the
 * size on every show, and SearchSettings marks tree items whose pages contain the search text.
 */
#include "SettingsAbs.h"

#include "DialogParts.h"
#include "PassDlg.h"
#include "foundation/Dialogs.h"
#include "foundation/TavUtilImage.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavUtilControls.h"
#include "platform/rtl/SysUtils.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Section of the ini file that holds the last page names.
const QString kSection = QStringLiteral("Settings");
const QString kNoPages =
    QStringLiteral("Es sind keine Einstellungsseiten freigegegen, die ohne Passwort angezeigt werden dürfen.");

// Page names are compared ignoring case everywhere in this file.
bool containsText(const QStringList &List, const QString &Text)
{
    return List.contains(Text, Qt::CaseInsensitive);
}

// Bottom edge in the parent's coordinates.
int bottom(const QWidget *w) { return w->y() + w->height(); }

}  // namespace

TSettingsAbsDlg::TSettingsAbsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsAbsDlg"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(clWindow));
    setPalette(pal);
    setAutoFillBackground(true);

    // pTree is the dark panel behind the search box and tree; it stays hidden until FormShow finds
    // tree mode.
    pTree = new QWidget(this);
    pTree->setObjectName(QStringLiteral("pTree"));
    pTree->setAutoFillBackground(true);
    QPalette slate = pTree->palette();
    slate.setColor(QPalette::Window, QColor(66, 80, 90));
    pTree->setPalette(slate);
    pTree->resize(200, 192);
    pTree->hide();
    eSearchSetting = new QLineEdit(pTree);
    eSearchSetting->setObjectName(QStringLiteral("eSearchSetting"));
    eSearchSetting->setPlaceholderText(QStringLiteral("Einstellung suchen"));
    eSearchSetting->setClearButtonEnabled(true);  // shows while the box holds text
    connect(eSearchSetting, &QLineEdit::textChanged, this, [this] { SearchSettings(); });
    // tvBackup is never shown; it only stores the full tree while the visible one lists the
    // password-free pages.
    tvBackup = new QTreeWidget(this);
    tvBackup->setObjectName(QStringLiteral("tvBackup"));
    tvBackup->hide();

    bvBottom = new TTavBevel(this, bsTopLine);
    bvBottom->setObjectName(QStringLiteral("bvBottom"));
    bvBottom->hide();
    auto button = [this](QPushButton *&Button, const char *Name, const QString &Caption) {
        Button = new QPushButton(Caption, this);
        Button->setObjectName(QLatin1String(Name));
        Button->resize(75, 25);
    };
    button(btnOK, "btnOK", QStringLiteral("OK"));
    button(btnCancel, "btnCancel", QStringLiteral("Abbrechen"));
    button(btnApply, "btnApply", QStringLiteral("Übernehmen"));
    button(btnHelp, "btnHelp", QStringLiteral("&Hilfe"));
    btnOK->setDefault(true);
    // Apply is at least 75 pixels wide, wider if its caption needs it.
    btnApply->resize(std::max(75, btnApply->sizeHint().width()), 25);
    // OK has no result of its own: the descendant checks, stores and accepts.
    connect(btnOK, &QPushButton::clicked, this, [this] { ResultOK(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // FormShow shows Apply only when OnApplySettings is set; the callback receives the dialog.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        if (OnApplySettings)
            OnApplySettings(this);
    });
    // FHelpContext comes from the current page, set by PageChanged.
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(FHelpContext);
    });

    PassDlg1 = new TPassDlg(this);
    PassDlg1->setObjectName(QStringLiteral("PassDlg1"));
    PassDlg1->Info = QStringLiteral("Die Einstellungen sind mit einem Passwort geschützt.");

    // Icon that SearchSettings puts on matching tree items.
    ContentTreeFoundImage = style()->standardIcon(QStyle::SP_DialogApplyButton);
}

TSettingsAbsDlg::~TSettingsAbsDlg() = default;

void TSettingsAbsDlg::SetShowHelpBtn(bool Value)
{
    FShowHelpBtn = Value;
    // FormShow also reads FShowHelpBtn to place the other buttons left of Help.
    btnHelp->setVisible(Value);
}

bool TSettingsAbsDlg::Execute(const QString &Page, TShowPages ShowPages, bool SinglePage)
{
    // Runs before the checks, so whatever the descendant sets up there counts for them.
    BeforeExecute();
    // Either a tab widget or both tree and notebook must be set; otherwise EAssertionFailed is
    // thrown.
    if (!PageControl && !(ContentTree && Notebook))
        throw EAssertionFailed(objectName() + QStringLiteral(" Objekt fehlt."));
    if (IniName.isEmpty())
        throw EAssertionFailed(objectName() + QStringLiteral(" IniName fehlt."));
    IniFilePathsExists = QFileInfo(QFileInfo(IniName).absolutePath()).isDir();
    FSinglePage = SinglePage;
    // ShowIt sets this only when it reaches exec, so a refused password or a dialog with no pages
    // writes no last page.
    FRanModal = false;
    // Connected once across calls; a second connection would run ContentTreeChange twice per
    // change.
    if (ContentTree && !FTreeConnected) {
        FTreeConnected = true;
        connect(ContentTree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem *Item) { ContentTreeChange(Item); });
    }

    QString key;
    // spAll and spSmall each remember their own last page; any other mode has no key, so nothing
    // is read or written.
    if (ShowPages == spAll)
        key = QStringLiteral("LastOption");
    else if (ShowPages == spSmall)
        key = QStringLiteral("LastOptionSmall");
    QString startPage = Page;
    // An explicit Page argument wins; the ini file is read only when it is empty.
    if (Page.isEmpty() && !key.isEmpty()) {
        TTavIni ini(IniName, IniFormat);
        ini.SetSaveAtFree(false);
        startPage = ini.ReadString(kSection, key, QString());
    }

    bool ok = false;
    if (Password.isEmpty()) {
        BeforeShowPages(true, startPage);
        ok = ShowIt(startPage);
    } else {
        // In spSmall a remembered page that needs a password is dropped, so the first free page is
        // shown.
        if (ShowPages == spSmall && !containsText(PagesWithoutPassword, startPage))
            startPage.clear();
        // spAll always asks; spAuto asks only when the start page is not password-free; spSmall
        // never asks. Example: spAuto with a start page missing from PagesWithoutPassword asks for
        // the password.
        const bool needPassword =
            ShowPages == spAll || (ShowPages == spAuto && !containsText(PagesWithoutPassword, startPage));
        if (needPassword) {
            // A tree cut down by an earlier free showing is restored before the full set is
            // offered.
            if (HasToc()) {
                BeforeShowPages(true, startPage);
                RestoreToc();
            }
            // Tabs hidden by an earlier free showing are made visible again.
            if (PageControl)
                for (int i = 0; i < PageControl->count(); ++i)
                    PageControl->setTabVisible(i, true);
            PassDlg1->Password = Password;
            if (PassDlg1->Execute())
                ok = ShowIt(startPage);
        } else {
            // Tab mode hides each tab whose caption is not in the free list. Tree mode cuts the
            // tree only once: HasToc guards against a second SaveToc moving the cut-down list into
            // the backup.
            if (PageControl) {
                for (int i = 0; i < PageControl->count(); ++i)
                    PageControl->setTabVisible(
                        i, containsText(PagesWithoutPassword, CaptionText(PageControl->tabText(i))));
            } else if (!HasToc()) {
                BeforeShowPages(false, startPage);
                SaveToc();
            }
            ok = ShowIt(startPage);
        }
    }
    // Written after any modal run, whether it ended with OK or Cancel.
    if (!key.isEmpty() && FRanModal) {
        TTavIni ini(IniName, IniFormat);
        ini.WriteString(kSection, key, ActivePageName());
    }
    return ok;
}

bool TSettingsAbsDlg::ShowIt(const QString &StartPage)
{
    // Tree mode selects the start page, or else the first top item; an empty tree, e.g. an empty
    // free list, gives the message and false.
    if (ContentTree && Notebook && !PageControl) {
        ContentTree->expandAll();
        if (!SelectPageInNav(StartPage)) {
            if (ContentTree->topLevelItemCount() == 0) {
                MessageDlg(kNoPages, mtInformation, mbOKOnly);
                return false;
            }
            ContentTree->setCurrentItem(ContentTree->topLevelItem(0));
        }
    } else {
        // Tab mode needs at least one visible tab.
        bool anyVisible = false;
        for (int i = 0; i < PageControl->count(); ++i)
            anyVisible = anyVisible || PageControl->isTabVisible(i);
        if (!anyVisible) {
            MessageDlg(kNoPages, mtInformation, mbOKOnly);
            return false;
        }
    }
    // In tree mode without single-page, the page follows from setCurrentItem above through
    // ContentTreeChange.
    if (PageControl) {
        SelectPage(StartPage);
    } else if (FSinglePage) {
        // Single-page mode locks the tree and search box for this run; both are enabled again
        // after exec.
        ContentTree->setEnabled(false);
        eSearchSetting->setEnabled(false);
        SelectPage(StartPage);
    }
    FAllowContentTreeCheckSettings = true;

    // The string names either a child widget, which is focused, or a notebook page, which is
    // selected. It is cleared so it applies to one run only.
    if (!NewActiveControlStr.isEmpty()) {
        if (QWidget *w = findChild<QWidget *>(NewActiveControlStr)) {
            NewActiveControl = w;
        } else if (QWidget *page = NotebookPage(NewActiveControlStr)) {
            Notebook->setCurrentWidget(page);
            SelectPageInNav(NewActiveControlStr);
        }
        NewActiveControlStr.clear();
    }
    if (NewActiveControl) {
        ActivateControl(NewActiveControl);
        // Keeps the tree selection in step with the page the activation switched to.
        if (ContentTree && Notebook)
            SelectPageInNav(ActivePageName());
    }

    FRanModal = true;
    const bool ok = exec() == QDialog::Accepted;
    // Every result other than Accepted counts as cancel.
    if (!ok)
        ResultCancel();
    FAllowContentTreeCheckSettings = false;
    if (ContentTree)
        ContentTree->setEnabled(true);
    eSearchSetting->setEnabled(true);
    // Cleared so a later showing does not refocus this control.
    NewActiveControl = nullptr;
    return ok;
}

void TSettingsAbsDlg::ActivateControl(QWidget *Control)
{
    // A tab page sits in the QTabWidget's internal stacked widget, so its grandparent is the tab
    // widget.
    if (QWidget *sheet = GetParentTabSheet(Control))
        if (auto *tabs = qobject_cast<QTabWidget *>(sheet->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(sheet);
    if (Notebook)
        for (QWidget *w = Control; w; w = w->parentWidget())
            if (w->parentWidget() == Notebook) {
                Notebook->setCurrentWidget(w);
                break;
            }
    SetActiveControl(this, Control);
    Control->setFocus(Qt::OtherFocusReason);
}

void TSettingsAbsDlg::SelectPage(const QString &PageName)
{
    // Notebook mode looks the page up by object name and falls back to the page "Gruppe"; if
    // neither exists, the page stays unchanged.
    if (Notebook && !PageControl) {
        QWidget *page = NotebookPage(PageName);
        if (!page)
            page = NotebookPage(QStringLiteral("Gruppe"));
        if (page)
            Notebook->setCurrentWidget(page);
        PageChanged();
        return;
    }
    if (!PageControl)
        return;
    // Tab mode picks the first visible tab whose caption matches, ignoring case, or else the first
    // visible tab; with none visible the index stays. PageChanged runs on every path.
    int first = -1;
    for (int i = 0; i < PageControl->count(); ++i) {
        if (!PageControl->isTabVisible(i))
            continue;
        if (first < 0)
            first = i;
        if (CaptionText(PageControl->tabText(i)).compare(PageName, Qt::CaseInsensitive) == 0) {
            PageControl->setCurrentIndex(i);
            PageChanged();
            return;
        }
    }
    if (first >= 0)
        PageControl->setCurrentIndex(first);
    PageChanged();
}

void TSettingsAbsDlg::PageChanged()
{
    QWidget *page = PageControl ? PageControl->currentWidget() : Notebook ? Notebook->currentWidget() : nullptr;
    // A page without the property gives 0, since an invalid QVariant converts to 0.
    FHelpContext = page ? page->property("HelpContext").toInt() : 0;
}

QString TSettingsAbsDlg::ActivePageName() const
{
    // Tab mode names pages by caption, tree mode by object name, so the ini file stores whichever
    // the layout uses.
    if (PageControl)
        return PageControl->currentIndex() >= 0 ? CaptionText(PageControl->tabText(PageControl->currentIndex()))
                                                : QString();
    return Notebook && Notebook->currentWidget() ? Notebook->currentWidget()->objectName() : QString();
}

QWidget *TSettingsAbsDlg::NotebookPage(const QString &Name) const
{
    if (!Notebook || Name.isEmpty())
        return nullptr;
    for (int i = 0; i < Notebook->count(); ++i)
        if (Notebook->widget(i)->objectName() == Name)
            return Notebook->widget(i);
    return nullptr;
}

bool TSettingsAbsDlg::SelectPageInNav(const QString &PageName)
{
    if (!ContentTree || PageName.isEmpty())
        return false;
    QTreeWidgetItem *item = TV_Find(ContentTree, PageName);
    if (!item)
        return false;
    ContentTree->setCurrentItem(item);
    return true;
}

void TSettingsAbsDlg::ContentTreeChange(QTreeWidgetItem *Item)
{
    // Tree items carry the page's object name as their text, which SelectPage looks up.
    if (Item && Notebook)
        SelectPage(Item->text(0));
}

bool TSettingsAbsDlg::HasToc() const
{
    // A non-empty backup means the visible tree is currently cut down.
    return tvBackup->topLevelItemCount() > 0;
}

void TSettingsAbsDlg::SaveToc()
{
    if (!ContentTree)
        return;
    // Clearing the current item first keeps the removals from switching pages through
    // ContentTreeChange.
    ContentTree->setCurrentItem(nullptr);
    while (ContentTree->topLevelItemCount() > 0)
        tvBackup->addTopLevelItem(ContentTree->takeTopLevelItem(0));
    for (const QString &name : PagesWithoutPassword)
        ContentTree->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
}

void TSettingsAbsDlg::RestoreToc()
{
    if (!ContentTree)
        return;
    ContentTree->setCurrentItem(nullptr);
    ContentTree->clear();
    while (tvBackup->topLevelItemCount() > 0)
        ContentTree->addTopLevelItem(tvBackup->takeTopLevelItem(0));
}

bool TSettingsAbsDlg::ControlMatches(const QString &Text, QWidget *Control)
{
    auto has = [&](const QString &Caption) { return CaptionText(Caption).contains(Text, Qt::CaseInsensitive); };
    if (auto *l = qobject_cast<QLabel *>(Control))  // "&" marks a mnemonic only with a buddy
        return l->buddy() ? has(l->text()) : l->text().contains(Text, Qt::CaseInsensitive);
    if (auto *b = qobject_cast<QAbstractButton *>(Control))  // check boxes, radio and push buttons
        return has(b->text());
    if (auto *g = qobject_cast<QGroupBox *>(Control))
        return has(g->title());  // its buttons are searched as its children
    // All other widget types are left to SearchControl.
    return SearchControl(Text, Control);
}

bool TSettingsAbsDlg::SearchInSubCtrls(const QString &Text, QWidget *Parent)
{
    // Depth-first over child widgets; stops at the first hit.
    for (QObject *o : Parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        if (ControlMatches(Text, w) || SearchInSubCtrls(Text, w))
            return true;
    }
    return false;
}

void TSettingsAbsDlg::SearchSettings()
{
    if (!ContentTree || !Notebook)
        return;
    const QString text = eSearchSetting->text();
    QStringList found;
    // An empty search leaves the list empty, which removes every mark below.
    if (!text.isEmpty()) {
        for (int i = 0; i < Notebook->count(); ++i) {
            QWidget *page = Notebook->widget(i);
            if (page->objectName().contains(text, Qt::CaseInsensitive) || SearchInSubCtrls(text, page))
                found << page->objectName();
        }
    }
    // The iterator visits nested items too, not just top-level ones.
    for (QTreeWidgetItemIterator it(ContentTree); *it; ++it)
        (*it)->setIcon(0, containsText(found, (*it)->text(0)) ? ContentTreeFoundImage : QIcon());
    FTreeImagesShown = !found.isEmpty();
    // With no hits the icon size is zero, so the tree shows no empty icon column.
    ContentTree->setIconSize(FTreeImagesShown ? QSize(16, 16) : QSize(0, 0));
    ContentTree->viewport()->update();
}

void TSettingsAbsDlg::showEvent(QShowEvent *Event)
{
    // Layout runs before the base show, so the dialog appears at its final size.
    FormShow();
    QDialog::showEvent(Event);
    if (NewActiveControl)
        NewActiveControl->setFocus(Qt::OtherFocusReason);
}

void TSettingsAbsDlg::FormShow()
{
    // Tree example: tree 200 wide, notebook 400x300, search box 22 high. The notebook goes to
    // (212,12) and the width becomes 624. The tree starts at 50 with height 254, y is 312, and the
    // bevel sits at 323. The buttons then sit at 333 in a dialog 366 high.
    int y = 0;
    int clientWidth = width();
    const bool treeMode = ContentTree && Notebook && !PageControl;
    if (treeMode) {
        pTree->show();
        eSearchSetting->show();
        bvBottom->show();
        const int x = 8;
        pTree->move(0, 0);
        pTree->resize(ContentTree->width(), pTree->height());
        eSearchSetting->setGeometry(x, 12, pTree->width() - 2 * x, eSearchSetting->sizeHint().height());
        setTabOrder(ContentTree, eSearchSetting);
        ContentTree->expandAll();
        const int treeTop = eSearchSetting->height() + 28;
        Notebook->move(pTree->width() + 12, 12);
        Notebook->resize(Notebook->size().expandedTo(Notebook->sizeHint()));
        ContentTree->setGeometry(0, treeTop, pTree->width(), std::max(60, bottom(Notebook) - 8 - treeTop));
        clientWidth = Notebook->x() + Notebook->width() + 12;
        y = bottom(ContentTree) + 8;
        y = std::max(y, bottom(Notebook));
        bvBottom->setGeometry(x, y + 11, clientWidth - 2 * x, 2);
        QPalette treePal = ContentTree->palette();
        const QColor panel = pTree->palette().color(QPalette::Window);
        treePal.setColor(QPalette::Base, panel);
        if (panel != ColorToQColor(clWindow))
            treePal.setColor(QPalette::Text, Qt::white);
        ContentTree->setPalette(treePal);
        y += 13;
    } else {
        pTree->hide();
        eSearchSetting->hide();
        bvBottom->hide();
        if (PageControl) {
            y = bottom(PageControl);
            // The margin right of the tab widget equals its left offset, e.g. x 8 and width 412
            // give 428.
            clientWidth = PageControl->x() + PageControl->width() + PageControl->x();
        }
    }
    const int top = y + 8;
    int right = clientWidth;
    // Buttons are placed right to left (Help, Apply, Cancel, OK) with 4-pixel gaps. Example: width
    // 428 with neither Help nor Apply puts Cancel at 345 and OK at 266.
    if (FShowHelpBtn) {
        btnHelp->move(right - 8 - btnHelp->width(), top);
        right = btnHelp->x() - 4;
    } else {
        right -= 8;
    }
    btnApply->setVisible(bool(OnApplySettings));
    if (OnApplySettings) {
        btnApply->move(right - btnApply->width(), top);
        right = btnApply->x() - 4;
    } else {
        setTabOrder(btnCancel, btnHelp);
    }
    btnCancel->move(right - btnCancel->width(), top);
    btnOK->move(btnCancel->x() - 4 - btnOK->width(), top);
    const int clientHeight = y + btnOK->height() + 16;
    // Fixed size: the dialog cannot be resized by the user.
    setFixedSize(clientWidth, clientHeight);
    // The dark panel is stretched to the full dialog height.
    if (treeMode)
        pTree->resize(pTree->width(), clientHeight);
}
