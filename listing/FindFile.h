// The folder walk: locations with depths, filters on every entry, a tree of
// folder records with own and cumulative counts, and its worker thread.
#pragma once

#include "foundation/TavList.h"
#include "foundation/TavUtilConvert.h"
#include "platform/os/DirEntries.h"
#include "platform/os/Thread.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TFindFile;
class TFolderInfo;
class TEvent;

// Which folders become found entries.
enum TListFolders { lfNone, lfAll, lfSearched };

// Which file time the date bounds test.
enum TFileDateType { ftUnknown, ftCreated, ftModified, ftLastAccess };

// Raised when a location that does not exist is set.
CATALOX_EXCEPTION(EFindFileError, Exception)

// ---------------------------------------------------------------- locations

class TLocation : public TTavPersistent {
public:
    TLocation() = default;
    TLocation(const QString &dir, int depth) : Dir(dir), Depth(depth) {}
    void Assign(const TPersistent &source) override;

    QString Dir;
    int Depth = 0;   // subfolder levels below Dir; -1 all, 0 the folder alone
};

class TLocations : public TTavObjectList<TLocation> {
public:
    TLocations() : TTavObjectList<TLocation>(true) {}
    int Add(const QString &dir);
    int Add(const QString &dir, int depth);
    using TTavObjectList<TLocation>::Add;

    int DefaultDepth = 0;
};

// ---------------------------------------------------------------- folder tree

// The child nodes of a folder in the order met; owns them.
class TFolderInfoList {
public:
    TFolderInfoList();
    ~TFolderInfoList();
    TFolderInfoList(const TFolderInfoList &) = delete;
    TFolderInfoList &operator=(const TFolderInfoList &) = delete;

    int Count() const { return int(m_items.size()); }
    TFolderInfo *Items(int index) const;
    TFolderInfo *operator[](int index) const { return Items(index); }
    TFolderInfo *First() const { return m_items.empty() ? nullptr : m_items.front().get(); }
    TFolderInfo *Last() const { return m_items.empty() ? nullptr : m_items.back().get(); }
    int IndexOf(const TFolderInfo *item) const;

    // Takes ownership; returns the new index.
    int Add(TFolderInfo *item);
    int Add(std::unique_ptr<TFolderInfo> item);
    // Destroys the item with its subtree.
    void Delete(int index);
    int Remove(TFolderInfo *item);
    // Destroys every item whose Visible is false (with its subtree) and does
    // the same in the children that stay; returns the number removed here.
    int RemoveHidden();
    void Clear();
    // By Dir in natural file-name order, every level below as well.
    void Sort();

private:
    void renumber(size_t from);
    std::vector<std::unique_ptr<TFolderInfo>> m_items;
};

class TFolderInfo : public TObject {
public:
    TFolderInfo() = default;
    ~TFolderInfo() override;

    TFolderInfo *GetNext() const;          // pre-order successor, nil at the end
    TFolderInfo *GetNextSibling() const;   // nil when last or without parent
    bool IsFirstChild() const;

    int64_t Files = 0;             // own files that passed the filters
    int64_t Size = 0;              // their sizes
    QString Dir;                   // display name, set by the owner
    QString DirFull;               // full path ending with "/"
    int Depth = 0;                 // level below the location folder
    TFolderInfo *Parent = nullptr;
    TFolderInfoList Childs;
    int64_t SizeWithSubDirs = 0;
    int64_t FilesWithSubDirs = 0;
    bool Visible = true;           // false: walked only to count
    // Whether the folder's own entries were all read: 0 when they were, else
    // the errno that stopped it (EACCES, EIO, ENOENT when the folder went
    // during the walk, ECANCELED when the walk was cancelled in it). A folder
    // with an error keeps what was read and counts like any other.
    int ReadError = 0;
    bool ReadWhole() const { return ReadError == 0; }

private:
    friend class TFolderInfoList;
    int m_index = -1;              // position in the parent's list
};

// ---------------------------------------------------------------- the walk

// The walk's state copied for another thread (the progress window's timer):
// plain values, never pointers into the folder tree.
struct TFindFileProgress {
    int LocationIndex = 0;      // the location being walked
    int ActDeep = 0;            // level of the current folder below its location
    QString ActFolder;          // full path of the folder being listed, as the events name it
    int64_t Folders = 0;        // folders entered so far
    int64_t FilesFound = 0;     // entries that passed the filters (counted-only ones too)
    int64_t SizeFound = 0;      // their bytes
    int64_t FoldersUnread = 0;  // folders not read whole (see TFolderInfo::ReadError)
};

using TFoundEvent = std::function<void(TFindFile *Sender, const QString &Folder, TSearchRec &FileInfo, int64_t FileSize)>;
using TNewFolderEvent = std::function<void(TFindFile *Sender, const QString &Folder, bool &IgnoreFolder)>;
using TNewFolderUpEvent = std::function<void(TFindFile *Sender, const QString &Folder, bool FolderIsIgnored)>;
using TFolderEvent = std::function<void(TFindFile *Sender, const QString &Folder)>;
using TBoolVarEvent = std::function<void(TFindFile *Sender, bool &DoIt)>;

class TFindFile : public QObject {
    Q_OBJECT
public:
    explicit TFindFile(QObject *Owner = nullptr);
    ~TFindFile() override;

    // Walks every location; returns when done or aborted. An exception of a
    // handler leaves Execute.
    void Execute();
    // Any thread: the walk stops at the next entry (without an OnQueryAbort handler).
    void Abort() { m_aborted.store(true); }
    bool QueryAbort();
    void ClearIgnore();

    // The tree and the current node belong to the thread that runs Execute
    // (its handlers) until Execute has returned; other threads use Progress().
    TFolderInfo *Root() const { return m_root.get(); }
    TFolderInfo *ActFolder() const { return m_actFolder; }
    int LocationIndex() const { return m_locationIndex.load(std::memory_order_relaxed); }
    int ActDeep() const { return m_actDeep.load(std::memory_order_relaxed); }
    // Any thread, any time.
    TFindFileProgress Progress() const;

    TStringList &Files() { return m_files; }
    void SetFiles(const TStringList &value) { m_files.Assign(value); }
    TStrings &IgnoreFile() { return m_ignoreFile; }
    void SetIgnoreFile(const TStrings &value) { m_ignoreFile.Assign(value); }
    TStrings &IgnoreFolder() { return m_ignoreFolder; }
    void SetIgnoreFolder(const TStrings &value) { m_ignoreFolder.Assign(value); }
    TStrings &IgnoreFolderPath() { return m_ignoreFolderPath; }
    void SetIgnoreFolderPath(const TStrings &value) { m_ignoreFolderPath.Assign(value); }
    TStrings &IgnoreFilePath() { return m_ignoreFilePath; }
    void SetIgnoreFilePath(const TStrings &value) { m_ignoreFilePath.Assign(value); }
    TLocations &Locations() { return m_locations; }
    void SetLocations(const TLocations &value);

    QString Location() const { return m_location; }
    // Raises EFindFileError for a folder that does not exist; "" is accepted.
    void SetLocation(const QString &value);

    bool SubDirs() const { return FolderDepth == -1; }
    void SetSubDirs(bool value) { FolderDepth = value ? -1 : 0; }

    bool FillFiles = false;
    TBoolean3 AttrArchive = blUnknown;
    TBoolean3 AttrHidden = blUnknown;
    TBoolean3 AttrReadOnly = blUnknown;
    TBoolean3 AttrSystem = blUnknown;
    TBoolean3 AttrCompressed = blUnknown;
    TBoolean3 AttrEncrypted = blUnknown;
    TBoolean3 AttrTemporary = blUnknown;
    TBoolean3 AttrOffline = blUnknown;
    TBoolean3 AttrReparsePoint = blUnknown;
    TBoolean3 AttrSparseFile = blUnknown;
    int64_t FileSizeMin = 0;
    int64_t FileSizeMax = 0;
    bool FileSizeMinUse = false;
    bool FileSizeMaxUse = false;
    TDateTime FileDateMin = 0;
    TDateTime FileDateMax = 0;
    bool FileDateMinUse = false;
    bool FileDateMaxUse = false;
    TFileDateType FileDateType = ftUnknown;
    QString FileMask;
    QString FileMaskExclude;
    bool IgnoreRecycler = true;
    TListFolders ListFolders = lfNone;
    bool ListFolderFirst = false;
    bool CountSizeFilesInAllSubdirs = false;
    int FolderDepth = 0;
    bool NewFolderAtLocation = false;
    bool NewFolderAtIgnore = false;

    TFoundEvent OnFound;
    TNewFolderEvent OnNewFolder;
    TNewFolderUpEvent OnNewFolderUp;
    TFolderEvent OnFilesListed;
    TBoolVarEvent OnQueryAbort;

    QPointer<QObject> TagObj;   // cleared when that object goes

private:
    struct Level;
    void doSearch(const QString &path, int depth);
    // Returns false when the folder was ignored (its node must go again).
    bool searchIn(const QString &path, TFolderInfo *node, const QByteArray &rawName);
    bool openLevel(Level &level);
    bool ensureOpen(size_t index);
    void holdHandle();
    void listFiles(Level &level);
    void collectFolders(Level &level);
    void searchFolder(Level &level);
    bool passesFilters(const TSearchRec &rec) const;
    bool enterable(const Level &level, const TSearchRec &rec) const;
    bool isIgnoredFolder(const QString &path, const QString &name) const;
    void setReadError(TFolderInfo *node, int error);

    std::unique_ptr<TFolderInfo> m_root;
    TFolderInfo *m_actFolder = nullptr;
    TStringList m_files;
    TStringList m_ignoreFile;
    TStringList m_ignoreFolder;
    TStringList m_ignoreFolderPath;
    TStringList m_ignoreFilePath;
    TLocations m_locations;
    QString m_location;
    std::atomic<int> m_locationIndex{0};
    int m_locationDepth = 0;
    std::atomic<int> m_actDeep{0};
    std::atomic<bool> m_aborted{false};
    bool m_hiddenNodes = false;   // some node below Root is not Visible
    int m_attrSet = 0;
    TStringList m_masks;
    TStringList m_excludeMasks;
    bool m_masksMatchAll = false;
    std::vector<Level *> m_levels;   // the folders on the way down, location first
    int m_openHandles = 0;           // descriptors the levels hold

    // What Progress() copies.
    mutable std::mutex m_progressMutex;
    QString m_progressFolder;
    std::atomic<int64_t> m_progressFolders{0};
    std::atomic<int64_t> m_progressFiles{0};
    std::atomic<int64_t> m_progressSize{0};
    std::atomic<int64_t> m_progressUnread{0};
};

// ---------------------------------------------------------------- worker thread

// Runs one walk. The walk waits for the event WaitForEventName (when given)
// before the first folder; Terminate ends that wait at once and stops the walk
// at the next entry. An exception of a handler ends the walk: it is kept in
// FatalException and Failed() reads true once the thread has ended, so a host
// never takes a half walk for a complete one. Final: the thread may start at
// the end of the constructor only because nothing derives from it.
class TSearchThread final : public TThread {
public:
    explicit TSearchThread(bool createSuspended = true);
    ~TSearchThread() override;

    TFindFile *FindFile() const { return m_findFile.get(); }
    // Meaningful once the thread has ended (WaitFor or Finished()).
    bool Failed() const { return bool(FatalException()); }

    QString WaitForEventName;

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    std::unique_ptr<TFindFile> m_findFile;
    std::mutex m_gateMutex;
    TEvent *m_gate = nullptr;
};
