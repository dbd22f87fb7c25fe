// Value formatting: a tag, a format and raw bytes through the tables, the
// callbacks and the number and time-stamp readers.
#include "listing/ExifTags.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 4)
        return 0;
    // Example: bytes 01 0F give tag 0x010F. Byte 2 mod 16 is the format, bit 0 of byte 3 picks tag
    // type 2 or 1, and bit 1 picks Motorola order; the rest is the raw value.
    const int tag = Data[0] << 8 | Data[1];
    const int format = Data[2] % 16;
    const int tagType = (Data[3] & 1) ? 2 : 1;
    const bool motorola = Data[3] & 2;
    const QByteArray raw(reinterpret_cast<const char *>(Data + 4), qsizetype(Size - 4));
    TTagEntry entry = FetchTagByID(tag, tagType);
    try {
        FormatTagValue(raw, format, entry, motorola);
    } catch (const std::exception &) {
    }
    GetNumber(raw, format, motorola);
    // Every callback gets the same bytes, and each one's std::exception is caught on its own so
    // the rest still run.
    for (TTagCallBack cb : {FlashCallBack, SSpeedCallBack, xpTranslate, GenCompConfig, ExtractComment, GpsPosn,
                            CvtTime, GpsAltitude}) {
        try {
            cb(raw);
        } catch (const std::exception &) {
        }
    }
    FormatExifNumber(raw, CvtIrrational(raw));
    TDateTime t;
    TryExifDateToDateTime(raw, t);
    DecodeField(raw, raw.left(3));
    return 0;
}
