/*
 * Tests the CSV, whole-table text, INI, list-view and binary stream forms of TStringTable.
 * fillTable builds a table with separator and quote characters, a short row, an empty row entry
 * and a deleted column. Each form is saved and loaded back, and the result must match the source
 * both as CSV lines and as a cell dump. Damaged and random binary input goes through load(), which
 * accepts only a clean load or an EReadError that leaves the table empty. In AddressSanitizer
 * builds, HeapWatch uses the allocation hooks to track peak heap, so claimed counts or lengths
 * cannot make the reader allocate huge blocks. Inputs that are worth keeping are saved as fuzzing
 * seeds through SaveSeed.
 */
#include "common/SeedCorpus.h"
#include "foundation/TavIni.h"
#include "foundation/TavList.h"
#include "foundation/TavMemIni.h"
#include "foundation/TavTokenizer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through __SANITIZE_ADDRESS__, while clang reports it through
// __has_feature, which the branch below checks.
#define CATALOX_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CATALOX_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef CATALOX_ALLOCATION_HOOKS
// The sanitizer runtime's allocation hooks (its header comes with clang only).
extern "C" {
// A nonzero result means the hooks were installed. The callbacks can run on any thread, which is
// why HeapWatch keeps its counters atomic.
int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void *, size_t),
                                              void (*Free)(const volatile void *));
// The free hook receives only the pointer, so HeapWatch asks the runtime for the block's size in
// order to subtract the right amount.
size_t __sanitizer_get_allocated_size(const volatile void *Ptr);
}
#endif

namespace {

// Every row as its CSV line, "-" for an empty row entry.
QStringList lines(const TStringTable &t)
{
    QStringList r;
    // A null GetLine marks an empty row entry. It is shown as "-" because LineToCSV would give it
    // the same empty text as a row past the end.
    for (int y = 0; y < t.Count(); ++y)
        r << (t.GetLine(y) ? t.LineToCSV(y, QStringLiteral(";"), QStringLiteral("\""), false) : QStringLiteral("-"));
    return r;
}

// Every row as its CSV line, empty row entries included.
QStringList plainLines(const TStringTable &t)
{
    // Here an empty row entry comes out as the empty string, so it cannot be told apart from a row
    // whose CSV line is empty.
    QStringList r;
    for (int y = 0; y < t.Count(); ++y)
        r << t.LineToCSV(y, QStringLiteral(";"), QStringLiteral("\""), false);
    return r;
}

// Cells with every character the text forms treat specially, a short row, an
// empty row entry and a deleted column.
void fillTable(TStringTable &t)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Every row starts with "weg" in column 0, which DeleteCol removes at the end. The saved forms
    // must therefore handle a table whose first column was deleted.
    t.Add(QStringList{"weg", "a;b", "\"zitiert\"", "#raute", "pipe|", "x\"y"});
    t.Add(QStringList{"weg", QString::fromUtf8("Ä ö ü ß"), QString::fromUtf8("5 €"), emoji, "##", "||"});
    t.Add(QStringList{"weg", "kurz"});
    // Only rows 0 to 2 exist at this point, so SetCell on row 4 adds that row and leaves row 3 as
    // a null entry. This is the "-" that the round-trip test expects at index 3.
    t.SetCell(0, 4, "weg");
    t.SetCell(2, 4, "nach Lücke");
    // One cell holds every separator and quote character together with the multi-byte character.
    t.Add(QStringList{"weg", "", "", "", "", "#|;\"" + emoji});
    // DeleteCol drops the cells, but the width stays: in the LineToCSV test, "1;2;3" with column 0
    // deleted gives "2;3;".
    t.DeleteCol(0);
}

// Row and cell texts of a table with its width.
QString dump(const TStringTable &t)
{
    // The dump compares every cell up to the full width, so a lost trailing empty cell or a
    // changed ColCount shows up where lines() might miss it.
    QString r = QString::number(t.ColCount()) + u'\n';
    for (int y = 0; y < t.Count(); ++y) {
        if (!t.GetLine(y)) {
            r += QStringLiteral("-\n");
            continue;
        }
        for (int x = 0; x < t.ColCount(); ++x)
            r += u'[' + t.GetCell(x, y) + u']';
        r += u'\n';
    }
    return r;
}

// Saves the table in binary form to an in-memory buffer.
QByteArray streamOf(const TStringTable &t)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    t.SaveToStream(b);
    return b.data();
}

// Stream sizes and counts are little-endian 32-bit integers.
QByteArray le32(qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

// The stream header is 20 bytes of the bracketed marker, each character stored low byte first,
// then two more bytes, 22 in all. The version test changes offset 21, and the size of the count
// field starts at offset 22.
QByteArray signature()
{
    QByteArray r;
    const QString id = QChar(0x2045) + QStringLiteral("Tav_STBL") + QChar(0x2046);
    for (QChar c : id) {
        r += char(c.unicode() & 0xFF);
        r += char(c.unicode() >> 8);
    }
    return r + QByteArray("\x02\x01", 2);
}

// A device that cannot tell its size, like a pipe.
class SequentialDevice : public QIODevice {
public:
    // The device opens itself read-only on construction. It hands out its bytes in order and
    // refuses writes.
    explicit SequentialDevice(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // QIODevice may already hold read-ahead bytes in its own buffer, so those are added to what
    // remains in m_data.
    qint64 bytesAvailable() const override { return m_data.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        // The read never copies past the end of the data and returns 0 once every byte has been
        // handed out.
        const qint64 n = std::min(maxlen, m_data.size() - m_at);
        memcpy(data, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_at = 0;
};

// The largest amount of heap a stretch of code holds at once beyond what it
// started with; known under AddressSanitizer only.
class HeapWatch {
public:
    // Without the hooks, Peak stays 0, so the heap limit in load() always passes.
    static bool Available()
    {
#ifdef CATALOX_ALLOCATION_HOOKS
        return true;
#else
        return false;
#endif
    }
    HeapWatch()
    {
#ifdef CATALOX_ALLOCATION_HOOKS
        // The static local installs the hooks once per process; each new watch only resets the
        // counters. Freeing blocks allocated before the watch can push s_now below zero, which
        // only makes the peak smaller.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
        (void)installed;
        s_now = 0;
        s_peak = 0;
        s_on = true;
#endif
    }
    // All watches share the static counters, so only one watch may be live at a time.
    ~HeapWatch() { s_on = false; }
    int64_t Peak() const { return s_peak.load(); }

private:
#ifdef CATALOX_ALLOCATION_HOOKS
    static void onMalloc(const volatile void *, size_t size)
    {
        if (!s_on)
            return;
        // The peak is raised with a compare-exchange loop. On failure, compare_exchange_weak
        // reloads peak, so the loop ends when this value is stored or a higher one is already
        // there. Example: s_now goes from 100 to 150 and peak is 120, so 150 is stored.
        const int64_t now = s_now += int64_t(size);
        int64_t peak = s_peak.load();
        while (now > peak && !s_peak.compare_exchange_weak(peak, now)) {
        }
    }
    static void onFree(const volatile void *ptr)
    {
        // A null free is ignored because it released nothing.
        if (s_on && ptr)
            s_now -= int64_t(__sanitizer_get_allocated_size(ptr));
    }
#endif
    // The hooks are plain function pointers without an object, so their state must be static.
    static inline std::atomic<bool> s_on{false};
    static inline std::atomic<int64_t> s_now{0};
    static inline std::atomic<int64_t> s_peak{0};
};

enum class Outcome { Loaded, ReadError };

// Loads Bytes into a table that held rows before: either it loads, or it raises
// EReadError and the table is empty. Nothing else may happen, and the heap it
// takes stays in proportion to the input.
Outcome load(const QByteArray &Bytes, bool Ansi, bool Sequential)
{
    TStringTable t;
    t.Add(QStringList{"vorher", "da"});
    Outcome r = Outcome::Loaded;
    int64_t peak = 0;
    {
        QBuffer buffer;
        buffer.setData(Bytes);
        buffer.open(QIODevice::ReadOnly);
        // Both devices are built and one is chosen by reference; the other is never read.
        SequentialDevice seq(Bytes);
        QIODevice &dev = Sequential ? static_cast<QIODevice &>(seq) : buffer;
        // The watch starts after the devices are built and ends before they are destroyed, so only
        // the loader's own allocations count.
        HeapWatch watch;
        try {
            if (Ansi)
                t.LoadFromStreamANSI(dev);
            else
                t.LoadFromStream(dev);
        } catch (const EReadError &e) {
            r = Outcome::ReadError;
            // Every read failure must carry this message, whichever part of the stream broke.
            EXPECT_EQ(e.Message(), QStringLiteral("Stream-Lesefehler"));
        }
        peak = watch.Peak();
    }
    if (r == Outcome::ReadError) {
        // The input's hex form is printed on failure so the case can be reproduced.
        EXPECT_EQ(t.Count(), 0) << Bytes.toHex().constData();
    }
    // Rows of short lines cost far more than their bytes; a claimed count or
    // length would cost gigabytes.
    EXPECT_LT(peak, 1024 * 1024 + 200 * Bytes.size()) << Bytes.toHex().constData();
    // The 1 MiB allowance covers fixed costs; for a 100-byte input the limit is 1048576 + 20000
    // bytes.
    return r;
}

} // namespace

TEST(StringTableText, LineToCSV)
{
    TStringTable t;
    t.Add(QStringList{"a", "b"});
    // This makes the table four columns wide and adds row 2, which leaves row 1 as a null entry.
    t.SetCell(3, 2, "d");
    t.SetCell(0, 3, "x\r\ny\\z");
    // A row shorter than ColCount is padded with separators: two cells in a width of four give
    // "a;b;;".
    EXPECT_EQ(t.LineToCSV(0, ";", "\"", false), "a;b;;");
    EXPECT_EQ(t.LineToCSV(1, ";", "\"", false), "");    // empty row entry
    EXPECT_EQ(t.LineToCSV(2, ";", "\"", false), ";;;d");
    // With escaping on, CR LF becomes a backslash followed by n and a backslash is doubled, with
    // no quotes. With escaping off, the line break forces the field into quotes.
    EXPECT_EQ(t.LineToCSV(3, ";", "\"", true), "x\\ny\\\\z;;;");
    EXPECT_EQ(t.LineToCSV(3, ";", "\"", false), "\"x\r\ny\\z\";;;");
    EXPECT_EQ(t.LineToCSV(0, "\t", "'", false), "a\tb\t\t");
    // An index past the end gives the empty text, while a negative index raises EListError.
    EXPECT_EQ(t.LineToCSV(4, ";", "\"", false), "");
    EXPECT_THROW(t.LineToCSV(-1, ";", "\"", false), EListError);

    TStringTable w;
    w.Add(QStringList{"1", "2", "3"});
    w.DeleteCol(0);
    EXPECT_EQ(w.LineToCSV(0, ";", "\"", false), "2;3;");
}

TEST(StringTableText, LineFromCSV)
{
    TStringTable t;
    // Quotes keep the ";" inside "b;c", a doubled quote becomes one quote, and a quote inside an
    // unquoted field is kept. The trailing ";" adds an empty fifth cell.
    t.LineFromCSV(QStringLiteral("a;\"b;c\";\"d\"\"e\";f\"g;"));
    t.LineFromCSV(QString());
    t.LineFromCSV(QStringLiteral("x;"));
    // Tab and CR LF are dropped from cells, both in unquoted and in quoted fields.
    t.LineFromCSV(QStringLiteral("tab\there;\"zeilen\r\nende\""));
    ASSERT_EQ(t.Count(), 4);
    ASSERT_NE(t.GetLine(0), nullptr);
    EXPECT_EQ(t.GetLine(0)->size(), 5u);
    const QStringList row0{t.GetCell(0, 0), t.GetCell(1, 0), t.GetCell(2, 0), t.GetCell(3, 0), t.GetCell(4, 0, "-")};
    EXPECT_EQ(row0, QStringList({"a", "b;c", "d\"e", "f\"g", ""}));
    EXPECT_EQ(t.GetLine(1), nullptr);
    EXPECT_EQ(t.GetLine(2)->size(), 2u);
    EXPECT_EQ(t.GetCell(1, 2, "-"), "");
    EXPECT_EQ(t.GetCell(0, 3), "tabhere");
    EXPECT_EQ(t.GetCell(1, 3), "zeilenende");
    // ColCount follows the widest row, here 5.
    EXPECT_EQ(t.ColCount(), 5);
}

TEST(StringTableText, RoundTripsKeepEveryCell)
{
    TStringTable source;
    fillTable(source);
    const QStringList want = lines(source);
    ASSERT_EQ(want.size(), 6);
    ASSERT_EQ(want[3], "-");

    {
        const QString text = source.SaveToCSV();
        // Each seed is one leading option byte followed by the raw UTF-16 code units of the whole
        // text or of a single line.
        for (char options : {'\0', '\x03', '\x1D'}) {
            SaveSeed("table_text", options + QByteArray(reinterpret_cast<const char *>(text.utf16()), 2 * text.size()));
            for (const QString &line : want)
                SaveSeed("table_text", options + QByteArray(reinterpret_cast<const char *>(line.utf16()), 2 * line.size()));
        }
        TStringTable t;
        // Each target starts with a row, so the load must replace the content rather than append
        // to it.
        t.Add(QStringLiteral("alt"));
        t.LoadFromCSV(text);
        EXPECT_EQ(lines(t), want);
        EXPECT_EQ(dump(t), dump(source));
    }
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("tabelle.ini"));
        {
            TTavIni ini(file);
            // Key "99" lies beyond the six rows, and SaveToIni must remove it (checked below).
            ini.WriteString(QStringLiteral("Tabelle"), QStringLiteral("99"), QStringLiteral("alt"));
            source.SaveToIni(ini, QStringLiteral("Tabelle"));
            ini.Commit();
        }
        TTavIni ini(file);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Tabelle"), QStringLiteral("Count"), 0), 6);
        EXPECT_FALSE(ini.ValueExists(QStringLiteral("Tabelle"), QStringLiteral("99")));
        TStringTable t;
        t.LoadFromIni(ini, QStringLiteral("Tabelle"));
        EXPECT_EQ(lines(t), want);
        EXPECT_EQ(dump(t), dump(source));
    }
    {
        const QByteArray bytes = streamOf(source);
        SaveSeed("table_stream", bytes);
        EXPECT_TRUE(bytes.startsWith(signature()));
        // Right after the 22-byte header comes the count field's size, 4, followed by the row
        // count, 6.
        EXPECT_EQ(bytes.mid(22, 8), le32(4) + le32(6));
        for (bool sequential : {false, true}) {
            TStringTable t;
            t.Add(QStringLiteral("alt"));
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            SequentialDevice seq(bytes);
            // The same bytes must load alike from a random-access device and from one that cannot
            // tell its size.
            t.LoadFromStream(sequential ? static_cast<QIODevice &>(seq) : buffer);
            EXPECT_EQ(lines(t), want) << sequential;
            EXPECT_EQ(dump(t), dump(source)) << sequential;
        }
    }
}

TEST(StringTableText, WholeTableTextForm)
{
    TStringTable t;
    t.Add(QStringList{"a", "b|c"});
    t.Add(QStringList{"#"});
    // Each row's line is one field with "|" and "#".
    EXPECT_EQ(t.SaveToCSV(), "#a;b|c#|###;#");
    TStringTable empty;
    EXPECT_EQ(empty.SaveToCSV(), "");
    t.LoadFromCSV(QString());
    EXPECT_EQ(t.Count(), 0);
    t.LoadFromCSV(QStringLiteral("x||y|"));   // an empty row entry in the middle and at the end
    EXPECT_EQ(lines(t), QStringList({"x", "-", "y", "-"}));
}

TEST(StringTableText, IniLoadEndsAtTheFirstMissingKey)
{
    TTavMemIniFile ini{QString()};
    ini.WriteInteger(QStringLiteral("T"), QStringLiteral("Count"), 5);
    ini.WriteString(QStringLiteral("T"), QStringLiteral("0"), QStringLiteral("a;b"));
    ini.WriteString(QStringLiteral("T"), QStringLiteral("1"), QString());
    ini.WriteString(QStringLiteral("T"), QStringLiteral("3"), QStringLiteral("nach der Lücke"));
    TStringTable t;
    QList<int64_t> starts, steps;
    t.OnLoadProgressStart = [&](TObject *, int64_t Max) { starts << Max; };
    t.OnLoadProgress = [&](TObject *, int64_t p) { steps << p; };
    t.LoadFromIni(ini, QStringLiteral("T"));
    // Key "1" holds the empty string and loads as a null row entry. Key "2" is missing, so "3" is
    // never read.
    EXPECT_EQ(lines(t), QStringList({"a;b", "-"}));
    EXPECT_EQ(starts, QList<int64_t>({5}));
    EXPECT_EQ(steps, QList<int64_t>({1, 2}));   // 20 % and 40 %

    // Progress at whole tens, halves rounded to the even neighbour:
    // 0.5 % -> 0, 9.5 % -> 10, 10.5 % -> 10, 11 %.
    TTavMemIniFile many{QString()};
    many.WriteInteger(QStringLiteral("T"), QStringLiteral("Count"), 200);
    for (int i = 0; i < 22; ++i)
        many.WriteString(QStringLiteral("T"), QString::number(i), QString::number(i));
    steps.clear();
    t.LoadFromIni(many, QStringLiteral("T"));
    EXPECT_EQ(t.Count(), 22);
    // Step p is reported when 100·p/200, rounded half to even, is a multiple of ten: p=1 gives 0,
    // p=19 gives 10, p=20 gives 10, p=21 gives 10, while p=2 gives 1 and is skipped.
    EXPECT_EQ(steps, QList<int64_t>({1, 19, 20, 21}));

    // Without "Count" the rows still load, without progress.
    TTavMemIniFile noCount{QString()};
    noCount.WriteString(QStringLiteral("T"), QStringLiteral("0"), QStringLiteral("x"));
    steps.clear();
    starts.clear();
    t.LoadFromIni(noCount, QStringLiteral("T"));
    EXPECT_EQ(lines(t), QStringList({"x"}));
    // Without "Count" the start event still fires, with 0.
    EXPECT_EQ(starts, QList<int64_t>({0}));
    EXPECT_TRUE(steps.isEmpty());
}

TEST(StringTableText, StreamFormsAndForeignStreams)
{
    // ANSI records: single bytes of Windows-1252.
    QByteArray ansi = signature() + le32(4) + le32(2) + le32(7) + QByteArray("\xC4;\x80;\"\x9C\"") + le32(0);
    SaveSeed("table_stream", ansi);
    TStringTable t;
    QBuffer b;
    b.setData(ansi);
    b.open(QIODevice::ReadOnly);
    t.LoadFromStreamANSI(b);
    EXPECT_EQ(lines(t), QStringList({QString::fromUtf8("Ä;€;œ"), "-"}));

    // Fewer bytes for the count, as the size field says.
    for (int size : {1, 2, 3}) {
        // The size field says how many bytes hold the count. In this form a length counts UTF-16
        // code units, so length 1 is followed by the two bytes of "z".
        QByteArray s = signature() + le32(size) + le32(1).left(size) + le32(1) + QByteArray("z\0", 2);
        QBuffer d;
        d.setData(s);
        d.open(QIODevice::ReadOnly);
        t.LoadFromStream(d);
        EXPECT_EQ(lines(t), QStringList({"z"})) << size;
    }

    // Another signature or version: no data, the table is empty.
    QByteArray other = streamOf(t);
    // Byte 4 lies inside the marker, and byte 21 is the one the version test changes.
    other[4] = 'X';
    QByteArray version2 = streamOf(t);
    version2[21] = 2;
    for (const QByteArray &s : {other, version2}) {
        // A row is added before each load so that emptying the table is visible.
        t.Add(QStringLiteral("alt"));
        QBuffer d;
        d.setData(s);
        d.open(QIODevice::ReadOnly);
        t.LoadFromStream(d);
        EXPECT_EQ(t.Count(), 0);
    }
}

TEST(StringTableText, ListViewCommaText)
{
    TStringTable t;
    t.Add(QStringLiteral("alt"));
    // Tabs split a quoted entry into cells. An unquoted blank ends an entry just as a comma does,
    // so `d "e\tf"` gives two rows. An empty entry gives a null row, and the widest row sets the
    // width at 3.
    t.LoadFromListViewCommaText(QStringLiteral("\"a\tb\tc\",d \"e\tf\",,\"\tg\""));
    EXPECT_EQ(dump(t), QStringLiteral("3\n[a][b][c]\n[d][][]\n[e][f][]\n-\n[][g][]\n"));
}

// ---------------------------------------------------------------- bounded random input

TEST(StringTableText, DamagedStreamsRaiseReadErrorsAndLeaveTheTableEmpty)
{
    if (!HeapWatch::Available())
        std::cout << "[ note ] heap use is checked in the sanitizer build only\n";
    TStringTable source;
    fillTable(source);
    const QByteArray valid = streamOf(source);
    for (bool seq : {false, true})
        ASSERT_EQ(load(valid, false, seq), Outcome::Loaded);

    // Every truncation: the stream always ends inside something.
    for (qsizetype n = 0; n < valid.size(); ++n) {
        for (bool seq : {false, true})
            EXPECT_EQ(load(valid.left(n), false, seq), Outcome::ReadError) << n << " " << seq;
    }
    // Single-byte changes: loaded or refused, nothing else.
    int refused = 0;
    for (qsizetype i = 0; i < valid.size(); ++i) {
        // Each byte is set to five values in turn, skipping any that would leave it unchanged.
        // Both encodings are tried, and odd positions use the sequential device.
        for (char v : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
            QByteArray d = valid;
            if (d[i] == v)
                continue;
            d[i] = v;
            for (bool ansi : {false, true})
                refused += load(d, ansi, i % 2 == 1) == Outcome::ReadError;
        }
    }
    // At least one change must be refused, so a loader that never complains fails the test.
    EXPECT_GT(refused, 0);

    // Claims of 2^31-1 rows or characters, and negative ones.
    const QByteArray head = signature() + le32(4);
    // Size fields of 0 and 5 lie outside the 1 to 4 bytes that the other tests accept, and the
    // last two entries end right after a claim.
    const QList<QByteArray> claims{
        head + le32(0x7FFFFFFF) + le32(1) + QByteArray("a\0", 2),
        head + le32(1) + le32(0x7FFFFFFF) + QByteArray("abcdef"),
        head + le32(2) + le32(1) + QByteArray("a\0", 2) + le32(0x7FFFFFFF),
        head + le32(-1) + le32(1) + QByteArray("a\0", 2),
        head + le32(1) + le32(-5) + QByteArray("a\0", 2),
        signature() + le32(5) + le32(1),
        signature() + le32(0) + le32(1),
        signature() + le32(-1),
        signature() + le32(0x7FFFFFFF),
    };
    for (const QByteArray &c : claims) {
        SaveSeed("table_stream", c);
        for (bool ansi : {false, true})
            for (bool seq : {false, true})
                EXPECT_EQ(load(c, ansi, seq), Outcome::ReadError) << c.toHex().constData();
    }

    // Random bytes, bare and behind a valid signature.
    std::mt19937 rng(32);
    for (int round = 0; round < 600; ++round) {
        // Odd rounds start with a valid signature, and rounds with a remainder of 1 mod 4 also get
        // a size field from 0 to 5. ANSI is used every third round and the sequential device every
        // fifth. load() checks the outcome itself.
        QByteArray d = round % 2 ? signature() : QByteArray();
        if (round % 4 == 1)
            d += le32(std::uniform_int_distribution<int>(0, 5)(rng));
        const int n = std::uniform_int_distribution<int>(0, 80)(rng);
        for (int i = 0; i < n; ++i)
            d += char(std::uniform_int_distribution<int>(0, 255)(rng));
        load(d, round % 3 == 0, round % 5 == 0);
    }
}

TEST(StringTableText, RandomTexts)
{
    std::mt19937 rng(3232);
    // The alphabet has separators, quotes, markers, whitespace, the two halves of a surrogate pair
    // and a NUL. Characters are drawn one at a time, so lone surrogates occur.
    const QString alphabet = QString::fromUtf8(";;\"\"##||\t\r\n ,aä€") + QChar(0xD83D) + QChar(0xDE00) + QChar(0);
    const auto text = [&](int maxLen) {
        const int n = std::uniform_int_distribution<int>(0, maxLen)(rng);
        QString s;
        for (int i = 0; i < n; ++i)
            s += alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(rng)];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString s = text(40);
        TStringTable t;
        t.LineFromCSV(s);
        ASSERT_EQ(t.Count(), 1);
        if (const TStringTableRow *row = t.GetLine(0)) {
            // Cells are split only at ";", so a row can never have more cells than the number of
            // ";" plus one.
            EXPECT_LE(row->size(), size_t(s.count(u';') + 1)) << s.toStdString();
        }

        // What a table writes it reads back; a table of one empty line
        // writes the empty text.
        t.LoadFromCSV(s);
        TStringTable again;
        again.LoadFromCSV(t.SaveToCSV());
        const QStringList before = plainLines(t), after = plainLines(again);
        if (before == QStringList{QString()}) {
            EXPECT_TRUE(after.isEmpty()) << s.toStdString();
        } else {
            EXPECT_EQ(after, before) << s.toStdString();
        }

        t.LoadFromListViewCommaText(s);
        // List-view parsing yields at most one row per character plus one.
        EXPECT_LE(t.Count(), s.size() + 1);

        TTavTokenizerCSV tok;
        tok.SetHasFieldNames(round % 2 == 0);
        tok.SetHasFieldTypes(round % 3 == 0);
        // The field-names line cycles from 0 to 3 across the rounds.
        tok.SetFieldNamesInLine(round % 4);
        int records = 0;
        tok.OnRecordEnd = [&](TObject *) { ++records; };
        tok.SplitCRLF(s);
        // Records end only at line breaks, so there is at most one record per CR or LF plus one.
        EXPECT_LE(records, s.count(u'\r') + s.count(u'\n') + 1);
    }
}
