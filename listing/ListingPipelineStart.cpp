// Export start, scan set-up and the life of the scan thread.
#include "ListingPipeline.h"

#include "foundation/Dialogs.h"
#include "foundation/TavMsgDlg.h"
#include "foundation/TavUtilShell.h"
#include "foundation/TavUtilConvert.h"
#include "platform/os/SyncObjs.h"
#include "platform/rtl/FileNames.h"

#include <algorithm>
#include <iterator>

namespace {

// The captions the pages show, for messages that name a control.
QString builtInCaption(const QString &ObjectName)
{
    // Built once on first use and shared by every call afterwards; keys are control object names,
    // values are the captions used inside error messages.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("lSelTitle"), QStringLiteral("Ausgewählte Ordner")},
        {QStringLiteral("lDirSelTitle"), QStringLiteral("Verfügbare Ordner")},
        {QStringLiteral("acAddDir"), QStringLiteral("Ordner hinzufügen")},
        {QStringLiteral("gbFileSize"), QStringLiteral("Größe")},
        {QStringLiteral("cbFileSizeMin"), QStringLiteral("Größer als")},
        {QStringLiteral("cbFileSizeMax"), QStringLiteral("Kleiner als")},
        {QStringLiteral("gbFileDate"), QStringLiteral("Datum")},
        {QStringLiteral("cbFileDateMinUse"), QStringLiteral("Größer als")},
        {QStringLiteral("cbFileDateMaxUse"), QStringLiteral("Kleiner als")},
        {QStringLiteral("lFieldsUse"), QStringLiteral("Spalten zum Auflisten")},
        {QStringLiteral("tsLayout"), QStringLiteral("Layout")},
        {QStringLiteral("gbOutputSettings"), QStringLiteral("Layout")},
        {QStringLiteral("rbList"), QStringLiteral("Datei- & Ordnerliste")},
    };
    // An unknown name comes back unchanged, so a message still names the control rather than
    // showing an empty pair of quotes.
    return captions.value(ObjectName, ObjectName);
}

// Fields whose display text is no number the XML packet could type.
TContentType exportContentType(TFileSelType Kind, TContentType Type)
{
    // The three EXIF kinds listed here are exported as strings whatever content type their column
    // reports; every other kind keeps the type passed in.
    switch (Kind) {
    case fstEXIFExposureTime:
    case fstEXIFFocalLength:
    case fstEXIFFNumber:
        return ctString;
    default:
        return Type;
    }
}

} // namespace

// Only wires callbacks. m_opt starts as a default options object, so any handler that dereferences
// it before the first StartExport reads defaults rather than a null pointer.
TListingPipeline::TListingPipeline(TExportAssi &ExportAssi, TScanProgress &ProgressDlg, QObject *Owner)
    : QObject(Owner), m_exportAssi(ExportAssi), m_progressDlg(ProgressDlg),
      m_opt(std::make_shared<const TListingOptions>())
{
    // The timer runs only while the progress window is shown in ExportAssiFirstRecord, so captions
    // refresh during the scan and nowhere else.
    m_progressTimer.setInterval(ProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { updateProgressCaptions(); });

    // The export assistant and the progress window call back into this object through these
    // lambdas; each captures this.
    m_progressDlg.OnCancel = [this](TScanProgress *Sender) { ProgressDlgCancel(Sender); };
    m_exportAssi.OnHighlightGroupHeader = [this](TExportAssi *s, bool &d) { ExportAssiHighlightGroupHeader(s, d); };
    m_exportAssi.OnFirstRecord = [this](TExportAssi *s, TExpFormat f, bool &d) { ExportAssiFirstRecord(s, f, d); };
    m_exportAssi.OnHasNextRecord = [this](TExportAssi *s) { return ExportAssiHasNextRecord(s); };
    m_exportAssi.OnNextRecord = [this](TExportAssi *s) { ExportAssiNextRecord(s); };
    m_exportAssi.OnGetGroupHeader = [this](TExportAssi *s, TStringList &c, bool &n, bool &p, bool &i) {
        ExportAssiGetGroupHeader(s, c, n, p, i);
    };
    m_exportAssi.OnGetValue = [this](TExportAssi *s, TExpField &f, QString &v, QImage &img, int &ml, int &ch) {
        ExportAssiGetValue(s, f, v, img, ml, ch);
    };
    m_exportAssi.OnGetFooter = [this](TExportAssi *s, QString &t) { ExportAssiGetFooter(s, t); };
    m_exportAssi.OnGetDefFieldCaption = [this](TExportAssi *s, TExpField &f, QString &v) {
        ExportAssiGetDefFieldCaption(s, f, v);
    };
    m_exportAssi.OnGetHtmlCode = [this](TExportAssi *s, THtmlPart p, QString &c) { EvGetHtmlCode(s, p, c); };
}

// The scan thread's handlers capture this, so the thread is stopped and joined before anything
// else; clearing OnCancel leaves the progress window with no callback into the destroyed object.
TListingPipeline::~TListingPipeline()
{
    TerminateSearchThread();
    m_progressDlg.OnCancel = nullptr;
}

// A non-empty caption from the OnGetCaption hook wins; an empty one or a missing hook falls back
// to the built-in table.
QString TListingPipeline::caption(const QString &ObjectName) const
{
    if (OnGetCaption) {
        const QString c = OnGetCaption(ObjectName);
        if (!c.isEmpty())
            return c;
    }
    return builtInCaption(ObjectName);
}

void TListingPipeline::activatePage(const QString &PageName)
{
    if (OnActivatePage)
        OnActivatePage(PageName);
}

// The Clock hook, when set, replaces the system time; setUpScan uses this value to turn a relative
// date period into an absolute lower bound.
TDateTime TListingPipeline::now() const
{
    return Clock ? Clock() : Now();
}

// ---------------------------------------------------------------- StartExport

void TListingPipeline::StartExport(const TListingOptions &Options)
{
    // The options are copied into a shared const object; the scan handlers read only this copy, so
    // later changes to the caller's Options do not reach a running scan.
    m_opt = std::make_shared<const TListingOptions>(Options);
    const TListingOptions &o = *m_opt;

    // The user's folders are copied; the folders to list share them.
    m_foldersToList.Clear();
    // m_foldersUser owns the copied folders, while m_foldersToList holds pointers into it; the
    // user list must therefore outlive any use of the list of folders to scan.
    m_foldersToIgnore.Clear();
    m_foldersUser.Clear();
    for (const TDirFolder &f : o.Folders)
        m_foldersUser.Add(std::make_unique<TDirFolder>(f));
    QStringList missing;
    for (TDirFolder *f : m_foldersUser) {
        // Ignored folders go to the ignore list whether or not they exist; only non-ignored
        // folders are tested on disk, and those that are absent are collected for one question.
        if (f->Ignore)
            m_foldersToIgnore.Add(f->Dir());
        else if (DirectoryExists(f->Dir()))
            m_foldersToList.Add(f);
        else
            missing << f->Dir();
    }

    // Reached when every folder is ignored or missing, or when none were given; the message names
    // the controls via caption() and the pages switch to the folders page.
    if (m_foldersToList.Count() == 0) {
        MessageDlg(QStringLiteral("In der Liste \"%1\" befinden sich keine Ordner. Um Ordner in diese Liste "
                                  "einzufügen, wählen Sie zunächst unter \"%2\" einen Ordner aus und klicken dann "
                                  "den Schalter \"%3\" an.")
                       .arg(caption(QStringLiteral("lSelTitle")), caption(QStringLiteral("lDirSelTitle")),
                            caption(QStringLiteral("acAddDir"))),
                   mtError, mbOKOnly);
        activatePage(QStringLiteral("tsDirs"));
        return;
    }
    // Missing folders are reported together; the export goes on without them only if the answer is
    // Yes, and any other answer ends StartExport.
    if (!missing.isEmpty()
        && TavMessageDlg(QStringLiteral("Die folgenden Ordner existieren nicht. Vorgang ohne diese Ordner "
                                        "fortsetzen?"),
                         mtError, mbYesNo, 0, missing)
               != mrYes)
        return;

    // Checked only when both size bounds are switched on. Text that does not parse counts as 0, so
    // min "100" with max "abc" gives 0 < 100 and is rejected.
    if (o.FileSizeMin && o.FileSizeMax
        && StrToInt64Def(o.FileSizeMaxValue, 0) < StrToInt64Def(o.FileSizeMinValue, 0)) {
        MessageDlg(QStringLiteral("Die Größenangabe unter \"%1 | %2\" muss kleiner sein, als die Angabe unter "
                                  "\"%1 | %3\".")
                       .arg(caption(QStringLiteral("gbFileSize")), caption(QStringLiteral("cbFileSizeMin")),
                            caption(QStringLiteral("cbFileSizeMax"))),
                   mtError, mbOKOnly);
        activatePage(QStringLiteral("tsFiles"));
        return;
    }
    // Skipped in period mode, because setUpScan then ignores both fixed bounds. Each bound is the
    // date part of one field plus the time part of another.
    if (!o.FileDatePeriod && o.FileDateMinUse && o.FileDateMaxUse
        && DateOf(o.FileDateMin) + TimeOf(o.FileTimeMin) > DateOf(o.FileDateMax) + TimeOf(o.FileTimeMax)) {
        MessageDlg(QStringLiteral("Die Datums- und Zeitangabe unter \"%1 | %2\" muss kleiner sein, als die Angabe "
                                  "unter \"%1 | %3\".")
                       .arg(caption(QStringLiteral("gbFileDate")), caption(QStringLiteral("cbFileDateMinUse")),
                            caption(QStringLiteral("cbFileDateMaxUse"))),
                   mtError, mbOKOnly);
        activatePage(QStringLiteral("tsFiles"));
        return;
    }
    // A list needs at least one column; the tree and full-path layouts build their own folder
    // fields and need none.
    if (isList() && o.Fields.empty()) {
        MessageDlg(QStringLiteral("In der Liste \"%1\" muss mindestens ein Eintrag vorhanden sein.")
                       .arg(caption(QStringLiteral("lFieldsUse"))),
                   mtError, mbOKOnly);
        activatePage(QStringLiteral("tsColumns"));
        return;
    }

    // A folder row sorts before the rows of its files in either direction.
    m_isDirMarker = o.SortAsc ? QStringLiteral("0") : QStringLiteral("1");
    // Markers are chosen so the folder row sorts first in either direction: ascending puts "0"
    // (folder) before "1" (file); descending has the folder at "1", which also comes first.
    m_isFileMarker = o.SortAsc ? QStringLiteral("1") : QStringLiteral("0");
    m_exportAssi.ReportTitle = AppName;
    m_exportAssi.IniFileName = IniFileName;
    // First() is safe here because an empty list of folders returned above.
    m_exportAssi.DestDir = m_foldersToList.First()->Dir();
    m_exportAssi.ForceHideHeader = isTree();
    m_exportAssi.ColorizeGroupHeader = isList();
    m_exportAssi.LineSpacingEnabled = !isTree();
    m_exportAssi.HtmlTemplateID = isTree() ? 1 : 0;
    m_exportAssi.Fields().Clear();
    m_exportAssi.FieldsHeader().Clear();

    // Tree and full-path layouts export folder fields only; a list gets one field per chosen
    // column in the same order.
    if (!isList()) {
        AddDirFields(true, m_exportAssi.Fields());
    } else {
        for (size_t i = 0; i < o.Fields.size(); ++i) {
            const TFileSelType kind = o.Fields[i];
            TFileInfoCol col;
            col.FillProperties(kind);
            auto f = std::make_unique<TExpField>();
            // The field name is the kind's text name with its first three characters removed.
            f->Name = FileSelTypeToStr(kind).mid(3);
            // An output caption, when set, overrides the column's normal caption.
            f->Caption = col.OutputCaption.isEmpty() ? col.Caption : col.OutputCaption;
            f->Selected = true;
            // Index is the field's position in o.Fields, which is also the offset from
            // m_colFirstUserCol of its cell in each row.
            f->Index = int(i);
            f->Alignment = col.Alignment;
            f->ContentType = exportContentType(kind, col.ContentType);
            f->WidthInChars = col.WidthInChars;
            f->WidthInMM = col.WidthInMM;
            // Image flag follows the column's own content type, not the type possibly overridden
            // for export on the line above.
            f->HasImage = col.ContentType == ctImageFileName;
            m_exportAssi.Fields().Add(std::move(f));
        }
        if (o.GroupHeader)
            AddDirFields(o.HeaderFooterCSVwithCols, m_exportAssi.FieldsHeader());
    }

    // The caller's Next control stays disabled for the whole export dialog.
    if (OnNextEnabled)
        OnNextEnabled(false);
    // The guard's destructor runs on every exit from here on, also when Execute throws: it
    // re-enables Next and frees the rows and both folder-record containers.
    struct AfterDialog {
        TListingPipeline *p;
        ~AfterDialog()
        {
            if (p->OnNextEnabled)
                p->OnNextEnabled(true);
            p->m_files.Clear();
            p->m_folderInfos.reset();
            p->m_folderInfosDirList.reset();
        }
    } afterDialog{this};
    // Execute drives the export; ExportAssiFirstRecord and the other handlers wired in the
    // constructor are called from inside it.
    m_exportAssi.Execute();
}

// ---------------------------------------------------------------- one export run

void TListingPipeline::ExportAssiFirstRecord(TExportAssi *Sender, TExpFormat ExpFormat, bool &DoIt)
{
    const TListingOptions &o = *m_opt;
    m_filesFoundProgress = 0;
    m_progressShown = false;

    // XML export is offered only for the list layout; for any other layout the record run is
    // refused before a scan starts.
    if (!isList() && ExpFormat == efXML) {
        DoIt = false;
        MessageDlg(QStringLiteral("Im Hauptfenster muss unter \"%1 | %2\" die Option \"%3\" ausgewählt sein, damit "
                                  "das gewählte Exportformat \"%4\" genutzt werden kann. Wählen Sie daher entweder "
                                  "diese Option oder ein anderes Exportformat.")
                       .arg(caption(QStringLiteral("tsLayout")), caption(QStringLiteral("gbOutputSettings")),
                            caption(QStringLiteral("rbList")), ExpFormatToCaption(ExpFormat)),
                   mtError, mbOKOnly);
        return;
    }

    // The previous run's thread owns the tree the old records point into: it
    // goes first, the records with it.
    TerminateSearchThread();
    // Per-run state is reset only after the old thread is gone, so no handler of the earlier scan
    // can still write into it.
    m_abortScan = false;
    m_files.Clear();
    m_basePathPrinted.clear();
    m_dirCountAll = 0;
    // Starts at -1 so the first pre-increment in a scan handler yields row 0.
    m_row = -1;
    // Image columns are filled only for these four formats.
    m_showImgCols = ExpFormat == efRTFImage || ExpFormat == efPDF || ExpFormat == efPrint || ExpFormat == efImage;
    m_folderInfos = std::make_unique<QHash<QString, TFolderInfo *>>();
    m_folderInfosDirList = std::make_unique<std::vector<TFolderInfo *>>();
    m_foldersListed.clear();
    m_oldGroup.clear();
    m_oldGroupSet = false;
    m_actFolder = nullptr;
    m_treeLevelSymbol = o.TreeLevelSymbol;
    m_treeDirSymbol = o.TreeDirSymbol;
    m_treeDirLastSymbol = o.TreeDirLastSymbol;
    // A run of spaces exactly as wide as the level symbol, so tree indentation lines up where no
    // level line is drawn.
    m_treeEmptySymbol = QString(m_treeLevelSymbol.size(), u' ');
    // The scan's FilesListed handler counts into SubDirsListed, so each count starts at zero for
    // the run.
    for (TDirFolder *f : m_foldersToList)
        f->SubDirsListed = 0;

    m_searchThread = std::make_unique<TSearchThread>(true);
    TFindFile &find = *m_searchThread->FindFile();
    // All handlers are set before Start so the thread never runs with a handler missing.
    find.NewFolderAtLocation = true;
    find.OnFound = [this](TFindFile *s, const QString &f, TSearchRec &r, int64_t n) { xFindFileFound(s, f, r, n); };
    find.OnFilesListed = [this](TFindFile *s, const QString &f) { xFindFileFilesListed(s, f); };
    find.OnNewFolder = [this](TFindFile *s, const QString &f, bool &i) { xFindFileNewFolder(s, f, i); };
    find.OnNewFolderUp = [this](TFindFile *s, const QString &f, bool i) { xFindFileNewFolderUp(s, f, i); };
    m_searchThread->OnTerminate = [this](TThread *t) { EvSearchThreadTerminate(t); };
    // Column positions must be planned before Start, since the Found handler writes cells at
    // m_colPath, m_realSortCol and m_sortCol2 from the first file on.
    setUpScan(find);
    planColumns();
    m_colValues.DirRealDepth = o.DirRealDepth;
    if (!o.PictureExts.isEmpty())
        m_colValues.PictureExts = o.PictureExts;
    // A slow reader stops when the scan is cancelled.
    const TSearchThread *thread = m_searchThread.get();
    // The lambda holds a raw pointer; this is valid because TerminateSearchThread joins the thread
    // before resetting m_searchThread.
    m_colValues.Cancelled = [thread] { return thread->Terminated(); };

    m_progressDlg.SetTitle(QStringLiteral("Dateien werden gesucht..."));
    m_progressDlg.MainCaption(QString());
    // The thread and the progress window are given the same unique event name, so each run pairs
    // its own thread with the window.
    const QString eventName = GetUniqueEventName();
    m_searchThread->WaitForEventName = eventName;
    m_progressDlg.SetEventName(eventName);
    m_searchThread->Start();
    m_progressTimer.start();
    // Show returns once the window closes, either through EvSearchThreadTerminate at the end of
    // the scan or through a cancel; the timer is stopped right after.
    m_progressDlg.Show(nullptr, true);
    m_progressTimer.stop();
    m_progressDlg.Close();

    // On cancel, ProgressDlgCancel has already joined and destroyed the thread, so m_searchThread
    // is null and must not be touched past this return.
    if (m_abortScan) {
        DoIt = false;
        return;
    }
    // The thread has ended (its notice closed the window), so its results
    // may be read from here on.
    m_searchThread->WaitFor();
    // A scan that ended with an exception produces no records; its message is shown instead.
    if (m_searchThread->Failed()) {
        DoIt = false;
        MessageDlg(QStringLiteral("Die Suche wurde wegen eines Fehlers abgebrochen: %1")
                       .arg(m_searchThread->FatalExceptionMessage()),
                   mtError, mbOKOnly);
        return;
    }

    // Found is what became records: file rows, listed folders or tree rows.
    bool nothing;
    // Each layout counts results in its own way: file rows for a list, collected folder records
    // for full paths, folders counted by the NewFolder handler otherwise.
    if (isList())
        nothing = m_filesFoundProgress.load() == 0;
    else if (isFullPath())
        nothing = m_folderInfosDirList->empty();
    else
        nothing = m_dirCountAll == 0;
    if (nothing) {
        DoIt = false;
        MessageDlg(QStringLiteral("Es wurden keine Dateien und Ordner gefunden, die Ihren Suchkriteren entsprechen."),
                   mtInformation, mbOKOnly);
    } else {
        DoIt = true;
    }
    // Runs even when nothing was found, leaving rows and records in a settled state for the
    // export.
    sortAndNumber();
    DebugViewFiles();
}

// Copies the filter options into the finder; called once per run before the thread starts.
void TListingPipeline::setUpScan(TFindFile &Find)
{
    const TListingOptions &o = *m_opt;
    TLocations locations;
    for (TDirFolder *f : m_foldersToList)
        locations.Add(f->Dir(), f->FolderDepth);
    Find.SetLocations(locations);
    // Counting file sizes through all subfolders is enabled only when the option is dcSubDirsAll.
    Find.CountSizeFilesInAllSubdirs = o.DirFileSizeCountSubDirs == dcSubDirsAll;
    Find.SetIgnoreFolderPath(m_foldersToIgnore);

    Find.AttrArchive = o.ShowAttrArchiv;
    Find.AttrReadOnly = o.ShowAttrReadOnly;
    Find.AttrHidden = o.ShowAttrHidden;
    Find.AttrSystem = o.ShowAttrSystem;
    Find.AttrCompressed = o.ShowAttrCompressed;
    Find.AttrEncrypted = o.ShowAttrEncrypted;
    Find.AttrTemporary = o.ShowAttrTemporary;
    Find.AttrOffline = o.ShowAttrOffline;
    Find.AttrReparsePoint = o.ShowAttrReparsePoint;
    Find.AttrSparseFile = o.ShowAttrSparseFile;

    // DateType 0 to 3 picks from this table, e.g. 2 gives ftModified; any value outside that range
    // falls back to ftUnknown.
    static const TFileDateType dateTypes[] = {ftUnknown, ftCreated, ftModified, ftLastAccess};
    Find.FileDateType = o.DateType >= 0 && o.DateType < 4 ? dateTypes[o.DateType] : ftUnknown;

    // A period sets only a lower bound. Hours use the current time (6 hours is now minus 0.25
    // days); days, weeks, months and years count back from midnight today; the default case
    // subtracts n/1440 of a day, e.g. 30 gives half an hour.
    if (o.FileDatePeriod) {
        const TDateTime nowValue = now();
        const TDateTime today = DateOf(nowValue);
        const int n = o.FileDatePeriodValue;
        TDateTime min;
        switch (o.FileDatePeriodType) {
        case fpHours: min = nowValue - n / 24.0; break;
        case fpDays: min = today - n; break;
        case fpWeeks: min = today - 7.0 * n; break;
        case fpMonths: min = IncMonth(today, -n); break;
        case fpYears: min = IncMonth(today, -12 * n); break;
        default: min = nowValue - n / 1440.0; break;
        }
        Find.FileDateMin = min;
        Find.FileDateMinUse = true;
        Find.FileDateMaxUse = false;
    } else {
        Find.FileDateMinUse = o.FileDateMinUse;
        Find.FileDateMaxUse = o.FileDateMaxUse;
        // Each bound joins the date part of the date field with the time part of the time field.
        Find.FileDateMin = DateOf(o.FileDateMin) + TimeOf(o.FileTimeMin);
        Find.FileDateMax = DateOf(o.FileDateMax) + TimeOf(o.FileTimeMax);
    }

    Find.FileSizeMinUse = o.FileSizeMin;
    Find.FileSizeMaxUse = o.FileSizeMax;
    // An unparsable size becomes 0, the same value the check in StartExport compared.
    Find.FileSizeMin = StrToInt64Def(o.FileSizeMinValue, 0);
    Find.FileSizeMax = StrToInt64Def(o.FileSizeMaxValue, 0);
    Find.FileMask = o.FileMask;
    Find.FileMaskExclude = o.FileMaskExclude;
}

// Fixes the row layout for n columns: 0 path, 1 folder/file marker, 2 to n+1 the columns, n+2 an
// extra sort cell, n+3 an extra name cell. With n = 3 and a sort field not shown, the sort cell is
// 5 and the name cell 6.
void TListingPipeline::planColumns()
{
    const TListingOptions &o = *m_opt;
    const int n = int(o.Fields.size());
    m_colPath = 0;
    m_colIsDir = 1;
    m_colFirstUserCol = 2;
    m_sortColContentType = FileSelToContentType(o.SortField);
    if (o.SortField == fstNone) {
        m_hasExtraSortCol = false;
        m_userSortCol = -1;
    } else {
        m_hasExtraSortCol = true;
        m_userSortCol = n + 2;
        // When the sort field is also a shown column, that column's cell is the sort key and no
        // extra cell is needed.
        for (int i = 0; i < n; ++i) {
            if (o.Fields[size_t(i)] == o.SortField) {
                m_hasExtraSortCol = false;
                m_userSortCol = 2 + i;
                m_sortColContentType = FileSelToContentType(o.Fields[size_t(i)]);
                break;
            }
        }
    }
    // The Found handler may later move m_realSortCol to n+2 once a column yields a separate sort
    // value.
    m_realSortCol = m_userSortCol;

    m_sortCol2FileSelType = fstDirAndFileNameReal;
    m_sortCol2 = -1;
    m_hasExtraFileNameCol = false;
    static const TFileSelType nameKinds[] = {fstFileNameExtReal, fstDirAndFileNameReal, fstFileNameExtDisplay,
                                             fstDirAndFileNameDisplay, fstFileNameShort};
    // When sorting by something other than a name, equal keys are ordered by the full real name:
    // an existing column of that kind is reused, otherwise an extra cell at n+3 is filled.
    if (o.SortField != fstNone && std::find(std::begin(nameKinds), std::end(nameKinds), o.SortField) == std::end(nameKinds)) {
        for (int i = 0; i < n; ++i) {
            if (o.Fields[size_t(i)] == fstDirAndFileNameReal) {
                m_sortCol2 = 2 + i;
                break;
            }
        }
        if (m_sortCol2 < 0) {
            m_hasExtraFileNameCol = true;
            m_sortCol2 = n + 3;
        }
    }
}

void TListingPipeline::sortAndNumber()
{
    const TListingOptions &o = *m_opt;
    std::vector<int> keys;
    std::vector<TContentType> types;
    // Grouping sorts first by folder path, then by marker, so each folder's row stays next to, and
    // ahead of, the rows of its files.
    if (grouping()) {
        keys = {m_colPath, m_colIsDir};
        types = {ctString, ctString};
    }
    if (o.SortField != fstNone) {
        keys.push_back(m_realSortCol);
        types.push_back(m_sortColContentType);
        if (m_sortCol2 != -1) {
            keys.push_back(m_sortCol2);
            types.push_back(ctString);
        }
    }
    if (!keys.empty())
        m_files.Sort(keys, types, o.SortAsc, noFirst);
    // Stable, so folder records that compare equal keep the order in which the scan listed them.
    if (isFullPath())
        std::stable_sort(m_folderInfosDirList->begin(), m_folderInfosDirList->end(),
                         [](const TFolderInfo *a, const TFolderInfo *b) { return CompareFolderInfo(a, b) < 0; });
    if (isTree()) {
        // The tree is read from the finder's root; m_actFolder starts at the first folder after
        // the root.
        TFolderInfo *root = m_searchThread->FindFile()->Root();
        root->Childs.Sort();
        m_actFolder = root->GetNext();
    }

    // Set one past the highest icon or counter column found, e.g. fields name, counter, size give
    // 2.
    m_exportAssi.DefaultFillWidthCol = 0;
    int counterCol = -1, counterZerosCol = -1;
    for (size_t i = 0; i < o.Fields.size(); ++i) {
        const TFileSelType kind = o.Fields[i];
        if (kind == fstFileIcon || kind == fstCounter || kind == fstCounterZeros)
            m_exportAssi.DefaultFillWidthCol = std::max(m_exportAssi.DefaultFillWidthCol, int(i) + 1);
        if (kind == fstCounter && counterCol < 0)
            counterCol = m_colFirstUserCol + int(i);
        if (kind == fstCounterZeros && counterZerosCol < 0)
            counterZerosCol = m_colFirstUserCol + int(i);
        // The scan stops once both counter kinds have been located.
        if (counterCol >= 0 && counterZerosCol >= 0)
            break;
    }
    // With no counter column, numbering is skipped entirely.
    if (counterCol < 0 && counterZerosCol < 0)
        return;
    // A row without a marker (no grouping) or with the file marker is a file row; folder rows get
    // no number.
    const auto isFileRow = [this](int y) {
        const QString kind = m_files.GetCell(m_colIsDir, y);
        return kind.isEmpty() || kind == m_isFileMarker;
    };
    // Digit count of the file total sets the zero padding: 250 files give 3 digits, so the seventh
    // file shows "007".
    int digits = 0;
    if (counterZerosCol >= 0) {
        int64_t total = 0;
        for (int y = 0; y < m_files.Count(); ++y)
            total += isFileRow(y) ? 1 : 0;
        digits = int(QString::number(total).size());
    }
    int64_t number = 0;
    // Numbers are assigned after sorting, so they follow the final row order.
    for (int y = 0; y < m_files.Count(); ++y) {
        if (!isFileRow(y))
            continue;
        ++number;
        const QString text = QString::number(number);
        if (counterCol >= 0)
            m_files.SetCell(counterCol, y, text);
        if (counterZerosCol >= 0)
            m_files.SetCell(counterZerosCol, y, text.rightJustified(digits, u'0'));
    }
}

// Runs on the timer while the scan thread updates the atomic counters it reads.
void TListingPipeline::updateProgressCaptions()
{
    // The count and the hint appear once the scan has found its first file.
    if (!m_progressShown.load())
        return;
    // The ",0" format groups thousands in the count.
    m_progressDlg.MainCaption(FormatFloat(QStringLiteral(",0"), double(m_filesFoundProgress.load()))
                              + QStringLiteral(" Dateien gefunden"));
    m_progressDlg.OpCaption(QStringLiteral("Je nach Ordnergröße kann die Suche viele Minuten dauern."));
}

// ---------------------------------------------------------------- thread life

void TListingPipeline::TerminateSearchThread()
{
    if (!m_searchThread)
        return;
    // Terminate then WaitFor: no handler may still run when the tree and records below are
    // dropped.
    m_searchThread->Terminate();
    m_searchThread->WaitFor();
    // The records of the last run point into its tree.
    m_actFolder = nullptr;
    // The containers are emptied, not freed, so they remain usable; only their pointers into the
    // old tree are dropped.
    if (m_folderInfos)
        m_folderInfos->clear();
    if (m_folderInfosDirList)
        m_folderInfosDirList->clear();
    // Destroying the thread also frees the finder and the folder tree the cleared records pointed
    // into.
    m_searchThread.reset();
}

void TListingPipeline::ProgressDlgCancel(TScanProgress *)
{
    // The flag is read in ExportAssiFirstRecord after Show returns, telling it the thread is
    // already gone.
    m_abortScan = true;
    TerminateSearchThread();
}

// A thread of an earlier, cancelled run can report its end late; only the current thread's end
// closes the window.
void TListingPipeline::EvSearchThreadTerminate(TThread *Sender)
{
    // A notice of an earlier run's thread arrives late: not this scan's end.
    if (!m_searchThread || Sender != m_searchThread.get())
        return;
    // Closing the window makes the blocking Show in ExportAssiFirstRecord return.
    m_progressDlg.Close();
}
