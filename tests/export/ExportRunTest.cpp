/*
 * End-to-end tests of export runs driven through TTestHost. CSV and TXT output is compared byte
 * for byte, and CSV is also read back by Python's csv module. Further tests cover encodings,
 * clipboard output, group rows and footers, destination checks and the destination history,
 * refusal before any output, after-export actions, report formats and the working column list.
 * Failures must keep the previous file or the partial clipboard text. The open, print and report
 * handlers are process-wide, so each test that swaps one puts the previous handler back before it
 * ends.
 */
#include "ExportHost.h"

#include "common/TestFiles.h"
#include "export/ExportWriter.h"
#include "foundation/TavUtilEncoding.h"

#include <gtest/gtest.h>

#include <QDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// QGuiApplication::clipboard needs a QGuiApplication to exist, so these tests need a GUI
// application object in the test main.
QString clipboardText() { return QGuiApplication::clipboard()->text(); }

// The after-export actions are recorded instead of run.
struct TShellRecorder {
    // Each Set...Handler call returns the handler it replaced. That handler is stored and
    // reinstalled by the destructor, so later tests see the handlers they would have seen without
    // this recorder.
    TShellRecorder()
        : previousOpen(SetExportOpenFileHandler([this](const QString &f) { opened << f; })),
          previousPrint(SetExportPrintFileHandler([this](const QString &f) { printed << f; }))
    {
    }
    ~TShellRecorder()
    {
        SetExportOpenFileHandler(previousOpen);
        SetExportPrintFileHandler(previousPrint);
    }
    QStringList opened, printed;
    TExportFileAction previousOpen, previousPrint;
};

// Python's utf-8-sig codec drops the leading BOM, and repr shows each row's fields with quotes,
// separators and CR/LF inside them spelled out, so quoting errors can be seen in the output.
const char *kReadCsv = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    for row in csv.reader(f, delimiter=';'):
        print(repr(row))
)";

}  // namespace

TEST(CsvExport, BytesAndReadBackByPythonsCsvModule)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Name"));
    host.addField(QStringLiteral("Size"), QStringLiteral("Größe"), taRightJustify);
    host.addField(QStringLiteral("Note"), QStringLiteral("Notiz"));
    host.add({QStringLiteral("a;b"), QStringLiteral("1.536"), QStringLiteral("say \"hi\"")});
    host.add({QStringLiteral("x"), QString(), QStringLiteral("l1\r\nl2")});

    TExportChoices c = fileChoices(efCSV, dir.filePath(QStringLiteral("liste.csv")));
    // Keeping line breaks forces the third value of the second row into quotes, which tests the
    // quoting of multi-line fields.
    c.CsvReplaceLB = false;
    ASSERT_TRUE(host.run(c)) << host.messages.join(u'\n').toStdString();
    // A value is quoted when it holds the separator, a quote or a line break, and quotes inside it
    // are doubled. Plain values such as 1.536 and empty values stay unquoted, and each row ends in
    // CRLF after a UTF-8 BOM.
    const QByteArray expected = "\xEF\xBB\xBF" "Name;Gr\xC3\xB6\xC3\x9F" "e;Notiz\r\n"
                                "\"a;b\";1.536;\"say \"\"hi\"\"\"\r\n"
                                "x;;\"l1\r\nl2\"\r\n";
    EXPECT_EQ(readAll(c.DestFile), expected);
    EXPECT_EQ(python(QString::fromUtf8(kReadCsv), {c.DestFile}),
              QStringLiteral("['Name', 'Größe', 'Notiz']\n['a;b', '1.536', 'say \"hi\"']\n['x', '', 'l1\\r\\nl2']\n"));

    // With the replacement on, "l1\r\nl2" becomes "l1, l2". Nothing in it needs quoting any more,
    // so the line ends without quotes.
    c.CsvReplaceLB = true;  // ", " by default
    ASSERT_TRUE(host.run(c));
    EXPECT_TRUE(readAll(c.DestFile).endsWith("x;;l1, l2\r\n"));
}

TEST(CsvExport, EncodingsAndClipboard)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("A"), QStringLiteral("Ä"));
    host.add({QStringLiteral("€ und \u0101")});
    TExportChoices c = fileChoices(efCSV, dir.filePath(QStringLiteral("e.csv")));

    // In the ANSI encoding each character becomes one byte, with no BOM. The character ā has no
    // byte in it and is written as "?".
    c.CsvEncoding = TEncoding::ANSI();
    ASSERT_TRUE(host.run(c));
    EXPECT_EQ(readAll(c.DestFile), QByteArray("\xC4\r\n\x80 und ?\r\n"));

    c.CsvEncoding = TEncodingTav2::GetUTF8woBOM();
    ASSERT_TRUE(host.run(c));
    EXPECT_EQ(readAll(c.DestFile), QByteArray("\xC3\x84\r\n\xE2\x82\xAC und \xC4\x81\r\n"));

    // For the clipboard the text itself is checked rather than a file. A value containing the tab
    // separator is still quoted.
    c.ToClipboard = true;
    c.CsvSepField = u'\t';
    host.records[0].Values = {QStringLiteral("a\tb")};
    ASSERT_TRUE(host.run(c));
    EXPECT_EQ(clipboardText(), QStringLiteral("Ä\r\n\"a\tb\"\r\n"));
}

TEST(CsvExport, GroupRowsHeaderColumnsAndFooter)
{
    struct Case {
        const char *name;
        QStringList group;
        int headerFields;
        QString footer;
        QByteArray expected;  // after the heading line
    } cases[] = {
        // Data rows before the first group row have no group columns, those after it do.
        {"group cells fill their own columns", {QStringLiteral("A"), QStringLiteral("B")}, 2, QString(),
         "1;2;3\r\nA;B\r\n;;1;2;3\r\n"},
        {"a line break in a group cell starts a new line", {QStringLiteral("x\r\ny")}, 1, QString(),
         "1;2;3\r\nx;;;\r\ny\r\n;1;2;3\r\n"},
        {"the footer fills the width of the fields", {}, 0, QStringLiteral("Summe"), "1;2;3\r\n1;2;3\r\nSumme;;;\r\n"},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        QTemporaryDir dir;
        TTestHost host;
        // Header fields stand for the group columns and are placed in front of the three data
        // fields.
        for (int i = 0; i < t.headerFields; ++i) {
            auto f = std::make_unique<TExpField>();
            f->Name = QStringLiteral("H%1").arg(i);
            host.assi.FieldsHeader().Add(std::move(f));
        }
        for (const char *n : {"F1", "F2", "F3"})
            host.addField(QString::fromLatin1(n), QString::fromLatin1(n));
        host.add({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        if (!t.group.isEmpty())
            host.addGroup(t.group);
        host.add({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        host.footer = t.footer;
        TExportChoices c = fileChoices(efCSV, dir.filePath(QStringLiteral("g.csv")));
        c.CsvEncoding = TEncodingTav2::GetUTF8woBOM();
        ASSERT_TRUE(host.run(c));
        const QByteArray out = readAll(c.DestFile);
        const qsizetype firstBreak = out.indexOf("\r\n");
        // The heading names the group columns first.
        EXPECT_EQ(out.left(firstBreak).count(';'), t.headerFields + 2);
        EXPECT_EQ(out.mid(firstBreak + 2), t.expected);
    }
}

TEST(CsvExport, SeparatorEqualToDelimiterIsRefusedBeforeAnyOutput)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("A"), QStringLiteral("A"));
    host.add({QStringLiteral("x")});
    bool firstRecordAsked = false;
    host.assi.OnFirstRecord = [&](TExportAssi *, TExpFormat, bool &) { firstRecordAsked = true; };
    TExportChoices c = fileChoices(efCSV, dir.filePath(QStringLiteral("s.csv")));
    // With the field separator equal to the text delimiter, quoted output could not be told apart
    // from separators. The message ends with CsvFrameCaption in parentheses.
    c.CsvSepField = u'|';
    c.CsvSepText = u'|';
    c.CsvFrameCaption = QStringLiteral("Export in Datei");
    EXPECT_FALSE(host.run(c));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral(
                                 "Export nicht möglich. Feldtrennzeichen und Texttrennzeichen sind gleich (Export in Datei).")});
    // The check runs before OnFirstRecord is asked and before the destination file is created.
    EXPECT_FALSE(firstRecordAsked);
    EXPECT_FALSE(QFile::exists(c.DestFile));
}

TEST(TxtExport, PaddedColumnsRuleLinesAndHighlightedGroups)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Datei"), taLeftJustify, 4);
    host.addField(QStringLiteral("Size"), QStringLiteral("KB"), taRightJustify, 4);
    host.addField(QStringLiteral("Kind"), QStringLiteral("Art"), taCenter, 5);
    host.highlight = true;
    host.addGroup({QStringLiteral("/data"), QStringLiteral("2 Dateien")});
    host.add({QStringLiteral("langer"), QStringLiteral("12"), QStringLiteral("x")});
    host.addGroup({QStringLiteral("/data/sub")});
    host.add({QStringLiteral("ab"), QStringLiteral("7"), QStringLiteral("")});
    host.add({QString(), QString(), QString()});  // writes nothing
    host.footer = QStringLiteral("3 Dateien");

    TExportChoices c = fileChoices(efTXT, dir.filePath(QStringLiteral("liste")));
    ASSERT_TRUE(host.run(c));
    // A destination without an extension gets ".txt" appended, and DestFile reports the changed
    // name.
    EXPECT_EQ(host.destFile, dir.filePath(QStringLiteral("liste.txt")));
    const QByteArray rule = "----------------";  // as long as the heading line
    // Group cells are joined by ", ". With highlighting on, each group row is followed by a rule,
    // and every group row except the first also has one above it.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") + "Datei   KB  Art \r\n" + rule + "\r\n"
                                // no rule above the first group row
                                + "/data, 2 Dateien\r\n" + rule + "\r\n"
                                + "langer   12   x  \r\n"
                                + rule + "\r\n/data/sub\r\n" + rule + "\r\n"
                                + "ab      7      \r\n"
                                + rule + "\r\n3 Dateien\r\n";
    EXPECT_EQ(readAll(host.destFile), expected);

    // Without headings the heading line is blanks; without the blank the columns touch.
    c.FieldNamesDisplay = fndNone;
    c.TxtBlankBetweenCols = false;
    host.highlight = false;
    // The records are replaced by one plain record without a group row. The expected output here
    // has no rule before the footer, unlike the highlighted run above.
    host.records = {{{QStringLiteral("ab"), QStringLiteral("7"), QStringLiteral("x")}, {}}};
    ASSERT_TRUE(host.run(c));
    EXPECT_EQ(readAll(host.destFile), QByteArray("\xEF\xBB\xBF" "             \r\n-------------\r\nab     7  x  \r\n3 Dateien\r\n"));
}

TEST(ExportRun, DestinationChecksAndHistory)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("A"), QStringLiteral("A"));
    host.add({QStringLiteral("x")});

    struct Case {
        const char *name;
        QString dest;
        bool clipboard, overwritePrompt;
        int answer;
        bool done;
        QString message;
        QString history;
    };
    // A real file is needed so that the overwrite question appears; its path also appears in that
    // question.
    const QString existing = writeFile(dir, QStringLiteral("alt.csv"), "alt");
    const QString empty = QStringLiteral("Bitte füllen Sie das Feld \"Datei\" aus.");
    const QString ask = QStringLiteral("Die Zieldatei \"%1\" existiert bereits. Überschreiben?").arg(existing);
    // Each case is run on the same host, with the answer given to every question and the message
    // and history expected afterwards. A refused run adds nothing to the history.
    const Case cases[] = {
        {"an empty destination is refused", QString(), false, true, mrYes, false, empty, QString()},
        {"overwriting refused", existing, false, true, mrNo, false, ask, QString()},
        {"overwriting confirmed", existing, false, true, mrYes, true, ask, existing},
        {"a trailing dot gets the extension", dir.filePath(QStringLiteral("neu.")), false, true, mrYes, true, QString(),
         dir.filePath(QStringLiteral("neu.csv"))},
        {"a missing folder is made", dir.filePath(QStringLiteral("a/b/liste")), false, true, mrYes, true, QString(),
         dir.filePath(QStringLiteral("a/b/liste.csv"))},
        {"the clipboard checks nothing but enters the history", QString(), true, true, mrYes, true, QString(),
         QString()},
        {"the clipboard with an existing file", existing, true, true, mrNo, true, QString(), existing},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        host.messages.clear();
        host.history.clear();
        TExportChoices c = fileChoices(efCSV, t.dest);
        c.ToClipboard = t.clipboard;
        c.OverwritePrompt = t.overwritePrompt;
        bool focused = false;
        // The scope installs the answering handler for this case only; TTestHost::run is not used
        // because the focus callback has to be bound as well.
        TMessageDlgHandlerScope scope([&](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
            host.messages << msg;
            return t.answer;
        });
        TExportRun run(host.assi, c);
        run.OnAddDestHistory = [&](const QString &f) { host.history << f; };
        run.OnFocusDestFile = [&] { focused = true; };
        // pos is rewound because the host's records are read again in every case.
        host.pos = 0;
        EXPECT_EQ(run.Execute(), t.done);
        EXPECT_EQ(host.messages.join(u'\n'), t.message);
        // The destination field gets focus only when an empty destination is refused for a file
        // export.
        EXPECT_EQ(focused, t.dest.isEmpty() && !t.clipboard);
        if (t.done)
            EXPECT_EQ(host.history, QStringList{t.history});
        else
            EXPECT_TRUE(host.history.isEmpty());
    }
    // The folder case made both missing folders and wrote the file with a BOM, a heading and the
    // record.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("a/b/liste.csv"))), QByteArray("\xEF\xBB\xBF" "A\r\nx\r\n"));
}

TEST(ExportRun, HostRefusalNoFieldsAndAfterExportActions)
{
    QTemporaryDir dir;
    TShellRecorder shell;
    TTestHost host;
    TExpField &a = host.addField(QStringLiteral("A"), QStringLiteral("A"));
    host.add({QStringLiteral("x")});
    TExportChoices c = fileChoices(efTXT, dir.filePath(QStringLiteral("t.txt")));
    c.OpenAfterExport = true;
    c.PrintAfterExport = true;

    // The host refuses silently: no file, no actions.
    host.assi.OnFirstRecord = [](TExportAssi *, TExpFormat, bool &doIt) { doIt = false; };
    EXPECT_FALSE(host.run(c));
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(c.DestFile));
    host.assi.OnFirstRecord = nullptr;

    // The dialog's list decides; nothing selected is refused.
    host.assi.ConfigFields = true;
    a.Selected = false;
    c.ListFields = {&a};
    EXPECT_FALSE(host.run(c));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Export nicht möglich. Es sind keine Felder ausgewählt. "
                                                        "Wählen Sie auf der Registerseite \"Felder\" mindestens ein "
                                                        "Feld aus.")});
    EXPECT_TRUE(shell.opened.isEmpty());

    a.Selected = true;
    ASSERT_TRUE(host.run(c));
    // CloseAfterExport is left at its default here, and with it the run reports that the dialog
    // should close. The file is passed once to the open handler and once to the print handler.
    EXPECT_TRUE(host.closeDialog);
    EXPECT_EQ(shell.opened, QStringList{c.DestFile});
    EXPECT_EQ(shell.printed, QStringList{c.DestFile});

    // Nothing is opened from the clipboard.
    c.ToClipboard = true;
    c.CloseAfterExport = false;
    ASSERT_TRUE(host.run(c));
    EXPECT_FALSE(host.closeDialog);
    // A clipboard run calls the open handler no further time; the count stays at the earlier one.
    EXPECT_EQ(shell.opened.size(), 1);
}

TEST(ExportRun, ReportFormatsGoThroughTheReportPath)
{
    QTemporaryDir dir;
    TShellRecorder shell;
    TTestHost host;
    host.addField(QStringLiteral("A"), QStringLiteral("A"));
    TExportChoices c = fileChoices(efPDF, dir.filePath(QStringLiteral("r")));
    c.OpenAfterExport = true;
    // Without a report path the run ends without output.
    TExportReportHandler previous = SetExportReportHandler(nullptr);
    EXPECT_FALSE(host.run(c));
    EXPECT_TRUE(shell.opened.isEmpty());

    TPrintExportFmt kind = pefPrint;
    const QString written = dir.filePath(QStringLiteral("r.pdf"));
    // The handler gets the run with its working list, the print kind and a file name to fill in.
    // The run takes that name as its DestFile and opens it afterwards.
    SetExportReportHandler([&](TExportRun &run, TPrintExportFmt k, QString &file) {
        kind = k;
        EXPECT_EQ(run.Work().Count(), 1);
        file = written;
        return true;
    });
    EXPECT_TRUE(host.run(c));
    EXPECT_EQ(kind, pefPDF);
    EXPECT_EQ(host.destFile, written);
    EXPECT_EQ(shell.opened, QStringList{written});

    // Printing checks no destination and opens nothing.
    c.Format = efPrint;
    c.DestFile.clear();
    // efPrint goes through the same handler with pefPrint, accepts an empty destination without a
    // message, and opens nothing.
    EXPECT_TRUE(host.run(c));
    EXPECT_EQ(kind, pefPrint);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(shell.opened.size(), 1);
    SetExportReportHandler(previous);
}

TEST(ExportRun, WorkingListByColumnTypeWithCollections)
{
    TTestHost host;
    host.assi.ConfigFields = true;
    struct Def {
        const char *name;
        TColType type;
        int collection, minWidth, widthInMM;
    } defs[] = {
        {"R1", ctRight, 0, 0, 20}, {"L1", ctLeft, 0, 0, 30}, {"C1", ctCollection, 7, 0, 10},
        {"L2", ctLeft, 0, 25, 40}, {"C2", ctCollection, 7, 0, 10}, {"C3", ctCollection, 9, 0, 10},
        {"R2", ctRight, 0, 0, 15},
    };
    TExportChoices c;
    for (const Def &d : defs) {
        TExpField &f = host.addField(QString::fromLatin1(d.name), QString());
        f.ColType = d.type;
        f.ColCollectionID = d.collection;
        f.MinWidth = d.minWidth;
        f.WidthInMM = d.widthInMM;
        c.ListFields.push_back(&f);
    }
    c.Format = efPDF;
    QStringList names;
    int widthSum = 0;
    QStringList subFields;
    // The handler records the working list and its total width, then returns false so that no
    // output is made; host.run's result is therefore ignored.
    TExportReportHandler previous = SetExportReportHandler([&](TExportRun &run, TPrintExportFmt, QString &) {
        for (int i = 0; i < run.Work().Count(); ++i) {
            names << run.Work()[i]->Name;
            const TExpFieldList &subs = run.Work()[i]->SubFields();
            for (int k = 0; k < subs.Count(); ++k)
                subFields << names.last() + u'/' + subs[k]->Name;
        }
        widthSum = run.WidthSum();
        return false;
    });
    QTemporaryDir dir;
    c.DestFile = dir.filePath(QStringLiteral("w.pdf"));
    host.run(c);
    SetExportReportHandler(previous);
    // Left fields come first and right fields last, each in their given order. Collection fields
    // are merged into one "COLL" column per ColCollectionID: id 7 holds C1 and C2, id 9 holds C3.
    EXPECT_EQ(names, QStringList({"L1", "L2", "COLL", "COLL", "R1", "R2"}));
    EXPECT_EQ(subFields, QStringList({"COLL/C1", "COLL/C2", "COLL/C3"}));
    // 30 + 25 + 2 x 80 + 20 + 15 and five gaps of 5 mm.
    EXPECT_EQ(widthSum, 30 + 25 + 160 + 20 + 15 + 25);
}

TEST(ExportRun, AFailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("liste.csv"), "die alte Liste\r\n");
    TTestHost host;
    host.addField(QStringLiteral("A"), QStringLiteral("A"));
    // At about 25 bytes a row, 20000 rows make far more than the 64 KiB limit below, so the write
    // is sure to fail partway.
    for (int i = 0; i < 20000; ++i)
        host.add({QStringLiteral("Zeile %1 mit etwas Text").arg(i)});

    // The file system refuses the file beyond 64 KiB.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool done = host.run(fileChoices(efCSV, path));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(done);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("Fehler beim Schreiben der Datei \"%1\".").arg(path)))
        << host.messages[0].toStdString();
    // The old content is intact, and no file other than the original is left in the folder.
    EXPECT_EQ(readAll(path), QByteArray("die alte Liste\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("liste.csv")});
}

TEST(ExportRun, AnErrorWhileCopyingLeavesTheLinesSoFarOnTheClipboard)
{
    TTestHost host;
    host.addField(QStringLiteral("A"), QStringLiteral("A"));
    for (const char *v : {"eins", "zwei", "drei", "vier"})
        host.add({QString::fromLatin1(v)});
    // The host throws from OnGetValue on the third record. The exception text becomes the run's
    // only message and the run returns false.
    host.failAt = 2;
    TExportChoices c;
    c.Format = efTXT;
    c.ToClipboard = true;
    EXPECT_FALSE(host.run(c));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Lesefehler im Datensatz 2")});
    // The clipboard keeps what was built before the failure: the heading, a rule as long as it,
    // and the first two records.
    EXPECT_EQ(clipboardText(), QStringLiteral("A\r\n-\r\neins\r\nzwei\r\n"));
}
