/*
 * Turns a folder's entries into TSearchRec records. TFolderHandle opens folders with open or
 * openat and confirms they are folders. TFolderNames reads the names with readdir into one packed
 * byte buffer and sorts them case-insensitively. StatEntry reads each entry's status with statx
 * and passes it to FillSearchRec, which maps mode and attribute bits onto the fa... flags.
 * ReadEntries chains these steps for a whole folder, keeps the sorted order and drops entries
 * deleted between readdir and statx.
 */
#include "DirEntries.h"

#include "platform/rtl/FileNames.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>

// ---------------------------------------------------------------- times

uint64_t TFileTime::ToFileTimeTicks() const
{
    // 1601-01-01 to 1970-01-01: 11644473600 seconds.
    return uint64_t(Sec + 11644473600LL) * 10000000ULL + NSec / 100;
}

TDateTime TFileTime::ToLocalDateTime() const
{
    const time_t t = time_t(Sec);
    struct tm lt;
    // tm_gmtoff is the offset east of UTC in force at this very instant, so summer and winter
    // times each get their own offset; if localtime_r fails, the UTC seconds are used unchanged.
    const int64_t localSecs = localtime_r(&t, &lt) ? int64_t(Sec) + lt.tm_gmtoff : int64_t(Sec);
    // Floor division, so instants before 1970 land on the previous day: localSecs = -1 gives days
    // = -((1 + 86399) / 86400) = -1 and secOfDay = -1 + 86400 = 86399.
    const int64_t days = localSecs >= 0 ? localSecs / 86400 : -((-localSecs + 86399) / 86400);
    const int64_t secOfDay = localSecs - days * 86400;
    // Built like EncodeDate + EncodeTime, so a time on a whole second equals
    // the value encoded from the same fields.
    const double date = UnixDateDelta + double(days);
    const double time = (double(secOfDay) * 1000.0 + NSec / 1e6) / MSecsPerDay;
    // For a negative date the fraction is subtracted, so its magnitude still measures the time
    // since that day's midnight.
    return date >= 0 ? date + time : date - time;
}

// ---------------------------------------------------------------- entries

bool EntryNameLess(const TSearchRec &a, const TSearchRec &b)
{
    // Names differing only in case fall back to their raw bytes, so the order is total and
    // repeatable: "A" (0x41) sorts before "a" (0x61).
    const int c = QString::compare(a.Name, b.Name, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return a.RawName < b.RawName;
}

namespace {

TFileTime fromStatx(const struct statx_timestamp &ts)
{
    return TFileTime{ts.tv_sec, ts.tv_nsec};
}

constexpr unsigned kStatxMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_INO
    | STATX_ATIME | STATX_MTIME | STATX_BTIME;

} // namespace

void FillSearchRec(TSearchRec &rec, const struct statx &st, bool targetIsDirectory)
{
    const mode_t type = st.stx_mode & S_IFMT;
    int attr = 0;
    const bool isLink = type == S_IFLNK;
    // A symlink is flagged as a folder only when the caller found its target to be one; it also
    // keeps faReparsePoint, so IsWalkableFolder refuses it.
    const bool isDir = type == S_IFDIR || (isLink && targetIsDirectory);
    if (isDir)
        attr |= faDirectory;
    if (isLink)
        attr |= faReparsePoint;
    // Reads rec.Name, so the name must be set before this call, as StatEntry does.
    if (!rec.Name.isEmpty() && rec.Name.at(0) == u'.')
        attr |= faHidden;
    // stx_attributes bits count only where stx_attributes_mask says the file system reports them;
    // the same pairing guards NODUMP, COMPRESSED and ENCRYPTED below.
    const bool immutable = (st.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (st.stx_attributes & STATX_ATTR_IMMUTABLE);
    if (!(st.stx_mode & S_IWUSR) || immutable)
        attr |= faReadOnly;
    // Only regular files get faArchive and the sparse test: a 1048576-byte file with stx_blocks 8
    // occupies 8 × 512 = 4096 bytes and is flagged sparse.
    if (type == S_IFREG) {
        const bool nodump = (st.stx_attributes_mask & STATX_ATTR_NODUMP) && (st.stx_attributes & STATX_ATTR_NODUMP);
        if (!nodump)
            attr |= faArchive;
        // Blocks are 512 bytes; fewer than the size needs means holes.
        if ((st.stx_mask & STATX_BLOCKS) && int64_t(st.stx_blocks) * 512 < int64_t(st.stx_size))
            attr |= faSparseFile;
    }
    if (type == S_IFIFO || type == S_IFSOCK || type == S_IFCHR || type == S_IFBLK)
        attr |= faSysFile;
    if ((st.stx_attributes_mask & STATX_ATTR_COMPRESSED) && (st.stx_attributes & STATX_ATTR_COMPRESSED))
        attr |= faCompressed;
    if ((st.stx_attributes_mask & STATX_ATTR_ENCRYPTED) && (st.stx_attributes & STATX_ATTR_ENCRYPTED))
        attr |= faEncrypted;

    rec.Attr = attr;
    // Folders, pipes and devices have no size of their own. A symlink counts
    // its own bytes, as du and find do: its file is counted where it lies.
    rec.Size = type == S_IFREG || isLink ? int64_t(st.stx_size) : 0;
    rec.Mode = st.stx_mode;
    rec.Inode = st.stx_ino;
    rec.Device = makedev(st.stx_dev_major, st.stx_dev_minor);
    rec.LastWriteTime = fromStatx(st.stx_mtime);
    // Access and birth times fall back to the modification time when statx did not fill them; the
    // modification time is taken as given.
    rec.LastAccessTime = (st.stx_mask & STATX_ATIME) ? fromStatx(st.stx_atime) : rec.LastWriteTime;
    rec.CreationTime = (st.stx_mask & STATX_BTIME) ? fromStatx(st.stx_btime) : rec.LastWriteTime;
}

// ---------------------------------------------------------------- folder handle

TFolderHandle::~TFolderHandle()
{
    Close();
}

void TFolderHandle::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool TFolderHandle::finishOpen(int fd)
{
    // errno is saved before Close, whose close() could overwrite it; a failed open that left errno
    // at 0 is reported as EIO.
    const int openError = errno;
    Close();
    if (fd < 0) {
        m_error = openError ? openError : EIO;
        return false;
    }
    struct stat st;
    // Anything that is not a folder fails with ENOTDIR, or with fstat's errno when no status can
    // be read; the descriptor is closed and the handle stays closed.
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISDIR(st.st_mode)) {
        m_error = statted ? ENOTDIR : errno;
        ::close(fd);
        return false;
    }
    m_error = 0;
    m_fd = fd;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    return true;
}

bool TFolderHandle::Open(const QByteArray &path)
{
    return finishOpen(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool TFolderHandle::OpenChild(const TFolderHandle &parent, const QByteArray &name)
{
    if (parent.m_fd < 0) {
        Close();
        m_error = EBADF;
        return false;
    }
    // openat resolves Name inside the parent's descriptor, not through a path, and O_NOFOLLOW
    // makes it fail when Name is itself a symlink.
    return finishOpen(::openat(parent.m_fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool TFolderHandle::ReadEntries(std::vector<TSearchRec> &entries) const
{
    entries.clear();
    TFolderNames names;
    // A failed read that still produced names goes on with them; false only when nothing at all
    // was read.
    if (!names.Read(*this) && names.Count() == 0)
        return false;
    entries.reserve(names.Count());
    // The names arrive sorted and push_back keeps that order; an entry whose Stat fails because it
    // vanished is skipped.
    for (size_t i = 0; i < names.Count(); ++i) {
        TSearchRec rec;
        if (names.Stat(*this, i, rec))
            entries.push_back(std::move(rec));
    }
    return names.Error() == 0 || !entries.empty();
}

// ---------------------------------------------------------------- folder names

bool StatEntry(int folderFd, const char *n, size_t length, unsigned char type, TSearchRec &rec)
{
    struct statx st;
    // AT_SYMLINK_NOFOLLOW reports a symlink itself; AT_STATX_DONT_SYNC takes the locally cached
    // status instead of making a network file system fetch it.
    if (::statx(folderFd, n, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, kStatxMask, &st) != 0) {
        if (errno == ENOENT)
            return false;   // gone meanwhile
        // Status unreadable: keep the entry with what readdir knows.
        std::memset(&st, 0, sizeof st);
        // The zeroed struct leaves stx_mask and the attribute masks empty, so times and size come
        // out zero and no extra bits are set; DT_UNKNOWN becomes a regular file, and the owner
        // write bit keeps it from being read-only.
        switch (type) {
        case DT_DIR: st.stx_mode = S_IFDIR | S_IRWXU; break;
        case DT_LNK: st.stx_mode = S_IFLNK | S_IRWXU; break;
        case DT_FIFO: st.stx_mode = S_IFIFO | S_IRUSR | S_IWUSR; break;
        case DT_SOCK: st.stx_mode = S_IFSOCK | S_IRUSR | S_IWUSR; break;
        case DT_CHR: st.stx_mode = S_IFCHR | S_IRUSR | S_IWUSR; break;
        case DT_BLK: st.stx_mode = S_IFBLK | S_IRUSR | S_IWUSR; break;
        default: st.stx_mode = S_IFREG | S_IRUSR | S_IWUSR; break;
        }
    }
    bool targetIsDir = false;
    if ((st.stx_mode & S_IFMT) == S_IFLNK) {
        struct statx target;
        // This second statx follows the link and asks only for the type; a dangling or unreadable
        // target leaves targetIsDir false.
        if (::statx(folderFd, n, AT_STATX_DONT_SYNC, STATX_TYPE, &target) == 0)
            targetIsDir = (target.stx_mode & S_IFMT) == S_IFDIR;
    }
    rec.RawName = QByteArray(n, qsizetype(length));
    rec.Name = DecodeFileName(n, qsizetype(length));
    FillSearchRec(rec, st, targetIsDir);
    return true;
}

namespace {

// Thrown out of the sort when the walk is cancelled.
struct SortCancelled {};

inline unsigned char asciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

} // namespace

bool TFolderNames::less(const Item &a, const Item &b) const
{
    const char *na = name(a);
    const char *nb = name(b);
    // Pure ASCII names are compared without decoding, after lowering A to Z: "abc" against "ABD"
    // is decided at c < d, "ab" against "ABC" by the shorter length.
    if (a.ascii && b.ascii) {
        // The same order as the case-insensitive comparison of the decoded names.
        const size_t n = std::min(a.length, b.length);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char ca = asciiLower(uchar(na[i])), cb = asciiLower(uchar(nb[i]));
            if (ca != cb)
                return ca < cb;
        }
        if (a.length != b.length)
            return a.length < b.length;
    } else {
        const int c = QString::compare(DecodeFileName(na, a.length), DecodeFileName(nb, b.length), Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
    }
    // Names equal apart from case fall through to their raw bytes, shorter first on a common
    // prefix, the same tie-break as EntryNameLess.
    const int c = std::memcmp(na, nb, std::min(a.length, b.length));
    return c != 0 ? c < 0 : a.length < b.length;
}

void TFolderNames::Clear()
{
    std::vector<char>().swap(m_names);
    std::vector<Item>().swap(m_items);
    m_error = 0;
}

bool TFolderNames::Read(const TFolderHandle &folder, const TCancel &cancel)
{
    Clear();
    if (!folder.IsOpen()) {
        m_error = folder.Error() ? folder.Error() : EBADF;
        return false;
    }
    // fdopendir takes over the descriptor it gets; keep the folder's for openat.
    const int dupFd = ::fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
    // After fdopendir the stream is rewound, because the duplicate shares its file offset with the
    // folder's descriptor, which an earlier read may have left at the end.
    DIR *dir = dupFd < 0 ? nullptr : ::fdopendir(dupFd);
    if (!dir) {
        m_error = errno ? errno : EIO;
        if (dupFd >= 0)
            ::close(dupFd);
        return false;
    }
    ::rewinddir(dir);
    bool cancelled = false;
    while (true) {
        // errno is cleared so a null from readdir can be told apart: 0 means the end of the
        // folder, anything else a read error.
        errno = 0;
        const struct dirent *de = ::readdir(dir);
        if (!de) {
            m_error = errno;
            break;
        }
        const char *n = de->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        const size_t len = std::strlen(n);
        // Limits set by Item: the length must fit uint8_t, and the offset of every name plus its
        // zero byte must fit uint32_t.
        if (m_names.size() + len + 1 > UINT32_MAX || len > 255) {
            m_error = EOVERFLOW;
            break;
        }
        // Each name is copied with its terminating zero, so name() yields a C string for statx;
        // ascii stays true only if every byte is below 0x80.
        Item it{uint32_t(m_names.size()), uint8_t(len), de->d_type, true};
        for (size_t i = 0; i < len && it.ascii; ++i)
            it.ascii = uchar(n[i]) < 0x80;
        m_names.insert(m_names.end(), n, n + len + 1);
        m_items.push_back(it);
        if (cancel && cancel()) {
            cancelled = true;
            break;
        }
    }
    ::closedir(dir);
    if (cancelled)
        return false;
    // A large folder takes a while to sort: cancel is asked every few thousand comparisons.
    unsigned comparisons = 0;
    try {
        std::sort(m_items.begin(), m_items.end(), [&](const Item &a, const Item &b) {
            // The counter grows only when a cancel query was given; throwing is the way out of
            // std::sort before it ends.
            if (cancel && ++comparisons % 16384 == 0 && cancel())
                throw SortCancelled();
            return less(a, b);
        });
    } catch (const SortCancelled &) {
        return false;
    }
    // Names read before a readdir error are still kept and sorted, but the result is false.
    return m_error == 0;
}

QByteArray TFolderNames::RawName(size_t i) const
{
    return QByteArray(name(m_items[i]), m_items[i].length);
}

bool TFolderNames::Stat(const TFolderHandle &folder, size_t i, TSearchRec &rec) const
{
    const Item &it = m_items[i];
    return StatEntry(folder.Fd(), name(it), it.length, it.type, rec);
}

// ---------------------------------------------------------------- mounts and bins

namespace {

// Undoes the octal escapes (\040 for a blank) of /proc/self/mountinfo.
QByteArray unescapeMountField(const QByteArray &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Only a backslash followed by exactly three octal digits is decoded: \040 gives byte 32,
        // a blank; any other backslash is kept as it stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const QByteArray oct = s.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

} // namespace

bool IsPseudoFileSystemMount(const QByteArray &path)
{
    QByteArray p = path;
    // Trailing slashes are dropped except on the root, so "/proc/" matches the mount point "/proc"
    // and "/" stays "/".
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool pseudo = false;
    // Later lines mount over earlier ones: the last match decides.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 7)
            continue;
        // Field 4 is the mount point, compared byte for byte, so Path must be in the absolute form
        // mountinfo writes, with no symlinks or "..".
        if (unescapeMountField(fields[4]) != p)
            continue;
        // The type follows the "-" separator, because the optional fields before it vary in
        // number.
        const qsizetype sep = fields.indexOf("-");
        if (sep < 0 || sep + 1 >= fields.size())
            continue;
        const QByteArray &type = fields[sep + 1];
        pseudo = type == "proc" || type == "sysfs" || type == "devtmpfs" || type == "cgroup" || type == "cgroup2";
    }
    return pseudo;
}

bool IsRecycleBinName(const QString &name)
{
    if (name.compare(u"$Recycle.Bin", Qt::CaseInsensitive) == 0 || name.compare(u"RECYCLER", Qt::CaseInsensitive) == 0
        || name.compare(u"RECYCLED", Qt::CaseInsensitive) == 0 || name == u".Trash")
        return true;
    // .Trash-<uid> of removable volumes
    if (name.size() > 7 && name.startsWith(u".Trash-")) {
        // Every character after ".Trash-" must be an ASCII digit: ".Trash-1000" matches,
        // ".Trash-1a" does not; the code-point test refuses non-ASCII digits.
        for (qsizetype i = 7; i < name.size(); ++i)
            if (!name.at(i).isDigit() || name.at(i).unicode() > 127)
                return false;
        return true;
    }
    return false;
}
