// The export run: what "Exportieren" in the export dialog does, without any
// widget. The dialog fills TExportChoices; the run checks the destination,
// builds the working fields, asks the host for the records through the
// component's events and writes them, or hands them to the report.
#pragma once

#include "ExportAssi.h"
#include "foundation/TavUtilImage.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TEncoding;
class TTavPrintTool;

// The dialog's choices for one run.
struct TExportChoices {
    TExpFormat Format = efTXT;
    // "Zwischenablage" chosen; otherwise "Datei".
    bool ToClipboard = false;
    // The destination box as it stands.
    QString DestFile;
    // The picture format of page images (its extension completes the destination).
    TImageFormat ImageFormat = ifBMP;
    bool OverwritePrompt = true;
    bool OpenAfterExport = true;
    bool PrintAfterExport = false;
    bool CloseAfterExport = true;

    // The component's fields in the order of the dialog's list; only the
    // selected ones are exported. Not used when the component does not let
    // the dialog configure its fields.
    std::vector<TExpField *> ListFields;
    TFieldNamesDisplayType FieldNamesDisplay = fndCaption;

    // "Zeilenabstand" in tenths of a millimetre, when the control is enabled.
    bool LineSpacingEnabled = true;
    int LineSpacing = 4;

    // CSV: the separators of the frame that matches the destination and that
    // frame's caption (for the message when both are the same).
    QChar CsvSepField = u';';
    QChar CsvSepText = u'"';
    QString CsvFrameCaption;
    bool CsvReplaceLB = true;
    QString CsvReplaceLbWith = QStringLiteral(", ");
    // UTF-8 with byte-order mark when null.
    TEncoding *CsvEncoding = nullptr;

    bool TxtBlankBetweenCols = true;

    QString HtmlHead;
    QString HtmlFoot;

    // Text font and group colours (RTF, the printed report).
    QString FontName = QStringLiteral("Arial");
    int FontSize = 11;
    bool FontBold = false;
    bool FontItalic = false;
    TColor FontColor = 0;
    TColor GroupHeaderFontColor = 0;
    TColor GroupHeaderColor = 16764057;
    // Page: portrait size in millimetres, orientation, margins in millimetres.
    int PageWidthMM = 210;
    int PageHeightMM = 297;
    bool Landscape = false;
    int MarginLeft = 10;
    int MarginRight = 10;
    int MarginTop = 10;
    int MarginBottom = 10;
    // Page header and footer texts ("Kopf-/Fußzeile"); "<seite>" stands for the page number.
    QString PageHeadText;
    QString PageFootText;
    // The printed report: a line between the records, preview, copies.
    bool RecordLines = false;
    bool Preview = false;
    int Copies = 1;
    // The dialog's printing tool with its page and printer settings; without
    // one the report is printed with the page settings above.
    TTavPrintTool *PrintTool = nullptr;

    // Captions the messages name.
    QString SaveToFileCaption = QStringLiteral("Datei");
    QString FieldsPageCaption = QStringLiteral("Felder");
};

// The page-number variable of header and footer texts.
inline constexpr char16_t VarPageNr[] = u"<seite>";

// Formats that may go to the clipboard instead of a file.
bool ClipboardAllowed(TExpFormat Format);
// Formats whose fields show widths in millimetres (and are laid out by column type).
bool ShowFieldWidthInMM(TExpFormat Format);
// The destination's extension for the format ("" for printing).
QString ExpFormatFileExt(TExpFormat Format, TImageFormat ImageFormat);

class TExportRun;

// Prints the report formats (print, page images, RTF pages, PDF); FileName
// receives the written file. True when the output was completed.
using TExportReportHandler = std::function<bool(TExportRun &Run, TPrintExportFmt Kind, QString &FileName)>;
// Replaces the report path (the printed report); returns the previous
// handler. Without one the report formats end without output.
TExportReportHandler SetExportReportHandler(TExportReportHandler Handler);

// Opening and printing the written file after the export.
using TExportFileAction = std::function<void(const QString &FileName)>;
TExportFileAction SetExportOpenFileHandler(TExportFileAction Handler);
TExportFileAction SetExportPrintFileHandler(TExportFileAction Handler);

class TExportRun {
public:
    TExportRun(TExportAssi &Assi, const TExportChoices &Choices);
    ~TExportRun();
    TExportRun(const TExportRun &) = delete;
    TExportRun &operator=(const TExportRun &) = delete;

    // Runs the export once; true when the output was completed.
    bool Execute();

    // The destination is added to the dialog's history.
    std::function<void(const QString &DestFile)> OnAddDestHistory;
    // The destination box should get the focus (it was empty).
    std::function<void()> OnFocusDestFile;

    bool Done() const { return m_done; }
    bool DoIt() const { return m_doIt; }
    // The destination after the extension rule.
    const QString &DestFile() const { return m_destFile; }
    // The written file (the report path names its own).
    const QString &OutputFile() const { return m_outputFile; }
    // The dialog closes after this run.
    bool CloseDialog() const { return m_closeDialog; }

    // For the report path.
    TExportAssi &Assi() const { return m_assi; }
    const TExportChoices &Choices() const { return m_choices; }
    TExpFieldList &Work() const { return *m_work; }
    TExpFieldList &Collections() const { return *m_collections; }
    int WidthSum() const { return m_widthSum; }
    double LineSpacingMM() const { return m_lineSpacingMM; }
    bool Highlight() const { return m_highlight; }

private:
    bool CheckDestination();
    void BuildWork();
    bool CheckCsvSeparators();
    bool WriteText();

    TExportAssi &m_assi;
    TExportChoices m_choices;
    QString m_destFile;
    QString m_outputFile;
    bool m_highlight = false;
    double m_lineSpacingMM = 0;
    bool m_doIt = false;
    bool m_done = false;
    bool m_closeDialog = false;
    int m_widthSum = 0;
    std::unique_ptr<TExpFieldList> m_work;
    std::unique_ptr<TExpFieldList> m_collections;
};
