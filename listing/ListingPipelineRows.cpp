// The scan handlers: rows of the listing table and folder records. They run
// on the scan thread, read only the options and write only the run state.
#include "ListingPipeline.h"

#include "foundation/TavUtilPaths.h"

bool TListingPipeline::ShowEmptyDirs() const
{
    // The check box does not apply to the tree, which shows every folder.
    return isTree() || m_opt->ShowEmptyDirs;
}

QString TListingPipeline::folderKey(const QString &Folder) const
{
    // The root folder already ends with its "/".
    return Folder.endsWith(PathDelim) ? Folder : Folder + PathDelim;
}

void TListingPipeline::xFindFileNewFolder(TFindFile *Sender, const QString &Folder, bool &IgnoreFolder)
{
    TFolderInfo *act = Sender->ActFolder();
    if (!act || !act->Visible || !grouping())
        return;
    if (m_foldersListed.contains(Folder)) {
        // Reached again through overlapping listed folders.
        IgnoreFolder = true;
        return;
    }
    m_foldersListed.insert(Folder);
    ++m_row;
    ++m_dirCountAll;
    m_files.SetCell(m_colPath, int(m_row), Folder);
    m_files.SetCell(m_colIsDir, int(m_row), m_isDirMarker);
}

void TListingPipeline::xFindFileFound(TFindFile *Sender, const QString &Folder, TSearchRec &FileInfo,
                                      int64_t FileSize)
{
    m_progressShown = true;
    if (!isList())
        return;
    const TListingOptions &o = *m_opt;
    const int n = int(o.Fields.size());
    // The row is put together here and stored in one go.
    std::vector<QString> &cells = m_rowCells;
    cells.assign(size_t(n + m_colFirstUserCol + 2), QString());
    int y;
    try {
        m_colValues.SetFile(Folder, FileInfo, FileSize);
        ++m_filesFoundProgress;
        y = int(++m_row);
        if (grouping()) {
            cells[size_t(m_colPath)] = Folder;
            cells[size_t(m_colIsDir)] = m_isFileMarker;
        }
    } catch (...) {
        return;
    }
    QString sortValue, displayText;
    // A column that fails leaves its own cell and sort value empty; the
    // other columns of the row are still filled.
    for (int i = 0; i < n; ++i) {
        try {
            m_colValues.PrintCol(o.Fields[size_t(i)], sortValue, displayText);
            if (m_colFirstUserCol + i == m_userSortCol && !sortValue.isEmpty()) {
                m_realSortCol = n + m_colFirstUserCol;
                cells[size_t(m_realSortCol)] = sortValue;
            }
            cells[size_t(m_colFirstUserCol + i)] = displayText;
        } catch (...) {
        }
    }
    try {
        if (m_hasExtraSortCol) {
            m_realSortCol = n + m_colFirstUserCol;
            m_colValues.PrintCol(o.SortField, sortValue, displayText);
            cells[size_t(m_realSortCol)] = sortValue.isEmpty() ? displayText : sortValue;
        }
    } catch (...) {
    }
    try {
        if (m_hasExtraFileNameCol) {
            m_colValues.PrintCol(m_sortCol2FileSelType, sortValue, displayText);
            cells[size_t(m_sortCol2)] = displayText;
        }
    } catch (...) {
    }
    m_colValues.EndFile();
    try {
        m_files.SetRow(y, cells);
    } catch (...) {
    }
}

void TListingPipeline::xFindFileFilesListed(TFindFile *Sender, const QString &Folder)
{
    TFolderInfo *act = Sender->ActFolder();
    if (!act || !act->Visible)
        return;
    if (isList()) {
        m_folderInfos->insert(folderKey(Folder), act);
        if (act->Files > 0)
            m_foldersToList.IncSubDirsListed(Folder);
        return;
    }
    ++m_filesFoundProgress;
    if (!ShowEmptyDirs() && act->Files == 0)
        return;
    QString name = Folder;
    if (isTree() && act->Depth > 0)
        name = ExtractLastDir(Folder, PathDelim, 1);
    act->Dir = name;
    act->DirFull = Folder;
    if (isFullPath())
        m_folderInfosDirList->push_back(act);
}

void TListingPipeline::xFindFileNewFolderUp(TFindFile *, const QString &, bool)
{
}
