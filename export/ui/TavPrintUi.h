// The windows of the printing tool: the report preview and the printer's
// own settings.
#pragma once

class QDialog;
class QWidget;
class TReport;
class TTavPrintTool;

// The preview window of a prepared report: maximised, the page fitted into
// the window; its print button prints through the tool.
QDialog *QRPreviewCreate(TTavPrintTool &Tool, TReport &Report, QWidget *Parent = nullptr);
// Shows the preview modally and releases it.
void ShowReportPreview(TTavPrintTool &Tool, TReport &Report);
// The print dialog of the current printer; its duplex choice comes back to the tool.
void ShowPrinterSettingsDlg(TTavPrintTool &Tool, QWidget *Parent);
