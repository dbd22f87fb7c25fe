/*
 * Checks the EXIF tag helpers: turning raw tag values into display text, finding tags by number
 * and by name, decode lists, fractions and EXIF time stamps. The helpers below build raw values as
 * little-endian byte arrays. Each case looks its tag up with FetchTagByID and passes the entry,
 * the raw bytes and a format number to FormatTagValue. The fixture swaps the global format
 * settings for defaults, so decimal texts come out with a comma, and puts the old settings back
 * afterwards.
 */
#include "listing/ExifTags.h"

#include "common/SeedCorpus.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Little-endian value bytes.
QByteArray le(std::initializer_list<uint32_t> values, int width)
{
    QByteArray r;
    // Each value gives width bytes, lowest first, and bits above the width are dropped;
    // le({0x1234}, 2) yields 0x34 then 0x12.
    for (uint32_t v : values) {
        for (int i = 0; i < width; ++i)
            r += char((v >> (8 * i)) & 0xFF);
    }
    return r;
}
QByteArray shorts(std::initializer_list<uint32_t> v) { return le(v, 2); }
// A rational is two 4-byte values, numerator then denominator, so rationals({1, 60}) holds the
// single value 1/60.
QByteArray rationals(std::initializer_list<uint32_t> v) { return le(v, 4); }

// Formatting reads the global FormatSettings, so SetUp starts each test from the defaults and
// TearDown restores what was there before.
class ExifTagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings();  // "," decimals
    }
    void TearDown() override { FormatSettings() = m_saved; }
    TFormatSettings m_saved;
};

TEST_F(ExifTagsTest, DirectoryValuesBecomeDisplayTexts)
{
    QByteArray twoHundred;
    QByteArray expectedList;
    // Only 0 to 127 go into the expected text, because the formatter is expected to list 128 of
    // the 200 shorts before the cut to 50 characters.
    for (uint32_t i = 0; i < 200; ++i) {
        twoHundred += shorts({i});
        if (i < 128)
            expectedList += (i ? ", " : "") + QByteArray::number(i);
    }
    QByteArray utf16Title;
    // Each ASCII character followed by a zero byte is its UTF-16 little-endian form.
    for (char c : QByteArray("Hallo"))
        utf16Title += QByteArray(1, c) + QByteArray(1, 0);

    struct Case {
        const char *what;
        int tag;
        int tagType;
        int format;
        QByteArray raw;
        QByteArray expected;
    };
    // Worked values: 40/10 is 4,0 and 5255/10 is 525,50. 815/100 minutes are 8 minutes plus 0.15 ×
    // 60 = 9 seconds. APEX 5906891/1000000 ≈ 5.907 gives 2^-5.907 ≈ 0.0167 s, about 1/60. Format
    // 10 reads 0xFFFFFFFF as -1, so 2^1 = 2 seconds. The focal length keeps a fixed width, so 8
    // gets a leading blank.
    const Case cases[] = {
        {"decoded orientation", 0x0112, 1, 3, shorts({6}), "CounterClockwise 90\xB0"},
        {"value not in the decode list", 0x0112, 1, 3, shorts({2}), ""},
        {"rational 0/0", 0x829A, 1, 5, rationals({0, 0}), "0/0 sec"},
        {"f-number of 0/0", 0x829D, 1, 5, rationals({0, 0}), "F0,0"},
        {"exposure time", 0x829A, 1, 5, rationals({1, 60}), "1/60 sec"},
        {"f-number", 0x829D, 1, 5, rationals({40, 10}), "F4,0"},
        {"focal length", 0x920A, 1, 5, rationals({50, 1}), "50,00 mm"},
        {"short focal length keeps the field width", 0x920A, 1, 5, rationals({8, 1}), " 8,00 mm"},
        {"200 shorts: 128 values cut to 50 characters", 0x0102, 1, 3, twoHundred, expectedList.left(50)},
        {"text with two zero bytes", 0x010F, 1, 2, QByteArray("Canon\0\0", 7), "Canon."},
        {"flash fired in auto mode", 0x9209, 1, 3, shorts({0x19}), "On, auto mode"},
        {"flash suppressed", 0x9209, 1, 3, shorts({0x10}), "Off, surpressed"},
        {"flash with strobe return and red-eye", 0x9209, 1, 3, shorts({0x47}), "On, strobe return, red-eye reduction"},
        {"GPS position", 0x0002, 2, 5, rationals({48, 1, 8, 1, 30, 1}), "48 Degrees 8 Minutes 30 Seconds"},
        {"GPS minutes with a fraction", 0x0002, 2, 5, rationals({48, 1, 815, 100, 0, 1}),
         "48 Degrees 8 Minutes 9 Seconds"},
        {"GPS altitude", 0x0006, 2, 5, rationals({5255, 10}), "525,50 Meters"},
        {"GPS time", 0x0007, 2, 5, rationals({10, 1, 20, 1, 30, 1}), "10:20:30"},
        {"APEX shutter speed", 0x9201, 1, 10, rationals({5906891, 1000000}), "0,0167 sec (1/60)"},
        {"APEX slow shutter speed", 0x9201, 1, 10, rationals({uint32_t(-1), 1}), "2,0000 sec"},
        {"components configuration", 0x9101, 1, 7, QByteArray("\x01\x02\x03\x00", 4), "YCbCr"},
        {"Windows title in UTF-16", 0x9C9B, 1, 1, utf16Title, "Hallo"},
        {"float value", 0x0102, 1, 11, le({0x40800000}, 4), "-9999.99"},
        {"unknown format", 0x0102, 1, 14, le({1}, 4), "0"},
        {"control bytes of an unknown tag", 0xFFFF, 1, 7, QByteArray("a\x01" "b", 3), "\"a.b\""},
    };
    for (const Case &c : cases) {
        // The seed is the tag number high byte first, then the format, then 1 for the GPS table or
        // 0 otherwise, then the raw value bytes.
        SaveSeed("exif_format", QByteArray(1, char(c.tag >> 8)) + char(c.tag & 0xFF) + char(c.format) +
                                    char(c.tagType == 2 ? 1 : 0) + c.raw);
        const TTagEntry entry = FetchTagByID(c.tag, c.tagType);
        EXPECT_EQ(FormatTagValue(c.raw, c.format, entry, false), c.expected) << c.what;
    }
}

TEST_F(ExifTagsTest, BigEndianValuesReadInTheirOrder)
{
    const TTagEntry fn = FetchTagByID(0x829D, 1);
    // 0x28 = 40 over 0x0A = 10 read big-endian gives F4,0; below, 0x01 0x02 read big-endian is 1 ×
    // 256 + 2 = 258.
    EXPECT_EQ(FormatTagValue(QByteArray("\0\0\0\x28\0\0\0\x0A", 8), 5, fn, true), "F4,0");
    EXPECT_EQ(FormatNumber(QByteArray("\x01\x02", 2), 3, {}, {}, true), "258");
    // Format 11 is read as a big-endian single and format 12 as a little-endian double; both hold
    // 1.0 here.
    EXPECT_EQ(GetNumber(QByteArray("\x3F\x80\0\0", 4), 11, true), 1.0);
    EXPECT_EQ(GetNumber(QByteArray("\0\0\0\0\0\0\xF0\x3F", 8), 12, false), 1.0);
}

TEST_F(ExifTagsTest, CallbackOnAValueItCannotReadRaises)
{
    const TTagEntry flash = FetchTagByID(0x9209, 1);
    // The flash decoder gets two shorts and the GPS position one rational instead of three, and
    // both throw instead of returning text.
    EXPECT_THROW(FormatTagValue(shorts({1, 2}), 3, flash, false), EConvertError);
    const TTagEntry gps = FetchTagByID(0x0002, 2);
    EXPECT_THROW(FormatTagValue(rationals({48, 1}), 5, gps, false), EConvertError);
}

TEST_F(ExifTagsTest, DescriptionsComeFromTheNames)
{
    struct Case {
        int tag;
        int tagType;
        const char *desc;
    };
    const Case cases[] = {
        {0x829A, 1, "Exposure Time"},
        {0x8827, 1, "ISOSpeed Ratings"},
        {0x829D, 1, "FNumber"},
        {0xA405, 1, "Focal Length in 35mm Film"},
        {0x83BB, 1, "IPTC/NAA"},
        {0x0002, 2, "GPSLatitude"},
        {0x0005, 2, "GPSAltitude Ref"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FetchTagByID(c.tag, c.tagType).Desc, c.desc) << c.desc;
}

TEST_F(ExifTagsTest, LookupsByNumberAndName)
{
    EXPECT_EQ(TagTable().size(), 251u);
    EXPECT_EQ(GPSTable().size(), 31u);
    EXPECT_EQ(FetchTagByID(0x8298, 1).Name, "Copyright");
    EXPECT_EQ(FetchTagByID(0x503B, 1).Name, "ThumbnailCopyRight");
    // Not in a table, the wrong table, or the GPS entry that is never searched.
    EXPECT_EQ(FetchTagByID(0x1234, 1).Name, "Unknown");
    EXPECT_EQ(FetchTagByID(0x829A, 3).Name, "Unknown");
    EXPECT_EQ(FetchTagByID(0x001E, 2).Name, "Unknown");
    EXPECT_EQ(FetchTagByID(0x001D, 2).Name, "GPSDateStamp");

    // A name under two numbers: the first one.
    const int i = LookupTagDefn("focalplanexresolution");
    ASSERT_GE(i, 0);
    EXPECT_EQ(TagTable()[size_t(i)].Tag, 0x920E);
    EXPECT_EQ(LookupTagDefn("Unknown"), -1);

    TTagTable maker(3);
    maker[0].Tag = 1;
    maker[1].Tag = 7;
    maker[1].Code = "1:A";
    maker[2].Tag = 7;
    maker[2].Code = "1:B";
    // LookupMTagID gives the index of the first entry with the tag, but LookupCode gives the code
    // of the last one, so the duplicate yields index 1 and code 1:B.
    EXPECT_EQ(LookupMTagID(7, maker), 1);
    EXPECT_EQ(LookupMTagID(9, maker), -1);
    EXPECT_EQ(LookupCode(7, maker), "1:B");
}

TEST_F(ExifTagsTest, DecodeListsAndFractions)
{
    EXPECT_EQ(DecodeField("1:Monochrome, 2:RGB, 6:YCbCr", "1"), "Monochrome");
    // An item after a blank is never found.
    EXPECT_EQ(DecodeField("1:Monochrome, 2:RGB, 6:YCbCr", "2"), "");
    // The searched value is trimmed before the comparison.
    EXPECT_EQ(DecodeField("0:Auto,1:Manual", " 1 "), "Manual");

    EXPECT_DOUBLE_EQ(CvtIrrational("1/4"), 0.25);
    EXPECT_DOUBLE_EQ(CvtIrrational(" 2 1/4 "), 2.25);
    // Only a fraction, or a whole number followed by a fraction, converts; a plain number, a zero
    // denominator or a non-numeric part yields 0.
    EXPECT_EQ(CvtIrrational("5"), 0);
    EXPECT_EQ(CvtIrrational("1/0"), 0);
    EXPECT_EQ(CvtIrrational("x/2"), 0);
}

TEST_F(ExifTagsTest, TimeStampsReadByPosition)
{
    TDateTime t;
    ASSERT_TRUE(TryExifDateToDateTime("2018:04:04 10:20:30", t));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), t), QStringLiteral("2018-04-04 10:20:30"));
    EXPECT_TRUE(TryExifDateToDateTime("2018-04-04T10.20.30", t));
    // Fields are read by position, so the other separators above still parse, while a blank stamp,
    // an all-zero date, month 13 and a date without a time fail.
    for (const char *bad : {"                   ", "0000:00:00 00:00:00", "2018:13:01 00:00:00", "2018:04:04"})
        EXPECT_FALSE(TryExifDateToDateTime(bad, t)) << bad;
    // A failed parse becomes 0.
    EXPECT_EQ(ExifDateToDateTime("0000:00:00 00:00:00"), 0);
}

}  // namespace
