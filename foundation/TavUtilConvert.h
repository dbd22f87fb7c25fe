// Conversions between texts and dates, times, numbers, sizes, booleans and
// alignments. Everything reads the program's own format settings
// (FormatSettings(), fixed once by SetLocalFormat).
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <compare>
#include <cstdint>

// Three-state value of the attribute filters. Text form "1", "0", "?".
enum TBoolean3 { blUnknown, blTrue, blFalse };

// A fixed-point number with four decimals, held as the value times 10000.
struct Currency {
    int64_t Scaled = 0;
    static constexpr int64_t Scale = 10000;
    auto operator<=>(const Currency &) const = default;
    double ToDouble() const { return double(Scaled) / double(Scale); }
};
bool TryStrToCurr(const QString &s, Currency &v, const TFormatSettings &fs = FormatSettings());
Currency StrToCurrDef(const QString &s, Currency Default, const TFormatSettings &fs = FormatSettings());

// ---------------------------------------------------------------- dates and times

// Reads ADate by a picture of Y M D H N S Z runs (either case), literal
// characters and optional "[...]" parts. A two-digit year gets the century
// added. Raises EConvertError when the text does not match.
TDateTime StrToDateFormat(const QString &InputFormat, const QString &ADate, int CenturyForTwoDigitYear);
// The same with century 2000; Default for an empty text or any error.
TDateTime StrToDateFormat(const QString &InputFormat, const QString &ADate, TDateTime Default);
// Fills Values with letter=digits pairs; raises EConvertError on a mismatch.
void ExtractDateFormatValues(const QString &InputFormat, const QString &ADate, TStrings *Values,
                             int CenturyForTwoDigitYear);
// StrToDate in the settings' short date format, Default when that fails.
TDateTime StrToDateDef(const QString &s, TDateTime Default);

// Fixes the program's formats once at start: day.month.year with four-digit
// years; "," decimal and "." thousands when the system's two are equal.
void SetLocalFormat();
// The same on given settings with given system separators (testable form).
void SetLocalFormat(TFormatSettings &fs, QChar SystemDecimal, QChar SystemThousands);

TDateTime MSecToTime(int64_t Seconds);   // milliseconds in, despite the name
TDateTime SecondsToTime(int64_t Seconds);
QString SecondsToStr(int64_t Seconds);
QString MinutesToHoursMinutes(int64_t Minutes);
QString SecondsToHoursMinutes(int64_t Seconds);
int TimeToSeconds(TDateTime aTime);
int GetHour(TDateTime ADateTime);
TDateTime RemoveDate(TDateTime DateTime);
TDateTime RemoveTime(TDateTime DateTime);
// A file time (100-ns ticks since 1601-01-01 UTC) as local wall-clock time
// under the zone rules in force at that instant.
TDateTime FileTimeToDateTime(uint64_t ft);

// ---------------------------------------------------------------- numbers

// Every Deci becomes the decimal separator, every Thsd is dropped.
double StrToFloatDef(const QString &s, double Default, QChar Thsd, QChar Deci);
double StrToFloatThsdDef(const QString &s, double Default);
Currency StrToCurrThsdDef(const QString &s, Currency Default);
int64_t StrToInt64ThsdDef(const QString &s, int64_t Default);
QString DeleteThsdSep(const QString &s, QChar ThsdSep);
QString FormatFloatTav(const QString &Format, QChar ThsdSep, QChar DeciSep, double Value);
bool IsInt(const QString &s, bool ThsdSep = false);
bool IsInt64(const QString &s);
bool IsFloat(const QString &s);
// Rounds half away from zero (the runtime's Round rounds half to even).
int64_t TavRound(double X);
int HexToInt(const QString &HexStr);   // raises EConvertError
QString IntToStrEx(int64_t INT, int64_t DefInt, const QString &DefStr);
bool ExtractFirstNumber(const QString &s, int &NumStart, int &NumLength);
int ExtractFirstNumber(const QString &s, int Default);
QString ExtractFirstVersion(const QString &s);
QString PluralCaption2(int64_t Count, const QString &CaptionOne, const QString &CaptionMany, bool ThsdSep);
int MMToTwips(int mm);
int PointToMM(int Point);

// ---------------------------------------------------------------- sizes

// The size in the largest binary unit below it: "1,5 KB", "1.023 Bytes".
QString FileSizeFormat(const QString &Format, int64_t FileSize);
QString FileSizeFormat(int64_t FileSize);

// ---------------------------------------------------------------- booleans, three-state values, alignments

QString BoolToStrTav(bool aBoolean);
QString BoolToIntStr(bool aBoolean);
int BoolToInt(bool aBoolean);
bool IntStrToBool(const QString &s);
TBoolean3 BoolToBool3(bool ABool);
QString Bool3ToStr(TBoolean3 Value);
TBoolean3 StrToBool3(const QString &Value, TBoolean3 Default);
TAlignment StrToAlignmentDef(const QString &Alignment, TAlignment Default);
QString AlignmentToStr(TAlignment Alignment);
QString AlignmentToNiceStr(TAlignment Alignment);

// ---------------------------------------------------------------- versions

// True when Version2 is newer than Version1 ("7.10" after "7.3", "1.2b" after "1.2").
bool Ver2GreaterVer1(const QString &Version1, const QString &Version2);
