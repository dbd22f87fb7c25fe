/*
 * Tests the CSV tokenizer in three layers: Split on single lines; the table layer, which reads
 * field-name and field-type header lines and looks tokens up by name; and SplitFile, which reads a
 * file on a worker thread and delivers its events on the main thread. Records and the helpers
 * collect each record's tokens through OnRecordEnd, write temporary files and pump the main event
 * loop while a thread runs. The file tests cover progress events, stopping and cancelling, line
 * bounds, error counting, failures passed back to a waiting caller, a named start event, and
 * destruction while the thread runs.
 */
#include "foundation/Dialogs.h"
#include "foundation/TavTokenizer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Every record's tokens, one list per record.
struct Records {
    QList<QStringList> list;
    explicit Records(TTavTokenizer &t)
    {
        // The handler captures this, so a Records must stay in place and outlive every Split on t;
        // it copies the tokens at each record end because Tokens holds only the current record.
        t.OnRecordEnd = [this, &t](TObject *) { list << t.Tokens.ToQStringList(); };
    }
};

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // ADD_FAILURE marks the test failed but lets it go on, so the path is returned even when
    // writing failed.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// A file of a names line, a types line and Lines data lines "n;v<n>".
QString tableFile(const QTemporaryDir &dir, int Lines)
{
    QByteArray content = "nr;value\r\nint;str\r\n";
    // With Lines = 10000 the file has 10002 lines, the two header lines included, which is the
    // LineCount the file tests expect.
    for (int i = 1; i <= Lines; ++i)
        content += QByteArray::number(i) + ";v" + QByteArray::number(i) + "\r\n";
    return writeFile(dir, QStringLiteral("table.csv"), content);
}

// Runs the main thread's events until Done reads true.
template <typename F>
void processUntil(F Done)
{
    while (!Done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

TEST(TavTokenizerCSV, SplitsOneLine)
{
    const struct {
        QString line;
        QStringList tokens;
    } cases[] = {
        {QStringLiteral("a;\"b;c\";\"d\"\"e\";f\"g;"), {"a", "b;c", "d\"e", "f\"g", ""}},
        {QStringLiteral("x;"), {"x", ""}},
        {QStringLiteral(""), {}},
        {QStringLiteral(";"), {"", ""}},
        {QStringLiteral("\"a\"xyz;b"), {"a", "b"}},             // after the closing quote: dropped
        {QStringLiteral("a\tb;c\x01"), {"ab", "c"}},             // control characters dropped
        {QStringLiteral("\"\"\"\""), {"\""}},                    // a quoted doubled quote
        {QStringLiteral("\"\";\"\""), {"", ""}},
        {QString::fromUtf8("\xC3\xA4\xE2\x82\xAC;\"\xF0\x9F\x98\x80\""),   // ä€ and a surrogate pair
         {QString::fromUtf8("\xC3\xA4\xE2\x82\xAC"), QString::fromUtf8("\xF0\x9F\x98\x80")}},
    };
    for (const auto &c : cases) {
        TTavTokenizerCSV t;
        Records r(t);
        t.Split(c.line);
        ASSERT_EQ(r.list.size(), 1) << c.line.toStdString();
        EXPECT_EQ(r.list[0], c.tokens) << c.line.toStdString();
        // TokenNr is the index of the last token, one less than the count: -1 for the empty line,
        // 1 for "x;".
        EXPECT_EQ(t.TokenNr(), int(c.tokens.size()) - 1) << c.line.toStdString();
    }
}

TEST(TavTokenizerCSV, RecordRunsOverLinesInsideQuotes)
{
    TTavTokenizerCSV t;
    Records r(t);
    // The open quote carries the record into the next Split call, so no record ends and
    // IgnoreBreak stays true until the quote closes.
    t.Split(QStringLiteral("a;\"b"));
    EXPECT_TRUE(r.list.isEmpty());
    EXPECT_TRUE(t.IgnoreBreak);
    t.Split(QStringLiteral("c\";d"));
    ASSERT_EQ(r.list.size(), 1);
    // The line break inside the quotes becomes one blank, giving "b c".
    EXPECT_EQ(r.list[0], QStringList({"a", "b c", "d"}));
    EXPECT_EQ(t.RecordCount(), 1);

    // An empty line inside quotes adds one more blank.
    t.Split(QStringLiteral("\"x"));
    t.Split(QString());
    t.Split(QStringLiteral("y\""));
    ASSERT_EQ(r.list.size(), 2);
    // "x", a blank, the empty line, a blank and "y" give "x  y".
    EXPECT_EQ(r.list[1], QStringList({"x  y"}));
}

TEST(TavTokenizerCSV, TrimTokenAndOtherSeparators)
{
    TTavTokenizerCSV t;
    t.SetTrimToken(true);
    // Trimming removes blanks and tabs around a token, both outside quotes and inside them, as " b
    // " shows.
    t.Split(QStringLiteral("  a ;\" b \" ;c\t"));
    EXPECT_EQ(t.Tokens.ToQStringList(), QStringList({"a", "b", "c"}));

    TTavTokenizerCSV pipe;
    pipe.SetSepField(u'|');
    pipe.SetSepText(u'#');
    // With | and # as separators, ; and " are ordinary characters, and a doubled # inside #-quotes
    // gives one #.
    pipe.Split(QStringLiteral("a;\"b|#c|##d#|e"));
    EXPECT_EQ(pipe.Tokens.ToQStringList(), QStringList({"a;\"b", "c|#d", "e"}));

    // Without the token list the tokens still reach OnTokenFound.
    TTavTokenizerCSV found;
    QStringList seen;
    found.SetFillTokenList(false);
    found.OnTokenFound = [&](TObject *, const QString &s) { seen << s; };
    found.Split(QStringLiteral("1;2"));
    EXPECT_EQ(seen, QStringList({"1", "2"}));
    EXPECT_EQ(found.Tokens.Count(), 0);
}

TEST(TavTokenizerCSV, RecordErrorsAreCountedAndOthersPassOn)
{
    TTavTokenizerCSV t;
    QStringList errors;
    t.OnRecordError = [&](TObject *, const Exception &E) { errors << E.Message(); };
    // An EConvertError thrown from OnRecordEnd is caught by Split, counted in ErrorCount and
    // handed to OnRecordError; that record still counts in RecordCount, so three Splits give 3.
    t.OnRecordEnd = [&](TObject *) {
        if (t.GetToken(0, QString()) == u"bad")
            throw EConvertError(QStringLiteral("kein Wert"));
        if (t.GetToken(0, QString()) == u"worse")
            throw std::runtime_error("other");
    };
    t.Split(QStringLiteral("ok"));
    t.Split(QStringLiteral("bad"));
    t.Split(QStringLiteral("ok"));
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.ErrorCount(), 1);
    EXPECT_EQ(errors, QStringList({"kein Wert"}));
    // Any other exception passes out of Split and is not counted.
    EXPECT_THROW(t.Split(QStringLiteral("worse")), std::runtime_error);
    EXPECT_EQ(t.ErrorCount(), 1);
}

TEST(TavTokenizerTable, FieldNamesTypesAndLookUp)
{
    TTavTokenizerCSV t;
    t.SetHasFieldNames(true);
    t.SetHasFieldTypes(true);
    // Blank names become "(Leer)", and repeats found without regard to case get a number, so
    // "name" becomes "name2" and the second blank becomes "(Leer)2"; the types line may be shorter
    // than the names line.
    t.ReadFields(QStringLiteral("Name;;name;Größe;\r\nstr;int\r\nrest"));
    EXPECT_EQ(t.FieldNames().ToQStringList(), QStringList({"Name", "(Leer)", "name2", "Größe", "(Leer)2"}));
    EXPECT_EQ(t.FieldTypes().ToQStringList(), QStringList({"str", "int"}));
    EXPECT_FALSE(t.IsReadingFields());
    EXPECT_FALSE(t.IsReadingTypes());

    t.Split(QStringLiteral("a;b;c"));
    EXPECT_EQ(t.Tokens.ToQStringList(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(t.GetToken(QStringLiteral("NAME"), "-"), "a");   // without regard to case by the list
    EXPECT_EQ(t.GetToken(QStringLiteral("name2"), "-"), "c");
    EXPECT_EQ(t.GetToken(QStringLiteral("Größe"), "-"), "-");    // the record lacks the column
    EXPECT_EQ(t.GetToken(QStringLiteral("fehlt"), "-"), "-");
    EXPECT_EQ(t.GetToken(QString(), "-"), "-");
    EXPECT_EQ(t.GetToken(-1, "-"), "-");
    EXPECT_EQ(t.GetToken(2, "-"), "c");
    EXPECT_TRUE(t.HasField(QStringLiteral("größe")));
    EXPECT_FALSE(t.HasField(QStringLiteral("fehlt")));

    // With the dictionary, names match exactly.
    t.SetFieldNamesEx({{QStringLiteral("Name"), 1}});
    EXPECT_EQ(t.GetToken(QStringLiteral("Name"), "-"), "b");
    EXPECT_EQ(t.GetToken(QStringLiteral("NAME"), "-"), "-");

    // Blank names allowed: kept blank, and not made unique.
    TTavTokenizerCSV blank;
    blank.SetHasFieldNames(true);
    blank.SetAllowBlankFieldNames(true);
    // "A" still repeats "a" without regard to case and so becomes "A2".
    blank.ReadFields(QStringLiteral("a;;A;"));
    EXPECT_EQ(blank.FieldNames().ToQStringList(), QStringList({"a", "", "A2", ""}));
}

TEST(TavTokenizerTable, ReadFieldsLineEnds)
{
    const struct {
        QString text;
        bool names;
        QStringList fieldNames, fieldTypes;
    } cases[] = {
        {QStringLiteral("a;b"), true, {"a", "b"}, {}},                        // types need their line end
        {QStringLiteral("a;b\r\nx;y"), true, {"a", "b"}, {}},
        {QStringLiteral("a;b\r\nx;y\r\n"), true, {"a", "b"}, {"x", "y"}},
        {QStringLiteral("a;b\nx;y\n1;2"), true, {"a", "b"}, {"x", "y"}},      // lines written here
        {QStringLiteral("a;b\rx;y\r"), true, {"a", "b"}, {"x", "y"}},
        {QStringLiteral("x;y\r\n1;2"), false, {}, {"x", "y"}},
        {QString(), true, {}, {}},
    };
    // Any of LF, CR or CR LF ends a header line; with names off, the first line is read as the
    // types line, and the lines after the header are left unread.
    for (const auto &c : cases) {
        TTavTokenizerCSV t;
        t.SetHasFieldNames(c.names);
        t.SetHasFieldTypes(true);
        t.ReadFields(c.text);
        EXPECT_EQ(t.FieldNames().ToQStringList(), c.fieldNames) << c.text.toStdString();
        EXPECT_EQ(t.FieldTypes().ToQStringList(), c.fieldTypes) << c.text.toStdString();
    }
}

TEST(TavTokenizerTable, MoreThanOneNamesLineShowsTheBox)
{
    QStringList boxes;
    // For this scope the message dialog calls this handler, which records the text and answers
    // mrOk.
    TMessageDlgHandlerScope answer([&](const QString &msg, TMsgDlgType type, TMsgDlgButtons) {
        boxes << msg;
        EXPECT_EQ(type, mtError);
        return mrOk;
    });
    TTavTokenizerCSV t;
    t.SetHasFieldNames(true);
    t.SetFieldNamesInLine(2);
    t.ReadFields(QStringLiteral("a;b\r\nc;d"));
    EXPECT_EQ(boxes, QStringList({"todo"}));
    EXPECT_EQ(t.FieldNames().ToQStringList(), QStringList({"a", "b"}));
}

TEST(TavTokenizerTable, ReadFieldsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // UTF-8 with a mark; the names are on the second of two header lines.
    const QString path = writeFile(dir, QStringLiteral("h.csv"),
                                   "\xEF\xBB\xBF" "Titel\r\nName;Name;Gr\xC3\xB6\xC3\x9F" "e\r\nstr;int;int\r\n1;2;3\r\n");
    TTavTokenizerCSV t;
    t.SetHasFieldNames(true);
    t.SetHasFieldTypes(true);
    t.SetFieldNamesInLine(2);
    t.ReadFieldsFile(path);
    EXPECT_EQ(t.FieldNames().ToQStringList(), QStringList({"Name", "Name2", "Größe"}));
    EXPECT_EQ(t.FieldTypes().ToQStringList(), QStringList({"str", "int", "int"}));
    EXPECT_EQ(t.FieldNamesEx().value(QStringLiteral("Größe"), -1), 2);
    EXPECT_EQ(t.FieldNamesEx().size(), 3);
    t.Split(QStringLiteral("x;y;z"));
    EXPECT_EQ(t.GetToken(QStringLiteral("Name2"), "-"), "y");
    EXPECT_EQ(t.GetToken(QStringLiteral("name2"), "-"), "-");   // the dictionary is exact

    // A file another holder keeps locked.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock takes an exclusive lock through a second descriptor of this process, and
    // ReadFieldsFile is expected to raise the locked-file message with the path.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    try {
        t.ReadFieldsFile(path);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Die Datei \"%1\" ist von einem anderen Programm exklusiv geöffnet. "
                                              "Schließen Sie dort zunächst die Datei, um sie hier nutzen zu können.")
                                   .arg(path));
    }
    ::close(fd);
}

TEST(TavTokenizerTable, SplitCRLF)
{
    const struct {
        QString text;
        bool names, types;
        QList<QStringList> records;
    } cases[] = {
        {QStringLiteral("a;b\r\n\r\nc\r\n"), false, false, {{"a", "b"}, {"c"}}},       // empty lines passed over
        {QStringLiteral("a\nb\rc\r\nd"), false, false, {{"a"}, {"b"}, {"c"}, {"d"}}},   // LF, CR and CR LF
        {QStringLiteral("h1;h2\r\nt1;t2\r\n1;2\r\n3;4"), true, true, {{"1", "2"}, {"3", "4"}}},
        {QStringLiteral("h1;h2\n1;2\n"), true, false, {{"1", "2"}}},
        {QStringLiteral("h1;h2"), true, false, {}},           // a header without a line end: nothing left
        {QStringLiteral("h1;h2\r\nt1"), true, true, {}},
        {QStringLiteral("\"a\r\nb\";c\r\nd"), false, false, {{"a b", "c"}, {"d"}}},
        {QString(), true, true, {}},
    };
    for (const auto &c : cases) {
        TTavTokenizerCSV t;
        Records r(t);
        t.SetHasFieldNames(c.names);
        t.SetHasFieldTypes(c.types);
        t.SplitCRLF(c.text);
        EXPECT_EQ(r.list, c.records) << c.text.toStdString();
        EXPECT_EQ(t.RecordCount(), c.records.size()) << c.text.toStdString();
    }
}

// ---------------------------------------------------------------- file thread

TEST(TavTokenizerFile, EveryRecordOnceInOrderOnTheMainThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = tableFile(dir, 10000);
    TTavTokenizerCSV t;
    t.SetHasFieldNames(true);
    t.SetHasFieldTypes(true);
    int next = 1, wrong = 0, offMain = 0, ends = 0, recordsAtEnd = -1;
    int64_t progressMax = -1, lastProgress = 0;
    t.OnRecordEnd = [&](TObject *) {
        offMain += !onMainThread();
        if (t.GetToken(0, QString()) != QString::number(next)
            || t.GetToken(1, QString()) != QStringLiteral("v%1").arg(next))
            ++wrong;
        ++next;
    };
    t.OnProgressStart = [&](TObject *Sender, int64_t Max) {
        EXPECT_NE(dynamic_cast<TTavTokenizerTableThread *>(Sender), nullptr);
        progressMax = Max;
    };
    t.OnProgress = [&](TObject *, int64_t p) {
        EXPECT_GT(p, lastProgress);
        lastProgress = p;
    };
    t.OnProgressEnd = [&](TObject *) {
        offMain += !onMainThread();
        ++ends;
        recordsAtEnd = next - 1;
    };
    // Passing true makes SplitFile return only after the thread has finished; the handlers check
    // that every record arrives in file order and on the main thread.
    t.SplitFile(path, true);
    EXPECT_EQ(next - 1, 10000);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(offMain, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(recordsAtEnd, 10000);
    EXPECT_EQ(t.RecordCount(), 10000);
    // 10002 counts the two header lines as well as the 10000 records.
    EXPECT_EQ(t.LineCount(), 10002);
    // Max is the file size plus 2, and each progress value must exceed the one before it.
    EXPECT_EQ(progressMax, QFileInfo(path).size() + 2);
    EXPECT_GT(lastProgress, 0);
    EXPECT_FALSE(t.ThreadRunning());
}

TEST(TavTokenizerFile, StopFromCheckCancelEndsAfterThatLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = tableFile(dir, 10000);
    TTavTokenizerCSV t;
    t.SetHasFieldNames(true);
    t.SetHasFieldTypes(true);
    QStringList firsts;
    int ends = 0;
    t.OnRecordEnd = [&](TObject *) { firsts << t.GetToken(0, QString()); };
    t.OnCheckCancel = [&](TObject *, bool &) {
        if (t.LineCount() == 10)
            t.SetStop(true);
    };
    t.OnProgressEnd = [&](TObject *) { ++ends; };
    t.SplitFile(path, true);
    EXPECT_EQ(firsts, QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));   // lines 3 to 10
    EXPECT_EQ(t.LineCount(), 10);
    EXPECT_EQ(ends, 1);

    // Cancel answered true does the same.
    firsts.clear();
    // Stop stays set after a run, so it is cleared before the next SplitFile.
    t.SetStop(false);
    t.OnCheckCancel = [&](TObject *, bool &Cancel) { Cancel = t.LineCount() == 4; };
    t.SplitFile(path, true);
    EXPECT_EQ(firsts, QStringList({"1", "2"}));
}

TEST(TavTokenizerFile, LineBoundsIgnoredLinesAndAbortAtExceptions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = tableFile(dir, 20);
    TTavTokenizerCSV t;
    t.SetHasFieldNames(true);
    t.SetHasFieldTypes(true);
    QStringList firsts;
    t.OnRecordEnd = [&](TObject *) { firsts << t.GetToken(0, QString()); };
    // Lines count from 1 with the header lines: lines 5 to 8 hold records 3 to 6.
    t.SetFromLine(5);
    t.SetToLine(8);
    t.OnIgnoreLine = [&](TObject *, const QString &Line, bool &Ignore) { Ignore = Line.startsWith(u'4'); };
    t.SplitFile(path, true);
    EXPECT_EQ(firsts, QStringList({"3", "5", "6"}));
    // LineCount still reaches 22, so lines outside the bounds are read and counted but not
    // delivered.
    EXPECT_EQ(t.LineCount(), 22);

    // Only a lower bound, and a first record that fails.
    firsts.clear();
    t.SetFromLine(21);
    t.SetToLine(0);
    t.OnIgnoreLine = nullptr;
    t.SplitFile(path, true);
    EXPECT_EQ(firsts, QStringList({"19", "20"}));

    firsts.clear();
    t.SetFromLine(0);
    // With AbortAtExceptions, the Exception from the third record is reported and counted once and
    // then ends the run, so no fourth record arrives.
    t.SetAbortAtExceptions(true);
    int errors = 0;
    t.OnRecordError = [&](TObject *, const Exception &) { ++errors; };
    t.OnRecordEnd = [&](TObject *) {
        firsts << t.GetToken(0, QString());
        if (firsts.size() == 3)
            throw Exception(QStringLiteral("kaputt"));
    };
    t.SplitFile(path, true);
    EXPECT_EQ(firsts, QStringList({"1", "2", "3"}));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(t.ErrorCount(), 1);
}

TEST(TavTokenizerFile, FailuresReachTheWaitingCaller)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TTavTokenizerCSV t;
    int starts = 0, ends = 0;
    t.OnProgressStart = [&](TObject *, int64_t) { ++starts; };
    t.OnProgressEnd = [&](TObject *) { ++ends; };
    // With the wait, the open failure on the thread is raised in the caller as EFOpenError, and
    // the start and end events still fire once each.
    EXPECT_THROW(t.SplitFile(dir.filePath(QStringLiteral("fehlt.csv")), true), EFOpenError);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);

    // A handler's exception outside the runtime's family ends the thread.
    const QString path = tableFile(dir, 50);
    int records = 0;
    t.OnRecordEnd = [&](TObject *) {
        if (++records == 5)
            throw std::runtime_error("handler");
    };
    // The runtime_error ends the thread after the fifth record and reaches the caller;
    // OnProgressEnd still fires, so ends reaches 2.
    EXPECT_THROW(t.SplitFile(path, true), std::runtime_error);
    EXPECT_EQ(records, 5);
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(t.ThreadRunning());
}

TEST(TavTokenizerFile, StartEventAndRunningFreely)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = tableFile(dir, 100);
    const QString name = QStringLiteral("tokenizer-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    TTavTokenizerCSV t;
    // With an event name set, the thread waits for that named event before it reads the file.
    t.SetWaitForEventName(name);
    int records = 0;
    bool ended = false;
    t.OnRecordEnd = [&](TObject *) { ++records; };
    t.OnProgressEnd = [&](TObject *) { ended = true; };

    // The thread waits for the start; given before, it is not lost.
    {
        // The event is set, and its TEvent destroyed, before SplitFile starts, yet the waiting
        // thread still sees it as set.
        TEvent start(name, false, false);
        start.SetEvent();
    }
    // Passing false returns at once; processUntil then runs the main thread's events until the end
    // event has come and the thread has stopped.
    t.SplitFile(path, false);
    processUntil([&] { return ended && !t.ThreadRunning(); });
    EXPECT_EQ(records, 102);   // no header lines asked for

    // Stop ends the wait: the thread ends without a line or an event.
    records = 0;
    ended = false;
    int starts = 0;
    t.OnProgressStart = [&](TObject *, int64_t) { ++starts; };
    // Nobody sets the event this time, so the thread is still waiting when it is checked.
    t.SplitFile(path, false);
    EXPECT_TRUE(t.ThreadRunning());
    t.SetStop(true);
    processUntil([&] { return !t.ThreadRunning(); });
    // A last pass delivers any calls still queued, so the counts below are final.
    QCoreApplication::processEvents();
    EXPECT_EQ(records, 0);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(ended);
}

TEST(TavTokenizerFile, DestroyingStopsTheThreadFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = tableFile(dir, 10000);

    // Waiting for a start that never comes.
    {
        auto t = std::make_unique<TTavTokenizerCSV>();
        t->SetWaitForEventName(QStringLiteral("never-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        t->SplitFile(path, false);
        // reset returns only if destruction ends the wait on an event that is never set.
        t.reset();
    }
    // In the middle of the file, with a call for the main thread pending.
    {
        auto t = std::make_unique<TTavTokenizerCSV>();
        int records = 0;
        t->OnRecordEnd = [&](TObject *) { ++records; };
        t->SplitFile(path, false);
        processUntil([&] { return records >= 100; });
        // The tokenizer is destroyed after at least 100 records while its thread still runs; the
        // later processEvents shows that no queued record call reaches the handler afterwards.
        t.reset();
        const int seen = records;
        QCoreApplication::processEvents();
        EXPECT_LT(seen, 10002);
        EXPECT_EQ(records, seen);   // nothing arrives afterwards
    }
}
