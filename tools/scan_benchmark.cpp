// Times the folder walk beside `find -printf '%s\n'` and `bfs -printf '%s\n'`.
//
//   scan_benchmark [--dir <folder>] [--keep] [--runs <n>] [--reuse <trees kept before>] [--no-usr]
//
// Three trees: a nested one of 20,020 folders (20 x 10 x 99) holding 200,000
// files of 0..4095 bytes (holes, no data written), one flat folder of
// 1,000,000 empty files, and /usr. Every tool runs as its own process, the
// scan too (this program started again with --scan), so each figure is a
// whole process: wall time (median of the runs, after one run that warms the
// cache) and peak resident memory (getrusage of the child).
#include "listing/FindFile.h"

#include "platform/rtl/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void generateNested(const QString &root, int filesPerFolder, int totalFiles)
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
}

void generateFlat(const QString &root, int count)
{
    const QByteArray base = EncodeFileName(root);
    ::mkdir(base.constData(), 0755);
    const int dir = ::open(base.constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < count && dir >= 0; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file-%07d.dat", i);
        if (::mknodat(dir, name, S_IFREG | 0644, 0) != 0) {
            std::perror("mknodat");
            break;
        }
    }
    if (dir >= 0)
        ::close(dir);
    std::printf("generated %d files in %s\n", count, base.constData());
}

struct Run {
    double seconds = 0;
    long maxRssKb = 0;
    bool ok = false;
};

// Runs the program with its output thrown away; wall time and the child's peak memory.
Run runChild(const std::vector<std::string> &args)
{
    Run r;
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage ru {};
    if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.maxRssKb = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

struct Figure {
    double seconds = 0;   // median
    long maxRssKb = 0;    // largest of the runs
    bool ok = false;
};

Figure measure(const std::vector<std::string> &args, int runs)
{
    Figure f;
    if (!runChild(args).ok)   // warms the cache; a tool that is missing or fails shows as such
        return f;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Run r = runChild(args);
        if (!r.ok)
            return f;
        times.push_back(r.seconds);
        f.maxRssKb = std::max(f.maxRssKb, r.maxRssKb);
    }
    std::sort(times.begin(), times.end());
    f.seconds = times[times.size() / 2];
    f.ok = true;
    return f;
}

// The walk as the listing runs it, without columns: every entry reported.
int scanChild(const QString &root)
{
    TFindFile ff;
    ff.SetLocation(root);
    ff.FolderDepth = -1;
    int64_t found = 0, bytes = 0;
    ff.OnFound = [&](TFindFile *, const QString &, TSearchRec &, int64_t size) {
        ++found;
        bytes += size;
    };
    ff.Execute();
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("%lld entries, %lld bytes, peak %ld KiB\n", (long long)found, (long long)bytes, ru.ru_maxrss);
    return 0;
}

void report(const char *tree, const std::string &root, const std::string &self, int runs)
{
    const Figure find = measure({"find", root, "-printf", "%s\n"}, runs);
    const Figure bfs = measure({"bfs", root, "-printf", "%s\n"}, runs);
    const Figure scan = measure({self, "--scan", root}, runs);
    std::printf("\n%s (%s)\n", tree, root.c_str());
    std::printf("  %-22s %10s %8s %12s\n", "", "seconds", "x find", "peak RSS MiB");
    const auto line = [&](const char *name, const Figure &f) {
        if (!f.ok) {
            std::printf("  %-22s %10s\n", name, "failed or missing");
            return;
        }
        std::printf("  %-22s %10.3f %8.2f %12.1f\n", name, f.seconds, find.ok ? f.seconds / find.seconds : 0.0,
                    f.maxRssKb / 1024.0);
    };
    line("find -printf '%s\\n'", find);
    line("bfs -printf '%s\\n'", bfs);
    line("scan", scan);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString dir;
    bool keep = false;
    bool usr = true;
    int runs = 5;
    QString reuse;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--scan" && i + 1 < argc)
            return scanChild(QString::fromLocal8Bit(argv[i + 1]));
        if (a == "--dir" && i + 1 < argc)
            dir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--keep")
            keep = true;
        else if (a == "--no-usr")
            usr = false;
        else if (a == "--reuse" && i + 1 < argc)
            reuse = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + "/catalox-bench-XXXXXX" : dir + "/catalox-bench-XXXXXX");
    tmp.setAutoRemove(false);
    const QString base = reuse.isEmpty() ? tmp.path() : reuse;
    const QString nested = base + "/nested";
    const QString flat = base + "/flat";
    if (reuse.isEmpty()) {
        generateNested(nested, 10, 200000);
        generateFlat(flat, 1000000);
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::printf("median of %d runs after one warming run; every figure is a whole process\n", runs);
    report("nested: 200,000 files in 20,020 folders", nested.toStdString(), self, runs);
    report("flat: 1,000,000 files in one folder", flat.toStdString(), self, runs);
    if (usr)
        report("/usr", "/usr", self, runs);
    if (keep && reuse.isEmpty()) {
        std::printf("trees kept in %s\n", qPrintable(tmp.path()));
    } else if (reuse.isEmpty()) {
        // rm walks a million entries far quicker than a recursive remove through Qt.
        runChild({"rm", "-rf", tmp.path().toStdString()});
    }
    return 0;
}
