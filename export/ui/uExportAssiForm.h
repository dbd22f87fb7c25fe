// The export dialog: format, destination, fields and the options of each
// format, loaded from the component's settings file when it shows and stored
// when it closes. "Exportieren" runs the export as often as the user wants.
#pragma once

#include "export/ExportRun.h"
#include "export/TavPrintTool.h"
#include "foundation/TavUtilImage.h"

#include <QDialog>
#include <QFont>
#include <QObject>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidgetItem;
class QWidget;
class TCustomIniFile;
class TListView;
class TPDFDocument;
class TfmPDFOpt;
class TframeCSVSep;

class TExportAssiForm : public QDialog {
    Q_OBJECT
public:
    explicit TExportAssiForm(QWidget *Parent = nullptr);
    ~TExportAssiForm() override;

    // The component; set before the dialog is shown.
    TExportAssi *ExportAssi = nullptr;

    // Loads the settings and fills the pages; done once, at the first show.
    void FormShow();
    // The format's pages, captions and controls.
    void rgFormatClick();
    // The file controls follow "Datei".
    void rbSaveToFileClick();
    // The destination takes the format's extension.
    void ChangeFileExt();
    // Runs the export with the dialog's choices.
    void btnExportClick();

    TExpFormat SelectedFormat() const;
    void SelectFormat(TExpFormat Format);
    TImageFormat GetImageFormat() const;
    TFieldNamesDisplayType FieldNamesDisplayType() const;
    // What the export run gets from the controls.
    TExportChoices ChoicesFromControls() const;

    // The printing tool asks for the settings of a new PDF document: the
    // frame applies them and begins the document.
    void PrintToolNeedPDFInfo(QObject *Sender, TPDFDocument &PDF);

    // Closing stores the settings (done() is where every way of closing ends).
    void done(int Result) override;

    // The text font of the report, RTF and the labels.
    QFont FontTextFile;
    TColor FontTextFileColor = 0;
    TColor GroupHeaderColor = 16764057;
    TColor GroupHeaderFontColor = 0;
    bool SaveFields = true;
    bool ShowFieldWidthInMM = false;
    bool FormShowDone = false;

    TTavPrintTool *PrintTool;

    QTabWidget *pcMain;
    // "Format"
    QWidget *tsFormat;
    QGroupBox *rgFormat;
    QButtonGroup *bgFormat;
    QGroupBox *gbDest;
    QRadioButton *rbCopyToClipBoard;
    QRadioButton *rbSaveToFile;
    QComboBox *cbDestFile;
    QPushButton *btnDestFile;
    QPushButton *btnDestDir;
    QCheckBox *cbOpenAfterExport;
    QCheckBox *cbPrintAfterExport;
    QCheckBox *cbOverwritePrompt;
    QGroupBox *gbOptions;
    QCheckBox *cbCloseAfterExport;
    QCheckBox *cbPrintPreview;
    QLabel *lCopies;
    QSpinBox *seCopies;
    QLabel *lImageFormat;
    QComboBox *cbImageFormat;
    // "Felder"
    QWidget *tsFields;
    QLabel *lFieldsHint1;
    QLabel *lFieldsHint2;
    TListView *lvFields;
    QPushButton *btnFieldUp;
    QPushButton *btnFieldDown;
    QLabel *lFieldCaption;
    QLineEdit *eFieldCaption;
    QPushButton *btnFieldCaptionDef;
    QLabel *lFieldAlignment;
    QComboBox *cbFieldAlignment;
    QLabel *lFieldWidthChars;
    QLineEdit *eFieldWidthChars;
    QLabel *lFieldWidthMM;
    QLineEdit *eFieldWidthMM;
    QLabel *lFieldNamesDisplayType;
    QComboBox *cbFieldNamesDisplayType;
    QPushButton *btnResetFields;
    // "CSV-Optionen"
    QWidget *tsCSV;
    QGroupBox *gbCSVSepFile;
    TframeCSVSep *frmCSVSepFile;
    QGroupBox *gbCSVSepClipboard;
    TframeCSVSep *frmCSVSepClipboard;
    QCheckBox *cbCsvReplaceLB;
    QLineEdit *eCsvReplaceLB;
    QLabel *lCsvEncoding;
    QComboBox *cbCsvEncoding;
    // "PDF-Optionen"
    QWidget *tsPDF;
    TfmPDFOpt *fmPDFOpt;
    // "HTML-Optionen"
    QWidget *tsHTML;
    QPlainTextEdit *mHTMLCodeHead;
    QPushButton *btnHTMLCodeHeadDef;
    QPlainTextEdit *mHTMLCodeFoot;
    QPushButton *btnHTMLCodeFootDef;
    // "Txt-Optionen"
    QWidget *tsTXT;
    QCheckBox *cbTxtBlankBetweenCols;
    // "Drucker/Seite"
    QWidget *tsPage;
    QGroupBox *gbPrinter;
    QComboBox *cbPrinter;
    QPushButton *btnPrinterSetup;
    QGroupBox *rgPaperSize;
    QButtonGroup *bgPaperSize;
    QGroupBox *rgOrientation;
    QRadioButton *rbPortrait;
    QRadioButton *rbLandscape;
    QGroupBox *gbPaperOptions;
    QComboBox *cbOutputBin;
    QComboBox *cbDuplex;
    QGroupBox *gbPaperCustomSize;
    QSpinBox *sePageWidth;
    QSpinBox *sePageHeight;
    QGroupBox *gbMargins;
    QSpinBox *seMarginLeft;
    QSpinBox *seMarginTop;
    QSpinBox *seMarginRight;
    QSpinBox *seMarginBottom;
    QGroupBox *gbFontTextFile;
    QLabel *lFontTextFile;
    QPushButton *btnFontTextFile;
    QCheckBox *cbRecordLines;
    QGroupBox *gbGroupHeader;
    QPushButton *btnGroupHeaderFontColor;
    QPushButton *btnGroupHeaderColor;
    QLabel *lLineSpacing;
    QSpinBox *seLineSpacing;
    QLabel *lLineSpacingUnit;
    // "Kopf-/Fußzeile"
    QWidget *tsHeadFoot;
    QLineEdit *ePageHeadText;
    QPushButton *btnPageHeadVar;
    QLabel *lPageHeadBorder;
    QComboBox *cbPageHeadBorder;
    QLabel *lPageHeadAlignment;
    QComboBox *cbPageHeadAlignment;
    QGroupBox *gbPageHeadFont;
    QLabel *lPageHeadFont;
    QPushButton *btnPageHeadFont;
    QLineEdit *ePageFootText;
    QPushButton *btnPageFootVar;
    QLabel *lPageFootBorder;
    QComboBox *cbPageFootBorder;
    QLabel *lPageFootAlignment;
    QComboBox *cbPageFootAlignment;
    QGroupBox *gbPageFootFont;
    QLabel *lPageFootFont;
    QPushButton *btnPageFootFont;

    QPushButton *btnExport;
    QPushButton *btnClose;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildFormatPage();
    void BuildFieldsPage();
    void BuildCsvPage();
    void BuildPdfPage();
    void BuildHtmlPage();
    void BuildTxtPage();
    void BuildPagePage();
    void BuildHeadFootPage();

    void LoadFields(TCustomIniFile &Ini);
    void SaveFieldsToIni(TCustomIniFile &Ini);
    void LoadSettings(TCustomIniFile &Ini);
    void SaveSettings(TCustomIniFile &Ini);
    void StoreSettings();
    void LoadHtmlMemos(TCustomIniFile &Ini);

    QTreeWidgetItem *SelectedFieldItem() const;
    void FieldSelected();
    void FieldEdited();
    void FieldItemChanged(QTreeWidgetItem *Item, int Column);
    void RefreshFieldItem(QTreeWidgetItem *Item);
    void UpdateFieldButtons();
    void btnFieldCaptionDefClick();
    void btnResetFieldsClick();
    void btnDestFileClick();
    void btnDestDirClick();
    void PaperSizeChanged();
    void MarginsChanged();
    void UpdateExportCaption();
    void ChooseColor(QPushButton *Button, TColor &Color);
    void PaintColorButton(QPushButton *Button, TColor Color);
    void ChooseFont(QFont &Font, TColor &Color, QLabel *Label);
    void AddPageNrVar(QLineEdit *Edit);
    void GuiToPrintTool();
    void PrintToolToGui();
    // The printer box chose another printer: bins and duplex follow.
    void PrinterChanged(int Index);
    // Bin and duplex boxes from the tool's lists.
    void ShowPrinterOptions();
    void btnPrinterSetupClick();

    bool m_allowSaveFieldProps = true;
};

// Shows the export dialog for the component modally and releases it when it closes.
void ExecuteExportAssiForm(TExportAssi &Assi);

// Makes TExportAssi::Execute show the export dialog, with the report preview
// of the printed formats. The program calls it once at start, beside the
// other widget dialogs.
void InstallExportDialog();
