// Office Open XML and OpenDocument packages.
#include "listing/TavComObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TReaderInput in(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TOfficeDocInfo info;
    // The same input and info record go through both package readers, OOXML first, then ODF.
    GetOOXMLDocInfo(in, info);
    GetODFDocInfo(in, info);
    return 0;
}
