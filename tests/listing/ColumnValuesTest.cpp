/*
 * Checks the display text and sort value that TFileColValues gives for each column kind. The
 * fixture writes files into a temporary folder, finds each one's directory entry with
 * TFolderHandle, passes it to SetFile and reads both outputs back from PrintCol. The global format
 * settings are reset for every test and given ',' as decimal and '.' as thousands separator, so
 * expected numbers such as "1,5 KB" are fixed; TearDown puts the saved settings back. Further
 * tests take entries from TFindFile scans, sort rows with CompareContent, use names that are not
 * UTF-8 and open pipes that must never be read.
 */
#include "listing/ColumnValues.h"
#include "listing/FindFile.h"

#include "foundation/TavUtilCompare.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilEncoding.h"
#include "foundation/TavUtilFileInfo.h"
#include "foundation/TavUtilImage.h"
#include "foundation/TavUtilText.h"
#include "platform/rtl/FileNames.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both outputs of one PrintCol call: the text the column shows and the value it sorts by, which is
// empty for kinds that have none.
struct Cell {
    QString display;
    QString sort;
};

class ColumnValuesTest : public ::testing::Test {
protected:
    // The saved copy lets TearDown restore the process-wide settings. The canonical folder path is
    // the one the expected paths below are built from, so a symlink inside the temporary path
    // cannot make them differ.
    void SetUp() override
    {
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings();
        SetLocalFormat(FormatSettings(), u',', u'.');
        ASSERT_TRUE(tmp.isValid());
        folder = QDir(tmp.path()).canonicalPath();
    }
    void TearDown() override { FormatSettings() = m_saved; }

    // Creates or overwrites a file in the test folder. The modification time is set only when a
    // valid one is given, and only after the content is flushed.
    void write(const QString &name, const QByteArray &content, const QDateTime &modified = QDateTime())
    {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.flush();   // a later flush would set the time anew
        if (modified.isValid()) {
            ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }

    // The directory entry as the scan finds it.
    TSearchRec entry(const QString &name) const
    {
        TFolderHandle h;
        EXPECT_TRUE(h.Open(QFile::encodeName(folder)));
        std::vector<TSearchRec> entries;
        EXPECT_TRUE(h.ReadEntries(entries));
        // Linear search for the exact name among all entries the folder handle reads.
        for (const TSearchRec &r : entries) {
            if (r.Name == name)
                return r;
        }
        // A missing entry fails the test but still returns an empty record, so the caller can go
        // on and report its own mismatches.
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }

    // Both outputs start as "old", so a kind that leaves an output untouched instead of setting or
    // clearing it shows up as a mismatch. The single values object is shared by every call.
    Cell cell(const QString &name, TFileSelType kind)
    {
        const TSearchRec r = entry(name);
        // The entry's own size is passed as the file size.
        values.SetFile(folder, r, r.Size);
        Cell c{QStringLiteral("old"), QStringLiteral("old")};
        values.PrintCol(kind, c.sort, c.display);
        return c;
    }

    QTemporaryDir tmp;
    QString folder;
    TFileColValues values;

private:
    TFormatSettings m_saved;
};

// A wall-clock time in the machine's time zone, so the date and time columns show exactly these
// fields whatever the zone is.
QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

}  // namespace

TEST_F(ColumnValuesTest, TextsAndSortValuesOfTheFileKinds)
{
    // 1536 bytes: shown as "1.536" with the thousands dot, and as 1536 / 1024 = 1,5 KB in the
    // biggest unit. The time has seconds, so the sort value "13:05:09" can be told apart from the
    // shown "13:05".
    write("size.bin", QByteArray(1536, 'x'), local(2023, 7, 4, 13, 5, 9));
    write("Foto.JPG", "jpeg");
    write("archive.tar.gz", "gz");
    write("README", "");
    // A name without a dot and a name that starts with a dot test the edge cases of the extension
    // split.
    write(".bashrc", "");

    // Each row lists file, kind, expected text and expected sort value. The extension is
    // lowercased and the short name uppercased, "archive.tar.gz" is split at its last dot, and
    // ".bashrc" is all extension.
    const struct {
        const char *file;
        TFileSelType kind;
        const char *display;
        const char *sort;
    } cases[] = {
        {"size.bin", fstFileSizeBytes, "1.536", "1536"},
        {"size.bin", fstFileSizeBiggestUnit, "1,5 KB", "1536"},
        {"README", fstFileSizeBytes, "0", "0"},
        {"README", fstFileSizeBiggestUnit, "0 Bytes", "0"},
        {"size.bin", fstFileModifyDate, "04.07.2023", "2023-07-04"},
        {"size.bin", fstFileModifyTime, "13:05", "13:05:09"},
        {"Foto.JPG", fstFileExt, ".jpg", ""},
        {"Foto.JPG", fstFileNameNoExtReal, "Foto", ""},
        {"Foto.JPG", fstFileNameExtReal, "Foto.JPG", ""},
        {"Foto.JPG", fstFileNameShort, "FOTO.JPG", ""},
        {"archive.tar.gz", fstFileNameNoExtReal, "archive.tar", ""},
        {"archive.tar.gz", fstFileExt, ".gz", ""},
        {"archive.tar.gz", fstFileNameNoExtDisplay, "archive.tar", ""},
        {"README", fstFileExt, "", ""},
        {"README", fstFileNameNoExtReal, "README", ""},
        {"README", fstFileNameExtDisplay, "README", ""},
        {".bashrc", fstFileExt, ".bashrc", ""},
        {"README", fstCounter, "", ""},
        {"README", fstCounterZeros, "", ""},
        {"README", fstNone, "", ""},
        {"Foto.JPG", fstURL, "", ""},
        {"Foto.JPG", fstHTMLTitle, "", ""},
        // A file that is not what its name says leaves the reader kinds empty;
        // the photo date then sorts before every real date.
        {"Foto.JPG", fstImageWidth, "", ""},
        {"Foto.JPG", fstEXIFPhotoDate, "", "0"},
        {"Foto.JPG", fstMmDuration, "", ""},
        {"Foto.JPG", fstVerFileVersion, "", ""},
        {"Foto.JPG", fstChecksumMD5, "ab4f3ccba74857c5f2ba0d5b7dbf65e1", ""},
        {"Foto.JPG", fstOfficeTitle, "", ""},
    };
    // Every row reuses the same values object, so each row also checks that nothing from the
    // previous file or kind lingers.
    for (const auto &c : cases) {
        const Cell got = cell(QString::fromUtf8(c.file), c.kind);
        EXPECT_EQ(got.display, QString::fromUtf8(c.display)) << c.file << " " << FileSelTypeToStr(c.kind).toStdString();
        EXPECT_EQ(got.sort, QString::fromUtf8(c.sort)) << c.file << " " << FileSelTypeToStr(c.kind).toStdString();
    }
}

TEST_F(ColumnValuesTest, PathKinds)
{
    // Two folder levels, so the depth kind can show one or two trailing folder names.
    ASSERT_TRUE(QDir(folder).mkpath("a/b"));
    const QString sub = folder + QStringLiteral("/a/b");
    QFile(sub + QStringLiteral("/x.txt")).open(QIODevice::WriteOnly);
    TFolderHandle h;
    ASSERT_TRUE(h.Open(QFile::encodeName(sub)));
    std::vector<TSearchRec> entries;
    ASSERT_TRUE(h.ReadEntries(entries));
    ASSERT_EQ(entries.size(), 1u);

    values.SetFile(sub, entries[0], entries[0].Size);
    const auto display = [&](TFileSelType kind) {
        QString s, d;
        values.PrintCol(kind, s, d);
        return d;
    };
    // The real folder has no trailing slash, while the display folder has one.
    EXPECT_EQ(display(fstDirReal), sub);
    EXPECT_EQ(display(fstDirAndFileNameReal), sub + QStringLiteral("/x.txt"));
    EXPECT_EQ(display(fstDirDisplay), sub + u'/');
    EXPECT_EQ(display(fstDirAndFileNameDisplay), sub + QStringLiteral("/x.txt"));
    EXPECT_EQ(display(fstDirRealDepth), "b");
    // DirRealDepth sets how many trailing folders the depth kind shows. The check before it shows
    // that one is the default.
    values.DirRealDepth = 2;
    EXPECT_EQ(display(fstDirRealDepth), "a/b");
    QString sort, text;
    // The preview kind gives the full path as both its text and its sort value.
    values.PrintCol(fstImagePreview, sort, text);
    EXPECT_EQ(text, sub + QStringLiteral("/x.txt"));
    EXPECT_EQ(sort, text);

    // A file in the root folder.
    TSearchRec root;
    // A record built by hand with just a name; the file does not exist on disk.
    root.Name = QStringLiteral("vmlinuz");
    values.SetFile(QStringLiteral("/"), root, 0);
    // In the root folder no second slash is added, and the folder, display folder and depth kinds
    // all show "/".
    EXPECT_EQ(display(fstDirAndFileNameReal), "/vmlinuz");
    EXPECT_EQ(display(fstDirDisplay), "/");
    EXPECT_EQ(display(fstDirReal), "/");
    EXPECT_EQ(display(fstDirRealDepth), "/");
}

TEST_F(ColumnValuesTest, KindsThatReadTheFile)
{
    write("Seite.HTML", "<html><head><title>Willkommen</title></head></html>");
    // This .txt file holds a title tag too, yet must show no title. It is also the negative case
    // for the URL kind and the writable file for the attribute check.
    write("notiz.txt", "<title>nicht gemeint</title>");
    write("Link.URL", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
    write("Foto.JPG", "jpeg");
    write("fest.txt", "");
    // Read-only for owner and group: the attribute text becomes "AR" instead of "A".
    QFile::setPermissions(folder + QStringLiteral("/fest.txt"), QFile::ReadOwner | QFile::ReadGroup);

    EXPECT_EQ(cell("Seite.HTML", fstHTMLTitle).display, "Willkommen");
    EXPECT_EQ(cell("notiz.txt", fstHTMLTitle).display, "");
    EXPECT_EQ(cell("Link.URL", fstURL).display, "https://example.org/");
    EXPECT_EQ(cell("notiz.txt", fstURL).display, "");
    EXPECT_EQ(cell("fest.txt", fstFileAttrib).display, "AR");
    EXPECT_EQ(cell("notiz.txt", fstFileAttrib).display, "A");

    // The type text is not fixed here. It only has to be non-empty and equal to what GetFileType
    // gives for the same path, and the extension description kind must show the same text.
    const Cell type = cell("Foto.JPG", fstFileType);
    EXPECT_FALSE(type.display.isEmpty());
    EXPECT_EQ(type.display, GetFileType(folder + QStringLiteral("/Foto.JPG")));
    EXPECT_EQ(cell("Foto.JPG", fstFileExtDesc).display, type.display);
    // The photo holds only four bytes of text, yet it still gets the JPEG icon name; the .txt file
    // gets the plain-text one.
    EXPECT_EQ(cell("Foto.JPG", fstFileIcon).display, "image-jpeg");
    EXPECT_EQ(cell("notiz.txt", fstFileIcon).display, "text-plain");
}

// The sort value, else the text, compared as the listing compares its sort
// column, gives the order the values mean.
TEST_F(ColumnValuesTest, SortValuesOrderAsTheTextsMean)
{
    // Sizes of 999, 1536, 10240 and 2097152 bytes, and dates and times chosen so that the order of
    // the texts and the order of the values differ.
    write("a", QByteArray(999, 'x'), local(2023, 7, 4, 9, 30, 0));
    write("b", QByteArray(1536, 'x'), local(2022, 8, 5, 13, 5, 9));
    write("c", QByteArray(10 * 1024, 'x'), local(2023, 7, 10, 13, 5, 8));
    write("d", QByteArray(2 * 1024 * 1024, 'x'), local(2021, 12, 31, 23, 59, 59));

    // Builds rows a to d with their cells and sorts them stably by the sort value, or by the
    // display text where that is empty, using the comparison of the kind's content type. It
    // returns the names joined in the resulting order.
    const auto order = [&](TFileSelType kind) {
        std::vector<std::pair<Cell, QString>> rows;
        for (const char *name : {"a", "b", "c", "d"})
            rows.push_back({cell(QString::fromLatin1(name), kind), QString::fromLatin1(name)});
        const TContentType type = FileSelToContentType(kind);
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &x, const auto &y) {
            const QString &kx = x.first.sort.isEmpty() ? x.first.display : x.first.sort;
            const QString &ky = y.first.sort.isEmpty() ? y.first.display : y.first.sort;
            return CompareContent(kx, ky, type, true, noFirst) < 0;
        });
        QString r;
        for (const auto &row : rows)
            r += row.second;
        return r;
    };
    // Bytes: 999 < 1536 < 10240 < 2097152 gives abcd. Dates 2021-12-31, 2022-08-05, 2023-07-04 and
    // 2023-07-10 give dbac. Times 09:30:00, 13:05:08, 13:05:09 and 23:59:59 give acbd; b and c
    // both show 13:05, and only the seconds in their sort values order them.
    const struct { TFileSelType kind; const char *want; } cases[] = {
        {fstFileSizeBytes, "abcd"},
        {fstFileSizeBiggestUnit, "abcd"},   // "1,5 KB" < "10 KB" < "2 MB" < "999 Bytes" as texts
        {fstFileModifyDate, "dbac"},        // "04.07.2023" < "05.08.2022" as texts
        {fstFileModifyTime, "acbd"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(order(c.kind), QString::fromLatin1(c.want)) << FileSelTypeToStr(c.kind).toStdString();
}

// The entries the scan engine reports feed the column values directly.
TEST_F(ColumnValuesTest, ValuesOfTheEntriesTheScanFinds)
{
    ASSERT_TRUE(QDir(folder).mkpath("Sub"));
    write("Sub/Bericht.PDF", QByteArray(2048, 'x'), local(2023, 7, 4, 13, 5, 9));
    // A scan of the test folder that also descends into subfolders.
    TFindFile scan;
    scan.SetLocation(folder);
    scan.SetSubDirs(true);
    scan.FileMask = QStringLiteral("*.*");
    QStringList rows;
    // Each found entry goes straight into SetFile with the folder and size the scan reports. Four
    // columns are then printed and joined with '|'.
    scan.OnFound = [&](TFindFile *, const QString &Folder, TSearchRec &FileInfo, int64_t FileSize) {
        values.SetFile(Folder, FileInfo, FileSize);
        QStringList cells;
        for (TFileSelType k : {fstDirAndFileNameReal, fstFileExt, fstFileSizeBiggestUnit, fstFileModifyDate}) {
            QString sort, text;
            values.PrintCol(k, sort, text);
            cells << text;
        }
        rows << cells.join(u'|');
    };
    scan.Execute();
    // A single row for the PDF; the folder Sub itself yields none. The extension is lowercased,
    // and 2048 bytes show as "2 KB" with no decimal.
    EXPECT_EQ(rows, QStringList{folder + QStringLiteral("/Sub/Bericht.PDF|.pdf|2 KB|04.07.2023")});
}

// A folder and files whose names hold bytes that are no UTF-8 (0xFF never is):
// the scan finds them, and everything that reads or examines a file by its
// decoded name reaches the very same file.
TEST_F(ColumnValuesTest, FilesWhoseNamesAreNotUtf8)
{
    // The folder is made through the C API with the raw 0xFF byte in its name.
    const QByteArray dirRaw = QFile::encodeName(folder) + "/Ordner\xff";
    ASSERT_EQ(::mkdir(dirRaw.constData(), 0755), 0);
    // QTemporaryDir cannot remove names Qt cannot encode: remove them here.
    struct RawTree {
        QByteArray dir;
        QList<QByteArray> files;
        // Runs at scope exit, also when an ASSERT returns early. It removes each recorded file and
        // then the folder.
        ~RawTree()
        {
            for (const QByteArray &f : files)
                ::unlink((dir + '/' + f).constData());
            ::rmdir(dir.constData());
        }
    } made{dirRaw, {}};
    // The name is recorded before the create, so cleanup covers it. O_EXCL makes the create fail
    // if the name already exists, and mode sets the permission bits; 0444 gives the read-only
    // file.
    const auto make = [&](const QByteArray &name, const QByteArray &content, mode_t mode) {
        made.files << name;
        const int fd = ::open((dirRaw + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
    };
    const QByteArray html = "<html><head>\n<title>Gr\xc3\xbc\xc3\x9f" "e</title>\n</head></html>\n";
    // A real 3 x 2 PNG encoded in memory, used for the bitmap loader and the icon check.
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QImage(3, 2, QImage::Format_RGB32).save(&buf, "PNG");
    }
    make("seite\xff.html", html, 0644);
    make("daten\xff", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n", 0644);   // no extension: known by content
    make("link\xff.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n", 0644);
    make("fest\xff.txt", "", 0444);
    make("bild\xff.png", png, 0644);

    // Every later lookup and expected path uses the names as DecodeFileName maps them from the raw
    // bytes.
    const QString dir = DecodeFileName(dirRaw);
    const auto path = [&](const char *name) { return dir + u'/' + DecodeFileName(QByteArray(name)); };
    ASSERT_NE(path("seite\xff.html").toUtf8(), dirRaw + "/seite\xff.html");   // Qt's own encoding misses it

    // Keyed by the decoded file name. Each value keeps the folder and the record the scan
    // reported.
    std::map<QString, std::pair<QString, TSearchRec>> found;
    TFindFile scan;
    scan.SetLocation(dir);
    scan.FileMask = QStringLiteral("*");
    scan.OnFound = [&](TFindFile *, const QString &Folder, TSearchRec &FileInfo, int64_t) {
        found[FileInfo.Name] = {Folder, FileInfo};
    };
    scan.Execute();
    // Exactly the five files made above must be found.
    ASSERT_EQ(found.size(), 5u);

    const QMimeDatabase db;
    // The expected type text for the PDF without an extension is the MIME database's comment, cut
    // to 80 characters.
    const QString pdf = db.mimeTypeForName(QStringLiteral("application/pdf")).comment().left(80);
    ASSERT_FALSE(pdf.isEmpty());
    const struct {
        const char *file;
        TFileSelType kind;
        QString display;
    } cases[] = {
        {"seite\xff.html", fstFileNameExtReal, DecodeFileName(QByteArray("seite\xff.html"))},
        {"seite\xff.html", fstDirAndFileNameReal, path("seite\xff.html")},
        {"seite\xff.html", fstFileSizeBytes, QString::number(html.size())},
        {"seite\xff.html", fstHTMLTitle, QStringLiteral("Grüße")},
        {"seite\xff.html", fstFileAttrib, QStringLiteral("A")},
        {"fest\xff.txt", fstFileAttrib, QStringLiteral("AR")},
        {"link\xff.url", fstURL, QStringLiteral("https://example.org/")},
        {"daten\xff", fstFileType, pdf},
        {"daten\xff", fstFileIcon, QStringLiteral("application-pdf")},
        {"bild\xff.png", fstFileIcon, QStringLiteral("image-png")},
    };
    // Each case looks up the scan's own record, checks that its folder is the decoded folder, and
    // prints the kind from that record.
    for (const auto &c : cases) {
        const auto it = found.find(DecodeFileName(QByteArray(c.file)));
        ASSERT_NE(it, found.end()) << c.file;
        EXPECT_EQ(it->second.first, dir);
        values.SetFile(it->second.first, it->second.second, it->second.second.Size);
        QString sort, text;
        values.PrintCol(c.kind, sort, text);
        EXPECT_EQ(text, c.display) << QByteArray(c.file).toHex().constData() << " "
                                   << FileSelTypeToStr(c.kind).toStdString();
    }

    // The same routines called directly by the decoded name.
    const QString page = path("seite\xff.html");
    EXPECT_TRUE(FileExists(page));
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_EQ(FileGetAttrStr(page), "A");
    EXPECT_EQ(GetFileSize64(page), html.size());
    // A wildcard in the name still yields the size of the one file that matches it.
    EXPECT_EQ(GetFileSize64(dir + QStringLiteral("/seite*.html")), html.size());
    EXPECT_EQ(GetFileType(path("daten\xff")), pdf);
    EXPECT_EQ(ExtractHTMLTitle(page), QStringLiteral("Grüße"));
    EXPECT_EQ(GetFileEncoding(page), TEncoding::UTF8());
    // The first line comes back without its newline.
    EXPECT_EQ(CreateStreamReader(page)->ReadLine(), "<html><head>");
    TStringList lines;
    lines.LoadFromFile(page);
    // Three lines, because the HTML text holds three newline characters.
    EXPECT_EQ(lines.Count(), 3);
    TBitmap picture;
    EXPECT_TRUE(FileToBitmap(path("bild\xff.png"), picture));
    EXPECT_EQ(picture.size(), QSize(3, 2));

    // A second descriptor on the read-only file. Merely holding it open does not count as in use;
    // only the exclusive flock makes IsFileInUse report true.
    const int held = ::open((dirRaw + "/fest\xff.txt").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    EXPECT_FALSE(IsFileInUse(path("fest\xff.txt")));
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_TRUE(IsFileInUse(path("fest\xff.txt")));
    ::close(held);
}

// A pipe named like a page or shortcut is not read: its data belongs to the
// program writing it, and without a writer a read would wait.
TEST_F(ColumnValuesTest, KindsThatReadTheFileLeavePipesAlone)
{
    const QByteArray shortcut = "[InternetShortcut]\r\nURL=https://example.org/\r\n";
    const QByteArray page = "<html><title>Gestohlen</title></html>\n";
    // Two pipes named like a shortcut and a page, and a symlink whose target is a pipe, so
    // following a link must not lead to a read either.
    const struct {
        const char *name;
        TFileSelType kind;
        const char *linkTo;   // a link to a pipe of that name
        QByteArray content;
    } cases[] = {
        {"pipe.url", fstURL, nullptr, shortcut},
        {"pipe.htm", fstHTMLTitle, nullptr, page},
        {"link.url", fstURL, "other-pipe", shortcut},
    };
    for (const auto &c : cases) {
        QString path = folder + u'/' + QLatin1String(c.name);
        if (c.linkTo) {
            const QString target = folder + u'/' + QLatin1String(c.linkTo);
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
            path = target;
        }
        // For the link case the pipe is made at the link's target, otherwise at the name itself.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        // Another program holds the pipe open and has written into it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, c.content.constData(), size_t(c.content.size())), ssize_t(c.content.size()));

        // The column must come back empty: neither the "old" placeholder nor any of the pipe's
        // content.
        EXPECT_EQ(cell(QLatin1String(c.name), c.kind).display, "") << c.name;

        // Reads with room to spare. Getting back exactly the bytes written shows that the column
        // code took none of them.
        QByteArray left(c.content.size() + 16, '\0');
        const ssize_t n = ::read(fd, left.data(), size_t(left.size()));
        EXPECT_EQ(n, ssize_t(c.content.size())) << c.name << ": data taken from the pipe";
        ::close(fd);
    }
}
