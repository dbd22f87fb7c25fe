// Walking the wizard's pages, and the layout page.
#include "Main.h"

#include "TavButton.h"
#include "TavColorTabs.h"
#include "foundation/Dialogs.h"
#include "foundation/TavMsgDlg.h"
#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/TavUtilImageUi.h"
#include "listing/ListingPipeline.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Default tree symbols, each written back into its matching edit by that row's "..." button.
const QString DefLevelSymbol = QStringLiteral(" ┃");
const QString DefDirSymbol = QStringLiteral(" ┣");
const QString DefDirLastSymbol = QStringLiteral(" ┗");

} // namespace

void TMainDlg::createLayoutPage()
{
    auto *outer = new QVBoxLayout(tsLayout);
    outer->setContentsMargins(0, 0, 0, 0);
    sbLayout = new QScrollArea(tsLayout);
    sbLayout->setObjectName(QStringLiteral("sbLayout"));
    sbLayout->setFrameShape(QFrame::NoFrame);
    // The scroll area does not size its widget itself, so tsLayoutResize sizes the inner widget
    // and positions pLayout within it.
    sbLayout->setWidgetResizable(false);
    outer->addWidget(sbLayout);
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("sbLayoutArea"));
    sbLayout->setWidget(area);
    // pLayout is a plain child of the inner widget and sits in no layout, so only CTRL_AlignCM
    // sets its position.
    pLayout = new QWidget(area);
    pLayout->setObjectName(QStringLiteral("pLayout"));
    auto *v = new QVBoxLayout(pLayout);

    auto named = [](auto *w, const char *Name) {
        w->setObjectName(QLatin1String(Name));
        return w;
    };

    gbOutputSettings = named(new QGroupBox(QStringLiteral("Layout"), pLayout), "gbOutputSettings");
    auto *g = new QGridLayout(gbOutputSettings);
    rbList = named(new QRadioButton(QStringLiteral("Datei- && Ordnerliste")), "rbList");
    rbFullPathSubDir = named(new QRadioButton(QStringLiteral("Nur Ordner in Liste mit komplettem Pfad")), "rbFullPathSubDir");
    rbTree = named(new QRadioButton(QStringLiteral("Ordnernamen als Baum")), "rbTree");
    cbShowEmptyDirs = named(new QCheckBox(QStringLiteral("Leere Ordner ausgeben")), "cbShowEmptyDirs");
    g->addWidget(rbList, 0, 0, 1, 3);
    g->addWidget(rbFullPathSubDir, 1, 0, 1, 3);
    g->addWidget(rbTree, 2, 0, 1, 3);
    // The members bind by reference to the dialog's pointer fields, so the loop below fills
    // lTree*, eTree* and btnTree* directly.
    struct Sym {
        QLabel *&label;
        QLineEdit *&edit;
        QPushButton *&button;
        const char *editName, *buttonName, *labelName;
        QString caption, def;
    };
    Sym syms[] = {
        {lTreeLevelSymbol, eTreeLevelSymbol, btnTreeLevelSymbol, "eTreeLevelSymbol", "btnTreeLevelSymbol",
         "lTreeLevelSymbol", QStringLiteral("Ebene einrücken mit"), DefLevelSymbol},
        {lTreeDirSymbol, eTreeDirSymbol, btnTreeDirSymbol, "eTreeDirSymbol", "btnTreeDirSymbol", "lTreeDirSymbol",
         QStringLiteral("Ordnersymbol"), DefDirSymbol},
        {lTreeDirLastSymbol, eTreeDirLastSymbol, btnTreeDirLastSymbol, "eTreeDirLastSymbol", "btnTreeDirLastSymbol",
         "lTreeDirLastSymbol", QStringLiteral("Ordnersymbol Ende"), DefDirLastSymbol},
    };
    // Rows 0 to 2 hold the three layout buttons, the symbol rows take rows 3 to 5, and the
    // empty-folders box lands on row 6.
    int row = 3;
    for (Sym &s : syms) {
        s.label = named(new QLabel(s.caption), s.labelName);
        s.edit = named(new QLineEdit, s.editName);
        s.edit->setMaximumWidth(80);
        s.button = named(new QPushButton(QStringLiteral("...")), s.buttonName);
        s.button->setMaximumWidth(32);
        s.label->setIndent(20);
        g->addWidget(s.label, row, 0);
        g->addWidget(s.edit, row, 1);
        g->addWidget(s.button, row, 2);
        // The edit pointer and default are copied into the lambda because s refers to the local
        // array, which is gone once this method returns.
        QLineEdit *edit = s.edit;
        const QString def = s.def;
        connect(s.button, &QPushButton::clicked, this, [edit, def] { edit->setText(def); });
        ++row;
    }
    g->addWidget(cbShowEmptyDirs, row, 0, 1, 3);
    v->addWidget(gbOutputSettings);

    GroupBox3 = named(new QGroupBox(QStringLiteral("Kopf-/Fußzeile"), pLayout), "GroupBox3");
    auto *h = new QVBoxLayout(GroupBox3);
    cbGroupHeader = named(new QCheckBox(QStringLiteral("Kopfzeile mit Ordnername")), "cbGroupHeader");
    cbShowDirFileCount = named(new QCheckBox(QStringLiteral("Dateianzahl im Ordner")), "cbShowDirFileCount");
    cbShowDirSize = named(new QCheckBox(QStringLiteral("Ordnergröße")), "cbShowDirSize");
    cbShowDirSizeNice = named(new QCheckBox(QStringLiteral("in größter Maßeinheit")), "cbShowDirSizeNice");
    rbDirFileSizeCountNoSubDirs =
        named(new QRadioButton(QStringLiteral("Ordner ohne Unterordner")), "rbDirFileSizeCountNoSubDirs");
    rbDirFileSizeCountSubDirsToLevel = named(
        new QRadioButton(QStringLiteral("Ordner inkl. Unterordner bis zur eingestellten Ebene")),
        "rbDirFileSizeCountSubDirsToLevel");
    rbDirFileSizeCountSubDirsAll = named(new QRadioButton(QStringLiteral("Ordner inkl. Unterordner aller Ebenen")),
                                         "rbDirFileSizeCountSubDirsAll");
    cbShowVolumeName =
        named(new QCheckBox(QStringLiteral("Laufwerksnamen anzeigen, wenn der Pfad nur aus dem Laufwerk besteht")),
              "cbShowVolumeName");
    cbHeaderFooterCSVwithCols = named(new QCheckBox(QStringLiteral("CSV mehrspaltig")), "cbHeaderFooterCSVwithCols");
    cbFooterFileCount = named(new QCheckBox(QStringLiteral("Anzahl aller Dateien")), "cbFooterFileCount");
    cbFooterFileSize = named(new QCheckBox(QStringLiteral("Größe aller Dateien")), "cbFooterFileSize");
    // The counting choice is a group of its own, apart from the layout buttons.
    auto *counting = new QWidget;
    counting->setObjectName(QStringLiteral("pDirFileSizeCount"));
    auto *cv = new QVBoxLayout(counting);
    cv->setContentsMargins(20, 0, 0, 0);
    // Adding the radios to this layout makes counting their parent, and Qt's auto-exclusive radio
    // buttons exclude only siblings under the same parent.
    cv->addWidget(rbDirFileSizeCountNoSubDirs);
    cv->addWidget(rbDirFileSizeCountSubDirsToLevel);
    cv->addWidget(rbDirFileSizeCountSubDirsAll);
    // Wraps a widget in a box with a 20-pixel left margin; nesting it, as for cbShowDirSizeNice,
    // indents by 40.
    auto indent = [](QWidget *w) {
        auto *box = new QWidget;
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(20, 0, 0, 0);
        l->addWidget(w);
        return box;
    };
    h->addWidget(cbGroupHeader);
    h->addWidget(indent(cbShowDirFileCount));
    h->addWidget(indent(cbShowDirSize));
    h->addWidget(indent(indent(cbShowDirSizeNice)));
    h->addWidget(counting);
    h->addWidget(indent(cbShowVolumeName));
    h->addWidget(indent(cbHeaderFooterCSVwithCols));
    auto *footer = new QLabel(QStringLiteral("Fußzeile"));
    footer->setObjectName(QStringLiteral("lFooter"));
    h->addWidget(footer);
    h->addWidget(indent(cbFooterFileCount));
    h->addWidget(indent(cbFooterFileSize));
    v->addWidget(GroupBox3);
    pLayout->adjustSize();

    // All three layout buttons run rbListClick, which sets which tree-symbol rows and other
    // controls are usable.
    for (QRadioButton *b : {rbList, rbFullPathSubDir, rbTree})
        connect(b, &QRadioButton::clicked, this, [this] { rbListClick(); });
    connect(cbGroupHeader, &QCheckBox::clicked, this, [this] { cbGroupHeaderClick(); });
    connect(cbShowDirFileCount, &QCheckBox::clicked, this, [this] { cbShowDirFileCountClick(); });
    connect(cbShowDirSize, &QCheckBox::clicked, this, [this] { cbShowDirSizeClick(); });
    tsLayout->installEventFilter(this);
}

// ---------------------------------------------------------------- page state

void TMainDlg::PageStateFromControls(TListingPageState &State) const
{
    // The files and columns pages fill their fields first; the remaining fields come from the
    // layout page's controls.
    FilesStateFromControls(State);
    ColumnsStateFromControls(State);
    State.ShowDirFileCount = cbShowDirFileCount->isChecked();
    State.ShowDirSize = cbShowDirSize->isChecked();
    State.ShowDirSizeNice = cbShowDirSizeNice->isChecked();
    State.ShowEmptyDirs = cbShowEmptyDirs->isChecked();
    State.HeaderFooterCSVwithCols = cbHeaderFooterCSVwithCols->isChecked();
    State.ShowVolumeName = cbShowVolumeName->isChecked();
    // The checks are tested from All down to ToLevel, so dcNoSubDirs is the result whenever
    // neither of those two is checked.
    State.DirFileSizeCountSubDirs = rbDirFileSizeCountSubDirsAll->isChecked()       ? dcSubDirsAll
                                    : rbDirFileSizeCountSubDirsToLevel->isChecked() ? dcSubDirsToLevel
                                                                                    : dcNoSubDirs;
    // rbTree wins over rbFullPathSubDir, and lsList is the result when neither is checked.
    State.ListStyle = rbTree->isChecked() ? lsTree : rbFullPathSubDir->isChecked() ? lsFullPathSubDir : lsList;
    State.TreeDirSymbol = eTreeDirSymbol->text();
    State.TreeDirLastSymbol = eTreeDirLastSymbol->text();
    State.TreeLevelSymbol = eTreeLevelSymbol->text();
    State.GroupHeader = cbGroupHeader->isChecked();
    State.FooterFileCount = cbFooterFileCount->isChecked();
    State.FooterFileSize = cbFooterFileSize->isChecked();
}

void TMainDlg::PageStateToControls(const TListingPageState &State)
{
    ColumnsStateToControls(State);
    FilesStateToControls(State);
    cbShowDirFileCount->setChecked(State.ShowDirFileCount);
    cbShowDirSize->setChecked(State.ShowDirSize);
    cbShowDirSizeNice->setChecked(State.ShowDirSizeNice);
    cbShowEmptyDirs->setChecked(State.ShowEmptyDirs);
    cbHeaderFooterCSVwithCols->setChecked(State.HeaderFooterCSVwithCols);
    cbShowVolumeName->setChecked(State.ShowVolumeName);
    QRadioButton *counting[] = {rbDirFileSizeCountNoSubDirs, rbDirFileSizeCountSubDirsToLevel,
                                rbDirFileSizeCountSubDirsAll};
    // DirFileSizeCountSubDirs indexes this array directly, so dcNoSubDirs, dcSubDirsToLevel and
    // dcSubDirsAll must be 0, 1 and 2, and the state must hold one of them.
    counting[State.DirFileSizeCountSubDirs]->setChecked(true);
    QRadioButton *layouts[] = {rbList, rbFullPathSubDir, rbTree};
    // ListStyle follows the same rule: lsList, lsFullPathSubDir and lsTree must be 0, 1 and 2.
    // setChecked emits no clicked signal, so rbListClick is called here directly.
    layouts[State.ListStyle]->setChecked(true);
    rbListClick();
    eTreeLevelSymbol->setText(State.TreeLevelSymbol);
    eTreeDirSymbol->setText(State.TreeDirSymbol);
    eTreeDirLastSymbol->setText(State.TreeDirLastSymbol);
    cbGroupHeader->setChecked(State.GroupHeader);
    // Runs after the count and size boxes are set because it and the handlers it calls read their
    // checked state; this brings the enabled states in line with the loaded values.
    cbGroupHeaderClick();
    cbFooterFileCount->setChecked(State.FooterFileCount);
    cbFooterFileSize->setChecked(State.FooterFileSize);
}

// ---------------------------------------------------------------- navigation

void TMainDlg::acNextExecute()
{
    // On the columns page Next starts the export instead of moving on, and the page index stays as
    // it is.
    if (pcMain->currentWidget() == tsColumns) {
        runExport();
        return;
    }
    pcMain->setCurrentIndex(pcMain->currentIndex() + 1);
    pcMainChange();
}

void TMainDlg::acBackExecute()
{
    if (pcMain->currentIndex() > 0) {
        pcMain->setCurrentIndex(pcMain->currentIndex() - 1);
        pcMainChange();
        return;
    }
    // On the first page Back means exit; the confirmation is skipped once its checkbox has been
    // ticked.
    if (!HideExitMsg) {
        // dontAsk carries the checkbox state into and out of the dialog and is stored even when
        // the answer is not yes.
        bool dontAsk = HideExitMsg;
        const int answer = TavMessageDlgCb(QStringLiteral("Programm beenden?"), mtConfirmation, mbYesNo, 0,
                                           QStringLiteral("Nicht mehr anzeigen"), dontAsk);
        HideExitMsg = dontAsk;
        if (answer != mrYes)
            return;
    }
    close();
}

void TMainDlg::pcMainChange()
{
    // last and first choose the captions and the ilMain image indices of both buttons: Next reads
    // as start on the columns page, and Back reads as exit on page 0.
    const bool last = pcMain->currentWidget() == tsColumns;
    const bool first = pcMain->currentIndex() == 0;
    acNext->setText(last ? QStringLiteral("Start...") : QStringLiteral("Weiter"));
    acBack->setText(first ? QStringLiteral("Beenden") : QStringLiteral("Zurück"));
    btnNext->SetImages(&ilMain, last ? 18 : 20);
    btnBack->SetImages(&ilMain, first ? 0 : 19);
    btnNext->update();
    btnBack->update();
    // Tabs may be null; when it is set, its active tab follows the page index.
    if (Tabs)
        Tabs->SetActivePageIndexFromPageControl(pcMain->currentIndex());
    // A page laid out while hidden is centred again now that it has its size.
    if (pcMain->currentWidget() == tsFiles)
        tsFilesResize();
    else if (pcMain->currentWidget() == tsLayout)
        tsLayoutResize();
    else if (pcMain->currentWidget() == tsColumns)
        tsColumnsResize();
}

void TMainDlg::TabsChange()
{
    // A negative index from Tabs leaves the page unchanged, yet pcMainChange still runs to refresh
    // captions and centring.
    const int page = Tabs->ActivePageIndexFromPageControl();
    if (page >= 0 && page != pcMain->currentIndex())
        pcMain->setCurrentIndex(page);
    pcMainChange();
}

// ---------------------------------------------------------------- layout page

void TMainDlg::rbListClick()
{
    const bool tree = rbTree->isChecked();
    // The symbol labels, edits and default buttons are usable only in tree style.
    for (QWidget *w : std::initializer_list<QWidget *>{eTreeLevelSymbol, eTreeDirSymbol, eTreeDirLastSymbol,
                                                        btnTreeLevelSymbol, btnTreeDirSymbol, btnTreeDirLastSymbol,
                                                        lTreeLevelSymbol, lTreeDirSymbol, lTreeDirLastSymbol})
        w->setEnabled(tree);
    for (QLineEdit *e : {eTreeLevelSymbol, eTreeDirSymbol, eTreeDirLastSymbol})
        EnabledColor(e, tree);
    // pColsNotUsed is shown for both folder styles and hidden only for the plain file and folder
    // list.
    pColsNotUsed->setVisible(!rbList->isChecked());
    cbShowEmptyDirs->setEnabled(!tree);
}

void TMainDlg::cbGroupHeaderClick()
{
    const bool on = cbGroupHeader->isChecked();
    // These options belong to the group header, so they are usable only while it is ticked.
    for (QCheckBox *c : {cbShowDirFileCount, cbShowDirSize, cbHeaderFooterCSVwithCols, cbShowVolumeName})
        c->setEnabled(on);
    // Both follow-up handlers read isEnabled, so they must run after the loop above to see the new
    // state.
    cbShowDirFileCountClick();
    cbShowDirSizeClick();
}

void TMainDlg::cbShowDirFileCountClick()
{
    // The counting radios are live when the file count or size box is both enabled and ticked;
    // turning the header off disables both boxes, so the radios grey out even though the boxes
    // stay ticked.
    const bool on = (cbShowDirFileCount->isEnabled() && cbShowDirFileCount->isChecked())
                    || (cbShowDirSize->isEnabled() && cbShowDirSize->isChecked());
    for (QRadioButton *r : {rbDirFileSizeCountNoSubDirs, rbDirFileSizeCountSubDirsToLevel, rbDirFileSizeCountSubDirsAll})
        r->setEnabled(on);
}

void TMainDlg::cbShowDirSizeClick()
{
    // Nice sizes need an enabled, ticked size box; the count radios are then checked again because
    // they also depend on cbShowDirSize.
    cbShowDirSizeNice->setEnabled(cbShowDirSize->isChecked() && cbShowDirSize->isEnabled());
    cbShowDirFileCountClick();
}

void TMainDlg::tsLayoutResize()
{
    // Does nothing until both the panel and its scroll box exist.
    if (!pLayout || !sbLayout)
        return;
    pLayout->adjustSize();
    QWidget *area = sbLayout->widget();
    const QSize view = sbLayout->viewport()->size();
    // Sizing works as in CentreInScrollBox: a 600x400 viewport with a 500x700 panel gives a
    // 600x700 area, which scrolls only vertically and leaves horizontal room to centre the panel.
    area->resize(std::max(view.width(), pLayout->width()), std::max(view.height(), pLayout->height()));
    CTRL_AlignCM(pLayout, area, 33, 8);
}
