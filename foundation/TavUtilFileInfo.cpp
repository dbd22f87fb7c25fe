/*
 * Reads facts about single files on a POSIX system: attributes and sizes through statx and folder
 * listings, version data from PE resources, MIME types, lock state, internet-shortcut URLs and
 * volume labels, and it writes whole texts to files. The private helper examine turns one path
 * into the attribute bits and size a folder listing would give, and findFirst extends it to names
 * with "*" and "?" by listing the folder and testing each name with matchesMask. GetFileSize64 and
 * FileIsReadOnly go through findFirst, while FileGetAttrStr calls examine and so takes no
 * wildcards.
 */
#include "TavUtilFileInfo.h"

#include "PeResource.h"
#include "platform/os/DirEntries.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct EntryInfo {
    uint32_t attr = 0;
    int64_t size = 0;
};

// The entry itself (a symlink is not followed: it is the reparse point).
bool examine(const QString &path, EntryInfo &info)
{
    // An empty encoded name is treated as a failed lookup rather than passed to statx.
    const QByteArray name = EncodeFileName(path);
    struct statx stx {};
    if (name.isEmpty() || statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &stx) != 0)
        return false;
    // A symlink to a file reports the file's size.
    int64_t targetSize = 0;
    // For a symlink the size comes from a second, following stat; a dangling link or one to a
    // non-regular file keeps size 0.
    if (S_ISLNK(stx.stx_mode)) {
        struct stat st {};
        if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode))
            targetSize = st.st_size;
    }
    // The bits and size a folder listing gives the entry (a symlink to a
    // folder stays a plain reparse point here).
    TSearchRec rec;
    rec.Name = QFileInfo(path).fileName();
    FillSearchRec(rec, stx, false);
    info.attr = uint32_t(rec.Attr);
    // Asked for one path, a link answers with its file's size.
    info.size = S_ISLNK(stx.stx_mode) ? targetSize : rec.Size;
    return true;
}

// Compares case-insensitively through UpCaseChar. On a mismatch after a "*", the star absorbs one
// more name character and matching restarts behind it. Example: "ab.txt" against "*.txt": the star
// first takes "", fails on 'a', then takes "a", fails on 'b', then "ab", after which ".txt"
// matches and i reaches n with j == m.
bool matchesMask(const QString &name, qsizetype n, const QString &mask, qsizetype m)
{
    // Iterative "*"/"?" matching with one backtrack point.
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    while (i < n) {
        if (j < m && (mask[j] == u'?' || UpCaseChar(mask[j]) == UpCaseChar(name[i]))) {
            ++i;
            ++j;
        } else if (j < m && mask[j] == u'*') {
            star = j++;
            mark = i;
        } else if (star >= 0) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc" matches "abc*".
    while (j < m && mask[j] == u'*')
        ++j;
    return j == m;
}

bool matchesMask(const QString &name, QString mask)
{
    // "*.*" becomes "*" so names without a dot, such as "README", match too.
    if (mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");
    return matchesMask(name, name.size(), mask, mask.size());
}

// The first entry matching the path, which may hold wildcards in its name.
bool findFirst(const QString &path, EntryInfo &info)
{
    if (path.isEmpty())
        return false;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString mask = path.mid(slash + 1);
    // A name without wildcards is examined directly, without listing the folder.
    if (!mask.contains(u'*') && !mask.contains(u'?'))
        return examine(path, info);
    // The folder part keeps its trailing slash so dir + e.Name forms a path; a bare mask searches
    // the current folder.
    const QString dir = slash < 0 ? QStringLiteral(".") : path.left(slash + 1);
    TFolderHandle folder;
    std::vector<TSearchRec> entries;
    if (!folder.Open(EncodeFileName(dir)) || !folder.ReadEntries(entries))
        return false;
    // The first listed entry that both matches and can be examined wins; entries that match but
    // fail examine are skipped.
    for (const TSearchRec &e : entries)
        if (matchesMask(e.Name, mask) && examine(slash < 0 ? e.Name : dir + e.Name, info))
            return true;
    return false;
}

QString fileFunction(const TPeFixedFileInfo &f)
{
    switch (f.FileType) {
    case 0:
        return QStringLiteral("Unknown");
    case 1:
        return QStringLiteral("Application");
    case 2:
        return QStringLiteral("DLL");
    case 3: {
        static const char *const drivers[] = {
            "Unknown Driver", "Printer Driver", "Keyboard Driver", "Language Driver",
            "Display Driver", "Mouse Driver",   "Network Driver",  "System Driver",
            "InstallableDriver", "Sound Driver", "Communications Driver",
        };
        // Subtypes 0 to 10 index the eleven driver names; any higher subtype gives an empty
        // string.
        return f.FileSubtype <= 10 ? QString::fromLatin1(drivers[f.FileSubtype]) : QString();
    }
    case 4:
        switch (f.FileSubtype) {
        case 1:
            return QStringLiteral("Raster Font");
        case 2:
            return QStringLiteral("Vector Font");
        case 3:
            return QStringLiteral("Truetype Font");
        default:
            return QStringLiteral("Unknown Font");
        }
    case 5:
        // The subtype is shown as eight hex digits.
        return QStringLiteral("Virtual Defice Identifier = ") + IntToHex(f.FileSubtype, 8);
    case 7:
        return QStringLiteral("Static-link Library");
    default:
        return {};
    }
}

QString hex4(uint16_t v)
{
    // Builds the lower-case four-digit halves of a string-table key.
    return IntToHex(v, 4).toLower();
}

} // namespace

bool GetFileVersionInfo(const QString &FileName, TFileVersionInfo &FileVersionInfo)
{
    TFileVersionInfo &vi = FileVersionInfo;
    // The record is cleared and FileType set before any check, so a false return still leaves a
    // filled FileType and empty version fields.
    vi = TFileVersionInfo();
    vi.FileType = GetFileType(FileName);

    QFile f;
    if (!OpenFileRead(f, FileName))
        return false;
    // Only programs: libraries and documents have no version columns.
    if (PeFileKind(f) != TPeFileKind::Program)
        return false;
    TPeVersionResource res;
    if (!PeReadVersionResource(f, res))
        return false;

    if (!res.Translations.isEmpty()) {
        const TPeTranslation &t = res.Translations.first();
        // The string table is named by the first translation, e.g. language 0x0409 and code page
        // 0x04B0 give "040904b0"; other translations are ignored.
        const QString table = hex4(t.Language) + hex4(t.CodePage);
        const auto get = [&](const char *name) {
            QString v;
            res.QueryString(table, QLatin1String(name), v);
            return v;
        };
        vi.CompanyName = get("CompanyName");
        vi.FileDescription = get("FileDescription");
        vi.FileVersion = get("FileVersion");
        vi.InternalName = get("InternalName");
        vi.Copyright = get("LegalCopyRight");
        vi.Trademarks = get("LegalTradeMarks");
        vi.OriginalFileName = get("OriginalFileName");
        vi.ProductName = get("ProductName");
        vi.ProductVersion = get("ProductVersion");
        vi.Comments = get("Comments");
        vi.SpecialBuildStr = get("SpecialBuild");
        vi.PrivateBuildStr = get("PrivateBuild");
    }
    if (res.HasFixedInfo) {
        // Only flag bits that are also set in the mask count; e.g. FileFlags 0x03 with mask 0x3F
        // sets DebugBuild and PreRelease.
        const uint32_t flags = res.Fixed.FileFlagsMask & res.Fixed.FileFlags;
        vi.DebugBuild = flags & 0x01;
        vi.PreRelease = flags & 0x02;
        vi.Patched = flags & 0x04;
        vi.PrivateBuild = flags & 0x08;
        vi.InfoInferred = flags & 0x10;
        vi.SpecialBuild = flags & 0x20;
        vi.FileFunction = fileFunction(res.Fixed);
    }
    return true;
}

QString GetFileType(const QString &FileName)
{
    // The MIME comment is cut to 80 characters.
    return GetFileMimeType(FileName).comment().left(80);
}

QMimeType GetFileMimeType(const QString &FileName)
{
    // The database is built once and shared by all calls.
    static const QMimeDatabase db;
    // Qt would look the file up under the UTF-8 form of its name; open it
    // here and let the database match the name and sniff the opened file.
    const QByteArray path = EncodeFileName(FileName);
    struct stat st {};
    // stat follows symlinks, so a link is typed by its target.
    if (!path.isEmpty() && ::stat(path.constData(), &st) == 0) {
        // Special files are never read (a FIFO could block).
        const char *kind = S_ISDIR(st.st_mode)    ? "inode/directory"
                           : S_ISCHR(st.st_mode)  ? "inode/chardevice"
                           : S_ISBLK(st.st_mode)  ? "inode/blockdevice"
                           : S_ISFIFO(st.st_mode) ? "inode/fifo"
                           : S_ISSOCK(st.st_mode) ? "inode/socket"
                                                  : nullptr;
        if (kind)
            return db.mimeTypeForName(QLatin1String(kind));
        QFile f;
        if (OpenFileRead(f, FileName))
            return db.mimeTypeForFileNameAndData(FileName, &f);
    }
    // A name that cannot be stat'ed or opened is typed by its extension alone.
    return db.mimeTypeForFile(FileName, QMimeDatabase::MatchExtension);
}

QString FileGetAttrStr(const QString &FileName)
{
    EntryInfo info;
    if (!examine(FileName, info))
        return {};
    static const struct {
        uint32_t bit;
        const char *letter;
    } kLetters[] = {
        {faArchive, "A"},    {faHidden, "H"},    {faReadOnly, "R"},      {faSysFile, "S"},
        {faCompressed, "C"}, {faEncrypted, "E"}, {faTemporary, "T"},     {faOffline, "O"},
        {faReparsePoint, "Rp"}, {faSparseFile, "Sf"},
    };
    QString s;
    // Letters come out in table order whatever the bit order, e.g. read-only plus hidden gives
    // "HR".
    for (const auto &l : kLetters)
        if (info.attr & l.bit)
            s += QLatin1String(l.letter);
    return s;
}

int64_t GetFileSize64(const QString &FilePath)
{
    EntryInfo info;
    // -1 distinguishes "no match" from an empty file or a folder, which give 0.
    return findFirst(FilePath, info) ? info.size : -1;
}

bool FileIsReadOnly(const QString &FileCom)
{
    EntryInfo info;
    return findFirst(FileCom, info) && (info.attr & faReadOnly);
}

bool IsFileInUse(const QString &FileName)
{
    const QByteArray name = EncodeFileName(FileName);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // O_NONBLOCK keeps the open from waiting; ETXTBSY on a write open means the file is an
    // executing program.
    int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ETXTBSY)
            return true;  // a running program
        // No write permission (or a read-only file system): look at the
        // locks through a read handle.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;
    }
    bool inUse = false;
    // A successful try-lock proves no other flock holder and is released at once; any error other
    // than EWOULDBLOCK leaves the file counted as not in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        inUse = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    if (!inUse) {
        // Record locks of any holder, this process's own included.
        struct flock fl {};
        // A write-lock probe with l_start and l_len zero covers the whole file and so conflicts
        // with any read or write lock on it.
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_GETLK, &fl) == 0)
            inUse = fl.l_type != F_UNLCK;
    }
    // Closing drops this process's classic fcntl locks on the file; the
    // program holds none on files it asks about.
    ::close(fd);
    return inUse;
}

QString URLFromShortcut(const QString &FileName)
{
    QFile f;
    if (!OpenFileRead(f, FileName))
        return {};
    // At most 1 MiB is read; the encoding comes from a signature, with ANSI when there is none,
    // and skip drops the signature bytes.
    const QByteArray bytes = f.read(1 << 20);
    TEncoding *enc = nullptr;
    const int skip = TEncoding::GetBufferEncoding(bytes, enc, TEncoding::ANSI());
    const QString text = enc->GetString(bytes.mid(skip));

    bool inSection = false;
    // Lines may end in CRLF, CR or LF.
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without "]" takes the rest of the line as its name.
            const QString section = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // The first section of that name is the one read.
            if (inSection)
                break;
            inSection = section.compare(QLatin1String("InternetShortcut"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The key comparison ignores case and spaces around "="; the first URL line in the section
        // is returned.
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("URL"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Only a matching pair of quotes is stripped: "\"x\"" gives x, while "'x\"" stays as it
        // is.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QString GetVolumeLabel(const QString &Drive)
{
    // Only absolute paths are looked up, so a drive letter such as "C:" gives empty.
    if (!Drive.startsWith(u'/'))
        return {};
    const QStorageInfo volume(Drive);
    if (!volume.isValid() || !volume.isReady())
        return {};
    return volume.name();
}

void StrToFile(const QString &FileName, const QString &Content, TEncoding *Encoding)
{
    QByteArray bytes;
    if (Encoding)
        bytes = Encoding->GetPreamble() + Encoding->GetBytes(Content);
    else
        bytes = TEncoding::ANSI()->GetBytes(Content);
    QSaveFile f(FileName);
    // A short write or failed commit throws; the QSaveFile is then destroyed uncommitted, which
    // discards the temporary file and leaves the old one in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFCreateError(
            QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(FileName, f.errorString()));
}
