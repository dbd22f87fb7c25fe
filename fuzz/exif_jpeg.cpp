// JPEG segments and the EXIF data in them.
#include "listing/ExifReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TimgData img(255);
    // ExifObj is dereferenced below, so the lookups run only after a successful read that created
    // it.
    if (img.ReadJpegSections(in) && img.ExifObj) {
        img.GetExifValue("ExposureTime");
        img.ExifObj->GetImgDateTime();
    }
    return 0;
}
