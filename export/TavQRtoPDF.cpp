#include "TavQRtoPDF.h"

#include "pdf/PDFDocument.h"
#include "platform/gdi/EmfPage.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PageDisplayList.h"
#include "platform/report/Report.h"

#include <QFile>

TTavQRtoPDF::TTavQRtoPDF(QObject *Parent) : QObject(Parent) { setObjectName(QStringLiteral("QRtoPDF")); }

TTavQRtoPDF::~TTavQRtoPDF() = default;

bool TTavQRtoPDF::Convert(TReport &Report)
{
    if (!Report.Prepared())
        Report.Prepare();
    TPDFDocument doc;
    try {
        doc.SetFileName(QFile::encodeName(FileName).toStdString());
        // The report's metafiles are in pixels of this resolution: one pixel, one document unit.
        doc.SetResolution(PageDpi);
        if (OnNeedPDFInfo)
            OnNeedPDFInfo(this, doc);
        else
            doc.BeginDoc();
        // Refused by the handler, which told the user why.
        if (!doc.Printing())
            return false;
        for (int i = 0; i < Report.PageCount(); ++i) {
            if (i > 0)
                doc.NewPage();
            const TMetafile mf(PageToEmf(Report.Page(i)));
            TPDFPage &page = *doc.CurrentPage();
            page.SetHeight(mf.Height());
            page.SetWidth(mf.Width());
            page.PlayMetaFile(mf, 0, 0, 1, 1);
        }
        doc.EndDoc();
    } catch (...) {
        // No partial file: the document leaves the target as it was.
        doc.Abort();
        throw;
    }
    return true;
}
