/*
 * Checks the runtime helpers against the program's German format settings: case mapping,
 * collation, file extensions, number formatting and parsing, date encoding and pictures, QDateTime
 * conversion, the code page 1252 table, the abstract ini base's typed values, and exception
 * messages. MapIni stores sections as an ordered map of key/value lists, so the base's typed reads
 * and writes are tested through its string methods alone. A default TFormatSettings supplies ','
 * as decimal and '.' as thousands separator, plus German month and day names, and every expected
 * string relies on these.
 */
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QMap>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CaseMapping, OneUnitPerCharacter)
{
    // ß has no single-character capital here, so upper-casing leaves it unchanged while the
    // umlauts change.
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("straße äöü")), QStringLiteral("STRAßE ÄÖÜ"));
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("ÄÖÜ ABC")), QStringLiteral("äöü abc"));
    // UpperCase maps only ASCII letters; the Ansi variants also map accented ones.
    EXPECT_EQ(UpperCase(QStringLiteral("äbc")), QStringLiteral("äBC"));
    EXPECT_TRUE(AnsiSameText(QStringLiteral("Größe"), QStringLiteral("GRÖßE")));
}

TEST(Collation, BaseLetterFirstThenAccentThenCase)
{
    // Base letters are compared first, so Äpfel sorts between Apfel and Birne; the accent only
    // breaks a tie.
    EXPECT_LT(AnsiCompareText(QStringLiteral("Apfel"), QStringLiteral("Äpfel")), 0);
    EXPECT_LT(AnsiCompareText(QStringLiteral("Äpfel"), QStringLiteral("Birne")), 0);
    EXPECT_EQ(AnsiCompareText(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    // The case-sensitive comparison puts lower case before upper case.
    EXPECT_LT(AnsiCompareStr(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_GT(AnsiCompareText(QStringLiteral("b"), QStringLiteral("A")), 0);
}

TEST(FileNames, ExtensionOfTheLastComponent)
{
    // The extension comes from the last path component only, includes its dot and keeps its case;
    // a name whose only dot is its first character is all extension.
    const struct { const char *name, *ext; } cases[] = {
        {"Foto.JPG", ".JPG"},      {"archive.tar.gz", ".gz"}, {"README", ""},
        {"/a.b/README", ""},       {"/a/b.", "."},            {".bashrc", ".bashrc"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractFileExt(QString::fromUtf8(c.name)), QString::fromUtf8(c.ext)) << c.name;
}

TEST(Numbers, ConversionsUseTheProgramsSettings)
{
    TFormatSettings fs;  // "," decimal, "." thousands
    // In formats, halves round up, so 2.5 gives 3 and 1.005 gives 1,01 although the stored double
    // is slightly below 1.005. -0.4 rounds to 0 without a sign. A format with three sections
    // covers positive, negative and zero values, and the exponent cases reach both ends of the
    // double range.
    const struct {
        const char *format;
        double v;
        const char *out;
    } cases[] = {
        {"0.00", 1.5, "1,50"},
        {"0.00", 1.005, "1,01"},
        {"#,##0", 1234567, "1.234.567"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"0.##", 2.1, "2,1"},
        {"0", 2.5, "3"},
        {"0", -0.4, "0"},
        {"#,##0 \"KB\"", 1536, "1.536 KB"},
        {"0.00;(0.00);null", -2, "(2,00)"},
        {"0.00;(0.00);null", 0, "null"},
        {"000", 7, "007"},
        {"0.0E+00", 12345, "1,2E+04"},
        {"0.0E+00", 4.9406564584124654e-324, "4,9E-324"},  // the smallest subnormal
        {"0.0E+00", 1.7976931348623157e308, "1,8E+308"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.v, fs), QString::fromUtf8(c.out)) << c.format << " " << c.v;

    EXPECT_EQ(FloatToStrF(1234.5, 2, true, fs), QStringLiteral("1.234,50"));
    EXPECT_EQ(FloatToStr(0.1, fs), QStringLiteral("0,1"));
    // The exponent has no sign for positive values and no leading zeros.
    EXPECT_EQ(FloatToStr(1e20, fs), QStringLiteral("1E20"));
    EXPECT_EQ(FloatToStr(1.5e-7, fs), QStringLiteral("1,5E-7"));
    EXPECT_EQ(FloatToStr(-2e-100, fs), QStringLiteral("-2E-100"));
    double v = 0;
    // Parsing uses the ',' decimal from the settings, so '.' is rejected, and trailing characters
    // make the whole parse fail.
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("3,25"), v, fs));
    EXPECT_DOUBLE_EQ(v, 3.25);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("3.25"), v, fs));
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,5x"), v, fs));
    // Surrounding blanks are ignored; trailing garbage or a value beyond int range returns the
    // default.
    EXPECT_EQ(StrToIntDef(QStringLiteral(" 42 "), 0), 42);
    EXPECT_EQ(StrToIntDef(QStringLiteral("4x"), -1), -1);
    EXPECT_EQ(StrToIntDef(QStringLiteral("99999999999"), -1), -1);
    EXPECT_THROW(StrToInt(QStringLiteral("x")), EConvertError);
    // Round sends halves to the even neighbour, unlike FormatFloat above: 2.5 gives 2 and 3.5
    // gives 4.
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
}

TEST(DateTime, EncodeDecodeAndPictures)
{
    // Dates count days from day 0 at 1899-12-30, so 2000-01-01 is 36526.
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526);
    const TDateTime d = EncodeDateTime(2023, 7, 4, 13, 5, 9, 0);
    int y, m, dd, h, n, s, ms;
    DecodeDateTime(d, y, m, dd, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, dd, h, n, s, ms}), (std::vector<int>{2023, 7, 4, 13, 5, 9, 0}));
    // The expected 3 means Sunday counts as 1.
    EXPECT_EQ(DayOfWeek(d), 3);  // Tuesday
    // Invalid dates throw; 2023 is not a leap year and 2024 is.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    // Dates before 1899-12-30 keep the time of day as a positive fraction.
    const TDateTime old = EncodeDateTime(1800, 5, 6, 6, 0, 0, 0);
    DecodeDateTime(old, y, m, dd, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, dd, h}), (std::vector<int>{1800, 5, 6, 6}));

    TFormatSettings fs;
    // '/' becomes the '.' date separator, 'mm' right after an hour means minutes, and 'nn' always
    // means minutes. Quoted text passes through, am/pm switches to a 12-hour clock, and 'c' gives
    // the short date followed by the long time.
    const struct {
        const char *pic;
        const char *out;
    } cases[] = {
        {"dd/mm/yyyy", "04.07.2023"},
        {"d.m.yy", "4.7.23"},
        {"hh:nn:ss", "13:05:09"},
        {"h:mm", "13:05"},
        {"dddd, d. mmmm yyyy", "Dienstag, 4. Juli 2023"},
        {"yyyy\"-\"mm\"-\"dd", "2023-07-04"},
        {"hh:nn am/pm", "01:05 pm"},
        {"c", "04.07.2023 13:05:09"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pic), d, fs), QString::fromUtf8(c.out)) << c.pic;
}

TEST(DateTime, QDateTimeBefore1899KeepsDateAndTime)
{
    // Local times on both sides, so the machine's zone plays no part.
    const struct {
        int y, m, d, h, n;
    } cases[] = {{1800, 5, 6, 6, 0}, {1601, 1, 1, 1, 0}, {1899, 12, 29, 23, 59}, {2023, 7, 4, 13, 5}};
    for (const auto &c : cases) {
        const QDateTime qt(QDate(c.y, c.m, c.d), QTime(c.h, c.n), Qt::LocalTime);
        const TDateTime t = QDateTimeToDateTime(qt);
        int y, m, d, h, n, s, ms;
        DecodeDateTime(t, y, m, d, h, n, s, ms);
        EXPECT_EQ((std::vector<int>{y, m, d, h, n}), (std::vector<int>{c.y, c.m, c.d, c.h, c.n})) << c.y;
        // The conversion back must give the identical local QDateTime, not just the same date.
        EXPECT_EQ(DateTimeToQDateTime(t), qt) << c.y;
    }
}

TEST(DateTime, ValuesOutsideTheCalendarFormatWithoutNames)
{
    // Before year 1, and values no date can be, decode to zeros; the month
    // and day names are then empty instead of read from before the tables.
    TFormatSettings fs;
    // The values cover a date far before year 1, NaN, both infinities and magnitudes no date can
    // reach.
    const double values[] = {-700000, std::nan(""), INFINITY, -INFINITY, 1e300, -1e300};
    for (double v : values) {
        int y = -1, m = -1, d = -1, h = -1, n = -1, s = -1, ms = -1;
        DecodeDateTime(v, y, m, d, h, n, s, ms);
        // For -700000 the time part must come out as zero as well.
        if (v == -700000) {
            EXPECT_EQ(h, 0);
        }
        // Numbers come out as zeros and both month names as empty strings, so only their
        // separating blanks remain.
        EXPECT_EQ(FormatDateTime(QStringLiteral("d.m.yyyy mmm mmmm"), v, fs), QStringLiteral("0.0.0000  ")) << v;
    }
}

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    // For all 256 bytes to round-trip, each byte must map to a distinct code point and back.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(all)), all);
    EXPECT_EQ(Cp1252ToUnicode(QByteArray("\x80\xe4", 2)), QStringLiteral("€ä"));
    // A character outside the code page becomes '?'.
    EXPECT_EQ(UnicodeToCp1252(QStringLiteral("Ω€")), QByteArray("?\x80"));
}

// The smallest store over the abstract ini base.
class MapIni : public TCustomIniFile {
public:
    MapIni() : TCustomIniFile(QString()) {}
    // Keys keep their insertion order within a section and compare case-sensitively.
    QMap<QString, QList<QPair<QString, QString>>> data;
    QString ReadString(const QString &s, const QString &k, const QString &def) override
    {
        // value() returns an empty list for a missing section without inserting one, so reads
        // never add sections.
        for (auto &p : data.value(s))
            if (p.first == k)
                return p.second;
        return def;
    }
    void WriteString(const QString &s, const QString &k, const QString &v) override
    {
        // operator[] creates a missing section, so the first write to it adds that section.
        auto &sec = data[s];
        for (auto &p : sec)
            if (p.first == k) {
                p.second = v;
                return;
            }
        sec.append({k, v});
    }
    void ReadSection(const QString &s, TStringList &l) override
    {
        l.Clear();
        for (auto &p : data.value(s))
            l.Add(p.first);
    }
    void ReadSections(TStringList &l) override
    {
        l.Clear();
        for (auto it = data.begin(); it != data.end(); ++it)
            l.Add(it.key());
    }
    void ReadSectionValues(const QString &s, TStringList &l) override
    {
        l.Clear();
        for (auto &p : data.value(s))
            l.Add(p.first + u'=' + p.second);
    }
    void EraseSection(const QString &s) override { data.remove(s); }
    void DeleteKey(const QString &s, const QString &k) override
    {
        // operator[] creates an empty section when none exists.
        auto &sec = data[s];
        // The index steps back after each removal, so the pair shifted into its place is not
        // skipped.
        for (int i = 0; i < sec.size(); ++i)
            if (sec[i].first == k)
                sec.removeAt(i--);
    }
    // Nothing is buffered, so there is nothing to write out.
    void UpdateFile() override {}
};

TEST(CustomIniFile, TypedFormsAndSectionExists)
{
    MapIni ini;
    // A section with no keys must count as absent for SectionExists.
    ini.data[QStringLiteral("Empty")];
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Empty")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Missing")));
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("I"), -7);
    ini.WriteDate(QStringLiteral("S"), QStringLiteral("D"), EncodeDate(2024, 2, 29));
    ini.WriteDateTime(QStringLiteral("S"), QStringLiteral("DT"), EncodeDateTime(2024, 2, 29, 23, 59, 58, 0));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("S")));
    // Dates and date-times are stored as year-month-day text, not as numbers.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("D"), QString()), QStringLiteral("2024-02-29"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("DT"), QString()), QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("I"), 0), -7);
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("DT"), 0), EncodeDateTime(2024, 2, 29, 23, 59, 58, 0));
    // The key holds an integer rather than a date, so ReadDate returns the default 5.
    EXPECT_DOUBLE_EQ(ini.ReadDate(QStringLiteral("S"), QStringLiteral("I"), 5), 5);
}

TEST(Exceptions, ReadErrorIsAStreamErrorWithTheRuntimesText)
{
    // EReadError derives from EStreamError. By default it carries the runtime's German text, which
    // what() also returns, and a given text replaces it.
    try {
        throw EReadError();
    } catch (const EStreamError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream-Lesefehler"));
        EXPECT_STREQ(e.what(), "Stream-Lesefehler");
    }
    EXPECT_EQ(EReadError(QStringLiteral("anders")).Message(), QStringLiteral("anders"));
}

} // namespace
