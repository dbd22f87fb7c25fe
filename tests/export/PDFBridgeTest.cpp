#include "ReportHost.h"

#include "export/TavQRtoPDF.h"
#include "pdf/PDFDocument.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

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
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("<missing>");
}

}  // namespace

TEST(PdfBridge, ThreePageListingReadByRealReaders)
{
    QTemporaryDir dir;
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    host.addField(QStringLiteral("Size"), QStringLiteral("Größe"));
    host.addRows(120);
    TTavPrintTool tool;
    tool.OnNeedPDFInfo = [](QObject *, TPDFDocument &doc) {
        doc.DocumentInfo().Author = u"Müller";
        doc.DocumentInfo().Title = u"Liste €";
        doc.BeginDoc();
    };
    TExportChoices c = fileChoices(efPDF, dir.filePath(QStringLiteral("liste")));
    c.PrintTool = &tool;
    ASSERT_TRUE(host.run(c)) << host.messages.join(u'\n').toStdString();
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    EXPECT_EQ(host.outputFile, pdf);

    int rc = -1;
    const QString check = toolText(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &rc);
    EXPECT_EQ(rc, 0) << check.toStdString();

    const QString info = toolText(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_EQ(infoValue(info, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_EQ(infoValue(info, QStringLiteral("Author")), QStringLiteral("Müller"));
    EXPECT_EQ(infoValue(info, QStringLiteral("Title")), QStringLiteral("Liste €"));
    const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(infoValue(info, QStringLiteral("Page size")));
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 595.5, 1.0);
    EXPECT_NEAR(m.captured(2).toDouble(), 842.25, 1.0);

    // Rendered at the report's resolution the page is as large as the report page.
    ASSERT_EQ(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                   pdf, dir.filePath(QStringLiteral("seite"))}),
              0);
    const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), 3);
    for (const QString &png : pngs)
        EXPECT_EQ(pictureSize(dir.filePath(png)), QSize(794, 1123)) << png.toStdString();

    const QStringList pages = pdfText(readAll(pdf), dir.path()).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    const QString all = pages.join(u'\n');
    for (const QString &caption : {QStringLiteral("Dateiname"), QStringLiteral("Größe")})
        EXPECT_TRUE(all.contains(caption)) << caption.toStdString();
    for (int i = 1; i <= 120; ++i) {
        EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Datei %1\\b").arg(i)))) << i;
        EXPECT_TRUE(all.contains(QString::number(i * 1000))) << i;
    }
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Datei 120")));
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
        doc.SetFileName("anders.pdf");
    };
    EXPECT_FALSE(host.run(c));
    EXPECT_EQ(host.messages,
              QStringList{QStringLiteral("Fehler beim Erstellen der PDF-Datei: Generation PDF file in progress")});
    EXPECT_FALSE(QFile::exists(pdf));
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
    report.OnNeedData = [&](bool &more) { more = rows++ < 1; };
    TTavQRtoPDF bridge;
    bridge.FileName = dir.filePath(QStringLiteral("karte.pdf"));
    ASSERT_TRUE(bridge.Convert(report));
    const QString info = toolText(QStringLiteral("pdfinfo"), {bridge.FileName});
    EXPECT_EQ(infoValue(info, QStringLiteral("Pages")), QStringLiteral("1"));
    const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(infoValue(info, QStringLiteral("Page size")));
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // 148 x 105 mm at 96 dpi: 559 x 397 pixels, 419.25 x 297.75 points.
    EXPECT_NEAR(m.captured(1).toDouble(), 419.25, 1.0);
    EXPECT_NEAR(m.captured(2).toDouble(), 297.75, 1.0);
    EXPECT_TRUE(pdfText(readAll(bridge.FileName), dir.path()).contains(QStringLiteral("Postkarte")));
}
