/*
 * Binds a report to the page, header/footer and printer settings and produces its output. The
 * settings are loaded from and saved to INI sections. The dialog's change handlers update the
 * tool's state, and each does nothing while AllowChangeEvent is false. LoadPrinters chooses the
 * printer, and PrinterChanged then refreshes the colour state, bins and duplex entries from the
 * remembered answers. Execute copies the page geometry onto the report and then writes a PDF
 * (through a replaceable handler), exports page pictures, shows the preview or prints. Printing
 * renders every page into a temporary 600 dpi PDF and submits it as a job with copies, sides, bin
 * and media.
 */
#include "TavPrintTool.h"

#include "foundation/Dialogs.h"
#include "foundation/TavIni.h"
#include "foundation/TavIniUtil.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilFileInfo.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

// The names are indexed by the enum value, so their order must follow THeadFootBorder; the
// static_assert checks only the count. These strings are what the INI stores under Border.
const char16_t *const kHeadFootBorderNames[] = {u"hfbNone", u"hfbTop", u"hfbBottom", u"hfbTopBottom", u"hfbAll"};
static_assert(std::size(kHeadFootBorderNames) == hfbAll + 1);

// A case-insensitive lookup; an unknown or empty name gives hfbNone, so an INI without a Border
// key means no frame.
THeadFootBorder StrToHeadFootBorder(const QString &Name)
{
    for (int i = 0; i <= hfbAll; ++i)
        if (SameText(QString::fromUtf16(kHeadFootBorderNames[i]), Name))
            return THeadFootBorder(i);
    return hfbNone;
}

// A function-local static: one handler for the process, created on first use. It stays empty until
// SetReportPreviewHandler installs one, and until then Execute's preview shows nothing.
TReportPreviewHandler &previewHandler()
{
    static TReportPreviewHandler h;
    return h;
}

// The report's pages played into a PDF document; the printing tool's
// request for the document settings is passed on.
void ConvertReportToPdf(TTavPrintTool &Tool, TReport &Report, const QString &FileName)
{
    TTavQRtoPDF pdf;
    pdf.FileName = FileName;
    // The converter passes itself as sender; the forwarded call hands the tool instead. The lambda
    // holds the tool by reference and is only called inside pdf.Convert, while the tool lives.
    if (Tool.OnNeedPDFInfo)
        pdf.OnNeedPDFInfo = [&Tool](QObject *, TPDFDocument &Doc) { Tool.OnNeedPDFInfo(&Tool, Doc); };
    // Not begun: the settings refused the document and said why.
    if (!pdf.Convert(Report))
        throw EAbort(QString());
}

// Defaults to ConvertReportToPdf. A replacement must raise on failure; an EAbort makes Execute
// return false without a message.
TReportPdfHandler &pdfHandler()
{
    static TReportPdfHandler h = &ConvertReportToPdf;
    return h;
}

// Works on a copy and replaces every "%s", e.g. fmt("Datei \"%s\"", "a.pdf") gives Datei "a.pdf".
QString fmt(const QString &Msg, const QString &Arg) { return QString(Msg).replace(QStringLiteral("%s"), Arg); }

// Shows the wait cursor for the enclosing scope and restores it on exit, also when an exception
// leaves the scope. Override cursors stack, so each construction pairs with exactly one restore.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Resolution of the file handed to the printer.
constexpr int PrintDpi = 600;

}  // namespace

// Returns the previous handler so the caller can put it back later.
TReportPreviewHandler SetReportPreviewHandler(TReportPreviewHandler Handler)
{
    return std::exchange(previewHandler(), std::move(Handler));
}

TReportPdfHandler SetReportPdfHandler(TReportPdfHandler Handler)
{
    return std::exchange(pdfHandler(), std::move(Handler));
}

// ---------------------------------------------------------------- TPrintHeadFoot

TPrintHeadFoot::TPrintHeadFoot() : Font(QStringLiteral("Arial"), 12) {}

// Defaults for missing keys: empty Caption (which disables the band in SetupPageHeaderFooter), no
// border, left alignment, Arial 12.
void TPrintHeadFoot::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    Caption = Ini.ReadString(Section, QStringLiteral("Caption"), QString());
    Border = StrToHeadFootBorder(Ini.ReadString(Section, QStringLiteral("Border"), QString()));
    Alignment = StrToAlignmentDef(Ini.ReadString(Section, QStringLiteral("Alignment"), QString()), taLeftJustify);
    INI_ReadFont(Ini, Section, QStringLiteral("Font"), Font, FontColor, QStringLiteral("Arial"), 12, {}, 0,
                 AllFontStyles);
}

void TPrintHeadFoot::SaveToIni(TCustomIniFile &Ini, const QString &Section) const
{
    Ini.WriteString(Section, QStringLiteral("Caption"), Caption);
    // The border is stored by name, not by number, and read back through StrToHeadFootBorder.
    Ini.WriteString(Section, QStringLiteral("Border"), QString::fromUtf16(kHeadFootBorderNames[Border]));
    Ini.WriteString(Section, QStringLiteral("Alignment"), AlignmentToStr(Alignment));
    INI_WriteFont(Ini, Section, QStringLiteral("Font"), Font, FontColor);
}

// ---------------------------------------------------------------- TTavPrintTool

TTavPrintTool::TTavPrintTool(QObject *Parent) : QObject(Parent), Font(QStringLiteral("Arial"), 12)
{
    setObjectName(QStringLiteral("PrintTool"));
}

TTavPrintTool::~TTavPrintTool() = default;

// Header and footer live in the subsections Section\PageHead and Section\PageFoot. Colour answers
// come from a fixed "ColorPrinters" section shared by every Section. Bins and duplex come from
// Section with "OutputBin" or "Duplex" appended without a separator, e.g. "PrintOutputBin", keyed
// by printer name. The maps are cleared first, so only what the INI holds remains.
void TTavPrintTool::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    PageHead.LoadFromIni(Ini, Section + QStringLiteral("\\PageHead"));
    PageFoot.LoadFromIni(Ini, Section + QStringLiteral("\\PageFoot"));
    PrinterName = Ini.ReadString(Section, QStringLiteral("Printer"), QString());
    ColorPrinters.clear();
    SavedBin.clear();
    SavedDuplex.clear();
    TStringList keys;
    Ini.ReadSection(QStringLiteral("ColorPrinters"), keys);
    for (int i = 0; i < keys.Count(); ++i)
        ColorPrinters[keys[i]] = Ini.ReadBool(QStringLiteral("ColorPrinters"), keys[i], false);
    Ini.ReadSection(Section + QStringLiteral("OutputBin"), keys);
    for (int i = 0; i < keys.Count(); ++i)
        SavedBin[keys[i]] = Ini.ReadInteger(Section + QStringLiteral("OutputBin"), keys[i], -1);
    Ini.ReadSection(Section + QStringLiteral("Duplex"), keys);
    for (int i = 0; i < keys.Count(); ++i)
        SavedDuplex[keys[i]] = Ini.ReadInteger(Section + QStringLiteral("Duplex"), keys[i], 0);
    PrintFrame = Ini.ReadBool(Section, QStringLiteral("PrintFrame"), false);
    // The tool keeps no font colour: the colour read here is dropped, and SaveToIni writes 0.
    TColor color = 0;
    INI_ReadFont(Ini, Section, QStringLiteral("Font"), Font, color, QStringLiteral("Arial"), 12, {}, 0, AllFontStyles);
}

// Each map entry is written, and no key is deleted, so INI entries for printers missing from the
// maps stay as they were.
void TTavPrintTool::SaveToIni(TCustomIniFile &Ini, const QString &Section) const
{
    PageHead.SaveToIni(Ini, Section + QStringLiteral("\\PageHead"));
    PageFoot.SaveToIni(Ini, Section + QStringLiteral("\\PageFoot"));
    Ini.WriteString(Section, QStringLiteral("Printer"), PrinterName);
    for (const auto &[name, color] : ColorPrinters)
        Ini.WriteBool(QStringLiteral("ColorPrinters"), name, color);
    for (const auto &[name, code] : SavedBin)
        Ini.WriteInteger(Section + QStringLiteral("OutputBin"), name, code);
    for (const auto &[name, index] : SavedDuplex)
        Ini.WriteInteger(Section + QStringLiteral("Duplex"), name, index);
    Ini.WriteBool(Section, QStringLiteral("PrintFrame"), PrintFrame);
    INI_WriteFont(Ini, Section, QStringLiteral("Font"), Font, 0);
}

// Defaults are A4 portrait, 210 by 297 mm, margins 0. The margin fields are set directly, not
// through SetMargin, so OnMarginsChanged is not raised.
void TTavPrintTool::LoadPageFromIni(TCustomIniFile &Ini, const QString &Section)
{
    PaperSize = StrToPaperSize(Ini.ReadString(Section, QStringLiteral("PaperSize"), QString()), pgsA4);
    // "OrientationHorizontal" names the first entry of the orientation group: portrait.
    Orientation = Ini.ReadBool(Section, QStringLiteral("OrientationHorizontal"), true) ? 0 : 1;
    PageWidth = Ini.ReadInteger(Section, QStringLiteral("PageWidth"), 210);
    PageHeight = Ini.ReadInteger(Section, QStringLiteral("PageHeight"), 297);
    m_marginLeft = Ini.ReadInteger(Section, QStringLiteral("FMarginLeft"), 0);
    m_marginRight = Ini.ReadInteger(Section, QStringLiteral("FMarginRight"), 0);
    m_marginTop = Ini.ReadInteger(Section, QStringLiteral("FMarginTop"), 0);
    m_marginBottom = Ini.ReadInteger(Section, QStringLiteral("FMarginBottom"), 0);
}

void TTavPrintTool::SavePageToIni(TCustomIniFile &Ini, const QString &Section) const
{
    Ini.WriteString(Section, QStringLiteral("PaperSize"), PaperSizeToStr(PaperSize));
    // Portrait (0) is written as true, matching the read in LoadPageFromIni.
    Ini.WriteBool(Section, QStringLiteral("OrientationHorizontal"), Orientation == 0);
    Ini.WriteInteger(Section, QStringLiteral("PageWidth"), PageWidth);
    Ini.WriteInteger(Section, QStringLiteral("PageHeight"), PageHeight);
}

// ---------------------------------------------------------------- page

void TTavPrintTool::GetPageSize(int &W, int &H) const
{
    // Only pgsCustom uses the stored PageWidth and PageHeight; other sizes come from PaperSizeToMM
    // in portrait.
    if (PaperSize == pgsCustom) {
        W = PageWidth;
        H = PageHeight;
    } else {
        PaperSizeToMM(PaperSize, W, H);
    }
}

// Margins are subtracted after the swap, so left and right always narrow the printed width.
// Example: A4 landscape with left and right 10 and top and bottom 15: 210x297 becomes 297x210,
// then 277x180.
void TTavPrintTool::GetPageSizeOrientation(int &W, int &H, bool MinusMargin) const
{
    GetPageSize(W, H);
    // Every paper turns in landscape, A6 and custom sizes too: the columns
    // are fitted to the page as it is printed.
    if (Landscape())
        std::swap(W, H);
    if (MinusMargin) {
        W -= m_marginLeft + m_marginRight;
        H -= m_marginTop + m_marginBottom;
    }
}

// Notifies only on a real change. The field is updated first, so the callback reads the new value.
void TTavPrintTool::SetMargin(int &Field, int Value)
{
    if (Field == Value)
        return;
    Field = Value;
    if (OnMarginsChanged)
        OnMarginsChanged(this);
}

void TTavPrintTool::SetMarginLeft(int Value) { SetMargin(m_marginLeft, Value); }
void TTavPrintTool::SetMarginTop(int Value) { SetMargin(m_marginTop, Value); }
void TTavPrintTool::SetMarginRight(int Value) { SetMargin(m_marginRight, Value); }
void TTavPrintTool::SetMarginBottom(int Value) { SetMargin(m_marginBottom, Value); }

void TTavPrintTool::SetupPageHeader(TReportBand &Band, TReportLabel &Label) const
{
    SetupPageHeaderFooter(Band, Label, PageHead);
}

void TTavPrintTool::SetupPageFooter(TReportBand &Band, TReportLabel &Label) const
{
    SetupPageHeaderFooter(Band, Label, PageFoot);
}

// An empty caption disables the band and leaves the label untouched. With hfbTopBottom only the
// top and bottom lines are drawn; hfbAll draws all four.
void TTavPrintTool::SetupPageHeaderFooter(TReportBand &Band, TReportLabel &Label, const TPrintHeadFoot &HeadFoot) const
{
    if (HeadFoot.Caption.isEmpty()) {
        Band.Enabled = false;
        return;
    }
    Band.Enabled = true;
    // The text prints as typed; only the page-number variable is replaced, on each page.
    Label.Caption = HeadFoot.Caption;
    Label.PageNumberVar = VarPageNr;
    Label.Font = ReportFont(HeadFoot.Font);
    Label.FontColor = HeadFoot.FontColor;
    Label.Alignment = HeadFoot.Alignment;
    Label.AlignToBand = true;
    // Takes its height from the font just assigned, so it must follow the Font line.
    Label.Height = Label.LineHeight();
    const THeadFootBorder b = HeadFoot.Border;
    Band.FrameTop = b == hfbTop || b == hfbTopBottom || b == hfbAll;
    Band.FrameBottom = b == hfbBottom || b == hfbTopBottom || b == hfbAll;
    Band.FrameLeft = b == hfbAll;
    Band.FrameRight = b == hfbAll;
    // The label's top offset is repeated below it, e.g. Top 2 and Height 14 give a band of 18.
    Band.Height = Label.Top * 2 + Label.Height;
}

// ---------------------------------------------------------------- printers

void TTavPrintTool::LoadPrinters()
{
    Printers = GetPrinterNames();
    // The remembered name wins; if it is gone, the first printer is used. With no printers the
    // index stays -1 and PrinterChanged clears PrinterName.
    int index = Printers.indexOf(PrinterName);
    if (index < 0 && !Printers.isEmpty())
        index = 0;
    const bool allow = AllowChangeEvent;
    // Forced true so the refresh runs even while the dialog suppresses change events, then
    // restored.
    AllowChangeEvent = true;
    PrinterChanged(index);
    AllowChangeEvent = allow;
}

void TTavPrintTool::PrinterChanged(int Index)
{
    if (!AllowChangeEvent)
        return;
    // Without printers the colour state is Checked. A printer never answered gets
    // PartiallyChecked, which Execute asks about before printing when NeedColorPrinter is set.
    const bool havePrinters = !Printers.isEmpty();
    PrinterName = havePrinters && Index >= 0 && Index < Printers.size() ? Printers[Index] : QString();
    if (!PrinterName.isEmpty())
        SetPrinter(Index);

    if (!havePrinters) {
        ColorPrinterState = Qt::Checked;
    } else {
        const auto it = ColorPrinters.find(PrinterName);
        ColorPrinterState = it == ColorPrinters.end() ? Qt::PartiallyChecked
                            : it->second               ? Qt::Checked
                                                       : Qt::Unchecked;
    }
    // This callback fires before the bins are read, so it sees the new colour state but the
    // previous printer's Bins.
    if (OnIsColorPrinterChanged)
        OnIsColorPrinterChanged(this);

    bool duplex = false;
    int defaultBin = -1;
    {
        // The wait cursor covers only the bin query.
        TWaitCursor wait;
        GetPrinterBins(PrinterName, Bins, duplex, defaultBin);
    }
    BinsEnabled = !Bins.empty();
    DuplexEnabled = duplex;
    // DuplexIndex indexes this list: 1 and 2 become the two-sided modes in PrintPages. Without
    // duplex the list has one entry, and only index 0 is valid.
    DuplexEntries = duplex ? QStringList{QStringLiteral("Aus"), QStringLiteral("Vertikal"), QStringLiteral("Horizontal")}
                           : QStringList{QStringLiteral("Nicht unterstützt")};

    // The bin: the remembered one, the printer's default, one named
    // automatic or standard, else the first.
    BinIndex = 0;
    // With zero or one bin, BinIndex stays 0. Example: a saved code no longer among the bins falls
    // through to the default code, then to a name containing "auto" in any case, then to
    // "standard", and otherwise to 0.
    if (Bins.size() > 1) {
        auto find = [&](auto pred) {
            for (size_t i = 0; i < Bins.size(); ++i)
                if (pred(Bins[i]))
                    return int(i);
            return -1;
        };
        int i = -1;
        if (const auto saved = SavedBin.find(PrinterName); saved != SavedBin.end())
            i = find([&](const TPrinterBin &b) { return b.Code == saved->second; });
        if (i < 0)
            i = find([&](const TPrinterBin &b) { return b.Code == defaultBin; });
        if (i < 0)
            i = find([](const TPrinterBin &b) { return b.Name.contains(QStringLiteral("auto"), Qt::CaseInsensitive); });
        if (i < 0)
            i = find([](const TPrinterBin &b) {
                return b.Name.contains(QStringLiteral("standard"), Qt::CaseInsensitive);
            });
        BinIndex = std::max(0, i);
    }

    // A remembered index outside the current entries falls back to 0, e.g. 2 saved for a printer
    // that now reports no duplex.
    DuplexIndex = 0;
    if (const auto saved = SavedDuplex.find(PrinterName);
        saved != SavedDuplex.end() && saved->second >= 0 && saved->second < DuplexEntries.size())
        DuplexIndex = saved->second;
}

// The bin is remembered by its code, not its position, so the choice survives a reordered bin
// list. An out-of-range index is still stored in BinIndex; GetOutputBin and PrintPages check the
// range.
void TTavPrintTool::OutputBinChanged(int Index)
{
    if (!AllowChangeEvent)
        return;
    BinIndex = Index;
    if (!PrinterName.isEmpty() && BinsEnabled && Index >= 0 && Index < int(Bins.size()))
        SavedBin[PrinterName] = Bins[size_t(Index)].Code;
}

// The index is not checked against DuplexEntries here; PrinterChanged checks it when restoring.
void TTavPrintTool::DuplexChanged(int Index)
{
    if (!AllowChangeEvent)
        return;
    DuplexIndex = Index;
    if (!PrinterName.isEmpty() && Index >= 0)
        SavedDuplex[PrinterName] = Index;
}

// The undecided state is shown but not stored, so the printer stays unanswered and is asked about
// again when printing.
void TTavPrintTool::IsColorPrinterChanged(Qt::CheckState State)
{
    if (!AllowChangeEvent)
        return;
    ColorPrinterState = State;
    if (!PrinterName.isEmpty() && State != Qt::PartiallyChecked)
        ColorPrinters[PrinterName] = State == Qt::Checked;
}

// Unlike SetMargin, this stores and notifies even when the value is unchanged.
void TTavPrintTool::PaperSizeChanged(TTavPaperSize Value)
{
    if (!AllowChangeEvent)
        return;
    PaperSize = Value;
    if (OnPaperSizeChanged)
        OnPaperSizeChanged(this);
}

void TTavPrintTool::OrientationChanged(int Value)
{
    if (!AllowChangeEvent)
        return;
    Orientation = Value;
    if (OnOrientationChanged)
        OnOrientationChanged(this);
}

// -1 when bins are disabled or the index is out of range.
int TTavPrintTool::GetOutputBin() const
{
    if (!BinsEnabled || BinIndex < 0 || BinIndex >= int(Bins.size()))
        return -1;
    return Bins[size_t(BinIndex)].Code;
}

// ---------------------------------------------------------------- output

bool TTavPrintTool::Execute(TPrintExportFmt ExportFmt, const std::function<void()> &CloseForm, QString &FileName)
{
    // Cleared first so that early returns leave it empty.
    FileName.clear();
    if (!Report)
        return false;
    // Asks the system afresh rather than trusting the Printers list.
    if (ExportFmt == pefPrint && GetPrinterNames().isEmpty()) {
        MessageDlg(QStringLiteral("Es ist kein Drucker vorhanden."), mtError, mbOKOnly);
        return false;
    }

    // One page geometry for fitting, pages, pictures and printing.
    int w = 0, h = 0;
    // The report receives the page as printed but without margins subtracted; the margins go
    // separately. PrintPages sizes its PDF pages from these same values.
    GetPageSizeOrientation(w, h, false);
    Report->PageWidthMM = w;
    Report->PageHeightMM = h;
    Report->MarginLeftMM = m_marginLeft;
    Report->MarginRightMM = m_marginRight;
    Report->MarginTopMM = m_marginTop;
    Report->MarginBottomMM = m_marginBottom;

    bool result = false;
    switch (ExportFmt) {
    case pefPDF: {
        QString name;
        TImageFormat format = ifNone;
        if (OnGetFileName)
            OnGetFileName(this, name, format, pefPDF);
        // Without OnGetFileName the name stays empty, and nothing is written.
        if (name.isEmpty())
            break;
        FileName = name;
        // Checked before CloseForm, so on refusal the dialog stays open.
        if (FileExists(name) && IsFileInUse(name)) {
            MessageDlg(fmt(QStringLiteral("Die PDF-Datei \"%s\" konnte nicht erstellt werden, da sie durch ein "
                                          "anderes Programm geöffnet ist."),
                           name),
                       mtError, mbOKOnly);
            return false;
        }
        // Set before the work and reset by every caught error. Report->Prepare runs inside the
        // try, so its exceptions get the same message. Other exception types propagate after the
        // wait cursor is restored.
        result = true;
        if (CloseForm)
            CloseForm();
        TWaitCursor wait;
        try {
            Report->Prepare();
            if (!pdfHandler())
                throw Exception(QStringLiteral("Kein PDF-Wandler vorhanden."));
            pdfHandler()(*this, *Report, name);
        } catch (const EAbort &) {
            result = false;
        } catch (const Exception &e) {
            // A failed conversion is no output: nothing is opened or printed afterwards.
            MessageDlg(QStringLiteral("Fehler beim Erstellen der PDF-Datei: ") + e.Message(), mtError, mbOKOnly);
            result = false;
        } catch (const std::exception &e) {
            MessageDlg(QStringLiteral("Fehler beim Erstellen der PDF-Datei: ") + QString::fromUtf8(e.what()),
                       mtError, mbOKOnly);
            result = false;
        }
        break;
    }
    case pefImage:
    case pefClipboardImage:
    case pefRTFImage: {
        QString name;
        // Picture kinds default to BMP. The clipboard needs no file name.
        TImageFormat format = ifBMP;
        if (OnGetFileName)
            OnGetFileName(this, name, format, ExportFmt);
        if (name.isEmpty() && ExportFmt != pefClipboardImage)
            break;
        TSaveAsImgOptions o;
        o.Kind = ExportFmt;
        // SaveAsImg receives the portrait size plus a Landscape flag, not a swapped size.
        GetPageSize(o.PageWidthMM, o.PageHeightMM);
        o.Landscape = Landscape();
        o.ImageFormat = format;
        o.CropImages = CropImages;
        o.OverwritePrompt = ImageOverwritePrompt;
        o.PixelFormat = PixelFormat;
        o.OnGetImageFileName = OnGetImageFileName;
        o.CloseForm = CloseForm;
        result = SaveAsImg(*Report, name, o);
        // Set whatever SaveAsImg returned.
        FileName = name;
        break;
    }
    case pefPrint: {
        // Asks once per undecided printer, before both preview and printing, and stores the answer
        // in ColorPrinters so the next SaveToIni keeps it.
        if (NeedColorPrinter && ColorPrinterState == Qt::PartiallyChecked) {
            const bool color =
                MessageDlg(fmt(QStringLiteral("Vor der ersten Verwendung Ihres Druckers ist folgende Angabe notwendig: "
                                              "Ist der Drucker \"%s\" ein Farbdrucker?"),
                               PrinterName),
                           mtConfirmation, mbYesNo)
                == mrYes;
            ColorPrinterState = color ? Qt::Checked : Qt::Unchecked;
            ColorPrinters[PrinterName] = color;
            if (OnIsColorPrinterChanged)
                OnIsColorPrinterChanged(this);
        }
        // The preview returns false and does not close the dialog; printing from there goes
        // through the preview handler.
        if (Preview) {
            Report->Prepare();
            if (previewHandler())
                previewHandler()(*this, *Report);
            result = false;
        } else {
            if (CloseForm)
                CloseForm();
            result = PrintPages(*Report);
        }
        break;
    }
    }
    return result;
}

bool TTavPrintTool::PrintPages(TReport &R)
{
    // Empty when LoadPrinters found no printer or the index was invalid.
    if (PrinterName.isEmpty()) {
        MessageDlg(QStringLiteral("Es ist kein Drucker vorhanden."), mtError, mbOKOnly);
        return false;
    }
    TWaitCursor wait;
    // Prepares with the page geometry already on the report, so Execute or the caller must set
    // that first.
    R.Prepare();
    // Always returns false, so each error path is a single return.
    const auto failed = [&](const QString &Error) {
        MessageDlg(QStringLiteral("Der Druckauftrag konnte nicht an den Drucker \"%1\" übergeben werden.\r\n\r\n%2")
                       .arg(PrinterName, Error),
                   mtError, mbOKOnly);
        return false;
    };
    // QTemporaryDir removes itself and the PDF when this function returns, after Submit.
    QTemporaryDir dir;
    if (!dir.isValid())
        return failed(dir.errorString());
    const QString file = dir.filePath(QStringLiteral("druck.pdf"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return failed(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden. %2").arg(file, out.errorString()));
        QPdfWriter pdf(&out);
        pdf.setResolution(PrintDpi);
        pdf.setTitle(R.ReportTitle);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The PDF page is the report's full page in millimetres, with no margin added by the
        // writer.
        pdf.setPageSize(QPageSize(QSizeF(R.PageWidthMM, R.PageHeightMM), QPageSize::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf))
            return failed(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden.").arg(file));
        for (int i = 0; i < R.PageCount(); ++i) {
            if (i > 0)
                pdf.newPage();
            // Scales report page units (PageDpi per inch) to the writer's 600 dpi device pixels:
            // one unit becomes 600/PageDpi pixels.
            DrawPage(painter, R.Page(i), double(PrintDpi) / PageDpi);
        }
        // A file cut short (a full disk) is no job for the printer.
        if (!painter.end() || !out.flush() || out.error() != QFileDevice::NoError)
            return failed(QStringLiteral("Fehler beim Schreiben der Datei \"%1\". %2").arg(file, out.errorString()));
    }
    TPrintJob job;
    job.Printer = PrinterName;
    job.FileName = file;
    job.Title = R.ReportTitle;
    // With CopiesManual the job asks for one copy; otherwise at least 1, so 0 or a negative count
    // prints once.
    job.Copies = CopiesManual ? 1 : std::max(1, Copies);
    // "Vertikal" binds on the long edge, "Horizontal" on the short one.
    job.Sides = DuplexEnabled && DuplexIndex == 1   ? QStringLiteral("two-sided-long-edge")
                : DuplexEnabled && DuplexIndex == 2 ? QStringLiteral("two-sided-short-edge")
                                                    : QStringLiteral("one-sided");
    // Bin option and keyword are sent only for a valid chosen bin; otherwise the printer's own
    // default applies.
    if (BinsEnabled && BinIndex >= 0 && BinIndex < int(Bins.size())) {
        job.BinOption = Bins[size_t(BinIndex)].Option;
        job.BinKeyword = Bins[size_t(BinIndex)].Keyword;
    }
    int pw = 0, ph = 0;
    // The media uses the portrait size whatever the orientation. A custom 100x150 gives
    // "Custom.100x150mm". For standard sizes the first three characters of the stored name are
    // cut, e.g. "pgsA4" would become "A4".
    GetPageSize(pw, ph);
    if (IsCustomFmt(PaperSize))
        job.Media = QStringLiteral("Custom.%1x%2mm").arg(pw).arg(ph);
    else
        job.Media = PaperSizeToStr(PaperSize).mid(3);
    QString error;
    // On rejection the print system's error text goes into the message.
    if (!PrinterSystem().Submit(job, error))
        return failed(error);
    return true;
}
