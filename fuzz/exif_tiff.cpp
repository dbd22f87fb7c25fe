// TIFF and NEF files read as one directory structure.
#include "listing/ExifReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TimgData img(255);
    img.TiffFmt = true;
    if (img.ReadTiffSections(in) && img.ExifObj)
        img.GetExifValue("FNumber");
    return 0;
}
