// The wizard main window: four pages (folders, files, layout, columns) walked
// with "Zurück"/"Weiter", a colour tab strip with the "Datei" and "Extras"
// menus, the program ini and the settings documents.
#pragma once

#include "listing/JobModel.h"
#include "listing/ListingOptions.h"
#include "listing/ListingSettings.h"
#include "foundation/TavUtilImage.h"
#include "foundation/ui/TavUtilListView.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
struct TProgramOptions;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDragEnterEvent;
class QDragMoveEvent;
class QResizeEvent;
class QDropEvent;
class QFileSystemModel;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class QTreeView;
class TCustomIniFile;
class TExportAssi;
class TFileLoaderSaver;
class TListingPipeline;
class TPBPathList;
class TProgressDlg;
class TRegMasterDlg;
class TFrmSubDirs;
class TListViewSorter;
class TTavButton;
class TTavColorTabs;
class TTavLabel;
class TTavOnlineUpdate;
class TTripleRadioButton;
class TWndStateSaver;

// A report list of the pages: its keys and drops go to the page's handlers, so
// that they never fire while another control (a search edit) has the focus.
class TPageListView : public TListView {
public:
    using TListView::TListView;
    // True when the key was handled.
    std::function<bool(QKeyEvent *Event)> OnKeyDown;
    // True when the dragged data may be dropped here.
    std::function<bool(QDropEvent *Event)> OnDragOver;
    std::function<void(QDropEvent *Event)> OnDrop;
    std::function<void()> OnResize;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
};

class TMainDlg : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainDlg(QWidget *parent = nullptr);
    ~TMainDlg() override;

    // ---- program options of the program ini
    int DropFilesListSubDirs = -1;
    int ParamListSubDirs = -1;
    bool EscExit() const { return FEscExit; }
    void SetEscExit(bool Value);
    int DirRealDepth = 1;
    bool HideExitMsg = false;
    int TreeSubDirsNew = -1;
    QString AddDirFrom = QStringLiteral("rbAddDirFormTree");

    TColTemplates ColTemplates;
    QString PictureExts;
    // The pages' stored state, the user's folder list and the file-type groups.
    TListingJob Job;
    int ImageIndexDir = -1;
    bool FormShowDone = false;
    int gbDirSelWidthInit = 240;
    double gbDirSelWidthPercent = 0;
    bool AllowFileNew = true;

    // ---- components
    TRegMasterDlg *AppInfo = nullptr;
    TPBPathList *Paths = nullptr;
    TWndStateSaver *WndStateSaver = nullptr;
    TFileLoaderSaver *FileLS = nullptr;
    TExportAssi *ExportAssi = nullptr;
    TProgressDlg *ProgressDlg = nullptr;
    TTavOnlineUpdate *TavOnlineUpdate = nullptr;
    TListingPipeline *Pipeline = nullptr;
    TImageList ilMain{16, 16};

    // ---- frame
    TTavColorTabs *Tabs = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *tsDirs = nullptr, *tsFiles = nullptr, *tsLayout = nullptr, *tsColumns = nullptr;
    QWidget *pColsNotUsed = nullptr;
    QWidget *pBottom = nullptr;
    TTavButton *btnBack = nullptr, *btnNext = nullptr;
    QMenu *popFile = nullptr, *popExtras = nullptr, *miReOpen = nullptr;
    QAction *acExit = nullptr, *acHelp = nullptr, *acAbout = nullptr, *acWish = nullptr, *acOnlineUpdate = nullptr,
            *acSettings = nullptr, *acExportMen = nullptr, *acNew = nullptr, *acOpen = nullptr, *acSave = nullptr,
            *acSaveAs = nullptr, *acBack = nullptr, *acNext = nullptr;

    // ---- layout page
    QScrollArea *sbLayout = nullptr;
    QWidget *pLayout = nullptr;
    QGroupBox *gbOutputSettings = nullptr, *GroupBox3 = nullptr;
    QRadioButton *rbList = nullptr, *rbFullPathSubDir = nullptr, *rbTree = nullptr;
    QCheckBox *cbShowEmptyDirs = nullptr;
    QLineEdit *eTreeLevelSymbol = nullptr, *eTreeDirSymbol = nullptr, *eTreeDirLastSymbol = nullptr;
    QPushButton *btnTreeLevelSymbol = nullptr, *btnTreeDirSymbol = nullptr, *btnTreeDirLastSymbol = nullptr;
    QLabel *lTreeLevelSymbol = nullptr, *lTreeDirSymbol = nullptr, *lTreeDirLastSymbol = nullptr;
    QCheckBox *cbGroupHeader = nullptr, *cbShowDirFileCount = nullptr, *cbShowDirSize = nullptr,
              *cbShowDirSizeNice = nullptr, *cbShowVolumeName = nullptr, *cbHeaderFooterCSVwithCols = nullptr,
              *cbFooterFileCount = nullptr, *cbFooterFileSize = nullptr;
    QRadioButton *rbDirFileSizeCountNoSubDirs = nullptr, *rbDirFileSizeCountSubDirsToLevel = nullptr,
                 *rbDirFileSizeCountSubDirsAll = nullptr;

    // ---- folder page
    QSplitter *splTree = nullptr;
    QGroupBox *gbDirSel = nullptr;
    QLabel *lDirSelTitle = nullptr, *lSelTitle = nullptr, *lTreeSubDirsNew = nullptr;
    QRadioButton *rbAddDirFromClipboard = nullptr, *rbAddDirFormField = nullptr, *rbAddDirFormTree = nullptr;
    QTreeView *jsTree = nullptr;
    QFileSystemModel *jsTreeModel = nullptr;
    QLineEdit *eManualDir = nullptr;
    TTavLabel *lSelHelp = nullptr;
    TPageListView *lvDirs = nullptr;
    TFrmSubDirs *FrmSubDirs = nullptr;
    QCheckBox *cbIgnoreFolder = nullptr;
    QPushButton *Button4 = nullptr;
    QAction *acAddDir = nullptr, *acDirListDelSel = nullptr, *acDirListClear = nullptr, *acDirSelAll = nullptr,
            *acDirSelNone = nullptr, *acDirSelInvert = nullptr, *acDirListItemUp = nullptr,
            *acDirListItemDown = nullptr;
    bool SelectingDirItem = false;

    // ---- files page
    QScrollArea *sbFileOptions = nullptr;
    QWidget *pFileOptions = nullptr;
    QLineEdit *eMask = nullptr, *eMaskExclude = nullptr;
    QComboBox *cbMask = nullptr;
    TTavLabel *lFileMaskHelp = nullptr;
    QGroupBox *gbFileDate = nullptr, *gbFileSize = nullptr, *gbAttrib = nullptr;
    QComboBox *cbDateType = nullptr, *cbFileDatePeriodType = nullptr;
    QRadioButton *rbFileDatePeriod = nullptr, *rbFileDateBetween = nullptr;
    QSpinBox *udFileDatePeriodValue = nullptr;
    QCheckBox *cbFileDateMinUse = nullptr, *cbFileDateMaxUse = nullptr;
    QDateEdit *dtpFileDateMin = nullptr, *dtpFileDateMax = nullptr;
    QTimeEdit *dtpFileTimeMin = nullptr, *dtpFileTimeMax = nullptr;
    QCheckBox *cbFileSizeMin = nullptr, *cbFileSizeMax = nullptr;
    QLineEdit *eFileSizeMinValue = nullptr, *eFileSizeMaxValue = nullptr;
    QLabel *lFileSizeMinValue = nullptr, *lFileSizeMaxValue = nullptr;
    TTripleRadioButton *cbShowAttrArchiv = nullptr, *cbShowAttrHidden = nullptr, *cbShowAttrReadOnly = nullptr,
                       *cbShowAttrSystem = nullptr, *cbShowAttrCompressed = nullptr, *cbShowAttrEncrypted = nullptr,
                       *cbShowAttrTemporary = nullptr, *cbShowAttrOffline = nullptr,
                       *cbShowAttrReparsePoint = nullptr, *cbShowAttrSparseFile = nullptr;
    QLabel *lAllFilesWarn = nullptr, *iAllFilesWarn = nullptr;
    QPushButton *Button1 = nullptr;
    QAction *acEditFileMask = nullptr, *acAttribSelAll = nullptr, *acAttribSelNone = nullptr,
            *acAttribSelGray = nullptr;
    // The masks typed by the user, kept while a group is chosen.
    QString UserFileMask = QStringLiteral("*.*");
    QString UserFileMaskExclude;
    bool AllowCbMaskChange = true;
    bool AllowEMaskChange = true;

    // ---- columns page
    QWidget *pColsMiddle = nullptr, *pColsLeft = nullptr, *pColsContent = nullptr;
    QLabel *lColsNotUsed = nullptr, *lFieldsUse = nullptr;
    QLineEdit *eFieldsSearch = nullptr, *eFieldsUseSearch = nullptr;
    QAction *acFieldsUseSearchNext = nullptr;
    TPageListView *lvFields = nullptr, *lvFieldsUse = nullptr;
    TListViewSorter *lvsFields = nullptr, *lvsFieldsUse = nullptr;
    QPushButton *btnColTemplate = nullptr, *btnSetSortField = nullptr;
    QMenu *popColTemplate = nullptr, *popSort = nullptr;
    QAction *acFieldsSelAll = nullptr, *acFieldsSelNone = nullptr, *acFieldsSelInvert = nullptr,
            *acFieldsUseSelAll = nullptr, *acFieldsUseSelNone = nullptr, *acFieldsUseSelInvert = nullptr,
            *acFieldsAddAll = nullptr, *acFieldsAddSel = nullptr, *acFieldsRemoveSel = nullptr,
            *acFieldsRemoveAll = nullptr, *acSortAZ = nullptr, *acSortZA = nullptr, *acSortNone = nullptr,
            *acFieldsUp = nullptr, *acFieldsDown = nullptr, *Verwalten1 = nullptr;
    TFileSelType SortField = fstDirAndFileNameReal;
    bool SortDirectionAsc = true;

    // ---- operations
    void SetTitle();
    QString GetDefaultShellMenuCaption() const;
    QString GetShellMenuCaption() const;
    // Adds a folder to the user's list; a folder already listed is skipped. True when added.
    bool AddFolder(const QString &Dir, int Depth);
    // The pages as the listing reads them, with a copy of the folder list.
    TListingOptions GetListingOptions() const;
    // The controls' values into Job.Page, and back after a load.
    void PageStateFromControls(TListingPageState &State) const;
    void PageStateToControls(const TListingPageState &State);
    void SaveToIni(TCustomIniFile &Ini, const QString &Section);
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section, bool LoadFolders);
    bool LoadFromFile(const QString &FileName, bool LoadFolders);
    void AfterLoadSettings();
    // Writes the program ini; a failure is reported. True when written.
    bool SaveSettings();
    // The caption of a control as the user sees it.
    QString ControlCaption(const QString &ObjectName) const;

    // ---- folder page
    void DirFolderToListItem(TDirFolder *Folder, TListItem *Item) const;
    // Whether the folder is listed; unless Quiet, an error box says so.
    bool DirIsInList(const QString &Dir, bool Quiet) const;
    void DisplayFolders();
    void acAddDirExecute();
    void acDirListClearExecute();
    void acDirListDelSelExecute();
    void acDirListItemUpExecute();
    void acDirListItemDownExecute();
    void lvDirsSelectItem();
    void EnableFolderEditCtrls(bool Ignored);
    void EvFrmSubDirsChange();
    void cbIgnoreFolderClick();
    void lvDirsDblClick();
    void Button4Click();
    void TreeSubDirsNewChanged();
    void lSelHelpClick();
    // Adds the existing folders among the dropped paths that are not listed yet.
    void DropFolders(const QStringList &Paths);
    // The folder selected in the tree; empty when none.
    QString TreeSelectedFolder() const;
    void FormResizeDirs();

    // ---- files page
    void DisplayFileMasks(const QString &Mask, const QString &MaskExclude);
    void cbMaskChange();
    void eMaskChange();
    void eMaskExcludeChange();
    void acEditFileMaskExecute();
    void cbDateTypeChange();
    void cbFileSizeMinClick();
    void cbFileSizeMaxClick();
    void eFileSizeMinValueChange();
    void eFileSizeMaxValueChange();
    void cbShowAttrArchivChange();
    void Button1Click();
    void ShowHelpFileMask();
    void tsFilesResize();
    QList<TTripleRadioButton *> AttribControls() const;

    // ---- columns page
    // Fills List with the kinds matching Filter (all when empty), in the
    // catalogue order, leaving out those in Exclude.
    void AddFields(TListView *List, TListView *Exclude, const QString &Filter);
    void AddFileSelType(TListView *List, TListView *Exclude, const QString &Filter, TFileSelType Kind);
    static TFileSelType ItemFileSelType(const TListItem *Item);
    TFileSelType GetSelectedFileSelType() const;
    std::vector<TFileSelType> UsedFields() const;
    void acFieldsAddAllExecute();
    void acFieldsRemoveAllExecute();
    void acFieldsAddSelExecute();
    void acFieldsRemoveSelExecute();
    void acFieldsUpExecute();
    void acFieldsDownExecute();
    void acSortAZExecute();
    void acSortZAExecute();
    void acSortNoneExecute();
    void DisplaySortField();
    void EnableFieldsUseUpDown();
    void lvFieldsUseSelectItem();
    void lvFieldsSelectItem();
    void lvFieldsUseCountChanged();
    void lvFieldsCountChanged();
    void eFieldsSearchChange();
    void eFieldsUseSearchChange();
    void SearchStateUpdateControls();
    void SortFieldsList();
    void SortFieldsByColumn(int Column);
    void SearchPartNextUse();
    void ClearFieldsUseSearch();
    // A used item came or went.
    void lvFieldsUseInsertDelete();
    void FillPopColTemplate();
    void menColTemplClick(int Index);
    void Verwalten1Click();
    void tsColumnsResize();

    // ---- wizard (handlers)
    void acNextExecute();
    void acBackExecute();
    void pcMainChange();
    void TabsChange();
    void rbListClick();
    void cbGroupHeaderClick();
    void cbShowDirFileCountClick();
    void cbShowDirSizeClick();
    void tsLayoutResize();
    void pBottomResize();
    void acSettingsExecute();
    // The options the settings dialog edits.
    TProgramOptions ProgramOptions() const;
    void SetProgramOptions(const TProgramOptions &Options);

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void createActions();
    void createFrame();
    void createLayoutPage();
    void createDirsPage();
    void createFilesPage();
    void createColumnsPage();
    void DirsStateToControls();
    void FilesStateFromControls(TListingPageState &State) const;
    void FilesStateToControls(const TListingPageState &State);
    void ColumnsStateFromControls(TListingPageState &State) const;
    void ColumnsStateToControls(const TListingPageState &State);
    void createComponents();
    void formCreate();
    void formShow();
    void applyCommandLine();
    void bindDocument();
    void runExport();
    void updateReOpenMenu();
    void resizeDirSel();

    bool FEscExit = false;
    bool m_closing = false;
};
