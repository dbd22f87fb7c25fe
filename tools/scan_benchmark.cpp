// Times the folder walk on a generated tree beside `find -printf '%s\n'`.
//
//   scan_benchmark [--dir <folder>] [--keep] [--runs <n>] [--reuse <tree kept before>]
//
// Builds 20,020 folders (20 x 10 x 99) holding 200,000 files of 0..4095
// bytes (holes, no data written), scans them with no columns, once without
// filters and once with size and date filters, and reports files per second
// and the peak memory the walk added. A second tree with the same folders and
// one file per folder shows whether memory follows folders or files.
#include "listing/FindFile.h"

#include "platform/rtl/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes the heap has handed out and not taken back.
long heapInUse()
{
    return long(mallinfo2().uordblks);
}

int generate(const QString &root, int filesPerFolder, int totalFiles)
{
    const QByteArray base = EncodeFileName(root);
    ::mkdir(base.constData(), 0755);
    int files = 0, folders = 0;
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    auto mk = [&](const QByteArray &dir) {
        ::mkdir(dir.constData(), 0755);
        ++folders;
        for (int i = 0; i < filesPerFolder && files < totalFiles; ++i, ++files) {
            char name[64];
            std::snprintf(name, sizeof name, "/file %05d.%s", i, (i % 3) == 0 ? "txt" : (i % 3) == 1 ? "jpg" : "dat");
            const QByteArray p = dir + name;
            const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                if (::ftruncate(fd, off_t(rnd() % 4096)) != 0)
                    std::perror("ftruncate");
                ::close(fd);
            }
        }
    };
    for (int a = 0; a < 20; ++a) {
        const QByteArray da = base + "/top" + QByteArray::number(a);
        mk(da);
        for (int b = 0; b < 10; ++b) {
            const QByteArray db = da + "/Mid " + QByteArray::number(b);
            mk(db);
            for (int c = 0; c < 99; ++c)
                mk(db + "/leaf_" + QByteArray::number(c));
        }
    }
    std::printf("generated %d folders, %d files in %s\n", folders, files, base.constData());
    return files;
}

double timeFind(const QString &root, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("find"), {root, QStringLiteral("-printf"), QStringLiteral("%s\n")});
        p.waitForFinished(-1);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

struct ScanResult {
    double seconds = 1e9;
    int64_t found = 0;
    long peakAddedKb = 0;
};

ScanResult timeScan(const QString &root, bool filters, int runs)
{
    ScanResult r;
    // The first run samples memory; the others are timed.
    for (int i = 0; i <= runs; ++i) {
        TFindFile ff;
        ff.SetLocation(root);
        ff.FolderDepth = -1;
        if (filters) {
            ff.FileSizeMinUse = ff.FileSizeMaxUse = true;
            ff.FileSizeMin = 10;
            ff.FileSizeMax = 4000;
            ff.FileDateType = ftModified;
            ff.FileDateMinUse = ff.FileDateMaxUse = true;
            ff.FileDateMin = EncodeDate(2000, 1, 1);
            ff.FileDateMax = Now() + 1;
        }
        int64_t found = 0;
        ff.OnFound = [&found](TFindFile *, const QString &, TSearchRec &, int64_t) { ++found; };
        // The heap is sampled once per folder, which costs a little time.
        const long before = heapInUse();
        long peak = before;
        if (i == 0)
            ff.OnFilesListed = [&peak](TFindFile *, const QString &) { peak = std::max(peak, heapInUse()); };
        QElapsedTimer t;
        t.start();
        ff.Execute();
        const double s = t.nsecsElapsed() / 1e9;
        const long added = (peak - before) / 1024;
        if (i == 0)
            r.peakAddedKb = added;
        else if (s < r.seconds) {
            r.seconds = s;
            r.found = found;
        }
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString dir;
    bool keep = false;
    int runs = 3;
    QString reuse;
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
    }
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + "/catalox-bench-XXXXXX" : dir + "/catalox-bench-XXXXXX");
    tmp.setAutoRemove(!keep);
    const QString base = reuse.isEmpty() ? tmp.path() : reuse;
    const QString big = base + "/big";
    const QString thin = base + "/thin";
    const int files = 200000;
    if (reuse.isEmpty()) {
        generate(big, 10, files);
        generate(thin, 1, 1000000);
    }

    // warm the caches for both sides
    timeFind(big, 1);
    timeScan(big, false, 1);

    const double tFind = timeFind(big, runs);
    const ScanResult plain = timeScan(big, false, runs);
    const ScanResult filtered = timeScan(big, true, runs);
    timeFind(thin, 1);
    const ScanResult thinScan = timeScan(thin, false, runs);

    std::printf("\n%-34s %10s %14s %8s\n", "", "seconds", "files/second", "x find");
    std::printf("%-34s %10.3f %14.0f %8.2f\n", "find -printf '%s\\n'", tFind, files / tFind, 1.0);
    std::printf("%-34s %10.3f %14.0f %8.2f\n", "scan, no filters", plain.seconds, files / plain.seconds,
                plain.seconds / tFind);
    std::printf("%-34s %10.3f %14.0f %8.2f\n", "scan, size and date filters", filtered.seconds,
                files / filtered.seconds, filtered.seconds / tFind);
    std::printf("\nfound: %lld without filters, %lld with filters\n", (long long)plain.found,
                (long long)filtered.found);
    std::printf("peak heap added by the walk: %ld KiB (200,000 files in 20,020 folders), "
                "%ld KiB (20,020 files in 20,020 folders)\n",
                plain.peakAddedKb, thinScan.peakAddedKb);
    if (keep && reuse.isEmpty())
        std::printf("tree kept in %s\n", qPrintable(tmp.path()));
    return 0;
}
