/*
 * Converts between calendar dates, times and TDateTime, a double counting days from 1899-12-30
 * with the time of day in its fraction, using the Gregorian calendar for years 1 to 9999. Decoding
 * splits the value with splitDays, then breaks the day count into 400-, 100-, 4- and 1-year
 * blocks. FormatDateTime expands picture strings with the names and separators from
 * TFormatSettings, and TryStrToDate reads numbers in the order of the short date format. Before
 * 1899-12-30 the whole part is negative while the fraction still counts forward from midnight, and
 * the encoders and decoders keep that rule.
 */
#include "DateUtils.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// Days before each month, with row 1 for leap years; the last column is the length of the year.
const int kDaysBefore[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
}

bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    const int l = IsLeapYear(year) ? 1 : 0;
    return kDaysBefore[l][month] - kDaysBefore[l][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &d)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    const int l = IsLeapYear(year) ? 1 : 0;
    const int64_t y = year - 1;
    // Counts days from 0001-01-01 as day 1: for 1899-12-30, y = 1898 gives 692770 + 474 - 18 + 4 +
    // 334 + 30 = 693594, so the result is 0.
    const int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBefore[l][month - 1] + day;
    d = double(days - 693594);  // days from 0001-01-01 to 1899-12-30
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &t)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    t = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError(QStringLiteral("Ungültiges Argument für Datumscodierung"));
    return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t))
        throw EConvertError(QStringLiteral("Ungültiges Argument für Zeitcodierung"));
    return t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    const TDateTime d = EncodeDate(year, month, day);
    const TDateTime t = EncodeTime(hour, min, sec, msec);
    // For example, 1899-12-29 06:00 gives -1 minus a quarter day, which is -1.25, not -0.75.
    return d >= 0 ? d + t : d - t;
}

namespace {
// Whole milliseconds since 1899-12-30, handling negative dates like the runtime
// (the fraction is the time of day, whatever the sign of the day).
void splitDays(TDateTime d, int64_t &days, int64_t &msOfDay)
{
    // No calendar reaches this far; such values (NaN, infinities) decode as
    // a day before year 1 instead of overflowing the conversions below.
    if (!(std::fabs(d) < 1e15)) {
        days = -693594 - 1;
        msOfDay = 0;
        return;
    }
    // Truncation goes toward zero and the fraction is taken unsigned, so -1.25 gives day -1 and a
    // quarter day.
    const double whole = std::trunc(d);
    double frac = std::fabs(d - whole);
    int64_t ms = int64_t(std::llround(frac * MSecsPerDay));
    days = int64_t(whole);
    // Rounding can reach a full day when the fraction is just under 1; the day then moves one step
    // away from zero.
    if (ms >= int64_t(MSecsPerDay)) {
        ms -= int64_t(MSecsPerDay);
        days += d >= 0 ? 1 : -1;
    }
    msOfDay = ms;
}
} // namespace

void DecodeDate(TDateTime d, int &year, int &month, int &day)
{
    int64_t days, ms;
    splitDays(d, days, ms);
    // n is 0 for 0001-01-01; a day count below that, including non-finite input, decodes as year,
    // month and day 0.
    int64_t n = days + 693593;  // days since 0001-01-01 (0-based)
    if (n < 0) {
        year = month = day = 0;
        return;
    }
    // Example, d = 0: n = 693593 gives 4 four-century blocks, 2 centuries, 24 four-year blocks and
    // 2 years, so year 1899 with n = 363, which the month loop turns into December 30.
    int64_t y400 = n / 146097;
    n %= 146097;
    int64_t y100 = n / 36524;
    // Day 146096 of a 400-year block, the last day of its final leap year, would give 4. Clamping
    // keeps it as day 366 of the last century's last year, and y1 is clamped the same way.
    if (y100 == 4)
        y100 = 3;
    n -= y100 * 36524;
    int64_t y4 = n / 1461;
    n %= 1461;
    int64_t y1 = n / 365;
    if (y1 == 4)
        y1 = 3;
    n -= y1 * 365;
    year = int(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int l = IsLeapYear(year) ? 1 : 0;
    int m = 1;
    while (m < 12 && n >= kDaysBefore[l][m])
        ++m;
    month = m;
    day = int(n - kDaysBefore[l][m - 1] + 1);
}

void DecodeTime(TDateTime d, int &hour, int &min, int &sec, int &msec)
{
    int64_t days, ms;
    splitDays(d, days, ms);
    hour = int(ms / 3600000);
    min = int(ms / 60000 % 60);
    sec = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

void DecodeDateTime(TDateTime d, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec)
{
    DecodeDate(d, year, month, day);
    DecodeTime(d, hour, min, sec, msec);
}

int DayOfWeek(TDateTime d)
{
    int64_t days, ms;
    splitDays(d, days, ms);
    // 1899-12-30 was a Saturday (7)
    int64_t r = (days + 6) % 7;
    if (r < 0)
        r += 7;
    return int(r) + 1;
}

TDateTime DateOf(TDateTime d) { return std::trunc(d); }
// For negative values the time is also the unsigned fraction, matching splitDays.
TDateTime TimeOf(TDateTime d) { return std::fabs(d - std::trunc(d)); }

TDateTime IncMonth(TDateTime d, int Months)
{
    int year, month, day;
    DecodeDate(d, year, month, day);
    // Months are counted from year 0 so the year carries over: 2024-01-31 plus one month gives
    // total 24289, so year 2024, month 2, and day 29 after clamping.
    const int64_t total = int64_t(year) * 12 + (month - 1) + Months;
    const int y = int(total / 12);
    const int m = int(total % 12) + 1;
    // A total below 12 means year 0 or earlier; EncodeDate rejects years past 9999.
    if (total < 12)
        throw EConvertError(QStringLiteral("Ungültiges Argument für Datumskodierung"));
    const TDateTime date = EncodeDate(y, m, std::min(day, DaysInAMonth(y, m)));
    const TDateTime frac = d - std::trunc(d);
    // The time of day is carried over unsigned and added in the direction of the date's sign.
    return date < 0 ? date - std::fabs(frac) : date + std::fabs(frac);
}

TDateTime QDateTimeToDateTime(const QDateTime &dt)
{
    // The value is converted to local time first, so a UTC or offset QDateTime gives the local
    // wall-clock value.
    const QDateTime local = dt.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    const TDateTime d = EncodeDate(date.year(), date.month(), date.day());
    const TDateTime t = time.msecsSinceStartOfDay() / MSecsPerDay;
    // Before 1899-12-30 the day count is negative while the time still counts forward.
    return d >= 0 ? d + t : d - t;
}

QDateTime DateTimeToQDateTime(TDateTime d)
{
    int y, m, dd, h, n, s, ms;
    DecodeDateTime(d, y, m, dd, h, n, s, ms);
    return QDateTime(QDate(y, m, dd), QTime(h, n, s, ms));
}

TDateTime Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() { return TimeOf(Now()); }

TDateTime UnixToDateTime(int64_t secs) { return UnixDateDelta + double(secs) / SecsPerDay; }
// llround takes the nearest second instead of truncating.
int64_t DateTimeToUnix(TDateTime d) { return int64_t(std::llround((d - UnixDateDelta) * SecsPerDay)); }

namespace {

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

// One picture letter ("h") without a leading zero, two or more ("hh") with.
QString oneOrTwo(int v, int letters) { return letters == 1 ? QString::number(v) : two(v); }

void appendFormat(QString &out, const QString &f, TDateTime d, const TFormatSettings &fs, int depth)
{
    int y, mo, da, h, mi, se, ms;
    DecodeDateTime(d, y, mo, da, h, mi, se, ms);
    // Set after an hour picture so that a following m or mm prints minutes instead of the month.
    // Only Y, M, D, N and S clear it, so "hh:mm" works across the separator.
    bool lastWasHour = false;
    const int n = int(f.size());
    // Does an am/pm marker follow anywhere? Then hours are 12-hour.
    const QString up = f.toUpper();
    // Checked once for the whole format, so hours switch to 12-hour even when the marker comes
    // after them.
    const bool twelve = up.contains(QLatin1String("AM/PM")) || up.contains(QLatin1String("A/P")) ||
                        up.contains(QLatin1String("AMPM"));
    auto count = [&](int i, QChar c) {
        int k = i;
        while (k < n && f[k].toUpper() == c.toUpper())
            ++k;
        return k - i;
    };
    for (int i = 0; i < n;) {
        const QChar c = f[i];
        const QChar u = c.toUpper();
        // Quoted text is copied without its quotes; an unclosed quote copies to the end of the
        // format.
        if (c == u'"' || c == u'\'') {
            int e = int(f.indexOf(c, i + 1));
            if (e < 0)
                e = n;
            out += f.mid(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        if (c == u'/') {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        if (u == u'Y') {
            const int k = count(i, c);
            // One or two Y give the two-digit year; three or more give the year padded to four
            // digits.
            out += k <= 2 ? two(y % 100) : QString::number(y).rightJustified(4, u'0');
            i += k;
            lastWasHour = false;
            continue;
        }
        if (u == u'M') {
            const int k = count(i, c);
            if (lastWasHour && k <= 2) {
                out += oneOrTwo(mi, k);
            } else if (k <= 2) {
                out += oneOrTwo(mo, k);
            } else if (mo < 1 || mo > 12) {
                // before year 1: no month, no name
            } else if (k == 3) {
                out += fs.ShortMonthNames[mo - 1];
            } else {
                out += fs.LongMonthNames[mo - 1];
            }
            i += k;
            lastWasHour = false;
            continue;
        }
        if (u == u'D') {
            const int k = count(i, c);
            switch (k) {
            case 1: out += QString::number(da); break;
            case 2: out += two(da); break;
            case 3: out += fs.ShortDayNames[DayOfWeek(d) - 1]; break;
            case 4: out += fs.LongDayNames[DayOfWeek(d) - 1]; break;
            // ddddd and dddddd expand the short and long date formats; depth stops expansion two
            // levels down, so a format that names itself cannot recurse without end.
            case 5: if (depth < 2) appendFormat(out, fs.ShortDateFormat, d, fs, depth + 1); break;
            default: if (depth < 2) appendFormat(out, fs.LongDateFormat, d, fs, depth + 1); break;
            }
            i += k;
            lastWasHour = false;
            continue;
        }
        if (u == u'H') {
            const int k = count(i, c);
            int hh = h;
            if (twelve) {
                hh = h % 12;
                if (hh == 0)
                    hh = 12;
            }
            out += oneOrTwo(hh, k);
            i += k;
            lastWasHour = true;
            continue;
        }
        if (u == u'N' || u == u'S') {
            const int k = count(i, c);
            out += oneOrTwo(u == u'N' ? mi : se, k);
            i += k;
            lastWasHour = false;
            continue;
        }
        if (u == u'Z') {
            const int k = count(i, c);
            // One or two z print the milliseconds unpadded; three or more pad them to three
            // digits.
            out += k >= 3 ? QString::number(ms).rightJustified(3, u'0') : QString::number(ms);
            i += k;
            continue;
        }
        if (u == u'A') {
            const QString rest = f.mid(i, 5).toUpper();
            if (rest.startsWith(QLatin1String("AM/PM"))) {
                const QString src = f.mid(i, 5);
                // AM/PM and A/P keep the case written in the format, so "am/pm" prints "am" or
                // "pm".
                out += h < 12 ? src.left(2) : src.mid(3, 2);
                i += 5;
                continue;
            }
            if (rest.startsWith(QLatin1String("A/P"))) {
                const QString src = f.mid(i, 3);
                out += h < 12 ? src.left(1) : src.mid(2, 1);
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1String("AMPM"))) {
                // AMPM uses the strings from the settings; any other A falls through and is copied
                // literally.
                out += h < 12 ? fs.TimeAMString : fs.TimePMString;
                i += 4;
                continue;
            }
        }
        if (u == u'C') {
            if (depth < 2) {
                appendFormat(out, fs.ShortDateFormat, d, fs, depth + 1);
                // The time is appended only when the time of day is not midnight.
                if (TimeOf(d) != 0) {
                    out += u' ';
                    appendFormat(out, fs.LongTimeFormat, d, fs, depth + 1);
                }
            }
            ++i;
            continue;
        }
        if (u == u'T') {
            const int k = count(i, c);
            if (depth < 2)
                appendFormat(out, k >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, d, fs, depth + 1);
            i += k;
            continue;
        }
        out += c;
        ++i;
    }
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime d, const TFormatSettings &fs)
{
    QString out;
    // An empty format means "c": the short date plus any time.
    appendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, d, fs, 0);
    return out;
}

QString DateToStr(TDateTime d, const TFormatSettings &fs) { return FormatDateTime(fs.ShortDateFormat, d, fs); }
QString TimeToStr(TDateTime d, const TFormatSettings &fs) { return FormatDateTime(fs.LongTimeFormat, d, fs); }
QString DateTimeToStr(TDateTime d, const TFormatSettings &fs) { return FormatDateTime(QStringLiteral("c"), d, fs); }

bool TryStrToDate(const QString &s, TDateTime &d, const TFormatSettings &fs)
{
    const QString t = Trim(s);
    // The numbers and how many digits each had.
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (true) {
        // A fourth number is refused here, before it is read.
        if (count == 3)
            return false;
        qsizetype start = i;
        int64_t v = 0;
        // Each number has at most nine digits, so it fits in int; a tenth digit makes the parse
        // fail.
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && i - start < 9)
            v = v * 10 + (t[i++].unicode() - u'0');
        if (i == start || (i < t.size() && t[i] >= u'0' && t[i] <= u'9'))
            return false;
        values[count] = int(v);
        digits[count] = int(i - start);
        ++count;
        if (i == t.size())
            break;
        if (t[i] != fs.DateSeparator)
            return false;
        ++i;
        if (i == t.size())
            break;  // a trailing separator is allowed
    }
    if (count < 2)
        return false;

    // Order of day, month and year from the short date format.
    const QString f = fs.ShortDateFormat.toUpper();
    struct Slot {
        char16_t letter;
        qsizetype at;
    };
    // Parts are ordered by the first position of D, M and Y in the short date format, so
    // "dd.mm.yyyy" reads day, month, year. Letters missing from the format go last, in the order
    // D, M, Y.
    Slot order[3] = {{u'D', f.indexOf(u'D')}, {u'M', f.indexOf(u'M')}, {u'Y', f.indexOf(u'Y')}};
    for (Slot &o : order)
        if (o.at < 0)
            o.at = 1000 + o.letter;  // unknown parts go last
    std::sort(std::begin(order), std::end(order), [](const Slot &a, const Slot &b) { return a.at < b.at; });

    int year = -1, month = 0, day = 0, yearDigits = 0;
    int k = 0;
    for (const Slot &o : order) {
        // With two numbers the year slot is skipped, and the numbers fill day and month in format
        // order.
        if (count == 2 && o.letter == u'Y')
            continue;  // two numbers: day and month of this year
        const int v = values[k], n = digits[k];
        ++k;
        if (o.letter == u'D')
            day = v;
        else if (o.letter == u'M')
            month = v;
        else {
            year = v;
            yearDigits = n;
        }
    }
    // The clock is read only when the text leaves the century open: sorting
    // by a date column parses two texts per comparison.
    int curYear = 0, curMonth, curDay;
    if (year < 0 || yearDigits <= 2)
        DecodeDate(Now(), curYear, curMonth, curDay);
    if (year < 0) {
        year = curYear;
    } else if (yearDigits <= 2) {
        // Two-digit years fall in the 100 years starting 50 years back: in 2025 the pivot is 1975,
        // so 80 becomes 1980 and 30 becomes 2030.
        const int pivot = curYear - 50;
        year += pivot / 100 * 100;
        if (year < pivot)
            year += 100;
    }
    // TryEncodeDate rejects an impossible day or month, so day 31 in February fails.
    return TryEncodeDate(year, month, day, d);
}

TDateTime StrToDate(const QString &s, const TFormatSettings &fs)
{
    TDateTime d;
    if (!TryStrToDate(s, d, fs))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(s));
    return d;
}
