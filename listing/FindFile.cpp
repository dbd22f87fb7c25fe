/*
 * Walks each location depth-first and builds a tree of TFolderInfo nodes under a synthetic root,
 * one node per folder entered, summing own and cumulative file counts and sizes. Each folder being
 * walked has a Level on the stack of searchIn, and m_levels points at these Levels. A Level holds
 * that folder's descriptor, so each subfolder is opened relative to its parent. Past a cap,
 * shallow descriptors are closed and later reopened by name, with a device/inode check. Entries
 * pass the size, date, attribute, ignore and mask filters and are reported through the On*
 * handlers, while relaxed atomics and a mutex-guarded path feed Progress() on other threads.
 * TSearchThread runs one Execute on its worker thread, optionally after waiting for a named event,
 * and maps termination to the walk's abort query.
 */
#include "FindFile.h"

#include "foundation/TavUtilCompare.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/TavUtilText.h"
#include "platform/rtl/FileNames.h"
#include "platform/os/SyncObjs.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <dirent.h>

// ---------------------------------------------------------------- locations

void TLocation::Assign(const TPersistent &source)
{
    // Only Dir and Depth are copied from another TLocation; any other source goes to the base
    // class.
    if (const auto *loc = dynamic_cast<const TLocation *>(&source)) {
        Dir = loc->Dir;
        Depth = loc->Depth;
        return;
    }
    TTavPersistent::Assign(source);
}

int TLocations::Add(const QString &dir)
{
    // Uses the list's DefaultDepth as it is at the time of the call.
    return Add(dir, DefaultDepth);
}

int TLocations::Add(const QString &dir, int depth)
{
    return TTavObjectList<TLocation>::Add(new TLocation(dir, depth));
}

// ---------------------------------------------------------------- folder tree

TFolderInfoList::TFolderInfoList() = default;
TFolderInfoList::~TFolderInfoList() = default;

TFolderInfo *TFolderInfoList::Items(int index) const
{
    // Any index outside 0..Count()-1 throws, including for an empty list.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    return m_items[size_t(index)].get();
}

int TFolderInfoList::IndexOf(const TFolderInfo *item) const
{
    // The node's cached m_index is used only while it still points back at this same node;
    // otherwise a linear search finds it, and a null or foreign node gives -1.
    if (item && item->m_index >= 0 && item->m_index < Count() && m_items[size_t(item->m_index)].get() == item)
        return item->m_index;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

int TFolderInfoList::Add(TFolderInfo *item)
{
    return Add(std::unique_ptr<TFolderInfo>(item));
}

int TFolderInfoList::Add(std::unique_ptr<TFolderInfo> item)
{
    // Count() before the push is exactly the slot the item lands in.
    item->m_index = Count();
    m_items.push_back(std::move(item));
    return Count() - 1;
}

void TFolderInfoList::Delete(int index)
{
    // Throws for a bad index before erase could touch the vector.
    Items(index);   // range check
    m_items.erase(m_items.begin() + index);
    // Only the items behind the erased one shift: deleting index 2 of 5 renumbers the old 3 and 4
    // to 2 and 3.
    renumber(size_t(index));
}

int TFolderInfoList::Remove(TFolderInfo *item)
{
    const int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
    return i;
}

int TFolderInfoList::RemoveHidden()
{
    const size_t before = m_items.size();
    // Destroying the unique_ptr frees the hidden node's whole subtree, so only the surviving nodes
    // are recursed into. The count returned covers this level only.
    std::erase_if(m_items, [](const std::unique_ptr<TFolderInfo> &n) { return !n->Visible; });
    renumber(0);
    for (auto &n : m_items)
        n->Childs.RemoveHidden();
    return int(before - m_items.size());
}

void TFolderInfoList::Clear()
{
    // Children first, so a deep tree is not freed by deep recursion of destructors alone.
    for (auto &n : m_items)
        n->Childs.Clear();
    m_items.clear();
}

void TFolderInfoList::Sort()
{
    // Compares Dir, not DirFull; stable_sort keeps nodes with equal names in the order met.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const std::unique_ptr<TFolderInfo> &a, const std::unique_ptr<TFolderInfo> &b) {
                         return CompareFileName(a->Dir, b->Dir) < 0;
                     });
    renumber(0);
    for (auto &n : m_items)
        n->Childs.Sort();
}

void TFolderInfoList::renumber(size_t from)
{
    for (size_t i = from; i < m_items.size(); ++i)
        m_items[i]->m_index = int(i);
}

TFolderInfo::~TFolderInfo() = default;

TFolderInfo *TFolderInfo::GetNextSibling() const
{
    if (!Parent)
        return nullptr;
    // Goes through IndexOf, so a fresh m_index makes this one lookup.
    const int i = Parent->Childs.IndexOf(this);
    if (i < 0 || i + 1 >= Parent->Childs.Count())
        return nullptr;
    return Parent->Childs[i + 1];
}

TFolderInfo *TFolderInfo::GetNext() const
{
    // Pre-order successor. For root→A(A1),B: A gives A1, then A1 has no sibling, so the climb
    // yields A's sibling B, and B gives null.
    if (Childs.Count() > 0)
        return Childs.First();
    for (const TFolderInfo *n = this; n; n = n->Parent) {
        if (TFolderInfo *s = n->GetNextSibling())
            return s;
    }
    return nullptr;
}

bool TFolderInfo::IsFirstChild() const
{
    return Parent && Parent->Childs.Count() > 0 && Parent->Childs.First() == this;
}

// ---------------------------------------------------------------- the walk

namespace {

constexpr QChar kDelim = u'/';

// The folder as events name it: no trailing "/", except the root itself.
QString folderOf(const QString &path)
{
    // "/a/b/" becomes "/a/b"; "/" stays "/".
    if (path.size() > 1 && path.endsWith(kDelim))
        return path.left(path.size() - 1);
    return path;
}

QString lastComponent(const QString &folder)
{
    const qsizetype i = folder.lastIndexOf(kDelim);
    // "/a/b" gives "b"; a string without "/" is returned whole.
    return i < 0 ? folder : folder.mid(i + 1);
}

QString expandFolder(const QString &dir)
{
    // An empty dir means the current folder; relative paths are resolved against the working
    // directory, and cleanPath drops "." and ".." parts and any trailing "/".
    const QString d = dir.isEmpty() ? QStringLiteral(".") : dir;
    return QDir::cleanPath(QDir::current().absoluteFilePath(d));
}

bool isMatchAllMask(const QString &m)
{
    return m == u"*" || m == u"*.*";
}

// Every level of the way down holds its folder's descriptor, so each open is
// one lookup relative to its parent; beyond this many the shallowest are
// closed and reopened from their parent (by name, never by a long path) when
// the walk comes back to them.
constexpr int kMaxHeldHandles = 64;

} // namespace

// Lives on searchIn's stack for exactly as long as its folder is being walked; m_levels holds its
// address meanwhile.
struct TFindFile::Level {
    QString path;           // ends with "/"
    QString folder;         // as the events name it
    QByteArray rawName;     // the name in its parent (empty for a location)
    TFolderInfo *node = nullptr;
    TFolderHandle handle;
    dev_t dev = 0;          // the folder's identity, to reopen the same one
    ino_t ino = 0;
    bool opened = false;    // opened once (its identity is known)
    TFolderNames names;
    std::vector<TSearchRec> folders;   // subfolder entries with their status, in name order
};

TFindFile::TFindFile(QObject *Owner) : QObject(Owner), m_root(std::make_unique<TFolderInfo>())
{
    m_root->DirFull = QStringLiteral("ROOT");
}

TFindFile::~TFindFile()
{
    // Clears the children through Clear before m_root itself is destroyed.
    if (m_root)
        m_root->Childs.Clear();
}

void TFindFile::SetLocations(const TLocations &value)
{
    // Each location is a fresh copy made through Assign, so later changes to value do not reach
    // this walk.
    m_locations.Clear();
    for (int i = 0; i < value.Count(); ++i) {
        auto *loc = new TLocation();
        loc->Assign(*value.Items(i));
        m_locations.Add(loc);
    }
    m_locations.DefaultDepth = value.DefaultDepth;
}

void TFindFile::SetLocation(const QString &value)
{
    if (!value.isEmpty()) {
        // Only a non-empty value is checked; the stored value is the unexpanded text, which
        // Execute expands again.
        const QString full = expandFolder(value);
        if (!DirectoryExists(full))
            throw EFindFileError(full + QStringLiteral("\n\rdirectory does not exists"));
    }
    m_location = RemoveTrailingBackslash(value);
}

bool TFindFile::QueryAbort()
{
    // With a handler set, its answer alone decides and m_aborted is not consulted.
    if (OnQueryAbort) {
        bool doIt = false;
        OnQueryAbort(this, doIt);
        return doIt;
    }
    return m_aborted;
}

void TFindFile::ClearIgnore()
{
    m_ignoreFile.Clear();
    m_ignoreFolder.Clear();
    m_ignoreFolderPath.Clear();
    m_ignoreFilePath.Clear();
}

TFindFileProgress TFindFile::Progress() const
{
    // Each counter is loaded separately, so one snapshot may mix values from slightly different
    // moments; only the folder string is read under the mutex.
    TFindFileProgress p;
    p.LocationIndex = m_locationIndex.load(std::memory_order_relaxed);
    p.ActDeep = m_actDeep.load(std::memory_order_relaxed);
    p.Folders = m_progressFolders.load(std::memory_order_relaxed);
    p.FilesFound = m_progressFiles.load(std::memory_order_relaxed);
    p.SizeFound = m_progressSize.load(std::memory_order_relaxed);
    p.FoldersUnread = m_progressUnread.load(std::memory_order_relaxed);
    std::lock_guard lock(m_progressMutex);
    p.ActFolder = m_progressFolder;
    return p;
}

void TFindFile::Execute()
{
    m_actDeep = 0;
    m_files.Clear();

    // Hidden and system entries are always in the set; directories are in it only for lfSearched.
    // listFiles leaves out whatever is missing here.
    m_attrSet = faReadOnly | faHidden | faSysFile | faArchive;
    if (ListFolders == lfSearched)
        m_attrSet |= faDirectory;

    // Ensuring a trailing "/" makes the prefix test match whole components: "/a/b/" does not match
    // "/a/bc/".
    for (int i = 0; i < m_ignoreFolderPath.Count(); ++i)
        m_ignoreFolderPath.SetStrings(i, MustEndsWith(kDelim, m_ignoreFolderPath[i]));

    // Masks are split at ';'; none at all means every name matches.
    SL_LoadStr(&m_masks, FileMask, u';');
    if (m_masks.Count() == 0)
        m_masks.Add(QStringLiteral("*.*"));
    m_masksMatchAll = false;
    // One match-all mask lets passesFilters skip mask matching entirely.
    for (int i = 0; i < m_masks.Count(); ++i)
        m_masksMatchAll = m_masksMatchAll || isMatchAllMask(m_masks[i]);
    SL_LoadStr(&m_excludeMasks, FileMaskExclude, u';');
    // Walks backwards so Delete does not shift entries not yet visited; an exclude mask that
    // matches everything is dropped and so excludes nothing.
    for (int i = m_excludeMasks.Count() - 1; i >= 0; --i)
        if (isMatchAllMask(m_excludeMasks[i]))
            m_excludeMasks.Delete(i);

    std::vector<TLocation> walk;
    // A non-empty Locations list takes precedence over Location and FolderDepth.
    if (m_locations.Count() > 0) {
        for (int i = 0; i < m_locations.Count(); ++i)
            walk.emplace_back(m_locations.Items(i)->Dir, m_locations.Items(i)->Depth);
    } else {
        walk.emplace_back(m_location, FolderDepth);
    }

    // The tree is rebuilt by every run, its totals with it.
    m_root->Childs.Clear();
    m_root->Files = m_root->Size = m_root->FilesWithSubDirs = m_root->SizeWithSubDirs = 0;
    m_actFolder = nullptr;
    m_hiddenNodes = false;
    m_levels.clear();
    m_openHandles = 0;
    m_progressFolders = 0;
    m_progressFiles = 0;
    m_progressSize = 0;
    m_progressUnread = 0;

    for (size_t i = 0; i < walk.size(); ++i) {
        m_locationIndex = int(i);
        // m_aborted is cleared per location, so an Abort without a handler ends only the location
        // being walked.
        const QString path = MustEndsWith(kDelim, expandFolder(walk[i].Dir));
        m_aborted = false;
        doSearch(path, walk[i].Depth);
    }

    // One pass removes every node walked only for counting; a removed node
    // takes its subtree with it, so nothing is freed twice.
    if (m_hiddenNodes) {
        // m_actFolder would point into a freed node after RemoveHidden, so it is reset first.
        if (m_actFolder && !m_actFolder->Visible)
            m_actFolder = nullptr;
        m_root->Childs.RemoveHidden();
    }
    m_hiddenNodes = false;
}

void TFindFile::doSearch(const QString &path, int depth)
{
    // listFiles and searchFolder read this limit for the whole location.
    m_locationDepth = depth;
    auto *node = new TFolderInfo();
    node->Parent = m_root.get();
    node->DirFull = path;
    node->Depth = 0;
    m_root->Childs.Add(node);
    m_actDeep = 0;
    // An empty raw name is right here because level 0 is opened by its full path.
    if (!searchIn(path, node, QByteArray())) {
        // An ignored location leaves no node behind.
        m_actFolder = m_root.get();
        // searchIn left m_actFolder at the node, which Remove destroys.
        m_root->Childs.Remove(node);
    }
}

bool TFindFile::isIgnoredFolder(const QString &path, const QString &name) const
{
    for (int i = 0; i < m_ignoreFolderPath.Count(); ++i)
        // Path identity is exact; a blank entry names no folder.
        if (!m_ignoreFolderPath[i].isEmpty() && path.startsWith(m_ignoreFolderPath[i]))
            return true;
    if (!name.isEmpty() && m_ignoreFolder.IndexOf(name) >= 0)
        return true;
    if (IgnoreRecycler && IsRecycleBinName(name))
        return true;
    return false;
}

void TFindFile::setReadError(TFolderInfo *node, int error)
{
    // The first non-zero error sticks, and FoldersUnread grows at most once per folder.
    if (node->ReadError != 0 || error == 0)
        return;
    node->ReadError = error;
    m_progressUnread.fetch_add(1, std::memory_order_relaxed);
}

void TFindFile::holdHandle()
{
    ++m_openHandles;
    // Close the shallowest levels but the location's; the deepest is in use.
    for (size_t i = 1; m_openHandles > kMaxHeldHandles && i + 1 < m_levels.size(); ++i) {
        if (m_levels[i]->handle.IsOpen()) {
            m_levels[i]->handle.Close();
            --m_openHandles;
        }
    }
}

bool TFindFile::ensureOpen(size_t index)
{
    if (m_levels[index]->handle.IsOpen())
        return true;
    // Finds the nearest open ancestor. With levels 1..4 closed and 0 open, from ends at 1 and
    // levels 1, 2, 3 and 4 are reopened in turn.
    size_t from = index;
    while (from > 0 && !m_levels[from - 1]->handle.IsOpen())
        --from;
    if (from == 0)
        return false;   // the location itself could not be opened
    // Down from the nearest open ancestor, each step relative to the one above.
    for (size_t i = from; i <= index; ++i) {
        Level &l = *m_levels[i];
        if (!l.handle.OpenChild(m_levels[i - 1]->handle, l.rawName))
            return false;
        // Compared with the identity recorded at the first open, so a folder renamed or replaced
        // meanwhile is not read in its place.
        if (l.handle.Device() != l.dev || l.handle.Inode() != l.ino) {
            l.handle.Close();   // renamed or replaced meanwhile: not the folder walked
            return false;
        }
        holdHandle();
    }
    return true;
}

bool TFindFile::openLevel(Level &level)
{
    const size_t index = m_levels.size() - 1;
    bool ok;
    if (index == 0) {
        ok = level.handle.Open(EncodeFileName(level.path));
    } else if (!ensureOpen(index - 1)) {
        // When the parent's reopen failed on identity, the closed handle may carry no error, hence
        // ESTALE.
        setReadError(level.node, m_levels[index - 1]->handle.Error() ? m_levels[index - 1]->handle.Error() : ESTALE);
        return false;
    } else {
        ok = level.handle.OpenChild(m_levels[index - 1]->handle, level.rawName);
    }
    if (!ok) {
        setReadError(level.node, level.handle.Error());
        return false;
    }
    // Recorded for ensureOpen's reopen check and for enterable's loop test.
    level.dev = level.handle.Device();
    level.ino = level.handle.Inode();
    level.opened = true;
    holdHandle();
    return true;
}

bool TFindFile::searchIn(const QString &path, TFolderInfo *node, const QByteArray &rawName)
{
    m_actFolder = node;
    Level level;
    level.path = path;
    level.folder = folderOf(path);
    level.node = node;
    level.rawName = rawName;
    {
        std::lock_guard lock(m_progressMutex);
        m_progressFolder = level.folder;
    }

    bool ignored = isIgnoredFolder(path, lastComponent(level.folder));
    // The location's own folder (depth 0) is reported only with NewFolderAtLocation.
    const bool report = NewFolderAtLocation || m_actDeep > 0;
    // The handler gets ignored by reference and may change it, which decides the test below. With
    // NewFolderAtIgnore off, it sees only folders that are not ignored.
    if (OnNewFolder && report && (!ignored || NewFolderAtIgnore))
        OnNewFolder(this, level.folder, ignored);
    if (ignored) {
        if (NewFolderAtIgnore && OnNewFolderUp && report)
            OnNewFolderUp(this, level.folder, true);
        // The caller removes the node again.
        return false;
    }
    m_progressFolders.fetch_add(1, std::memory_order_relaxed);

    // The level stays on the way down until this folder is done, also when a
    // handler's exception leaves the walk.
    m_levels.push_back(&level);
    // Closes the descriptor and pops m_levels on every exit from searchIn, including exceptions.
    struct Pop {
        TFindFile *f;
        Level &l;
        ~Pop()
        {
            if (l.handle.IsOpen()) {
                l.handle.Close();
                --f->m_openHandles;
            }
            f->m_levels.pop_back();
        }
    } pop{this, level};

    // An abort before opening, or a failed open that left no error, marks the folder ECANCELED. An
    // open error already stored is kept.
    if (!QueryAbort() && openLevel(level)) {
        const auto cancel = [this] { return QueryAbort(); };
        if (!level.names.Read(level.handle, cancel))
            setReadError(node, level.names.Error() ? level.names.Error() : ECANCELED);
    } else if (node->ReadError == 0 && !level.opened) {
        setReadError(node, ECANCELED);
    }

    // Folders first: only the entries that may be folders are statted, the subtree is walked, and
    // then the files are listed. The recursion moved m_actFolder, so it is set back.
    if (ListFolderFirst) {
        collectFolders(level);
        searchFolder(level);
        m_actFolder = node;
    }
    // An abort with names still unlisted marks the folder as not read whole.
    if (!QueryAbort())
        listFiles(level);
    else if (level.names.Count() > 0)
        setReadError(node, ECANCELED);
    // The names are done with; only the subfolders are needed from here on.
    level.names.Clear();
    if (OnFilesListed)
        OnFilesListed(this, level.folder);
    if (!ListFolderFirst)
        searchFolder(level);

    m_actFolder = node;
    // Children have already added their totals into this node on their return. A child with 3 own
    // files and a grandchild with 2 reaches 5 and adds 5 to its parent.
    node->SizeWithSubDirs += node->Size;
    node->FilesWithSubDirs += node->Files;
    // Location nodes add into the root, so the root sums over all locations.
    if (node->Parent) {
        node->Parent->SizeWithSubDirs += node->SizeWithSubDirs;
        node->Parent->FilesWithSubDirs += node->FilesWithSubDirs;
    }
    if (OnNewFolderUp && report)
        OnNewFolderUp(this, level.folder, false);
    return true;
}

bool TFindFile::passesFilters(const TSearchRec &rec) const
{
    // Both size bounds are strict: with FileSizeMin 100, a 100-byte file fails.
    if (FileSizeMinUse && !(rec.Size > FileSizeMin))
        return false;
    if (FileSizeMaxUse && !(rec.Size < FileSizeMax))
        return false;

    if (FileDateType != ftUnknown && (FileDateMinUse || FileDateMaxUse)) {
        // Any type other than ftCreated or ftModified tests the last access time; both date bounds
        // are inclusive.
        const TFileTime &ft = FileDateType == ftCreated   ? rec.CreationTime
                              : FileDateType == ftModified ? rec.LastWriteTime
                                                           : rec.LastAccessTime;
        const TDateTime t = ft.ToLocalDateTime();
        if (FileDateMinUse && !(t >= FileDateMin))
            return false;
        if (FileDateMaxUse && !(t <= FileDateMax))
            return false;
    }

    // blUnknown accepts either state of the bit.
    const auto attrOk = [&rec](TBoolean3 want, int bit) {
        if (want == blTrue)
            return (rec.Attr & bit) != 0;
        if (want == blFalse)
            return (rec.Attr & bit) == 0;
        return true;
    };
    if (!attrOk(AttrArchive, faArchive) || !attrOk(AttrReadOnly, faReadOnly) || !attrOk(AttrHidden, faHidden)
        || !attrOk(AttrSystem, faSysFile) || !attrOk(AttrCompressed, faCompressed)
        || !attrOk(AttrEncrypted, faEncrypted) || !attrOk(AttrOffline, faOffline)
        || !attrOk(AttrTemporary, faTemporary) || !attrOk(AttrSparseFile, faSparseFile)
        || !attrOk(AttrReparsePoint, faReparsePoint))
        return false;

    if (rec.Name == u"." || rec.Name == u"..")
        return false;
    if (m_ignoreFile.Count() > 0 && m_ignoreFile.IndexOf(rec.Name) >= 0)
        return false;
    if (!m_masksMatchAll && !Matches(m_masks, rec.Name))
        return false;
    // Exclusion is tested after inclusion, so a name matching both is rejected.
    if (m_excludeMasks.Count() > 0 && Matches(m_excludeMasks, rec.Name))
        return false;
    return true;
}

void TFindFile::listFiles(Level &level)
{
    // Entries whose kind the attribute set leaves out are not enumerated at all.
    const int excluded = ~m_attrSet & (faHidden | faSysFile | faVolumeID | faDirectory);
    // Below the location's depth with counting on, files add to totals and progress but are
    // neither reported nor collected. Depth -1 never counts only.
    const bool countOnly = CountSizeFilesInAllSubdirs && m_locationDepth != -1 && m_actDeep > m_locationDepth;
    // Without folders first, this pass also finds the subfolders for the next one.
    const bool keepFolders = !ListFolderFirst;
    TFolderInfo *node = level.node;
    const size_t count = level.names.Count();
    if (count > 0 && !ensureOpen(m_levels.size() - 1)) {
        setReadError(node, ESTALE);
        return;
    }
    TSearchRec rec;
    // Each entry's status is read just before it is reported: the first entries
    // come at once and a cancel is seen after every one.
    for (size_t i = 0; i < count; ++i) {
        // An entry whose status cannot be read is passed over without setting ReadError.
        if (level.names.Stat(level.handle, i, rec)) {
            // Folders are gathered before the filters so that a folder rejected as an entry is
            // still walked.
            if (keepFolders && rec.IsDirectory())
                level.folders.push_back(rec);
            if ((rec.Attr & excluded) == 0 && passesFilters(rec)) {
                node->Size += rec.Size;
                node->Files += 1;
                m_progressFiles.fetch_add(1, std::memory_order_relaxed);
                m_progressSize.fetch_add(rec.Size, std::memory_order_relaxed);
                if (!countOnly) {
                    if (OnFound)
                        OnFound(this, level.folder, rec, rec.Size);
                    if (FillFiles)
                        m_files.Add(ConcatPath(level.folder, rec.Name));
                }
            }
        }
        if (QueryAbort()) {
            // An abort after the last entry leaves the folder counted as read whole.
            if (i + 1 < count)
                setReadError(node, ECANCELED);
            break;
        }
    }
}

void TFindFile::collectFolders(Level &level)
{
    // Only entries that may be folders need their status before the files.
    const size_t count = level.names.Count();
    if (count > 0 && !ensureOpen(m_levels.size() - 1))
        return;
    TSearchRec rec;
    for (size_t i = 0; i < count; ++i) {
        // DT_LNK may point at a folder and DT_UNKNOWN means the file system gave no type, so both
        // need a stat; every other type is skipped.
        const unsigned char type = level.names.Type(i);
        if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        if (level.names.Stat(level.handle, i, rec) && rec.IsDirectory())
            level.folders.push_back(rec);
    }
}

bool TFindFile::enterable(const Level &level, const TSearchRec &rec) const
{
    // Symlinked folders are listed but never entered.
    if (!rec.IsWalkableFolder())
        return false;
    // A folder met again on the way down (a bind mount of an ancestor) would never end.
    for (const Level *l : m_levels)
        if (l->opened && l->dev == rec.Device && l->ino == rec.Inode)
            return false;
    // Another file system starts here: kernel mirrors are not walked.
    if (rec.Device != level.dev && IsPseudoFileSystemMount(EncodeFileName(level.path) + rec.RawName))
        return false;
    return true;
}

void TFindFile::searchFolder(Level &level)
{
    const int depth = m_locationDepth;
    // With depth 1, at m_actDeep 0 subfolders are entered; at m_actDeep 1 they are entered only
    // when CountSizeFilesInAllSubdirs is set.
    const bool deeper = depth <= -1 || m_actDeep < depth || CountSizeFilesInAllSubdirs;
    // lfAll still lists the subfolder entries of a folder at the depth limit.
    if (!(deeper || ListFolders == lfAll))
        return;
    if (QueryAbort()) {
        if (!level.folders.empty())
            setReadError(level.node, ECANCELED);
        return;
    }
    const bool inRoot = HasDriveOnly(level.folder);
    // Leaves level.folders empty; the walk below keeps using this local list.
    std::vector<TSearchRec> folders = std::move(level.folders);
    for (size_t i = 0; i < folders.size(); ++i) {
        TSearchRec &rec = folders[i];
        // At a root, "$RECYCLE.BIN" in any case is skipped whatever IgnoreRecycler says.
        if (inRoot && rec.Name.compare(u"$RECYCLE.BIN", Qt::CaseInsensitive) == 0)
            continue;
        if (ListFolders == lfAll) {
            if (OnFound)
                OnFound(this, level.folder, rec, 0);
            if (FillFiles)
                m_files.Add(ConcatPath(level.folder, rec.Name));
        }
        if (deeper && enterable(level, rec)) {
            auto child = std::make_unique<TFolderInfo>();
            // Nodes past the depth limit are walked only for counting; Execute removes them at the
            // end.
            child->Visible = depth <= -1 || m_actDeep < depth;
            if (!child->Visible)
                m_hiddenNodes = true;
            // Raised before Depth is set, so the child records its own level.
            m_actDeep += 1;
            child->Parent = level.node;
            child->DirFull = level.path + rec.Name + kDelim;
            child->Depth = m_actDeep;
            TFolderInfo *c = child.get();
            level.node->Childs.Add(std::move(child));
            const bool walked = searchIn(c->DirFull, c, rec.RawName);
            m_actDeep -= 1;
            if (!walked) {
                // An ignored folder leaves no node behind.
                m_actFolder = level.node;
                // searchIn left m_actFolder at the child, which Remove destroys.
                level.node->Childs.Remove(c);
            }
        }
        if (QueryAbort()) {
            if (i + 1 < folders.size())
                setReadError(level.node, ECANCELED);
            break;
        }
    }
}

// ---------------------------------------------------------------- worker thread

TSearchThread::TSearchThread(bool createSuspended)
    : m_findFile(std::make_unique<TFindFile>())
{
    // Ties the walk's abort query to Terminated, so FindFile's own Abort has no effect inside this
    // thread.
    m_findFile->OnQueryAbort = [this](TFindFile *, bool &DoIt) { DoIt = Terminated(); };
    // Starting here relies on the class being final: no derived part is left to construct.
    if (!createSuspended)
        Start();
}

TSearchThread::~TSearchThread()
{
    // The walk uses FindFile: it must have ended before FindFile goes.
    Join();
}

void TSearchThread::TerminatedSet()
{
    // The mutex keeps Execute from clearing m_gate while Wake runs on it.
    std::lock_guard lock(m_gateMutex);
    if (m_gate)
        m_gate->Wake();
}

void TSearchThread::Execute()
{
    struct TerminateAtEnd {
        TSearchThread *t;
        // Runs on every exit, so Terminated() reads true once the walk has ended.
        ~TerminateAtEnd() { t->Terminate(); }
    } terminateAtEnd{this};

    if (!WaitForEventName.isEmpty()) {
        TEvent gate(WaitForEventName, false, false);
        {
            std::lock_guard lock(m_gateMutex);
            m_gate = &gate;
        }
        // Waits with no time limit until the event is signalled or TerminatedSet wakes it.
        gate.WaitFor(-1, &TerminatedFlag());
        std::lock_guard lock(m_gateMutex);
        m_gate = nullptr;
    }
    if (Terminated())
        return;   // cancelled before the window was up
    m_findFile->Execute();
}
