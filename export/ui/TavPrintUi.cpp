/*
 * Shows a report in a maximised print-preview dialog whose Print button passes the report to the
 * printing tool, and edits the tool's printer through the standard print dialog, carrying the
 * duplex setting there and back. The preview paints the report's prepared pages each time the
 * preview widget asks for them.
 */
#include "TavPrintUi.h"

#include "export/TavPrintTool.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

class TReportPreview : public QDialog {
public:
    // The preview printer uses screen resolution, the full page with zero margins, and the
    // report's own page size in millimetres, so each preview page matches one report page.
    TReportPreview(TTavPrintTool &Tool, TReport &Report, QWidget *Parent)
        : QDialog(Parent), m_tool(Tool), m_report(Report), m_printer(QPrinter::ScreenResolution)
    {
        setObjectName(QStringLiteral("QRPreview"));
        setWindowTitle(Report.ReportTitle.isEmpty() ? QStringLiteral("Vorschau") : Report.ReportTitle);
        m_printer.setFullPage(true);
        m_printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        m_printer.setPageSize(QPageSize(QSizeF(Report.PageWidthMM, Report.PageHeightMM), QPageSize::Millimeter));
        m_preview = new QPrintPreviewWidget(&m_printer, this);
        m_preview->setObjectName(QStringLiteral("PreviewWidget"));
        m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
        connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &TReportPreview::Paint);

        auto *print = new QPushButton(QStringLiteral("&Drucken"));
        print->setObjectName(QStringLiteral("btnPrint"));
        auto *close = new QPushButton(QStringLiteral("&Schließen"));
        close->setObjectName(QStringLiteral("btnClose"));
        close->setFixedWidth(75);
        connect(print, &QPushButton::clicked, this, [this] { m_tool.PrintPages(m_report); });
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(8, 0, 0, 0);
        bar->addWidget(print);
        bar->addStretch();
        bar->addWidget(close);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(m_preview, 1);
        setWindowState(windowState() | Qt::WindowMaximized);
    }

private:
    // The preview widget calls this whenever it needs the pages. Report pages are drawn in PageDpi
    // units and scaled to the printer's resolution: a resolution twice PageDpi gives scale 2.
    void Paint(QPrinter *Printer)
    {
        // The pages prepared once: the host hands out its records only once.
        m_report.Prepare();
        QPainter painter(Printer);
        const double scale = Printer->resolution() / double(PageDpi);
        for (int i = 0; i < m_report.PageCount(); ++i) {
            // A new page starts before every page except the first.
            if (i > 0)
                Printer->newPage();
            DrawPage(painter, m_report.Page(i), scale);
        }
    }

    TTavPrintTool &m_tool;
    TReport &m_report;
    QPrinter m_printer;
    QPrintPreviewWidget *m_preview;
};

}  // namespace

// Without a parent the active window is used. The caller owns the returned dialog.
QDialog *QRPreviewCreate(TTavPrintTool &Tool, TReport &Report, QWidget *Parent)
{
    return new TReportPreview(Tool, Report, Parent ? Parent : QApplication::activeWindow());
}

// The dialog is deleted when exec returns.
void ShowReportPreview(TTavPrintTool &Tool, TReport &Report)
{
    std::unique_ptr<QDialog> preview(QRPreviewCreate(Tool, Report));
    preview->exec();
}

// Nothing happens without a printer name. The tool's DuplexIndex uses 1 for long side, 2 for short
// side and any other value for none. It is handed to the dialog and, after the dialog is accepted,
// reported back through DuplexChanged with the same numbering. When the dialog is cancelled or
// duplex is disabled, nothing is reported.
void ShowPrinterSettingsDlg(TTavPrintTool &Tool, QWidget *Parent)
{
    if (Tool.PrinterName.isEmpty())
        return;
    QPrinter printer;
    printer.setPrinterName(Tool.PrinterName);
    if (Tool.DuplexEnabled)
        printer.setDuplex(Tool.DuplexIndex == 1   ? QPrinter::DuplexLongSide
                          : Tool.DuplexIndex == 2 ? QPrinter::DuplexShortSide
                                                  : QPrinter::DuplexNone);
    QPrintDialog dialog(&printer, Parent);
    if (dialog.exec() != QDialog::Accepted || !Tool.DuplexEnabled)
        return;
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: Tool.DuplexChanged(1); break;
    case QPrinter::DuplexShortSide: Tool.DuplexChanged(2); break;
    default: Tool.DuplexChanged(0); break;
    }
}
