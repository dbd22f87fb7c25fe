// The printing tool: binds the report to the page and printer settings of
// the export dialog and produces its output: printer (with or without
// preview), PDF, page pictures, the clipboard or RTF of page pictures. The
// dialog's controls set the tool's values; the tool holds no widget.
#pragma once

#include "TavPrint.h"
#include "TavQRtoPDF.h"

#include "platform/rtl/Classes.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class TCustomIniFile;
class TReport;
class TReportBand;
class TReportLabel;

// The page header or footer of the printed pages.
struct TPrintHeadFoot {
    QString Caption;
    TAlignment Alignment = taLeftJustify;
    QFont Font;
    TColor FontColor = 0;
    THeadFootBorder Border = hfbNone;

    TPrintHeadFoot();
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section);
    void SaveToIni(TCustomIniFile &Ini, const QString &Section) const;
};

class TTavPrintTool;

using TPrintToolGetFileNameEvent =
    std::function<void(TTavPrintTool *Sender, QString &FileName, TImageFormat &ImageFormat, TPrintExportFmt Kind)>;
using TPrintToolNotifyEvent = std::function<void(TTavPrintTool *Sender)>;
// Shows the prepared report in a preview window whose print button prints
// through the tool (installed by the export dialog).
using TReportPreviewHandler = std::function<void(TTavPrintTool &Tool, TReport &Report)>;
// Converts the prepared report into a PDF file; raises on failure (EAbort
// when the user was already told). By default the report-to-PDF bridge.
using TReportPdfHandler = std::function<void(TTavPrintTool &Tool, TReport &Report, const QString &FileName)>;

TReportPreviewHandler SetReportPreviewHandler(TReportPreviewHandler Handler);
TReportPdfHandler SetReportPdfHandler(TReportPdfHandler Handler);

class TTavPrintTool : public QObject {
    Q_OBJECT
public:
    explicit TTavPrintTool(QObject *Parent = nullptr);
    ~TTavPrintTool() override;

    // Section "Print": header and footer, printer, colour answers, bins, duplex, frame, font.
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section);
    void SaveToIni(TCustomIniFile &Ini, const QString &Section) const;
    // Section "ExportPage": paper, orientation, custom size.
    void LoadPageFromIni(TCustomIniFile &Ini, const QString &Section);
    void SavePageToIni(TCustomIniFile &Ini, const QString &Section) const;

    // ---- page
    TTavPaperSize PaperSize = pgsA4;
    // The orientation entry: 0 portrait, 1 landscape.
    int Orientation = 0;
    // Custom size in millimetres (portrait).
    int PageWidth = 210;
    int PageHeight = 297;
    int GetOrientation() const { return Orientation; }
    bool Landscape() const { return Orientation == 1; }
    // The portrait size of the paper in millimetres.
    void GetPageSize(int &W, int &H) const;
    // The page as printed: exchanged in landscape for every paper; with
    // MinusMargin the width and height between the margins.
    void GetPageSizeOrientation(int &W, int &H, bool MinusMargin) const;

    int MarginLeft() const { return m_marginLeft; }
    int MarginTop() const { return m_marginTop; }
    int MarginRight() const { return m_marginRight; }
    int MarginBottom() const { return m_marginBottom; }
    void SetMarginLeft(int Value);
    void SetMarginTop(int Value);
    void SetMarginRight(int Value);
    void SetMarginBottom(int Value);

    TPrintHeadFoot PageHead;
    TPrintHeadFoot PageFoot;
    const QString VarPageNr = QStringLiteral("<seite>");
    void SetupPageHeader(TReportBand &Band, TReportLabel &Label) const;
    void SetupPageFooter(TReportBand &Band, TReportLabel &Label) const;

    // ---- printer
    QString PrinterName;
    // The printers of the system; filled by LoadPrinters.
    QStringList Printers;
    // Bins of the current printer; BinIndex the chosen entry (-1: none).
    std::vector<TPrinterBin> Bins;
    int BinIndex = -1;
    bool BinsEnabled = false;
    // "Aus", "Vertikal", "Horizontal" when the printer prints both sides.
    QStringList DuplexEntries;
    int DuplexIndex = 0;
    bool DuplexEnabled = false;
    // The colour check box: checked, unchecked or undecided.
    Qt::CheckState ColorPrinterState = Qt::PartiallyChecked;
    std::map<QString, bool> ColorPrinters;
    std::map<QString, int> SavedBin;
    std::map<QString, int> SavedDuplex;
    // Change handlers do nothing while false.
    bool AllowChangeEvent = true;

    // Reads the printers; the remembered printer (or the first) becomes current.
    void LoadPrinters();
    void PrinterChanged(int Index);
    void OutputBinChanged(int Index);
    void DuplexChanged(int Index);
    void IsColorPrinterChanged(Qt::CheckState State);
    void PaperSizeChanged(TTavPaperSize Value);
    void OrientationChanged(int Value);
    // The chosen bin's code (-1 without printers or bins).
    int GetOutputBin() const;
    bool GetColorPrinter() const { return ColorPrinterState == Qt::Checked; }

    // ---- output
    TReport *Report = nullptr;
    int PixelFormat = 24;
    int Copies = 1;
    bool CopiesManual = false;
    bool Preview = false;
    bool NeedColorPrinter = false;
    bool ImageOverwritePrompt = true;
    bool CropImages = false;
    bool PrintFrame = false;
    QFont Font;
    TGetImageFileNameEvent OnGetImageFileName;
    TPrintToolGetFileNameEvent OnGetFileName;
    TPrintToolNotifyEvent OnOrientationChanged;
    TPrintToolNotifyEvent OnPaperSizeChanged;
    TPrintToolNotifyEvent OnIsColorPrinterChanged;
    TPrintToolNotifyEvent OnMarginsChanged;
    // Forwarded from the PDF converter: sets up and begins the document.
    TNeedPDFInfoEvent OnNeedPDFInfo;

    // Produces the output; FileName receives the written file. CloseForm
    // closes the dialog when output begins.
    bool Execute(TPrintExportFmt ExportFmt, const std::function<void()> &CloseForm, QString &FileName);
    // Prints the report's pages (prepared once) on the current printer with
    // the tool's copies, bin and duplex; false with a message on failure.
    bool PrintPages(TReport &Report);

private:
    void SetupPageHeaderFooter(TReportBand &Band, TReportLabel &Label, const TPrintHeadFoot &HeadFoot) const;
    void ChooseBin();
    void SetMargin(int &Field, int Value);

    int m_marginLeft = 0;
    int m_marginTop = 0;
    int m_marginRight = 0;
    int m_marginBottom = 0;
};
