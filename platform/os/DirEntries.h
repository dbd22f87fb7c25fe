// Folder entries over openat/readdir/statx, with the attribute bits, times and
// raw name bytes the scan works with.
#pragma once

#include "platform/rtl/DateUtils.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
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
    int64_t Size = 0;      // files only; a symlink the size of its file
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
    // Opens the subfolder Name of Parent without following a symlink. When the
    // parent has been closed (deep trees), FullPath is opened instead.
    bool OpenChild(const TFolderHandle &parent, const QByteArray &name, const QByteArray &fullPath);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Reads every entry except "." and "..", sorted with EntryNameLess.
    // Entries that vanish while being read are left out. False when the
    // folder cannot be read (then Entries is empty).
    bool ReadEntries(std::vector<TSearchRec> &entries) const;

    dev_t Device() const { return m_dev; }
    ino_t Inode() const { return m_ino; }

private:
    bool finishOpen(int fd);
    int m_fd = -1;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};

// Turns the status of one entry into the program's attribute bits, size and
// times; for a symlink, whether it leads to a folder and the size of the file
// it leads to.
void FillSearchRec(TSearchRec &rec, const struct statx &st, bool targetIsDirectory, int64_t targetFileSize);

// True for a mount point of a file system that only mirrors kernel state
// (proc, sysfs, devtmpfs, cgroup): a walk does not enter it.
bool IsPseudoFileSystemMount(const QByteArray &path);

// True when the last path component names a recycle bin.
bool IsRecycleBinName(const QString &name);
