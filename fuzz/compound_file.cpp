// OLE compound files: the summary information of .doc files and the text
// properties of the file-information columns.
#include "listing/FIStorage.h"
#include "listing/OleStorage.h"
#include "listing/TavComObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TReaderInput in(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TOfficeDocInfo info;
    GetOLEDocInfo(in, info);
    GetFileSummaryInfo(in, FMTID_DocSummaryInformation, 2);
    return 0;
}
