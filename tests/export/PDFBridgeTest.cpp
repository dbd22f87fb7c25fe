/*
 * Tests how report pages become PDF files, both through a TReportHost run and through TTavQRtoPDF
 * on a bare TReport. In the host run, the print tool's OnNeedPDFInfo handler sets up the
 * TPDFDocument. Results are checked with qpdf, pdfinfo and extracted text rather than bytes: the
 * page count, each page's size and the captions on the first and last page. The tests also check
 * that a refused or failed document leaves no file and at most one message.
 */
#include "ReportHost.h"

#include "export/TavQRtoPDF.h"
#include "pdf/PDFDocument.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs an outside program and returns its standard output as text; the exit code is passed back
// only when a pointer is given.
QString toolText(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QByteArray out;
    const int rc = runTool(program, args, &out);
    if (exitCode)
        *exitCode = rc;
    return QString::fromUtf8(out);
}

// "Key: value" of pdfinfo's output.
QString infoValue(const QString &info, const QString &key)
{
    // The key is escaped and anchored at a line start, so it cannot match inside another key; a
    // missing key yields "<missing>", which equals no expected value.
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("<missing>");
}

}  // namespace

TEST(PdfBridge, EachPdfPageTakesTheSizeOfItsReportPage)
{
    QTemporaryDir dir;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addField(QStringLiteral("Size"), QStringLiteral("Größe"));
    host.addRows(80);
    TTavPrintTool tool;
    tool.Orientation = 1;
    // The settings begin the document on a portrait page; the report's landscape pages win.
    tool.OnNeedPDFInfo = [](QObject *, TPDFDocument &doc) {
        doc.BeginDoc();
        doc.CurrentPage()->SetSize(psA4);
        doc.CurrentPage()->SetOrientation(poPagePortrait);
    };
    TExportChoices c = fileChoices(efPDF, dir.filePath(QStringLiteral("quer")));
    c.PrintTool = &tool;
    ASSERT_TRUE(host.run(c)) << host.messages.join(u'\n').toStdString();
    const QString pdf = dir.filePath(QStringLiteral("quer.pdf"));
    EXPECT_EQ(host.outputFile, pdf);

    int rc = -1;
    const QString check = toolText(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &rc);
    EXPECT_EQ(rc, 0) << check.toStdString();
    // pdfinfo prints per-page size lines only for the range -f 1 -l 9, so the count check below
    // holds for up to nine pages.
    const QString info = toolText(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("9"), pdf});
    const int pages = infoValue(info, QStringLiteral("Pages")).toInt();
    ASSERT_GE(pages, 2) << info.toStdString();
    const QRegularExpression size(QStringLiteral("^Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"),
                                  QRegularExpression::MultilineOption);
    int sized = 0;
    for (auto it = size.globalMatch(info); it.hasNext(); ++sized) {
        const auto m = it.next();
        // A4 landscape at 96 dpi is 1123 x 794 pixels (297 mm and 210 mm), which at 0.75 points
        // per pixel gives 842.25 x 595.5 points.
        EXPECT_NEAR(m.captured(1).toDouble(), 842.25, 1.0);
        EXPECT_NEAR(m.captured(2).toDouble(), 595.5, 1.0);
    }
    EXPECT_EQ(sized, pages);
    // pdfText separates pages by form feeds, so the number of pieces must equal the page count.
    const QStringList texts = pdfText(readAll(pdf), dir.path()).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(texts.size(), pages);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Dateiname")));
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Datei 80")));
}

TEST(PdfBridge, RefusedOrFailedDocumentLeavesNoFile)
{
    QTemporaryDir dir;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addRows(3);
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    TTavPrintTool tool;
    TExportChoices c = fileChoices(efPDF, pdf);
    c.PrintTool = &tool;

    // The settings refuse the document (and told the user): no second message.
    tool.OnNeedPDFInfo = [](QObject *, TPDFDocument &) {};
    EXPECT_FALSE(host.run(c));
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // Begun and then aborted by the settings: the same.
    tool.OnNeedPDFInfo = [](QObject *, TPDFDocument &doc) {
        doc.BeginDoc();
        doc.Abort();
    };
    EXPECT_FALSE(host.run(c));
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // An error of the document is shown with its text, and no file is left.
    host.messages.clear();
    tool.OnNeedPDFInfo = [](QObject *, TPDFDocument &doc) {
        doc.BeginDoc();
        // Setting a file name on a document already begun makes it fail, and its error text
        // follows the fixed prefix in the message.
        doc.SetFileName("anders.pdf");
    };
    EXPECT_FALSE(host.run(c));
    EXPECT_EQ(host.messages,
              QStringList{QStringLiteral("Fehler beim Erstellen der PDF-Datei: Generation PDF file in progress")});
    EXPECT_FALSE(QFile::exists(pdf));
    // Not even a partial file under another name remains in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(PdfBridge, WithoutASettingsHandlerEachPageTakesItsReportPageSize)
{
    QTemporaryDir dir;
    TReport report;
    report.PageWidthMM = 148;
    report.PageHeightMM = 105;
    report.DetailBand.Height = 30;
    TReportLabel &label = *report.DetailBand.AddLabel();
    label.Caption = QStringLiteral("Postkarte");
    label.Width = 200;
    label.Height = 20;
    int rows = 0;
    // Returns true on the first call and false on the second, which gives exactly one detail
    // record.
    report.OnNeedData = [&](bool &more) { more = rows++ < 1; };
    TTavQRtoPDF bridge;
    bridge.FileName = dir.filePath(QStringLiteral("karte.pdf"));
    ASSERT_TRUE(bridge.Convert(report));
    const QString info = toolText(QStringLiteral("pdfinfo"), {bridge.FileName});
    EXPECT_EQ(infoValue(info, QStringLiteral("Pages")), QStringLiteral("1"));
    const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    // pdfinfo reports the page size as "W x H pts" followed by a paper name, so only the two
    // numbers are taken.
    const auto m = size.match(infoValue(info, QStringLiteral("Page size")));
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // 148 x 105 mm at 96 dpi: 559 x 397 pixels, 419.25 x 297.75 points.
    EXPECT_NEAR(m.captured(1).toDouble(), 419.25, 1.0);
    EXPECT_NEAR(m.captured(2).toDouble(), 297.75, 1.0);
    EXPECT_TRUE(pdfText(readAll(bridge.FileName), dir.path()).contains(QStringLiteral("Postkarte")));
}
