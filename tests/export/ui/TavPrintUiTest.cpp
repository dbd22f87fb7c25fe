/*
 * Tests the report preview and the export assistant's print settings against fake printer queues.
 * The first test opens the modal preview through the installed handler, and a zero-delay timer
 * clicks Print and then Close. It then checks that the fake queue received exactly one PDF holding
 * the last row and a second-page footer. The second test uses a PPD with two input slots to check
 * that the assistant fills and stores bin choices per printer, and that a new form restores them
 * from the same ini file.
 */
#include "export/ui/TavPrintUi.h"
#include "export/ui/uExportAssiForm.h"

#include "export/ReportHost.h"
#include "foundation/TavIni.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Offers two bins under InputSlot, with Upper as the default, so a queue pointing at this file
// reports bins while a queue without a PPD does not.
const char *kPpd = R"ppd(*PPD-Adobe: "4.3"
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
*OpenUI *InputSlot/Papierzufuhr: PickOne
*OrderDependency: 10 AnySetup *InputSlot
*DefaultInputSlot: Upper
*InputSlot Upper/Oberes Fach: ""
*InputSlot Lower/Unteres Fach: ""
*CloseUI: *InputSlot
)ppd";

}  // namespace

TEST(ReportPreview, PrintButtonPrintsThePreviewedPages)
{
    QTemporaryDir dir;
    TPrintersScope printers;
    printers.Printers->Queues = {{QStringLiteral("buero"), QString()}};
    TReportHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
    // Eighty rows push the report past one page, which the check for "Seite 2" relies on.
    host.addRows(80);
    TTavPrintTool tool;
    tool.LoadPrinters();
    // The footer must expand <seite> to the page number.
    tool.PageFoot.Caption = QStringLiteral("Seite <seite>");
    // The previous handler is put back after the run so later tests are not affected by this one.
    TReportPreviewHandler previous = SetReportPreviewHandler(&ShowReportPreview);
    bool shown = false;
    // A zero-delay timer fires only once host.run has entered the preview's modal loop; Print is
    // clicked before Close so the job uses the previewed pages.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A failed ASSERT here leaves only the lambda, so the test goes on and later reports shown
        // as false.
        ASSERT_TRUE(preview);
        shown = preview->objectName() == QStringLiteral("QRPreview");
        preview->findChild<QPushButton *>(QStringLiteral("btnPrint"))->click();
        preview->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    });
    TExportChoices c = fileChoices(efPrint, QString());
    c.PrintTool = &tool;
    c.Preview = true;
    host.run(c);
    SetReportPreviewHandler(previous);
    EXPECT_TRUE(shown);
    EXPECT_EQ(host.pulled, 80);
    ASSERT_EQ(printers.Printers->Jobs.size(), 1u);
    const QString text = pdfText(printers.Printers->Jobs[0].Pdf, dir.path());
    EXPECT_TRUE(text.contains(QStringLiteral("Datei 80")));
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 2")));
}

TEST(ReportPreview, DialogShowsPrintersBinsAndDuplex)
{
    QTemporaryDir dir;
    TPrintersScope printers;
    const QString ppd = dir.filePath(QStringLiteral("t.ppd"));
    {
        QFile f(ppd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kPpd);
    }
    // The queue without a PPD comes first, so the form starts on a printer without bins.
    printers.Printers->Queues = {{QStringLiteral("ohnefach"), QString()}, {QStringLiteral("zweifach"), ppd}};
    TReportHost host;
    host.assi.IniFileName = dir.filePath(QStringLiteral("export.ini"));
    TExportAssiForm form;
    form.ExportAssi = &host.assi;
    form.show();
    EXPECT_EQ(form.cbPrinter->count(), 2);
    EXPECT_EQ(form.cbOutputBin->currentText(), QStringLiteral("Nicht unterstützt"));
    EXPECT_FALSE(form.cbOutputBin->isEnabled());
    EXPECT_EQ(form.cbDuplex->currentText(), QStringLiteral("Nicht unterstützt"));
    // Switching the printer updates PrintTool and reloads the bins from the PPD.
    form.cbPrinter->setCurrentIndex(1);
    EXPECT_EQ(form.PrintTool->PrinterName, QStringLiteral("zweifach"));
    ASSERT_EQ(form.cbOutputBin->count(), 2);
    // The printer's default bin.
    EXPECT_EQ(form.cbOutputBin->currentText(), QStringLiteral("Oberes Fach"));
    form.cbOutputBin->setCurrentIndex(1);
    // The choices are saved even though the dialog is rejected, as the reads below show.
    form.reject();

    // The printer and its bin are remembered ("PrintOutputBin" without a separator).
    TTavIni ini(host.assi.IniFileName);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Print"), QStringLiteral("Printer"), QString()), QStringLiteral("zweifach"));
    // The second bin, at index 1, is stored as 2 under a key named after the printer.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PrintOutputBin"), QStringLiteral("zweifach"), 0), 2);
    // A fresh form on the same ini must select the saved printer and bin again.
    TExportAssiForm again;
    again.ExportAssi = &host.assi;
    again.show();
    EXPECT_EQ(again.cbPrinter->currentText(), QStringLiteral("zweifach"));
    EXPECT_EQ(again.cbOutputBin->currentText(), QStringLiteral("Unteres Fach"));
    again.reject();
}
