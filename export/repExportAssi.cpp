/*
 * Builds and drives the band report that prints an export run. The constructor lays out fixed
 * bands and labels and routes the report's print events to the export component's callbacks. Setup
 * then copies the run's fitted fields, gives each field one title label and one detail label (plus
 * a picture when the field has an image), and sizes the bands. While the pages are laid out,
 * DetailBeforePrint pulls each group row or record through the component's events into those
 * labels, and SummaryBeforePrint fetches the footer text. ReportExport attaches the report to a
 * printing tool, and Setup must run before the tool executes because DetailBeforePrint
 * dereferences ExportAssi without a check.
 */
#include "repExportAssi.h"

#include "ColumnFit.h"
#include "ExportRun.h"
#include "TavPrintTool.h"

#include "foundation/Dialogs.h"
#include "foundation/TavUtilImage.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// Background for data rows, and for group rows when group colouring is off.
constexpr TColor White = 0xFFFFFF;

// With fndNone the heading is empty, with fndCaption it is the field's caption, and fndNames (or
// any value not listed) falls through to the field name.
QString headingText(const TExportChoices &C, const TExpField &F)
{
    switch (C.FieldNamesDisplay) {
    case fndNone: return QString();
    case fndCaption: return F.Caption;
    case fndNames: break;
    }
    return F.Name;
}

// All layout values in this file are kept in millimetres and go through this conversion only when
// assigned to a band or label.
int px(double MM) { return MMToPagePixels(MM); }

}  // namespace

// Page geometry defaults to 210 x 297 mm with 10 mm margins. These band heights are only starting
// values: Setup recomputes the title and detail heights for the run.
TqrExport::TqrExport() : m_fields(std::make_unique<TExpFieldList>(true))
{
    PageWidthMM = 210;
    PageHeightMM = 297;
    MarginLeftMM = MarginRightMM = MarginTopMM = MarginBottomMM = 10;

    PageHeaderBand.Height = px(6.9);
    lPageHeader = PageHeaderBand.AddLabel();
    lPageHeader->AlignToBand = true;
    lPageHeader->Top = px(1);
    TitleBand.Height = px(5.0);
    DetailBand.Height = px(10.6);
    DetailBand.FrameTop = true;
    qrlGroupHead = DetailBand.AddLabel();
    qrlGroupHead->Alignment = taLeftJustify;
    qrlGroupHead->WordWrap = true;
    qrlGroupHead->AutoStretch = true;
    qrlGroupHead->Transparent = false;
    qrbFooter.Height = px(6.4);
    qrbFooter.FrameTop = true;
    qrlFooter = qrbFooter.AddLabel();
    qrlFooter->Alignment = taLeftJustify;
    qrlFooter->WordWrap = true;
    qrlFooter->AutoStretch = true;
    qrlFooter->Transparent = true;
    qrlFooter->Top = px(1.85);
    PageFooterBand.Height = px(5.3);
    lPageFooter = PageFooterBand.AddLabel();
    lPageFooter->AlignToBand = true;
    lPageFooter->Top = px(1);

    // RecNo is reset at the start of each print pass, so every pass (for example a preview paint
    // followed by printing) counts from the first record. When there is no OnHasNextRecord
    // callback, More keeps the value the report passed in.
    BeforePrint = [this] {
        if (ExportAssi)
            ExportAssi->RecNo = 0;
    };
    OnNeedData = [this](bool &More) {
        if (ExportAssi && ExportAssi->OnHasNextRecord)
            More = ExportAssi->OnHasNextRecord(ExportAssi);
    };
    // The band handlers capture this, so the report must outlive the tool's Execute call.
    DetailBand.BeforePrint = [this](TReportBand &, bool &PrintBand) { DetailBeforePrint(PrintBand); };
    qrbFooter.BeforePrint = [this](TReportBand &, bool &PrintBand) { SummaryBeforePrint(PrintBand); };
}

TqrExport::~TqrExport()
{
    // The fields refer to this report's labels; they go first.
    m_fields.reset();
}

// Places the label at column position X (mm), with the field's calculated width, one line high
// (AutoStretch lets wrapped text grow it), then advances X by that width plus a 5 mm gap. Example:
// X = 0 and width 30 gives a label at px(0) and a width of px(30), and the next column starts at X
// = 35.
void TqrExport::SetupLabel(TReportLabel &Label, const TExpField &Field, double &X, const QFont &Font,
                           TColor Color) const
{
    Label.AutoStretch = true;
    Label.WordWrap = true;
    Label.WrapAnywhere = true;
    Label.Alignment = Field.Alignment;
    Label.Left = px(X);
    Label.Transparent = true;
    Label.Width = px(Field.CalcedWidthInMM);
    Label.Font = Font;
    Label.FontColor = Color;
    Label.Height = Label.LineHeight();
    X += Field.CalcedWidthInMM + 5;
}

void TqrExport::Setup(TExportRun &Run, TTavPrintTool &Tool)
{
    TExportAssi &assi = Run.Assi();
    const TExportChoices &c = Run.Choices();
    ExportAssi = &assi;
    ReportTitle = assi.ReportTitle;

    // 24-bit pixels when any field carries image file names, otherwise 16-bit.
    Tool.PixelFormat = Run.Work().HasContentType(ctImageFileName) ? 24 : 16;
    Tool.Copies = c.Copies;
    Tool.Preview = c.Preview;
    Tool.NeedColorPrinter = false;
    Tool.Report = this;
    Tool.ImageOverwritePrompt = c.OverwritePrompt;
    Tool.SetupPageHeader(PageHeaderBand, *lPageHeader);
    Tool.SetupPageFooter(PageFooterBand, *lPageFooter);

    const QFont font = ReportFont(c.FontName, c.FontSize, c.FontBold, c.FontItalic);
    for (TReportLabel *l : {qrlFooter, qrlGroupHead}) {
        l->Font = font;
        l->Height = l->LineHeight();
    }
    qrlFooter->FontColor = c.FontColor;
    // Without group colouring the group head's font colour is set to the value 0.
    qrlGroupHead->FontColor = assi.ColorizeGroupHeader ? c.GroupHeaderFontColor : 0;
    GroupHeadColor = c.GroupHeaderColor;

    int w = 0, h = 0;
    Tool.GetPageSizeOrientation(w, h, true);
    // Fitting changes the run's working list, so it must happen before SetFields copies that list
    // into the report.
    if (ShowFieldWidthInMM(c.Format)) {
        int widthSum = Run.WidthSum();
        FitColumns(Run.Work(), Run.Collections(), widthSum, w, assi.DefaultFillWidthCol);
    }
    SetFields(Run.Work());

    // The title band is cleared first so that repeated Setup calls do not stack labels. Title and
    // detail labels are both placed by SetupLabel from X = 0, so each column's position matches
    // between them.
    TitleBand.Clear();
    double x = 0;
    for (int i = 0; i < Fields().Count(); ++i) {
        TExpField &f = *Fields()[i];
        TReportLabel *l = TitleBand.AddLabel();
        l->Top = 0;
        l->Caption = headingText(c, f);
        SetupLabel(*l, f, x, font, c.FontColor);
        // DetailBeforePrint restores each detail label from these stored values on every row, so
        // per-row shifts for margins and images do not accumulate.
        f.OriginalLeft = l->Left;
        f.OriginalWidth = l->Width;
        TitleBand.Height = std::max(TitleBand.Height, l->Top + l->Height);
    }

    // With record lines, each detail band gets a frame on top and the full line spacing; without
    // them, a single frame goes under the title and the spacing is halved. Example: 4 mm spacing
    // gives t = 4 with lines and t = 2 without.
    double t;
    if (c.RecordLines) {
        DetailBand.FrameTop = true;
        t = Run.LineSpacingMM();
    } else {
        TitleBand.FrameBottom = true;
        DetailBand.FrameTop = false;
        t = Run.LineSpacingMM() / 2;
    }
    DetailBand.Height = px(t);
    RowSpace = DetailBand.Height;
    DetailBandDefSizeHeight = 0;

    x = 0;
    // TagObject links a field to its detail label and TagObject2 to its picture; DetailBeforePrint
    // finds them again through dynamic_cast. The default row height is RowSpace above (the label
    // Top) plus the tallest label plus RowSpace below.
    for (int j = 0; j < Fields().Count(); ++j) {
        TExpField &f = *Fields()[j];
        TReportLabel *l = DetailBand.AddLabel();
        l->Top = px(t);
        f.TagObject = l;
        SetupLabel(*l, f, x, font, c.FontColor);
        if (f.HasImage) {
            TReportPicture *p = DetailBand.AddPicture();
            p->Left = l->Left;
            p->Top = px(t);
            p->Stretch = true;
            f.TagObject2 = p;
        }
        DetailBandDefSizeHeight = std::max(DetailBandDefSizeHeight, RowSpace + l->Top + l->Height);
    }
    DetailBand.Height = DetailBandDefSizeHeight;
}

// OnGetGroupHeader can fill the group cells, mark the band as a new group, suppress the band, or
// stop RecNo from advancing. Without that callback every band is a data row.
void TqrExport::DetailBeforePrint(bool &PrintBand)
{
    TExportAssi &assi = *ExportAssi;
    TStringList cells;
    bool isNewGroup = false;
    bool incRecNo = true;
    if (assi.OnGetGroupHeader)
        assi.OnGetGroupHeader(&assi, cells, isNewGroup, PrintBand, incRecNo);
    if (PrintBand) {
        // The height is reset on every band because the previous row may have grown it for a
        // picture or a group head.
        DetailBand.Height = DetailBandDefSizeHeight;
        if (isNewGroup) {
            // A group row shows only the joined cells across the full band width (cells "A" and
            // "B" give "A, B"). The field labels and pictures are emptied, and OnNextRecord is not
            // called, so the component's current record is not advanced by this band.
            DetailBand.BringToFront(qrlGroupHead);
            QStringList parts;
            for (int i = 0; i < cells.Count(); ++i)
                parts << cells[i];
            qrlGroupHead->Caption = parts.join(QStringLiteral(", "));
            qrlGroupHead->Enabled = true;
            qrlGroupHead->Width = BandWidthPx();
            qrlGroupHead->Left = 0;
            qrlGroupHead->Top = RowSpace;
            const TColor color = assi.ColorizeGroupHeader ? GroupHeadColor : White;
            DetailBand.Color = color;
            qrlGroupHead->Color = color;
            for (int j = 0; j < Fields().Count(); ++j) {
                TExpField &f = *Fields()[j];
                if (auto *l = dynamic_cast<TReportLabel *>(f.TagObject))
                    l->Caption.clear();
                if (auto *p = dynamic_cast<TReportPicture *>(f.TagObject2)) {
                    p->Picture = QImage();
                    p->Width = 0;
                    p->Height = 0;
                }
            }
            DetailBand.Height = qrlGroupHead->Top + qrlGroupHead->Height + RowSpace;
        } else {
            qrlGroupHead->Caption.clear();
            qrlGroupHead->Enabled = false;
            DetailBand.Color = White;
            // A data row hides the group head and uses a white background.
            const QString crlf = QStringLiteral("\r\n");
            for (int j = 0; j < Fields().Count(); ++j) {
                TExpField &f = *Fields()[j];
                int marginLeft = 0;
                int contentHeight = DetailBand.Height;
                QImage image;
                QString text;
                // Sub-fields are rendered as one line each, "caption: value" followed by CRLF.
                // image and marginLeft are shared across these calls, so the last sub-field that
                // sets them wins.
                if (f.SubFields().Count() > 0) {
                    for (int k = 0; k < f.SubFields().Count(); ++k) {
                        TExpField &sub = *f.SubFields()[k];
                        QString value;
                        if (assi.OnGetValue)
                            assi.OnGetValue(&assi, sub, value, image, marginLeft, contentHeight);
                        text += sub.CaptionDef() + QStringLiteral(": ") + value + crlf;
                    }
                } else if (assi.OnGetValue) {
                    assi.OnGetValue(&assi, f, text, image, marginLeft, contentHeight);
                }
                // Left and Width are recomputed from the stored originals, shifted by the indent
                // the value callback asked for.
                auto *label = dynamic_cast<TReportLabel *>(f.TagObject);
                if (label) {
                    label->Caption = text;
                    label->Left = f.OriginalLeft + marginLeft;
                    label->Width = f.OriginalWidth - marginLeft;
                }
                // The picture is fitted into a square box as wide as the column minus the indent.
                // If fitting fails, the image's own size is used; a null image gets size 0.
                if (auto *pic = dynamic_cast<TReportPicture *>(f.TagObject2)) {
                    if (marginLeft != 0)
                        pic->Left = f.OriginalLeft + marginLeft;
                    const int box = marginLeft != 0 ? f.OriginalWidth - marginLeft : f.OriginalWidth;
                    pic->Picture = image;
                    int rh = 0, rw = 0;
                    if (!image.isNull() && FitImage(image.height(), image.width(), box, box, rh, rw, true, false)) {
                        pic->Width = rw;
                        pic->Height = rh;
                    } else {
                        pic->Width = image.isNull() ? 0 : image.width();
                        pic->Height = image.isNull() ? 0 : image.height();
                    }
                    // The text then moves right by the image's own width plus ImageRightMarginMM,
                    // so it sits beside the picture, and the band grows to hold the picture plus
                    // RowSpace below it.
                    if (!image.isNull()) {
                        if (label) {
                            label->Left += image.width();
                            label->Width -= image.width();
                            const int margin = px(assi.ImageRightMarginMM);
                            label->Left += margin;
                            label->Width -= margin;
                        }
                        DetailBand.Height = std::max(DetailBand.Height, pic->Top + pic->Height + RowSpace);
                    }
                }
            }
            // The record is advanced only after a data row is filled, then unselected records are
            // skipped.
            if (assi.OnNextRecord)
                assi.OnNextRecord(&assi);
            assi.SkipNotSelRecords();
        }
    }
    // RecNo advances even when the band was suppressed, unless the group callback cleared
    // incRecNo.
    if (incRecNo)
        ++assi.RecNo;
}

// The summary prints only when a footer callback exists and returns non-empty text. The label
// spans the full band width.
void TqrExport::SummaryBeforePrint(bool &PrintBand)
{
    if (!ExportAssi || !ExportAssi->OnGetFooter) {
        PrintBand = false;
        return;
    }
    QString s;
    ExportAssi->OnGetFooter(ExportAssi, s);
    PrintBand = !s.isEmpty();
    qrlFooter->Caption = s;
    qrlFooter->Width = BandWidthPx();
}

// ---------------------------------------------------------------- the run's report path

bool ReportExport(TExportRun &Run, TPrintExportFmt Kind, QString &FileName)
{
    // The dialog's tool is used when present. Otherwise a local tool is built from the run's page
    // choices (custom paper size, Orientation 1 for landscape) and freed on return. Margins are
    // applied to either tool.
    const TExportChoices &c = Run.Choices();
    std::unique_ptr<TTavPrintTool> own;
    TTavPrintTool *tool = c.PrintTool;
    if (!tool) {
        own = std::make_unique<TTavPrintTool>();
        tool = own.get();
        tool->PaperSize = pgsCustom;
        tool->PageWidth = c.PageWidthMM;
        tool->PageHeight = c.PageHeightMM;
        tool->Orientation = c.Landscape ? 1 : 0;
        tool->PageHead.Caption = c.PageHeadText;
        tool->PageFoot.Caption = c.PageFootText;
        tool->LoadPrinters();
    }
    tool->SetMarginLeft(c.MarginLeft);
    tool->SetMarginRight(c.MarginRight);
    tool->SetMarginTop(c.MarginTop);
    tool->SetMarginBottom(c.MarginBottom);

    TqrExport report;
    // The tool's own file-name handler is saved and restored after Execute. The lambda captures c
    // and Run by reference, so it must not stay on a tool that outlives this call. With
    // ToClipboard the name is empty.
    const TPrintToolGetFileNameEvent previous = tool->OnGetFileName;
    tool->OnGetFileName = [&](TTavPrintTool *, QString &Name, TImageFormat &Format, TPrintExportFmt) {
        Name = c.ToClipboard ? QString() : Run.DestFile();
        Format = c.ImageFormat;
    };
    bool done = false;
    // An error from Setup or Execute is shown in an error box and makes the result false instead
    // of propagating.
    try {
        report.Setup(Run, *tool);
        done = tool->Execute(Kind, nullptr, FileName);
    } catch (const Exception &e) {
        MessageDlg(e.Message(), mtError, mbOKOnly);
        done = false;
    } catch (const std::exception &e) {
        MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOKOnly);
        done = false;
    }
    tool->OnGetFileName = previous;
    // The report is a local, so the tool must not keep pointing at it.
    tool->Report = nullptr;
    return done;
}
