// Property-set streams (summary information) as they come from a compound file.
#include "listing/OleStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TPropertySet set;
    for (const QUuid &id : {FMTID_SummaryInformation, FMTID_DocSummaryInformation})
        ParsePropertySetStream(bytes, id, set);
    return 0;
}
