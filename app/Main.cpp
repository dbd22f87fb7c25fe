/*
 * Builds and runs the main window, a four-page wizard for folders, files, layout and columns. The
 * page widget's own tab bar is hidden, and the colour tabs and the back and next buttons move
 * between the pages. The constructor builds the image list, the helper components, the actions,
 * the frame and the pages in that order, then formCreate loads the program ini, starts a new
 * document and applies the command line. Page settings live in Job: PageStateFromControls copies
 * the controls into Job.Page, and PageStateToControls copies them back. The file loader's
 * callbacks load and save documents through Job, and an export hands a snapshot from
 * GetListingOptions to the pipeline. Closing stops the pipeline's search thread and saves the
 * settings once.
 */
#include "Main.h"

#include "DialogParts.h"
#include "ProgressDlg.h"
#include "Settings.h"
#include "TavButton.h"
#include "TavColorTabs.h"
#include "TavOnlineUpdate.h"
#include "export/ExportAssi.h"
#include "foundation/Dialogs.h"
#include "foundation/FileLoaderSaver.h"
#include "foundation/PBPathList.h"
#include "foundation/RegMaster.h"
#include "foundation/TavIni.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/TavUtilShell.h"
#include "foundation/TavUtilText.h"
#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/TavUtilFonts.h"
#include "foundation/ui/WndStateSaver.h"
#include "listing/ListingPipeline.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeView>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Indexes of ilMain the pages and buttons use.
enum : int { imgExit = 0, imgStart = 18, imgBack = 19, imgNext = 20, imgDirs = 1, imgFiles = 2, imgLayout = 3,
             imgColumns = 4 };

// Expects an empty list. The loop fills slots 0 to 4 to match imgExit to imgColumns, and the
// padding brings Count from 5 up to 18, so the next three icons land at imgStart, imgBack and
// imgNext (18, 19, 20). Slot 21 follows.
void fillImageList(TImageList &List)
{
    QStyle *s = QApplication::style();
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_DialogCloseButton,   // 0 exit
        QStyle::SP_DirIcon,             // 1 folders
        QStyle::SP_FileIcon,            // 2 files
        QStyle::SP_FileDialogDetailedView,  // 3 layout
        QStyle::SP_FileDialogListView,  // 4 columns
    };
    for (QStyle::StandardPixmap p : pictures)
        List.Add(s->standardIcon(p));
    // Without these empty icons the start, back and next pictures would sit at 5, 6 and 7 and the
    // enum indexes would point past the list.
    while (List.Count() < imgStart)
        List.Add(QIcon());
    List.Add(s->standardIcon(QStyle::SP_DialogApplyButton));  // 18 start
    List.Add(s->standardIcon(QStyle::SP_ArrowBack));          // 19 back
    List.Add(s->standardIcon(QStyle::SP_ArrowForward));       // 20 next
    List.Add(s->standardIcon(QStyle::SP_DialogCancelButton)); // 21 excluded folder
}

} // namespace

// The order matters. createFrame wires the buttons to acBack and acNext and gives popFile and
// popExtras to the colour tabs, so the actions must exist first. The page builders fill tsDirs and
// the other pages that createFrame makes, and formCreate needs every control in place.
TMainDlg::TMainDlg(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainDlg"));
    setWindowTitle(QStringLiteral("Catalox - unbenannt"));
    resize(900, 650);
    fillImageList(ilMain);
    createComponents();
    createActions();
    createFrame();
    createDirsPage();
    createFilesPage();
    createLayoutPage();
    createColumnsPage();
    formCreate();
}

// Pipeline is created with new and no parent in createComponents, so it is deleted explicitly
// rather than with the window's children. The null checks cover lists that were never created.
TMainDlg::~TMainDlg()
{
    // The scan thread reads the pipeline's state: it goes first.
    delete Pipeline;
    Pipeline = nullptr;
    // The lists go before the controls their handlers update.
    for (TListView *lv : {static_cast<TListView *>(lvDirs), static_cast<TListView *>(lvFields),
                          static_cast<TListView *>(lvFieldsUse)})
        if (lv)
            lv->OnSelectItem = nullptr;
}

// AppInfo is set up and Loaded() first because FileLS, TavOnlineUpdate and the pipeline's AppName
// read it. ExportAssi and ProgressDlg must exist before the pipeline, which takes them by
// reference.
void TMainDlg::createComponents()
{
    AppInfo = new TRegMasterDlg(this);
    AppInfo->setObjectName(QStringLiteral("AppInfo"));
    AppInfo->ProductName = QStringLiteral("Catalox");
    AppInfo->ProductPrefix = QStringLiteral("Tavrosk");
    AppInfo->VendorID = QStringLiteral("Tavrosk");
    AppInfo->ProgID = QStringLiteral("QLX");
    AppInfo->Version = QStringLiteral("1.0");
    AppInfo->CopyrightYear = QStringLiteral("2026");
    AppInfo->CheckYear = false;
    AppInfo->Loaded();

    Paths = new TPBPathList(this);
    Paths->setObjectName(QStringLiteral("Paths"));

    WndStateSaver = new TWndStateSaver(this);
    WndStateSaver->setObjectName(QStringLiteral("WndStateSaver"));

    FileLS = new TFileLoaderSaver(this);
    FileLS->setObjectName(QStringLiteral("FileLS"));
    FileLS->AppInfo = AppInfo;
    FileLS->SetExtension(QStringLiteral("ctlx"));
    FileLS->FileDesc = QStringLiteral("Einstellungen");

    ExportAssi = new TExportAssi(this);
    ExportAssi->setObjectName(QStringLiteral("ExportAssi"));
    ProgressDlg = new TProgressDlg(this);
    ProgressDlg->setObjectName(QStringLiteral("ProgressDlg"));
    TavOnlineUpdate = new TTavOnlineUpdate(this);
    TavOnlineUpdate->setObjectName(QStringLiteral("TavOnlineUpdate"));
    TavOnlineUpdate->SetAppInfo(AppInfo);
    Pipeline = new TListingPipeline(*ExportAssi, *ProgressDlg);
    Pipeline->AppName = AppInfo->AppName();
    Pipeline->OnGetCaption = [this](const QString &Name) { return ControlCaption(Name); };
    // Looks up a child widget by object name. A name that matches nothing does nothing. A match
    // switches pcMain to that page and then runs pcMainChange for it.
    Pipeline->OnActivatePage = [this](const QString &Page) {
        if (QWidget *w = findChild<QWidget *>(Page)) {
            pcMain->setCurrentWidget(w);
            pcMainChange();
        }
    };
    // acNext is created only in createActions, after this method, so the check covers a call made
    // before then.
    Pipeline->OnNextEnabled = [this](bool Enabled) {
        if (acNext)
            acNext->setEnabled(Enabled);
    };
}

void TMainDlg::createActions()
{
    // Returns the action so the callers can chain setShortcut or setStatusTip on it.
    auto make = [this](QAction *&Action, const char *Name, const QString &Caption) {
        Action = new QAction(Caption, this);
        Action->setObjectName(QLatin1String(Name));
        // Shortcuts of actions that sit only in a popup fire only when the window has them.
        addAction(Action);
        return Action;
    };
    make(acExit, "acExit", QStringLiteral("Beenden"));
    make(acHelp, "acHelp", QStringLiteral("Hilfe..."))->setShortcut(QKeySequence(Qt::Key_F1));
    make(acAbout, "acAbout", QStringLiteral("Info über..."));
    make(acWish, "acWish", QStringLiteral("Wünsche/Feedback..."))
        ->setStatusTip(QStringLiteral("Wünsche oder Feedback mitteilen..."));
    make(acOnlineUpdate, "acOnlineUpdate", QStringLiteral("Nach neuer Version suchen..."))
        ->setStatusTip(QStringLiteral("Sucht im Internet nach einer neuen Programmversion"));
    make(acSettings, "acSettings", QStringLiteral("Einstellungen..."));
    make(acExportMen, "acExportMen", QStringLiteral("Drucken/Speichern..."))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    make(acNew, "acNew", QStringLiteral("Einstellungen zurücksetzen"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    make(acOpen, "acOpen", QStringLiteral("Einstellungen öffnen..."))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    make(acSave, "acSave", QStringLiteral("Einstellungen speichern"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    make(acSaveAs, "acSaveAs", QStringLiteral("Einstellungen speichern unter..."));
    make(acBack, "acBack", QStringLiteral("Beenden"));
    make(acNext, "acNext", QStringLiteral("Weiter"));

    connect(acExit, &QAction::triggered, this, [this] { close(); });
    connect(acHelp, &QAction::triggered, this, [this] { AppInfo->ShowHelp(); });
    connect(acAbout, &QAction::triggered, this, [this] { AppInfo->ShowAboutDlg(); });
    connect(acWish, &QAction::triggered, this, [this] { AppInfo->ShowWishDlg(); });
    connect(acOnlineUpdate, &QAction::triggered, this, [this] { TavOnlineUpdate->Execute(true); });
    connect(acSettings, &QAction::triggered, this, [this] { acSettingsExecute(); });
    connect(acExportMen, &QAction::triggered, this, [this] { runExport(); });
    connect(acNew, &QAction::triggered, this, [this] { FileLS->FileNew(); });
    connect(acOpen, &QAction::triggered, this, [this] { FileLS->FileOpenDlg(); });
    connect(acSave, &QAction::triggered, this, [this] { FileLS->FileSave(); });
    connect(acSaveAs, &QAction::triggered, this, [this] { FileLS->FileSaveAs(); });
    connect(acBack, &QAction::triggered, this, [this] { acBackExecute(); });
    connect(acNext, &QAction::triggered, this, [this] { acNextExecute(); });

    // The re-open submenu starts empty and is rebuilt by updateReOpenMenu whenever the file
    // loader's list changes.
    popFile = new QMenu(this);
    popFile->setObjectName(QStringLiteral("popFile"));
    popFile->addAction(acNew);
    popFile->addAction(acOpen);
    miReOpen = popFile->addMenu(QStringLiteral("Einstellungen erneut öffnen"));
    miReOpen->setObjectName(QStringLiteral("miReOpen"));
    popFile->addAction(acSave);
    popFile->addAction(acSaveAs);
    popFile->addSeparator();
    popFile->addAction(acExportMen);
    popFile->addSeparator();
    popFile->addAction(acExit);

    popExtras = new QMenu(this);
    popExtras->setObjectName(QStringLiteral("popExtras"));
    popExtras->addAction(acHelp);
    popExtras->addSeparator();
    popExtras->addAction(acSettings);
    popExtras->addSeparator();
    popExtras->addAction(acOnlineUpdate);
    popExtras->addAction(acWish);
    popExtras->addAction(acAbout);
}

// The central widget stacks the colour tabs, pcMain (which takes all spare height, stretch 1) and
// a bottom bar fixed at 48 pixels.
void TMainDlg::createFrame()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pMain"));
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    Tabs = new TTavColorTabs(central);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    v->addWidget(Tabs);

    pcMain = new QTabWidget(central);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->tabBar()->hide();
    pcMain->setDocumentMode(true);
    // Each page records its image index in the dynamic property "ImageIndex".
    auto page = [this](QWidget *&Page, const char *Name, const QString &Caption, int Image) {
        Page = new QWidget;
        Page->setObjectName(QLatin1String(Name));
        Page->setProperty("ImageIndex", Image);
        pcMain->addTab(Page, Caption);
    };
    page(tsDirs, "tsDirs", QStringLiteral("Ordner"), imgDirs);
    page(tsFiles, "tsFiles", QStringLiteral("Dateien"), imgFiles);
    page(tsLayout, "tsLayout", QStringLiteral("Layout"), imgLayout);
    page(tsColumns, "tsColumns", QStringLiteral("Spalten"), imgColumns);
    v->addWidget(pcMain, 1);

    pBottom = new QWidget(central);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    pBottom->setAutoFillBackground(true);
    pBottom->setBackgroundRole(QPalette::Button);
    pBottom->setFixedHeight(48);
    btnBack = new TTavButton(pBottom);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new TTavButton(pBottom);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // The buttons keep a fixed 110 by 30 size, and pBottomResize only moves them.
    for (TTavButton *b : {btnBack, btnNext})
        b->resize(110, 30);
    // A click triggers the action, so clicks and shortcuts take the same path.
    btnBack->OnClick = [this](QObject *) { acBack->trigger(); };
    btnNext->OnClick = [this](QObject *) { acNext->trigger(); };
    // The buttons follow their actions' caption, picture and enabled state.
    auto follow = [](QAction *Action, TTavButton *Button) {
        // The first caption is copied below. The enabled state is copied only when the action
        // emits changed.
        QObject::connect(Action, &QAction::changed, Button, [Action, Button] {
            Button->SetCaption(Action->text());
            Button->setEnabled(Action->isEnabled());
        });
        Button->SetCaption(Action->text());
    };
    follow(acBack, btnBack);
    follow(acNext, btnNext);
    // Routes pBottom's resize events to eventFilter, which places the buttons again.
    pBottom->installEventFilter(this);
    v->addWidget(pBottom);
    setCentralWidget(central);

    // Colour tabs: the pages, then the two menu tabs in front.
    Tabs->SetImages(&ilMain);
    // The page tabs are loaded first. The two inserts at 0 and 1 then put Datei and Extras in
    // front, which moves the page tabs to index 2 onward.
    Tabs->Pages().LoadFromPageControl(pcMain);
    TTavColorPage *file = Tabs->Pages().Insert(0);
    file->SetCaption(QStringLiteral("Datei"));
    file->IsMenu = true;
    file->PopupMenu = popFile;
    TTavColorPage *extras = Tabs->Pages().Insert(1);
    extras->SetCaption(QStringLiteral("Extras"));
    extras->IsMenu = true;
    extras->PopupMenu = popExtras;
    Tabs->SetTabColors(ctcBlue);
    Tabs->SetFontColor(clWhite);
    Tabs->OnChange = [this](QObject *) { TabsChange(); };

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    central->setAutoFillBackground(true);
    central->setPalette(pal);
}

// Paths is set up first because the window state saver, the pipeline, the export assistant and the
// ini block below all use Paths->IniName().
void TMainDlg::formCreate()
{
    FixSysGuiFont(this);
    // Settings locations and the program ini.
    Paths->SubDirDocSettings = AppInfo->SubDirDocSettings();
    // The user's application-data folder, as the program ships.
    Paths->UseAppDataDir = true;
    Paths->DirTypeLocal = Paths->DirTypeGlobal = Paths->DirTypeGlobalNew = sdSettingsCurrentUser;
    Paths->LoadFromReg(AppInfo->RegMainKey(), AppInfo->IsPortableVer);
    WndStateSaver->IniName = Paths->IniName();
    WndStateSaver->IniFormat = Paths->IniFormat;
    Pipeline->IniFileName = Paths->IniName();
    ExportAssi->IniFileName = Paths->IniName();

    PictureExts = GetImgFilesFilter();
    ColTemplates.LastSelected = -1;
    // The folder icon is appended after the fixed entries that fillImageList made.
    ImageIndexDir = ilMain.Add(QFileIconProvider().icon(QFileIconProvider::Folder));

    // pcMainChange runs by hand so the state tied to the page matches the first page.
    pcMain->setCurrentIndex(0);
    pcMainChange();

    bindDocument();
    {
        // With saving at free turned off, this ini is only read here. SaveSettings writes through
        // CommitSettingsFile instead.
        TTavIni ini(Paths->IniName());
        ini.SetSaveAtFree(false);
        FileLS->LoadFromIni(ini, QStringLiteral("FileLS"));
        // While AllowFileNew is false, the OnFileNew handler skips LoadFromFile, so FileNew only
        // resets the loader's file state. The catch restores the flag before rethrowing, so later
        // FileNew calls still load.
        AllowFileNew = false;
        try {
            FileLS->FileNew();
        } catch (...) {
            AllowFileNew = true;
            throw;
        }
        AllowFileNew = true;

        TMainSettings s;
        s.LoadFromIni(ini, width());
        // Kept until formShow, when the splitter has a real size to apply it to.
        gbDirSelWidthInit = s.gbDirSelWidth;
        SetProgramOptions({.DropFilesListSubDirs = s.DropFilesListSubDirs,
                           .ParamListSubDirs = s.ParamListSubDirs,
                           .EscExit = s.EscExit,
                           .HideExitMsg = s.HideExitMsg,
                           .DirRealDepth = s.DirRealDepth});
        TreeSubDirsNew = s.TreeSubDirsNew;
        TreeSubDirsNewChanged();
        AddDirFrom = s.AddDirFrom;
        // The stored value is an object name. Anything other than the clipboard or field button,
        // including an empty or unknown name that finds no child, falls back to the tree button.
        auto *from = findChild<QRadioButton *>(AddDirFrom);
        if (from != rbAddDirFromClipboard && from != rbAddDirFormField)
            from = rbAddDirFormTree;
        from->setChecked(true);
        ColTemplates.LoadFromIni(ini, QStringLiteral("ColTemplates"));
        FillPopColTemplate();
        // Loads the Template0 page settings without folders. AfterLoadSettings below then brings
        // the dependent controls up to date.
        LoadFromIni(ini, QStringLiteral("Template0"), false);
    }
    // Runs after the ini block closes, so command-line folders are added on top of the loaded
    // state.
    AfterLoadSettings();
    applyCommandLine();
    tsFilesResize();
    tsLayoutResize();
    tsColumnsResize();
}

void TMainDlg::bindDocument()
{
    FileLS->OnFileOpen = [this](TFileLoaderSaver &, const QString &FileName) { return LoadFromFile(FileName, true); };
    // The controls are copied into Job.Page first so the saved file holds the current edits.
    FileLS->OnFileSave = [this](TFileLoaderSaver &, const QString &FileName, bool) {
        PageStateFromControls(Job.Page);
        return Job.SaveToFile(FileName);
    };
    // Reports success even when the load is skipped during formCreate.
    FileLS->OnFileNew = [this](TFileLoaderSaver &, const QString &) {
        if (AllowFileNew)
            LoadFromFile(QString(), false);
        return true;
    };
    FileLS->OnFileNameChanged = [this](TFileLoaderSaver &) {
        // The title joins the application name and the file name with " - ".
        setWindowTitle(ConcatSeparator(QStringLiteral(" - "), QApplication::applicationName(), FileLS->FileName()));
    };
    FileLS->OnReOpenChanged = [this](TFileLoaderSaver &) { updateReOpenMenu(); };
    updateReOpenMenu();
}

// Each entry's caption comes from ReOpenMenuItems. It opens FileNames[i] when that index exists
// and otherwise the caption itself. The name is captured by value, so an entry keeps its target
// while the lists change.
void TMainDlg::updateReOpenMenu()
{
    miReOpen->clear();
    const QStringList items = FileLS->ReOpenMenuItems();
    for (int i = 0; i < items.size(); ++i) {
        const QString name = FileLS->FileNames.Count() > i ? FileLS->FileNames[i] : items[i];
        miReOpen->addAction(items[i], this, [this, name] { FileLS->FileOpen(name); });
    }
    miReOpen->setEnabled(!items.isEmpty());
}

// Does nothing without a Dir key. A SubDirs value that parses as an integer replaces
// ParamListSubDirs and is clamped to -1..99: "150" gives 99, "-5" gives -1, and "abc" keeps the
// default.
void TMainDlg::applyCommandLine()
{
    if (!HasParamKey(QStringLiteral("Dir")))
        return;
    int depth = ParamListSubDirs;
    if (HasParamKey(QStringLiteral("SubDirs"))) {
        bool ok = false;
        const int d = ParamValue(QStringLiteral("SubDirs")).trimmed().toInt(&ok);
        if (ok)
            depth = std::clamp(d, -1, 99);
    }
    const QString value = ParamValue(QStringLiteral("Dir"));
    // ";" is a legal character of a folder name: a value naming a folder is one folder.
    QStringList dirs;
    // A value that is not an existing folder is split on ";". Each part is trimmed, and empty
    // parts and exact duplicates are dropped, so "a; b;;a" gives a and b.
    if (QFileInfo(value).isDir()) {
        dirs << value;
    } else {
        for (const QString &part : value.split(u';')) {
            const QString t = part.trimmed();
            if (!t.isEmpty() && !dirs.contains(t))
                dirs << t;
        }
    }
    for (const QString &d : dirs)
        AddFolder(d, depth);
}

// Escape becomes acExit's shortcut only while the option is on. Setting the same value again
// leaves the shortcut as it is.
void TMainDlg::SetEscExit(bool Value)
{
    if (Value == FEscExit)
        return;
    FEscExit = Value;
    acExit->setShortcut(Value ? QKeySequence(Qt::Key_Escape) : QKeySequence());
}

void TMainDlg::SetTitle()
{
    setWindowTitle(QApplication::applicationName());
}

QString TMainDlg::GetDefaultShellMenuCaption() const
{
    return QStringLiteral("Ordner drucken mit ") + AppInfo->AppName() + QStringLiteral("...");
}

QString TMainDlg::GetShellMenuCaption() const
{
    return FolderCmdGetCaption(QStringLiteral("TavroskCatalox"));
}

// Buttons, group boxes and labels give their own text, and a page of pcMain gives its tab caption.
// A name with no matching widget, or a widget of any other kind, gives an empty string.
QString TMainDlg::ControlCaption(const QString &ObjectName) const
{
    QWidget *w = findChild<QWidget *>(ObjectName);
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return CaptionText(b->text());
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return CaptionText(g->title());
    if (auto *l = qobject_cast<QLabel *>(w))
        return CaptionText(l->text());
    if (w) {
        const int i = pcMain->indexOf(w);
        if (i >= 0)
            return CaptionText(pcMain->tabText(i));
    }
    return QString();
}

// Starts from the stored page state and overlays the current controls. The folders are copied
// through Assign into new objects, so the options do not share Job's folder pointers.
TListingOptions TMainDlg::GetListingOptions() const
{
    TListingOptions o;
    static_cast<TListingPageState &>(o) = Job.Page;
    PageStateFromControls(o);
    for (TDirFolder *f : Job.Folders) {
        TDirFolder copy;
        copy.Assign(*f);
        o.Folders.push_back(copy);
    }
    o.DirRealDepth = DirRealDepth;
    o.PictureExts = PictureExts;
    return o;
}

void TMainDlg::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    PageStateFromControls(Job.Page);
    Job.SaveToIni(Ini, Section);
}

// Unlike LoadFromFile this does not call AfterLoadSettings. formCreate calls it after loading.
void TMainDlg::LoadFromIni(TCustomIniFile &Ini, const QString &Section, bool LoadFolders)
{
    Job.LoadFromIni(Ini, Section, LoadFolders);
    PageStateToControls(Job.Page);
    if (LoadFolders)
        DisplayFolders();
}

bool TMainDlg::LoadFromFile(const QString &FileName, bool LoadFolders)
{
    // On failure it returns false before any control or folder display changes.
    if (!Job.LoadFromFile(FileName, LoadFolders))
        return false;
    PageStateToControls(Job.Page);
    if (LoadFolders)
        DisplayFolders();
    AfterLoadSettings();
    return true;
}

// Each control handler runs again so that enabled states, field lists and size edits agree with
// the loaded values. The field list is built with the current search text and then sorted.
void TMainDlg::AfterLoadSettings()
{
    rbListClick();
    cbGroupHeaderClick();
    AddFields(lvFields, lvFieldsUse, eFieldsSearch->text());
    SortFieldsList();
    lvDirsSelectItem();
    lvFieldsUseSelectItem();
    lvFieldsSelectItem();
    lvFieldsUseCountChanged();
    lvFieldsCountChanged();
    cbFileSizeMinClick();
    cbFileSizeMaxClick();
    eFileSizeMinValueChange();
    eFileSizeMaxValueChange();
}

// Before the first show the group box has no laid-out width, so the value loaded at start is saved
// instead. If no radio button is checked, the last stored AddDirFrom is kept.
bool TMainDlg::SaveSettings()
{
    const QString name = Paths->IniName();
    TTavIni ini(name);
    ini.SetSaveAtFree(false);
    TMainSettings s;
    s.gbDirSelWidth = FormShowDone ? gbDirSel->width() : gbDirSelWidthInit;
    s.DirRealDepth = DirRealDepth;
    s.DropFilesListSubDirs = DropFilesListSubDirs;
    s.ParamListSubDirs = ParamListSubDirs;
    s.EscExit = FEscExit;
    s.HideExitMsg = HideExitMsg;
    s.TreeSubDirsNew = TreeSubDirsNew;
    for (QRadioButton *b : {rbAddDirFromClipboard, rbAddDirFormField, rbAddDirFormTree})
        if (b->isChecked())
            AddDirFrom = b->objectName();
    s.AddDirFrom = AddDirFrom;
    PageStateFromControls(Job.Page);
    SaveMainSettings(ini, s, Job, ColTemplates);
    FileLS->SaveToIni(ini, QStringLiteral("FileLS"));
    return CommitSettingsFile(ini, name);
}

void TMainDlg::acSettingsExecute()
{
    TSettingsDlg dlg(ProgramOptions(), GetShellMenuCaption(), GetDefaultShellMenuCaption(), this);
    dlg.IniName = Paths->IniName();
    dlg.IniFormat = Paths->IniFormat;
    dlg.OnHelp = [this](int) { AppInfo->ShowHelp(); };
    // On cancel nothing changes. On OK the options are applied and all settings are written at
    // once.
    if (!dlg.Execute(QString(), spAll, false))
        return;
    SetProgramOptions(dlg.Options());
    SaveSettings();
}

TProgramOptions TMainDlg::ProgramOptions() const
{
    return {.DropFilesListSubDirs = DropFilesListSubDirs,
            .ParamListSubDirs = ParamListSubDirs,
            .EscExit = FEscExit,
            .HideExitMsg = HideExitMsg,
            .DirRealDepth = DirRealDepth};
}

void TMainDlg::SetProgramOptions(const TProgramOptions &Options)
{
    DropFilesListSubDirs = Options.DropFilesListSubDirs;
    ParamListSubDirs = Options.ParamListSubDirs;
    // Goes through the setter so the Escape shortcut follows the option.
    SetEscExit(Options.EscExit);
    HideExitMsg = Options.HideExitMsg;
    DirRealDepth = Options.DirRealDepth;
}

void TMainDlg::runExport()
{
    Pipeline->StartExport(GetListingOptions());
}

// formShow sets FormShowDone, so it runs only on the first show.
void TMainDlg::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (!FormShowDone)
        formShow();
}

void TMainDlg::formShow()
{
    // A first argument that names an existing file is opened as a document.
    if (ParamCount() >= 1) {
        const QString first = ParamStr(1);
        if (QFileInfo(first).isFile())
            FileLS->FileOpen(first);
    }
    FormShowDone = true;
    pBottomResize();
    tsLayoutResize();
    tsFilesResize();
    tsColumnsResize();
    LV_MaximizeColumn(lvDirs, 0);
    splTree->setSizes({gbDirSelWidthInit, std::max(1, splTree->width() - gbDirSelWidthInit)});
    // For example, a group box 270 wide on a page 900 wide gives 0.3. A page of zero width gives
    // 0, which turns resizeDirSel off.
    gbDirSelWidthPercent = tsDirs->width() > 0 ? double(gbDirSel->width()) / tsDirs->width() : 0;
    resizeDirSel();
    TavOnlineUpdate->Execute(false);
}

// Keeps the group box's share of the page, capped at 70% of the window and kept above its minimum
// width. With a share of 0.8 on a 1000-wide page in a 1000-wide window, 800 is capped to 700.
void TMainDlg::resizeDirSel()
{
    if (!FormShowDone || tsDirs->width() <= 0 || gbDirSelWidthPercent <= 0)
        return;
    const int most = int(std::lround(0.7 * width()));
    const int w = std::max(gbDirSel->minimumWidth(),
                           std::min(int(std::lround(tsDirs->width() * gbDirSelWidthPercent)), most));
    splTree->setSizes({w, std::max(1, splTree->width() - w - splTree->handleWidth())});
}

void TMainDlg::closeEvent(QCloseEvent *Event)
{
    // m_closing makes sure that a second close event neither stops the thread nor saves again. The
    // thread stops before the settings are written.
    if (!m_closing) {
        m_closing = true;
        Pipeline->TerminateSearchThread();
        SaveSettings();
    }
    QMainWindow::closeEvent(Event);
}

void TMainDlg::resizeEvent(QResizeEvent *Event)
{
    QMainWindow::resizeEvent(Event);
    pBottomResize();
    tsLayoutResize();
    tsFilesResize();
    tsColumnsResize();
    resizeDirSel();
}

// Handles events for the objects this filter is installed on, then passes every event on to the
// base class.
bool TMainDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == pBottom && Event->type() == QEvent::Resize)
        pBottomResize();
    if (Event->type() == QEvent::Resize) {
        if (Watched == tsLayout)
            tsLayoutResize();
        else if (Watched == tsFiles)
            tsFilesResize();
        else if (Watched == tsColumns)
            tsColumnsResize();
        else if (Watched == gbDirSel)
            FormResizeDirs();
    }
    if (Event->type() == QEvent::KeyPress && (Watched == eFileSizeMinValue || Watched == eFileSizeMaxValue)) {
        // Only digits and editing keys reach the size edits.
        auto *key = static_cast<QKeyEvent *>(Event);
        // Keys with no text, such as the arrows, and Ctrl or Alt combinations pass through
        // untouched. Other keys are swallowed by returning true unless AcceptKeyInt accepts the
        // character.
        if (!key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar c = key->text().at(0);
            if (!AcceptKeyInt(c, false) || c.isNull())
                return true;
        }
    }
    // Focusing the manual folder edit or the tree selects the matching add-folder source.
    if (Event->type() == QEvent::FocusIn) {
        if (Watched == eManualDir)
            rbAddDirFormField->setChecked(true);
        else if (Watched == jsTree)
            rbAddDirFormTree->setChecked(true);
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// Places the two buttons at 80% of the free width beside them. With a 900-wide bar and 110-wide
// buttons, (900 - 220 - 8) * 0.8 rounds to 538, the next button goes at 656, and both are centred
// vertically at (48 - 30) / 2 = 9.
void TMainDlg::pBottomResize()
{
    if (!pBottom || !btnBack || !btnNext)
        return;
    const int left = int(std::lround((pBottom->width() - btnBack->width() - btnNext->width() - 8) * 0.8));
    const int top = (pBottom->height() - btnBack->height()) / 2;
    btnBack->move(left, top);
    btnNext->move(left + btnBack->width() + 8, top);
}
