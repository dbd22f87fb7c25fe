/*
 * Builds and runs the export dialog. It has one tab each for format, fields, CSV, PDF, HTML, TXT,
 * printer/page and header/footer, and the options tabs shown depend on the chosen format. On first
 * show, FormShow reads the host's settings file into the controls, into PrintTool and into the PDF
 * frame. rgFormatClick then reshapes tabs, columns and controls for the chosen format. On export,
 * btnExportClick pushes margins and page values into PrintTool, packs the controls into a
 * TExportChoices and hands it to TExportRun. done stores everything back into the same file.
 * PrintTool, the TExpField objects behind the list items, and the m_allowSaveFieldProps guard are
 * shared across these steps.
 */
#include "uExportAssiForm.h"

#include "CSVSep.h"
#include "ExportUiUtil.h"
#include "TavPrintUi.h"
#include "pdfOpt.h"

#include "export/ExportRun.h"
#include "export/ExportWriter.h"
#include "foundation/Dialogs.h"
#include "foundation/TavIni.h"
#include "foundation/TavIniUtil.h"
#include "foundation/TavUtilClipboard.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilEncoding.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/ui/TavIniUtilUi.h"
#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/TavUtilEncodingUi.h"
#include "foundation/ui/TavUtilListView.h"
#include "foundation/ui/TavUtilPathsUi.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Section for the dialog's own keys; the other sections below reuse its name as a prefix.
const QString kSecAssi = QStringLiteral("ExportAssi");
// Destination history, read by CB_MRULoad in LoadSettings and written by CB_MRUSave in
// SaveSettings.
const QString kSecDestHistory = QStringLiteral("ExportAssi.DestFile");
// The HTML template id is appended to this name and the next one, so template 2 reads and writes
// "ExportAssi.HTMLCodeHead2".
const QString kSecHtmlHead = QStringLiteral("ExportAssi.HTMLCodeHead");
const QString kSecHtmlFoot = QStringLiteral("ExportAssi.HTMLCodeFoot");
// Section passed to fmPDFOpt->Init on show and to fmPDFOpt->SaveToIni on close.
const QString kSecPdfOpt = QStringLiteral("ExportPDFOpt");
// Each field's settings live in a section made of this prefix and the field's GetId;
// btnResetFieldsClick erases exactly these sections.
const QString kFieldSectionPrefix = QStringLiteral("Field/");
const QString kDestFileFilter = QStringLiteral("Alle Dateien (*)");
// Passed to CB_MRUAdd when an export reports its destination file.
constexpr int kDestHistoryMax = 8;
// Width given by rgFormatClick to each of the field list's extra columns that stays visible.
constexpr int kFieldColumnWidth = 80;

// The offered formats in the order the group shows them.
const TExpFormat kOfferedFormats[] = {efPrint, efImage, efPDF, efTXT, efRTF, efRTFImage, efHTML, efXML, efCSV};

// "Bildformat" lists the picture formats sorted by caption; its entry index is stored.
struct TImageFormatEntry {
    // Text shown in the "Bildformat" box.
    const char *Caption;
    // Stored as item data and read back by GetImageFormat.
    TImageFormat Format;
};
// The stored "ImageFormat" value is the entry index, not the format, so reordering or inserting
// entries changes the meaning of indexes already saved.
const TImageFormatEntry kImageFormats[] = {
    {"BMP", ifBMP}, {"EMF", ifEMF}, {"GIF", ifGIF}, {"JPEG", ifJPG}, {"PNG", ifPNG}, {"WMF", ifWMF},
};

bool isPageFormat(TExpFormat f)
{
    // Formats that get the page and header/footer tabs; efWord is included even though
    // kOfferedFormats does not list it.
    return f == efWord || f == efRTF || f == efRTFImage || f == efPDF || f == efPrint || f == efImage;
}

// Formats for which record lines and the header/footer border, alignment and font controls are
// shown.
bool isPrintedFormat(TExpFormat f) { return f == efPDF || f == efPrint || f == efImage; }

void fillAlignments(QComboBox *box)
{
    // Each entry carries its TAlignment as data, so alignmentOf and setAlignment look up the value
    // rather than the position.
    for (TAlignment a : {taLeftJustify, taCenter, taRightJustify})
        box->addItem(AlignmentToNiceStr(a), int(a));
}

TAlignment alignmentOf(const QComboBox *box)
{
    // Reads the current entry's data through CB_GetObj, passing taLeftJustify as the default
    // value.
    return TAlignment(CB_GetObj(box, int(taLeftJustify)));
}

// findData gives -1 for a value that is not listed, which leaves the box with no entry chosen.
void setAlignment(QComboBox *box, TAlignment a) { box->setCurrentIndex(box->findData(int(a))); }

void fillBorders(QComboBox *box)
{
    // The loop runs from 0 to hfbAll inclusive, so this array needs hfbAll + 1 captions. Because
    // entry index and border value are the same, PrintToolToGui can set the index straight from
    // Border and GuiToPrintTool can cast it back.
    const char *captions[] = {"Keiner", "Oben", "Unten", "Oben und unten", "Alle Seiten"};
    for (int i = 0; i <= hfbAll; ++i)
        box->addItem(QString::fromUtf8(captions[i]), i);
}

QSpinBox *spinBox(const char *name, int min, int max)
{
    // Created without a parent; the layout it is added to takes it over.
    auto *s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

QString linesToText(const TStringList &lines)
{
    QStringList l;
    for (int i = 0; i < lines.Count(); ++i)
        l << lines[i];
    // Lines are joined with CRLF, so {"a", "b"} becomes "a\r\nb", which is the form that
    // setMemoText expects.
    return l.join(QStringLiteral("\r\n"));
}

void textToLines(const QString &text, TStringList &lines)
{
    lines.Clear();
    QString t = text;
    // CRLF is folded to LF before splitting. Empty text therefore gives no lines at all, while
    // "a\r\n" gives two lines, "a" and "".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.isEmpty())
        return;
    for (const QString &s : t.split(u'\n'))
        lines.Add(s);
}

QString memoText(const QPlainTextEdit *memo)
{
    QString t = memo->toPlainText();
    // QPlainTextEdit separates lines with LF; the text is converted to CRLF so the HTML code and
    // the stored lines keep CRLF breaks.
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t;
}

void setMemoText(QPlainTextEdit *memo, QString text)
{
    // The reverse of memoText: stored CRLF breaks become the LF that the editor uses.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(text);
}

}  // namespace

// ---------------------------------------------------------------- TExportAssiForm

TExportAssiForm::TExportAssiForm(QWidget *Parent)
    : QDialog(Parent), FontTextFile(QStringLiteral("Arial"), 11), PrintTool(new TTavPrintTool(this))
{
    // PrintTool is created in the initializer list, before the pages are built, because
    // BuildPagePage and BuildHeadFootPage already use it.
    setObjectName(QStringLiteral("ExportAssiForm"));
    setWindowTitle(QStringLiteral("Export"));
    // ExecuteExportAssiForm owns the dialog through a unique_ptr and deletes it after exec, so
    // closing must not delete it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);

    pcMain = named(new QTabWidget, "pcMain");
    // The pages must be built after pcMain because each one adds its own tab. The tab order
    // follows the order of these calls.
    BuildFormatPage();
    BuildFieldsPage();
    BuildCsvPage();
    BuildPdfPage();
    BuildHtmlPage();
    BuildTxtPage();
    BuildPagePage();
    BuildHeadFootPage();

    btnExport = named(new QPushButton(QStringLiteral("Exportieren")), "btnExport");
    btnExport->setDefault(true);
    btnClose = named(new QPushButton(QStringLiteral("Schließen")), "btnClose");
    connect(btnExport, &QPushButton::clicked, this, &TExportAssiForm::btnExportClick);
    // Closing goes through reject, which ends in done, so the settings are stored whether the
    // dialog is closed or accepted.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(pcMain);
    main->addLayout(buttons);

    // The first entry is chosen until the settings say otherwise.
    bgFormat->button(kOfferedFormats[0])->setChecked(true);
    // Starting size before any layout change; the tabs shown later depend on the loaded format.
    resize(640, 520);
}

TExportAssiForm::~TExportAssiForm() = default;

void TExportAssiForm::BuildPdfPage()
{
    tsPDF = named(new QWidget, "tsPDF");
    // The frame keeps its own tabs in pcPDFOpt; only its page and header/footer tabs are hidden
    // below.
    fmPDFOpt = new TfmPDFOpt(tsPDF);
    // Page, header and footer come from the dialog's own pages; the frame
    // still loads and stores their values.
    fmPDFOpt->pcPDFOpt->setTabVisible(fmPDFOpt->pcPDFOpt->indexOf(fmPDFOpt->tsPage), false);
    fmPDFOpt->pcPDFOpt->setTabVisible(fmPDFOpt->pcPDFOpt->indexOf(fmPDFOpt->tsHeadFoot), false);
    // Maps the frame's message types onto the dialog types, so errors and warnings from BeginDoc
    // reach the user as message boxes; anything else is shown as information.
    fmPDFOpt->OnMessage = [](QObject *, const QString &Msg, TMsgType MsgType) {
        MessageDlg(Msg, MsgType == mstError ? mtError : MsgType == mstWarning ? mtWarning : mtInformation, mbOKOnly);
    };
    auto *layout = new QVBoxLayout(tsPDF);
    layout->addWidget(fmPDFOpt);
    pcMain->addTab(tsPDF, QStringLiteral("PDF-Optionen"));
    // PrintTool asks for this whenever it sets up a PDF document; the request is passed on to
    // PrintToolNeedPDFInfo.
    PrintTool->OnNeedPDFInfo = [this](QObject *Sender, TPDFDocument &PDF) { PrintToolNeedPDFInfo(Sender, PDF); };
}

void TExportAssiForm::PrintToolNeedPDFInfo(QObject *, TPDFDocument &PDF)
{
    // The document lives only for the conversion: the frame lets go of it
    // whether or not BeginDoc raises.
    struct TRelease {
        // The guard's destructor runs on every exit from PrintToolNeedPDFInfo, so PDFDoc is
        // cleared even when BeginDoc throws.
        TfmPDFOpt *Frame;
        ~TRelease() { Frame->PDFDoc = nullptr; }
    } release{fmPDFOpt};
    // BeginDoc works on PDFDoc, so the pointer must be set before the call. Its false result is
    // not checked here; the reason reaches the user through OnMessage.
    fmPDFOpt->PDFDoc = &PDF;
    fmPDFOpt->CreatorApp = QApplication::applicationName();
    fmPDFOpt->BeginDoc();
}

void TExportAssiForm::BuildFormatPage()
{
    tsFormat = named(new QWidget, "tsFormat");

    rgFormat = named(new QGroupBox(QStringLiteral("Format")), "rgFormat");
    bgFormat = new QButtonGroup(this);
    bgFormat->setObjectName(QStringLiteral("bgFormat"));
    auto *formats = new QVBoxLayout(rgFormat);
    // Each radio button's id is its TExpFormat value, which SelectedFormat, SelectFormat and the
    // constructor rely on. The object name drops the first two characters of ExpFormatToStr's
    // text.
    for (TExpFormat f : kOfferedFormats) {
        auto *rb = new QRadioButton(ExpFormatToCaption(f));
        rb->setObjectName(QStringLiteral("rbFormat") + ExpFormatToStr(f).mid(2));
        bgFormat->addButton(rb, f);
        formats->addWidget(rb);
    }
    formats->addStretch();
    // idClicked fires only on clicks, not on setChecked, so code that selects a format calls
    // rgFormatClick itself.
    connect(bgFormat, &QButtonGroup::idClicked, this, [this] { rgFormatClick(); });

    gbDest = named(new QGroupBox(QStringLiteral("Ziel")), "gbDest");
    rbCopyToClipBoard = named(new QRadioButton(QStringLiteral("Zwischenablage")), "rbCopyToClipBoard");
    rbSaveToFile = named(new QRadioButton(QStringLiteral("Datei")), "rbSaveToFile");
    rbSaveToFile->setChecked(true);
    cbDestFile = named(new QComboBox, "cbDestFile");
    cbDestFile->setEditable(true);
    // Typed paths are not added to the list; the history grows only through CB_MRUAdd after an
    // export.
    cbDestFile->setInsertPolicy(QComboBox::NoInsert);
    cbDestFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Typed characters pass through eventFilter, where AcceptKeyPath may swallow them.
    cbDestFile->lineEdit()->installEventFilter(this);
    btnDestDir = named(new QPushButton(QStringLiteral("O")), "btnDestDir");
    btnDestDir->setToolTip(QStringLiteral("Vorgeschlagenen Ordner eintragen"));
    btnDestFile = named(new QPushButton(QStringLiteral("...")), "btnDestFile");
    // Both small buttons are as wide as "..." plus 24 pixels, so "O" and "..." get the same width.
    for (QPushButton *b : {btnDestDir, btnDestFile})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    cbOpenAfterExport = named(new QCheckBox(QStringLiteral("Datei nach dem Export öffnen")), "cbOpenAfterExport");
    cbPrintAfterExport = named(new QCheckBox(QStringLiteral("Datei nach dem Export drucken")), "cbPrintAfterExport");
    cbOverwritePrompt =
        named(new QCheckBox(QStringLiteral("Bestätigung beim Überschreiben von Dateien")), "cbOverwritePrompt");
    auto *destRow = new QHBoxLayout;
    destRow->setSpacing(3);
    destRow->addWidget(cbDestFile);
    destRow->addWidget(btnDestDir);
    destRow->addWidget(btnDestFile);
    auto *dest = new QVBoxLayout(gbDest);
    dest->addWidget(rbCopyToClipBoard);
    dest->addWidget(rbSaveToFile);
    dest->addLayout(destRow);
    dest->addWidget(cbOpenAfterExport);
    dest->addWidget(cbPrintAfterExport);
    dest->addWidget(cbOverwritePrompt);
    // Both destination buttons run rbSaveToFileClick, which enables or disables the file controls
    // to match.
    connect(rbCopyToClipBoard, &QRadioButton::clicked, this, &TExportAssiForm::rbSaveToFileClick);
    connect(rbSaveToFile, &QRadioButton::clicked, this, &TExportAssiForm::rbSaveToFileClick);
    connect(btnDestFile, &QPushButton::clicked, this, &TExportAssiForm::btnDestFileClick);
    connect(btnDestDir, &QPushButton::clicked, this, &TExportAssiForm::btnDestDirClick);

    gbOptions = named(new QGroupBox(QStringLiteral("Optionen")), "gbOptions");
    cbCloseAfterExport = named(new QCheckBox(QStringLiteral("Fenster nach Export schließen")), "cbCloseAfterExport");
    // Checked by default; LoadSettings overrides this with the stored value.
    cbCloseAfterExport->setChecked(true);
    cbPrintPreview = named(new QCheckBox(QStringLiteral("Druckvorschau")), "cbPrintPreview");
    lCopies = named(new QLabel(QStringLiteral("Exemplare:")), "lCopies");
    // Copies range from 1 to 99 and are enabled only for printing.
    seCopies = spinBox("seCopies", 1, 99);
    lCopies->setBuddy(seCopies);
    lImageFormat = named(new QLabel(QStringLiteral("Bildformat:")), "lImageFormat");
    cbImageFormat = named(new QComboBox, "cbImageFormat");
    for (const TImageFormatEntry &e : kImageFormats)
        cbImageFormat->addItem(QString::fromLatin1(e.Caption), int(e.Format));
    lImageFormat->setBuddy(cbImageFormat);
    auto *options = new QGridLayout(gbOptions);
    options->addWidget(cbCloseAfterExport, 0, 0, 1, 2);
    options->addWidget(cbPrintPreview, 1, 0, 1, 2);
    options->addWidget(lCopies, 2, 0);
    options->addWidget(seCopies, 2, 1, Qt::AlignLeft);
    options->addWidget(lImageFormat, 3, 0);
    options->addWidget(cbImageFormat, 3, 1, Qt::AlignLeft);
    options->setColumnStretch(1, 1);
    // Turning preview on or off switches the export button's caption between "Vorschau" and
    // "Drucken" when printing.
    connect(cbPrintPreview, &QCheckBox::toggled, this, &TExportAssiForm::UpdateExportCaption);
    connect(cbImageFormat, &QComboBox::currentIndexChanged, this, [this] {
        // The destination's extension follows the picture format only while the picture export is
        // selected; for other formats it does not depend on this box.
        if (SelectedFormat() == efImage)
            ChangeFileExt();
    });

    auto *right = new QVBoxLayout;
    right->addWidget(gbDest);
    right->addWidget(gbOptions);
    right->addStretch();
    auto *page = new QHBoxLayout(tsFormat);
    page->addWidget(rgFormat);
    page->addLayout(right, 1);
    pcMain->addTab(tsFormat, QStringLiteral("Format"));
}

void TExportAssiForm::BuildFieldsPage()
{
    tsFields = named(new QWidget, "tsFields");
    lFieldsHint1 =
        named(new QLabel(QStringLiteral("Markieren Sie die Felder, die ausgegeben werden sollen.")), "lFieldsHint1");
    lFieldsHint2 = named(
        new QLabel(QStringLiteral("Alle markierten Felder werden in der angegebenen Reihenfolge ausgegeben.")),
        "lFieldsHint2");
    lvFields = named(new TListView, "lvFields");
    // The columns are caption, alignment, width in characters and width in mm; rgFormatClick hides
    // columns 1 to 3 according to the format.
    lvFields->setColumnCount(4);
    lvFields->setHeaderLabels({QStringLiteral("Beschriftung"), QStringLiteral("Ausrichtung"),
                               QStringLiteral("Breite Zeichen"), QStringLiteral("Breite mm")});
    lvFields->setRootIsDecorated(false);
    lvFields->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last section does not stretch, so column 0 can be widened by LV_MaximizeColumn to fill
    // the rest.
    lvFields->header()->setStretchLastSection(false);
    lvFields->header()->setMinimumSectionSize(0);
    // The filter reacts to resize events, on which column 0 is widened again.
    lvFields->installEventFilter(this);
    connect(lvFields, &QTreeWidget::itemSelectionChanged, this, &TExportAssiForm::FieldSelected);
    // Fires for check box changes and also for text that RefreshFieldItem sets; FieldItemChanged
    // sorts these apart.
    connect(lvFields, &QTreeWidget::itemChanged, this, &TExportAssiForm::FieldItemChanged);

    btnFieldUp = named(new QPushButton(QStringLiteral("Nach oben")), "btnFieldUp");
    btnFieldDown = named(new QPushButton(QStringLiteral("Nach unten")), "btnFieldDown");
    connect(btnFieldUp, &QPushButton::clicked, this, [this] {
        // Moving changes whether the item can move further, so the buttons are re-evaluated after
        // each move.
        LV_ItemUp(lvFields);
        UpdateFieldButtons();
    });
    connect(btnFieldDown, &QPushButton::clicked, this, [this] {
        LV_ItemDown(lvFields);
        UpdateFieldButtons();
    });

    lFieldCaption = named(new QLabel(QStringLiteral("Beschriftung:")), "lFieldCaption");
    eFieldCaption = named(new QLineEdit, "eFieldCaption");
    lFieldCaption->setBuddy(eFieldCaption);
    btnFieldCaptionDef = named(new QPushButton(QStringLiteral("Standard")), "btnFieldCaptionDef");
    lFieldAlignment = named(new QLabel(QStringLiteral("Ausrichtung:")), "lFieldAlignment");
    cbFieldAlignment = named(new QComboBox, "cbFieldAlignment");
    fillAlignments(cbFieldAlignment);
    lFieldAlignment->setBuddy(cbFieldAlignment);
    lFieldWidthChars = named(new QLabel(QStringLiteral("Breite in Zeichen:")), "lFieldWidthChars");
    eFieldWidthChars = named(new QLineEdit, "eFieldWidthChars");
    lFieldWidthMM = named(new QLabel(QStringLiteral("Breite in mm:")), "lFieldWidthMM");
    eFieldWidthMM = named(new QLineEdit, "eFieldWidthMM");
    for (QLineEdit *e : {eFieldWidthChars, eFieldWidthMM}) {
        // Four digits at most, so widths range from 0 to 9999; typed keys are also filtered by
        // AcceptKeyInt in eventFilter.
        e->setMaxLength(4);
        e->setMaximumWidth(80);
        e->installEventFilter(this);
        connect(e, &QLineEdit::editingFinished, this, [e] { AcceptIntEmpty(e, false); });
        // Any edit writes all of the shown properties back to the selected field through
        // FieldEdited.
        connect(e, &QLineEdit::textChanged, this, &TExportAssiForm::FieldEdited);
    }
    lFieldWidthChars->setBuddy(eFieldWidthChars);
    lFieldWidthMM->setBuddy(eFieldWidthMM);
    connect(eFieldCaption, &QLineEdit::textChanged, this, &TExportAssiForm::FieldEdited);
    connect(cbFieldAlignment, &QComboBox::currentIndexChanged, this, &TExportAssiForm::FieldEdited);
    connect(btnFieldCaptionDef, &QPushButton::clicked, this, &TExportAssiForm::btnFieldCaptionDefClick);

    lFieldNamesDisplayType = named(new QLabel(QStringLiteral("In erster Zeile ausgeben:")), "lFieldNamesDisplayType");
    cbFieldNamesDisplayType = named(new QComboBox, "cbFieldNamesDisplayType");
    // Each entry carries its TFieldNamesDisplayType, which is what FieldNamesDisplayType returns
    // and what SaveSettings stores.
    cbFieldNamesDisplayType->addItem(QStringLiteral("Nichts"), int(fndNone));
    cbFieldNamesDisplayType->addItem(QStringLiteral("Feldname"), int(fndNames));
    cbFieldNamesDisplayType->addItem(QStringLiteral("Feldbeschriftung"), int(fndCaption));
    lFieldNamesDisplayType->setBuddy(cbFieldNamesDisplayType);
    btnResetFields = named(new QPushButton(QStringLiteral("Zurücksetzen...")), "btnResetFields");
    connect(btnResetFields, &QPushButton::clicked, this, &TExportAssiForm::btnResetFieldsClick);

    auto *moves = new QVBoxLayout;
    moves->addWidget(btnFieldUp);
    moves->addWidget(btnFieldDown);
    moves->addStretch();
    auto *list = new QHBoxLayout;
    list->addWidget(lvFields, 1);
    list->addLayout(moves);

    auto *edits = new QGridLayout;
    edits->addWidget(lFieldCaption, 0, 0);
    edits->addWidget(eFieldCaption, 0, 1, 1, 2);
    edits->addWidget(btnFieldCaptionDef, 0, 3);
    edits->addWidget(lFieldAlignment, 1, 0);
    edits->addWidget(cbFieldAlignment, 1, 1);
    edits->addWidget(lFieldWidthChars, 2, 0);
    edits->addWidget(eFieldWidthChars, 2, 1);
    edits->addWidget(lFieldWidthMM, 3, 0);
    edits->addWidget(eFieldWidthMM, 3, 1);
    edits->setColumnStretch(2, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lFieldNamesDisplayType);
    bottom->addWidget(cbFieldNamesDisplayType);
    bottom->addStretch();
    bottom->addWidget(btnResetFields);

    auto *page = new QVBoxLayout(tsFields);
    page->addWidget(lFieldsHint1);
    page->addWidget(lFieldsHint2);
    page->addLayout(list, 1);
    page->addLayout(edits);
    page->addLayout(bottom);
    pcMain->addTab(tsFields, QStringLiteral("Felder"));
    // With the list still empty, this clears and disables the edit controls until a field is
    // selected.
    FieldSelected();
}

void TExportAssiForm::BuildCsvPage()
{
    tsCSV = named(new QWidget, "tsCSV");
    gbCSVSepFile = named(new QGroupBox(QStringLiteral("Export in Datei")), "gbCSVSepFile");
    frmCSVSepFile = named(new TframeCSVSep, "frmCSVSepFile");
    gbCSVSepClipboard = named(new QGroupBox(QStringLiteral("Export in Zwischenablage")), "gbCSVSepClipboard");
    frmCSVSepClipboard = named(new TframeCSVSep, "frmCSVSepClipboard");
    // The file frame is initialized with false and the clipboard frame with true;
    // ChoicesFromControls later picks one of them by destination.
    frmCSVSepFile->Init(false);
    frmCSVSepClipboard->Init(true);
    for (auto [box, frame] : {std::pair{gbCSVSepFile, frmCSVSepFile}, std::pair{gbCSVSepClipboard, frmCSVSepClipboard}}) {
        // Each frame's own field-name check box is hidden; the first line of output is chosen
        // through cbFieldNamesDisplayType on the fields tab.
        frame->cbHasFieldNames->hide();
        auto *l = new QVBoxLayout(box);
        l->addWidget(frame);
    }
    cbCsvReplaceLB =
        named(new QCheckBox(QStringLiteral("Zeilenumbrüche in Feldern ersetzen durch")), "cbCsvReplaceLB");
    eCsvReplaceLB = named(new QLineEdit, "eCsvReplaceLB");
    eCsvReplaceLB->setMaxLength(10);
    eCsvReplaceLB->setMaximumWidth(100);
    lCsvEncoding = named(new QLabel(QStringLiteral("Zeichenkodierung:")), "lCsvEncoding");
    cbCsvEncoding = named(new QComboBox, "cbCsvEncoding");
    const std::pair<const char *, TEncoding *> encodings[] = {
        {"UTF-8", TEncoding::UTF8()},
        {"UTF-8 ohne BOM", TEncodingTav2::GetUTF8woBOM()},
        {"ANSI", TEncoding::ANSI()},
    };
    for (const auto &[caption, encoding] : encodings)
        cbCsvEncoding->addItem(QString::fromUtf8(caption), QVariant::fromValue<void *>(encoding));
    lCsvEncoding->setBuddy(cbCsvEncoding);

    auto *frames = new QHBoxLayout;
    frames->addWidget(gbCSVSepFile);
    frames->addWidget(gbCSVSepClipboard);
    auto *replace = new QHBoxLayout;
    replace->addWidget(cbCsvReplaceLB);
    replace->addWidget(eCsvReplaceLB);
    replace->addStretch();
    auto *encoding = new QHBoxLayout;
    encoding->addWidget(lCsvEncoding);
    encoding->addWidget(cbCsvEncoding);
    encoding->addStretch();
    auto *page = new QVBoxLayout(tsCSV);
    page->addLayout(frames);
    page->addLayout(replace);
    page->addLayout(encoding);
    page->addStretch();
    pcMain->addTab(tsCSV, QStringLiteral("CSV-Optionen"));
}

void TExportAssiForm::BuildHtmlPage()
{
    tsHTML = named(new QWidget, "tsHTML");
    auto *page = new QVBoxLayout(tsHTML);
    // Builds a caption row with its "Standard" button and the memo below it. The lambda captures
    // the page layout by reference and is only called during this method, while the click handler
    // copies what it needs.
    auto memo = [&](const QString &caption, QPlainTextEdit *&edit, QPushButton *&button, const char *editName,
                    const char *buttonName) {
        auto *label = new QLabel(caption);
        edit = named(new QPlainTextEdit, editName);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        label->setBuddy(edit);
        button = named(new QPushButton(QStringLiteral("Standard")), buttonName);
        auto *row = new QHBoxLayout;
        row->addWidget(label);
        row->addStretch();
        row->addWidget(button);
        page->addLayout(row);
        page->addWidget(edit, 1);
        connect(button, &QPushButton::clicked, this, [this, caption, edit] {
            const QString msg = QStringLiteral("Standard %1 eintragen und vorhandenen Angaben überschreiben?")
                                    .arg(caption);
            if (MessageDlg(msg, mtConfirmation, mbYesNo) != mrYes)
                return;
            // Without ExportAssi the default for template 0 is used.
            const int id = ExportAssi ? ExportAssi->HtmlTemplateID : 0;
            // Head or foot is decided by comparing with mHTMLCodeHead, which is assigned by the
            // first memo call before any click can happen.
            setMemoText(edit, edit == mHTMLCodeHead ? HtmlDefaultHead(id) : HtmlDefaultFoot(id));
        });
    };
    memo(QStringLiteral("Head"), mHTMLCodeHead, btnHTMLCodeHeadDef, "mHTMLCodeHead", "btnHTMLCodeHeadDef");
    memo(QStringLiteral("Foot"), mHTMLCodeFoot, btnHTMLCodeFootDef, "mHTMLCodeFoot", "btnHTMLCodeFootDef");
    pcMain->addTab(tsHTML, QStringLiteral("HTML-Optionen"));
}

void TExportAssiForm::BuildTxtPage()
{
    tsTXT = named(new QWidget, "tsTXT");
    // The only TXT option; ChoicesFromControls passes it on as TxtBlankBetweenCols.
    cbTxtBlankBetweenCols = named(new QCheckBox(QStringLiteral("Leerzeichen zwischen Spalten")), "cbTxtBlankBetweenCols");
    auto *page = new QVBoxLayout(tsTXT);
    page->addWidget(cbTxtBlankBetweenCols);
    page->addStretch();
    pcMain->addTab(tsTXT, QStringLiteral("Txt-Optionen"));
}

void TExportAssiForm::BuildPagePage()
{
    tsPage = named(new QWidget, "tsPage");

    gbPrinter = named(new QGroupBox(QStringLiteral("Drucker")), "gbPrinter");
    cbPrinter = named(new QComboBox, "cbPrinter");
    cbPrinter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnPrinterSetup = named(new QPushButton(QStringLiteral("&Einrichten...")), "btnPrinterSetup");
    // PrinterChanged ignores index changes made while PrintTool's AllowChangeEvent is off, so
    // refilling this box does not switch the printer.
    connect(cbPrinter, &QComboBox::currentIndexChanged, this, &TExportAssiForm::PrinterChanged);
    connect(btnPrinterSetup, &QPushButton::clicked, this, &TExportAssiForm::btnPrinterSetupClick);
    auto *printer = new QHBoxLayout(gbPrinter);
    printer->addWidget(cbPrinter);
    printer->addWidget(btnPrinterSetup);

    rgPaperSize = named(new QGroupBox(QStringLiteral("Papierformat")), "rgPaperSize");
    bgPaperSize = new QButtonGroup(this);
    bgPaperSize->setObjectName(QStringLiteral("bgPaperSize"));
    auto *paper = new QVBoxLayout(rgPaperSize);
    const std::pair<const char *, TTavPaperSize> papers[] = {
        {"DIN A4", pgsA4}, {"DIN A5", pgsA5}, {"DIN A6", pgsA6}, {"Benutzerdefiniert", pgsCustom}};
    // Each button's id is its TTavPaperSize value, read back by PaperSizeChanged, GuiToPrintTool
    // and ChoicesFromControls. The object name drops the first three characters of
    // PaperSizeToStr's text.
    for (const auto &[caption, size] : papers) {
        auto *rb = new QRadioButton(QString::fromUtf8(caption));
        rb->setObjectName(QStringLiteral("rbPaper") + PaperSizeToStr(size).mid(3));
        bgPaperSize->addButton(rb, size);
        paper->addWidget(rb);
    }
    connect(bgPaperSize, &QButtonGroup::idClicked, this, &TExportAssiForm::PaperSizeChanged);

    rgOrientation = named(new QGroupBox(QStringLiteral("Orientierung")), "rgOrientation");
    rbPortrait = named(new QRadioButton(QStringLiteral("Hochformat")), "rbPortrait");
    rbLandscape = named(new QRadioButton(QStringLiteral("Querformat")), "rbLandscape");
    rbPortrait->setChecked(true);
    auto *orientation = new QVBoxLayout(rgOrientation);
    orientation->addWidget(rbPortrait);
    orientation->addWidget(rbLandscape);
    orientation->addStretch();

    gbPaperOptions = named(new QGroupBox(QStringLiteral("Papieroptionen")), "gbPaperOptions");
    cbOutputBin = named(new QComboBox, "cbOutputBin");
    cbDuplex = named(new QComboBox, "cbDuplex");
    // Bin and duplex index changes go straight to PrintTool.
    connect(cbOutputBin, &QComboBox::currentIndexChanged, this,
            [this](int i) { PrintTool->OutputBinChanged(i); });
    connect(cbDuplex, &QComboBox::currentIndexChanged, this, [this](int i) { PrintTool->DuplexChanged(i); });
    // Fills the bin and duplex boxes from PrintTool's state before any settings are loaded.
    ShowPrinterOptions();
    auto *paperOptions = new QFormLayout(gbPaperOptions);
    paperOptions->addRow(QStringLiteral("Papierfach:"), cbOutputBin);
    paperOptions->addRow(QStringLiteral("Duplex:"), cbDuplex);

    gbPaperCustomSize = named(new QGroupBox(QStringLiteral("Papiergröße")), "gbPaperCustomSize");
    // Custom page sizes range from 5 to 999 mm and are enabled only for pgsCustom.
    sePageWidth = spinBox("sePageWidth", 5, 999);
    sePageHeight = spinBox("sePageHeight", 5, 999);
    auto *customSize = new QFormLayout(gbPaperCustomSize);
    customSize->addRow(QStringLiteral("Breite (mm):"), sePageWidth);
    customSize->addRow(QStringLiteral("Höhe (mm):"), sePageHeight);

    gbMargins = named(new QGroupBox(QStringLiteral("Ränder (mm)")), "gbMargins");
    seMarginLeft = spinBox("seMarginLeft", 0, 999);
    seMarginTop = spinBox("seMarginTop", 0, 999);
    seMarginRight = spinBox("seMarginRight", 0, 999);
    seMarginBottom = spinBox("seMarginBottom", 0, 999);
    auto *margins = new QGridLayout(gbMargins);
    margins->addWidget(new QLabel(QStringLiteral("Links:")), 0, 0);
    margins->addWidget(seMarginLeft, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("Oben:")), 0, 2);
    margins->addWidget(seMarginTop, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("Rechts:")), 1, 0);
    margins->addWidget(seMarginRight, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("Unten:")), 1, 2);
    margins->addWidget(seMarginBottom, 1, 3);
    for (QSpinBox *s : {seMarginLeft, seMarginTop, seMarginRight, seMarginBottom})
        connect(s, &QSpinBox::valueChanged, this, &TExportAssiForm::MarginsChanged);

    gbFontTextFile = named(new QGroupBox(QStringLiteral("Schrift")), "gbFontTextFile");
    lFontTextFile = named(new QLabel, "lFontTextFile");
    btnFontTextFile = named(new QPushButton(QStringLiteral("Ändern...")), "btnFontTextFile");
    auto *font = new QHBoxLayout(gbFontTextFile);
    font->addWidget(lFontTextFile, 1);
    font->addWidget(btnFontTextFile);
    connect(btnFontTextFile, &QPushButton::clicked, this,
            [this] { ChooseFont(FontTextFile, FontTextFileColor, lFontTextFile); });

    cbRecordLines = named(new QCheckBox(QStringLiteral("Line zwischen Datensätzen")), "cbRecordLines");

    gbGroupHeader = named(new QGroupBox(QStringLiteral("Gruppenkopfzeile")), "gbGroupHeader");
    btnGroupHeaderFontColor = named(new QPushButton, "btnGroupHeaderFontColor");
    btnGroupHeaderColor = named(new QPushButton, "btnGroupHeaderColor");
    auto *group = new QHBoxLayout(gbGroupHeader);
    group->addWidget(new QLabel(QStringLiteral("Schriftfarbe:")));
    group->addWidget(btnGroupHeaderFontColor);
    group->addSpacing(12);
    group->addWidget(new QLabel(QStringLiteral("Hintergrund:")));
    group->addWidget(btnGroupHeaderColor);
    group->addStretch();
    for (QPushButton *b : {btnGroupHeaderFontColor, btnGroupHeaderColor})
        b->setFixedSize(40, 22);
    connect(btnGroupHeaderFontColor, &QPushButton::clicked, this,
            [this] { ChooseColor(btnGroupHeaderFontColor, GroupHeaderFontColor); });
    connect(btnGroupHeaderColor, &QPushButton::clicked, this,
            [this] { ChooseColor(btnGroupHeaderColor, GroupHeaderColor); });

    lLineSpacing = named(new QLabel(QStringLiteral("Zeilenabstand:")), "lLineSpacing");
    // Measured in tenths of a millimetre, as the unit label says, so the default of 4 means 0.4
    // mm.
    seLineSpacing = spinBox("seLineSpacing", 0, 999);
    lLineSpacing->setBuddy(seLineSpacing);
    lLineSpacingUnit = named(new QLabel(QStringLiteral("Zehntelmillimeter")), "lLineSpacingUnit");
    auto *spacing = new QHBoxLayout;
    spacing->addWidget(lLineSpacing);
    spacing->addWidget(seLineSpacing);
    spacing->addWidget(lLineSpacingUnit);
    spacing->addStretch();

    auto *paperRow = new QHBoxLayout;
    paperRow->addWidget(rgPaperSize);
    paperRow->addWidget(rgOrientation);
    paperRow->addWidget(gbPaperCustomSize);
    auto *marginRow = new QHBoxLayout;
    marginRow->addWidget(gbMargins);
    marginRow->addWidget(gbPaperOptions);
    auto *lowerRow = new QHBoxLayout;
    lowerRow->addWidget(gbFontTextFile, 1);
    lowerRow->addWidget(gbGroupHeader);

    // Showing or hiding the printer box moves everything below it.
    auto *page = new QVBoxLayout(tsPage);
    page->addWidget(gbPrinter);
    page->addLayout(paperRow);
    page->addLayout(marginRow);
    page->addLayout(lowerRow);
    page->addWidget(cbRecordLines);
    page->addLayout(spacing);
    page->addStretch();
    pcMain->addTab(tsPage, QStringLiteral("Drucker/Seite"));
}

void TExportAssiForm::BuildHeadFootPage()
{
    tsHeadFoot = named(new QWidget, "tsHeadFoot");
    auto *page = new QVBoxLayout(tsHeadFoot);
    auto part = [&](const QString &textCaption, const QString &fontCaption, QLineEdit *&text, QPushButton *&var,
                    QLabel *&borderLabel, QComboBox *&border, QLabel *&alignLabel, QComboBox *&align,
                    QGroupBox *&fontBox, QLabel *&fontLabel, QPushButton *&fontButton, const QString &prefix) {
        // With the prefix "ePageHead", n("Text") gives "ePageHeadText", and prefix.mid(1) drops
        // the leading "e", so the other controls become "btnPageHeadVar", "lPageHeadBorder" and so
        // on.
        auto n = [&](const char *suffix) { return prefix + QString::fromLatin1(suffix); };
        auto *label = new QLabel(textCaption);
        text = new QLineEdit;
        text->setObjectName(n("Text"));
        // Header and footer texts are limited to 1000 characters.
        text->setMaxLength(1000);
        label->setBuddy(text);
        var = new QPushButton(QStringLiteral("..."));
        var->setObjectName(QStringLiteral("btn") + prefix.mid(1) + QStringLiteral("Var"));
        var->setToolTip(QStringLiteral("Variable für Seitennummer einfügen"));
        var->setFixedWidth(var->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
        borderLabel = new QLabel(QStringLiteral("Rahmen:"));
        borderLabel->setObjectName(QStringLiteral("l") + prefix.mid(1) + QStringLiteral("Border"));
        border = new QComboBox;
        border->setObjectName(QStringLiteral("cb") + prefix.mid(1) + QStringLiteral("Border"));
        fillBorders(border);
        borderLabel->setBuddy(border);
        alignLabel = new QLabel(QStringLiteral("Ausrichtung:"));
        alignLabel->setObjectName(QStringLiteral("l") + prefix.mid(1) + QStringLiteral("Alignment"));
        align = new QComboBox;
        align->setObjectName(QStringLiteral("cb") + prefix.mid(1) + QStringLiteral("Alignment"));
        fillAlignments(align);
        alignLabel->setBuddy(align);
        fontBox = new QGroupBox(fontCaption);
        fontBox->setObjectName(QStringLiteral("gb") + prefix.mid(1) + QStringLiteral("Font"));
        fontLabel = new QLabel;
        fontLabel->setObjectName(QStringLiteral("l") + prefix.mid(1) + QStringLiteral("Font"));
        fontButton = new QPushButton(QStringLiteral("Ändern..."));
        fontButton->setObjectName(QStringLiteral("btn") + prefix.mid(1) + QStringLiteral("Font"));
        auto *fontRow = new QHBoxLayout(fontBox);
        fontRow->addWidget(fontLabel, 1);
        fontRow->addWidget(fontButton);

        auto *textRow = new QHBoxLayout;
        textRow->addWidget(text, 1);
        textRow->addWidget(var);
        auto *choices = new QHBoxLayout;
        choices->addWidget(borderLabel);
        choices->addWidget(border);
        choices->addSpacing(12);
        choices->addWidget(alignLabel);
        choices->addWidget(align);
        choices->addStretch();
        page->addWidget(label);
        page->addLayout(textRow);
        page->addLayout(choices);
        page->addWidget(fontBox);
        // The click handler gets the edit pointer by value, so it does not rely on the lambda's
        // reference parameters after part returns.
        QLineEdit *edit = text;
        connect(var, &QPushButton::clicked, this, [this, edit] { AddPageNrVar(edit); });
    };
    // The header controls are built first and the footer controls second, so the header comes
    // first on the page.
    part(QStringLiteral("Kopfzeile Text:"), QStringLiteral("Textformat für Kopfzeile"), ePageHeadText, btnPageHeadVar,
         lPageHeadBorder, cbPageHeadBorder, lPageHeadAlignment, cbPageHeadAlignment, gbPageHeadFont, lPageHeadFont,
         btnPageHeadFont, QStringLiteral("ePageHead"));
    page->addSpacing(12);
    part(QStringLiteral("Fußzeile Text:"), QStringLiteral("Textformat für Fußzeile"), ePageFootText, btnPageFootVar,
         lPageFootBorder, cbPageFootBorder, lPageFootAlignment, cbPageFootAlignment, gbPageFootFont, lPageFootFont,
         btnPageFootFont, QStringLiteral("ePageFoot"));
    page->addStretch();
    // Header and footer fonts are edited directly in PrintTool's PageHead and PageFoot, unlike the
    // text font, which is kept in FontTextFile.
    connect(btnPageHeadFont, &QPushButton::clicked, this,
            [this] { ChooseFont(PrintTool->PageHead.Font, PrintTool->PageHead.FontColor, lPageHeadFont); });
    connect(btnPageFootFont, &QPushButton::clicked, this,
            [this] { ChooseFont(PrintTool->PageFoot.Font, PrintTool->PageFoot.FontColor, lPageFootFont); });
    pcMain->addTab(tsHeadFoot, QStringLiteral("Kopf-/Fußzeile"));
}

// ---------------------------------------------------------------- showing

void TExportAssiForm::showEvent(QShowEvent *Event)
{
    // The base class handles the event first. Settings are loaded only on the first show, and
    // again on a later show if ExportAssi was missing the first time.
    QDialog::showEvent(Event);
    if (!FormShowDone)
        FormShow();
}

void TExportAssiForm::FormShow()
{
    // Without ExportAssi nothing is loaded and FormShowDone stays false, so done will not store
    // anything either.
    if (FormShowDone || !ExportAssi)
        return;
    TExportAssi &assi = *ExportAssi;
    // The fields tab appears only when the host lets the fields be configured.
    pcMain->setTabVisible(pcMain->indexOf(tsFields), assi.ConfigFields);
    // The default caption button needs the host's OnGetDefFieldCaption handler, so it is shown
    // only when the handler is set.
    btnFieldCaptionDef->setVisible(bool(assi.OnGetDefFieldCaption));
    setWindowTitle(assi.Caption.isEmpty() ? QStringLiteral("Export") : assi.Caption);

    std::unique_ptr<TTavIni> stored;
    try {
        // The TTavIni constructor raises Exception when the settings file cannot be read.
        stored = std::make_unique<TTavIni>(assi.IniFileName, assi.IniFormat);
    } catch (const Exception &e) {
        // An unreadable settings file: the dialog shows the defaults.
        MessageDlg(e.Message(), mtError, mbOKOnly);
        stored = std::make_unique<TTavIni>(QString());
    }
    TTavIni &ini = *stored;
    // Field order, captions and widths are read only for hosts that configure fields.
    if (assi.ConfigFields)
        LoadFields(ini);
    LoadSettings(ini);
    fmPDFOpt->Init(ini, kSecPdfOpt);
    fmPDFOpt->SetAutoLaunchVisible(false);
    // The PDF frame's profile buttons work on the same settings file and format that the dialog
    // reads.
    fmPDFOpt->IniName = assi.IniFileName;
    fmPDFOpt->IniFormat = assi.IniFormat;

    // The layout lets the destination box end just before the first visible button.
    btnDestDir->setVisible(!assi.DestDir.isEmpty());
    // Set only after loading. From now on list resizes re-widen column 0 and done stores the
    // settings.
    FormShowDone = true;
    LV_MaximizeColumn(lvFields, 0);
}

void TExportAssiForm::LoadFields(TCustomIniFile &Ini)
{
    TExpFieldList &fields = ExportAssi->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TExpField &f = *fields[i];
        const QString section = kFieldSectionPrefix + f.GetId();
        if (!Ini.SectionExists(section))
            continue;
        // Fields without a section keep the values the host gave them; only stored keys change the
        // field.
        f.Selected = Ini.ReadBool(section, QStringLiteral("Selected"), true);
        // A missing ListPos key defaults to the field's current index, so such a field keeps its
        // place among the sorted ones.
        f.ListPos = Ini.ReadInteger(section, QStringLiteral("ListPos"), i);
        const QString caption = Ini.ReadString(section, QStringLiteral("Caption"), QString());
        if (!caption.isEmpty())
            f.Caption = caption;
        const QString alignment = Ini.ReadString(section, QStringLiteral("Alignment"), QString());
        if (!alignment.isEmpty())
            f.Alignment = StrToAlignmentDef(alignment, taLeftJustify);
        // Zero counts as not stored, so a stored width of 0 leaves the host's width unchanged; the
        // same holds for the character width below.
        if (const int mm = Ini.ReadInteger(section, QStringLiteral("WidthInMM"), 0))
            f.WidthInMM = mm;
        if (const int chars = Ini.ReadInteger(section, QStringLiteral("WidthInChars"), 0))
            f.WidthInChars = chars;
    }

    // Stable, so fields with the same position keep the host's order.
    std::vector<TExpField *> order;
    for (int i = 0; i < fields.Count(); ++i)
        order.push_back(fields[i]);
    // For example, ListPos values A=1, B=0 and C=1 give the order B, A, C.
    std::stable_sort(order.begin(), order.end(),
                     [](const TExpField *a, const TExpField *b) { return a->ListPos < b->ListPos; });
    // Moving each field in sorted order to index i makes the host's field list match the sorted
    // order.
    for (int i = 0; i < int(order.size()); ++i)
        fields.Move(fields.IndexOf(order[i]), i);

    // Filling the list fires itemChanged; with the guard off, FieldItemChanged ignores these
    // events.
    m_allowSaveFieldProps = false;
    lvFields->clear();
    for (TExpField *f : order) {
        // Each item keeps its TExpField pointer, which LV_ItemData returns everywhere else in the
        // dialog.
        TListItem *item = lvFields->AddItem(QString(), {}, f);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        RefreshFieldItem(item);
    }
    m_allowSaveFieldProps = true;
    FieldSelected();
}

void TExportAssiForm::LoadSettings(TCustomIniFile &Ini)
{
    // Default separators are ";" for files and a tab for the clipboard, used when the sections
    // hold no values.
    frmCSVSepFile->LoadFromIni(Ini, QStringLiteral("CSV"), QStringLiteral(";"));
    frmCSVSepClipboard->LoadFromIni(Ini, QStringLiteral("CsvClipboard"), QStringLiteral("\t"));

    cbCsvReplaceLB->setChecked(Ini.ReadBool(kSecAssi, QStringLiteral("CsvReplaceLB"), true));
    // Read through INI_ReadStringSpaces; the default is ", ".
    eCsvReplaceLB->setText(INI_ReadStringSpaces(Ini, kSecAssi, QStringLiteral("CsvReplaceLbWith"), QStringLiteral(", ")));
    CB_SetEncoding(cbCsvEncoding,
                   StorageFmtToEncoding(Ini.ReadString(kSecAssi, QStringLiteral("CsvEncoding"), QString())));
    cbCloseAfterExport->setChecked(Ini.ReadBool(kSecAssi, QStringLiteral("CloseAfterExport"), true));
    cbPrintPreview->setChecked(Ini.ReadBool(kSecAssi, QStringLiteral("PrintPreview"), false));
    const int imageIndex = Ini.ReadInteger(kSecAssi, QStringLiteral("ImageFormat"), 0);
    // A stored index outside the list, such as 7 with six entries, falls back to entry 0.
    cbImageFormat->setCurrentIndex(imageIndex >= 0 && imageIndex < cbImageFormat->count() ? imageIndex : 0);
    cbOpenAfterExport->setChecked(Ini.ReadBool(kSecAssi, QStringLiteral("OpenAfterExport"), true));
    cbPrintAfterExport->setChecked(Ini.ReadBool(kSecAssi, QStringLiteral("PrintAfterExport"), false));
    cbOverwritePrompt->setChecked(Ini.ReadBool(kSecAssi, QStringLiteral("OverwritePrompt"), true));
    // Setting one radio button unchecks the other, because both share the same group box.
    if (Ini.ReadBool(kSecAssi, QStringLiteral("CopyToClipBoard"), false))
        rbCopyToClipBoard->setChecked(true);
    else
        rbSaveToFile->setChecked(true);
    cbRecordLines->setChecked(Ini.ReadBool(kSecAssi, QStringLiteral("RecordLines"), false));
    CB_MRULoad(*cbDestFile, Ini, kSecDestHistory, true, QString());

    // An unknown stored string gives efPDF, and SelectFormat falls back to the first offered
    // format when the result has no button.
    const TExpFormat format =
        StrToExpFormat(Ini.ReadString(kSecAssi, QStringLiteral("ExpFormat"), ExpFormatToStr(efPDF)), efPDF);
    SelectFormat(format);
    // setChecked does not emit idClicked, so rgFormatClick is run here to set tabs, columns and
    // destination controls for the loaded format.
    rgFormatClick();

    const TFieldNamesDisplayType fnd = StrToFieldNamesDisplayType(
        Ini.ReadString(kSecAssi, QStringLiteral("FieldNamesDisplayType"), FieldNamesDisplayTypeToStr(fndCaption)),
        fndCaption);
    // findData gives -1 for a type that is not listed, which leaves no entry chosen;
    // FieldNamesDisplayType then returns fndNames.
    cbFieldNamesDisplayType->setCurrentIndex(cbFieldNamesDisplayType->findData(int(fnd)));

    LoadHtmlMemos(Ini);

    // The default text font is Arial 11.
    INI_ReadFont(Ini, kSecAssi, QStringLiteral("FontTextFile"), FontTextFile, FontTextFileColor,
                 QStringLiteral("Arial"), 11, {}, 0, AllFontStyles);
    // PrintTool reads printer settings from "Print" and page and header/footer settings from
    // "ExportPage"; PrintToolToGui below shows them.
    PrintTool->LoadFromIni(Ini, QStringLiteral("Print"));
    PrintTool->LoadPageFromIni(Ini, QStringLiteral("ExportPage"));

    // Margin and spacing boxes are set here; setValue emits valueChanged only when the value
    // differs from the current one.
    seCopies->setValue(Ini.ReadInteger(kSecAssi, QStringLiteral("Copies"), 1));
    seMarginLeft->setValue(Ini.ReadInteger(kSecAssi, QStringLiteral("MarginLeft"), 10));
    seMarginRight->setValue(Ini.ReadInteger(kSecAssi, QStringLiteral("MarginRight"), 10));
    seMarginTop->setValue(Ini.ReadInteger(kSecAssi, QStringLiteral("MarginTop"), 10));
    seMarginBottom->setValue(Ini.ReadInteger(kSecAssi, QStringLiteral("MarginBottom"), 10));
    seLineSpacing->setValue(Ini.ReadInteger(kSecAssi, QStringLiteral("LineSpacing"), 4));
    // Default values are given here as numbers, for use when the keys are missing.
    GroupHeaderColor = INI_ReadColor(Ini, kSecAssi, QStringLiteral("GroupHeaderColor"), 16764057);
    GroupHeaderFontColor = INI_ReadColor(Ini, kSecAssi, QStringLiteral("GroupHeaderFontColor"), 0);
    cbTxtBlankBetweenCols->setChecked(Ini.ReadBool(kSecAssi, QStringLiteral("TxtBlankBetweenCols"), true));

    // The host decides whether line spacing can be set. ChoicesFromControls passes the enabled
    // state on as LineSpacingEnabled.
    for (QWidget *w : std::initializer_list<QWidget *>{lLineSpacing, seLineSpacing, lLineSpacingUnit})
        w->setEnabled(ExportAssi->LineSpacingEnabled);
    PrintToolToGui();
    // A stored margin of 0 equals the spin box's start value, so no valueChanged fires for it.
    // This explicit call makes sure PrintTool gets all four margins anyway.
    MarginsChanged();
    ShowFontInLabel(FontTextFile, FontTextFileColor, lFontTextFile);
    PaintColorButton(btnGroupHeaderColor, GroupHeaderColor);
    PaintColorButton(btnGroupHeaderFontColor, GroupHeaderFontColor);
}

void TExportAssiForm::LoadHtmlMemos(TCustomIniFile &Ini)
{
    // Head and foot are kept per HTML template id, so each template has its own stored code.
    const int id = ExportAssi->HtmlTemplateID;
    const QString suffix = IntToStr(id);
    TStringList lines;
    INI_ReadStrings(Ini, kSecHtmlHead + suffix, lines, true);
    setMemoText(mHTMLCodeHead, linesToText(lines));
    // A memo that is empty or holds only whitespace gets the template's default code instead.
    if (mHTMLCodeHead->toPlainText().trimmed().isEmpty())
        setMemoText(mHTMLCodeHead, HtmlDefaultHead(id));
    INI_ReadStrings(Ini, kSecHtmlFoot + suffix, lines, true);
    setMemoText(mHTMLCodeFoot, linesToText(lines));
    if (mHTMLCodeFoot->toPlainText().trimmed().isEmpty())
        setMemoText(mHTMLCodeFoot, HtmlDefaultFoot(id));
}

void TExportAssiForm::PrintToolToGui()
{
    TTavPrintTool &t = *PrintTool;
    // When PaperSize has no radio button, the paper group is left as it is.
    if (QAbstractButton *b = bgPaperSize->button(t.PaperSize))
        b->setChecked(true);
    (t.Landscape() ? rbLandscape : rbPortrait)->setChecked(true);
    sePageWidth->setValue(t.PageWidth);
    sePageHeight->setValue(t.PageHeight);
    gbPaperCustomSize->setEnabled(t.PaperSize == pgsCustom);

    // The printers, with the remembered one chosen and its bins and duplex.
    t.LoadPrinters();
    // While the printer box is refilled, PrinterChanged returns at once, so clear, addItems and
    // setCurrentIndex do not change PrintTool's printer.
    t.AllowChangeEvent = false;
    cbPrinter->clear();
    if (t.Printers.isEmpty()) {
        cbPrinter->addItem(QStringLiteral("Kein Drucker vorhanden"));
        // With no printers, the placeholder entry is disabled, and GuiToPrintTool then keeps
        // PrinterName unchanged.
        cbPrinter->setEnabled(false);
        btnPrinterSetup->setEnabled(false);
    } else {
        cbPrinter->addItems(t.Printers);
        cbPrinter->setEnabled(true);
        btnPrinterSetup->setEnabled(true);
        // A remembered printer that is no longer listed gives indexOf -1, which max turns into the
        // first printer.
        cbPrinter->setCurrentIndex(std::max<qsizetype>(0, t.Printers.indexOf(t.PrinterName)));
    }
    t.AllowChangeEvent = true;
    ShowPrinterOptions();

    // Header and footer values go from PrintTool into the controls; GuiToPrintTool is the reverse.
    ePageHeadText->setText(t.PageHead.Caption);
    cbPageHeadBorder->setCurrentIndex(t.PageHead.Border);
    setAlignment(cbPageHeadAlignment, t.PageHead.Alignment);
    ShowFontInLabel(t.PageHead.Font, t.PageHead.FontColor, lPageHeadFont);
    ePageFootText->setText(t.PageFoot.Caption);
    cbPageFootBorder->setCurrentIndex(t.PageFoot.Border);
    setAlignment(cbPageFootAlignment, t.PageFoot.Alignment);
    ShowFontInLabel(t.PageFoot.Font, t.PageFoot.FontColor, lPageFootFont);
}

void TExportAssiForm::GuiToPrintTool()
{
    TTavPrintTool &t = *PrintTool;
    // With no paper button checked (id -1), PrintTool keeps its paper size.
    if (bgPaperSize->checkedId() >= 0)
        t.PaperSize = TTavPaperSize(bgPaperSize->checkedId());
    // Orientation is stored as 1 for landscape and 0 for portrait.
    t.Orientation = rbLandscape->isChecked() ? 1 : 0;
    t.PageWidth = sePageWidth->value();
    t.PageHeight = sePageHeight->value();
    // Only a real printer entry becomes the name; the disabled placeholder never does.
    if (cbPrinter->isEnabled())
        t.PrinterName = cbPrinter->currentText();
    t.PageHead.Caption = ePageHeadText->text();
    // A border box with no entry (index -1) is stored as border 0.
    t.PageHead.Border = THeadFootBorder(std::max(0, cbPageHeadBorder->currentIndex()));
    t.PageHead.Alignment = alignmentOf(cbPageHeadAlignment);
    t.PageFoot.Caption = ePageFootText->text();
    t.PageFoot.Border = THeadFootBorder(std::max(0, cbPageFootBorder->currentIndex()));
    t.PageFoot.Alignment = alignmentOf(cbPageFootAlignment);
}

// ---------------------------------------------------------------- format

TExpFormat TExportAssiForm::SelectedFormat() const
{
    // With nothing checked, checkedId is -1 and the first offered format is used.
    const int id = bgFormat->checkedId();
    return id < 0 ? kOfferedFormats[0] : TExpFormat(id);
}

void TExportAssiForm::SelectFormat(TExpFormat Format)
{
    // A format without a button, such as a stored efWord, selects the first offered format
    // instead.
    QAbstractButton *b = bgFormat->button(Format);
    (b ? b : bgFormat->button(kOfferedFormats[0]))->setChecked(true);
}

TImageFormat TExportAssiForm::GetImageFormat() const
{
    // With no entry chosen, the picture format is ifBMP.
    return cbImageFormat->currentIndex() < 0 ? ifBMP : TImageFormat(cbImageFormat->currentData().toInt());
}

TFieldNamesDisplayType TExportAssiForm::FieldNamesDisplayType() const
{
    // Without a choice the names are shown.
    return cbFieldNamesDisplayType->currentIndex() < 0 ? fndNames
                                                        : TFieldNamesDisplayType(cbFieldNamesDisplayType->currentData().toInt());
}

void TExportAssiForm::UpdateExportCaption()
{
    // Only printing shows a different caption, and it depends on the preview box.
    if (SelectedFormat() == efPrint)
        btnExport->setText(cbPrintPreview->isChecked() ? QStringLiteral("Vorschau") : QStringLiteral("Drucken"));
    else
        btnExport->setText(QStringLiteral("Exportieren"));
}

void TExportAssiForm::rgFormatClick()
{
    const TExpFormat f = SelectedFormat();
    // Preview is offered only when printing.
    const bool print = f == efPrint;
    cbPrintPreview->setEnabled(print);
    UpdateExportCaption();
    // When printing, the clipboard button is not touched here; rbSaveToFileClick disables the file
    // destination for printing.
    if (!print) {
        const bool clip = ClipboardAllowed(f);
        rbCopyToClipBoard->setEnabled(clip);
        // A format that cannot go to the clipboard moves a checked clipboard choice over to the
        // file.
        if (!clip && rbCopyToClipBoard->isChecked())
            rbSaveToFile->setChecked(true);
    }
    rbSaveToFileClick();

    // Each options tab is visible only for its own format.
    pcMain->setTabVisible(pcMain->indexOf(tsTXT), f == efTXT);
    pcMain->setTabVisible(pcMain->indexOf(tsHTML), f == efHTML);
    pcMain->setTabVisible(pcMain->indexOf(tsCSV), f == efCSV);
    pcMain->setTabVisible(pcMain->indexOf(tsPDF), f == efPDF);
    const bool page = isPageFormat(f);
    pcMain->setTabVisible(pcMain->indexOf(tsPage), page);
    pcMain->setTabVisible(pcMain->indexOf(tsHeadFoot), page);
    gbPrinter->setVisible(print);
    gbPaperOptions->setVisible(print);
    // The printer box and paper options appear only when printing, so the tab is named to match.
    pcMain->setTabText(pcMain->indexOf(tsPage), print ? QStringLiteral("Drucker/Seite") : QStringLiteral("Seite"));
    lCopies->setEnabled(print);
    seCopies->setEnabled(print);

    // The destination file's extension is changed to match the newly chosen format.
    ChangeFileExt();

    // The member is set from the free function of the same name, so the member is always
    // recomputed for the current format.
    ShowFieldWidthInMM = ::ShowFieldWidthInMM(f);
    const bool chars = f == efTXT;
    // Alignment is shown for TXT, for formats with mm widths, and for Excel and HTML.
    const bool alignment = chars || ShowFieldWidthInMM || f == efExcel || f == efHTML;
    lFieldAlignment->setVisible(alignment);
    cbFieldAlignment->setVisible(alignment);
    lFieldWidthChars->setVisible(chars);
    eFieldWidthChars->setVisible(chars);
    lFieldWidthMM->setVisible(ShowFieldWidthInMM);
    eFieldWidthMM->setVisible(ShowFieldWidthInMM);
    // Entry i controls list column i + 1: alignment, width in characters, width in mm.
    const bool columns[] = {alignment, chars, ShowFieldWidthInMM};
    for (int i = 0; i < 3; ++i) {
        lvFields->setColumnHidden(i + 1, !columns[i]);
        if (columns[i])
            lvFields->setColumnWidth(i + 1, kFieldColumnWidth);
    }
    // Column 0 is re-widened only after the first show, when the list holds its fields.
    if (FormShowDone)
        LV_MaximizeColumn(lvFields, 0);

    const bool printed = isPrintedFormat(f);
    cbRecordLines->setVisible(printed);
    // Page formats that are not printed keep their header and footer texts but lose border,
    // alignment and font choices.
    for (QWidget *w : std::initializer_list<QWidget *>{
             lPageHeadBorder, cbPageHeadBorder, lPageHeadAlignment, cbPageHeadAlignment, gbPageHeadFont,
             lPageFootBorder, cbPageFootBorder, lPageFootAlignment, cbPageFootAlignment, gbPageFootFont})
        w->setVisible(printed);

    // The current tab may just have been hidden, so the dialog returns to the format tab.
    pcMain->setCurrentIndex(0);
}

void TExportAssiForm::rbSaveToFileClick()
{
    // Printing has no destination; every other format offers "Datei".
    rbSaveToFile->setEnabled(SelectedFormat() != efPrint);
    // For printing, rbSaveToFile is disabled, so file is false and all destination controls are
    // disabled, even when the button stays checked.
    const bool file = rbSaveToFile->isChecked() && rbSaveToFile->isEnabled();
    for (QWidget *w : std::initializer_list<QWidget *>{cbDestFile, btnDestFile, btnDestDir, cbOpenAfterExport,
                                                       cbPrintAfterExport, cbOverwritePrompt})
        w->setEnabled(file);
    // The picture format box is enabled only for a picture export to a file.
    const bool image = file && SelectedFormat() == efImage;
    lImageFormat->setEnabled(image);
    cbImageFormat->setEnabled(image);
}

void TExportAssiForm::ChangeFileExt()
{
    const QString ext = ExpFormatFileExt(SelectedFormat(), GetImageFormat());
    const QString dest = cbDestFile->currentText();
    // A format with no extension, or an empty destination, leaves the text unchanged.
    if (ext.isEmpty() || dest.isEmpty())
        return;
    cbDestFile->setEditText(ChangeFileExtTav(dest, ext));
}

// ---------------------------------------------------------------- destination

void TExportAssiForm::btnDestFileClick()
{
    QFileDialog dlg(this, QStringLiteral("Speichern unter"));
    dlg.setObjectName(QStringLiteral("SaveDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The overwrite question is left to the export, which gets cbOverwritePrompt's state through
    // TExportChoices.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setNameFilter(kDestFileFilter);
    // OpenDlgInit starts the dialog from the path currently typed in the destination box.
    OpenDlgInit(dlg, cbDestFile->currentText());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    cbDestFile->setEditText(dlg.selectedFiles().constFirst());
    // Runs rbSaveToFileClick again to bring the destination controls in line with the current
    // choice.
    rbSaveToFileClick();
}

void TExportAssiForm::btnDestDirClick()
{
    const QString dir = ExportAssi ? ExportAssi->DestDir : QString();
    const QString name = QFileInfo(cbDestFile->currentText()).fileName();
    // Only a name with a dot is kept. With DestDir "D:/out", "C:/x/list.csv" becomes "D:/out"
    // joined with "list.csv", while "draft" becomes just "D:/out".
    cbDestFile->setEditText(name.contains(u'.') ? ConcatPath(dir, name) : dir);
    rbSaveToFileClick();
}

bool TExportAssiForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // The caption column fills what the other columns leave of the list.
    if (Watched == lvFields && Event->type() == QEvent::Resize && FormShowDone)
        LV_MaximizeColumn(lvFields, 0);
    if (Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // Only single printable characters without Ctrl or Alt are checked, so shortcuts pass
        // through unfiltered.
        if (key->text().size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar c = key->text().at(0);
            bool accepted = true;
            if (Watched == cbDestFile->lineEdit())
                accepted = AcceptKeyPath(c);
            else if (Watched == eFieldWidthChars || Watched == eFieldWidthMM)
                accepted = AcceptKeyInt(c, false);
            // Returning true swallows the rejected key, so it never reaches the edit.
            if (!accepted)
                return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- fields

QTreeWidgetItem *TExportAssiForm::SelectedFieldItem() const
{
    // The item the user acts on is the current one; the list allows one selected item.
    QTreeWidgetItem *current = lvFields->currentItem();
    // The current item counts only when it is also selected; otherwise the first selected item is
    // used, or null when none is selected.
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem *> sel = lvFields->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

void TExportAssiForm::RefreshFieldItem(QTreeWidgetItem *Item)
{
    auto *f = static_cast<TExpField *>(LV_ItemData(Item));
    if (!f)
        return;
    // The caller's guard state is restored rather than set to true, so a call from LoadFields
    // keeps itemChanged ignored for the rest of the fill.
    const bool allow = m_allowSaveFieldProps;
    m_allowSaveFieldProps = false;
    // setCheckState and setText fire itemChanged, which the cleared guard turns into no-ops.
    Item->setCheckState(0, f->Selected ? Qt::Checked : Qt::Unchecked);
    Item->setText(0, f->Caption);
    Item->setText(1, AlignmentToNiceStr(f->Alignment));
    Item->setText(2, IntToStr(f->WidthInChars));
    Item->setText(3, IntToStr(f->WidthInMM));
    m_allowSaveFieldProps = allow;
}

void TExportAssiForm::FieldItemChanged(QTreeWidgetItem *Item, int Column)
{
    // Texts in the list are set only by code, so only column 0's check box is a user change.
    if (!m_allowSaveFieldProps || Column != 0)
        return;
    auto *f = static_cast<TExpField *>(LV_ItemData(Item));
    // Only a change of the check box sets the selection.
    if (f && (Item->checkState(0) == Qt::Checked) != f->Selected)
        f->Selected = Item->checkState(0) == Qt::Checked;
}

void TExportAssiForm::FieldSelected()
{
    // Reads the selected field; with no selection, f is null and the edits are cleared.
    QTreeWidgetItem *item = SelectedFieldItem();
    TExpField *f = item ? static_cast<TExpField *>(LV_ItemData(item)) : nullptr;
    // Filling the edits fires textChanged and currentIndexChanged; with the guard off, FieldEdited
    // does not write these values back.
    m_allowSaveFieldProps = false;
    eFieldCaption->setText(f ? f->Caption : QString());
    if (f)
        setAlignment(cbFieldAlignment, f->Alignment);
    else
        cbFieldAlignment->setCurrentIndex(-1);
    eFieldWidthChars->setText(f ? IntToStr(f->WidthInChars) : QString());
    eFieldWidthMM->setText(f ? IntToStr(f->WidthInMM) : QString());
    m_allowSaveFieldProps = true;
    // The edit controls can be used only while a field is selected.
    for (QWidget *w : std::initializer_list<QWidget *>{lFieldCaption, eFieldCaption, btnFieldCaptionDef,
                                                       lFieldAlignment, cbFieldAlignment, lFieldWidthChars,
                                                       eFieldWidthChars, lFieldWidthMM, eFieldWidthMM})
        w->setEnabled(f != nullptr);
    UpdateFieldButtons();
}

void TExportAssiForm::UpdateFieldButtons()
{
    btnFieldUp->setEnabled(LV_ItemsUpPossible(lvFields));
    btnFieldDown->setEnabled(LV_ItemsDownPossible(lvFields));
}

void TExportAssiForm::FieldEdited()
{
    if (!m_allowSaveFieldProps)
        return;
    QTreeWidgetItem *item = SelectedFieldItem();
    auto *f = item ? static_cast<TExpField *>(LV_ItemData(item)) : nullptr;
    if (!f)
        return;
    f->Caption = eFieldCaption->text();
    f->Alignment = alignmentOf(cbFieldAlignment);
    // Widths that are empty or not a number become 0 through StrToIntDef.
    f->WidthInChars = StrToIntDef(eFieldWidthChars->text(), 0);
    f->WidthInMM = StrToIntDef(eFieldWidthMM->text(), 0);
    // The list row is refreshed so it shows the edited values at once.
    RefreshFieldItem(item);
}

void TExportAssiForm::btnFieldCaptionDefClick()
{
    QTreeWidgetItem *item = SelectedFieldItem();
    if (!item || !ExportAssi || !ExportAssi->OnGetDefFieldCaption)
        return;
    if (MessageDlg(QStringLiteral("Aktuelle Beschriftung verwerfen und Standardbeschriftung eintragen?"), mtInformation,
                   mbYesNo)
        != mrYes)
        return;
    auto *f = static_cast<TExpField *>(LV_ItemData(item));
    QString caption;
    // The host fills caption. Putting it into eFieldCaption fires textChanged, and FieldEdited
    // stores it in the field.
    ExportAssi->OnGetDefFieldCaption(ExportAssi, *f, caption);
    eFieldCaption->setText(caption);
}

void TExportAssiForm::btnResetFieldsClick()
{
    if (MessageDlg(QStringLiteral("Alle Felder auf die Standardeinstellungen zurücksetzen? (Dieses Fenster wird im "
                                  "Anschluss geschlossen.)"),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // Keeps SaveSettings from writing the current fields back on close, which would recreate the
    // sections erased below.
    SaveFields = false;
    if (ExportAssi) {
        ShowingErrors([this] {
            TTavIni ini(ExportAssi->IniFileName, ExportAssi->IniFormat);
            const TExpFieldList &fields = ExportAssi->Fields();
            for (int i = 0; i < fields.Count(); ++i)
                ini.EraseSection(kFieldSectionPrefix + fields[i]->GetId());
            // CommitIniShowingError writes the erased sections to the file and reports a failure
            // with a message box; ShowingErrors wraps the whole block.
            CommitIniShowingError(ini);
        });
    }
    // reject still runs done, so the other settings are stored; only the field sections stay
    // erased.
    reject();
}

// ---------------------------------------------------------------- page set-up

void TExportAssiForm::PaperSizeChanged()
{
    // Only a checked button changes PrintTool's paper size; the custom size box is enabled only
    // for pgsCustom.
    const int id = bgPaperSize->checkedId();
    if (id >= 0)
        PrintTool->PaperSize = TTavPaperSize(id);
    gbPaperCustomSize->setEnabled(id == pgsCustom);
}

void TExportAssiForm::MarginsChanged()
{
    // Sends the four margin boxes to PrintTool; it is called on every change and again before each
    // export.
    PrintTool->SetMarginLeft(seMarginLeft->value());
    PrintTool->SetMarginTop(seMarginTop->value());
    PrintTool->SetMarginRight(seMarginRight->value());
    PrintTool->SetMarginBottom(seMarginBottom->value());
}

void TExportAssiForm::PrinterChanged(int Index)
{
    // Ignored while printer lists are refilled, and while the box only holds the "no printer"
    // placeholder.
    if (!PrintTool->AllowChangeEvent || !cbPrinter->isEnabled())
        return;
    // PrintTool switches printers first, so ShowPrinterOptions then shows the new printer's bins
    // and duplex entries.
    PrintTool->PrinterChanged(Index);
    ShowPrinterOptions();
}

void TExportAssiForm::ShowPrinterOptions()
{
    const TTavPrintTool &t = *PrintTool;
    // The previous state is restored at the end, so a caller that has already turned change events
    // off keeps them off.
    const bool allow = PrintTool->AllowChangeEvent;
    PrintTool->AllowChangeEvent = false;
    cbOutputBin->clear();
    if (t.Bins.empty()) {
        // Without bins, a placeholder entry with data -1 is shown.
        cbOutputBin->addItem(QStringLiteral("Nicht unterstützt"), -1);
    } else {
        for (const TPrinterBin &b : t.Bins)
            cbOutputBin->addItem(b.Name, b.Code);
    }
    cbOutputBin->setEnabled(t.BinsEnabled);
    // A BinIndex of -1 shows the first entry; the duplex box below does the same with DuplexIndex.
    cbOutputBin->setCurrentIndex(std::max(0, t.BinIndex));
    cbDuplex->clear();
    cbDuplex->addItems(t.DuplexEntries.isEmpty() ? QStringList{QStringLiteral("Nicht unterstützt")} : t.DuplexEntries);
    cbDuplex->setEnabled(t.DuplexEnabled);
    cbDuplex->setCurrentIndex(std::max(0, t.DuplexIndex));
    PrintTool->AllowChangeEvent = allow;
}

void TExportAssiForm::btnPrinterSetupClick()
{
    // The settings dialog works on PrintTool directly.
    ShowPrinterSettingsDlg(*PrintTool, this);
}

void TExportAssiForm::PaintColorButton(QPushButton *Button, TColor Color)
{
    // The button's background is set to the color's name from QColor, such as "#rrggbb", with a
    // gray border.
    Button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid gray; }")
                              .arg(ColorToQColor(Color).name()));
}

void TExportAssiForm::ChooseColor(QPushButton *Button, TColor &Color)
{
    const QColor c = QColorDialog::getColor(ColorToQColor(Color), this);
    // A cancelled color dialog returns an invalid color, and the old color stays.
    if (!c.isValid())
        return;
    Color = QColorToColor(c);
    PaintColorButton(Button, Color);
}

void TExportAssiForm::ChooseFont(QFont &Font, TColor &Color, QLabel *Label)
{
    // Font and color change only when ChooseFontAndColor reports a confirmed choice.
    if (ChooseFontAndColor(this, Font, Color))
        ShowFontInLabel(Font, Color, Label);
}

void TExportAssiForm::AddPageNrVar(QLineEdit *Edit)
{
    // Uses PrintTool's page number variable for both header and footer texts.
    AskAddPageNrVar(Edit, PrintTool->VarPageNr);
}

// ---------------------------------------------------------------- export

TExportChoices TExportAssiForm::ChoicesFromControls() const
{
    TExportChoices c;
    c.Format = SelectedFormat();
    // A clipboard choice counts only while the format allows it, since rgFormatClick disables the
    // button otherwise.
    c.ToClipboard = rbCopyToClipBoard->isChecked() && rbCopyToClipBoard->isEnabled();
    c.DestFile = cbDestFile->currentText();
    c.ImageFormat = GetImageFormat();
    c.OverwritePrompt = cbOverwritePrompt->isChecked();
    c.OpenAfterExport = cbOpenAfterExport->isChecked();
    c.PrintAfterExport = cbPrintAfterExport->isChecked();
    c.CloseAfterExport = cbCloseAfterExport->isChecked();
    // Every field is passed in list order, checked or not; each field's Selected flag says whether
    // it is output.
    for (int i = 0; i < lvFields->Count(); ++i)
        c.ListFields.push_back(static_cast<TExpField *>(LV_ItemData(lvFields->Items(i))));
    c.FieldNamesDisplay = FieldNamesDisplayType();
    c.LineSpacingEnabled = seLineSpacing->isEnabled();
    c.LineSpacing = seLineSpacing->value();

    // The CSV separators come from the frame that matches the destination, and so does the frame
    // caption.
    const TframeCSVSep *csv = c.ToClipboard ? frmCSVSepClipboard : frmCSVSepFile;
    c.CsvSepField = csv->GetSepField();
    c.CsvSepText = csv->GetSepText();
    c.CsvFrameCaption = (c.ToClipboard ? gbCSVSepClipboard : gbCSVSepFile)->title();
    c.CsvReplaceLB = cbCsvReplaceLB->isChecked();
    c.CsvReplaceLbWith = eCsvReplaceLB->text();
    c.CsvEncoding = CB_GetEncoding(cbCsvEncoding);
    c.TxtBlankBetweenCols = cbTxtBlankBetweenCols->isChecked();
    c.HtmlHead = memoText(mHTMLCodeHead);
    c.HtmlFoot = memoText(mHTMLCodeFoot);

    c.FontName = FontTextFile.family();
    c.FontSize = FontTextFile.pointSize();
    c.FontBold = FontTextFile.bold();
    c.FontItalic = FontTextFile.italic();
    c.FontColor = FontTextFileColor;
    c.GroupHeaderFontColor = GroupHeaderFontColor;
    c.GroupHeaderColor = GroupHeaderColor;
    // With no paper button checked, PrintTool's paper size is used. A custom size takes its width
    // and height from the spin boxes, and any other size is converted by PaperSizeToMM.
    const int paper = bgPaperSize->checkedId() >= 0 ? bgPaperSize->checkedId() : PrintTool->PaperSize;
    if (paper == pgsCustom) {
        c.PageWidthMM = sePageWidth->value();
        c.PageHeightMM = sePageHeight->value();
    } else {
        PaperSizeToMM(TTavPaperSize(paper), c.PageWidthMM, c.PageHeightMM);
    }
    c.Landscape = rbLandscape->isChecked();
    c.MarginLeft = seMarginLeft->value();
    c.MarginRight = seMarginRight->value();
    c.MarginTop = seMarginTop->value();
    c.MarginBottom = seMarginBottom->value();
    c.PageHeadText = ePageHeadText->text();
    c.PageFootText = ePageFootText->text();
    c.RecordLines = cbRecordLines->isChecked();
    c.Preview = cbPrintPreview->isChecked();
    c.Copies = seCopies->value();
    // The run gets PrintTool itself, with margins and page values already synced by
    // btnExportClick.
    c.PrintTool = PrintTool;
    c.SaveToFileCaption = rbSaveToFile->text();
    c.FieldsPageCaption = pcMain->tabText(pcMain->indexOf(tsFields));
    return c;
}

void TExportAssiForm::btnExportClick()
{
    if (!ExportAssi)
        return;
    // Margins and page settings are pushed into PrintTool before the choices are gathered, so the
    // run sees the current controls.
    MarginsChanged();
    GuiToPrintTool();
    TExportRun run(*ExportAssi, ChoicesFromControls());
    // A successful export adds its destination to the history, which keeps at most kDestHistoryMax
    // entries.
    run.OnAddDestHistory = [this](const QString &DestFile) { CB_MRUAdd(*cbDestFile, DestFile, kDestHistoryMax); };
    run.OnFocusDestFile = [this] { SetActiveControl(this, cbDestFile); };
    run.Execute();
    // The dialog closes only when the run says so; otherwise it stays open for another try.
    if (run.CloseDialog())
        accept();
}

// ---------------------------------------------------------------- closing

void TExportAssiForm::done(int Result)
{
    // Stores settings on every close, whether accepted or rejected, but only after FormShow has
    // loaded them with an ExportAssi.
    if (FormShowDone && ExportAssi)
        StoreSettings();
    QDialog::done(Result);
}

void TExportAssiForm::StoreSettings()
{
    // Prefixed to both a commit failure and a read failure, so both messages start the same way.
    const QString intro = QStringLiteral("Die Exporteinstellungen konnten nicht gespeichert werden.\r\n\r\n");
    try {
        TTavIni ini(ExportAssi->IniFileName, ExportAssi->IniFormat);
        SaveSettings(ini);
        // Errors while writing are reported by CommitIniShowingError; errors while opening the
        // file land in the catch below.
        CommitIniShowingError(ini, intro);
    } catch (const Exception &e) {
        // The file could not be read, so nothing is written over it.
        MessageDlg(intro + e.Message(), mtError, mbOKOnly);
    }
}

void TExportAssiForm::SaveSettings(TCustomIniFile &Ini)
{
    // Uses the same sections and keys that LoadSettings reads.
    frmCSVSepFile->SaveToIni(Ini, QStringLiteral("CSV"));
    frmCSVSepClipboard->SaveToIni(Ini, QStringLiteral("CsvClipboard"));

    Ini.WriteBool(kSecAssi, QStringLiteral("CsvReplaceLB"), cbCsvReplaceLB->isChecked());
    INI_WriteStringSpaces(Ini, kSecAssi, QStringLiteral("CsvReplaceLbWith"), eCsvReplaceLB->text());
    Ini.WriteString(kSecAssi, QStringLiteral("CsvEncoding"), EncodingToStorageFmt(CB_GetEncoding(cbCsvEncoding)));
    Ini.WriteBool(kSecAssi, QStringLiteral("CloseAfterExport"), cbCloseAfterExport->isChecked());
    Ini.WriteBool(kSecAssi, QStringLiteral("PrintPreview"), cbPrintPreview->isChecked());
    // The entry index is stored, which is what LoadSettings range-checks.
    Ini.WriteInteger(kSecAssi, QStringLiteral("ImageFormat"), cbImageFormat->currentIndex());
    Ini.WriteBool(kSecAssi, QStringLiteral("OpenAfterExport"), cbOpenAfterExport->isChecked());
    Ini.WriteBool(kSecAssi, QStringLiteral("PrintAfterExport"), cbPrintAfterExport->isChecked());
    Ini.WriteBool(kSecAssi, QStringLiteral("OverwritePrompt"), cbOverwritePrompt->isChecked());
    Ini.WriteBool(kSecAssi, QStringLiteral("CopyToClipBoard"), rbCopyToClipBoard->isChecked());
    Ini.WriteString(kSecAssi, QStringLiteral("ExpFormat"), ExpFormatToStr(SelectedFormat()));
    Ini.WriteString(kSecAssi, QStringLiteral("FieldNamesDisplayType"),
                    FieldNamesDisplayTypeToStr(FieldNamesDisplayType()));
    Ini.WriteBool(kSecAssi, QStringLiteral("RecordLines"), cbRecordLines->isChecked());
    INI_WriteFont(Ini, kSecAssi, QStringLiteral("FontTextFile"), FontTextFile, FontTextFileColor);
    Ini.WriteInteger(kSecAssi, QStringLiteral("Copies"), seCopies->value());
    Ini.WriteInteger(kSecAssi, QStringLiteral("MarginLeft"), seMarginLeft->value());
    Ini.WriteInteger(kSecAssi, QStringLiteral("MarginRight"), seMarginRight->value());
    Ini.WriteInteger(kSecAssi, QStringLiteral("MarginTop"), seMarginTop->value());
    Ini.WriteInteger(kSecAssi, QStringLiteral("MarginBottom"), seMarginBottom->value());
    Ini.WriteInteger(kSecAssi, QStringLiteral("LineSpacing"), seLineSpacing->value());
    INI_WriteColor(Ini, kSecAssi, QStringLiteral("GroupHeaderColor"), GroupHeaderColor);
    INI_WriteColor(Ini, kSecAssi, QStringLiteral("GroupHeaderFontColor"), GroupHeaderFontColor);
    Ini.WriteBool(kSecAssi, QStringLiteral("TxtBlankBetweenCols"), cbTxtBlankBetweenCols->isChecked());

    CB_MRUSave(*cbDestFile, Ini, kSecDestHistory);

    const QString suffix = IntToStr(ExportAssi->HtmlTemplateID);
    TStringList lines;
    textToLines(memoText(mHTMLCodeHead), lines);
    INI_WriteStrings(Ini, kSecHtmlHead + suffix, lines, true);
    textToLines(memoText(mHTMLCodeFoot), lines);
    INI_WriteStrings(Ini, kSecHtmlFoot + suffix, lines, true);

    // GuiToPrintTool syncs PrintTool with the controls before PrintTool writes its own sections.
    GuiToPrintTool();
    PrintTool->SaveToIni(Ini, QStringLiteral("Print"));
    PrintTool->SavePageToIni(Ini, QStringLiteral("ExportPage"));
    // The PDF frame writes to the same section it was initialized from in FormShow.
    fmPDFOpt->SaveToIni(Ini, kSecPdfOpt);

    // Field sections are skipped after a reset and for hosts that do not configure fields.
    if (SaveFields && ExportAssi->ConfigFields)
        SaveFieldsToIni(Ini);
}

void TExportAssiForm::SaveFieldsToIni(TCustomIniFile &Ini)
{
    for (int i = 0; i < lvFields->Count(); ++i) {
        auto *f = static_cast<TExpField *>(LV_ItemData(lvFields->Items(i)));
        if (!f)
            continue;
        // ListPos becomes the list index, so the next LoadFields sorts the fields back into this
        // order.
        f->ListPos = i;
        const QString section = kFieldSectionPrefix + f->GetId();
        Ini.WriteInteger(section, QStringLiteral("ListPos"), i);
        Ini.WriteBool(section, QStringLiteral("Selected"), f->Selected);
        Ini.WriteString(section, QStringLiteral("Caption"), f->Caption);
        Ini.WriteString(section, QStringLiteral("Alignment"), AlignmentToStr(f->Alignment));
        Ini.WriteInteger(section, QStringLiteral("WidthInMM"), f->WidthInMM);
        Ini.WriteInteger(section, QStringLiteral("WidthInChars"), f->WidthInChars);
    }
}

// ---------------------------------------------------------------- running the dialog

void ExecuteExportAssiForm(TExportAssi &Assi)
{
    // The active window becomes the parent, and the unique_ptr deletes the dialog when this
    // function returns. ExportAssi must be set before exec, because the first show reads it.
    auto form = std::make_unique<TExportAssiForm>(QApplication::activeWindow());
    form->ExportAssi = &Assi;
    form->exec();
}

void InstallExportDialog()
{
    // Makes this dialog the one used to run exports, and ShowReportPreview the one used for report
    // previews.
    SetExportAssiRunner(&ExecuteExportAssiForm);
    SetReportPreviewHandler(&ShowReportPreview);
}
