/*
 * Runs the listing pipeline end to end against real folders made in temporary directories, then
 * checks what a headless export dialog received against the system find command or against fixed
 * expected text. Each test builds a THost (pipeline, export assistant and fake progress window), a
 * TBoxes that answers and records message boxes, and a THeadlessDialog that collects one pull per
 * requested export format. Every test constructs these before calling StartExport and reads their
 * records once it returns. Files are made with POSIX calls at exact sizes, so byte totals and
 * thousands separators are predictable. The groups cover list and tree layouts, numbering and sort
 * columns, refused jobs, failed scans, cancelling the search thread and date-period bounds.
 */
#include "tools/ListingHarness.h"

#include "foundation/Dialogs.h"
#include "foundation/TavUtilCompare.h"
#include "foundation/TavUtilConvert.h"
#include "listing/ListingPipeline.h"
#include "platform/rtl/FileNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- fixtures

void makeDir(const QString &path)
{
    // EncodeFileName gives the byte form, so names that are not UTF-8 can be made too. A failing
    // ASSERT here only leaves this helper, not the calling test.
    ASSERT_EQ(::mkdir(EncodeFileName(path).constData(), 0755), 0) << path.toStdString();
}

// Creates or truncates the file, then extends it with ftruncate so it is exactly size bytes long
// without writing any data; size 0 skips the extend step.
void makeFile(const QString &path, int64_t size)
{
    const int fd = ::open(EncodeFileName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // On failure the ASSERT returns before close, so no descriptor is closed that was never
    // opened.
    ASSERT_GE(fd, 0) << path.toStdString();
    if (size > 0) {
        ASSERT_EQ(::ftruncate(fd, size), 0);
    }
    ::close(fd);
}

// find's output, one decoded path per line.
QStringList findLines(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("find"), args);
    // Waits at most 60 seconds. Each output line is decoded with DecodeFileName so it can be
    // compared with the pipeline's QString paths, including the fixture name that is not UTF-8.
    p.waitForFinished(60000);
    QStringList r;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            r << DecodeFileName(line);
    return r;
}

// Used for order-free comparisons; duplicates collapse, which is why callers also compare list
// sizes.
QSet<QString> toSet(const QStringList &l)
{
    return QSet<QString>(l.begin(), l.end());
}

// Three levels, dot files, an empty folder, sizes round 100 and 1000, umlauts
// and a name that is not UTF-8.
struct TFixtureTree {
    QTemporaryDir tmp;
    // The listed root, tmp.path() + "/T"; tmp itself owns the parent folder.
    QString T;

    // QTemporaryDir cannot remove a name that is not UTF-8.
    ~TFixtureTree() { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), T}); }

    // Ten files totalling 3857 bytes (0+99+100+101+999+1000+1536+5+7+10) in seven folders counting
    // T. The sizes sit on both sides of 100 and 1000, and 1536 shows the thousands separator as
    // "1.536". "leer" stays empty and ".punkt" holds a dot-file folder.
    TFixtureTree()
    {
        T = tmp.path() + QStringLiteral("/T");
        makeDir(T);
        makeFile(T + "/null.txt", 0);
        makeFile(T + "/.versteckt", 99);
        makeFile(T + QStringLiteral("/Grüße.txt"), 100);
        makeDir(T + "/s");
        makeFile(T + "/s/b.dat", 101);
        makeFile(T + "/s/c.dat", 999);
        makeDir(T + "/s/tief");
        makeFile(T + "/s/tief/d.bin", 1000);
        makeDir(T + "/D");
        makeFile(T + "/D/e.txt", 1536);
        makeDir(T + "/D/Sub");
        makeFile(T + QStringLiteral("/D/Sub/Ölfaß.txt"), 5);
        makeDir(T + "/leer");
        makeDir(T + "/.punkt");
        makeFile(T + "/.punkt/g", 7);
        // The raw byte is appended to the encoded root and the result decoded, because the name
        // cannot be written as a QString literal.
        makeFile(DecodeFileName(EncodeFileName(T) + "/n\xff" "x.bin"), 10);
    }
};

// Records the boxes and answers them.
struct TBoxes {
    // Box texts and types in the order the pipeline showed them; Answer is returned for every box,
    // mrYes unless a test changes it.
    QStringList Texts;
    std::vector<TMsgDlgType> Types;
    int Answer = mrYes;
    // A box with a list shows as its text, a blank line and the lines.
    TMessageRequestHandlerScope scope{[this](TMessageRequest &r) {
        // The handler lambda captures this, so a TBoxes must stay where it was made for as long as
        // boxes can appear.
        Texts << (r.ShowLines ? r.Text + QStringLiteral("\n\n") + r.Lines.join(u'\n') : r.Text);
        Types.push_back(r.Type);
        return Answer;
    }};
};

// A pipeline with its component and window, as the main window has them.
struct THost {
    TExportAssi assi;
    TFakeProgress progress;
    // assi and progress are declared before pipeline, so they are constructed before it and
    // destroyed after it, which keeps the references it is given valid.
    TListingPipeline pipeline{assi, progress};
    QStringList pagesShown;

    THost()
    {
        pipeline.IniFileName = QStringLiteral("/nonexistent/Settings.ini");
        // Pages the pipeline asks to show are kept in order; the refusal test reads the first, or
        // an empty string when none was asked for.
        pipeline.OnActivatePage = [this](const QString &page) { pagesShown << page; };
    }
};

// A single folder with the given depth, -1 by default; one test passes 0 and expects files in
// subfolders not to be listed.
TListingOptions listOptions(const QString &folder, std::vector<TFileSelType> fields, int depth = -1)
{
    TListingOptions o;
    o.Folders.emplace_back(folder, depth);
    o.Fields = std::move(fields);
    return o;
}

// Adds find's byte size of every regular file; for TFixtureTree this is 3857.
int64_t findTotalSize(const QString &dir)
{
    int64_t sum = 0;
    for (const QString &s : findLines({dir, "-type", "f", "-printf", "%s\n"}))
        sum += s.toLongLong();
    return sum;
}

} // namespace

// ---------------------------------------------------------------- list layout

TEST(ListingPipeline, ListWithoutGroupsHasEveryFileOfFindAndItsTotals)
{
    TFixtureTree tree;
    THost host;
    TBoxes boxes;
    // Full path plus byte size per file, with group headers turned off so every row is a file row.
    TListingOptions o = listOptions(tree.T, {fstDirAndFileNameReal, fstFileSizeBytes});
    o.GroupHeader = false;
    THeadlessDialog dialog({efTXT});
    host.pipeline.StartExport(o);

    // One format in the dialog gives exactly one pull.
    ASSERT_EQ(dialog.Pulls.size(), 1u);
    const TPull &pull = dialog.Pulls[0];
    ASSERT_TRUE(pull.DoIt);
    EXPECT_TRUE(boxes.Texts.isEmpty());
    const QStringList paths = pull.DataColumn(0);
    const QStringList found = findLines({tree.T, "-type", "f"});
    EXPECT_EQ(paths.size(), found.size());
    // Equal sizes and equal sets together mean no file is missing or listed twice.
    EXPECT_EQ(toSet(paths), toSet(found));
    EXPECT_TRUE(pull.GroupTitles().isEmpty());

    // Sizes with thousands separators, sorted by full path in natural order.
    QHash<QString, int64_t> findSizes;
    // find prints "path<TAB>size"; section splits at the first tab, giving the path and the byte
    // count.
    for (const QString &line : findLines({tree.T, "-type", "f", "-printf", "%p\t%s\n"}))
        findSizes.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1).toLongLong());
    const QStringList sizes = pull.DataColumn(1);
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(sizes[i], FormatFloat(",0", double(findSizes.value(paths[i], -1)))) << paths[i].toStdString();
    EXPECT_TRUE(sizes.contains("1.536"));
    QStringList sorted = paths;
    // stable_sort with CompareFileName rebuilds the expected natural order; the pipeline's column
    // must already be in that order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return CompareFileName(a, b) < 0; });
    EXPECT_EQ(paths, sorted);

    const int64_t total = findTotalSize(tree.T);
    // For the fixture this expects "10 Dateien" and a byte total of 3.857, followed by
    // FileSizeFormat's text for 3857.
    EXPECT_EQ(pull.Footer, QStringLiteral("%1 Dateien\r\nGesamtgröße: %2 Bytes (%3)")
                               .arg(found.size())
                               .arg(FormatFloat(",0", double(total)), FileSizeFormat(total)));
    // The table and the folder records go when the dialog closes.
    EXPECT_EQ(host.pipeline.Files().Count(), 0);
}

TEST(ListingPipeline, OverlappingLocationsListFilesOnceOnlyWithGroups)
{
    TFixtureTree tree;
    const QStringList inS = findLines({tree.T + "/s", "-type", "f"});
    // timesListed is how often each file under T/s may appear when both T and T/s are listed.
    struct {
        bool group;
        int timesListed;
    } cases[] = {{true, 1}, {false, 2}};
    for (const auto &c : cases) {
        THost host;
        TBoxes boxes;
        TListingOptions o = listOptions(tree.T, {fstDirAndFileNameReal});
        o.Folders.emplace_back(tree.T + "/s", -1);
        o.GroupHeader = c.group;
        THeadlessDialog dialog({efTXT});
        host.pipeline.StartExport(o);
        ASSERT_EQ(dialog.Pulls.size(), 1u);
        const QStringList paths = dialog.Pulls[0].DataColumn(0);
        for (const QString &p : inS)
            EXPECT_EQ(paths.count(p), c.timesListed) << p.toStdString() << " group " << c.group;
        if (c.group) {
            // The second location was reached under the first: one group each folder.
            const QStringList groups = dialog.Pulls[0].GroupTitles();
            // Unique titles show that s was not given a second group of its own.
            EXPECT_EQ(groups.size(), toSet(groups).size());
        }
    }
}

TEST(ListingPipeline, GroupHeadersShowTheListedFolderThenRelativePaths)
{
    TFixtureTree tree;
    THost host;
    TBoxes boxes;
    TListingOptions o = listOptions(tree.T + "/D", {fstFileNameExtReal});
    // With counts and sizes off, a group title is only the path: the location in full, subfolders
    // relative to it ("Sub").
    o.ShowDirFileCount = false;
    o.ShowDirSize = false;
    // Two formats give two pulls, and both must carry the same groups and rows.
    THeadlessDialog dialog({efTXT, efCSV});
    host.pipeline.StartExport(o);
    ASSERT_EQ(dialog.Pulls.size(), 2u);
    for (const TPull &pull : dialog.Pulls) {
        EXPECT_EQ(pull.GroupTitles(), (QStringList{tree.T + "/D", "Sub"}));
        EXPECT_EQ(pull.DataColumn(0), (QStringList{"e.txt", QStringLiteral("Ölfaß.txt")}));
    }

    // With counts: the count and size lines under the path.
    o.ShowDirFileCount = true;
    o.ShowDirSize = true;
    THeadlessDialog counted({efTXT});
    host.pipeline.StartExport(o);
    // Counts cover only each folder's own files: D holds e.txt (1536 bytes), Sub holds the 5-byte
    // file.
    EXPECT_EQ(counted.Pulls[0].GroupTitles(),
              (QStringList{tree.T + "/D\r\n1 Datei mit 1.536 Bytes (1,5 KB)", "Sub\r\n1 Datei mit 5 Bytes (5 Bytes)"}));
}

TEST(ListingPipeline, FoldersOnlyListsTheFoldersOfFind)
{
    TFixtureTree tree;
    // want is what find says should be listed for each setting of ShowEmptyDirs.
    struct {
        bool emptyDirs;
        QStringList want;
    } cases[] = {
        {true, findLines({tree.T, "-type", "d"})},
        {false, QStringList(toSet(findLines({tree.T, "-type", "f", "-printf", "%h\n"})).values())},
    };
    for (const auto &c : cases) {
        THost host;
        TBoxes boxes;
        TListingOptions o = listOptions(tree.T, {fstFileNameExtReal});
        // lsFullPathSubDir makes the rows folders rather than files.
        o.ListStyle = lsFullPathSubDir;
        o.ShowEmptyDirs = c.emptyDirs;
        THeadlessDialog dialog({efTXT});
        host.pipeline.StartExport(o);
        ASSERT_EQ(dialog.Pulls.size(), 1u);
        const QStringList dirs = dialog.Pulls[0].DataColumn(0);
        EXPECT_EQ(dirs.size(), c.want.size()) << c.emptyDirs;
        EXPECT_EQ(toSet(dirs), toSet(c.want)) << c.emptyDirs;
        QStringList sorted = dirs;
        std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return CompareFileName(a, b) < 0; });
        EXPECT_EQ(dirs, sorted);
    }
}

// ---------------------------------------------------------------- tree layout

namespace {

// a holds only subfolders, a/x two 768-byte files (1536 together), a/y nothing, and b one 5-byte
// file.
struct TSmallTree {
    QTemporaryDir tmp;
    QString T;
    TSmallTree()
    {
        T = tmp.path() + "/T";
        makeDir(T);
        makeDir(T + "/a");
        makeDir(T + "/a/x");
        makeFile(T + "/a/x/1", 768);
        makeFile(T + "/a/x/2", 768);
        makeDir(T + "/a/y");
        makeDir(T + "/b");
        makeFile(T + "/b/3", 5);
    }
};

// Tree layout with no columns, plain byte sizes and counts of each folder's own files only, so a
// folder with nothing but subfolders shows as empty.
TListingOptions treeOptions(const QString &folder)
{
    TListingOptions o = listOptions(folder, {});
    o.ListStyle = lsTree;
    o.ShowDirSizeNice = false;
    o.DirFileSizeCountSubDirs = dcNoSubDirs;
    return o;
}

// Writes xml to a temporary file as UTF-8 and runs xmllint --noout, which reports only problems.
// It returns true only for a normal exit with code 0; stderr goes to errors. If the file cannot be
// opened it returns false and leaves errors untouched.
bool xmllintAccepts(const QString &xml, QString &errors)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tree.html");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(xml.toUtf8());
    f.close();
    QProcess p;
    p.start("xmllint", {"--noout", file});
    p.waitForFinished(60000);
    errors = QString::fromUtf8(p.readAllStandardError());
    // A crash or a nonzero exit code both count as rejection.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(ListingPipeline, TreeDrawsNamesCountsAndNestedHtmlLists)
{
    TSmallTree tree;
    THost host;
    TBoxes boxes;
    THeadlessDialog dialog({efTXT, efHTML});
    TListingOptions o = treeOptions(tree.T);
    // Footer lines are turned off, so the rows hold only the tree.
    o.FooterFileCount = o.FooterFileSize = false;
    host.pipeline.StartExport(o);
    ASSERT_EQ(dialog.Pulls.size(), 2u);
    // T and a have no files of their own and show "(leer)". ┣ marks a child with a later sibling
    // and ┗ the last child; x and y carry ┃ because b still follows a.
    EXPECT_EQ(dialog.Pulls[0].DataColumn(0), (QStringList{
                                                 tree.T + "   (leer)",
                                                 QStringLiteral(" ┣a   (leer)"),
                                                 QStringLiteral(" ┃ ┣x   (2 Dateien mit 1.536 Bytes)"),
                                                 QStringLiteral(" ┃ ┗y   (leer)"),
                                                 QStringLiteral(" ┗b   (1 Datei mit 5 Bytes)"),
                                             }));
    EXPECT_TRUE(host.assi.ForceHideHeader);
    EXPECT_EQ(host.assi.HtmlTemplateID, 1);

    const QString html = dialog.Pulls[1].Html;
    // The tree HTML is nested lists, never table rows.
    EXPECT_FALSE(html.contains("<tr>")) << html.toStdString();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<ul class=\"dirtree\">\r\n<li><span class=\"root\">") + tree.T))
        << html.toStdString();
    QString errors;
    // Wrapped in one div so the fragment has a single root element, as xmllint requires of a
    // document.
    EXPECT_TRUE(xmllintAccepts("<div class=\"dirtree\">\r\n" + html + "</div>\r\n", errors))
        << errors.toStdString() << html.toStdString();
}

TEST(ListingPipeline, TreeHtmlOfLocationsWithoutSubfoldersClosesEachList)
{
    QTemporaryDir tmp;
    // eins gets one file and no subfolder, zwei stays empty.
    const QString one = tmp.path() + "/eins", two = tmp.path() + "/zwei";
    makeDir(one);
    makeDir(two);
    makeFile(one + "/f", 1);
    THost host;
    TBoxes boxes;
    TListingOptions o = treeOptions(one);
    o.GroupHeader = false;
    o.FooterFileCount = o.FooterFileSize = false;
    THeadlessDialog dialog({efHTML});
    host.pipeline.StartExport(o);
    ASSERT_EQ(dialog.Pulls.size(), 1u);
    // A location without subfolders still closes its item and its list.
    EXPECT_EQ(dialog.Pulls[0].Html,
              "<ul class=\"dirtree\">\r\n<li><span class=\"root\">" + one + "</span></li>\r\n</ul>\r\n");

    o.Folders.emplace_back(two, -1);
    THeadlessDialog both({efHTML});
    host.pipeline.StartExport(o);
    const QString html = both.Pulls[0].Html;
    // Each location gets its own list; the xmllint check then shows that the first is closed
    // before the second opens.
    EXPECT_EQ(html.count("<ul class=\"dirtree\">"), 2);
    QString errors;
    EXPECT_TRUE(xmllintAccepts("<div>" + html + "</div>", errors)) << errors.toStdString() << html.toStdString();
}

TEST(ListingPipeline, TreePicturesForReportFormats)
{
    TSmallTree tree;
    THost host;
    TBoxes boxes;
    // The 18 given to the dialog matches the 18-pixel height expected of the prefix pictures.
    THeadlessDialog dialog({efPDF}, 18);
    host.pipeline.StartExport(treeOptions(tree.T));
    ASSERT_EQ(dialog.Pulls.size(), 1u);
    const TPull &pull = dialog.Pulls[0];
    // Records 0 to 4 are T, a, x, y and b in that order.
    ASSERT_EQ(pull.Records.size(), 5u);
    // x: level 2 under a, which has a later sibling: level line, then "more".
    const QImage &x = pull.Records[2].Images[0];
    // x sits at level 2 and its picture is 40 pixels wide. The checks probe a vertical line near x
    // 8 in the left half and near x 28 in the right half, and a horizontal branch at x 36 around
    // mid-height.
    ASSERT_EQ(x.size(), QSize(40, 18));
    EXPECT_EQ(pull.Records[2].Cells[0], QStringLiteral("x   (2 Dateien mit 1.536 Bytes)"));
    const auto black = [](const QImage &img, int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (img.valid(x, y) && QColor(img.pixel(x, y)) == QColor(Qt::black))
                    return true;
        return false;
    };
    // Only row 1 is probed for the vertical lines, and the ranges left out (0 to 5 and 12 to 25)
    // must stay free of black.
    EXPECT_TRUE(black(x, 7, 9, 1, 1));      // the level line of a
    EXPECT_TRUE(black(x, 27, 29, 1, 1));    // its own line
    EXPECT_TRUE(black(x, 36, 36, 8, 10));   // the branch to its name
    EXPECT_FALSE(black(x, 0, 5, 0, 17));
    EXPECT_FALSE(black(x, 12, 25, 0, 17));
    // y is the last: its line ends at the branch.
    const QImage &y = pull.Records[3].Images[0];
    // y's own line reaches the top of the row but nothing is drawn in rows 14 to 17, below the
    // branch.
    EXPECT_TRUE(black(y, 27, 29, 1, 1));
    EXPECT_FALSE(black(y, 26, 30, 14, 17));
    EXPECT_TRUE(pull.Records[0].Images[0].isNull());   // the location has no prefix
}

// ---------------------------------------------------------------- numbering and sorting

TEST(ListingPipeline, RunningNumbersWithZerosSkipFolderRows)
{
    QTemporaryDir tmp;
    const QString T = tmp.path() + "/T";
    makeDir(T);
    makeDir(T + "/a");
    makeDir(T + "/b");
    // File i is i bytes; odd i go to a, even i to b, 617 files each.
    for (int i = 0; i < 1234; ++i)
        makeFile(QStringLiteral("%1/%2/f%3").arg(T, i % 2 ? "a" : "b").arg(i), i);
    THost host;
    TBoxes boxes;
    TListingOptions o = listOptions(T, {fstCounterZeros, fstFileSizeBytes, fstCounter});
    o.SortField = fstFileSizeBytes;
    o.SortAsc = false;
    THeadlessDialog dialog({efTXT});
    host.pipeline.StartExport(o);
    ASSERT_EQ(dialog.Pulls.size(), 1u);
    const TPull &pull = dialog.Pulls[0];
    QStringList zeros, plain;
    // 1234 has four digits, so the zero-filled counter pads to four: 0001 to 1234.
    for (int i = 1; i <= 1234; ++i) {
        zeros << QString::number(i).rightJustified(4, u'0');
        plain << QString::number(i);
    }
    EXPECT_EQ(pull.DataColumn(0), zeros);
    EXPECT_EQ(pull.DataColumn(2), plain);
    // Only file rows are counted; the three group rows (T, a, b) take no number.
    EXPECT_EQ(pull.GroupTitles().size(), 3);   // T, a and b: no numbers there
    // Descending sizes inside each folder.
    const QStringList sizes = pull.DataColumn(1);
    // 1232 is the largest size in b, so b's rows come first, sorted by descending size.
    EXPECT_EQ(sizes.first(), "1.232");
    EXPECT_EQ(host.assi.DefaultFillWidthCol, 3);
}

TEST(ListingPipeline, SortKeysFollowTheSortKindAndTheUsedColumns)
{
    QTemporaryDir tmp;
    makeFile(tmp.path() + "/f", 3);
    // Column numbers are as the pipeline reports them, with -1 for none. The first chosen field is
    // column 2, the second column 3, and extra columns follow the chosen ones.
    struct {
        TFileSelType sort;
        std::vector<TFileSelType> fields;
        int userSortCol, realSortCol, sortCol2;
        bool extraSort, extraName;
    } cases[] = {
        // A used size column sorts on its plain number in the extra column; the full path decides ties.
        {fstFileSizeBytes, {fstFileNameExtReal, fstFileSizeBytes}, 3, 4, 5, false, true},
        {fstFileSizeBytes, {fstFileSizeBytes, fstDirAndFileNameReal}, 2, 4, 3, false, false},
        {fstFileNameExtReal, {fstFileSizeBytes}, 3, 3, -1, true, false},
        {fstFileNameExtReal, {fstFileNameExtReal}, 2, 2, -1, false, false},
        {fstNone, {fstFileNameExtReal}, -1, -1, -1, false, false},
    };
    for (const auto &c : cases) {
        THost host;
        TBoxes boxes;
        TListingOptions o = listOptions(tmp.path(), c.fields);
        o.SortField = c.sort;
        THeadlessDialog dialog({efTXT});
        host.pipeline.StartExport(o);
        const auto &p = host.pipeline;
        EXPECT_EQ(p.UserSortCol(), c.userSortCol) << c.sort;
        EXPECT_EQ(p.RealSortCol(), c.realSortCol) << c.sort;
        EXPECT_EQ(p.SortCol2(), c.sortCol2) << c.sort;
        EXPECT_EQ(p.HasExtraSortCol(), c.extraSort) << c.sort;
        EXPECT_EQ(p.HasExtraFileNameCol(), c.extraName) << c.sort;
    }
}

TEST(ListingPipeline, FieldsDescribeTheUsedColumns)
{
    QTemporaryDir tmp;
    THost host;
    TBoxes boxes;
    TListingOptions o = listOptions(tmp.path(), {fstFileSizeBytes, fstImagePreview, fstEXIFFNumber});
    THeadlessDialog dialog({});
    host.pipeline.StartExport(o);
    // Each used column becomes an assistant field in the chosen order, with its index, type and
    // alignment.
    const TExpFieldList &f = host.assi.Fields();
    ASSERT_EQ(f.Count(), 3);
    EXPECT_EQ(f[0]->Name, "FileSizeBytes");
    EXPECT_EQ(f[0]->ContentType, ctInteger);
    EXPECT_EQ(f[0]->Alignment, taRightJustify);
    EXPECT_TRUE(f[1]->HasImage);
    EXPECT_EQ(f[2]->Index, 2);
    // An EXIF f-number reads like "F4,0", so it is typed as a string.
    EXPECT_EQ(f[2]->ContentType, ctString);   // "F4,0" must stay text in a typed XML packet
    ASSERT_EQ(host.assi.FieldsHeader().Count(), 1);
    EXPECT_EQ(host.assi.FieldsHeader()[0]->Name, "DirName");
    EXPECT_EQ(host.assi.DestDir, tmp.path());

    // The folder list layout replaces the chosen columns with folder name, count and nice size
    // fields.
    o.ListStyle = lsFullPathSubDir;
    host.pipeline.StartExport(o);
    QStringList names;
    for (TExpField *x : host.assi.Fields())
        names << x->Name;
    EXPECT_EQ(names, (QStringList{"DirName", "DirFileCount", "DirSizeNice"}));
    // Counting subfolders too and turning off the nice size switches to the "WithSubdirs" variants
    // in bytes.
    o.DirFileSizeCountSubDirs = dcSubDirsToLevel;
    o.ShowDirSizeNice = false;
    host.pipeline.StartExport(o);
    names.clear();
    for (TExpField *x : host.assi.Fields())
        names << x->Name;
    EXPECT_EQ(names, (QStringList{"DirName", "DirFileCountWithSubdirs", "DirSizeBytesWithSubdirs"}));
    QString caption;
    host.pipeline.ExportAssiGetDefFieldCaption(&host.assi, *host.assi.Fields()[2], caption);
    EXPECT_EQ(caption, QStringLiteral("Ordnergröße [Bytes] (mit Unterordnern)"));
}

// ---------------------------------------------------------------- refusals and outcomes

TEST(ListingPipeline, JobsThatCannotRunAreRefusedOnTheirPage)
{
    QTemporaryDir tmp;
    const QString missing = tmp.path() + "/fehlt";
    // For each case: the first box text, the first page shown ("" when none) and how often the
    // dialog ran.
    struct {
        const char *what;
        std::function<void(TListingOptions &)> change;
        int answer;
        QString text;
        QString page;
        int dialogRuns;
    } cases[] = {
        {"all ignored", [&](TListingOptions &o) { o.Folders[0].Ignore = true; }, mrYes,
         QStringLiteral("In der Liste \"Ausgewählte Ordner\" befinden sich keine Ordner. Um Ordner in diese Liste "
                        "einzufügen, wählen Sie zunächst unter \"Verfügbare Ordner\" einen Ordner aus und klicken "
                        "dann den Schalter \"Ordner hinzufügen\" an."),
         "tsDirs", 0},
        {"missing, no", [&](TListingOptions &o) { o.Folders.emplace_back(missing, -1); }, mrNo,
         QStringLiteral("Die folgenden Ordner existieren nicht. Vorgang ohne diese Ordner fortsetzen?\n\n") + missing,
         "", 0},
        {"missing, yes", [&](TListingOptions &o) { o.Folders.emplace_back(missing, -1); }, mrYes,
         QStringLiteral("Die folgenden Ordner existieren nicht. Vorgang ohne diese Ordner fortsetzen?\n\n") + missing,
         "", 1},
        {"sizes inverted",
         [](TListingOptions &o) {
             o.FileSizeMin = o.FileSizeMax = true;
             o.FileSizeMinValue = "100";
             o.FileSizeMaxValue = "99";
         },
         mrYes,
         QStringLiteral("Die Größenangabe unter \"Größe | Größer als\" muss kleiner sein, als die Angabe unter "
                        "\"Größe | Kleiner als\"."),
         "tsFiles", 0},
        {"sizes equal",
         [](TListingOptions &o) {
             o.FileSizeMin = o.FileSizeMax = true;
             o.FileSizeMinValue = o.FileSizeMaxValue = "0";
         },
         mrYes, QString(), "", 1},
        {"dates inverted",
         [](TListingOptions &o) {
             // Explicit date bounds on the same day, with the minimum one second after the
             // maximum.
             o.FileDatePeriod = false;
             o.FileDateMinUse = o.FileDateMaxUse = true;
             o.FileDateMin = o.FileDateMax = EncodeDate(2024, 5, 1);
             o.FileTimeMin = EncodeTime(12, 0, 1, 0);
             o.FileTimeMax = EncodeTime(12, 0, 0, 0);
         },
         mrYes,
         QStringLiteral("Die Datums- und Zeitangabe unter \"Datum | Größer als\" muss kleiner sein, als die Angabe "
                        "unter \"Datum | Kleiner als\"."),
         "tsFiles", 0},
        {"no columns", [](TListingOptions &o) { o.Fields.clear(); }, mrYes,
         QStringLiteral("In der Liste \"Spalten zum Auflisten\" muss mindestens ein Eintrag vorhanden sein."),
         "tsColumns", 0},
    };
    for (const auto &c : cases) {
        THost host;
        TBoxes boxes;
        boxes.Answer = c.answer;
        TListingOptions o = listOptions(tmp.path(), {fstFileNameExtReal});
        // Every case starts from the same one-folder option set before its change.
        c.change(o);
        THeadlessDialog dialog({});
        host.pipeline.StartExport(o);
        // value(0) yields an empty string when no box appeared.
        EXPECT_EQ(boxes.Texts.value(0), c.text) << c.what;
        EXPECT_EQ(host.pagesShown.value(0), c.page) << c.what;
        EXPECT_EQ(dialog.Runs, c.dialogRuns) << c.what;
    }
}

TEST(ListingPipeline, RunsThatEndWithoutRecords)
{
    TFixtureTree tree;
    QTemporaryDir flat;
    makeDir(flat.path() + "/unten");
    makeFile(flat.path() + "/unten/f", 4);
    const QString nothing =
        QStringLiteral("Es wurden keine Dateien und Ordner gefunden, die Ihren Suchkriteren entsprechen.");
    struct {
        const char *what;
        TListingOptions options;
        TExpFormat format;
        QString box;
        // scans is how often the progress window was shown, i.e. whether a search ran at all.
        int scans;
    } cases[] = {
        {"xml in the tree", treeOptions(tree.T), efXML,
         QStringLiteral("Im Hauptfenster muss unter \"Layout | Layout\" die Option \"Datei- & Ordnerliste\" "
                        "ausgewählt sein, damit das gewählte Exportformat \"XML\" genutzt werden kann. Wählen Sie "
                        "daher entweder diese Option oder ein anderes Exportformat."),
         0},
        {"files only below the depth", listOptions(flat.path(), {fstFileNameExtReal}, 0), efTXT, nothing, 1},
        {"no file passes the mask", listOptions(tree.T, {fstFileNameExtReal}), efTXT, nothing, 1},
    };
    // The cases are built by the helpers first and adjusted here. The flat folder's only file lies
    // one level below a depth-0 location.
    cases[1].options.DirFileSizeCountSubDirs = dcSubDirsAll;
    cases[2].options.FileMask = "*.gibtsnicht";
    for (auto &c : cases) {
        THost host;
        TBoxes boxes;
        THeadlessDialog dialog({c.format});
        host.pipeline.StartExport(c.options);
        ASSERT_EQ(dialog.Pulls.size(), 1u) << c.what;
        EXPECT_FALSE(dialog.Pulls[0].DoIt) << c.what;
        EXPECT_TRUE(dialog.Pulls[0].Records.empty()) << c.what;
        EXPECT_EQ(boxes.Texts, QStringList{c.box}) << c.what;
        // Both empty-result cases ran one search and ended with the same "nothing found" box.
        EXPECT_EQ(host.progress.Shows, c.scans) << c.what;
    }
}

namespace {

// A row handler that fails the way an unexpected fault would.
class TFailingPipeline : public TListingPipeline {
public:
    using TListingPipeline::TListingPipeline;
    void xFindFileFilesListed(TFindFile *Sender, const QString &Folder) override
    {
        // Only T/s in the fixture ends with "/s", so the scan fails while rows from other folders
        // may already exist.
        if (Folder.endsWith("/s"))
            throw Exception(QStringLiteral("Kein Speicher"));
        TListingPipeline::xFindFileFilesListed(Sender, Folder);
    }
};

} // namespace

TEST(ListingPipeline, AScanEndedByAnErrorIsNeverExported)
{
    TFixtureTree tree;
    TExportAssi assi;
    TFakeProgress progress;
    TFailingPipeline pipeline(assi, progress);
    pipeline.IniFileName = "x.ini";
    TBoxes boxes;
    THeadlessDialog dialog({efTXT});
    pipeline.StartExport(listOptions(tree.T, {fstFileNameExtReal}));
    ASSERT_EQ(dialog.Pulls.size(), 1u);
    // Nothing is exported even though other folders were scanned before the failure.
    EXPECT_FALSE(dialog.Pulls[0].DoIt);
    EXPECT_TRUE(dialog.Pulls[0].Records.empty());
    EXPECT_EQ(boxes.Texts, QStringList{"Die Suche wurde wegen eines Fehlers abgebrochen: Kein Speicher"});
    // One error box whose text adds the exception message to a fixed prefix.
    EXPECT_EQ(boxes.Types, std::vector<TMsgDlgType>{mtError});
}

TEST(ListingPipeline, OddEntriesLeaveTheOtherCellsFilled)
{
    QTemporaryDir tmp;
    const QString T = tmp.path();
    // A FIFO named like an image, a dangling link named like a PDF and a folder whose mode denies
    // all access, next to one plain file.
    ASSERT_EQ(::mkfifo(EncodeFileName(T + "/x.jpg").constData(), 0644), 0);
    ASSERT_EQ(::symlink("/nonexistent/ziel.pdf", EncodeFileName(T + "/kaputt.pdf").constData()), 0);
    makeDir(T + "/zu");
    makeFile(T + "/zu/drin.txt", 3);
    ASSERT_EQ(::chmod(EncodeFileName(T + "/zu").constData(), 0), 0);
    makeFile(T + "/normal.htm", 12);
    THost host;
    TBoxes boxes;
    TListingOptions o = listOptions(T, {fstFileNameExtReal, fstFileSizeBytes, fstFileAttrib, fstImageWidth,
                                        fstHTMLTitle, fstFileType, fstFileModifyDate});
    o.GroupHeader = false;
    THeadlessDialog dialog({efTXT});
    host.pipeline.StartExport(o);
    ::chmod(EncodeFileName(T + "/zu").constData(), 0755);
    ASSERT_EQ(dialog.Pulls.size(), 1u);
    const TPull &pull = dialog.Pulls[0];
    ASSERT_TRUE(pull.DoIt);
    const QStringList names = pull.DataColumn(0);
    for (const char *name : {"x.jpg", "kaputt.pdf", "normal.htm"}) {
        const int i = int(names.indexOf(name));
        ASSERT_GE(i, 0) << name;
        // Cells follow the field order: 1 is the size and 6 the modified date.
        const QStringList &cells = pull.Records[size_t(i)].Cells;
        EXPECT_FALSE(cells[1].isEmpty()) << name;   // size
        EXPECT_FALSE(cells[6].isEmpty()) << name;   // date
    }
}

// ---------------------------------------------------------------- thread life

TEST(ListingPipeline, CancelEndsTheRunQuicklyAndANewRunWorks)
{
    // In memory where there is such a folder: making and removing 200,000
    // files on a busy disk would take longer than the test may.
    QTemporaryDir tmp(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/catalox-cancel-XXXXXX")
                                                                : QDir::tempPath() + "/catalox-cancel-XXXXXX");
    const QString T = tmp.path();
    // 200,000 empty files, made with plain calls: the test must stay quick.
    const QByteArray base = EncodeFileName(T);
    // Paths are built as bytes with snprintf, skipping QString conversion for speed.
    char path[4096];
    for (int d = 0; d < 100; ++d) {
        std::snprintf(path, sizeof path, "%s/d%03d", base.constData(), d);
        ASSERT_EQ(::mkdir(path, 0755), 0);
        for (int i = 0; i < 2000; ++i) {
            std::snprintf(path, sizeof path, "%s/d%03d/f%d", base.constData(), d, i);
            // O_EXCL fails if the name already exists, so each of the 200,000 files is new.
            const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    THost host;
    TBoxes boxes;
    QElapsedTimer sinceCancel;
    qint64 cancelMs = -1;
    int showing = 0;
    // Only the first progress window sets up cancelling; later runs just count in showing.
    host.progress.OnShown = [&](TFakeProgress &window) {
        if (++showing > 1)
            return;
        // Polls every millisecond until at least 1000 files are found, then stops and deletes
        // itself, starts the clock and presses Cancel. The timer can only fire if StartExport
        // processes events while it scans.
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (host.pipeline.FilesFoundProgress() < 1000)
                return;
            poll->stop();
            poll->deleteLater();
            sinceCancel.start();
            window.Cancel();
        });
        poll->start(1);
    };
    TListingOptions o = listOptions(T, {fstFileNameExtReal});
    {
        THeadlessDialog dialog({efTXT});
        host.pipeline.StartExport(o);
        // Time from Cancel until StartExport returns; it must stay under two seconds.
        cancelMs = sinceCancel.elapsed();
        ASSERT_EQ(dialog.Pulls.size(), 1u);
        EXPECT_FALSE(dialog.Pulls[0].DoIt);
        EXPECT_TRUE(dialog.Pulls[0].Records.empty());
    }
    EXPECT_TRUE(sinceCancel.isValid());
    EXPECT_LT(cancelMs, 2000);
    EXPECT_TRUE(boxes.Texts.isEmpty());
    // After a cancelled run no search thread remains.
    EXPECT_EQ(host.pipeline.SearchThread(), nullptr);

    // The mask matches only f1999, the last file in each of the 100 folders, so the second run
    // must list exactly 100.
    o.FileMask = "f1999*";
    THeadlessDialog again({efTXT});
    host.pipeline.StartExport(o);
    ASSERT_EQ(again.Pulls.size(), 1u);
    ASSERT_TRUE(again.Pulls[0].DoIt);
    EXPECT_EQ(again.Pulls[0].DataColumn(0).size(), 100);
}

TEST(ListingPipeline, ProgressShowsTheCountWhileTheScanRuns)
{
    TFixtureTree tree;
    THost host;
    TBoxes boxes;
    THeadlessDialog dialog({efTXT});
    host.pipeline.StartExport(listOptions(tree.T, {fstFileNameExtReal}));
    EXPECT_EQ(host.progress.Title(), "Dateien werden gesucht...");
    ASSERT_FALSE(host.progress.MainCaptions.isEmpty());
    // The first main caption is empty and an event name is set while the scan runs.
    EXPECT_EQ(host.progress.MainCaptions.first(), "");
    EXPECT_FALSE(host.progress.SetEventName().isEmpty());
}

TEST(ListingPipeline, PeriodBoundsCountBackFromTheClock)
{
    QTemporaryDir tmp;
    // A fixed clock of 31 March 2024, 15:30 makes the bounds exact.
    const TDateTime now = EncodeDate(2024, 3, 31) + EncodeTime(15, 30, 0, 0);
    struct {
        TFileDatePeriodType unit;
        int n;
        TDateTime want;
    } cases[] = {
        {fpMinutes, 90, now - 90 / 1440.0},
        {fpHours, 2, now - 2 / 24.0},
        {fpDays, 3, EncodeDate(2024, 3, 28)},
        {fpWeeks, 1, EncodeDate(2024, 3, 24)},
        {fpMonths, 2, EncodeDate(2024, 1, 31)},
        {fpMonths, 1, EncodeDate(2024, 2, 29)},
        {fpYears, 1, EncodeDate(2023, 3, 31)},
    };
    for (const auto &c : cases) {
        THost host;
        TBoxes boxes;
        host.pipeline.Clock = [now] { return now; };
        TListingOptions o = listOptions(tmp.path(), {fstFileNameExtReal});
        o.FileDatePeriod = true;
        o.FileDatePeriodType = c.unit;
        o.FileDatePeriodValue = c.n;
        // DateType 2 must select the modified date, as the ftModified check below expects.
        o.DateType = 2;
        THeadlessDialog dialog({efTXT});
        host.pipeline.StartExport(o);
        // The search thread is still there after a normal run, unlike after a cancel, so its
        // finder's bounds can be read.
        ASSERT_NE(host.pipeline.SearchThread(), nullptr);
        const TFindFile &find = *host.pipeline.SearchThread()->FindFile();
        // The tolerance of 1e-9 days is about 0.1 milliseconds.
        EXPECT_NEAR(find.FileDateMin, c.want, 1e-9) << c.unit << " " << c.n;
        EXPECT_TRUE(find.FileDateMinUse);
        EXPECT_FALSE(find.FileDateMaxUse);
        EXPECT_EQ(find.FileDateType, ftModified);
    }
}
