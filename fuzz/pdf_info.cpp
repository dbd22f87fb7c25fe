// PDF document information and page sizes.
#include "listing/TavComObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TReaderInput in(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TOfficeDocInfo info;
    GetPDFDocInfo(in, info);
    return 0;
}
