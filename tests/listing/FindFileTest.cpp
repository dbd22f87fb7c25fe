/*
 * Checks TFindFile, the folder walk, and TSearchThread, which runs a walk on its own thread. Most
 * tests build a small tree in a temporary folder and compare the walk's file list, per-folder
 * counts and sizes with GNU find run over the same tree. Results are read from three places: the
 * Files list when FillFiles is set, the TFolderInfo nodes below Root(), and the OnFound,
 * OnNewFolder, OnFilesListed and OnNewFolderUp handlers. The thread tests cover the start gate,
 * cancelling, a failing handler and reading progress while a walk runs.
 */
#include "listing/FindFile.h"

#include "foundation/TavUtilPaths.h"
#include "platform/rtl/FileNames.h"
#include "platform/os/SyncObjs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Writes size bytes of 'x' under the encoded name through POSIX calls, so the file has exactly
// that size; a failed ASSERT returns from this helper only, and the test goes on.
void writeFile(const QString &path, qsizetype size)
{
    const QByteArray p = EncodeFileName(path);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << p.constData();
    const QByteArray data(size, 'x');
    ASSERT_EQ(::write(fd, data.constData(), size_t(size)), ssize_t(size));
    ::close(fd);
}

void makeDir(const QString &path)
{
    ASSERT_EQ(::mkdir(EncodeFileName(path).constData(), 0755), 0) << path.toStdString();
}

// The test tree: three levels below the root, sizes around the bounds, dot
// files, a hidden and an empty folder, blanks and umlauts.
struct Tree {
    // Owns the folder; the whole tree is removed with the Tree.
    QTemporaryDir tmp;
    QString root;

    Tree()
    {
        root = tmp.path();
        const QString r = root + u'/';
        // Sizes 99, 100 and 101 sit on both sides of the size bounds used below, with 0 and 1000
        // at the ends.
        writeFile(r + "a0.txt", 0);
        writeFile(r + "a99.txt", 99);
        writeFile(r + "a100.txt", 100);
        writeFile(r + "a101.dat", 101);
        writeFile(r + "a1000.log", 1000);
        writeFile(r + ".dotfile", 10);
        writeFile(r + QStringLiteral("Blank Name ü.txt"), 100);
        writeFile(r + "noext", 5);
        makeDir(r + "sub1");
        writeFile(r + "sub1/b100.txt", 100);
        writeFile(r + "sub1/b101.TXT", 101);
        writeFile(r + "sub1/.hid", 1);
        makeDir(r + "sub1/deep2");
        writeFile(r + "sub1/deep2/c99.txt", 99);
        writeFile(r + "sub1/deep2/c1000.dat", 1000);
        makeDir(r + "sub1/deep2/deep3");
        writeFile(r + "sub1/deep2/deep3/d5.txt", 5);
        makeDir(r + ".hiddendir");
        writeFile(r + ".hiddendir/h1.txt", 1);
        makeDir(r + "empty");
        makeDir(r + QStringLiteral("Ördner mit Leer"));
        writeFile(r + QStringLiteral("Ördner mit Leer/e0.txt"), 0);
        writeFile(r + QStringLiteral("Ördner mit Leer/e1000.txt"), 1000);
    }
};

// Runs find and returns its output lines decoded and sorted, so they compare with the walk's
// sorted list whatever the directory order.
QStringList runFind(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("find"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    QStringList lines;
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
        if (!l.isEmpty())
            lines << DecodeFileName(l);
    lines.sort();
    return lines;
}

QStringList scanFiles(TFindFile &ff)
{
    // FillFiles must be set before Execute for Files() to collect the full paths.
    ff.FillFiles = true;
    ff.Execute();
    QStringList got = ff.Files().ToQStringList();
    got.sort();
    return got;
}

int64_t findSum(const QString &dir, bool ownOnly)
{
    QStringList args{dir};
    // -maxdepth 1 keeps only the folder's own files, matching a node's Files and Size; without it
    // the totals take in every subfolder.
    if (ownOnly)
        args << "-maxdepth" << "1";
    args << "-type" << "f" << "-printf" << "%s\n";
    int64_t sum = 0;
    for (const QString &l : runFind(args))
        sum += l.toLongLong();
    return sum;
}

int64_t findCount(const QString &dir, bool ownOnly)
{
    QStringList args{dir};
    if (ownOnly)
        args << "-maxdepth" << "1";
    args << "-type" << "f";
    return runFind(args).size();
}

std::vector<TFolderInfo *> allNodes(TFindFile &ff)
{
    std::vector<TFolderInfo *> nodes;
    // Pre-order over the nodes below the synthetic Root; Root itself is never in the list.
    for (TFolderInfo *n = ff.Root()->Childs.First(); n; n = n->GetNext())
        nodes.push_back(n);
    return nodes;
}

} // namespace

TEST(FindFile, FilesFoundEqualFind)
{
    Tree t;
    // Two files without the owner's write bit, for the read-only case.
    ASSERT_EQ(::chmod(EncodeFileName(t.root + "/a99.txt").constData(), 0444), 0);
    ASSERT_EQ(::chmod(EncodeFileName(t.root + "/sub1/deep2/c1000.dat").constData(), 0400), 0);
    struct Case {
        const char *what;
        std::function<void(TFindFile &)> setup;
        QStringList findArgs;
    } cases[] = {
        {"depth all", [](TFindFile &ff) { ff.FolderDepth = -1; }, {"-type", "f"}},
        {"depth 0", [](TFindFile &ff) { ff.FolderDepth = 0; }, {"-maxdepth", "1", "-type", "f"}},
        {"depth 1", [](TFindFile &ff) { ff.FolderDepth = 1; }, {"-maxdepth", "2", "-type", "f"}},
        {"size above 100", [](TFindFile &ff) { ff.FolderDepth = -1; ff.FileSizeMinUse = true; ff.FileSizeMin = 100; },
         {"-type", "f", "-size", "+100c"}},
        {"size below 1000", [](TFindFile &ff) { ff.FolderDepth = -1; ff.FileSizeMaxUse = true; ff.FileSizeMax = 1000; },
         {"-type", "f", "-size", "-1000c"}},
        {"size between 99 and 101",
         [](TFindFile &ff) {
             ff.FolderDepth = -1;
             ff.FileSizeMinUse = ff.FileSizeMaxUse = true;
             ff.FileSizeMin = 99;
             ff.FileSizeMax = 101;
         },
         {"-type", "f", "-size", "100c"}},
        {"masks with exclusion",
         [](TFindFile &ff) {
             ff.FolderDepth = -1;
             ff.FileMask = "*.txt;*.LOG";
             ff.FileMaskExclude = "a*;*.*";
         },
         {"-type", "f", "(", "-iname", "*.txt", "-o", "-iname", "*.log", ")", "!", "-iname", "a*"}},
        {"files without extension", [](TFindFile &ff) { ff.FolderDepth = -1; ff.FileMask = "*."; },
         {"-type", "f", "!", "-name", "*.*"}},
        {"hidden no", [](TFindFile &ff) { ff.FolderDepth = -1; ff.AttrHidden = blFalse; },
         {"-type", "f", "!", "-name", ".*"}},
        {"read-only yes", [](TFindFile &ff) { ff.FolderDepth = -1; ff.AttrReadOnly = blTrue; },
         {"-type", "f", "!", "-perm", "-u=w"}},
        {"ignored file name", [](TFindFile &ff) { ff.FolderDepth = -1; ff.IgnoreFile().Add("C99.TXT"); },
         {"-type", "f", "!", "-iname", "c99.txt"}},
    };
    // The size bounds are exclusive: a minimum of 100 matches find's +100c (more than 100 bytes),
    // and 99 to 101 keeps only the 100-byte files. The include masks ignore case, and only the a*
    // exclusion shows in the find expression. The hidden case drops dot-named files but still
    // reaches .hiddendir/h1.txt, since find's ! -name .* tests only the base name.
    for (const Case &c : cases) {
        TFindFile ff;
        ff.SetLocation(t.root);
        c.setup(ff);
        EXPECT_EQ(scanFiles(ff), runFind(QStringList{t.root} + c.findArgs)) << c.what;
    }
}

TEST(FindFile, FolderCountsEqualFind)
{
    Tree t;
    TFindFile ff;
    ff.SetLocation(t.root);
    ff.FolderDepth = -1;
    ff.Execute();
    const auto nodes = allNodes(ff);
    // root, sub1, deep2, deep3, .hiddendir, empty, Ördner mit Leer
    EXPECT_EQ(nodes.size(), 7u);
    for (TFolderInfo *n : nodes) {
        const QString dir = n->DirFull;
        ASSERT_TRUE(dir.endsWith(u'/'));
        EXPECT_EQ(n->Files, findCount(dir, true)) << dir.toStdString();
        EXPECT_EQ(n->Size, findSum(dir, true)) << dir.toStdString();
        EXPECT_EQ(n->FilesWithSubDirs, findCount(dir, false)) << dir.toStdString();
        EXPECT_EQ(n->SizeWithSubDirs, findSum(dir, false)) << dir.toStdString();
        // Depth counts slashes past the location: the location node is 0, sub1 is 1 and deep3 is
        // 3.
        EXPECT_EQ(n->Depth, dir.count(u'/') - (t.root + u'/').count(u'/'));
    }
    EXPECT_EQ(ff.Root()->FilesWithSubDirs, findCount(t.root, false));
    EXPECT_EQ(ff.Root()->SizeWithSubDirs, findSum(t.root, false));

    // A second run builds the same tree and totals, not twice the totals.
    ff.Execute();
    EXPECT_EQ(allNodes(ff).size(), 7u);
    EXPECT_EQ(ff.Root()->FilesWithSubDirs, findCount(t.root, false));
}

TEST(FindFile, DepthLimitWithCountingBelowIt)
{
    Tree t;
    // depth 0: only the location's own files are found, its totals hold everything
    {
        TFindFile ff;
        ff.SetLocation(t.root);
        ff.FolderDepth = 0;
        // Counting goes below FolderDepth, but those folders are neither reported nor kept as
        // nodes.
        ff.CountSizeFilesInAllSubdirs = true;
        int found = 0;
        ff.OnFound = [&](TFindFile *, const QString &folder, TSearchRec &, int64_t) {
            EXPECT_EQ(folder, t.root);
            ++found;
        };
        ff.Execute();
        EXPECT_EQ(found, findCount(t.root, true));
        // Root holds one child per location; at depth 0 the location gets no child nodes, yet its
        // totals cover the whole tree.
        ASSERT_EQ(ff.Root()->Childs.Count(), 1);
        TFolderInfo *loc = ff.Root()->Childs[0];
        EXPECT_EQ(loc->Childs.Count(), 0);
        EXPECT_EQ(loc->FilesWithSubDirs, findCount(t.root, false));
        EXPECT_EQ(loc->SizeWithSubDirs, findSum(t.root, false));
        EXPECT_EQ(loc->Files, findCount(t.root, true));
    }
    // depth 1: level-1 folders stay, with the files of their hidden descendants in their totals
    {
        TFindFile ff;
        ff.SetLocation(t.root);
        ff.FolderDepth = 1;
        ff.CountSizeFilesInAllSubdirs = true;
        ff.FillFiles = true;
        ff.Execute();
        EXPECT_EQ(ff.Files().Count(), runFind({t.root, "-maxdepth", "2", "-type", "f"}).size());
        const auto nodes = allNodes(ff);
        // The location, sub1, .hiddendir, empty and Ördner mit Leer; deep2 and deep3 are counted
        // into sub1 but leave no node.
        EXPECT_EQ(nodes.size(), 5u);
        for (TFolderInfo *n : nodes) {
            EXPECT_TRUE(n->Visible);
            EXPECT_LE(n->Depth, 1);
            EXPECT_EQ(n->FilesWithSubDirs, findCount(n->DirFull, false)) << n->DirFull.toStdString();
            EXPECT_EQ(n->SizeWithSubDirs, findSum(n->DirFull, false));
        }
    }
}

TEST(FindFile, DateBoundsAreInclusive)
{
    QTemporaryDir tmp;
    const QString r = tmp.path() + u'/';
    writeFile(r + "at", 1);
    writeFile(r + "before", 1);
    writeFile(r + "after", 1);
    const TDateTime bound = EncodeDateTime(2021, 3, 4, 5, 6, 7, 0);
    const int64_t unixBound = DateTimeToQDateTime(bound).toSecsSinceEpoch();
    const auto setTime = [&](const char *name, int64_t secs) {
        struct timespec ts[2] = {{time_t(secs), 0}, {time_t(secs), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, EncodeFileName(r + name).constData(), ts, 0), 0);
    };
    // The bound second itself and one second to either side, each set as both access and
    // modification time.
    setTime("at", unixBound);
    setTime("before", unixBound - 1);
    setTime("after", unixBound + 1);

    struct Case {
        bool min, max;
        TFileDateType type;
        QStringList expected;
    } cases[] = {
        {true, false, ftModified, {"after", "at"}},
        {false, true, ftModified, {"at", "before"}},
        {true, true, ftModified, {"at"}},
        {true, false, ftLastAccess, {"after", "at"}},
        {true, false, ftUnknown, {"after", "at", "before"}},
    };
    // Both bounds include the bound second, so at passes min and max alike; with ftUnknown the
    // date bounds are not applied.
    for (const Case &c : cases) {
        TFindFile ff;
        ff.SetLocation(tmp.path());
        ff.FileDateType = c.type;
        ff.FileDateMinUse = c.min;
        ff.FileDateMaxUse = c.max;
        ff.FileDateMin = ff.FileDateMax = bound;
        QStringList got;
        ff.OnFound = [&](TFindFile *, const QString &, TSearchRec &rec, int64_t) { got << rec.Name; };
        ff.Execute();
        got.sort();
        EXPECT_EQ(got, c.expected) << int(c.type) << c.min << c.max;
    }
}

TEST(FindFile, OddEntriesEndTheWalk)
{
    QTemporaryDir tmp;
    const QString r = tmp.path() + u'/';
    writeFile(r + "f.txt", 3);
    // A FIFO is expected in the list like a regular file.
    ASSERT_EQ(::mkfifo(EncodeFileName(r + "pipe").constData(), 0644), 0);
    makeDir(r + "locked");
    writeFile(r + "locked/inside.txt", 4);
    // Mode 0 denies reading the folder unless the process runs as root.
    ASSERT_EQ(::chmod(EncodeFileName(r + "locked").constData(), 0), 0);
    makeDir(r + "loop");
    // loop/up points back to the parent and self to the folder itself, so entering either would
    // cycle.
    ASSERT_EQ(::symlink("..", EncodeFileName(r + "loop/up").constData()), 0);
    ASSERT_EQ(::symlink(".", EncodeFileName(r + "self").constData()), 0);
    // The name is built from raw bytes, not from a QString.
    const QByteArray odd = EncodeFileName(r) + "bad-\xfc.txt";
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    TFindFile ff;
    ff.SetLocation(tmp.path());
    ff.FolderDepth = -1;
    // lfAll reports folders as entries too, so locked, loop and both links appear in the file
    // list.
    ff.ListFolders = lfAll;
    QStringList folders;
    ff.OnFound = [&](TFindFile *, const QString &, TSearchRec &rec, int64_t size) {
        if (rec.IsDirectory()) {
            folders << rec.Name;
            // Folders are reported with size 0.
            EXPECT_EQ(size, 0);
        }
    };
    const QStringList files = scanFiles(ff);
    ::chmod(EncodeFileName(r + "locked").constData(), 0755);

    const bool root = ::geteuid() == 0;   // root reads a mode-000 folder all the same
    QStringList expectedFiles{r + DecodeFileName(QByteArray("bad-\xfc.txt")), r + "f.txt", r + "pipe"};
    if (root)
        expectedFiles << r + "locked/inside.txt";
    expectedFiles << r + "locked" << r + "loop" << r + "loop/up" << r + "self";
    expectedFiles.sort();
    EXPECT_EQ(files, expectedFiles);
    // symlinked folders are listed, not entered
    folders.sort();
    EXPECT_EQ(folders, QStringList({"locked", "loop", "self", "up"}));
    // the odd name opens again through the path the walk gave
    for (const QString &f : files) {
        if (f.contains(u"bad-")) {
            EXPECT_EQ(::access(EncodeFileName(f).constData(), F_OK), 0);
        }
    }
    ::unlink(odd.constData());   // QTemporaryDir cannot remove it
}

TEST(FindFile, IgnoredFoldersLeaveNoNode)
{
    Tree t;
    const QString r = t.root + u'/';
    // .Trash-1000 and RECYCLER are skipped as recycle bins by default; skipme serves the handler
    // case and the ignore report below.
    makeDir(r + ".Trash-1000");
    writeFile(r + ".Trash-1000/gone.txt", 7);
    makeDir(r + "RECYCLER");
    makeDir(r + "skipme");
    writeFile(r + "skipme/x.txt", 9);

    struct Case {
        const char *what;
        std::function<void(TFindFile &)> setup;
        QStringList absent;
    } cases[] = {
        {"recycle bins", [](TFindFile &) {}, {".Trash-1000", "RECYCLER"}},
        {"folder name", [](TFindFile &ff) { ff.IgnoreFolder().Add("SUB1"); }, {"sub1", "deep2", "deep3", ".Trash-1000"}},
        {"folder path", [&](TFindFile &ff) { ff.IgnoreFolderPath().Add(r + "sub1/deep2"); }, {"deep2", "deep3"}},
        {"handler",
         [](TFindFile &ff) {
             ff.OnNewFolder = [](TFindFile *, const QString &folder, bool &ignore) {
                 if (folder.endsWith(u"/skipme"))
                     ignore = true;
             };
         },
         {"skipme"}},
    };
    // IgnoreFolder matches names without regard to case, so SUB1 drops sub1 and all below it;
    // IgnoreFolderPath takes a full path.
    for (const Case &c : cases) {
        TFindFile ff;
        ff.SetLocation(t.root);
        ff.FolderDepth = -1;
        c.setup(ff);
        ff.Execute();
        QStringList names;
        int64_t files = 0;
        for (TFolderInfo *n : allNodes(ff)) {
            // DirFull ends in a slash; chopping it lets QFileInfo give the last folder name.
            names << QFileInfo(n->DirFull.chopped(1)).fileName();
            files += n->Files;
        }
        for (const QString &a : c.absent)
            EXPECT_FALSE(names.contains(a)) << c.what << " " << a.toStdString();
        // Ignored folders add nothing: the nodes' own file counts still sum to Root's total.
        EXPECT_EQ(files, ff.Root()->FilesWithSubDirs) << c.what;
    }

    // Recycle bins are walked when asked to, and an ignored folder reports its end.
    TFindFile ff;
    ff.SetLocation(t.root);
    ff.FolderDepth = -1;
    ff.IgnoreRecycler = false;
    // With NewFolderAtIgnore an ignored folder still sends OnNewFolderUp, with ignored set.
    ff.NewFolderAtIgnore = true;
    ff.IgnoreFolder().Add("skipme");
    QStringList ups;
    ff.OnNewFolderUp = [&](TFindFile *, const QString &folder, bool ignored) {
        if (ignored)
            ups << QFileInfo(folder).fileName();
    };
    ff.Execute();
    EXPECT_EQ(ups, QStringList{"skipme"});
    QStringList names;
    for (TFolderInfo *n : allNodes(ff))
        names << QFileInfo(n->DirFull.chopped(1)).fileName();
    EXPECT_TRUE(names.contains(".Trash-1000"));
    EXPECT_FALSE(names.contains("skipme"));

    // A blank line in the path list ignores nothing.
    TFindFile plain;
    plain.SetLocation(t.root);
    plain.FolderDepth = -1;
    plain.Execute();
    TFindFile blank;
    blank.SetLocation(t.root);
    blank.FolderDepth = -1;
    blank.IgnoreFolderPath().Add(QString());
    blank.Execute();
    EXPECT_GT(plain.Root()->FilesWithSubDirs, 0);
    EXPECT_EQ(blank.Root()->FilesWithSubDirs, plain.Root()->FilesWithSubDirs);
}

TEST(FindFile, EventsOrderAndFolderNames)
{
    Tree t;
    TFindFile ff;
    ff.SetLocation(t.root);
    ff.FolderDepth = -1;
    // The location is announced too, with an empty relative path, so the log begins with new and
    // ends with up, each followed by nothing.
    ff.NewFolderAtLocation = true;
    QStringList log;
    ff.OnNewFolder = [&](TFindFile *, const QString &f, bool &) { log << "new " + f.mid(t.root.size()); };
    ff.OnFilesListed = [&](TFindFile *, const QString &f) { log << "listed " + f.mid(t.root.size()); };
    ff.OnNewFolderUp = [&](TFindFile *, const QString &f, bool) { log << "up " + f.mid(t.root.size()); };
    ff.OnFound = [&](TFindFile *s, const QString &f, TSearchRec &rec, int64_t) {
        // OnFound gets the folder without its trailing slash, while ActFolder's DirFull has one.
        if (f.endsWith(u"deep2"))
            log << "found " + rec.Name;
        EXPECT_EQ(s->ActFolder()->DirFull, f + u'/');
    };
    ff.Execute();
    const int a = log.indexOf("new /sub1/deep2");
    ASSERT_GE(a, 0);
    // own files (in name order) first, then the subfolders, then the way up
    const QStringList part = log.mid(a, 8);
    // c1000.dat comes before c99.txt when compared character by character. OnFilesListed follows
    // the own files, and deep3 is entered only after it.
    EXPECT_EQ(part, QStringList({"new /sub1/deep2", "found c1000.dat", "found c99.txt", "listed /sub1/deep2",
                                 "new /sub1/deep2/deep3", "listed /sub1/deep2/deep3", "up /sub1/deep2/deep3",
                                 "up /sub1/deep2"}));
    EXPECT_EQ(log.first(), "new ");
    EXPECT_EQ(log.last(), "up ");

    // folders first: the subfolders' files come before the folder's own
    TFindFile ff2;
    ff2.SetLocation(t.root + "/sub1");
    ff2.FolderDepth = -1;
    // Subfolders are walked before a folder's own files are listed, so the deepest file comes
    // first and sub1's own files come last.
    ff2.ListFolderFirst = true;
    ff2.FillFiles = true;
    ff2.Execute();
    ASSERT_GT(ff2.Files().Count(), 0);
    EXPECT_TRUE(ff2.Files()[0].endsWith("deep3/d5.txt"));
    EXPECT_TRUE(ff2.Files()[ff2.Files().Count() - 1].endsWith("sub1/b101.TXT"));
    // sub1's own files are b100.txt, b101.TXT and .hid.
    EXPECT_EQ(ff2.Root()->Childs[0]->Files, 3);
}

TEST(FindFile, ListFoldersAsEntries)
{
    Tree t;
    {
        TFindFile ff;
        ff.SetLocation(t.root);
        ff.FolderDepth = 0;
        ff.ListFolders = lfAll;
        ff.FillFiles = true;
        ff.Execute();
        // the subfolders are reported, not walked
        QStringList expected = runFind({t.root, "-mindepth", "1", "-maxdepth", "1"});
        QStringList got = ff.Files().ToQStringList();
        got.sort();
        // -mindepth 1 leaves out the location itself, and the expected list holds files and
        // folders, dot entries included.
        EXPECT_EQ(got, expected);
        EXPECT_EQ(ff.Root()->Childs[0]->Childs.Count(), 0);
    }
    {
        // folders go through the file filters like files and count as entries
        TFindFile ff;
        ff.SetLocation(t.root);
        ff.FolderDepth = 0;
        ff.ListFolders = lfSearched;
        // The mask applies to folders as well: sub* keeps sub1 and *.log keeps a1000.log. The
        // folder counts as an entry of size 0, hence 2 files and 1000 bytes.
        ff.FileMask = "sub*;*.log";
        ff.FillFiles = true;
        ff.Execute();
        EXPECT_EQ(ff.Files().ToQStringList(), QStringList({t.root + "/a1000.log", t.root + "/sub1"}));
        EXPECT_EQ(ff.Root()->Childs[0]->Files, 2);
        EXPECT_EQ(ff.Root()->Childs[0]->Size, 1000);
    }
}

TEST(FindFile, TwoLocationsAndLocationChecks)
{
    Tree t;
    TFindFile ff;
    // The second argument sets this location's depth; DefaultDepth serves Add calls without one,
    // so the second location is read to depth 0.
    ff.Locations().Add(t.root + "/sub1", -1);
    ff.Locations().DefaultDepth = 0;
    ff.Locations().Add(t.root + QStringLiteral("/Ördner mit Leer/"));
    ff.Execute();
    ASSERT_EQ(ff.Root()->Childs.Count(), 2);
    EXPECT_EQ(ff.Root()->Childs[1]->DirFull, t.root + QStringLiteral("/Ördner mit Leer/"));
    // All of sub1 plus the two own files of the second location.
    EXPECT_EQ(ff.Root()->FilesWithSubDirs, findCount(t.root + "/sub1", false) + 2);
    // After the run LocationIndex stays at the last location.
    EXPECT_EQ(ff.LocationIndex(), 1);
    EXPECT_EQ(ff.Root()->DirFull, "ROOT");

    TFindFile single;
    EXPECT_THROW(single.SetLocation(t.root + "/missing"), EFindFileError);
    try {
        single.SetLocation(t.root + "/missing");
    } catch (const EFindFileError &e) {
        // The message is the path, then \n\r, then the text.
        EXPECT_EQ(e.Message(), t.root + "/missing\n\rdirectory does not exists");
    }
    // A trailing slash is removed, except from / itself.
    single.SetLocation(t.root + "/sub1/");
    EXPECT_EQ(single.Location(), t.root + "/sub1");
    single.SetLocation("/");
    EXPECT_EQ(single.Location(), "/");
    // SetSubDirs(true) sets unlimited depth, -1.
    single.SetSubDirs(true);
    EXPECT_EQ(single.FolderDepth, -1);
    EXPECT_TRUE(single.SubDirs());
}

TEST(FindFile, RootFolderKeepsItsSlashAndSkipsKernelMirrors)
{
    TFindFile ff;
    ff.SetLocation("/");
    ff.FolderDepth = 1;
    ff.ListFolders = lfAll;
    QStringList folders;
    ff.OnNewFolder = [&](TFindFile *, const QString &f, bool &) { folders << f; };
    ff.NewFolderAtLocation = true;
    int found = 0;
    ff.OnFound = [&](TFindFile *, const QString &f, TSearchRec &, int64_t) {
        EXPECT_TRUE(f.startsWith(u'/'));
        ++found;
    };
    ff.Execute();
    // The root folder is announced as /, not as an empty name.
    ASSERT_FALSE(folders.isEmpty());
    EXPECT_EQ(folders.first(), "/");
    EXPECT_GT(found, 0);
    // Checked only where /proc and /sys are pseudo file system mounts; such folders are not
    // entered.
    for (const char *mirror : {"/proc", "/sys"}) {
        if (IsPseudoFileSystemMount(mirror)) {
            EXPECT_FALSE(folders.contains(mirror)) << mirror;
        }
    }
}

TEST(FolderInfo, PreOrderSiblingsAndNaturalSort)
{
    TFolderInfo root;
    // Sets both links, Parent and the parent's Childs.
    const auto add = [](TFolderInfo *parent, const QString &dir) {
        auto *n = new TFolderInfo();
        n->Dir = dir;
        n->Parent = parent;
        parent->Childs.Add(n);
        return n;
    };
    // b10 is added before b9, so sorting has to reorder them.
    TFolderInfo *b = add(&root, "b10");
    TFolderInfo *a = add(&root, "b9");
    add(b, "x");
    TFolderInfo *c = add(a, "y2");
    add(a, "Y10");
    EXPECT_TRUE(b->IsFirstChild());
    EXPECT_FALSE(a->IsFirstChild());
    EXPECT_FALSE(root.IsFirstChild());
    // GetNextSibling stays among one parent's children; the root has no sibling.
    EXPECT_EQ(c->GetNextSibling()->Dir, "Y10");
    EXPECT_EQ(root.GetNextSibling(), nullptr);

    // The sort is natural and ignores case, so b9 comes before b10 and y2 before Y10; GetNext then
    // visits each node before its children.
    root.Childs.Sort();
    QStringList order;
    for (TFolderInfo *n = root.Childs.First(); n; n = n->GetNext())
        order << n->Dir;
    EXPECT_EQ(order, QStringList({"b9", "y2", "Y10", "b10", "x"}));

    // hidden nodes go in one pass, nested ones with them
    a->Visible = false;
    c->Visible = false;
    // c sits inside a, so one removal takes both and the count is 1.
    EXPECT_EQ(root.Childs.RemoveHidden(), 1);
    order.clear();
    for (TFolderInfo *n = root.Childs.First(); n; n = n->GetNext())
        order << n->Dir;
    EXPECT_EQ(order, QStringList({"b10", "x"}));
    EXPECT_TRUE(root.Childs.First()->IsFirstChild());
}

// ---------------------------------------------------------------- thread

TEST(SearchThread, GateHoldsTheWalkUntilSetAndCancelEndsTheWait)
{
    Tree t;
    {
        TSearchThread th;
        th.FindFile()->SetLocation(t.root);
        th.FindFile()->FolderDepth = -1;
        std::atomic<int> found{0};
        th.FindFile()->OnFound = [&](TFindFile *, const QString &, TSearchRec &, int64_t) { ++found; };
        // The walk waits for this named event before it starts.
        th.WaitForEventName = QStringLiteral("catalox-scan-test-gate");
        th.Start();
        // After 100 ms the walk must still be held at the gate.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(th.Finished());
        EXPECT_EQ(found, 0);
        {
            // A second TEvent under the same name sets the event the thread waits on.
            TEvent window(QStringLiteral("catalox-scan-test-gate"));
            window.SetEvent();
        }
        th.WaitFor();
        EXPECT_EQ(found, findCount(t.root, false));
        // Terminated is true after a normal end as well.
        EXPECT_TRUE(th.Terminated());
        EXPECT_FALSE(th.Failed());
    }
    {
        TSearchThread th;
        th.FindFile()->SetLocation(t.root);
        // This event is never set, so only Terminate can end the wait; it must do so within 2 s
        // and before any folder is announced.
        th.WaitForEventName = QStringLiteral("catalox-scan-test-gate-never");
        bool walked = false;
        th.FindFile()->OnNewFolder = [&](TFindFile *, const QString &, bool &) { walked = true; };
        th.FindFile()->NewFolderAtLocation = true;
        th.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QElapsedTimer timer;
        timer.start();
        th.Terminate();
        th.WaitFor();
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_FALSE(walked);
    }
}

TEST(SearchThread, TerminateStopsAfterTheCurrentEntry)
{
    Tree t;
    TSearchThread th;
    th.FindFile()->SetLocation(t.root);
    th.FindFile()->FolderDepth = -1;
    int found = 0;
    th.FindFile()->OnFound = [&](TFindFile *, const QString &, TSearchRec &, int64_t) {
        // Terminate from inside the handler: no OnFound follows the third, and OnTerminate runs
        // once.
        if (++found == 3)
            th.Terminate();
    };
    int ends = 0;
    th.OnTerminate = [&](TThread *) { ++ends; };
    th.Start();
    th.WaitFor();
    EXPECT_EQ(found, 3);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(th.Failed());
}

TEST(SearchThread, HandlerExceptionEndsTheScanAsFailed)
{
    Tree t;
    TSearchThread th;
    th.FindFile()->SetLocation(t.root);
    th.FindFile()->FolderDepth = -1;
    int found = 0;
    th.FindFile()->OnFound = [&](TFindFile *, const QString &, TSearchRec &, int64_t) {
        // The exception stops the walk; the thread reports Failed and keeps the message.
        if (++found == 2)
            throw EInOutError(QStringLiteral("Lesefehler"));
    };
    th.Start();
    th.WaitFor();
    EXPECT_EQ(found, 2);
    EXPECT_TRUE(th.Terminated());
    EXPECT_TRUE(th.Failed());
    EXPECT_EQ(th.FatalExceptionMessage(), "Lesefehler");
}

namespace {

// A chain of Levels folders named by Name (each holding one file), built
// relative to the previous one: the full path grows past what a path may hold.
// Removed with rm, which walks by descriptors as well.
struct DeepTree {
    QTemporaryDir tmp;
    QString root;

    DeepTree(int levels, int nameLength)
    {
        root = tmp.path();
        int fd = ::open(EncodeFileName(root).constData(), O_RDONLY | O_DIRECTORY);
        EXPECT_GE(fd, 0);
        for (int i = 0; i < levels && fd >= 0; ++i) {
            // Folder names are the index padded to four digits, an underscore, then x up to
            // nameLength; the file beside each is f plus the first nameLength - 1 characters, so
            // both names are nameLength long.
            QByteArray name = QByteArray::number(i).rightJustified(4, '0') + '_';
            name += QByteArray(nameLength - name.size(), 'x');
            const int file = ::openat(fd, ("f" + name.left(nameLength - 1)).constData(), O_WRONLY | O_CREAT, 0644);
            EXPECT_GE(file, 0);
            EXPECT_EQ(::write(file, "abc", 3), 3);
            ::close(file);
            EXPECT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
            // Each folder is opened relative to the one before, so no single path has to fit the
            // path-length limit.
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~DeepTree() { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), root}); }
};

} // namespace

TEST(FindFile, DeepTreesAreWalkedToTheBottom)
{
    // 300 levels of 30 characters plus a slash add 9,300 characters to the path; 70 levels of 101
    // add 7,070.
    const struct {
        int levels, nameLength;
    } cases[] = {{300, 30}, {70, 100}};
    for (const auto &c : cases) {
        DeepTree t(c.levels, c.nameLength);
        TFindFile ff;
        ff.SetLocation(t.root);
        ff.FolderDepth = -1;
        const QStringList found = scanFiles(ff);
        EXPECT_EQ(found.size(), c.levels) << c.levels << " levels";
        EXPECT_EQ(found, runFind({t.root, "-type", "f"})) << c.levels << " levels";
        // The walk must really have reached paths of more than 4096 characters.
        EXPECT_GT(std::max_element(found.begin(), found.end(), [](const QString &a, const QString &b) {
                      return a.size() < b.size();
                  })->size(), 4096);
        for (TFolderInfo *n : allNodes(ff))
            EXPECT_TRUE(n->ReadWhole()) << n->Depth;
        EXPECT_EQ(ff.Root()->FilesWithSubDirs, c.levels);
        // Each file holds 3 bytes.
        EXPECT_EQ(ff.Root()->SizeWithSubDirs, 3 * c.levels);
    }
}

TEST(FindFile, FolderGoneDuringTheWalkHasItsReadState)
{
    Tree t;
    TFindFile ff;
    ff.SetLocation(t.root);
    ff.FolderDepth = -1;
    ff.OnNewFolder = [](TFindFile *, const QString &Folder, bool &) {
        if (Folder.endsWith(u"/empty")) {
            // The folder goes between its announcement and its read, so the read fails with
            // ENOENT.
            ASSERT_EQ(::rmdir(EncodeFileName(Folder).constData()), 0);
        }
    };
    QStringList files = scanFiles(ff);
    int gone = 0;
    for (TFolderInfo *n : allNodes(ff)) {
        if (n->DirFull.endsWith(u"/empty/")) {
            EXPECT_EQ(n->ReadError, ENOENT);
            ++gone;
        } else {
            EXPECT_TRUE(n->ReadWhole()) << n->DirFull.toStdString();
        }
    }
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(ff.Progress().FoldersUnread, 1);
    // The walk went on past it.
    EXPECT_EQ(files, runFind({t.root, "-type", "f"}));
}

// Run as another user by UnreadableFolderHasItsReadState; skipped otherwise.
TEST(FindFileAsOtherUser, UnreadableFolder)
{
    // The tree path comes from the variable the starting test sets; run on its own, this test
    // skips.
    const QString root = qEnvironmentVariable("CATALOX_UNREADABLE_TREE");
    if (root.isEmpty())
        GTEST_SKIP() << "started by FindFile.UnreadableFolderHasItsReadState only";
    // Root would read the locked folder, so the check needs another user.
    ASSERT_NE(::geteuid(), 0u);
    TFindFile ff;
    ff.SetLocation(root);
    ff.FolderDepth = -1;
    EXPECT_EQ(scanFiles(ff), (QStringList{root + "/a.txt", root + "/ok/b.txt"}));
    int locked = 0;
    for (TFolderInfo *n : allNodes(ff)) {
        if (n->DirFull.endsWith(u"/locked/")) {
            // The locked folder still gets a node, with ReadError EACCES and no files, while every
            // other node is read whole.
            EXPECT_EQ(n->ReadError, EACCES);
            EXPECT_EQ(n->Files, 0);
            ++locked;
        } else {
            EXPECT_TRUE(n->ReadWhole()) << n->DirFull.toStdString();
        }
    }
    EXPECT_EQ(locked, 1);
}

TEST(FindFile, UnreadableFolderHasItsReadState)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    writeFile(root + "/a.txt", 1);
    makeDir(root + "/ok");
    writeFile(root + "/ok/b.txt", 2);
    makeDir(root + "/locked");
    writeFile(root + "/locked/secret.txt", 3);
    // QTemporaryDir creates the folder for its owner only; 0755 lets another user reach the tree.
    ASSERT_EQ(::chmod(EncodeFileName(root).constData(), 0755), 0);
    ASSERT_EQ(::chmod(EncodeFileName(root + "/locked").constData(), 0), 0);
    if (::geteuid() != 0) {
        qputenv("CATALOX_UNREADABLE_TREE", EncodeFileName(root));
        // Not root: the folder is unreadable for this process itself.
        TFindFile ff;
        ff.SetLocation(root);
        ff.FolderDepth = -1;
        EXPECT_EQ(scanFiles(ff), (QStringList{root + "/a.txt", root + "/ok/b.txt"}));
        qunsetenv("CATALOX_UNREADABLE_TREE");
        ::chmod(EncodeFileName(root + "/locked").constData(), 0755);
        return;
    }
    // Root reads every folder: the scan runs in this test program as "nobody".
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        ::chmod(EncodeFileName(root + "/locked").constData(), 0755);
        GTEST_SKIP() << "setpriv (util-linux) is missing: cannot run the scan as another user";
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CATALOX_UNREADABLE_TREE"), root);
    p.setProcessEnvironment(env);
    // setpriv runs this same test program under user and group 65534 without extra groups,
    // filtered to the one test.
    p.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                         QCoreApplication::applicationFilePath(),
                                         "--gtest_filter=FindFileAsOtherUser.UnreadableFolder"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    ::chmod(EncodeFileName(root + "/locked").constData(), 0755);
    // Permission denied before any test ran means the program itself could not start as that user,
    // which skips rather than fails.
    if (out.contains(u"Permission denied") && !out.contains(u"[ RUN"))
        GTEST_SKIP() << "the test program cannot be started as nobody: " << out.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    // The child's output must report the single test as passed.
    EXPECT_TRUE(out.contains(u"[  PASSED  ] 1 test")) << out.toStdString();
}

TEST(FindFile, HugeFolderReportsEarlyAndCancelsAtOnce)
{
    QTemporaryDir tmp;
    // Removal goes to rm through Remove, whose destructor runs even when an ASSERT ends the test.
    tmp.setAutoRemove(false);   // rm is much quicker with 200,000 files
    struct Remove {
        QString path;
        ~Remove() { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), path}); }
    } remove{tmp.path()};
    const QByteArray base = EncodeFileName(tmp.path()) + '/';
    constexpr int kFiles = 200000;
    const int dir = ::open(base.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    for (int i = 0; i < kFiles; ++i) {
        // mknodat makes each empty regular file in one call on the open folder.
        ASSERT_EQ(::mknodat(dir, ("f" + QByteArray::number(i)).constData(), S_IFREG | 0644, 0), 0);
    }
    ::close(dir);
    // zz-last sorts after every f name, so it would be reported last.
    writeFile(tmp.path() + "/zz-last", 1);

    // Cancel once the walk is in the folder (while the names are read and
    // sorted), and once it reports entries.
    for (const bool atFirstEntry : {false, true}) {
        SCOPED_TRACE(atFirstEntry ? "at the first entry" : "at the folder");
        TSearchThread th;
        TFindFile *ff = th.FindFile();
        ff->SetLocation(tmp.path());
        ff->NewFolderAtLocation = true;
        std::atomic<bool> started{false};
        std::atomic<int> found{0};
        bool lastSeen = false;
        // In the first round started is set when the folder is announced; in the second, only by
        // the first entry.
        ff->OnNewFolder = [&](TFindFile *, const QString &, bool &) { started = !atFirstEntry; };
        ff->OnFound = [&](TFindFile *, const QString &, TSearchRec &rec, int64_t) {
            if (found++ == 0 && atFirstEntry) {
                // Gone before its status is read: a walk that had read the
                // whole folder first would still report it.
                ::unlink(base + "zz-last");
                started = true;
            }
            lastSeen = lastSeen || rec.Name == u"zz-last";
        };
        th.Start();
        // Spins until the cancel point is reached or the walk ended by itself.
        while (!started && !th.Finished())
            std::this_thread::yield();
        QElapsedTimer timer;
        timer.start();
        th.Terminate();
        th.WaitFor();
        // Terminate must end the walk within 100 ms, although almost 200,000 entries remain.
        EXPECT_LT(timer.elapsed(), 100);
        EXPECT_LT(found, kFiles);
        EXPECT_FALSE(lastSeen);
        ASSERT_EQ(ff->Root()->Childs.Count(), 1);
        // A cancelled read leaves ECANCELED on the location node.
        EXPECT_EQ(ff->Root()->Childs[0]->ReadError, ECANCELED);
        // zz-last is written again for the next round.
        writeFile(tmp.path() + "/zz-last", 1);
    }
}

TEST(FindFile, LinkedFilesCountOnceLikeDu)
{
    Tree t;
    const QString r = t.root + u'/';
    writeFile(r + "big.bin", 100000);
    // Two symlinks to big.bin, one of them in sub1; each is counted by its own entry size, and
    // big.bin only once.
    ASSERT_EQ(::symlink("big.bin", EncodeFileName(r + "link-to-big").constData()), 0);
    ASSERT_EQ(::symlink("../big.bin", EncodeFileName(r + "sub1/up-link").constData()), 0);
    TFindFile ff;
    ff.SetLocation(t.root);
    ff.FolderDepth = -1;
    ff.Execute();
    // du -sb counts the folders' own sizes too; the scan counts entries only.
    QProcess du;
    du.start(QStringLiteral("du"), {"-sb", t.root});
    ASSERT_TRUE(du.waitForFinished(30000));
    // du prints the byte total, a tab and the path; the first field is the total.
    const int64_t duBytes = du.readAllStandardOutput().split('\t').value(0).toLongLong();
    int64_t folderBytes = 0;
    for (const QString &l : runFind({t.root, "-type", "d", "-printf", "%s\n"}))
        folderBytes += l.toLongLong();
    int64_t entryBytes = 0;
    for (const QString &l : runFind({t.root, "!", "-type", "d", "-printf", "%s\n"}))
        entryBytes += l.toLongLong();
    // du's total minus the folders' own sizes leaves the entry sizes, which the second check sums
    // from find directly.
    EXPECT_EQ(ff.Root()->SizeWithSubDirs, duBytes - folderBytes);
    EXPECT_EQ(ff.Root()->SizeWithSubDirs, entryBytes);
}

TEST(FindFile, ProgressIsACopyForOtherThreads)
{
    Tree t;
    TSearchThread th;
    TFindFile *ff = th.FindFile();
    ff->SetLocation(t.root);
    ff->FolderDepth = -1;
    TEvent halfway(QString(), false, false);
    TEvent resume(QString(), false, false);
    int folders = 1, found = 0;   // the location is not announced
    int64_t bytes = 0;
    ff->OnFound = [&](TFindFile *, const QString &, TSearchRec &, int64_t size) {
        ++found;
        bytes += size;
    };
    ff->OnNewFolder = [&](TFindFile *, const QString &Folder, bool &) {
        // The walk blocks at deep3 until resume is set, so the counts read from this thread hold
        // still while it waits.
        if (Folder.endsWith(u"/deep3")) {
            halfway.SetEvent();
            resume.WaitFor(10000);
        }
        // Raised after the wait, so at the snapshot it holds the location and the folders
        // announced before deep3.
        ++folders;
    };
    th.Start();
    ASSERT_EQ(halfway.WaitFor(10000), TEvent::wrSignaled);
    // Progress() is a copy taken while the walk is held, read from this thread.
    const TFindFileProgress p = ff->Progress();
    EXPECT_EQ(p.ActFolder, t.root + "/sub1/deep2/deep3");
    // Location 0, sub1 1, deep2 2, deep3 3.
    EXPECT_EQ(p.ActDeep, 3);
    EXPECT_EQ(p.LocationIndex, 0);
    EXPECT_EQ(p.Folders, folders);
    EXPECT_EQ(p.FilesFound, found);
    EXPECT_EQ(p.SizeFound, bytes);
    resume.SetEvent();
    th.WaitFor();
    const TFindFileProgress end = ff->Progress();
    EXPECT_EQ(end.FilesFound, findCount(t.root, false));
    EXPECT_EQ(end.SizeFound, findSum(t.root, false));
    // Every folder was read, so none counts as unread.
    EXPECT_EQ(end.FoldersUnread, 0);
}
