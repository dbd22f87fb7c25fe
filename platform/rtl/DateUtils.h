// TDateTime: days since 1899-12-30 as a double, the fraction the time of day.
#pragma once

#include "SysUtils.h"

#include <QDateTime>
#include <cstdint>

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;
constexpr double UnixDateDelta = 25569.0;  // 1970-01-01 as TDateTime

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime &d);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &t);
TDateTime EncodeDate(int year, int month, int day);               // raises EConvertError
TDateTime EncodeTime(int hour, int min, int sec, int msec);       // raises EConvertError
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime d, int &year, int &month, int &day);
void DecodeTime(TDateTime d, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime d, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec);
int DayOfWeek(TDateTime d);   // 1 = Sunday .. 7 = Saturday
TDateTime DateOf(TDateTime d);
TDateTime TimeOf(TDateTime d);
// The same day and time Months later (earlier when negative); a day the
// target month lacks becomes its last day. Raises EConvertError past year 9999.
TDateTime IncMonth(TDateTime d, int Months);

// Local wall-clock time (zone rules at that instant).
TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime QDateTimeToDateTime(const QDateTime &dt);   // as local wall-clock time
QDateTime DateTimeToQDateTime(TDateTime d);           // local time
TDateTime UnixToDateTime(int64_t secs);               // UTC wall-clock, no zone
int64_t DateTimeToUnix(TDateTime d);

// Picture formats of the runtime: d dd ddd dddd ddddd dddddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, am/pm a/p ampm, c t tt, "/" and ":" as the
// settings' separators, '...' and "..." literals.
QString FormatDateTime(const QString &format, TDateTime d, const TFormatSettings &fs = FormatSettings());
QString DateToStr(TDateTime d, const TFormatSettings &fs = FormatSettings());
QString TimeToStr(TDateTime d, const TFormatSettings &fs = FormatSettings());
QString DateTimeToStr(TDateTime d, const TFormatSettings &fs = FormatSettings());

// A date in the settings' short date format: up to three numbers separated by
// the date separator, in the order of the format's d, m and y. A missing year
// is the current one; a year of one or two digits takes the nearest century
// (within 50 years of the current year).
bool TryStrToDate(const QString &s, TDateTime &d, const TFormatSettings &fs = FormatSettings());
TDateTime StrToDate(const QString &s, const TFormatSettings &fs = FormatSettings());   // raises EConvertError
