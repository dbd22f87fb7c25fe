/*
 * Carries out one export run chosen in the export dialog. Execute checks the destination and the
 * component's events and builds a working copy of the selected fields. Page formats then go to the
 * report handler; other formats are written line by line through a format writer into a file or
 * clipboard sink. Finally the file may be opened or printed, and the run decides whether the
 * dialog closes. The report, open and print steps use replaceable process-wide handlers. Work owns
 * the copied fields, while the collection list only points at collection columns inside Work.
 */
#include "ExportRun.h"

#include "ExportWriter.h"
#include "repExportAssi.h"

#include "foundation/Dialogs.h"
#include "foundation/TavUtilClipboard.h"
#include "foundation/TavUtilFileInfo.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/TavUtilShell.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <QProcess>

namespace {

TExportReportHandler &reportHandler()
{
    // Defaults to ReportExport; when the handler is replaced by an empty one, a page format ends
    // as not done.
    static TExportReportHandler h = &ReportExport;
    return h;
}

// The desktop's associated program; the shell routine reports its own failures.
TExportFileAction &openFileHandler()
{
    static TExportFileAction h = [](const QString &FileName) { RunFile(FileName); };
    return h;
}

TExportFileAction &printFileHandler()
{
    static TExportFileAction h = [](const QString &FileName) {
        // The "--" keeps a file name that starts with a dash from being read as an lp option; the
        // print job's outcome is not checked.
        QProcess::startDetached(QStringLiteral("lp"), {QStringLiteral("--"), FileName});
    };
    return h;
}

// Formats laid out as pages; they go to the report handler instead of a text writer.
bool isReportFormat(TExpFormat f) { return f == efRTFImage || f == efPDF || f == efPrint || f == efImage; }

// Every "%s" in Msg becomes Arg; no other placeholder is handled.
QString fmt(const QString &Msg, const QString &Arg) { return QString(Msg).replace(QStringLiteral("%s"), Arg); }

}  // namespace

bool ClipboardAllowed(TExpFormat f)
{
    return f == efTXT || f == efRTF || f == efHTML || f == efXML || f == efCSV || f == efImage;
}

bool ShowFieldWidthInMM(TExpFormat Format)
{
    return Format == efRTF || Format == efRTFImage || Format == efPDF || Format == efPrint || Format == efImage;
}

QString ExpFormatFileExt(TExpFormat Format, TImageFormat ImageFormat)
{
    switch (Format) {
    case efTXT: return QStringLiteral(".txt");
    case efWord: return QStringLiteral(".doc");
    case efRTF:
    case efRTFImage: return QStringLiteral(".rtf");
    case efExcel: return QStringLiteral(".xls");
    case efHTML: return QStringLiteral(".htm");
    case efXML: return QStringLiteral(".xml");
    case efCSV: return QStringLiteral(".csv");
    case efPDF: return QStringLiteral(".pdf");
    // Page images take their extension from the chosen image format; printing writes no file, so
    // it has no extension and the name stays as it is.
    case efImage: return GetImageExt(ImageFormat);
    case efPrint: break;
    }
    return QString();
}

TExportReportHandler SetExportReportHandler(TExportReportHandler Handler)
{
    // std::exchange installs the new handler and returns the previous one.
    return std::exchange(reportHandler(), std::move(Handler));
}

TExportFileAction SetExportOpenFileHandler(TExportFileAction Handler)
{
    return std::exchange(openFileHandler(), std::move(Handler));
}

TExportFileAction SetExportPrintFileHandler(TExportFileAction Handler)
{
    return std::exchange(printFileHandler(), std::move(Handler));
}

TExportRun::TExportRun(TExportAssi &Assi, const TExportChoices &Choices)
    : m_assi(Assi), m_choices(Choices), m_work(std::make_unique<TExpFieldList>(true)),
      m_collections(std::make_unique<TExpFieldList>(false))
{
    // Only these formats may go to the clipboard; the dialog offers "Datei" for the others.
    if (!ClipboardAllowed(m_choices.Format))
        m_choices.ToClipboard = false;
}

TExportRun::~TExportRun() = default;

bool TExportRun::Execute()
{
    const TExpFormat format = m_choices.Format;
    // The chosen format is written back into the component, so the host's events can read it.
    m_assi.ExpFormat = format;
    m_done = false;
    m_closeDialog = false;
    m_outputFile.clear();

    m_highlight = false;
    // The host decides once per run whether group headers are highlighted, and the flag reaches
    // the writers through the context.
    if (m_assi.OnHighlightGroupHeader)
        m_assi.OnHighlightGroupHeader(&m_assi, m_highlight);

    m_destFile = m_choices.DestFile;
    const QString ext = ExtractFileExt(m_destFile);
    // A destination without an extension, or ending in a bare dot, gets the format's extension,
    // for example .csv; a name that already has one keeps it, even when it does not fit the
    // format.
    if (ext.isEmpty() || ext == QStringLiteral(".")) {
        const QString formatExt = ExpFormatFileExt(format, m_choices.ImageFormat);
        if (!formatExt.isEmpty() && !m_destFile.isEmpty())
            m_destFile = ChangeFileExtTav(m_destFile, formatExt);
    }

    // LineSpacing counts tenths of a millimetre: 15 gives 1.5 mm, and disabled spacing is 0.
    m_lineSpacingMM = m_choices.LineSpacingEnabled ? m_choices.LineSpacing / 10.0 : 0;

    // Clipboard and print runs write no file, so the destination is checked only for file output.
    const bool toFile = !m_choices.ToClipboard && format != efPrint;
    m_doIt = toFile ? CheckDestination() : true;

    // These two events drive every record, so a run without them raises; the check comes after the
    // destination check, whose dialogs may already have appeared.
    if (!m_assi.OnHasNextRecord || !m_assi.OnGetValue)
        throw Exception(QStringLiteral("Export: OnHasNextRecord und OnGetValue müssen zugewiesen sein"));
    if (!m_doIt)
        return false;

    if (OnAddDestHistory)
        OnAddDestHistory(m_destFile);

    BuildWork();
    // An empty working list cannot be exported; the message names the dialog page where fields are
    // chosen.
    if (m_work->IsEmpty()) {
        MessageDlg(fmt(QStringLiteral("Export nicht möglich. Es sind keine Felder ausgewählt. Wählen Sie auf der "
                                      "Registerseite \"%s\" mindestens ein Feld aus."),
                       m_choices.FieldsPageCaption),
                   mtError, mbOKOnly);
        return false;
    }
    if (format == efCSV && !CheckCsvSeparators())
        return false;

    // RecNo starts again at 0, and m_doIt is reset to true so that OnFirstRecord can cancel the
    // run.
    m_assi.RecNo = 0;
    m_doIt = true;
    if (m_assi.OnFirstRecord)
        m_assi.OnFirstRecord(&m_assi, format, m_doIt);
    m_assi.SkipNotSelRecords();
    if (!m_doIt)
        return false;

    if (isReportFormat(format)) {
        QString fileName;
        if (reportHandler())
            m_done = reportHandler()(*this, ExpFormatToPrintExport(format, m_choices.ToClipboard), fileName);
        m_outputFile = fileName;
    } else {
        m_done = WriteText();
        m_outputFile = m_destFile;
    }
    // Collections is cleared before Work, whose fields it points at, so it never holds freed
    // fields.
    m_collections->Clear();
    m_work->Clear();

    // Opening and printing follow only a successful file export with a known output name.
    if (m_done && toFile && !m_outputFile.isEmpty()) {
        if (m_choices.OpenAfterExport && openFileHandler())
            openFileHandler()(m_outputFile);
        if (m_choices.PrintAfterExport && printFileHandler())
            printFileHandler()(m_outputFile);
    }
    m_closeDialog = m_done && m_choices.CloseAfterExport;
    return m_done;
}

bool TExportRun::CheckDestination()
{
    const QString &caption = m_choices.SaveToFileCaption;
    bool doIt;
    // An empty destination sends the focus back to the destination field so the user can fill it
    // in.
    if (m_destFile.isEmpty()) {
        MessageDlg(fmt(QStringLiteral("Bitte füllen Sie das Feld \"%s\" aus."), caption), mtError, mbOKOnly);
        if (OnFocusDestFile)
            OnFocusDestFile();
        return false;
    }
    if (IsFileInUse(m_destFile)) {
        MessageDlg(fmt(QStringLiteral("Die Zieldatei \"%s\" ist von einem anderen Programm geöffnet und kann daher "
                                      "nicht überschrieben werden. Beenden Sie alle Programme, die auf diese Datei "
                                      "zugreifen."),
                       m_destFile),
                   mtError, mbOKOnly);
        return false;
    }
    // Page images ask about each page file themselves.
    if (m_choices.OverwritePrompt && m_choices.Format != efImage && FileExists(m_destFile))
        doIt = MessageDlg(fmt(QStringLiteral("Die Zieldatei \"%s\" existiert bereits. Überschreiben?"), m_destFile),
                          mtWarning, mbYesNo)
               == mrYes;
    else
        doIt = true;
    // Folders are created and the name validated only after an overwrite was agreed to; false here
    // also ends the run.
    if (doIt)
        doIt = ForceDirectoriesMsgAndValidFile(m_destFile, caption, QString(), false);
    return doIt;
}

void TExportRun::BuildWork()
{
    m_work->Clear();
    m_collections->Clear();
    m_widthSum = 0;
    // Without ConfigFields every component field is copied in its own order and no widths are
    // summed, apart from the gaps added at the end.
    if (!m_assi.ConfigFields) {
        const TExpFieldList &fields = m_assi.Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            auto copy = std::make_unique<TExpField>();
            copy->Assign(*fields[i]);
            m_work->Add(std::move(copy));
        }
    } else {
        // Column types count only for formats with millimetre widths; for the others the selected
        // fields keep the dialog's order.
        const bool byColType = ShowFieldWidthInMM(m_choices.Format);
        int placedLeft = 0;
        int placedLeftAndColl = 0;
        for (TExpField *field : m_choices.ListFields) {
            if (!field || !field->Selected)
                continue;
            auto copy = std::make_unique<TExpField>();
            copy->Assign(*field);
            if (!byColType) {
                m_work->Add(std::move(copy));
                continue;
            }
            switch (copy->ColType) {
            case ctLeft:
                m_widthSum += copy->MinWidthDef();
                // Left columns go after the earlier left ones, collections after the left columns
                // and earlier collections, and right columns to the end, so the order becomes
                // left, collections, right.
                m_work->Insert(placedLeft, std::move(copy));
                ++placedLeft;
                ++placedLeftAndColl;
                break;
            case ctRight:
                m_widthSum += copy->MinWidthDef();
                m_work->Add(std::move(copy));
                break;
            case ctCollection: {
                TExpField *coll = nullptr;
                // Fields with the same ColCollectionID share one 80 mm collection column, made for
                // the first such field; only the collection's width counts towards the sum.
                const int ci = m_collections->IndexOfColCollectionID(copy->ColCollectionID);
                if (ci >= 0) {
                    coll = (*m_collections)[ci];
                } else {
                    auto made = std::make_unique<TExpField>();
                    made->ColType = ctCollection;
                    made->WidthInMM = 80;
                    made->MinWidth = 80;
                    made->Name = QStringLiteral("COLL");
                    made->ColCollectionID = copy->ColCollectionID;
                    coll = made.get();
                    m_widthSum += coll->MinWidthDef();
                    m_work->Insert(placedLeftAndColl, std::move(made));
                    m_collections->Add(coll);
                    ++placedLeftAndColl;
                }
                coll->SubFields().Add(std::move(copy));
                break;
            }
            }
        }
    }
    // Example: columns of 30, 40 and 80 mm give 150 + 10 = 160; an empty Work gives -5, but
    // Execute stops on an empty list.
    m_widthSum += 5 * (m_work->Count() - 1);
}

bool TExportRun::CheckCsvSeparators()
{
    if (m_choices.CsvSepField != m_choices.CsvSepText)
        return true;
    // Such a file could not be read back: every delimiter would also split.
    MessageDlg(fmt(QStringLiteral("Export nicht möglich. Feldtrennzeichen und Texttrennzeichen sind gleich (%s)."),
                   m_choices.CsvFrameCaption),
               mtError, mbOKOnly);
    return false;
}

bool TExportRun::WriteText()
{
    const TExpFormat format = m_choices.Format;
    std::unique_ptr<TClipLinesSink> clip;
    std::unique_ptr<TFileSink> file;
    bool done = false;
    try {
        TExportSink *sink;
        if (m_choices.ToClipboard) {
            clip = std::make_unique<TClipLinesSink>();
            sink = clip.get();
        } else {
            // Word and Excel files end the run as not done here; they never reach the clipboard,
            // because the constructor turns ToClipboard off for them.
            if (format == efExcel || format == efWord)
                return false;  // no writer for these
            TEncoding *encoding = TEncoding::UTF8();
            if (format == efRTF)
                encoding = TEncoding::ASCII();
            else if (format == efCSV && m_choices.CsvEncoding)
                encoding = m_choices.CsvEncoding;
            file = std::make_unique<TFileSink>(m_destFile, encoding);
            sink = file.get();
        }
        const TExportWriterContext context{m_assi, m_choices, *m_work, *sink, m_highlight};
        std::unique_ptr<TExportWriter> writer = CreateExportWriter(context);
        if (!writer)
            return false;

        writer->WriteHeading();
        // Only writers that report groups ask the host for group rows and write a footer.
        const bool groups = writer->HasGroupsAndFooter();
        bool groupSeen = false;
        TStringList cells;
        QString line;
        QString value;
        for (;;) {
            // OnHasNextRecord is asked before each record, and the writer's closing part for the
            // records follows the last one.
            if (!m_assi.OnHasNextRecord(&m_assi)) {
                writer->AfterLastRecord();
                break;
            }
            line.clear();
            writer->LineBegin(line);
            qsizetype len = 0;
            bool isNewGroup = false;
            bool printBand = false;
            bool incRecNo = true;
            cells.Clear();
            if (groups && m_assi.OnGetGroupHeader)
                m_assi.OnGetGroupHeader(&m_assi, cells, isNewGroup, printBand, incRecNo);
            // Once any group row has appeared, later ordinary records get the writer's empty group
            // cells.
            groupSeen = groupSeen || cells.Count() > 0;
            // A group's row is written only when the host also asks for its band; a record that
            // starts a new group never gets field values.
            if (isNewGroup && printBand) {
                writer->AppendGroupRow(line, cells);
                len += cells.Count();
            }
            if (groupSeen && !isNewGroup)
                writer->AppendEmptyGroupCells(line);
            if (!isNewGroup) {
                for (int i = 0; i < m_work->Count(); ++i) {
                    TExpField &field = *(*m_work)[i];
                    value.clear();
                    QImage image;
                    int marginLeft = 0;
                    int contentHeight = 0;
                    m_assi.OnGetValue(&m_assi, field, value, image, marginLeft, contentHeight);
                    len += value.size();
                    writer->AppendCell(line, i, field, value);
                }
            }
            // A record without any value (and no group row) writes nothing.
            if (len > 0) {
                writer->LineEnd(line);
                sink->OutputLn(line);
            }
            // With incRecNo false the record is not advanced: OnNextRecord is skipped and RecNo
            // stays as it is.
            if (incRecNo) {
                if (m_assi.OnNextRecord)
                    m_assi.OnNextRecord(&m_assi);
                ++m_assi.RecNo;
                m_assi.SkipNotSelRecords();
            }
        }
        if (groups) {
            QString footer;
            if (m_assi.OnGetFooter)
                m_assi.OnGetFooter(&m_assi, footer);
            writer->WriteFooter(footer);
        }
        writer->WriteEnd();
        if (file)
            file->Commit();
        done = true;
    } catch (const Exception &e) {
        MessageDlg(e.Message(), mtError, mbOKOnly);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOKOnly);
    }
    file.reset();  // an uncommitted file is dropped, the previous one stays
    if (clip) {
        // What was collected goes to the clipboard, also after an error.
        if (format == efRTF)
            Clipbrd_SetFmtText(QString::fromLatin1(CF_RTF_NAME), clip->Text());
        else
            Clipbrd_SetFmtText(QStringLiteral("text/plain"), clip->Text());
    }
    return done;
}
