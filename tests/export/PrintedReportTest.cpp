/*
 * Tests the printed-report side of the export: column fitting, page pictures as raster, metafile
 * and RTF files, printing through a recording printer backend, the report form built from the
 * list, and the PDF steps of TTavPrintTool. Most tests run a TReportHost with generated rows and
 * check what outside readers find in the output. Some tests install a handler with
 * SetExportReportHandler, SetReportPreviewHandler or SetReportPdfHandler to look inside a run,
 * then put the previous handler back so later tests see the usual one. Printer tests work on the
 * queues of a TPrintersScope and read its recorded jobs.
 */
#include "ReportHost.h"
#include "common/EnvScope.h"
#include "common/TestFiles.h"

#include "export/ColumnFit.h"
#include "export/RtfUtil.h"
#include "export/repExportAssi.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Page picture choices with the overwrite prompt off, so repeated runs into one folder replace
// files without asking.
TExportChoices imageChoices(const QString &dest, TImageFormat format)
{
    TExportChoices c = fileChoices(efImage, dest);
    c.ImageFormat = format;
    c.OverwritePrompt = false;
    return c;
}

// Returns file names only, sorted by name, so comparisons do not depend on directory order.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

}  // namespace

// ---------------------------------------------------------------- column fitting

namespace {

// One input column for fit, given by its width in millimetres, a MaxWidth and its alignment type.
struct TFitField {
    int Width;
    int Max = 0;
    TColType Type = ctLeft;
};

// The working list as the run builds it, fitted to Width.
std::vector<int> fit(const std::vector<TFitField> &Fields, int Width, int FillCol, TExpFieldList &Work,
                     TExpFieldList &Collections)
{
    // sum gathers the minimum widths the fields report plus the gaps below, which is the width the
    // columns need before fitting.
    int sum = 0;
    for (size_t i = 0; i < Fields.size(); ++i) {
        auto f = std::make_unique<TExpField>();
        f->Name = QString::number(i + 1);
        f->WidthInMM = Fields[i].Width;
        f->MaxWidth = Fields[i].Max;
        f->ColType = Fields[i].Type;
        sum += f->MinWidthDef();
        Work.Add(std::move(f));
    }
    // One 5 mm gap lies between each pair of neighbours, and the callers add the same 5 mm back
    // when they check the fitted total.
    sum += 5 * (Work.Count() - 1);
    // FitColumns changes Work in place and may move fields into Collections, and the widths read
    // back are those left in Work.
    FitColumns(Work, Collections, sum, Width, FillCol);
    std::vector<int> widths;
    for (int i = 0; i < Work.Count(); ++i)
        widths.push_back(Work[i]->CalcedWidthInMM);
    return widths;
}

}  // namespace

TEST(ColumnFit, WidthsOnAnA4Page)
{
    const struct {
        const char *what;
        std::vector<TFitField> fields;
        int fill;
        std::vector<int> widths;
    } cases[] = {
        {"fixed columns share the rest from the left", {{50}, {30}, {20}}, 0, {77, 57, 46}},
        {"growable fill column takes the free width", {{40, 60}, {50}, {30}}, 0, {100, 50, 30}},
        {"a column that reaches its maximum leaves the sharing", {{40, 50}, {40, 300}}, 1, {50, 135}},
        {"right-aligned columns stay", {{60, 0, ctRight}, {60, 0, ctRight}}, 0, {93, 92}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TExpFieldList work(true), collections(false);
        // 190 mm is an A4 width of 210 mm less 10 mm on each side.
        const std::vector<int> widths = fit(c.fields, 190, c.fill, work, collections);
        EXPECT_EQ(widths, c.widths);
        // The fitted widths plus the gaps must fill 190 mm exactly. In the first case 50 + 30 + 20
        // + 10 = 110 leaves 80 mm, split 27, 27 and 26 from the left: 77 + 57 + 46 + 10 = 190.
        int used = 5 * (int(widths.size()) - 1);
        for (int w : widths)
            used += w;
        EXPECT_EQ(used, 190);
    }
}

TEST(ColumnFit, RightmostColumnsFoldIntoOneCollection)
{
    TExpFieldList work(true), collections(false);
    // Five 60 mm columns need 320 mm with gaps, so the first column stays and the four on the
    // right become one collection column: 83 + 5 + 102 = 190.
    const std::vector<int> widths = fit({{60}, {60}, {60}, {60}, {60}}, 190, 0, work, collections);
    EXPECT_EQ(widths, (std::vector<int>{83, 102}));
    ASSERT_EQ(collections.Count(), 1);
    // The collection column is the same field pointer in both lists.
    EXPECT_EQ(work[1], collections[0]);
    EXPECT_EQ(work[1]->ColType, ctCollection);
    QStringList subs;
    for (int i = 0; i < work[1]->SubFields().Count(); ++i)
        subs << work[1]->SubFields()[i]->Name;
    // The folded fields are kept with the rightmost first.
    EXPECT_EQ(subs, (QStringList{"5", "4", "3", "2"}));
}

TEST(ColumnFit, NothingLeftToFoldRunsPastTheMargin)
{
    TExpFieldList work(true), collections(false);
    // With only right-aligned columns there is nothing to fold, so 150 + 5 + 100 = 255 mm overruns
    // the 190 mm and the widths stay as given.
    EXPECT_EQ(fit({{150, 0, ctRight}, {100, 0, ctRight}}, 190, 0, work, collections), (std::vector<int>{150, 100}));
    EXPECT_TRUE(collections.IsEmpty());
}

// ---------------------------------------------------------------- page pictures

TEST(PageImages, TwelvePagesNumberedOnePagePlain)
{
    QTemporaryDir dir;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addField(QStringLiteral("Size"), QStringLiteral("Größe"));
    // 650 rows run to twelve pages, so the file names carry a page number.
    host.addRows(650);
    ASSERT_TRUE(host.run(imageChoices(dir.filePath(QStringLiteral("liste")), ifPNG)))
        << host.messages.join(u'\n').toStdString();
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("liste %1.png").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(filesIn(dir.path()), expected);
    for (const QString &f : expected)
        EXPECT_EQ(pictureSize(dir.filePath(f)), QSize(794, 1123)) << f.toStdString();
    // outputFile names the first page's file.
    EXPECT_EQ(host.outputFile, dir.filePath(QStringLiteral("liste 01.png")));
    // The host counts what it hands out, and for these 650 rows of two fields the count must be
    // 1300.
    EXPECT_EQ(host.pulled, 650 * 2);

    QTemporaryDir one;
    TReportHost small;
    small.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    small.addRows(3);
    // A single page gets no page number, and each format writes its own file into the same folder.
    for (TImageFormat format : {ifPNG, ifGIF, ifJPG, ifBMP}) {
        ASSERT_TRUE(small.run(imageChoices(one.filePath(QStringLiteral("liste")), format)));
    }
    EXPECT_EQ(filesIn(one.path()),
              (QStringList{"liste.bmp", "liste.gif", "liste.jpg", "liste.png"}));
    for (const char *name : {"liste.gif", "liste.jpg", "liste.bmp"}) {
        QByteArray out;
        // file reports the dimensions as "W x H" or "WxH" depending on the format, so both forms
        // are accepted.
        ASSERT_EQ(runTool(QStringLiteral("file"), {one.filePath(QString::fromLatin1(name))}, &out), 0);
        EXPECT_TRUE(out.contains("794 x 1123") || out.contains("794x1123")) << out.toStdString();
    }
    // The paper stays white through the colour reduction of GIF.
    const QImage gif(one.filePath(QStringLiteral("liste.gif")));
    EXPECT_EQ(gif.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(PageImages, MetafilesReadByRealReadersAndAskedAboutBeforeOverwriting)
{
    QTemporaryDir dir;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addField(QStringLiteral("Size"), QStringLiteral("Größe"));
    host.addRows(5);
    const QString dest = dir.filePath(QStringLiteral("liste"));
    ASSERT_TRUE(host.run(imageChoices(dest, ifEMF)));
    const QString emf = dir.filePath(QStringLiteral("liste.emf"));
    ASSERT_TRUE(QFile::exists(emf));
    // The walker script is read from beside the test data, and output starting with "EXIT" counts
    // as a failure.
    const QString walk = python(QString::fromUtf8(readAll(QStringLiteral(CATALOX_TEST_DATA "/../platform/gdi/emfwalk.py"))),
                                {emf});
    EXPECT_FALSE(walk.startsWith(QStringLiteral("EXIT"))) << walk.toStdString();
    const QString svg = dir.filePath(QStringLiteral("liste.svg"));
    // The SVG converted from the metafile must still hold the captions and the last row as text.
    ASSERT_EQ(runTool(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), emf, QStringLiteral("-o"), svg}), 0);
    const QByteArray svgText = readAll(svg);
    for (const char *caption : {"Dateiname", "Größe", "Datei 5"})
        EXPECT_TRUE(svgText.contains(caption)) << caption;

    // The prompt on: the existing page is asked about, "Nein" writes beside it.
    TExportChoices c = imageChoices(dest, ifEMF);
    c.OverwritePrompt = true;
    // mrNo is the answer given to the prompt: the existing liste.emf is kept and the page goes to
    // liste_1.emf.
    ASSERT_TRUE(host.run(c, mrNo));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains(emf)) << host.messages[0].toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("liste_1.emf"))));
    EXPECT_EQ(host.outputFile, dir.filePath(QStringLiteral("liste_1.emf")));
    host.messages.clear();
    // Answering Abort fails the run without writing a further file.
    EXPECT_FALSE(host.run(c, mrAbort));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("liste_2.emf"))));

    ASSERT_TRUE(host.run(imageChoices(dest, ifWMF)));
    const QString wmf = dir.filePath(QStringLiteral("liste.wmf"));
    const QString wsvg = dir.filePath(QStringLiteral("liste-wmf.svg"));
    QByteArray out;
    // The font folder lets wmf2svg find fonts for the text it draws.
    ASSERT_EQ(runTool(QStringLiteral("wmf2svg"),
                      {QStringLiteral("--wmf-fontdir=/usr/share/fonts/type1/urw-base35"), QStringLiteral("-o"), wsvg,
                       wmf},
                      &out),
              0);
    // This reader places each character by itself.
    QString chars;
    const QString t = QString::fromUtf8(readAll(wsvg));
    // Only text elements holding exactly one character are collected, and the caption is searched
    // for in their concatenation.
    static const QRegularExpression text(QStringLiteral(">([^<])</text>"));
    for (auto m = text.globalMatch(t); m.hasNext();)
        chars += m.next().captured(1);
    EXPECT_TRUE(chars.contains(QStringLiteral("Dateiname"))) << chars.left(200).toStdString();
}

TEST(PageImages, RtfOfPagePicturesReadByPandoc)
{
    QTemporaryDir dir;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addRows(70);  // two pages
    TExportChoices c = fileChoices(efRTFImage, dir.filePath(QStringLiteral("bilder")));
    ASSERT_TRUE(host.run(c)) << host.messages.join(u'\n').toStdString();
    const QString rtf = dir.filePath(QStringLiteral("bilder.rtf"));
    ASSERT_EQ(host.outputFile, rtf);
    const QByteArray head = readAll(rtf).left(200);
    // The RTF holds only page pictures, so its head is just the font table.
    EXPECT_TRUE(head.startsWith("{\\rtf1\\ansi\\deff0\\deftab720\r\n{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}}\r\n"))
        << head.toStdString();
    const QString media = dir.filePath(QStringLiteral("media"));
    // pandoc writes the embedded pictures into media, either at top level or in a subfolder, so
    // both are searched below.
    ASSERT_EQ(runTool(QStringLiteral("pandoc"), {QStringLiteral("-t"), QStringLiteral("markdown"),
                                                  QStringLiteral("--extract-media=") + media, rtf,
                                                  QStringLiteral("-o"), dir.filePath(QStringLiteral("b.md"))}),
              0);
    QStringList images;
    for (const QString &sub : QDir(media).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &f : QDir(media + u'/' + sub).entryList(QDir::Files))
            images << media + u'/' + sub + u'/' + f;
    for (const QString &f : QDir(media).entryList(QDir::Files))
        images << media + u'/' + f;
    ASSERT_EQ(images.size(), 2) << readAll(dir.filePath(QStringLiteral("b.md"))).left(300).toStdString();
    for (const QString &f : images) {
        QImageReader r(f);
        EXPECT_EQ(r.format(), QByteArray("jpeg"));
        // Each page is a JPEG of A4 at 96 dpi.
        EXPECT_EQ(r.size(), QSize(794, 1123));
    }
}

TEST(PageImages, A6LandscapeFitsTheColumnsToThePrintedPage)
{
    QTemporaryDir dir;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"), 30);
    host.addField(QStringLiteral("Size"), QStringLiteral("Größe"), 20);
    host.addRows(3);
    TTavPrintTool tool;
    tool.PaperSize = pgsA6;
    tool.Orientation = 1;
    int w = 0, h = 0;
    // Orientation 1 turns A6, 105 x 148 mm, into 148 x 105.
    tool.GetPageSizeOrientation(w, h, false);
    EXPECT_EQ(QSize(w, h), QSize(148, 105));
    TExportChoices c = imageChoices(dir.filePath(QStringLiteral("a6")), ifPNG);
    c.PrintTool = &tool;
    int fitted = 0;
    // Wraps the normal ReportExport and, after it, sums the fitted widths of the run's columns
    // plus their 5 mm gaps; the previous handler is restored after the run.
    TExportReportHandler previous = SetExportReportHandler([&](TExportRun &run, TPrintExportFmt k, QString &f) {
        const bool done = ReportExport(run, k, f);
        fitted = 5 * (run.Work().Count() - 1);
        for (int i = 0; i < run.Work().Count(); ++i)
            fitted += run.Work()[i]->CalcedWidthInMM;
        return done;
    });
    EXPECT_TRUE(host.run(c));
    SetExportReportHandler(previous);
    // The columns and the gap fill 128 mm of the 148 mm page width.
    EXPECT_EQ(fitted, 128);
    // 148 x 105 mm at 96 dpi gives 559 x 397 pixels.
    EXPECT_EQ(pictureSize(dir.filePath(QStringLiteral("a6.png"))), QSize(559, 397));
}

// ---------------------------------------------------------------- printers

namespace {

// A minimal PPD head, and a queue with only this head has no bins and no duplex.
const char *kPpdHead = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: German
*LanguageEncoding: ISOLatin1
*PCFileName: "TEST.PPD"
*Manufacturer: "Test"
*Product: "(Test)"
*ModelName: "Testdrucker"
*ShortNickName: "Testdrucker"
*NickName: "Testdrucker"
*PSVersion: "(3010.000) 0"
)ppd";

// Two bins and three duplex choices; the default bin Tray9 is not among the bins, so the tool has
// to fall back.
const char *kPpdBins = R"ppd(*OpenUI *InputSlot/Papierzufuhr: PickOne
*OrderDependency: 10 AnySetup *InputSlot
*DefaultInputSlot: Tray9
*InputSlot Tray1/Fach 1: "<</MediaPosition 1>>setpagedevice"
*InputSlot Auto/Automatisch: "<</MediaPosition 0>>setpagedevice"
*CloseUI: *InputSlot
*OpenUI *Duplex/Beidseitig: PickOne
*DefaultDuplex: None
*Duplex None/Aus: ""
*Duplex DuplexNoTumble/Lange Kante: ""
*Duplex DuplexTumble/Kurze Kante: ""
*CloseUI: *Duplex
)ppd";

// Writes text to a file in dir and returns its path; the path is returned even when the file could
// not be opened.
QString writePpd(const QString &dir, const QString &name, const QByteArray &text)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// A print that failed before the printer got anything: false, no job, one
// message that names the printer.
void ExpectNoJob(bool Done, const TRecordingPrinters &Printers, const QStringList &Messages)
{
    EXPECT_FALSE(Done);
    EXPECT_TRUE(Printers.Jobs.empty());
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("\"buero\""))) << Messages[0].toStdString();
}

}  // namespace

TEST(Printing, NoQueueNoPrint)
{
    TPrintersScope printers;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addRows(2);
    TExportChoices c = fileChoices(efPrint, QString());
    // With no queue in the scope, the run fails with one message and sends nothing.
    EXPECT_FALSE(host.run(c));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Es ist kein Drucker vorhanden.")});
    EXPECT_TRUE(printers.Printers->Jobs.empty());
}

TEST(Printing, RefusedJobIsNoSuccess)
{
    TPrintersScope printers;
    printers.Printers->Queues = {{QStringLiteral("buero"), QString()}};
    // The recording backend refuses the job with this text, and the shown message must end with
    // it.
    printers.Printers->Refusal = QStringLiteral("Drucker angehalten");
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addRows(2);
    EXPECT_FALSE(host.run(fileChoices(efPrint, QString())));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains(QStringLiteral("\"buero\"")));
    EXPECT_TRUE(host.messages[0].endsWith(QStringLiteral("Drucker angehalten")));
}

// The pages go to the printer as a file; where it cannot be written, nothing
// is handed over and the print fails with a message.
TEST(Printing, UnwrittenPageFileIsNoJob)
{
    QTemporaryDir dir;
    TPrintersScope printers;
    printers.Printers->Queues = {{QStringLiteral("buero"), QString()}};
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addRows(2);
    // A file where the temporary folder should be: no folder can be made in it.
    const QString blocked = writeFile(dir, QStringLiteral("kein-ordner"), "x");
    ASSERT_FALSE(blocked.isEmpty());
    bool done = true;
    {
        // The inner block ends noTemp right after the run, so the checks below run without the
        // changed TMPDIR.
        EnvScope noTemp({{"TMPDIR", QFile::encodeName(blocked).constData()}});
        done = host.run(fileChoices(efPrint, QString()));
    }
    ExpectNoJob(done, *printers.Printers, host.messages);
}

// A page file cut short, as on a full disk: no job either.
TEST(Printing, PageFileCutShortIsNoJob)
{
    TPrintersScope printers;
    printers.Printers->Queues = {{QStringLiteral("buero"), QString()}};
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addRows(40);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // test process.
    const auto previousSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A 4096-byte file size limit cuts the page file for 40 rows short.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool done = host.run(fileChoices(efPrint, QString()));
    // The limit and the signal handling are restored before any assertion can return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousSignal);
    ExpectNoJob(done, *printers.Printers, host.messages);
}

TEST(Printing, BinsFromThePpd)
{
    QTemporaryDir dir;
    TPrintersScope printers;
    printers.Printers->Queues = {
        {QStringLiteral("buero"), writePpd(dir.path(), QStringLiteral("b.ppd"), QByteArray(kPpdHead) + kPpdBins)},
        {QStringLiteral("plain"), writePpd(dir.path(), QStringLiteral("p.ppd"), kPpdHead)},
    };
    TTavPrintTool tool;
    tool.PrinterName = QStringLiteral("buero");
    tool.LoadPrinters();
    // The InputSlot entries become bins named by their translations, and the second one, Auto, has
    // code 2.
    ASSERT_EQ(tool.Bins.size(), 2u);
    EXPECT_EQ(tool.Bins[0].Name, QStringLiteral("Fach 1"));
    EXPECT_EQ(tool.Bins[1].Code, 2);
    // No remembered bin, a default that is not among them: the automatic one.
    EXPECT_EQ(tool.BinIndex, 1);
    EXPECT_EQ(tool.GetOutputBin(), 2);
    // The Duplex group makes duplex available.
    EXPECT_TRUE(tool.DuplexEnabled);
    EXPECT_EQ(tool.DuplexEntries, (QStringList{"Aus", "Vertikal", "Horizontal"}));
    // A remembered bin wins.
    tool.OutputBinChanged(0);
    tool.LoadPrinters();
    EXPECT_EQ(tool.BinIndex, 0);

    // Switching to the second queue, whose PPD has only the head, clears the bins and disables
    // them.
    tool.PrinterChanged(1);
    EXPECT_EQ(tool.PrinterName, QStringLiteral("plain"));
    EXPECT_TRUE(tool.Bins.empty());
    EXPECT_FALSE(tool.BinsEnabled);
    EXPECT_EQ(tool.GetOutputBin(), -1);
    EXPECT_EQ(tool.DuplexEntries, QStringList{QStringLiteral("Nicht unterstützt")});
}

TEST(Printing, PagesWithNumbersCaptionsOnceAndTheChosenBin)
{
    QTemporaryDir dir;
    TPrintersScope printers;
    printers.Printers->Queues = {
        {QStringLiteral("buero"), writePpd(dir.path(), QStringLiteral("b.ppd"), QByteArray(kPpdHead) + kPpdBins)}};
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addField(QStringLiteral("Size"), QStringLiteral("Größe"));
    host.addRows(120);
    TTavPrintTool tool;
    tool.LoadPrinters();
    // Duplex choice 1 becomes long-edge two-sided printing in the job.
    tool.DuplexChanged(1);
    // <seite> is replaced by each page's number.
    tool.PageHead.Caption = QStringLiteral("Seite <seite>");
    TExportChoices c = fileChoices(efPrint, QString());
    c.PrintTool = &tool;
    c.Copies = 2;
    ASSERT_TRUE(host.run(c)) << host.messages.join(u'\n').toStdString();
    ASSERT_EQ(printers.Printers->Jobs.size(), 1u);
    const TPrintJob &job = printers.Printers->Jobs[0].Job;
    EXPECT_EQ(job.Printer, QStringLiteral("buero"));
    EXPECT_EQ(job.Copies, 2);
    EXPECT_EQ(job.Sides, QStringLiteral("two-sided-long-edge"));
    EXPECT_EQ(job.BinOption, QStringLiteral("InputSlot"));
    // No bin was chosen, so the job carries the fallback Auto under the InputSlot option.
    EXPECT_EQ(job.BinKeyword, QStringLiteral("Auto"));
    EXPECT_EQ(job.Media, QStringLiteral("A4"));
    const QStringList pages = pdfText(printers.Printers->Jobs[0].Pdf, dir.path()).split(u'\f', Qt::SkipEmptyParts);
    // 120 rows take three pages, and the column captions appear on the first page only.
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Seite %1").arg(i + 1))) << i;
        EXPECT_EQ(pages[i].contains(QStringLiteral("Dateiname")), i == 0) << i;
    }
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Datei 120")));
    EXPECT_EQ(host.pulled, 240);
}

TEST(Printing, PreviewThenPrintUsesThePagesPreparedOnce)
{
    QTemporaryDir dir;
    TPrintersScope printers;
    printers.Printers->Queues = {{QStringLiteral("buero"), QString()}};
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addRows(60);
    host.footer = QStringLiteral("60 Dateien");
    TTavPrintTool tool;
    tool.LoadPrinters();
    int previews = 0;
    // The handler stands in for the preview window and prints the prepared pages twice, which must
    // give two identical jobs.
    TReportPreviewHandler previous = SetReportPreviewHandler([&](TTavPrintTool &t, TReport &r) {
        ++previews;
        // The preview shows the pages, then its print button prints them twice.
        EXPECT_GT(r.PageCount(), 1);
        EXPECT_TRUE(t.PrintPages(r));
        EXPECT_TRUE(t.PrintPages(r));
    });
    TExportChoices c = fileChoices(efPrint, QString());
    c.PrintTool = &tool;
    c.Preview = true;
    EXPECT_FALSE(host.run(c));  // a preview is no output of its own
    SetReportPreviewHandler(previous);
    EXPECT_EQ(previews, 1);
    // Each of the 60 rows is pulled once, so printing from the preview reuses the prepared pages
    // and does not run the data again.
    EXPECT_EQ(host.pulled, 60);
    ASSERT_EQ(printers.Printers->Jobs.size(), 2u);
    const QString first = pdfText(printers.Printers->Jobs[0].Pdf, dir.path());
    EXPECT_EQ(pdfText(printers.Printers->Jobs[1].Pdf, dir.path()), first);
    EXPECT_TRUE(first.contains(QStringLiteral("Datei 60")));
    EXPECT_TRUE(first.contains(QStringLiteral("60 Dateien")));
    // With no duplex or bin chosen, the job is one-sided and has no bin option.
    EXPECT_EQ(printers.Printers->Jobs[0].Job.Sides, QStringLiteral("one-sided"));
    EXPECT_TRUE(printers.Printers->Jobs[0].Job.BinOption.isEmpty());
}

// ---------------------------------------------------------------- report form

TEST(ReportForm, GroupRowsCollectionsAndLineSpacing)
{
    TReportHost host;
    host.assi.ConfigFields = true;
    host.assi.ColorizeGroupHeader = true;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"), 60);
    for (int i = 0; i < 4; ++i)
        host.addField(QStringLiteral("F%1").arg(i), QStringLiteral("Feld %1").arg(i), 60);
    // A record with no values but with group values makes a group row, and the next record is a
    // plain one.
    host.records.push_back({{}, {QStringLiteral("/daten"), QStringLiteral("2 Dateien")}});
    host.records.push_back({{QStringLiteral("a.txt"), "1", "2", "3", "4"}, {}});
    TExportChoices c = fileChoices(efPrint, QString());
    // All five fields are chosen for the list.
    for (int i = 0; i < host.assi.Fields().Count(); ++i)
        c.ListFields.push_back(host.assi.Fields()[i]);
    c.LineSpacing = 4;
    c.RecordLines = false;
    c.GroupHeaderColor = 0x00FF00;
    TTavPrintTool tool;
    // Both side margins are set to 10 through member function pointers, so the five 60 mm columns
    // fold as in the column fit test and leave two fields.
    for (auto set : {&TTavPrintTool::SetMarginLeft, &TTavPrintTool::SetMarginRight})
        (tool.*set)(10);
    c.PrintTool = &tool;
    std::vector<TPageDisplayList> pages;
    // Builds the report form itself instead of exporting and keeps its prepared pages for
    // inspection.
    TExportReportHandler previous = SetExportReportHandler([&](TExportRun &run, TPrintExportFmt, QString &) {
        TqrExport report;
        report.Setup(run, tool);
        report.Prepare();
        pages = report.Pages();
        // With no line between records the labels sit half the spacing below the band's top.
        EXPECT_EQ(report.RowSpace, MMToPagePixels(0.2));
        EXPECT_TRUE(report.TitleBand.FrameBottom);
        EXPECT_FALSE(report.DetailBand.FrameTop);
        // The two fields are Name plus one collection column holding the four other fields.
        EXPECT_EQ(report.Fields().Count(), 2);
        return true;
    });
    host.run(c);
    SetExportReportHandler(previous);
    ASSERT_EQ(pages.size(), 1u);
    QStringList texts;
    bool green = false;
    // Page items are a variant: text items give the texts, and fill rectangles show whether the
    // green group colour was painted.
    for (const TDlItem &i : pages[0].Items) {
        if (auto *t = std::get_if<TDlText>(&i))
            texts << QString::fromStdU16String(t->Text);
        if (auto *r = std::get_if<TDlFillRect>(&i))
            green = green || r->Color == 0x00FF00;
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(texts.contains(QStringLiteral("/daten, 2 Dateien"))) << texts.join(u'|').toStdString();
    // The collection column: one line a folded field, the rightmost first.
    const qsizetype at = texts.indexOf(QStringLiteral("Feld 3: 4"));
    ASSERT_GE(at, 0) << texts.join(u'|').toStdString();
    // Each folded field is one line of "caption: value", with the rightmost field first.
    EXPECT_EQ(texts.mid(at, 4), (QStringList{"Feld 3: 4", "Feld 2: 3", "Feld 1: 2", "Feld 0: 1"}));
}

TEST(RtfUtil, PicturePiece)
{
    // With the flag set, the picture is placed absolutely at the given position as an overlay and
    // scaled to 99 percent; the bytes are written as uppercase hex.
    const QString r = JPGToRTF(QByteArray("\x01\xAB", 2), QSize(3, 4), 0, 0, true, 99, 0, 0);
    EXPECT_EQ(r, QStringLiteral("{\r\n\\pard\\pvmrg\\phmrg\\posx0\\posy0\\overlay\r\n{\\pict\\picscalex99\\picscaley99"
                                "\\jpegblip\r\n01AB}\r\n\\par\r\n}\r\n"));
    // With the flag clear, no position or scale is written, the pixel size goes into \picw and
    // \pich, and 5, 6, 100, 10 and 10 do not appear.
    EXPECT_EQ(JPGToRTF(QByteArray("\xFF", 1), QSize(3, 4), 5, 6, false, 100, 10, 10),
              QStringLiteral("{\r\n{\\pict\\jpegblip\\picw3\\pich4\r\nFF}\r\n\\par\r\n}\r\n"));
}

// ---------------------------------------------------------------- PDF steps

TEST(PdfOutput, FileNameInUseAndErrorSteps)
{
    QTemporaryDir dir;
    TReport report;
    TTavPrintTool tool;
    tool.Report = &report;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    // Supplies the file name in place of a dialog and checks that a PDF is asked for.
    tool.OnGetFileName = [&](TTavPrintTool *, QString &name, TImageFormat &, TPrintExportFmt kind) {
        EXPECT_EQ(kind, pefPDF);
        name = pdf;
    };
    QStringList messages;
    // Collects every message that would be shown and answers OK.
    TMessageDlgHandlerScope scope([&](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
        messages << msg;
        return int(mrOk);
    });
    QString written;
    int converted = 0;
    // Stands in for the converter: it must receive a prepared report and the chosen name, and it
    // writes a minimal PDF header to show that it ran.
    TReportPdfHandler previous = SetReportPdfHandler([&](TTavPrintTool &, TReport &r, const QString &file) {
        ++converted;
        EXPECT_TRUE(r.Prepared());
        EXPECT_EQ(file, pdf);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    });
    // written receives the name of the file produced.
    EXPECT_TRUE(tool.Execute(pefPDF, nullptr, written));
    EXPECT_EQ(written, pdf);
    EXPECT_EQ(converted, 1);
    EXPECT_TRUE(messages.isEmpty());

    // Open in another program: refused with its own message.
    const int fd = ::open(pdf.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // An exclusive flock on the existing file makes Execute refuse with the "opened by another
    // program" message, and the descriptor is closed after the attempt.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(tool.Execute(pefPDF, nullptr, written));
    ::close(fd);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Die PDF-Datei \"%1\" konnte nicht erstellt werden, da sie durch ein "
                                          "anderes Programm geöffnet ist.")
                               .arg(pdf));

    // A failing conversion is shown and is no success.
    messages.clear();
    // The converter throws, and the exception's text is shown after the fixed prefix.
    SetReportPdfHandler([](TTavPrintTool &, TReport &, const QString &) {
        throw Exception(QStringLiteral("Datenträger voll"));
    });
    EXPECT_FALSE(tool.Execute(pefPDF, nullptr, written));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Fehler beim Erstellen der PDF-Datei: Datenträger voll")});
    // The usual converter is put back for later tests.
    SetReportPdfHandler(previous);
}

TEST(PdfOutput, WithoutAConverterTheRunFails)
{
    QTemporaryDir dir;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addRows(2);
    // With no converter installed the run fails with its own message, and the previous converter
    // is restored before the check.
    TReportPdfHandler previous = SetReportPdfHandler(nullptr);
    EXPECT_FALSE(host.run(fileChoices(efPDF, dir.filePath(QStringLiteral("liste")))));
    SetReportPdfHandler(previous);
    EXPECT_EQ(host.messages,
              QStringList{QStringLiteral("Fehler beim Erstellen der PDF-Datei: Kein PDF-Wandler vorhanden.")});
}
