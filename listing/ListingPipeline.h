// The main window's listing work without any widget: checks the job, hands
// the export component its fields, scans the folders on a worker thread
// behind the progress window, turns what the scan finds into the rows of the
// listing table and folder records, and answers the export run's pull.
//
// The main window owns one pipeline, binds its export component to it and
// fills a TListingOptions from its pages; tests fill the options directly.
#pragma once

#include "ColumnValues.h"
#include "FindFile.h"
#include "JobModel.h"
#include "ListingOptions.h"
#include "ScanProgress.h"
#include "export/ExportAssi.h"
#include "foundation/TavList.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TListingPipeline : public QObject {
    Q_OBJECT
public:
    // Binds the component's events and the window's cancel event to this pipeline.
    TListingPipeline(TExportAssi &ExportAssi, TScanProgress &ProgressDlg, QObject *Owner = nullptr);
    // Ends a scan that still runs.
    ~TListingPipeline() override;

    // ---- host
    // The caption of a control of the pages as the user sees it (single "&"),
    // for the messages that name it; without a handler the built-in captions.
    std::function<QString(const QString &ObjectName)> OnGetCaption;
    // Shows the page ("tsDirs", "tsFiles", "tsLayout", "tsColumns") that holds a fault.
    std::function<void(const QString &PageName)> OnActivatePage;
    // The wizard's "next" button is disabled while the export dialog runs.
    std::function<void(bool Enabled)> OnNextEnabled;
    // Application name (report title) and the program ini (export settings).
    QString AppName = QStringLiteral("Catalox");
    QString IniFileName;
    // Now; replaceable so the date bounds can be tested.
    std::function<TDateTime()> Clock;

    // ---- export start, scan set-up and thread life
    // Checks the job, describes the fields and runs the export dialog. The
    // options are copied and stay the same for every run of that dialog.
    void StartExport(const TListingOptions &Options);
    void ExportAssiFirstRecord(TExportAssi *Sender, TExpFormat ExpFormat, bool &DoIt);
    void TerminateSearchThread();
    void ProgressDlgCancel(TScanProgress *Sender);
    void EvSearchThreadTerminate(TThread *Sender);
    void DebugViewFiles() {}

    // ---- scan handlers (scan thread)
    virtual void xFindFileNewFolder(TFindFile *Sender, const QString &Folder, bool &IgnoreFolder);
    virtual void xFindFileFound(TFindFile *Sender, const QString &Folder, TSearchRec &FileInfo, int64_t FileSize);
    virtual void xFindFileFilesListed(TFindFile *Sender, const QString &Folder);
    virtual void xFindFileNewFolderUp(TFindFile *Sender, const QString &Folder, bool FolderIsIgnored);
    bool ShowEmptyDirs() const;

    // ---- answers to the export run (main thread, after the scan)
    void ExportAssiHighlightGroupHeader(TExportAssi *Sender, bool &DoIt);
    bool ExportAssiHasNextRecord(TExportAssi *Sender);
    void ExportAssiNextRecord(TExportAssi *Sender);
    void ExportAssiGetGroupHeader(TExportAssi *Sender, TStringList &Cells, bool &IsNewGroup, bool &PrintBand,
                                  bool &IncRecNo);
    void ExportAssiGetValue(TExportAssi *Sender, TExpField &Field, QString &Value, QImage &Image, int &MarginLeft,
                            int &ContentHeight);
    void ExportAssiGetFooter(TExportAssi *Sender, QString &s);
    void ExportAssiGetDefFieldCaption(TExportAssi *Sender, TExpField &Field, QString &Value);
    static QString GetDefFieldCaptionSpecial(const QString &Name);
    void EvGetHtmlCode(TExportAssi *Sender, THtmlPart Part, QString &Code);
    void AddDirFields(bool WithCounts, TExpFieldList &List);
    static int CompareFolderInfo(const TFolderInfo *Item1, const TFolderInfo *Item2);
    static bool IsRootFolder(const TFolderInfo *Node);

    // ---- read access for the host and tests
    const TStringTable &Files() const { return m_files; }
    const TListingOptions &Options() const { return *m_opt; }
    TSearchThread *SearchThread() const { return m_searchThread.get(); }
    int64_t DirCountAll() const { return m_dirCountAll; }
    int64_t FilesFoundProgress() const { return m_filesFoundProgress.load(); }
    int64_t Row() const { return m_row; }
    int UserSortCol() const { return m_userSortCol; }
    int RealSortCol() const { return m_realSortCol; }
    int SortCol2() const { return m_sortCol2; }
    bool HasExtraSortCol() const { return m_hasExtraSortCol; }
    bool HasExtraFileNameCol() const { return m_hasExtraFileNameCol; }
    const TDirFolderList &FoldersToList() const { return m_foldersToList; }
    const std::vector<TFolderInfo *> *FolderInfosDirList() const { return m_folderInfosDirList.get(); }
    TFolderInfo *ActFolder() const { return m_actFolder; }

    // The progress captions are refreshed this often while a scan runs.
    static constexpr int ProgressIntervalMs = 150;

private:
    QString caption(const QString &ObjectName) const;
    void activatePage(const QString &PageName);
    TDateTime now() const;
    bool isList() const { return m_opt->ListStyle == lsList; }
    bool isTree() const { return m_opt->ListStyle == lsTree; }
    bool isFullPath() const { return m_opt->ListStyle == lsFullPathSubDir; }
    // Group headers on, or a folder layout.
    bool grouping() const { return m_opt->GroupHeader || !isList(); }
    bool countWithSubDirs() const { return m_opt->DirFileSizeCountSubDirs != dcNoSubDirs; }
    void setUpScan(TFindFile &Find);
    void planColumns();
    void sortAndNumber();
    void updateProgressCaptions();
    void makeTreePictures(int ContentHeight);
    QString dirValue(const TFolderInfo &Node, bool Pictures, QImage &Image);
    QString folderKey(const QString &Folder) const;

    TExportAssi &m_exportAssi;
    TScanProgress &m_progressDlg;
    std::shared_ptr<const TListingOptions> m_opt;
    QTimer m_progressTimer;

    // Run state.
    TFolderInfo *m_actFolder = nullptr;
    std::atomic<int64_t> m_filesFoundProgress{0};
    std::atomic<bool> m_progressShown{false};
    int64_t m_row = -1;
    int64_t m_dirCountAll = 0;
    TStringTable m_files;
    TDirFolderList m_foldersUser{true};
    TDirFolderList m_foldersToList{false};
    TStringList m_foldersToIgnore;
    bool m_showImgCols = false;
    std::unique_ptr<TSearchThread> m_searchThread;
    bool m_abortScan = false;
    QString m_oldGroup;
    bool m_oldGroupSet = false;
    std::unique_ptr<QHash<QString, TFolderInfo *>> m_folderInfos;
    std::unique_ptr<std::vector<TFolderInfo *>> m_folderInfosDirList;
    QSet<QString> m_foldersListed;
    QSet<QString> m_basePathPrinted;
    QString m_treeLevelSymbol, m_treeDirSymbol, m_treeDirLastSymbol, m_treeEmptySymbol;
    QImage m_imgTreeLevelSymbol, m_imgTreeDirSymbolMore, m_imgTreeDirSymbolLast;
    bool m_hasExtraSortCol = false;
    TContentType m_sortColContentType = ctString;
    int m_userSortCol = -1;
    int m_realSortCol = -1;
    bool m_hasExtraFileNameCol = false;
    TFileSelType m_sortCol2FileSelType = fstDirAndFileNameReal;
    int m_sortCol2 = -1;
    int m_colPath = 0, m_colIsDir = 1, m_colFirstUserCol = 2;
    QString m_isDirMarker, m_isFileMarker;
    // The column values and the cells of the file being listed (scan thread).
    TFileColValues m_colValues;
    std::vector<QString> m_rowCells;
};
