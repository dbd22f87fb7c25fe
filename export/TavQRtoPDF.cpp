#include "TavQRtoPDF.h"

#include "platform/report/Report.h"

TTavQRtoPDF::TTavQRtoPDF(QObject *Parent) : QObject(Parent) {}

TTavQRtoPDF::~TTavQRtoPDF() = default;

bool TTavQRtoPDF::Convert(TReport &Report)
{
    if (!Report.Prepared())
        Report.Prepare();
    return false;
}
