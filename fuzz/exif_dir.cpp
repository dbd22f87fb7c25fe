// The directory walk on its own: the first bytes choose where it starts, the
// byte order and the kind of directory; the rest is the data.
#include "listing/ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 4)
        return 0;
    const int64_t start = (int64_t(Data[0]) << 8 | Data[1]) - 16;
    const bool motorola = Data[2] & 1;
    static const int kinds[] = {1, 2, 4, 3};
    const int tagType = kinds[(Data[2] >> 1) & 3];
    const int64_t base = int64_t(Data[3]) - 8;
    TimgData owner(255);
    TImageInfo info(&owner, (Data[2] & 0x10) ? 4 : 255);
    info.MotorolaOrder = motorola;
    info.SetDataBuff(QByteArray(reinterpret_cast<const char *>(Data + 4), qsizetype(Size - 4)));
    info.ProcessExifDir(start, base, QByteArray(), tagType, int64_t(Size));
    info.Calc35Equiv();
    return 0;
}
