// The printed report of an export: a title row of column captions on the
// first page, one detail band a record (or group row), the footer text as
// summary, and the page header and footer of the printing tool. The records
// are pulled through the export component's events while the pages are laid out.
#pragma once

#include "ExportAssi.h"
#include "platform/report/Report.h"

#include <memory>

class TExportRun;
class TTavPrintTool;

class TqrExport : public TReport {
public:
    TqrExport();
    ~TqrExport() override;

    TExportAssi *ExportAssi = nullptr;
    // The fitted columns: a copy of the run's working list.
    TExpFieldList &Fields() { return *m_fields; }
    void SetFields(const TExpFieldList &Value) { m_fields->Assign(&Value); }
    TColor GroupHeadColor = 0xFFFFFF;
    // The detail band's height for a data row, pixels.
    int DetailBandDefSizeHeight = 0;
    // The line spacing, pixels.
    int RowSpace = 0;

    TReportBand &qrbFooter = SummaryBand;
    TReportLabel *lPageHeader;
    TReportLabel *lPageFooter;
    TReportLabel *qrlGroupHead;
    TReportLabel *qrlFooter;

    // Sets the report up for the run: printing tool, fonts, column fitting,
    // title and detail labels.
    void Setup(TExportRun &Run, TTavPrintTool &Tool);

private:
    void DetailBeforePrint(bool &PrintBand);
    void SummaryBeforePrint(bool &PrintBand);
    void SetupLabel(TReportLabel &Label, const TExpField &Field, double &X, const QFont &Font, TColor Color) const;

    std::unique_ptr<TExpFieldList> m_fields;
};

// The run's report path: sets up the report and hands it to the printing
// tool (the dialog's, or one made from the run's page choices).
bool ReportExport(TExportRun &Run, TPrintExportFmt Kind, QString &FileName);
