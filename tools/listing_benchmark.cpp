// Times a whole listing run on a generated tree beside `find` and `bfs`.
//
//   listing_benchmark [--dir <folder>] [--keep] [--runs <n>] [--reuse <tree kept before>] [--files <n>]
//
// Builds 50,000 folders (50 x 1000) holding 1,000,000 files of 0..65535
// bytes (holes, no data written). Runs the default job headless: list
// layout, group headers, sorted by full path, with the columns name, folder,
// size in bytes, modification date and time and attributes. Reports the scan
// with its rows, the sort with the numbering and the pull of every record
// (best of the runs, warm cache), `find DIR -printf '%s\n'` and
// `bfs DIR -printf '%s\n'`, and the peak resident memory of the process.
#include "tools/ListingHarness.h"

#include "foundation/Dialogs.h"
#include "listing/ListingPipeline.h"
#include "platform/rtl/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files go only into the 50 x 1000 leaf folders; perFolder = totalFiles / 50,000, at least 1, e.g.
// 20 per leaf for 1,000,000, while --files 1000 gives 1 per leaf and stops after the first 1000
// leaves.
int generate(const QString &root, int totalFiles)
{
    const QByteArray base = EncodeFileName(root);
    ::mkdir(base.constData(), 0755);
    constexpr int tops = 50, leaves = 1000;
    const int perFolder = std::max(1, totalFiles / (tops * leaves));
    int files = 0, folders = 0;
    uint32_t seed = 4711;
    // The fixed seed repeats the same sizes on every generation; the 24-bit value is cut to
    // 0..65535 below.
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int a = 0; a < tops; ++a) {
        const QByteArray top = base + "/Bereich " + QByteArray::number(a);
        ::mkdir(top.constData(), 0755);
        ++folders;
        for (int b = 0; b < leaves; ++b) {
            const QByteArray dir = top + "/ordner_" + QByteArray::number(b);
            ::mkdir(dir.constData(), 0755);
            ++folders;
            for (int i = 0; i < perFolder && files < totalFiles; ++i, ++files) {
                char name[64];
                // Extensions cycle txt, jpg, dat by i % 3.
                std::snprintf(name, sizeof name, "/Datei %04d.%s", i, (i % 3) == 0 ? "txt" : (i % 3) == 1 ? "jpg" : "dat");
                const QByteArray p = dir + name;
                const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    // ftruncate sets the size without writing data.
                    if (::ftruncate(fd, off_t(rnd() % 65536)) != 0)
                        std::perror("ftruncate");
                    ::close(fd);
                }
            }
        }
    }
    std::printf("generated %d folders, %d files in %s\n", folders, files, base.constData());
    return files;
}

// Returns the fastest of runs wall times with output discarded, or -1 as soon as a run fails to
// start or exits non-zero, which is how a missing bfs shows.
double timeTool(const QString &tool, const QString &root, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(tool, {root, QStringLiteral("-printf"), QStringLiteral("%s\n")});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            return -1;
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

struct RunTimes {
    // Each phase starts at 1e9 so the first timed run's value always replaces it through std::min.
    double scan = 1e9, sort = 1e9, pull = 1e9;
    int64_t records = 0;
};

// ru_maxrss is reported in kilobytes on Linux.
long peakRssKb()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The window's first close (the thread's end notice) marks the end of the scan.
class TTimedProgress : public TFakeProgress {
public:
    // Only the first close after the runner sets ScanEnd to 0 is recorded; later closes keep that
    // value.
    void Close() override
    {
        if (ScanEnd == 0)
            ScanEnd = Clock.nsecsElapsed();
        TFakeProgress::Close();
    }
    QElapsedTimer Clock;
    qint64 ScanEnd = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir, reuse;
    bool keep = false;
    int runs = 3;
    int files = 1000000;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--dir" && i + 1 < argc)
            dir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--keep")
            keep = true;
        else if (a == "--reuse" && i + 1 < argc)
            reuse = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--files" && i + 1 < argc)
            files = std::max(1, std::atoi(argv[++i]));
    }
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + "/catalox-listing-XXXXXX" : dir + "/catalox-listing-XXXXXX");
    tmp.setAutoRemove(!keep);
    // --reuse walks an existing tree and skips generation; tmp is still created but stays empty.
    const QString root = reuse.isEmpty() ? tmp.path() + "/tree" : reuse;
    if (reuse.isEmpty())
        generate(root, files);

    TExportAssi assi;
    TTimedProgress progress;
    TListingPipeline pipeline(assi, progress);
    pipeline.IniFileName = QStringLiteral("benchmark.ini");
    // Message boxes are printed and answered OK for the lifetime of this scope.
    TMessageDlgHandlerScope noBoxes([](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
        std::printf("box: %s\n", qPrintable(msg));
        return int(mrOk);
    });

    TListingOptions o;
    o.Folders.emplace_back(root, -1);
    o.Fields = {fstFileNameExtReal, fstDirReal, fstFileSizeBytes, fstFileModifyDate, fstFileModifyTime, fstFileAttrib};

    RunTimes best;
    bool timed = false;
    // Replaces the export run with a timed pull against progress.Clock: the scan ends at ScanEnd,
    // the time from there until OnFirstRecord returns counts as sort and numbering, and the loop
    // after it as the pull.
    SetExportAssiRunner([&](TExportAssi &a) {
        a.ExpFormat = efTXT;
        a.RecNo = 0;
        bool doIt = true;
        // Reset so this run's first close is recorded, not the previous run's.
        progress.ScanEnd = 0;
        progress.Clock.start();
        a.OnFirstRecord(&a, efTXT, doIt);
        const qint64 firstDone = progress.Clock.nsecsElapsed();
        // When OnFirstRecord cancels, nothing is pulled and no times are recorded.
        if (!doIt)
            return;
        // Every record as the text run pulls it, without writing.
        int64_t records = 0;
        QString value;
        while (a.OnHasNextRecord(&a)) {
            TStringList cells;
            bool isNew = false, print = false, inc = true;
            // A row reported as a new group header is counted but has no field values pulled.
            a.OnGetGroupHeader(&a, cells, isNew, print, inc);
            if (!isNew) {
                for (TExpField *f : a.Fields()) {
                    int ml = 0, ch = 0;
                    QImage image;
                    value.clear();
                    a.OnGetValue(&a, *f, value, image, ml, ch);
                }
            }
            ++records;
            // Only when inc stays true do the cursor and RecNo advance; otherwise the next pass
            // asks again at the same position.
            if (inc) {
                a.OnNextRecord(&a);
                ++a.RecNo;
            }
        }
        const qint64 pullDone = progress.Clock.nsecsElapsed();
        // The untimed first StartExport leaves best untouched, so only the later runs count.
        if (timed) {
            best.scan = std::min(best.scan, progress.ScanEnd / 1e9);
            best.sort = std::min(best.sort, (firstDone - progress.ScanEnd) / 1e9);
            best.pull = std::min(best.pull, (pullDone - firstDone) / 1e9);
            best.records = records;
        }
    });

    // Warm the caches for every side.
    timeTool(QStringLiteral("find"), root, 1);
    // Warm-up run whose times are dropped because timed is still false.
    pipeline.StartExport(o);
    timed = true;
    for (int i = 0; i < runs; ++i)
        pipeline.StartExport(o);
    // find and bfs are timed after the listing runs, on the cache they have warmed.
    const double tFind = timeTool(QStringLiteral("find"), root, runs);
    const double tBfs = timeTool(QStringLiteral("bfs"), root, runs);

    std::printf("\n%-40s %10s %8s\n", "", "seconds", "x find");
    std::printf("%-40s %10.3f %8.2f\n", "find DIR -printf '%s\\n'", tFind, 1.0);
    // A negative tBfs means bfs failed or is missing, and no ratio is printed.
    if (tBfs >= 0)
        std::printf("%-40s %10.3f %8.2f\n", "bfs DIR -printf '%s\\n'", tBfs, tBfs / tFind);
    else
        std::printf("%-40s %10s\n", "bfs", "not installed");
    std::printf("%-40s %10.3f %8.2f\n", "scan + rows", best.scan, best.scan / tFind);
    std::printf("%-40s %10.3f %8.2f\n", "sort + numbering", best.sort, best.sort / tFind);
    std::printf("%-40s %10.3f %8.2f\n", "scan + rows + sort + numbering", best.scan + best.sort,
                (best.scan + best.sort) / tFind);
    std::printf("%-40s %10.3f\n", "pull of every record (no output)", best.pull);
    std::printf("\nrecords pulled: %lld (files and folder headers)\n", (long long)best.records);
    // Covers the whole process, including tree generation and every run.
    std::printf("peak resident memory: %.1f MB\n", peakRssKb() / 1024.0);
    // Printed only when this run generated the tree and --keep was given.
    if (keep && reuse.isEmpty())
        std::printf("tree kept in %s\n", qPrintable(tmp.path()));
    return 0;
}
