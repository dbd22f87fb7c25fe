// Date, time-stamp and duration texts of the document readers.
#include "listing/TavComObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    MSOTimeStampToDateTime(s);
    OOTimeToSeconds(s);
    TDateTime d = 0;
    PdfTimeStampToDateTime(s, d);
    return 0;
}
