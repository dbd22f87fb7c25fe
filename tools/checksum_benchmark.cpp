// Times the checksum columns on a file of random bytes beside md5sum and sha1sum.
//
//   checksum_benchmark [--size-mib <n>] [--file <existing file>] [--runs <n>]
//
// Writes a file of 1 GiB random bytes (unless --file names one), reads it once
// so the page cache is warm, then takes the best of three runs of: MD5 as the
// column computes it and md5sum, SHA-1 and sha1sum, CRC-32. Prints MiB/s, the
// ratio to the standard tool, and peak memory (ours: the heap the hashing
// added; the tools: their whole peak resident size).
#include "listing/CRC.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool WriteRandom(const std::string &Path, int64_t Bytes)
{
    FILE *f = std::fopen(Path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<uint64_t> block(1 << 17);
    uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (int64_t done = 0; done < Bytes;) {
        for (uint64_t &v : block) {   // xorshift64*
            x ^= x >> 12;
            x ^= x << 25;
            x ^= x >> 27;
            v = x * 0x2545F4914F6CDD1DULL;
        }
        const int64_t n = std::min<int64_t>(Bytes - done, int64_t(block.size() * 8));
        if (std::fwrite(block.data(), 1, size_t(n), f) != size_t(n)) {
            std::fclose(f);
            return false;
        }
        done += n;
    }
    return std::fclose(f) == 0;
}

// Runs Tool on Path; seconds taken, peak resident KiB of the child into MaxRssKiB.
double RunTool(const char *Tool, const std::string &Path, long &MaxRssKiB, std::string &Digest)
{
    int pipeFd[2];
    if (::pipe(pipeFd) != 0)
        return -1;
    const double start = Now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFd[1], 1);
        ::close(pipeFd[0]);
        ::execlp(Tool, Tool, Path.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFd[1]);
    char buf[256];
    Digest.clear();
    for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;)
        Digest.append(buf, size_t(n));
    ::close(pipeFd[0]);
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    const double secs = Now() - start;
    MaxRssKiB = ru.ru_maxrss;
    Digest = Digest.substr(0, Digest.find(' '));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? secs : -1;
}

struct Result {
    double Best = 1e30;
    long PeakKiB = 0;
    std::string Digest;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int64_t sizeMiB = 1024;
    int runs = 3;
    std::string file;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size-mib"))
            sizeMiB = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--file"))
            file = argv[i + 1];
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[i + 1]);
    }
    QTemporaryDir dir;
    if (file.empty()) {
        file = dir.filePath("random.bin").toStdString();
        std::printf("writing %lld MiB of random bytes to %s\n", static_cast<long long>(sizeMiB), file.c_str());
        if (!WriteRandom(file, sizeMiB << 20)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const QString path = QString::fromStdString(file);
    FileChecksum(path, TChecksumKind::CRC32);   // warms the cache
    struct stat st {};
    ::stat(file.c_str(), &st);
    const double sizeMiBReal = double(st.st_size) / (1 << 20);

    auto ours = [&](TChecksumKind Kind) {
        Result r;
        for (int i = 0; i < runs; ++i) {
            const size_t heapBefore = mallinfo2().uordblks;
            size_t heapPeak = heapBefore;
            const double start = Now();
            r.Digest = FileChecksum(path, Kind, [&] {
                heapPeak = std::max(heapPeak, size_t(mallinfo2().uordblks));
                return false;
            }).toStdString();
            r.Best = std::min(r.Best, Now() - start);
            r.PeakKiB = std::max(r.PeakKiB, long((heapPeak - heapBefore) / 1024));
        }
        return r;
    };
    auto tool = [&](const char *Name) {
        Result r;
        for (int i = 0; i < runs; ++i) {
            long rss = 0;
            const double secs = RunTool(Name, file, rss, r.Digest);
            if (secs < 0)
                return Result{};
            r.Best = std::min(r.Best, secs);
            r.PeakKiB = std::max(r.PeakKiB, rss);
        }
        return r;
    };

    const Result md5 = ours(TChecksumKind::MD5), md5sum = tool("md5sum");
    const Result sha1 = ours(TChecksumKind::SHA1), sha1sum = tool("sha1sum");
    const Result crc = ours(TChecksumKind::CRC32);
    auto line = [&](const char *Name, const Result &r, const Result *Ref, const char *Unit) {
        std::printf("%-10s %8.1f MiB/s  best of %d: %6.3f s  peak %6ld KiB %s", Name, sizeMiBReal / r.Best, runs,
                    r.Best, r.PeakKiB, Unit);
        if (Ref)
            std::printf("  ratio %.2f x  digest %s", Ref->Best / r.Best, r.Digest == Ref->Digest ? "equal" : "DIFFERS");
        std::printf("\n");
    };
    std::printf("file %.0f MiB, warm cache\n", sizeMiBReal);
    line("MD5", md5, &md5sum, "(heap added)");
    line("md5sum", md5sum, nullptr, "(resident)");
    line("SHA-1", sha1, &sha1sum, "(heap added)");
    line("sha1sum", sha1sum, nullptr, "(resident)");
    line("CRC-32", crc, nullptr, "(heap added)");
    std::printf("CRC-32 %s\n", crc.Digest.c_str());
    return md5.Digest == md5sum.Digest && sha1.Digest == sha1sum.Digest ? 0 : 1;
}
