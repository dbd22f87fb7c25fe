// Output lines of exiftool as the raw-format reader takes them.
#include "listing/ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray out(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TimgData img(255);
    for (const QByteArray &line : out.split('\n'))
        img.ReadOtherFileNewLine(line.endsWith('\r') ? line.chopped(1) : line);
    img.FillFromExifTags();
    img.GetExifValue("Model");
    return 0;
}
