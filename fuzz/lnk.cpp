// Shell shortcuts.
#include "listing/ShellLinker.h"

// libFuzzer entry: the whole input is one in-memory shortcut for GetLinkInfo.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TReaderInput in(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TLinkInfo info;
    GetLinkInfo(in, info);
    return 0;
}
