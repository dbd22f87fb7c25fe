/*
 * Checks TFolderHandle listings of real temporary folders, along with the file-name codec they
 * rely on. Names on disk are bytes: DecodeFileName must turn any bytes, valid UTF-8 or not, into a
 * string that EncodeFileName gives back unchanged. Each listing is checked for the following:
 * attributes derived from file type and mode, sizes, name order, and times with their FILETIME and
 * local-time conversions. Further cases cover folders that cannot be opened, OpenChild refusing
 * symlinks and needing an open parent, and the checks for recycle-bin names and pseudo file
 * systems.
 */
#include "platform/os/DirEntries.h"
#include "platform/rtl/FileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Uses open on raw bytes so names that are not valid UTF-8 can be made; a failing ASSERT here
// returns only from this helper, not from the calling test.
void writeFile(const QByteArray &path, qsizetype size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    const QByteArray data(size, 'x');
    ASSERT_EQ(::write(fd, data.constData(), size_t(size)), ssize_t(size));
    ::close(fd);
}

// Uses EXPECT, so a failure still returns a list for the caller's own checks.
std::vector<TSearchRec> readAll(const QByteArray &path)
{
    TFolderHandle h;
    EXPECT_TRUE(h.Open(path));
    std::vector<TSearchRec> entries;
    EXPECT_TRUE(h.ReadEntries(entries));
    return entries;
}

// The pointer points into entries and stays valid only while that vector is unchanged.
const TSearchRec *find(const std::vector<TSearchRec> &entries, const QString &name)
{
    for (const TSearchRec &r : entries)
        if (r.Name == name)
            return &r;
    return nullptr;
}

} // namespace

TEST(FileNames, RoundTripOfValidAndInvalidUtf8)
{
    // These bytes include ones no UTF-8 decoder accepts, such as a stray 0xFF, an overlong form
    // and an encoded surrogate.
    const QByteArray cases[] = {
        QByteArray("plain.txt"),
        QByteArray("M\xc3\xbcller Stra\xc3\x9f" "e.doc"),
        QByteArray("latin1-\xfc" "ber"),
        QByteArray("\xff\xfe"),
        QByteArray("cut-\xe2\x82"),          // truncated sequence
        QByteArray("over-\xc0\xaf"),          // overlong "/"
        QByteArray("surr-\xed\xa0\x80"),      // encoded surrogate
        QByteArray("emoji-\xf0\x9f\x98\x80"),
    };
    for (const QByteArray &raw : cases) {
        const QString name = DecodeFileName(raw);
        EXPECT_EQ(EncodeFileName(name), raw) << raw.toHex().constData();
    }
    EXPECT_EQ(DecodeFileName(QByteArray("M\xc3\xbcller")), QStringLiteral("Müller"));
    // An undecodable byte b becomes the lone surrogate 0xDC00 + b, so 0xFC becomes U+DCFC, and
    // that is what lets the encoder give the byte back.
    EXPECT_EQ(DecodeFileName(QByteArray("a\xfc")), QStringLiteral("a") + QChar(char16_t(0xDCFC)));
}

TEST(DirEntries, AttributesSizesAndTypes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray d = QFile::encodeName(tmp.path()) + '/';
    writeFile(d + "plain.txt", 100);
    writeFile(d + ".hidden", 5);
    writeFile(d + "ro.txt", 7);
    ASSERT_EQ(::chmod((d + "ro.txt").constData(), 0444), 0);
    ASSERT_EQ(::mkdir((d + "sub").constData(), 0755), 0);
    ASSERT_EQ(::mkfifo((d + "pipe").constData(), 0644), 0);
    // Three links: to a folder, to a file, and to a target that does not exist.
    ASSERT_EQ(::symlink("sub", (d + "linkdir").constData()), 0);
    ASSERT_EQ(::symlink("plain.txt", (d + "linkfile").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", (d + "dangling").constData()), 0);
    // a file with a hole: 1 MiB long, nothing written
    const int fd = ::open((d + "sparse").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
    ::close(fd);

    const auto entries = readAll(d);
    // Each case names attribute bits that must be set and bits that must be clear. A link's size
    // is the length of its target text, "sub" 3 and "nowhere" 7, yet linkdir still carries
    // faDirectory.
    struct Case {
        const char *name;
        int mustHave;
        int mustLack;
        int64_t size;   // -1: not checked
    } cases[] = {
        {"plain.txt", faArchive, faHidden | faReadOnly | faDirectory | faSysFile | faReparsePoint | faSparseFile, 100},
        {".hidden", faHidden | faArchive, faDirectory, 5},
        {"ro.txt", faReadOnly | faArchive, faHidden, 7},
        {"sub", faDirectory, faArchive | faReparsePoint | faHidden, 0},
        {"pipe", faSysFile, faArchive | faDirectory, 0},
        {"linkdir", faDirectory | faReparsePoint, faArchive, 3},
        {"linkfile", faReparsePoint, faDirectory | faArchive, 9},   // the link's own bytes: "plain.txt"
        {"dangling", faReparsePoint, faDirectory, 7},
        {"sparse", faSparseFile | faArchive, faDirectory, 1 << 20},
    };
    // Nine cases and nine entries, so the listing holds no "." or "..".
    ASSERT_EQ(entries.size(), std::size(cases));
    for (const Case &c : cases) {
        const TSearchRec *r = find(entries, QString::fromLatin1(c.name));
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->Attr & c.mustHave, c.mustHave) << c.name;
        EXPECT_EQ(r->Attr & c.mustLack, 0) << c.name;
        if (c.size >= 0) {
            EXPECT_EQ(r->Size, c.size) << c.name;
        }
        // RawName, the bytes on disk, must equal the encoded form of each entry's name.
        EXPECT_EQ(r->RawName, EncodeFileName(r->Name));
    }
    EXPECT_TRUE(find(entries, "sub")->IsWalkableFolder());
    // A link to a folder has faDirectory set but is not a walkable folder.
    EXPECT_FALSE(find(entries, "linkdir")->IsWalkableFolder());
}

TEST(DirEntries, NameOrderIgnoresCaseAndKeepsRawNames)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray d = QFile::encodeName(tmp.path()) + '/';
    // Mixed case, a UTF-8 umlaut, and a Latin-1 byte that is not valid UTF-8.
    const QByteArray names[] = {"b", "A", "a", "C", "\xc3\xa4rger", "Zebra", "_x", "latin-\xfc"};
    for (const QByteArray &n : names)
        writeFile(d + n, 1);
    const auto entries = readAll(d);
    QStringList got;
    for (const TSearchRec &r : entries)
        got << r.Name;
    // Equal names without regard to case come in byte order ("A" before "a").
    const QStringList expected = {"_x", "A", "a", "b", "C", "latin-" + QString(QChar(char16_t(0xDCFC))), "Zebra", "ärger"};
    // The expected order puts "_x" first, the invalid name with its U+DCFC before "Zebra", and
    // "ärger" after all ASCII names.
    EXPECT_EQ(got, expected);

    // The non-UTF-8 name opens again through its decoded form.
    const TSearchRec *odd = find(entries, expected[5]);
    ASSERT_NE(odd, nullptr);
    // Encoding the decoded name must give back the bytes on disk, so access finds the file under
    // the joined path.
    const QByteArray full = d + EncodeFileName(odd->Name);
    EXPECT_EQ(::access(full.constData(), F_OK), 0);
}

TEST(DirEntries, TimesFromTheFileSystem)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray f = QFile::encodeName(tmp.path()) + "/t";
    writeFile(f, 1);
    struct timespec times[2] = {{1000000000, 0}, {1600000000, 500000000}};   // access, write
    ASSERT_EQ(::utimensat(AT_FDCWD, f.constData(), times, 0), 0);
    const auto entries = readAll(QFile::encodeName(tmp.path()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].LastWriteTime.Sec, 1600000000);
    EXPECT_EQ(entries[0].LastWriteTime.NSec, 500000000u);
    // The FILETIME count below is (1600000000 + 11644473600) s from 1601 times 10^7 ticks, plus
    // 500000000 ns / 100 = 5000000 ticks.
    EXPECT_EQ(entries[0].LastAccessTime.Sec, 1000000000);
    // 2020-09-13 12:26:40.5 UTC as a FILETIME count
    EXPECT_EQ(entries[0].LastWriteTime.ToFileTimeTicks(), 132444736005000000ULL);
    // The creation time only has to be set, since its value is whatever the file system reports.
    EXPECT_GT(entries[0].CreationTime.Sec, 0);
}

TEST(DirEntries, LocalTimeFollowsTheZoneAtTheInstant)
{
    // tzset makes the C library read TZ again; the old value, or its absence, is restored at the
    // end so later tests keep their zone.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // 2021-01-15 12:00:00 UTC is 13:00 in winter, 2021-07-15 12:00:00 UTC 14:00 in summer.
    const TDateTime winter = TFileTime{1610712000, 0}.ToLocalDateTime();
    const TDateTime summer = TFileTime{1626350400, 0}.ToLocalDateTime();
    EXPECT_NEAR(winter, EncodeDateTime(2021, 1, 15, 13, 0, 0, 0), 1e-9);
    EXPECT_NEAR(summer, EncodeDateTime(2021, 7, 15, 14, 0, 0, 0), 1e-9);
    // before 1970
    const TDateTime before1970 = TFileTime{-86400, 0}.ToLocalDateTime();
    // -86400 is one day before the epoch, 1969-12-31 00:00 UTC, which is 01:00 in Berlin's winter
    // time, so negative seconds must convert as well.
    EXPECT_NEAR(before1970, EncodeDateTime(1969, 12, 31, 1, 0, 0, 0), 1e-9);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(DirEntries, UnreadableFolderGivesNoEntries)
{
    TFolderHandle h;
    EXPECT_FALSE(h.Open("/nonexistent/folder"));
    // Three placeholders show that a failed read empties the vector rather than leaving old
    // contents.
    std::vector<TSearchRec> entries(3);
    EXPECT_FALSE(h.ReadEntries(entries));
    EXPECT_TRUE(entries.empty());
}

TEST(DirEntries, OpenChildNeverFollowsASymlink)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray d = QFile::encodeName(tmp.path());
    ASSERT_EQ(::mkdir((d + "/real").constData(), 0755), 0);
    // "loop" points at its own folder, so following it would open the parent again.
    ASSERT_EQ(::symlink(".", (d + "/loop").constData()), 0);
    TFolderHandle parent, child;
    ASSERT_TRUE(parent.Open(d));
    EXPECT_TRUE(child.OpenChild(parent, "real"));
    EXPECT_FALSE(child.OpenChild(parent, "loop"));
    // The refusal leaves an error code.
    EXPECT_NE(child.Error(), 0);
    EXPECT_FALSE(child.OpenChild(parent, "missing"));
    EXPECT_EQ(child.Error(), ENOENT);
    // Once the parent is closed, OpenChild has no handle to open a name against.
    parent.Close();
    EXPECT_FALSE(child.OpenChild(parent, "real"));   // never by a path instead
    EXPECT_FALSE(child.IsOpen());
}

TEST(DirEntries, RecycleBinsAndPseudoFileSystems)
{
    const struct {
        const char *name;
        bool bin;
    } cases[] = {
        {"$Recycle.Bin", true}, {"$RECYCLE.BIN", true}, {"recycler", true}, {"RECYCLED", true},
        {".Trash", true}, {".Trash-1000", true}, {".Trash-0", true},
        {".Trash-", false}, {".Trash-abc", false}, {"Trash", false}, {".trash", false}, {"Recycle", false},
    };
    // The $Recycle.Bin forms match in any case, but ".trash" does not. ".Trash-" matches with the
    // digits 1000 or 0 after it, not with nothing or letters.
    for (const auto &c : cases)
        EXPECT_EQ(IsRecycleBinName(QString::fromLatin1(c.name)), c.bin) << c.name;

    // /proc is checked only where it exists; the root and a temporary folder must not count as
    // pseudo file systems.
    if (QFile::exists("/proc/self")) {
        EXPECT_TRUE(IsPseudoFileSystemMount("/proc"));
    }
    EXPECT_FALSE(IsPseudoFileSystemMount("/"));
    QTemporaryDir tmp;
    EXPECT_FALSE(IsPseudoFileSystemMount(QFile::encodeName(tmp.path())));
}
