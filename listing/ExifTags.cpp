/*
 * Holds the built-in EXIF and GPS tag tables and turns raw tag bytes into display text. A caller
 * finds a TTagEntry by number with FetchTagByID or by name with LookupTagDefn, then hands the raw
 * bytes, TIFF field type and byte order to FormatTagValue. For numbers that goes through
 * FormatNumber, which looks up coded values with DecodeField and applies the entry's printf-like
 * pattern with FormatExifNumber or FormatExifText. The entry's callback, if any, then reworks the
 * text. Both tables live in one function-local static, and LoadTagDescs fills their empty
 * descriptions exactly once.
 */
#include "ExifTags.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

// One row of a built-in table, copied field by field into a TTagEntry by makeTable. An empty Desc
// is later filled from Name by LoadTagDescs. Code is a comma list of value:text pairs read by
// DecodeField, FormatS is a printf-like pattern applied by FormatNumber, and CallBack reworks the
// finished text.
struct TTagDef {
    uint16_t Tag;
    const char *Name;
    const char *Desc;
    const char *Code;
    const char *FormatS;
    TTagCallBack CallBack;
};

// Texts are Windows-1252 bytes ("\xB0" is the degree sign).
const TTagDef kMainTags[] = {
    {0x0001, "InteroperabilityIndex", "", "", "", nullptr},
    {0x0002, "InteroperabilityVersion", "", "", "", nullptr},
    {0x000B, "ACDComment", "", "", "", nullptr},
    {0x00FE, "NewSubfileType", "", "", "", nullptr},
    {0x00FF, "SubfileType", "", "", "", nullptr},
    {0x0100, "ImageWidth", "", "", "", nullptr},
    {0x0101, "ImageLength", "", "", "", nullptr},
    {0x0102, "BitsPerSample", "", "", "", nullptr},
    {0x0103, "Compression", "", "6:Jpeg,3:Uncompressed,1:TIFF", "", nullptr},
    {0x0106, "PhotometricInterpretation", "", "1:Monochrome, 2:RGB, 6:YCbCr", "", nullptr},
    {0x010A, "FillOrder", "", "", "", nullptr},
    {0x010D, "DocumentName", "", "", "", nullptr},
    {0x010E, "ImageDescription", "", "", "", nullptr},
    {0x010F, "Make", "", "", "", nullptr},
    {0x0110, "Model", "", "", "", nullptr},
    {0x0111, "StripOffsets", "", "", "", nullptr},
    {0x0112, "Orientation", "", "1:Normal,3:Rotated 180\xB0"",6:CounterClockwise 90\xB0"",8:Clockwise 90\xB0""", "", nullptr},
    {0x0115, "SamplesPerPixel", "", "", "", nullptr},
    {0x0116, "RowsPerStrip", "", "", "", nullptr},
    {0x0117, "StripByteCounts", "", "", "", nullptr},
    {0x0118, "MinSampleValue", "", "", "", nullptr},
    {0x0119, "MaxSampleValue", "", "", "", nullptr},
    {0x011A, "XResolution", "", "", "%5.2f", nullptr},
    {0x011B, "YResolution", "", "", "%5.2f", nullptr},
    {0x011C, "PlanarConfiguration", "", "", "", nullptr},
    {0x011D, "PageName", "", "", "", nullptr},
    {0x011E, "XPosition", "", "", "", nullptr},
    {0x011F, "YPosition", "", "", "", nullptr},
    {0x0120, "FreeOffsets", "", "", "", nullptr},
    {0x0121, "FreeByteCounts", "", "", "", nullptr},
    {0x0122, "GrayReponseUnit", "", "", "", nullptr},
    {0x0123, "GrayReponseCurve", "", "", "", nullptr},
    {0x0124, "T4Options", "", "", "", nullptr},
    {0x0125, "T6Options", "", "", "", nullptr},
    {0x0128, "ResolutionUnit", "", "1:None Specified,2:Inch,3:Centimeter", "", nullptr},
    {0x0129, "PageNumber", "", "", "", nullptr},
    {0x012D, "TransferFunction", "", "", "", nullptr},
    {0x0131, "Software", "", "", "", nullptr},
    {0x0132, "DateTime", "", "", "", nullptr},
    {0x013B, "Artist", "", "", "", nullptr},
    {0x013C, "HostComputer", "", "", "", nullptr},
    {0x013D, "Predictor", "", "", "", nullptr},
    {0x013E, "WhitePoint", "", "", "", nullptr},
    {0x013F, "PrimaryChromaticities", "", "", "", nullptr},
    {0x0140, "ColorMap", "", "", "", nullptr},
    {0x0141, "HalfToneHints", "", "", "", nullptr},
    {0x0142, "TileWidth", "", "", "", nullptr},
    {0x0143, "TileLength", "", "", "", nullptr},
    {0x0144, "TileOffsets", "", "", "", nullptr},
    {0x0145, "TileByteCounts", "", "", "", nullptr},
    {0x014A, "SubIFDs", "", "", "", nullptr},
    {0x014C, "InkSet", "", "", "", nullptr},
    {0x014D, "InkNames", "", "", "", nullptr},
    {0x014E, "NumberOfInks", "", "", "", nullptr},
    {0x0150, "DotRange", "", "", "", nullptr},
    {0x0151, "TargetPrinter", "", "", "", nullptr},
    {0x0152, "ExtraSample", "", "", "", nullptr},
    {0x0153, "SampleFormat", "", "", "", nullptr},
    {0x0154, "SMinSampleValue", "", "", "", nullptr},
    {0x0155, "SMaxSampleValue", "", "", "", nullptr},
    {0x0156, "TransferRange", "", "", "", nullptr},
    {0x0157, "ClipPath", "", "", "", nullptr},
    {0x0158, "XClipPathUnits", "", "", "", nullptr},
    {0x0159, "YClipPathUnits", "", "", "", nullptr},
    {0x015A, "Indexed", "", "", "", nullptr},
    {0x015B, "JPEGTables", "", "", "", nullptr},
    {0x015F, "OPIProxy", "", "", "", nullptr},
    {0x0200, "JPEGProc", "", "", "", nullptr},
    {0x0201, "JPEGInterchangeFormat", "", "", "", nullptr},
    {0x0202, "JPEGInterchangeFormatLength", "", "", "", nullptr},
    {0x0203, "JPEGRestartInterval", "", "", "", nullptr},
    {0x0205, "JPEGLosslessPredictors", "", "", "", nullptr},
    {0x0206, "JPEGPointTransforms", "", "", "", nullptr},
    {0x0207, "JPEGQTables", "", "", "", nullptr},
    {0x0208, "JPEGDCTables", "", "", "", nullptr},
    {0x0209, "JPEGACTables", "", "", "", nullptr},
    {0x0211, "YCbCrCoefficients", "", "", "", nullptr},
    {0x0212, "YCbCrSubSampling", "", "", "", nullptr},
    {0x0213, "YCbCrPositioning", "", "1:Centered,2:Co-sited", "", nullptr},
    {0x0214, "ReferenceBlackWhite", "", "", "", nullptr},
    {0x02BC, "ExtensibleMetadataPlatform", "", "", "", nullptr},
    {0x0301, "Gamma", "", "", "", nullptr},
    {0x0302, "ICCProfileDescriptor", "", "", "", nullptr},
    {0x0303, "SRGBRenderingIntent", "", "", "", nullptr},
    {0x0304, "ImageTitle", "", "", "", nullptr},
    {0x1000, "RelatedImageFileFormat", "", "", "", nullptr},
    {0x1001, "RelatedImageWidth", "", "", "", nullptr},
    {0x1002, "RelatedImageHeight", "", "", "", nullptr},
    {0x5001, "ResolutionXUnit", "", "", "", nullptr},
    {0x5002, "ResolutionYUnit", "", "", "", nullptr},
    {0x5003, "ResolutionXLengthUnit", "", "", "", nullptr},
    {0x5004, "ResolutionYLengthUnit", "", "", "", nullptr},
    {0x5005, "PrintFlags", "", "", "", nullptr},
    {0x5006, "PrintFlagsVersion", "", "", "", nullptr},
    {0x5007, "PrintFlagsCrop", "", "", "", nullptr},
    {0x5008, "PrintFlagsBleedWidth", "", "", "", nullptr},
    {0x5009, "PrintFlagsBleedWidthScale", "", "", "", nullptr},
    {0x500A, "HalftoneLPI", "", "", "", nullptr},
    {0x500B, "HalftoneLPIUnit", "", "", "", nullptr},
    {0x500C, "HalftoneDegree", "", "", "", nullptr},
    {0x500D, "HalftoneShape", "", "", "", nullptr},
    {0x500E, "HalftoneMisc", "", "", "", nullptr},
    {0x500F, "HalftoneScreen", "", "", "", nullptr},
    {0x5010, "JPEGQuality", "", "", "", nullptr},
    {0x5011, "GridSize", "", "", "", nullptr},
    {0x5012, "ThumbnailFormat", "", "", "", nullptr},
    {0x5013, "ThumbnailWidth", "", "", "", nullptr},
    {0x5014, "ThumbnailHeight", "", "", "", nullptr},
    {0x5015, "ThumbnailColorDepth", "", "", "", nullptr},
    {0x5016, "ThumbnailPlanes", "", "", "", nullptr},
    {0x5017, "ThumbnailRawBytes", "", "", "", nullptr},
    {0x5018, "ThumbnailSize", "", "", "", nullptr},
    {0x5019, "ThumbnailCompressedSize", "", "", "", nullptr},
    {0x501A, "ColorTransferFunction", "", "", "", nullptr},
    {0x501B, "ThumbnailData", "", "", "", nullptr},
    {0x5020, "ThumbnailImageWidth", "", "", "", nullptr},
    {0x5021, "ThumbnailImageHeight", "", "", "", nullptr},
    {0x5022, "ThumbnailBitsPerSample", "", "", "", nullptr},
    {0x5023, "ThumbnailCompression", "", "", "", nullptr},
    {0x5024, "ThumbnailPhotometricInterp", "", "", "", nullptr},
    {0x5025, "ThumbnailImageDescription", "", "", "", nullptr},
    {0x5026, "ThumbnailEquipMake", "", "", "", nullptr},
    {0x5027, "ThumbnailEquipModel", "", "", "", nullptr},
    {0x5028, "ThumbnailStripOffsets", "", "", "", nullptr},
    {0x5029, "ThumbnailOrientation", "", "", "", nullptr},
    {0x502A, "ThumbnailSamplesPerPixel", "", "", "", nullptr},
    {0x502B, "ThumbnailRowsPerStrip", "", "", "", nullptr},
    {0x502C, "ThumbnailStripBytesCount", "", "", "", nullptr},
    {0x502D, "ThumbnailResolutionX", "", "", "", nullptr},
    {0x502E, "ThumbnailResolutionY", "", "", "", nullptr},
    {0x502F, "ThumbnailPlanarConfig", "", "", "", nullptr},
    {0x5030, "ThumbnailResolutionUnit", "", "", "", nullptr},
    {0x5031, "ThumbnailTransferFunction", "", "", "", nullptr},
    {0x5032, "ThumbnailSoftwareUsed", "", "", "", nullptr},
    {0x5033, "ThumbnailDateTime", "", "", "", nullptr},
    {0x5034, "ThumbnailArtist", "", "", "", nullptr},
    {0x5035, "ThumbnailWhitePoint", "", "", "", nullptr},
    {0x5036, "ThumbnailPrimaryChromaticities", "", "", "", nullptr},
    {0x5037, "ThumbnailYCbCrCoefficients", "", "", "", nullptr},
    {0x5038, "ThumbnailYCbCrSubsampling", "", "", "", nullptr},
    {0x5039, "ThumbnailYCbCrPositioning", "", "", "", nullptr},
    {0x503A, "ThumbnailRefBlackWhite", "", "", "", nullptr},
    {0x503B, "ThumbnailCopyRight", "", "", "", nullptr},
    {0x5090, "LuminanceTable", "", "", "", nullptr},
    {0x5091, "ChrominanceTable", "", "", "", nullptr},
    {0x5100, "FrameDelay", "", "", "", nullptr},
    {0x5101, "LoopCount", "", "", "", nullptr},
    {0x5110, "PixelUnit", "", "", "", nullptr},
    {0x5111, "PixelPerUnitX", "", "", "", nullptr},
    {0x5112, "PixelPerUnitY", "", "", "", nullptr},
    {0x5113, "PaletteHistogram", "", "", "", nullptr},
    {0x800D, "ImageID", "", "", "", nullptr},
    {0x80E3, "Matteing", "", "", "", nullptr},
    {0x80E4, "DataType", "", "", "", nullptr},
    {0x80E5, "ImageDepth", "", "", "", nullptr},
    {0x80E6, "TileDepth", "", "", "", nullptr},
    {0x828D, "CFARepeatPatternDim", "", "", "", nullptr},
    {0x828E, "CFAPattern", "", "", "", nullptr},
    {0x828F, "BatteryLevel", "", "", "", nullptr},
    {0x8298, "Copyright", "", "", "", nullptr},
    {0x829A, "ExposureTime", "", "", "%s sec", nullptr},
    {0x829D, "FNumber", "", "", "F%0.1f", nullptr},
    {0x83BB, "IPTC/NAA", "IPTC/NAA", "", "", nullptr},
    {0x84E3, "IT8RasterPadding", "", "", "", nullptr},
    {0x84E5, "IT8ColorTable", "", "", "", nullptr},
    {0x8649, "ImageResourceInformation", "", "", "", nullptr},
    {0x8769, "ExifOffset", "", "", "", nullptr},
    {0x8773, "InterColorProfile", "", "", "", nullptr},
    {0x8822, "ExposureProgram", "", "0:Unidentified,1:Manual,2:Normal,3:Aperture priority,4:Shutter priority,5:Creative(slow),6:Action(high-speed),7:Portrait mode,8:Landscape mode", "", nullptr},
    {0x8824, "SpectralSensitivity", "", "", "", nullptr},
    {0x8825, "GPSInfo", "", "", "", nullptr},
    {0x8827, "ISOSpeedRatings", "", "", "", nullptr},
    {0x8828, "OECF", "", "", "", nullptr},
    {0x8829, "Interlace", "", "", "", nullptr},
    {0x882A, "TimeZoneOffset", "", "", "", nullptr},
    {0x882B, "SelfTimerMode", "", "", "", nullptr},
    {0x9000, "ExifVersion", "", "", "", nullptr},
    {0x9003, "DateTimeOriginal", "", "", "", nullptr},
    {0x9004, "DateTimeDigitized", "", "", "", nullptr},
    {0x9101, "ComponentsConfiguration", "", "", "", GenCompConfig},
    {0x9102, "CompressedBitsPerPixel", "", "", "", nullptr},
    {0x9201, "ShutterSpeedValue", "", "", "", SSpeedCallBack},
    {0x9202, "ApertureValue", "", "", "F%0.1f", nullptr},
    {0x9203, "BrightnessValue", "", "", "", nullptr},
    {0x9204, "ExposureBiasValue", "", "", "", nullptr},
    {0x9205, "MaxApertureValue", "", "", "F%0.1f", nullptr},
    {0x9206, "SubjectDistance", "", "", "", nullptr},
    {0x9207, "MeteringMode", "", "0:Unknown,1:Average,2:Center,3:Spot,4:MultiSpot,5:MultiSegment,6:Partial", "", nullptr},
    {0x9208, "LightSource", "", "0:Unidentified,1:Daylight,2:Fluorescent,3:Tungsten,10:Flash,17:Std A,18:Std B,19:Std C", "", nullptr},
    {0x9209, "Flash", "", "", "", FlashCallBack},
    {0x920A, "FocalLength", "", "", "%5.2f mm", nullptr},
    {0x920B, "FlashEnergy", "", "", "", nullptr},
    {0x920C, "SpatialFrequencyResponse", "", "", "", nullptr},
    {0x920D, "Noise", "", "", "", nullptr},
    {0x920E, "FocalPlaneXResolution", "", "", "", nullptr},
    {0x920F, "FocalPlaneYResolution", "", "", "", nullptr},
    {0x9210, "FocalPlaneResolutionUnit", "", "1:None Specified,2:Inch,3:Centimeter", "", nullptr},
    {0x9211, "ImageNumber", "", "", "", nullptr},
    {0x9212, "SecurityClassification", "", "", "", nullptr},
    {0x9213, "ImageHistory", "", "", "", nullptr},
    {0x9214, "SubjectLocation", "", "", "", nullptr},
    {0x9215, "ExposureIndex", "", "", "", nullptr},
    {0x9216, "TIFF/EPStandardID", "", "", "", nullptr},
    {0x9217, "SensingMethod", "", "", "", nullptr},
    {0x923F, "StoNits", "", "", "", nullptr},
    {0x927C, "MakerNote", "", "", "", nullptr},
    {0x9286, "UserComment", "", "", "", ExtractComment},
    {0x9290, "SubSecTime", "", "", "", nullptr},
    {0x9291, "SubSecTimeOriginal", "", "", "", nullptr},
    {0x9292, "SubSecTimeDigitized", "", "", "", nullptr},
    {0x953C, "ImageSourceData", "", "", "", nullptr},
    {0x9C9B, "Title", "", "", "", xpTranslate},
    {0x9C9C, "Comments", "", "", "", xpTranslate},
    {0x9C9D, "Author", "", "", "", xpTranslate},
    {0x9C9E, "Keywords", "", "", "", xpTranslate},
    {0x9C9F, "Subject", "", "", "", xpTranslate},
    {0xA000, "FlashPixVersion", "", "", "", nullptr},
    {0xA001, "ColorSpace", "", "0:sBW,1:sRGB", "", nullptr},
    {0xA002, "ExifImageWidth", "", "", "", nullptr},
    {0xA003, "ExifImageLength", "", "", "", nullptr},
    {0xA004, "RelatedSoundFile", "", "", "", nullptr},
    {0xA005, "InteroperabilityOffset", "", "", "", nullptr},
    {0xA20B, "FlashEnergy", "", "", "", nullptr},
    {0xA20C, "SpatialFrequencyResponse", "", "", "", nullptr},
    {0xA20E, "FocalPlaneXResolution", "", "", "", nullptr},
    {0xA20F, "FocalPlaneYResolution", "", "", "", nullptr},
    {0xA210, "FocalPlaneResolutionUnit", "", "1:None Specified,2:Inch,3:Centimeter", "", nullptr},
    {0xA211, "ImageNumber", "", "", "", nullptr},
    {0xA212, "SecurityClassification", "", "", "", nullptr},
    {0xA213, "ImageHistory", "", "", "", nullptr},
    {0xA214, "SubjectLocation", "", "", "", nullptr},
    {0xA215, "ExposureIndex", "", "", "", nullptr},
    {0xA216, "TIFF/EPStandardID", "TIFF/EPStandardID", "", "", nullptr},
    {0xA217, "SensingMethod", "", "0:Unknown,1:MonochromeArea,2:OneChipColorArea,3:TwoChipColorArea,4:ThreeChipColorArea,5:ColorSequentialArea,6:MonochromeLinear,7:TriLinear,8:ColorSequentialLinear", "", nullptr},
    {0xA300, "FileSource", "", "1:Unknown,3:Digital Still Camera", "", nullptr},
    {0xA301, "SceneType", "", "0:Unknown,1:Directly Photographed", "", nullptr},
    {0xA302, "CFAPattern", "", "", "", nullptr},
    {0xA401, "CustomRendered", "", "0:Normal process,1:Custom process", "", nullptr},
    {0xA402, "ExposureMode", "", "0:Auto,1:Manual,2:Auto bracket", "", nullptr},
    {0xA403, "WhiteBalance", "", "0:Auto,1:Manual", "", nullptr},
    {0xA404, "DigitalZoomRatio", "", "", "", nullptr},
    {0xA405, "FocalLengthin35mmFilm", "Focal Length in 35mm Film", "", "%5.2f mm", nullptr},
    {0xA406, "SceneCaptureType", "", "0:Standard,1:Landscape,2:Portrait,3:Night scene", "", nullptr},
    {0xA407, "GainControl", "", "0:None,1:Low gain up,2:High gain up,3:Low gain down,4:High gain down", "", nullptr},
    {0xA408, "Contrast", "", "0:Normal,1:Soft,2:Hard", "", nullptr},
    {0xA409, "Saturation", "", "0:Normal,1:Low,2:High", "", nullptr},
    {0xA40A, "Sharpness", "", "0:Normal,1:Soft,2:Hard", "", nullptr},
    {0xA40B, "DeviceSettingDescription", "", "", "", nullptr},
    {0xA40C, "SubjectDistanceRange", "", "0:Unknown,1:Macro,2:Close view,3:Distant view", "", nullptr},
    {0xA420, "ImageUniqueID", "", "0:Close view,1:Distant view", "", nullptr},
    {0x0000, "Unknown", "", "", "", nullptr},
};

// Rows sit in tag order from 0x0000, so tag number equals index here; FetchTagByID searches only
// indexes below kGpsSearched, and tag 0x0000 is a real tag in this table, unlike the main table's
// fallback row.
const TTagDef kGpsTags[] = {
    {0x0000, "GPSVersionID", "", "", "", nullptr},
    {0x0001, "GPSLatitudeRef", "", "", "", nullptr},
    {0x0002, "GPSLatitude", "", "", "", GpsPosn},
    {0x0003, "GPSLongitudeRef", "", "", "", nullptr},
    {0x0004, "GPSLongitude", "", "", "", GpsPosn},
    {0x0005, "GPSAltitudeRef", "", "0:Above Sealevel,1:Below Sealevel", "", nullptr},
    {0x0006, "GPSAltitude", "", "", "", GpsAltitude},
    {0x0007, "GPSTimeStamp", "", "", "", CvtTime},
    {0x0008, "GPSSatellites", "", "", "", nullptr},
    {0x0009, "GPSStatus", "", "", "", nullptr},
    {0x000A, "GPSMeasureMode", "", "", "", nullptr},
    {0x000B, "GPSDOP", "", "", "", nullptr},
    {0x000C, "GPSSpeedRef", "", "", "", nullptr},
    {0x000D, "GPSSpeed", "", "", "", nullptr},
    {0x000E, "GPSTrackRef", "", "", "", nullptr},
    {0x000F, "GPSTrack", "", "", "", nullptr},
    {0x0010, "GPSImageDirectionRef", "", "", "", nullptr},
    {0x0011, "GPSImageDirection", "", "", "", nullptr},
    {0x0012, "GPSMapDatum", "", "", "", nullptr},
    {0x0013, "GPSDestLatitudeRef", "", "", "", nullptr},
    {0x0014, "GPSDestLatitude", "", "", "", GpsPosn},
    {0x0015, "GPSDestLongitudeRef", "", "", "", nullptr},
    {0x0016, "GPSDestLongitude", "", "", "", GpsPosn},
    {0x0017, "GPSDestBearingkRef", "", "", "", nullptr},
    {0x0018, "GPSDestBearing", "", "", "", nullptr},
    {0x0019, "GPSDestDistanceRef", "", "", "", nullptr},
    {0x001A, "GPSDestDistance", "", "", "", nullptr},
    {0x001B, "GPSProcessingMode", "", "", "", nullptr},
    {0x001C, "GPSAreaInformation", "", "", "", nullptr},
    {0x001D, "GPSDateStamp", "", "", "", nullptr},
    {0x001E, "GPSDifferential", "", "", "", nullptr},
};

// Main indexes 0 to 249 are searched; kMainTags[250] is the trailing row FetchTagByID returns on a
// miss.
constexpr int kMainSearched = 250;  // the "Unknown" entry is never matched by number or name
constexpr int kGpsSearched = 30;
// FormatNumber renders at most this many values of one tag, so a 1000-byte BYTE array yields 128
// numbers.
constexpr int kMaxValues = 128;
// MakePrintable keeps only this many leading bytes.
constexpr int kPrintableLength = 50;

// Count comes from std::size, so the trailing fallback row is copied too and is reachable by
// index.
TTagTable makeTable(const TTagDef *Defs, size_t Count)
{
    TTagTable t;
    t.reserve(Count);
    for (size_t i = 0; i < Count; ++i) {
        TTagEntry e;
        e.Tag = Defs[i].Tag;
        e.Name = Defs[i].Name;
        e.Desc = Defs[i].Desc;
        e.Code = Defs[i].Code;
        e.FormatS = Defs[i].FormatS;
        e.CallBack = Defs[i].CallBack;
        t.push_back(e);
    }
    return t;
}

// Both tables are built together; LoadTagDescs edits these same objects in place, so every
// reference already handed out sees the filled descriptions.
struct TTables {
    TTagTable Main = makeTable(kMainTags, std::size(kMainTags));
    TTagTable Gps = makeTable(kGpsTags, std::size(kGpsTags));
};

TTables &tables()
{
    // Function-local static: built on the first call, and concurrent first callers wait for that
    // one construction.
    static TTables t;
    return t;
}

// Guards the single description pass of LoadTagDescs.
std::once_flag g_descsOnce;

// ASCII capitals only; bytes above 127 count as not upper.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }


// Qt's Latin-1 conversion turns characters outside Latin-1 into '?'.
QByteArray toBytes(const QString &s) { return s.toLatin1(); }

QByteArray fixed(double v, int decimals) { return toBytes(FloatToStrF(v, decimals, false)); }

// The callbacks use this on the decimal text FormatNumber produces.
int toInt(const QByteArray &s) { return StrToInt(QString::fromLatin1(s)); }

}  // namespace

// Byte size of one value of TIFF field type Format: 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL
// (two LONGs, 8 bytes), 6 to 10 the signed and undefined forms, 11 FLOAT, 12 DOUBLE. Types 0 and
// 13 and anything outside 0..13 give 0, which FormatNumber treats as no number.
int BytesPerFormat(int Format)
{
    static const int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 0};
    return Format >= 0 && Format <= 13 ? sizes[Format] : 0;
}

// Adds a space before each capital that follows a non-capital, so ExposureTime becomes Exposure
// Time and ISOSpeedRatings becomes ISOSpeed Ratings, while a run of capitals such as GPS stays
// together.
QByteArray InsertSpaces(const QByteArray &Name)
{
    QByteArray r;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        if (i > 0 && isUpper(Name[i]) && !isUpper(Name[i - 1]))
            r += ' ';
        r += Name[i];
    }
    return r;
}

// Fills each empty Desc of both tables, with the spaced name when Parse is true or the bare name
// otherwise. std::call_once runs the body only on the first call in the process, so that call's
// Parse decides; later calls with another value change nothing, and threads arriving during the
// pass wait for it.
void LoadTagDescs(bool Parse)
{
    std::call_once(g_descsOnce, [Parse] {
        for (TTagTable *t : {&tables().Main, &tables().Gps}) {
            for (TTagEntry &e : *t) {
                // Descriptions written in the table, such as for FocalLengthin35mmFilm, are kept.
                if (e.Desc.isEmpty())
                    e.Desc = Parse ? InsertSpaces(e.Name) : e.Name;
            }
        }
    });
}

// Both accessors run LoadTagDescs(true) first, so descriptions are spaced names unless an earlier
// direct LoadTagDescs(false) already fixed bare ones.
const TTagTable &TagTable()
{
    LoadTagDescs(true);
    return tables().Main;
}

const TTagTable &GPSTable()
{
    LoadTagDescs(true);
    return tables().Gps;
}

// TagType 1 and 4 search the main table, 2 the GPS table. Any other type, or a number not found,
// yields the main table's fallback row (tag 0, no callback), so a caller always gets a usable
// entry.
TTagEntry FetchTagByID(int Tag, int TagType)
{
    const TTagTable &main = TagTable();
    const TTagTable *t = nullptr;
    int searched = 0;
    if (TagType == 1 || TagType == 4) {
        t = &main;
        searched = kMainSearched;
    } else if (TagType == 2) {
        t = &GPSTable();
        searched = kGpsSearched;
    }
    if (t) {
        // Searching from the high end makes the later row win if a tag number occurs twice.
        for (int i = searched - 1; i >= 0; --i) {
            if ((*t)[size_t(i)].Tag == Tag)
                return (*t)[size_t(i)];
        }
    }
    return main[kMainSearched];
}

// Case-insensitive search from the front of the main table, returning the index or -1. A name that
// occurs twice, such as FlashEnergy at 0x920B and 0xA20B, resolves to the earlier row.
int LookupTagDefn(const QByteArray &Name)
{
    const TTagTable &t = TagTable();
    for (int i = 0; i < kMainSearched; ++i) {
        if (t[size_t(i)].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Works on any table passed in, front to back, returning the first index with the number or -1.
int LookupMTagID(int Tag, const TTagTable &Table)
{
    for (size_t i = 0; i < Table.size(); ++i) {
        if (Table[i].Tag == Tag)
            return int(i);
    }
    return -1;
}

// Back to front over the whole table, fallback row included; an absent number gives an empty code.
QByteArray LookupCode(int Tag, const TTagTable &Table)
{
    for (size_t i = Table.size(); i-- > 0;) {
        if (Table[i].Tag == Tag)
            return Table[i].Code;
    }
    return {};
}

// Wraps Code in commas and searches for ",value:", so only a whole value matches. With Code
// "1:None Specified,2:Inch,3:Centimeter" and Value " 2 ", the key ",2:" is found and "Inch" is
// returned, while "12" would not hit ",2:". The appended comma makes the end search always
// succeed. A value absent from the code yields empty text.
QByteArray DecodeField(const QByteArray &Code, const QByteArray &Value)
{
    const QByteArray list = ',' + Code + ',';
    const QByteArray key = ',' + TrimBytes(Value) + ':';
    const qsizetype at = list.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    return list.mid(start, list.indexOf(',', start) - start);
}

// Builds the number with the first byte most significant in Motorola order and the last byte most
// significant in Intel order, then keeps the low 32 bits: Intel bytes 01 02 give 0x0201 = 513.
int32_t CvtInt(const char *Bytes, int Count, bool MotorolaOrder)
{
    uint64_t v = 0;
    for (int i = 0; i < Count; ++i) {
        const uint8_t b = uint8_t(Bytes[MotorolaOrder ? i : Count - 1 - i]);
        v = (v << 8) | b;
    }
    return int32_t(uint32_t(v));
}

// Numeric value of the first entry in Raw, used when a tag's FormatS needs one number. Integer
// types go through the two-argument CvtInt, rationals divide numerator by denominator, and floats
// are rebuilt from their bytes.
double GetNumber(const QByteArray &Raw, int Format, bool MotorolaOrder)
{
    switch (Format) {
    case 1: case 3: case 4: case 6: case 8: case 9:
        return CvtInt(Raw, MotorolaOrder);
    case 5: case 10: {
        // Fewer than eight bytes cannot hold a rational; a zero denominator below likewise gives 0
        // instead of an infinite result.
        if (Raw.size() < 8)
            return 0;
        const int32_t den = CvtInt(Raw.constData() + 4, 4, MotorolaOrder);
        return den == 0 ? 0.0 : double(CvtInt(Raw.constData(), 4, MotorolaOrder)) / double(den);
    }
    case 11: case 12: {
        // IEEE single or double in the data's byte order.
        const int n = Format == 11 ? 4 : 8;
        if (Raw.size() < n)
            return 0;
        // Bytes are put most significant first into bits, then memcpy reinterprets the pattern as
        // float or double without changing it.
        uint64_t bits = 0;
        for (int i = 0; i < n; ++i)
            bits = (bits << 8) | uint8_t(Raw[MotorolaOrder ? i : n - 1 - i]);
        double v;
        if (n == 4) {
            const uint32_t b32 = uint32_t(bits);
            float f;
            std::memcpy(&f, &b32, 4);
            v = f;
        } else {
            std::memcpy(&v, &bits, 8);
        }
        // NaN and infinities become 0, so later formatting only ever sees a finite number.
        return std::isfinite(v) ? v : 0.0;
    }
    default:
        return 0;
    }
}

// Renders every integer or rational value, joined by ", ", then applies FormatS. With a Code, each
// integer is replaced by its code text, and a number missing from the code becomes empty text. A
// FormatS with %s receives the joined text; any other FormatS is applied to GetNumber, so only the
// first value shows.
QByteArray FormatNumber(const QByteArray &Raw, int Format, const QByteArray &Code, const QByteArray &FormatS,
                        bool MotorolaOrder)
{
    const int size = BytesPerFormat(Format);
    // Sizeless types land here, including ASCII and UNDEFINED, which FormatTagValue handles itself
    // before calling.
    if (size == 0)
        return "0";
    // Trailing bytes short of a whole value are ignored: 7 bytes of SHORT give 3 values.
    const qsizetype n = std::min<qsizetype>(Raw.size() / size, kMaxValues);
    QByteArray joined;
    for (qsizetype i = 0; i < n; ++i) {
        const char *v = Raw.constData() + i * size;
        QByteArray t;
        switch (Format) {
        case 1: case 3: case 4: case 6: case 8: case 9:
            t = QByteArray::number(CvtInt(v, size, MotorolaOrder));
            if (!Code.isEmpty())
                t = DecodeField(Code, t);
            break;
        case 5: case 10:
            // Rationals show as numerator/denominator, e.g. 28/10.
            t = QByteArray::number(CvtInt(v, 4, MotorolaOrder)) + '/' + QByteArray::number(CvtInt(v + 4, 4, MotorolaOrder));
            if (!Code.isEmpty())
                t += DecodeField(Code, joined + t);
            break;
        case 11: case 12:
            t = "-9999.99";
            break;
        default:
            t = "?";
            break;
        }
        if (i > 0)
            joined += ", ";
        joined += t;
    }
    if (FormatS.isEmpty())
        return joined;
    // ExposureTime's "%s sec" turns "1/125" into "1/125 sec".
    if (FormatS.contains("%s"))
        return FormatExifText(FormatS, joined);
    // FNumber's "F%0.1f" with 28/10 takes GetNumber's 2.8 and shows it after the F at one decimal.
    return FormatExifNumber(FormatS, GetNumber(Raw, Format, MotorolaOrder));
}

// Parses "a/b" or "whole a/b" after trimming: "1 1/2" gives whole 1, a 1, b 2 and (1*2+1)/2 = 1.5.
// Text without a slash, an unparsable part or a zero denominator gives 0, so a bare "5" is 0.
double CvtIrrational(const QByteArray &S)
{
    QByteArray s = TrimBytes(S);
    int64_t whole = 0;
    const qsizetype blank = s.indexOf(' ');
    bool ok = true;
    if (blank >= 0) {
        whole = s.left(blank).toLongLong(&ok);
        if (!ok)
            return 0;
        s = TrimBytes(s.mid(blank + 1));
    }
    const qsizetype slash = s.indexOf('/');
    if (slash < 0)
        return 0;
    bool ok1 = false, ok2 = false;
    const int64_t a = s.left(slash).toLongLong(&ok1);
    const int64_t b = s.mid(slash + 1).toLongLong(&ok2);
    if (!ok1 || !ok2 || b == 0)
        return 0;
    return (double(whole) * double(b) + double(a)) / double(b);
}

// Strips every byte at or below the space code, NULs and other control bytes included, from both
// ends.
QByteArray TrimBytes(const QByteArray &S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && uint8_t(S[b]) <= ' ')
        ++b;
    while (e > b && uint8_t(S[e - 1]) <= ' ')
        --e;
    return S.mid(b, e - b);
}

// Keeps the first 50 bytes and turns bytes below 32 into dots; bytes 128 and up pass unchanged.
QByteArray MakePrintable(const QByteArray &S)
{
    QByteArray r = S.left(kPrintableLength);
    for (char &c : r) {
        if (uint8_t(c) < 32)
            c = '.';
    }
    return r;
}

// ASCII loses one trailing NUL, UNDEFINED is cut at its first NUL and wrapped in quotes, and other
// types go through FormatNumber with the entry's code and pattern. A callback, when present and
// the tag is not 0, gets this text and its result is returned without MakePrintable's 50-byte cut
// and dot replacement.
QByteArray FormatTagValue(const QByteArray &Raw, int Format, const TTagEntry &Entry, bool MotorolaOrder)
{
    QByteArray text;
    if (Format == 2) {
        text = Raw.endsWith('\0') ? Raw.chopped(1) : Raw;
    } else if (Format == 7) {
        const qsizetype z = Raw.indexOf('\0');
        text = '"' + (z < 0 ? Raw : Raw.left(z)) + '"';
    } else {
        text = FormatNumber(Raw, Format, Entry.Code, Entry.FormatS, MotorolaOrder);
    }
    if (Entry.Tag != 0 && Entry.CallBack)
        return Entry.CallBack(text);
    return MakePrintable(text);
}

// Applies the first %[-][width][.decimals] with f or d to Value and keeps the text around it.
// Decimals default to 2 and stop growing at 30, width at 100; an unknown or missing conversion
// letter returns Format untouched.
QByteArray FormatExifNumber(const QByteArray &Format, double Value)
{
    const qsizetype pct = Format.indexOf('%');
    if (pct < 0)
        return Format;
    qsizetype i = pct + 1;
    bool left = false;
    if (i < Format.size() && Format[i] == '-') {
        left = true;
        ++i;
    }
    int width = 0, decimals = 2;
    while (i < Format.size() && Format[i] >= '0' && Format[i] <= '9' && width < 100)
        width = width * 10 + (Format[i++] - '0');
    if (i < Format.size() && Format[i] == '.') {
        ++i;
        decimals = 0;
        while (i < Format.size() && Format[i] >= '0' && Format[i] <= '9' && decimals < 30)
            decimals = decimals * 10 + (Format[i++] - '0');
    }
    if (i >= Format.size())
        return Format;
    QByteArray number;
    if (Format[i] == 'f')
        number = fixed(Value, decimals);
    else if (Format[i] == 'd')
        number = std::isfinite(Value) && std::fabs(Value) < 9e18 ? QByteArray::number(qint64(Value)) : "0";
    else
        return Format;
    // "%5.2f mm" with 8 gives "8.00", padded to " 8.00 mm"; the '-' flag puts the padding after
    // the number instead.
    if (number.size() < width) {
        const QByteArray pad(width - number.size(), ' ');
        number = left ? number + pad : pad + number;
    }
    return Format.left(pct) + number + Format.mid(i + 1);
}

// Replaces only the first %s; a Format without one comes back unchanged.
QByteArray FormatExifText(const QByteArray &Format, const QByteArray &Text)
{
    const qsizetype at = Format.indexOf("%s");
    return at < 0 ? Format : Format.left(at) + Text + Format.mid(at + 2);
}

// Reads "YYYY:MM:DD HH:MM:SS" at fixed 1-based positions 1, 6, 9, 12, 15 and 18. Separator bytes
// are not checked and bytes past the 19th are ignored. A non-digit, or a value TryEncodeDate or
// TryEncodeTime rejects such as month 13, returns false and leaves Value unchanged.
bool TryExifDateToDateTime(const QByteArray &S, TDateTime &Value)
{
    if (S.size() < 19)
        return false;
    const auto field = [&](int pos, int len, int &v) {
        v = 0;
        for (int i = pos - 1; i < pos - 1 + len; ++i) {
            if (S[i] < '0' || S[i] > '9')
                return false;
            v = v * 10 + (S[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!field(1, 4, y) || !field(6, 2, mo) || !field(9, 2, d) || !field(12, 2, h) || !field(15, 2, mi) ||
        !field(18, 2, s))
        return false;
    TDateTime date, time;
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, 0, time))
        return false;
    Value = date + time;
    return true;
}

// 0 stands for failure, so callers cannot tell a failed parse from the zero date.
TDateTime ExifDateToDateTime(const QByteArray &S)
{
    TDateTime v = 0;
    return TryExifDateToDateTime(S, v) ? v : TDateTime(0);
}

// ---------------------------------------------------------------- callbacks

QByteArray FlashCallBack(const QByteArray &S)
{
    // Bit 0 tells whether the flash fired, bits 1-2 the return light, bits 3-4 the mode, 0x20 no
    // flash function and 0x40 red-eye. 25 (binary 11001) gives "On, auto mode".
    const int v = toInt(S);
    QByteArray r = (v & 1) ? "On" : "Off";
    switch ((v >> 1) & 3) {
    case 1: r += ", UNKNOWN"; break;
    case 2: r += ", no strobe return"; break;
    case 3: r += ", strobe return"; break;
    }
    switch ((v >> 3) & 3) {
    case 1: r += ", forced"; break;
    case 2: r += ", surpressed"; break;
    case 3: r += ", auto mode"; break;
    }
    if (v & 0x20)
        r += ", no flash function";
    if (v & 0x40)
        r += ", red-eye reduction";
    return r;
}

// The text is an APEX value x parsed by CvtIrrational, and the time is 2 to the power -x: "6/1"
// gives 1/64 = 0.015625 s, shown as "0.0156 sec (1/64)". The reciprocal is added only for times up
// to half a second.
QByteArray SSpeedCallBack(const QByteArray &S)
{
    const double x = CvtIrrational(S);
    const double t = 1.0 / std::exp(x * std::log(2.0));
    QByteArray r = FormatExifNumber("%4.4f sec", t);
    if (t <= 0.5 && t > 0) {
        const double inv = 1.0 / t;
        // Keeps the value handed to Round within int range when the time is tiny.
        if (std::isfinite(inv) && inv < double(std::numeric_limits<int32_t>::max()))
            r += " (1/" + QByteArray::number(Round(inv)) + ')';
    }
    return r;
}

// Takes the comma list FormatNumber made of a byte array with two bytes per character and keeps
// the low byte of every even item: "72, 0, 105, 0" gives "Hi". Zero low bytes are dropped, and
// since at most 128 values are formatted, at most 64 characters come through.
QByteArray xpTranslate(const QByteArray &S)
{
    const QList<QByteArray> items = S.split(',');
    QByteArray r;
    for (qsizetype i = 0; i < items.size(); i += 2) {
        const int v = toInt(TrimBytes(items[i]));
        if (v & 0xFF)
            r += char(v & 0xFF);
    }
    return r;
}

// The input is UNDEFINED text from FormatTagValue, which starts with a quote, so mid(1, 4) skips
// it. Raw bytes 1, 2, 3, 0 become quote, 1, 2, 3, quote and give "YCbCr"; bytes outside 1..6 add
// nothing.
QByteArray GenCompConfig(const QByteArray &S)
{
    static const char *const parts[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    QByteArray r;
    for (char c : S.mid(1, 4)) {
        if (c >= 1 && c <= 6)
            r += parts[int(c)];
    }
    return r;
}

// Drops the first eight bytes of the text it is given.
QByteArray ExtractComment(const QByteArray &S) { return S.mid(8); }

namespace {

// Reads the first three comma-separated items as fractions via CvtIrrational. Fewer than three
// items raise EConvertError, which leaves the GPS callbacks and reaches their caller.
void threeFractions(const QByteArray &S, double &a, double &b, double &c)
{
    const QList<QByteArray> parts = S.split(',');
    if (parts.size() < 3)
        throw EConvertError(QStringLiteral("'%1' is not a list of three values").arg(QString::fromLatin1(S)));
    a = CvtIrrational(parts[0]);
    b = CvtIrrational(parts[1]);
    c = CvtIrrational(parts[2]);
}

}  // namespace

// "48/1, 5137/100, 0/1" gives 48 degrees and 51.37 minutes; zero seconds turn the minutes'
// fraction into 0.37*60 = 22.2 seconds, shown at zero decimals.
QByteArray GpsPosn(const QByteArray &S)
{
    double deg, min, sec;
    threeFractions(S, deg, min, sec);
    if (sec == 0) {
        const double whole = std::trunc(min);
        sec = (min - whole) * 60;
        min = whole;
    }
    return fixed(deg, 0) + " Degrees " + fixed(min, 0) + " Minutes " + fixed(sec, 0) + " Seconds";
}

// Hours, minutes and seconds as fractions, each printed at zero decimals and joined by colons.
QByteArray CvtTime(const QByteArray &S)
{
    double h, m, s;
    threeFractions(S, h, m, s);
    return fixed(h, 0) + ':' + fixed(m, 0) + ':' + fixed(s, 0);
}

// "2505/10" becomes 250.5, printed with two decimals before " Meters".
QByteArray GpsAltitude(const QByteArray &S) { return FormatExifNumber("%1.2f Meters", CvtIrrational(S)); }
