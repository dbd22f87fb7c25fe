/*
 * Tests the conversion helpers: date pictures parsed by StrToDateFormat, format settings, file
 * sizes and number parsing, fixed-point currency, times, file-time conversion, booleans,
 * alignments and version comparison. The German fixture changes the global FormatSettings in SetUp
 * and puts the saved copy back in TearDown, so every test in it sees ',' as the decimal and '.' as
 * the thousands separator. Most tests loop over a table of cases and stream the inputs into each
 * failure message, so a broken row can be named.
 */
#include "foundation/TavUtilConvert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

// gtest finds this printer by argument lookup on QString, so failing comparisons show the text as
// quoted UTF-8 instead of raw bytes.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Decodes the literal as UTF-8, so expected texts with letters such as ü or ß compare equal to the
// QString results.
QString U(const char *utf8) { return QString::fromUtf8(utf8); }

// German separators for the test, the previous settings back afterwards.
class TavUtilConvertGerman : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole record is copied before any change, so TearDown restores every field and not
        // just the three set here; tests outside the fixture rely on the untouched settings.
        saved = FormatSettings();
        // The fixture relies on this call leaving ',' as the decimal separator, which
        // NumberConversions checks at its end.
        SetLocalFormat(FormatSettings(), u',', u'.');
        // Pins the time separator so the "HH:NN" pictures and the SecondsToStr outputs do not
        // depend on the host's settings.
        FormatSettings().TimeSeparator = u':';
    }
    void TearDown() override { FormatSettings() = saved; }
    TFormatSettings saved;
};

// Expected decoded fields of one case; a year of 0 marks a pure time with no date part.
struct DT {
    int y, m, d, h, n, s, ms;
};

} // namespace

// ---------------------------------------------------------------- date pictures

TEST_F(TavUtilConvertGerman, StrToDateFormatPictures)
{
    struct Case {
        const char *format, *input;
        DT expected;
    };
    const Case cases[] = {
        {"YYYY-MM-DD", "2024-02-29", {2024, 2, 29, 0, 0, 0, 0}},
        {"D.M.YYYY", "1.2.2024", {2024, 2, 1, 0, 0, 0, 0}},
        {"D.M.YYYY", "01.02.2024", {2024, 2, 1, 0, 0, 0, 0}},
        {"YY-MM-DD", "24-01-31", {2024, 1, 31, 0, 0, 0, 0}},
        {"YYY-MM-DD", "924-01-31", {924, 1, 31, 0, 0, 0, 0}},      // three digits get no century
        {"Y-M-D", "7-1-2", {7, 1, 2, 0, 0, 0, 0}},                  // one digit neither
        {"HH:NN:SS", "13:45:07", {0, 1, 1, 13, 45, 7, 0}},          // a pure time
        {"hh:nn:ss.zzz", "13:45:07.250", {0, 1, 1, 13, 45, 7, 250}},
        {"YYYY-MM-DD HH:NN:SS", "2024-12-31 23:59:59", {2024, 12, 31, 23, 59, 59, 0}},
        {"YYYY-MM-DD[ HH:NN:SS]", "2024-05-06", {2024, 5, 6, 0, 0, 0, 0}},
        {"YYYY-MM-DD[ HH:NN:SS]", "2024-05-06 07:08:09", {2024, 5, 6, 7, 8, 9, 0}},
        {"YYYY-MM-DD[ HH:NN:SS]", "2024-05-06 07:08", {2024, 5, 6, 0, 0, 0, 0}},  // incomplete option dropped
        {"YYYY[-MM][-DD]", "2024-05", {2024, 5, 1, 0, 0, 0, 0}},
        {"YYYY[-MM][-DD]", "2024", {2024, 1, 1, 0, 0, 0, 0}},
        {"YYYY[-MM][-DD]", "2024-05-06", {2024, 5, 6, 0, 0, 0, 0}},
        {"YYYY-MM-DD_HH:NN:SS", "2023-11-02T10:20:30Z", {2023, 11, 2, 10, 20, 30, 0}},  // literals match anything
        {"DD.MM.YYYY", "31.12.1899", {1899, 12, 31, 0, 0, 0, 0}},
        {"DD.MM.YYYY HH:NN", "29.12.1899 06:00", {1899, 12, 29, 6, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        try {
            // The third argument sets the century for two-digit years: with 2000, "24" in a YY
            // picture gives 2024.
            const TDateTime got = StrToDateFormat(c.format, c.input, 2000);
            int y, m, d, h, n, s, ms;
            DecodeDateTime(got, y, m, d, h, n, s, ms);
            const DT &e = c.expected;
            // A pure time lies on day zero, so the value must stay below 1.0 and only the time
            // fields are compared; the decoded date of day zero is not asserted.
            if (e.y == 0) {
                EXPECT_LT(got, 1.0) << c.format << " " << c.input;
                EXPECT_EQ(std::tuple(h, n, s, ms), std::tuple(e.h, e.n, e.s, e.ms)) << c.format << " " << c.input;
            } else {
                EXPECT_EQ(std::tuple(y, m, d, h, n, s, ms), std::tuple(e.y, e.m, e.d, e.h, e.n, e.s, e.ms))
                    << c.format << " " << c.input;
            }
        } catch (const Exception &ex) {
            // Catching here reports the failing row and lets the loop go on to the remaining
            // cases.
            ADD_FAILURE() << c.format << " " << c.input << ": " << ex.what();
        }
    }
}

TEST_F(TavUtilConvertGerman, StrToDateFormatErrors)
{
    struct Case {
        const char *format, *input;
        const char *message;  // nullptr: any conversion error
    };
    const Case cases[] = {
        {"YYYY-MM-DD", "2024-02-30", nullptr},
        {"YYYY-MM-DD", "2023-13-01", nullptr},
        {"HH:NN", "24:00", nullptr},
        {"YYYY-MM-DD", "2024-2-3", "Extrahierter Wert \"2-\" ist keine Zahl (Format: \"M\")."},
        {"YYYY-MM-DD", "2024-02-3", "Format \"YYYY-MM-DD\" stimmt nicht mit der Eingabe \"2024-02-3\" überein."},
        {"YYYY-MM-YY", "2024-01-24", "Format \"YYYY-MM-YY\" enthält den Wert \"Y\" mehrfach."},
        {"YYYY[-MM", "2024-01", "Option in Format \"YYYY[-MM\" nicht abgeschlossen."},
        {"D.M.Y", "1.2.", "Format \"D.M.Y\" stimmt nicht mit der Eingabe \"1.2.\" überein."},
        {"D.M.YYYY", "x.2.2024", "Extrahierter Wert \"x\" ist keine Zahl (Format: \"D\")."},
        {"Y", "99999999999", nullptr},  // does not fit
    };
    for (const Case &c : cases) {
        try {
            // The form with a century argument must throw; reaching the next line means the bad
            // input was accepted.
            StrToDateFormat(c.format, c.input, 2000);
            ADD_FAILURE() << "no error for " << c.format << " " << c.input;
        } catch (const EConvertError &e) {
            if (c.message) {
                EXPECT_EQ(e.Message(), U(c.message));
            }
        }
        // The form with a default swallows every error.
        EXPECT_EQ(StrToDateFormat(c.format, c.input, TDateTime(-7.5)), -7.5) << c.format << " " << c.input;
    }
    // Empty input gives the default, while a valid input still returns the parsed date; this form
    // has no century argument, yet it still maps "24" to 2024.
    EXPECT_EQ(StrToDateFormat("YYYY-MM-DD", "", TDateTime(3.0)), 3.0);
    EXPECT_EQ(StrToDateFormat("YY-MM-DD", "24-01-31", TDateTime(3.0)), EncodeDate(2024, 1, 31));
}

TEST_F(TavUtilConvertGerman, ExtractDateFormatValues)
{
    TStringList values;
    // Each value comes out as letter=text in picture order, with the digits kept as typed ("05"),
    // the optional time included because it is present, and the trailing " rest" ignored rather
    // than rejected.
    ExtractDateFormatValues("YYYY-MM-DD[ HH:NN]", "2024-05-06 07:08 rest", &values, 2000);
    EXPECT_EQ(values.ToQStringList(), QStringList({"Y=2024", "M=05", "D=06", "H=07", "N=08"}));
}

TEST_F(TavUtilConvertGerman, StrToDateDefUsesShortDateFormat)
{
    // StrToDateDef parses with the fixture's day-first short date format: years 1 and 9999 pass,
    // while an ISO form, a day beyond the month's end, an empty string and letters all give the
    // default.
    EXPECT_EQ(StrToDateDef("1.1.0001", -1), EncodeDate(1, 1, 1));
    EXPECT_EQ(StrToDateDef("30.12.9999", -1), EncodeDate(9999, 12, 30));
    EXPECT_EQ(StrToDateDef("24.12.2023", -1), EncodeDate(2023, 12, 24));
    EXPECT_EQ(StrToDateDef("2023-12-24", -1), -1);
    EXPECT_EQ(StrToDateDef("31.2.2023", -1), -1);
    EXPECT_EQ(StrToDateDef("", -1), -1);
    EXPECT_EQ(StrToDateDef("abc", -1), -1);
}

// ---------------------------------------------------------------- format settings

TEST(TavUtilConvert, SetLocalFormat)
{
    TFormatSettings fs;
    fs.ShortDateFormat = "m/d/yy";
    fs.DateSeparator = u'/';
    // With '.' and '.' the result is ',' for decimals and '.' for thousands, and the short date
    // picture is rewritten to day-first with a two-digit day and a four-digit year, as
    // "05.03.2024" shows.
    SetLocalFormat(fs, u'.', u'.');
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, u'.');
    EXPECT_EQ(fs.DateSeparator, u'.');
    EXPECT_EQ(FormatDateTime(fs.ShortDateFormat, EncodeDate(2024, 3, 5), fs), "05.03.2024");

    SetLocalFormat(fs, u'.', u',');  // different: the system's two stay
    EXPECT_EQ(fs.DecimalSeparator, u'.');
    EXPECT_EQ(fs.ThousandSeparator, u',');
}

// ---------------------------------------------------------------- sizes and numbers

TEST_F(TavUtilConvertGerman, FileSizeFormat)
{
    struct Case {
        int64_t size;
        const char *expected;
    };
    // Below 1024 the count is shown in bytes with grouping; 1048575 stays in KB as "1.024 KB"
    // because it rounds to 1024 KB instead of moving up a unit; INT64_MAX and INT64_MIN both reach
    // 8 EB without overflowing.
    const Case cases[] = {
        {0, "0 Bytes"},
        {1023, "1.023 Bytes"},
        {1024, "1 KB"},
        {1536, "1,5 KB"},
        {1048575, "1.024 KB"},
        {1048576, "1 MB"},
        {-2048, "-2 KB"},
        {int64_t(5) << 30, "5 GB"},
        {(int64_t(3) << 40) + (int64_t(1) << 39), "3,5 TB"},
        {int64_t(1) << 50, "1 PB"},
        {int64_t(1) << 62, "4 EB"},
        {INT64_MAX, "8 EB"},
        {INT64_MIN, "-8 EB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileSizeFormat(c.size), U(c.expected)) << c.size;
    // The picture argument sets the decimals: 1536 bytes is 1.5 KB, printed with two places.
    EXPECT_EQ(FileSizeFormat("0.00", 1536), "1,50 KB");
}

TEST_F(TavUtilConvertGerman, NumberConversions)
{
    // Halves round away from zero (2.5 to 3, -2.5 to -3), the largest double below 0.5 still gives
    // 0, and values beyond the int64 range clamp to INT64_MAX.
    EXPECT_EQ(TavRound(2.5), 3);
    EXPECT_EQ(TavRound(-2.5), -3);
    EXPECT_EQ(TavRound(0.49), 0);
    EXPECT_EQ(TavRound(0.49999999999999994), 0);
    EXPECT_EQ(TavRound(1e300), INT64_MAX);

    // The last argument switches thousands grouping on or off; 0 counts as plural.
    EXPECT_EQ(PluralCaption2(1, "Datei", "Dateien", true), "1 Datei");
    EXPECT_EQ(PluralCaption2(0, "Datei", "Dateien", true), "0 Dateien");
    EXPECT_EQ(PluralCaption2(2, "Datei", "Dateien", false), "2 Dateien");
    EXPECT_EQ(PluralCaption2(12345, "Datei", "Dateien", true), "12.345 Dateien");
    EXPECT_EQ(PluralCaption2(12345, "Datei", "Dateien", false), "12345 Dateien");

    EXPECT_TRUE(IsInt("12"));
    // The second argument allows thousands separators: "1.234" then passes, but a blank is not a
    // separator; "3000000000" exceeds the 32-bit range yet passes IsInt64.
    EXPECT_FALSE(IsInt("1 234", true));
    EXPECT_TRUE(IsInt("1.234", true));
    EXPECT_FALSE(IsInt("1.234"));
    EXPECT_FALSE(IsInt("3000000000"));
    EXPECT_TRUE(IsInt64("3000000000"));
    EXPECT_FALSE(IsInt(""));
    // IsFloat rejects leading and trailing blanks and accepts only the fixture's ',' as the
    // decimal mark.
    EXPECT_FALSE(IsFloat(" 1,5"));
    EXPECT_FALSE(IsFloat("1,5 "));
    EXPECT_TRUE(IsFloat("1,5"));
    EXPECT_FALSE(IsFloat("1.5"));

    // The thousands character comes before the decimal character, so the same value parses in both
    // the German and the English style.
    EXPECT_EQ(StrToFloatDef("1.234,5", 0, u'.', u','), 1234.5);
    EXPECT_EQ(StrToFloatDef("1,234.5", 0, u',', u'.'), 1234.5);
    EXPECT_EQ(StrToFloatDef("x", 7, u'.', u','), 7);
    // The Thsd variants take both separators from the global settings.
    EXPECT_EQ(StrToFloatThsdDef("1.234,5", 0), 1234.5);
    EXPECT_EQ(StrToInt64ThsdDef("1.234.567.890.123", 0), 1234567890123);
    EXPECT_EQ(StrToInt64ThsdDef("", -1), -1);
    EXPECT_EQ(DeleteThsdSep("1.2.3", u'.'), "123");
    // The thousands and decimal characters are passed in; the next check shows the global settings
    // keep ',' afterwards.
    EXPECT_EQ(FormatFloatTav("#,##0.00", u'\'', u'.', 1234567.891), "1'234'567.89");
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');  // untouched afterwards

    // Non-hex text throws EConvertError instead of returning a partial value.
    EXPECT_EQ(HexToInt("1F"), 31);
    EXPECT_THROW(HexToInt("xyz"), EConvertError);
    // The second argument is the value printed as the third argument's text; other values print as
    // numbers.
    EXPECT_EQ(IntToStrEx(-1, -1, "-"), "-");
    EXPECT_EQ(IntToStrEx(5, -1, "-"), "5");

    int start, length;
    // start is 1-based: the digits of "abc 123x45" begin at the fifth character and run for three
    // characters; with no digits start becomes -1.
    EXPECT_TRUE(ExtractFirstNumber("abc 123x45", start, length));
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 3);
    EXPECT_FALSE(ExtractFirstNumber("abc", start, length));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(ExtractFirstNumber("v12b", 0), 12);
    // A run of digits too large for the result gives the default, -3 here.
    EXPECT_EQ(ExtractFirstNumber("n99999999999", -3), -3);
    // The leading dot is skipped, reading stops at the blank, and a trailing dot is kept as found.
    EXPECT_EQ(ExtractFirstVersion("Version .7.3.1 beta"), "7.3.1");
    EXPECT_EQ(ExtractFirstVersion("v1.2."), "1.2.");
    EXPECT_EQ(ExtractFirstVersion("none"), "");

    // Results are rounded to whole numbers: 10 mm is 10/25.4 inch times 1440, about 566.9, giving
    // 567; 72 points is one inch, 25.4 mm, giving 25.
    EXPECT_EQ(MMToTwips(10), 567);
    EXPECT_EQ(PointToMM(72), 25);
}

TEST_F(TavUtilConvertGerman, CurrencyKeepsFourDecimals)
{
    struct Case {
        const char *s;
        std::optional<int64_t> scaled;
    };
    // Scaled holds the value times 10000; a fifth decimal rounds half to even: 12345.5 gives 12346
    // and 12344.5 gives 12344; the int64 limits bound the accepted range exactly.
    const Case cases[] = {
        {"1,2345", 12345},
        {"1,2346", 12346},
        {"-0,5", -5000},
        {"1.234,5", std::nullopt},  // the plain form has no grouping
        {"12", 120000},
        {"1,23455", 12346},  // half to even
        {"1,23445", 12344},
        {"922337203685477,5807", INT64_MAX},
        {"-922337203685477,5808", INT64_MIN},
        {"922337203685477,5808", std::nullopt},
        {"1E3", 10000000},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case &c : cases) {
        Currency v;
        const bool ok = TryStrToCurr(c.s, v);
        EXPECT_EQ(ok, c.scaled.has_value()) << c.s;
        // Scaled is compared only when the parse succeeded; otherwise v is not inspected.
        if (ok && c.scaled) {
            EXPECT_EQ(v.Scaled, *c.scaled) << c.s;
        }
    }
    // The Thsd form accepts grouping: 1234.5 times 10000 is 12345000.
    EXPECT_EQ(StrToCurrThsdDef("1.234,5", Currency{0}).Scaled, 12345000);
}

TEST_F(TavUtilConvertGerman, TimesAndDurations)
{
    // 3661 seconds is one hour, one minute and one second, each part padded to two digits.
    EXPECT_EQ(SecondsToStr(3661), "01:01:01");
    EXPECT_EQ(SecondsToStr(90061), "25:01:01");  // hours do not wrap
    EXPECT_EQ(MinutesToHoursMinutes(125), "2:05");
    // 3690 seconds is 61.5 minutes, rounded to 62 and shown as "1:02".
    EXPECT_EQ(SecondsToHoursMinutes(3690), "1:02");  // 61.5 minutes round up
    // Milliseconds are dropped rather than rounded: 3600 + 120 + 3 is 3723 even with 999 ms.
    EXPECT_EQ(TimeToSeconds(EncodeTime(1, 2, 3, 999)), 3723);
    EXPECT_EQ(GetHour(EncodeDateTime(2024, 1, 1, 17, 5, 0, 0)), 17);
    // A TDateTime day is 1.0, so 43200000 ms is 0.5 and 21600 seconds is 0.25.
    EXPECT_DOUBLE_EQ(MSecToTime(43200000), 0.5);
    EXPECT_DOUBLE_EQ(SecondsToTime(21600), 0.25);
    // RemoveTime keeps the whole-day part and RemoveDate keeps the fraction.
    EXPECT_DOUBLE_EQ(RemoveTime(45000.75), 45000);
    EXPECT_DOUBLE_EQ(RemoveDate(45000.75), 0.75);
}

// Local time follows the zone rules in force at the file's own instant.
TEST(TavUtilConvert, FileTimeToDateTimeUsesRulesOfTheInstant)
{
    // The old TZ value is copied because the pointer from getenv may not survive the setenv below.
    const char *old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // tzset makes the C library load the new zone, which is one hour ahead of UTC in winter and
    // two in summer, before FileTimeToDateTime reads local time.
    tzset();
    // Shifts Unix seconds by the fixed offset between the two epochs and scales them to
    // 100-nanosecond ticks.
    auto ticks = [](int64_t unixSecs) { return uint64_t((unixSecs + 11644473600LL) * 10000000LL); };
    // 2024-07-01 12:00:00 UTC (summer time) and 2024-01-15 12:00:00 UTC (winter time)
    const TDateTime summer = FileTimeToDateTime(ticks(1719835200));
    // 1234567 extra ticks add 0.1234567 seconds, which the winter check sees as 123 ms.
    const TDateTime winter = FileTimeToDateTime(ticks(1705320000) + 1234567);
    // The zone is restored right after the two conversions, before any assertion, so later tests
    // see the host's zone again.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    int y, m, d, h, n, s, ms;
    DecodeDateTime(summer, y, m, d, h, n, s, ms);
    // The same noon UTC reads as 14:00 in summer but 13:00 in winter, so the offset comes from
    // each instant and not from the current date.
    EXPECT_EQ(std::tuple(y, m, d, h, n, s), std::tuple(2024, 7, 1, 14, 0, 0));
    DecodeDateTime(winter, y, m, d, h, n, s, ms);
    EXPECT_EQ(std::tuple(y, m, d, h, n, s, ms), std::tuple(2024, 1, 15, 13, 0, 0, 123));
}

// ---------------------------------------------------------------- booleans and alignments

TEST(TavUtilConvert, BooleansAndAlignments)
{
    // The texts are German; IntStrToBool treats only "0" as false, even an empty string is true.
    EXPECT_EQ(BoolToStrTav(true), "Ja");
    EXPECT_EQ(BoolToStrTav(false), "Nein");
    EXPECT_EQ(BoolToIntStr(true), "1");
    EXPECT_TRUE(IntStrToBool(""));
    EXPECT_TRUE(IntStrToBool("x"));
    EXPECT_FALSE(IntStrToBool("0"));
    EXPECT_EQ(Bool3ToStr(blUnknown), "?");
    EXPECT_EQ(Bool3ToStr(BoolToBool3(false)), "0");
    // Text that is none of "0", "1" or "?" gives the default, so "ja" returns blFalse.
    EXPECT_EQ(StrToBool3("1", blUnknown), blTrue);
    EXPECT_EQ(StrToBool3("?", blTrue), blUnknown);
    EXPECT_EQ(StrToBool3("ja", blFalse), blFalse);
    // The enum name matches regardless of case, but a bare "center" is not accepted and gives the
    // default.
    EXPECT_EQ(StrToAlignmentDef("TACENTER", taLeftJustify), taCenter);
    EXPECT_EQ(StrToAlignmentDef("center", taRightJustify), taRightJustify);
    EXPECT_EQ(AlignmentToStr(taRightJustify), "taRightJustify");
    EXPECT_EQ(AlignmentToNiceStr(taCenter), "Zentriert");
    EXPECT_EQ(AlignmentToNiceStr(taLeftJustify), U("Linksbündig"));
}

// ---------------------------------------------------------------- versions

TEST(TavUtilConvert, Ver2GreaterVer1)
{
    struct Case {
        const char *v1, *v2;
        bool greater;
    };
    // True only when v2 is strictly greater: a trailing ".0" counts as equal, parts compare as
    // numbers (10 above 3), a letter suffix ranks above none but below a further part, 'B' ranks
    // above 'a' so letters compare ignoring case, an empty version is lowest, and a blank after
    // the dot does not change the value.
    const Case cases[] = {
        {"7.3", "7.3.0", false},
        {"7.3.0", "7.3", false},
        {"7.3", "7.10", true},
        {"7.10", "7.3", false},
        {"1.2", "1.2b", true},
        {"1.2b", "1.2", false},
        {"1.2b", "1.2.1", true},
        {"1.2a", "1.2B", true},
        {"1.2", "1.2", false},
        {"", "", false},
        {"1.0", "", false},
        {"", "1.0", true},
        {"2.0", "10.0", true},
        {"1.9.9", "2", true},
        {"b2", "b3", false},   // one part led by a letter: equal values
        {"1. 5", "1.5", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Ver2GreaterVer1(c.v1, c.v2), c.greater) << c.v1 << " -> " << c.v2;
}
