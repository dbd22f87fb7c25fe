// Folder entries over openat/readdir/statx, with the attribute bits, times and
// raw name bytes the scan works with.
#pragma once

#include "platform/rtl/DateUtils.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Attribute bits of a directory entry (the values the program stores and tests).
constexpr int faReadOnly = 0x00000001;
constexpr int faHidden = 0x00000002;
constexpr int faSysFile = 0x00000004;
constexpr int faVolumeID = 0x00000008;
constexpr int faDirectory = 0x00000010;
constexpr int faArchive = 0x00000020;
constexpr int faNormal = 0x00000080;
constexpr int faTemporary = 0x00000100;
constexpr int faSparseFile = 0x00000200;
constexpr int faReparsePoint = 0x00000400;
constexpr int faCompressed = 0x00000800;
constexpr int faOffline = 0x00001000;
constexpr int faEncrypted = 0x00004000;
constexpr int faAnyFile = 0x000001FF;

// An instant in UTC as the file system keeps it.
struct TFileTime {
    int64_t Sec = 0;
    uint32_t NSec = 0;

    bool operator==(const TFileTime &o) const { return Sec == o.Sec && NSec == o.NSec; }
    // 100-nanosecond intervals since 1601-01-01 UTC (the FILETIME count).
    uint64_t ToFileTimeTicks() const;
    // Local wall-clock time under the zone rules in force at this instant.
    TDateTime ToLocalDateTime() const;
};

// One entry of a folder.
struct TSearchRec {
    QString Name;          // decoded; EncodeFileName(Name) == RawName
    QByteArray RawName;    // the bytes the folder holds
    int64_t Size = 0;      // files, and a symlink's own size (the length of its target path)
    int Attr = 0;          // fa... bits
    TFileTime CreationTime;    // birth time where the file system keeps one, else LastWriteTime
    TFileTime LastAccessTime;
    TFileTime LastWriteTime;
    uint32_t Mode = 0;     // st_mode of the entry itself (a symlink stays a symlink)
    uint64_t Inode = 0;
    dev_t Device = 0;

    bool IsDirectory() const { return (Attr & faDirectory) != 0; }
    bool IsSymLink() const { return (Attr & faReparsePoint) != 0; }
    // A folder that may be entered: a real folder, not a symlink to one.
    bool IsWalkableFolder() const { return IsDirectory() && !IsSymLink(); }
};

// Orders entries by name without regard to case (the same for every locale),
// equal names by their bytes; used for the order of a folder's entries.
bool EntryNameLess(const TSearchRec &a, const TSearchRec &b);

// An open folder. Children are opened relative to it, never through a symlink.
class TFolderHandle {
public:
    TFolderHandle() = default;
    ~TFolderHandle();
    TFolderHandle(const TFolderHandle &) = delete;
    TFolderHandle &operator=(const TFolderHandle &) = delete;

    // Opens a folder by path (symlinks in the path are followed, as a user
    // typing the path expects).
    bool Open(const QByteArray &path);
    // Opens the subfolder Name of an open Parent without following a symlink.
    bool OpenChild(const TFolderHandle &parent, const QByteArray &name);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // errno of the last failed open (0 after a successful one).
    int Error() const { return m_error; }
    int Fd() const { return m_fd; }

    // Reads every entry except "." and "..", sorted with EntryNameLess.
    // Entries that vanish while being read are left out. False when the
    // folder cannot be read (then Entries is empty).
    bool ReadEntries(std::vector<TSearchRec> &entries) const;

    dev_t Device() const { return m_dev; }
    ino_t Inode() const { return m_ino; }

private:
    bool finishOpen(int fd);
    int m_fd = -1;
    int m_error = 0;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};

// The names of one folder in the order EntryNameLess gives, without their
// status: a few bytes per entry, so a folder of a million files stays small.
// The status is read entry by entry with Stat, when it is needed.
class TFolderNames {
public:
    using TCancel = std::function<bool()>;

    // Reads and sorts the names of the open folder. Cancel is asked after
    // every name and now and then while sorting; false when it answered true.
    // Error() tells whether the folder was read whole.
    bool Read(const TFolderHandle &folder, const TCancel &cancel = {});
    void Clear();

    size_t Count() const { return m_items.size(); }
    QByteArray RawName(size_t i) const;
    // The entry kind readdir gave (DT_DIR, DT_LNK, DT_UNKNOWN ...).
    unsigned char Type(size_t i) const { return m_items[i].type; }
    // Entry i with its status, read now; false when it is gone meanwhile.
    bool Stat(const TFolderHandle &folder, size_t i, TSearchRec &rec) const;

    // errno of a failed read (0: every name was read).
    int Error() const { return m_error; }

private:
    struct Item {
        uint32_t offset;   // into m_names
        uint8_t length;    // names are at most 255 bytes
        uint8_t type;
        bool ascii;
    };
    bool less(const Item &a, const Item &b) const;
    const char *name(const Item &it) const { return m_names.data() + it.offset; }

    std::vector<char> m_names;   // each name followed by a zero byte
    std::vector<Item> m_items;
    int m_error = 0;
};

// The status of the entry Name of an open folder as the program sees it;
// false when it is gone. Rec's name fields are set too.
bool StatEntry(int folderFd, const char *name, size_t length, unsigned char type, TSearchRec &rec);

// Turns the status of one entry into the program's attribute bits, size and
// times; for a symlink, whether it leads to a folder.
void FillSearchRec(TSearchRec &rec, const struct statx &st, bool targetIsDirectory);

// True for a mount point of a file system that only mirrors kernel state
// (proc, sysfs, devtmpfs, cgroup): a walk does not enter it.
bool IsPseudoFileSystemMount(const QByteArray &path);

// True when the last path component names a recycle bin.
bool IsRecycleBinName(const QString &name);
