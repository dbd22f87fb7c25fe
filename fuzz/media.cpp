// Media data through the library's buffer interface.
#include "listing/TavMediaInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TReaderInput in(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TTavMediaInfo m;
    m.LoadFromInput(in);
    return 0;
}
