// Times the CSV and HTML writers beside python3's csv.writer.
//
//   export_benchmark [--rows <n>] [--dir <folder>] [--keep]
//
// Fills a listing table with n rows (default 1,000,000) of 6 columns, exports
// it through the export component's events into a CSV and an HTML file, and
// lets python3's csv.writer write the same rows (built in memory first, not
// timed) to a file. Prints bytes per second, the ratio to python, and the
// heap the export added beyond the table (sampled every 1000 records) with
// the growth of the peak resident size. The CSV file is compared with
// python's byte for byte.
#include "export/ExportRun.h"
#include "export/ExportWriter.h"
#include "foundation/Dialogs.h"
#include "foundation/TavList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

// Bytes malloc currently has handed out; the benchmark only uses differences between two calls.
long heapInUse() { return long(mallinfo2().uordblks); }

// A line of /proc/self/status in KiB ("VmHWM", "VmRSS").
long statusKiB(const char *key)
{
    // Returns the number after "key:" in KiB; std::stol skips the padding and stops at " kB", and
    // -1 comes back when no line matches.
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    // The key carries its colon, so "VmHWM" matches only its own line.
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size()));
    return -1;
}

// Lets the peak resident size start again from the current one.
void resetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

// The same rows as the python script below.
QStringList row(int i)
{
    // Rows vary so the writers meet quoting: i % 10 adds the ';' delimiter and i % 7 adds double
    // quotes, so row 0 and row 70 get both.
    QString note = QStringLiteral("Notiz %1").arg(i);
    if (i % 10 == 0)
        note += QStringLiteral("; mit Trenner");
    if (i % 7 == 0)
        note += QStringLiteral(" \"zitiert\"");
    // 64-bit because i * 7919 overflows int for large i, e.g. 1,000,000 * 7919 = 7,919,000,000.
    return {QStringLiteral("Datei_%1.txt").arg(i), QString::number((i * 7919LL) % 10000019),
            QStringLiteral("2024-%1-%2 12:%3").arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')),
            QStringLiteral("/home/anna/Dokumente/Projekt %1/Unterordner").arg(i % 500), note,
            i % 3 == 0 ? QStringLiteral("Größe über %1").arg(i) : QStringLiteral("normal")};
}

// Builds every row before starting its clock, so only the writing is timed, and prints the elapsed
// seconds, which main reads from stdout; the file has the same header captions, a UTF-8 BOM, ';'
// and CRLF.
const char *kPython = R"(
import csv, sys, time
n, path = int(sys.argv[1]), sys.argv[2]
def row(i):
    note = 'Notiz %d' % i
    if i % 10 == 0: note += '; mit Trenner'
    if i % 7 == 0: note += ' "zitiert"'
    return ['Datei_%d.txt' % i, str((i * 7919) % 10000019),
            '2024-%02d-%02d 12:%02d' % (i % 12 + 1, i % 28 + 1, i % 60),
            '/home/anna/Dokumente/Projekt %d/Unterordner' % (i % 500), note,
            ('Größe über %d' % i) if i % 3 == 0 else 'normal']
rows = [row(i) for i in range(n)]
t = time.perf_counter()
with open(path, 'w', newline='', encoding='utf-8-sig') as f:
    w = csv.writer(f, delimiter=';', quotechar='"', lineterminator='\r\n')
    w.writerow(['Name', 'Größe', 'Datum', 'Ordner', 'Notiz', 'Art'])
    w.writerows(rows)
print(time.perf_counter() - t)
)";

// heapPeak is in bytes above the heap at the start of the export, rssGrowthKiB is VmHWM after the
// run minus VmRSS before, and done is what Execute returned.
struct Result {
    double seconds = 0;
    qint64 bytes = 0;
    long heapPeak = 0;
    long rssGrowthKiB = 0;
    bool done = false;
};

// Exports table through six fields whose Index names the column the callbacks read.
Result exportTable(const TStringTable &table, TExpFormat format, const QString &dest)
{
    TExportAssi assi;
    static const char *captions[] = {"Name", "Größe", "Datum", "Ordner", "Notiz", "Art"};
    for (int c = 0; c < 6; ++c) {
        auto f = std::make_unique<TExpField>();
        f->Name = QStringLiteral("F%1").arg(c);
        f->Caption = QString::fromUtf8(captions[c]);
        f->Index = c;
        f->Alignment = c == 1 ? taRightJustify : taLeftJustify;
        f->Selected = true;
        assi.Fields().Add(std::move(f));
    }
    // pos is the cursor shared by the three callbacks: HasNextRecord tests it against the row
    // count, GetValue reads row pos, and NextRecord moves it on.
    int pos = 0;
    // Taken after the table is built, so heapPeak holds only what the export adds.
    const long heapBase = heapInUse();
    long heapPeak = 0;
    assi.OnHasNextRecord = [&](TExportAssi *) { return pos < table.Count(); };
    assi.OnGetValue = [&](TExportAssi *, TExpField &f, QString &v, QImage &, int &, int &) {
        v = table.GetCell(f.Index, pos);
    };
    assi.OnNextRecord = [&](TExportAssi *) {
        // The heap is sampled on every 1000th advance only, e.g. 1000 samples for 1,000,000 rows.
        if (++pos % 1000 == 0)
            heapPeak = std::max(heapPeak, heapInUse() - heapBase);
    };
    TExportChoices c;
    c.Format = format;
    c.DestFile = dest;
    // No prompt and no viewer, so nothing waits on a user inside the timed run.
    c.OverwritePrompt = false;
    c.OpenAfterExport = false;
    c.CsvReplaceLB = false;
    c.HtmlHead = HtmlDefaultHead(0);
    c.HtmlFoot = HtmlDefaultFoot(0);

    // The peak is reset before VmRSS is read, so VmHWM afterwards reflects only this export and
    // not the table fill or an earlier export.
    resetPeak();
    const long rssBase = statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    TExportRun run(assi, c);
    Result r;
    r.done = run.Execute();
    // The time includes constructing TExportRun as well as Execute.
    r.seconds = timer.nsecsElapsed() / 1e9;
    r.bytes = QFileInfo(dest).size();
    r.heapPeak = heapPeak;
    r.rssGrowthKiB = statusKiB("VmHWM") - rssBase;
    return r;
}

// Decimal megabytes per second; a zero duration gives 0 instead of dividing by zero.
double mbps(qint64 bytes, double seconds) { return seconds > 0 ? bytes / seconds / 1e6 : 0; }

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 1000000;
    QString dirArg;
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // A non-numeric --rows gives toInt's 0, and unknown arguments are ignored.
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i].toInt();
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dirArg = args[++i];
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
    }
    // Any message box is printed to stderr and answered with OK, so no run waits for input.
    SetMessageDlgHandler([](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(msg));
        return int(mrOk);
    });

    QTemporaryDir tmp(dirArg.isEmpty() ? QDir::tempPath() + QStringLiteral("/export_benchmark-XXXXXX")
                                       : dirArg + QStringLiteral("/export_benchmark-XXXXXX"));
    // With --keep the folder and all three files stay after exit.
    tmp.setAutoRemove(!keep);

    const long heapEmpty = heapInUse();
    TStringTable table;
    for (int i = 0; i < rows; ++i)
        table.Add(row(i));
    std::printf("table: %d rows x 6 columns, %.1f MiB of heap\n", rows, (heapInUse() - heapEmpty) / 1048576.0);

    const QString csvFile = tmp.filePath(QStringLiteral("liste.csv"));
    const QString htmlFile = tmp.filePath(QStringLiteral("liste.htm"));
    const QString pyFile = tmp.filePath(QStringLiteral("python.csv"));
    // Both exports read the same table one after the other, so each heap and RSS figure starts
    // from the table alone.
    const Result csv = exportTable(table, efCSV, csvFile);
    const Result html = exportTable(table, efHTML, htmlFile);

    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(rows), pyFile});
    py.waitForFinished(-1);
    // An empty or unparsable line gives 0, which the check below treats as a failure.
    const double pySeconds = QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble();
    const qint64 pyBytes = QFileInfo(pyFile).size();
    if (py.exitCode() != 0 || pySeconds <= 0) {
        std::fprintf(stderr, "python3 failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    const double pyRate = mbps(pyBytes, pySeconds);

    auto report = [&](const char *name, const Result &r) {
        const double rate = mbps(r.bytes, r.seconds);
        std::printf("%-6s %s %6.2f s %8.1f MB %7.1f MB/s  %.2f x python  heap +%.1f MiB  peak RSS +%.1f MiB\n", name,
                    r.done ? "ok  " : "FAIL", r.seconds, r.bytes / 1e6, rate, rate / pyRate, r.heapPeak / 1048576.0,
                    r.rssGrowthKiB / 1024.0);
    };
    report("CSV", csv);
    report("HTML", html);
    std::printf("python %s %6.2f s %8.1f MB %7.1f MB/s  (csv.writer)\n", "ok  ", pySeconds, pyBytes / 1e6, pyRate);

    QFile a(csvFile), b(pyFile);
    // A file that cannot be opened counts as different because of the short-circuit.
    const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    std::printf("CSV file %s python's byte for byte\n", same ? "equals" : "DIFFERS from");
    // Exit 0 only if both exports finished and the CSV matches python's.
    return csv.done && html.done && same ? 0 : 1;
}
