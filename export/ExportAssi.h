// The export component: a host hands it the fields of a listing and answers
// its events; the export run pulls the records through them.
#pragma once

#include "ExpFieldObj.h"
#include "foundation/TavIni.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Export formats; stored in settings by the value's name.
enum TExpFormat {
    efTXT,
    efWord,
    efRTF,
    efRTFImage,
    efExcel,
    efHTML,
    efXML,
    efCSV,
    efPDF,
    efPrint,
    efImage
};

// Output kinds of the printing tool.
enum TPrintExportFmt { pefPrint, pefPDF, pefImage, pefClipboardImage, pefRTFImage };

// Points at which the HTML writer lets the host put in its own code.
enum THtmlPart {
    hcLineBegin,
    hcLineEnd,
    hcCellBegin,
    hcCellEnd,
    hcFooterBegin,
    hcFooterEnd,
    hcAfterLastRecord
};

// How the export dialog shows the field names.
enum TFieldNamesDisplayType { fndNone, fndNames, fndCaption };

QString ExpFormatToCaption(TExpFormat ExpFormat);
QString ExpFormatToStr(TExpFormat ExpFormat);
TExpFormat StrToExpFormat(const QString &Name, TExpFormat Default);
QString FieldNamesDisplayTypeToStr(TFieldNamesDisplayType Value);
TFieldNamesDisplayType StrToFieldNamesDisplayType(const QString &Name, TFieldNamesDisplayType Default);
TPrintExportFmt ExpFormatToPrintExport(TExpFormat ExpFormat, bool ToClipboard);

class TExportAssi;

// The events; every reference parameter carries the host's answer back.
using TExpNotifyEvent = std::function<void(TExportAssi *Sender)>;
using TExpHighlightGroupHeaderEvent = std::function<void(TExportAssi *Sender, bool &DoIt)>;
using TExpFirstRecordEvent = std::function<void(TExportAssi *Sender, TExpFormat ExpFormat, bool &DoIt)>;
using TExpHasNextRecordEvent = std::function<bool(TExportAssi *Sender)>;
using TExpGetGroupHeaderEvent = std::function<void(TExportAssi *Sender, TStringList &Cells, bool &IsNewGroup,
                                                   bool &PrintBand, bool &IncRecNo)>;
using TExpGetValueEvent = std::function<void(TExportAssi *Sender, TExpField &Field, QString &Value, QImage &Image,
                                             int &MarginLeft, int &ContentHeight)>;
using TExpGetFooterEvent = std::function<void(TExportAssi *Sender, QString &s)>;
using TExpGetDefFieldCaptionEvent = std::function<void(TExportAssi *Sender, TExpField &Field, QString &Value)>;
using TExpGetHtmlCodeEvent = std::function<void(TExportAssi *Sender, THtmlPart Part, QString &Code)>;

// Runs the export dialog on a component. Until the dialog exists the program
// has none; tests and tools put in their own (an export without widgets).
using TExportAssiRunner = std::function<void(TExportAssi &Assi)>;
// Replaces the runner; returns the previous one.
TExportAssiRunner SetExportAssiRunner(TExportAssiRunner Runner);

class TExportAssi : public QObject {
    Q_OBJECT
public:
    explicit TExportAssi(QObject *Owner = nullptr);
    ~TExportAssi() override;

    // The owned lists; the setters copy (fields item by item).
    TExpFieldList &Fields() { return *m_fields; }
    const TExpFieldList &Fields() const { return *m_fields; }
    void SetFields(const TExpFieldList &Value) { m_fields->Assign(&Value); }
    TExpFieldList &FieldsHeader() { return *m_fieldsHeader; }
    const TExpFieldList &FieldsHeader() const { return *m_fieldsHeader; }
    void SetFieldsHeader(const TExpFieldList &Value) { m_fieldsHeader->Assign(&Value); }
    TStringList &SelectedKeys() { return *m_selectedKeys; }
    const TStringList &SelectedKeys() const { return *m_selectedKeys; }
    void SetSelectedKeys(const TStringList &Value) { m_selectedKeys->Assign(Value); }

    // Shows the export dialog modally (any number of export runs) and returns
    // when it closes. Raises when IniFileName is empty (a fault of the host).
    void Execute();

    // Lets the host replace the text the HTML writer would put at Part.
    void DoGetHtmlCode(THtmlPart Part, QString &Code);
    // Skips records whose key is not selected. Needs a record source, which
    // this program never binds, so it leaves the run as it is.
    void SkipNotSelRecords();

    bool ConfigFields = false;
    int RecNo = 0;
    QString IniFileName;
    QString Caption;
    QString ReportTitle;
    bool ColorizeGroupHeader = false;
    int DefaultFillWidthCol = 0;
    TTavIniFormat IniFormat = sifUnicode;
    QString DestDir;
    TExpFormat ExpFormat = efTXT;
    int ImageRightMarginMM = 0;
    bool ForceHideHeader = false;
    int HtmlTemplateID = 0;
    bool LineSpacingEnabled = true;
    QString IndexFieldName;

    TExpHighlightGroupHeaderEvent OnHighlightGroupHeader;
    TExpFirstRecordEvent OnFirstRecord;
    TExpHasNextRecordEvent OnHasNextRecord;
    TExpGetGroupHeaderEvent OnGetGroupHeader;
    TExpGetValueEvent OnGetValue;
    TExpNotifyEvent OnNextRecord;
    TExpGetFooterEvent OnGetFooter;
    TExpGetDefFieldCaptionEvent OnGetDefFieldCaption;
    TExpGetHtmlCodeEvent OnGetHtmlCode;

private:
    std::unique_ptr<TExpFieldList> m_fields;
    std::unique_ptr<TExpFieldList> m_fieldsHeader;
    std::unique_ptr<TStringList> m_selectedKeys;
};
