// The wizard main window: four pages (folders, files, layout, columns) walked
// with "Zurück"/"Weiter", a colour tab strip with the "Datei" and "Extras"
// menus, the program ini and the settings documents.
#pragma once

#include "listing/JobModel.h"
#include "listing/ListingOptions.h"
#include "listing/ListingSettings.h"
#include "foundation/TavUtilImage.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class TCustomIniFile;
class TExportAssi;
class TFileLoaderSaver;
class TListingPipeline;
class TPBPathList;
class TProgressDlg;
class TRegMasterDlg;
class TTavButton;
class TTavColorTabs;
class TTavOnlineUpdate;
class TWndStateSaver;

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

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void createActions();
    void createFrame();
    void createLayoutPage();
    void createComponents();
    void formCreate();
    void formShow();
    void applyCommandLine();
    void bindDocument();
    void runExport();
    void updateReOpenMenu();

    bool FEscExit = false;
    bool m_closing = false;
};
