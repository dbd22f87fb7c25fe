/*
 * Tests the file inspection helpers on Linux: version resources read from program images built by
 * pefixture, type names from the MIME database, attribute letters, 64-bit sizes including wildcard
 * masks, read-only checks, lock detection, internet shortcut URLs, volume labels, how StrToFile
 * replaces files, and that readers answer at once on named pipes. Each test makes its own files in
 * a QTemporaryDir. LockingChild forks a process that holds a record lock, so lock detection can be
 * checked against a lock owned by another process.
 */
#include "foundation/TavUtil.h"
#include "PeFixture.h"
#include "common/TestFiles.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TavUtilFileInfo, VersionInfoOfAProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both image layouts must yield the same strings and flags.
    for (bool pe64 : {false, true}) {
        SCOPED_TRACE(pe64 ? "PE32+" : "PE32");
        pefixture::PeLayout s = pefixture::germanProgram();
        s.pe64 = pe64;
        const QString path = writeFile(dir, QStringLiteral("prog.exe"), pefixture::image(s));
        TFileVersionInfo vi;
        // Stale values are set first to show that every field is overwritten, not kept.
        vi.Comments = QStringLiteral("stale");
        vi.DebugBuild = true;
        ASSERT_TRUE(GetFileVersionInfo(path, vi));
        EXPECT_FALSE(vi.FileType.isEmpty());
        EXPECT_EQ(vi.CompanyName, QStringLiteral("Tavrosk Testfirma"));
        EXPECT_EQ(vi.FileDescription, QStringLiteral("Testprogramm"));
        EXPECT_EQ(vi.FileVersion, QStringLiteral("1.2.3.4"));
        EXPECT_EQ(vi.InternalName, QStringLiteral("testprog"));
        EXPECT_EQ(vi.Copyright, QStringLiteral("© 2024 Tavrosk"));
        EXPECT_EQ(vi.Trademarks, QStringLiteral("Catalox®"));
        EXPECT_EQ(vi.OriginalFileName, QStringLiteral("testprog.exe"));
        EXPECT_EQ(vi.ProductName, QStringLiteral("Catalox Größe"));
        EXPECT_EQ(vi.ProductVersion, QStringLiteral("1.2"));
        EXPECT_EQ(vi.Comments, QStringLiteral("Nur für Tests"));
        EXPECT_EQ(vi.SpecialBuildStr, QString());
        EXPECT_EQ(vi.PrivateBuildStr, QStringLiteral("Eigenbau"));
        EXPECT_EQ(vi.FileFunction, QStringLiteral("Application"));
        EXPECT_FALSE(vi.DebugBuild);
        EXPECT_TRUE(vi.PreRelease);
        EXPECT_FALSE(vi.SpecialBuild);
        EXPECT_TRUE(vi.PrivateBuild);
        EXPECT_FALSE(vi.Patched);
        EXPECT_FALSE(vi.InfoInferred);
    }
}

TEST(TavUtilFileInfo, VersionInfoFlagsAndFileFunction)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Flags count only inside the mask: the DLL row has all flags set but a mask of 1, so only
    // DebugBuild is true. The type and subtype choose the function text, a subtype of type 5 is
    // printed as eight hex digits, and types with no name give an empty text.
    const struct {
        uint32_t type, subtype, mask, flags;
        const char *function;
        bool debug, pre, special, priv, patched, inferred;
    } cases[] = {
        {0, 0, 0x3F, 0x3F, "Unknown", true, true, true, true, true, true},
        {2, 0, 0x01, 0x3F, "DLL", true, false, false, false, false, false},  // flag outside the mask
        {3, 0, 0x3F, 0x20, "Unknown Driver", false, false, true, false, false, false},
        {3, 8, 0x3F, 0x04, "InstallableDriver", false, false, false, false, true, false},
        {3, 10, 0x3F, 0x10, "Communications Driver", false, false, false, false, false, true},
        {3, 11, 0, 0, "", false, false, false, false, false, false},
        {4, 3, 0, 0, "Truetype Font", false, false, false, false, false, false},
        {4, 9, 0, 0, "Unknown Font", false, false, false, false, false, false},
        {5, 0x2A, 0, 0, "Virtual Defice Identifier = 0000002A", false, false, false, false, false, false},
        {6, 0, 0, 0, "", false, false, false, false, false, false},
        {7, 0, 0, 0, "Static-link Library", false, false, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.function);
        pefixture::PeLayout s = pefixture::germanProgram();
        s.fileType = c.type;
        s.fileSubtype = c.subtype;
        s.flagsMask = c.mask;
        s.flags = c.flags;
        const QString path = writeFile(dir, QStringLiteral("f.exe"), pefixture::image(s));
        TFileVersionInfo vi;
        ASSERT_TRUE(GetFileVersionInfo(path, vi));
        EXPECT_EQ(vi.FileFunction, QString::fromLatin1(c.function));
        EXPECT_EQ(vi.DebugBuild, c.debug);
        EXPECT_EQ(vi.PreRelease, c.pre);
        EXPECT_EQ(vi.SpecialBuild, c.special);
        EXPECT_EQ(vi.PrivateBuild, c.priv);
        EXPECT_EQ(vi.Patched, c.patched);
        EXPECT_EQ(vi.InfoInferred, c.inferred);
    }
}

TEST(TavUtilFileInfo, VersionInfoWithoutParts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Without fixed information: strings only, flags false, no function.
    pefixture::PeLayout noFixed = pefixture::germanProgram();
    // Without the fixed part the strings are still read, but the flags stay false and there is no
    // function.
    noFixed.fixedInfo = false;
    TFileVersionInfo vi;
    ASSERT_TRUE(GetFileVersionInfo(writeFile(dir, QStringLiteral("a.exe"), pefixture::image(noFixed)), vi));
    EXPECT_EQ(vi.FileVersion, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(vi.FileFunction, QString());
    EXPECT_FALSE(vi.PreRelease);
    EXPECT_FALSE(vi.PrivateBuild);

    // Without translation table: no strings, but the fixed part.
    pefixture::PeLayout noTrans = pefixture::germanProgram();
    // With no translation table no string is looked up, yet the fixed flags are still decoded.
    noTrans.translations.clear();
    ASSERT_TRUE(GetFileVersionInfo(writeFile(dir, QStringLiteral("b.exe"), pefixture::image(noTrans)), vi));
    EXPECT_EQ(vi.FileVersion, QString());
    EXPECT_EQ(vi.CompanyName, QString());
    EXPECT_TRUE(vi.PreRelease);

    // A library, a text file, a missing file, a damaged program: false,
    // and the record holds at most the type name.
    pefixture::PeLayout dll = pefixture::germanProgram();
    dll.dll = true;
    QByteArray damaged = pefixture::image(pefixture::germanProgram());
    // Overwrites one field of the resource type directory in an otherwise valid image, so parsing
    // must fail.
    pefixture::put32(damaged, pefixture::kTypeDir + 20, 0x80000000u);
    const QString files[] = {
        writeFile(dir, QStringLiteral("lib.dll"), pefixture::image(dll)),
        writeFile(dir, QStringLiteral("text.txt"), QByteArray("Hallo Welt\r\n")),
        writeFile(dir, QStringLiteral("damaged.exe"), damaged),
        writeFile(dir, QStringLiteral("short.exe"), pefixture::image(pefixture::germanProgram()).left(0x180)),
        dir.filePath(QStringLiteral("missing.exe")),
    };
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        TFileVersionInfo v;
        // On failure the stale value must be cleared too, while FileType still holds what
        // GetFileType reports for the same path.
        v.CompanyName = QStringLiteral("stale");
        EXPECT_FALSE(GetFileVersionInfo(f, v));
        EXPECT_EQ(v.CompanyName, QString());
        EXPECT_EQ(v.FileVersion, QString());
        EXPECT_FALSE(v.PreRelease);
        EXPECT_EQ(v.FileType, GetFileType(f));
    }
}

TEST(TavUtilFileInfo, FileTypeFromTheMimeDatabase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString txt = writeFile(dir, QStringLiteral("notes.txt"), QByteArray("Hallo\n"));
    // The type name is the MIME database's comment; for a directory it is at most 80 characters.
    EXPECT_EQ(GetFileType(txt), QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment());
    EXPECT_FALSE(GetFileType(txt).isEmpty());
    EXPECT_LE(GetFileType(dir.path()).size(), 80);
}

TEST(TavUtilFileInfo, AttributeLetters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Letters come from the file's state: a name starting with a dot gives H, mode 0444 gives R,
    // and the other rows fix the letters for folders, links, pipes and sparse files.
    const QString plain = writeFile(dir, QStringLiteral("plain.txt"), "x");
    const QString hiddenRo = writeFile(dir, QStringLiteral(".hidden"), "x");
    ASSERT_EQ(::chmod(QFile::encodeName(hiddenRo).constData(), 0444), 0);
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(sub));
    const QString hiddenDir = dir.filePath(QStringLiteral(".cache"));
    ASSERT_TRUE(QDir().mkdir(hiddenDir));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(plain, link));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString sparse = dir.filePath(QStringLiteral("sparse.bin"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file without writing data leaves 8 MiB of holes, so the file is sparse.
        ASSERT_TRUE(f.resize(8 << 20));
    }
    const struct {
        QString path;
        const char *letters;
    } cases[] = {
        {plain, "A"},
        {hiddenRo, "AHR"},
        {sub, ""},
        {hiddenDir, "H"},
        {link, "Rp"},
        {fifo, "S"},
        {sparse, "ASf"},
        {dir.filePath(QStringLiteral("missing")), ""},
        {QString(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileGetAttrStr(c.path), QLatin1String(c.letters)) << c.path.toStdString();
}

TEST(TavUtilFileInfo, FileSizes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The upper-case name shows that exact paths are compared with case while masks are not.
    const QString big = dir.filePath(QStringLiteral("Big.BIN"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(5) << 30));  // sparse: no 5 GiB on disk
    }
    writeFile(dir, QStringLiteral("a.txt"), QByteArray(10, 'a'));
    writeFile(dir, QStringLiteral("b.txt"), QByteArray(20, 'b'));
    // The size of a link is that of its target, b.txt with 20 bytes.
    QFile::link(dir.filePath(QStringLiteral("b.txt")), dir.filePath(QStringLiteral("link.txt")));
    const struct {
        QString path;
        int64_t size;
    } cases[] = {
        {big, 5368709120},
        {dir.filePath(QStringLiteral("a.txt")), 10},
        {dir.filePath(QStringLiteral("link.txt")), 20},
        {dir.filePath(QStringLiteral("*.txt")), 10},        // first match by name
        {dir.filePath(QStringLiteral("b.*")), 20},
        {dir.filePath(QStringLiteral("big.bin")), -1},      // paths are exact
        {dir.filePath(QStringLiteral("*.bin")), 5368709120}, // masks are not
        {dir.filePath(QStringLiteral("?.TXT")), 10},
        {dir.filePath(QStringLiteral("*.doc")), -1},
        {dir.filePath(QStringLiteral("missing")), -1},
        {dir.path(), 0},
        {QString(), -1},
    };
    // A directory gives 0, while a missing or empty path gives -1.
    for (const auto &c : cases)
        EXPECT_EQ(GetFileSize64(c.path), c.size) << c.path.toStdString();
}

TEST(TavUtilFileInfo, ReadOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ro = writeFile(dir, QStringLiteral("ro.txt"), "x");
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0444), 0);
    const QString rw = writeFile(dir, QStringLiteral("rw.txt"), "x");
    EXPECT_TRUE(FileIsReadOnly(ro));
    // A mask is accepted too and checks the first matching file.
    EXPECT_TRUE(FileIsReadOnly(dir.filePath(QStringLiteral("r?.txt"))));
    EXPECT_FALSE(FileIsReadOnly(rw));
    EXPECT_FALSE(FileIsReadOnly(dir.filePath(QStringLiteral("missing.txt"))));
}

// Holds a classic record lock from a child process until killed.
class LockingChild {
public:
    // A pipe tells the parent whether the child got the lock. On a failed pipe or fork, m_pid
    // stays at or below zero and locked() stays false, which the test asserts.
    explicit LockingChild(const QByteArray &path)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            int fd = ::open(path.constData(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            // A zero start and length lock the whole file.
            const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0) ? '1' : '0';
            (void)!::write(fds[1], &ok, 1);
            // The child waits here until killed, so it holds the lock and never returns into the
            // test framework.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char ok = '0';
        // The blocking read waits until the child has tried to lock, so locked() reflects the lock
        // before the test goes on.
        if (m_pid > 0 && ::read(fds[0], &ok, 1) == 1)
            m_locked = ok == '1';
        ::close(fds[0]);
    }
    ~LockingChild()
    {
        // SIGKILL drops the child's lock and waitpid reaps it, so the check after this scope sees
        // the file free.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

TEST(TavUtilFileInfo, FileInUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, QStringLiteral("data.csv"), "a;b\r\n");
    const QByteArray name = QFile::encodeName(path);

    EXPECT_FALSE(IsFileInUse(dir.filePath(QStringLiteral("missing.csv"))));
    EXPECT_FALSE(IsFileInUse(dir.path()));
    EXPECT_FALSE(IsFileInUse(path));
    {
        // Open for writing without a lock: Linux programs share files freely.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_FALSE(IsFileInUse(path));
    }
    // Both exclusive and shared flock locks count as in use, and closing the descriptor frees the
    // file again.
    for (int how : {LOCK_EX, LOCK_SH}) {
        int fd = ::open(name.constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, how), 0);
        EXPECT_TRUE(IsFileInUse(path)) << how;
        ::close(fd);
        EXPECT_FALSE(IsFileInUse(path)) << how;
    }
    {
        int fd = ::open(name.constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 2;
        fl.l_len = 1;  // a lock on part of the file counts too
        // An open-file-description lock on one byte, placed from this same process, must still be
        // seen.
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        EXPECT_TRUE(IsFileInUse(path));
        ::close(fd);
        EXPECT_FALSE(IsFileInUse(path));
    }
    {
        LockingChild child(name);
        ASSERT_TRUE(child.locked());
        EXPECT_TRUE(IsFileInUse(path));
        EXPECT_TRUE(IsFileInUse(path));  // asking leaves the other's lock alone
    }
    EXPECT_FALSE(IsFileInUse(path));
}

TEST(TavUtilFileInfo, URLOfInternetShortcuts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString url = QStringLiteral("https://www.example.org/a?b=c&d=ü");
    // Section and key names match without regard to case, blanks are trimmed, surrounding quotes
    // are dropped, only the InternetShortcut section counts, and UTF-16 with a mark is decoded.
    const struct {
        const char *what;
        QByteArray content;
        QString expected;
    } cases[] = {
        {"plain", "[InternetShortcut]\r\nURL=" + url.toLatin1() + "\r\n", url},
        {"case and blanks", "[DEFAULT]\nBASEURL=x\n[ internetshortcut ]\n  url = " + url.toLatin1() + "  \n", url},
        {"quoted", "[InternetShortcut]\r\nURL=\"" + url.toLatin1() + "\"\r\n", url},
        {"other section only", "[Other]\r\nURL=http://x/\r\n", QString()},
        {"key in a later section", "[InternetShortcut]\r\nIconIndex=0\r\n[Other]\r\nURL=http://x/\r\n", QString()},
        {"UTF-16 with mark", QByteArray("\xFF\xFE", 2) + TEncoding::Unicode()->GetBytes(
                                 QStringLiteral("[InternetShortcut]\r\nURL=") + url + QStringLiteral("\r\n")),
         url},
        {"empty", QByteArray(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(URLFromShortcut(writeFile(dir, QStringLiteral("s.url"), c.content)), c.expected);
    }
    EXPECT_EQ(URLFromShortcut(dir.filePath(QStringLiteral("missing.url"))), QString());
}

TEST(TavUtilFileInfo, VolumeLabel)
{
    // No label is found for a drive letter, an empty path or a missing folder.
    EXPECT_EQ(GetVolumeLabel(QStringLiteral("C")), QString());
    EXPECT_EQ(GetVolumeLabel(QString()), QString());
    EXPECT_EQ(GetVolumeLabel(QStringLiteral("/no/such/folder/anywhere")), QString());
}

TEST(TavUtilFileInfo, StrToFileKeepsTheOldFileWhenItCannotWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing folder and a directory as the target both throw EFCreateError, and the directory
    // is left in place.
    EXPECT_THROW(StrToFile(dir.filePath(QStringLiteral("no/such/folder/x.txt")), QStringLiteral("x")), EFCreateError);
    EXPECT_THROW(StrToFile(dir.path(), QStringLiteral("x")), EFCreateError);
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());

    // Replacing keeps the file's permissions and writes through a link.
    const QString target = writeFile(dir, QStringLiteral("target.txt"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    // Writing through the link keeps the link a link, puts the text into the target and keeps its
    // 0640 mode.
    StrToFile(link, QStringLiteral("neu"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("neu"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}


// A named pipe in a listed folder has no content to wait for: the routines
// that read files answer at once instead of blocking until a writer appears.
TEST(TavUtilFileInfo, NamedPipesAreNotWaitedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        std::function<bool(const QString &)> answersEmpty;
    } cases[] = {
        {"pipe.url", [](const QString &p) { return URLFromShortcut(p).isEmpty(); }},
        {"pipe.exe",
         [](const QString &p) {
             TFileVersionInfo vi;
             return !GetFileVersionInfo(p, vi);
         }},
        {"pipe.txt", [](const QString &p) { return GetFileEncoding(p) == TEncoding::ANSI(); }},
        {"pipe.csv", [](const QString &p) { return !FileMayBeUTF8(p); }},
        {"pipe.doc", [](const QString &p) { return !GetFileType(p).isEmpty(); }},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::mkfifo(native.constData(), 0644), 0) << c.name;
        // The check runs on its own thread, so a reader that blocks cannot hang the test itself.
        auto answer = std::async(std::launch::async, c.answersEmpty, path);
        // prompt records whether the answer came within three seconds.
        const bool prompt = answer.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        // Let a blocked reader go: writers come and go until it is done.
        while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            // A non-blocking open for writing succeeds only while a reader has the pipe open, so
            // it retries until it frees a reader blocked in open.
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        EXPECT_TRUE(prompt) << c.name;
        // get comes after the loop, so the future is ready and the call cannot block.
        EXPECT_TRUE(answer.get()) << c.name;
    }
}

} // namespace
