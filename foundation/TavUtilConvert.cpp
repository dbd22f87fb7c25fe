/*
 * Converts texts to and from the program's value types: fixed-point currency, dates read by a
 * letter picture, floats and integers with thousand separators, time spans, file sizes, booleans,
 * alignments and version strings. Most functions read the process-wide settings from
 * FormatSettings(), so their results depend on SetLocalFormat having run first; FormatFloatTav
 * works on a copy instead. The date reader walks the picture and the input in step and collects
 * letter=digits pairs in a string list, which StrToDateFormat turns into a day count plus a day
 * fraction. Version comparison splits each text into numeric parts, using shared placeholder
 * values for zero, missing and letter parts.
 */
#include "TavUtilConvert.h"

#include "TavUtilText.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// ASCII digits only; other Unicode digits count as non-digits everywhere in this file.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Upper-cases only a to z, so the picture letters match in either case whatever the locale.
QChar asciiUpper(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }

} // namespace

// ---------------------------------------------------------------- currency

bool TryStrToCurr(const QString &s, Currency &v, const TFormatSettings &fs)
{
    // Reads a sign, digits with at most one decimal separator and an optional exponent as digits x
    // 10^exp10, then shifts the value to ten-thousandths with half-to-even rounding. Example with
    // "," as separator: "12,345" gives digits "12345" and exp10 -3, so shift is 1 and Scaled is
    // 123450.
    const QString t = Trim(s);
    const qsizetype n = t.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    // value = digits x 10^exp10
    std::string digits;
    // exp10 drops by one for every digit after the separator, skipped leading zeros included, so
    // "0,05" gives digits "5" with exp10 -2.
    int exp10 = 0;
    bool anyDigit = false, point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            anyDigit = true;
            // Leading zeros are not stored, so they never count against the 40-digit limit.
            if (!(digits.empty() && c == u'0'))
                digits += char(c.unicode());
            if (point)
                --exp10;
            // A text with more than 40 significant digits is rejected rather than growing the
            // string without bound.
            if (digits.size() > 40)
                return false;
        } else if (c == fs.DecimalSeparator && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A text made only of a sign, a separator or nothing fails here.
    if (!anyDigit)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) {
            expNeg = t[i] == u'-';
            ++i;
        }
        int e = 0;
        const qsizetype start = i;
        while (i < n && isDigit(t[i])) {
            // The exponent stops growing once it reaches 10000, so it cannot overflow int; a large
            // positive exponent then fails the length check below, and a large negative one rounds
            // to zero.
            if (e < 10000)
                e = e * 10 + (t[i].unicode() - u'0');
            ++i;
        }
        // An "e" with no digits after it is malformed.
        if (i == start)
            return false;
        exp10 += expNeg ? -e : e;
    }
    // Anything left after the number fails the parse, a thousand separator included;
    // StrToCurrThsdDef strips those first.
    if (i != n)
        return false;
    // Only zeros were read, so the value is zero whatever the sign or exponent.
    if (digits.empty()) {
        v = Currency{0};
        return true;
    }

    // Shift to units of 1/10000 and round half to even.
    const int shift = exp10 + 4;
    std::string intPart;
    std::string frac;
    // With shift >= 0 the value is a whole number of units; more than 20 digits cannot fit and are
    // rejected before the string is built.
    if (shift >= 0) {
        if (int(digits.size()) + shift > 20)
            return false;
        intPart = digits + std::string(size_t(shift), '0');
    } else {
        // keep is the number of digits left of the unit point. When it is zero or below, every
        // digit is fraction, padded with leading zeros. Example "0,00005": digits "5", exp10 -5,
        // shift -1, keep 0, frac "5" and an empty intPart.
        const int keep = int(digits.size()) + shift;
        if (keep > 0) {
            intPart = digits.substr(0, size_t(keep));
            frac = digits.substr(size_t(keep));
        } else {
            frac = std::string(size_t(-keep), '0') + digits;
        }
    }
    // Nineteen digits always fit in uint64, so neither the loop below nor the rounding increment
    // can overflow.
    if (intPart.size() > 19)
        return false;
    uint64_t u = 0;
    for (char c : intPart)
        u = u * 10 + uint64_t(c - '0');
    if (!frac.empty()) {
        const bool restNonZero = frac.find_first_not_of('0', 1) != std::string::npos;
        // Half to even: a fraction above one half rounds up, and exactly one half rounds up only
        // when u is odd. "0,00015" gives u 1 with frac "5", so u becomes 2; "0,00005" stays 0.
        if (frac[0] > '5' || (frac[0] == '5' && (restNonZero || (u & 1))))
            ++u;
    }
    // The negative limit is one higher, so the lowest int64 can still be written.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    if (u > limit)
        return false;
    // The negation is done in unsigned arithmetic, so the lowest value does not overflow.
    v.Scaled = negative ? int64_t(0 - u) : int64_t(u);
    return true;
}

Currency StrToCurrDef(const QString &s, Currency Default, const TFormatSettings &fs)
{
    Currency v;
    // Default is returned on any parse failure, and v is then ignored.
    return TryStrToCurr(s, v, fs) ? v : Default;
}

// ---------------------------------------------------------------- dates and times

namespace {

[[noreturn]] void raiseMismatch(const QString &format, const QString &input)
{
    throw EConvertError(QStringLiteral("Format \"%1\" stimmt nicht mit der Eingabe \"%2\" überein.").arg(format, input));
}

void extractValues(const QString &format, const QString &input, TStrings &values)
{
    // Picture letters for year, month, day, hour, minute, second and milliseconds.
    static const QString letters = QStringLiteral("YMDHNSZ");
    const int flen = int(format.size());
    const int ilen = int(input.size());
    // Both indexes are 0-based: pf walks the picture and pd walks the input.
    int pf = 0;  // 0-based walks
    int pd = 0;
    while (pf < flen) {
        const QChar c = asciiUpper(format[pf]);
        if (letters.contains(c)) {
            const QString letter(c);
            // Each letter may occur only once in the whole picture, optional parts included.
            if (values.IndexOfName(letter) >= 0)
                throw EConvertError(QStringLiteral("Format \"%1\" enthält den Wert \"%2\" mehrfach.").arg(format, letter));
            int formatLength = 1;
            while (pf + formatLength < flen && asciiUpper(format[pf + formatLength]) == c)
                ++formatLength;
            int taken;
            if (formatLength == 1) {
                // A single letter takes a number of any length.
                if (pd >= ilen)
                    raiseMismatch(format, input);
                // The first character is taken without a check, then the digits that follow it;
                // the loop below rejects the value if that first character is not a digit.
                // Example: picture "D.M" on "5.12" reads D=5, then M=12.
                taken = 1;
                while (pd + taken < ilen && isDigit(input[pd + taken]))
                    ++taken;
            } else {
                // A run of n letters takes exactly n characters, so "MM" needs "01" and not "1".
                if (ilen - pd < formatLength)
                    raiseMismatch(format, input);
                taken = formatLength;
            }
            const QString value = input.mid(pd, taken);
            for (QChar d : value)
                if (!isDigit(d))
                    throw EConvertError(
                        QStringLiteral("Extrahierter Wert \"%1\" ist keine Zahl (Format: \"%2\").").arg(value, letter));
            // Stored as name=value so that IndexOfName and Values can find each letter.
            values.Add(letter + values.NameValueSeparator() + value);
            pf += formatLength;
            pd += taken;
        } else if (c == u'[') {
            const int close = int(format.indexOf(u']', pf + 1));
            if (close < 0)
                throw EConvertError(QStringLiteral("Option in Format \"%1\" nicht abgeschlossen.").arg(format));
            // The optional part and everything after it, in one recursive walk.
            QString sub = format.mid(pf + 1);
            // Drops the ']' from the rest of the picture, so the recursion sees the optional part
            // followed by the required remainder; close - pf - 1 is the bracket's index within
            // sub.
            sub.remove(close - pf - 1, 1);
            TStringList subValues;
            // If the optional part together with the rest fails on the remaining input, the
            // bracketed part is skipped and the walk resumes after ']' at the same input position.
            // Example: "HH[NN]" on "09" reads H; the sub-picture "NN" finds no input and fails, so
            // the result holds only H.
            try {
                extractValues(sub, input.mid(pd), subValues);
            } catch (const EConvertError &) {
                pf = close + 1;
                continue;
            }
            // Values from the recursion get the same duplicate check as direct letters, because
            // the recursion fills its own list.
            for (int i = 0; i < subValues.Count(); ++i) {
                if (values.IndexOfName(subValues.Names(i)) >= 0)
                    throw EConvertError(
                        QStringLiteral("Format \"%1\" enthält den Wert \"%2\" mehrfach.").arg(format, subValues.Names(i)));
                values.Add(subValues[i]);
            }
            // The recursion has already consumed the rest of the picture, so nothing is left to
            // walk here.
            return;
        } else {
            // Any other picture character consumes one input character without comparing it:
            // "DD.MM" on "01-02" still reads MM as "02".
            ++pf;
            ++pd;
        }
    }
}

int valueOf(const TStrings &values, const QString &letter, int def)
{
    const int i = values.IndexOfName(letter);
    // A letter missing from the picture yields def.
    return i < 0 ? def : StrToInt(values.ValueFromIndex(i));
}

} // namespace

void ExtractDateFormatValues(const QString &InputFormat, const QString &ADate, TStrings *Values,
                             int CenturyForTwoDigitYear)
{
    // Without a Values list the pairs go into a local list, and the call only checks the match.
    TStringList local;
    extractValues(InputFormat, ADate, Values ? *Values : local);
}

TDateTime StrToDateFormat(const QString &InputFormat, const QString &ADate, int CenturyForTwoDigitYear)
{
    TStringList values;
    extractValues(InputFormat, ADate, values);
    // The defaults make a picture without D read day 1, without M month 1, and without time
    // letters midnight.
    int year = valueOf(values, QStringLiteral("Y"), 0);
    const int month = valueOf(values, QStringLiteral("M"), 1);
    const int day = valueOf(values, QStringLiteral("D"), 1);
    const int hour = valueOf(values, QStringLiteral("H"), 0);
    const int minute = valueOf(values, QStringLiteral("N"), 0);
    const int second = valueOf(values, QStringLiteral("S"), 0);
    const int msec = valueOf(values, QStringLiteral("Z"), 0);
    // The length of the year text decides, not its value: "99" gets the century added, "0099" does
    // not.
    if (values.Values(QStringLiteral("Y")).size() == 2)
        year += CenturyForTwoDigitYear;
    // Without a year, or with year 0, the date part is 0, so a time-only picture yields just the
    // day fraction.
    const TDateTime date = year > 0 ? EncodeDate(year, month, day) : 0;
    const TDateTime time = EncodeTime(hour, minute, second, msec);
    // Before 1899-12-30 the day count is negative while the time still counts forward.
    return date >= 0 ? date + time : date - time;
}

TDateTime StrToDateFormat(const QString &InputFormat, const QString &ADate, TDateTime Default)
{
    // An empty input returns Default without parsing.
    if (ADate.isEmpty())
        return Default;
    try {
        // Any exception caught as std::exception turns into Default.
        return StrToDateFormat(InputFormat, ADate, 2000);
    } catch (const std::exception &) {
        return Default;
    }
}

TDateTime StrToDateDef(const QString &s, TDateTime Default)
{
    TDateTime d;
    // Reads with the global settings, so SetLocalFormat decides the order of the date fields.
    return TryStrToDate(s, d, FormatSettings()) ? d : Default;
}

void SetLocalFormat(TFormatSettings &fs, QChar SystemDecimal, QChar SystemThousands)
{
    fs.DateSeparator = u'.';
    fs.ShortDateFormat = QStringLiteral("DD/MM/YYYY");
    // When the system reports the same character for both separators, numbers could not be read
    // back without ambiguity, so a fixed pair is used.
    if (SystemDecimal == SystemThousands) {
        fs.ThousandSeparator = u'.';
        fs.DecimalSeparator = u',';
    } else {
        fs.DecimalSeparator = SystemDecimal;
        fs.ThousandSeparator = SystemThousands;
    }
}

void SetLocalFormat()
{
    // Only the two separators are taken from the system's regional settings;
    // no conversion goes through the locale afterwards.
    const QLocale sys = QLocale::system();
    const QString dec = sys.decimalPoint();
    const QString grp = sys.groupSeparator();
    TFormatSettings &fs = FormatSettings();
    // A system separator that is not exactly one character leaves the current setting in place,
    // which is then passed on as if it came from the system.
    SetLocalFormat(fs, dec.size() == 1 ? dec[0] : fs.DecimalSeparator, grp.size() == 1 ? grp[0] : fs.ThousandSeparator);
}

// Dividing by 1000 gives seconds, and dividing by the seconds per day gives days: 86400000 becomes
// 1.0.
TDateTime MSecToTime(int64_t Seconds) { return double(Seconds) / 1000.0 / SecsPerDay; }

TDateTime SecondsToTime(int64_t Seconds) { return double(Seconds) / SecsPerDay; }

QString SecondsToStr(int64_t Seconds)
{
    const QChar sep = FormatSettings().TimeSeparator;
    // Hours do not wrap at 24: 90061 gives "25", "01" and "01", joined by the time separator.
    return FormatFloat(QStringLiteral("00"), double(Seconds / 3600)) + sep +
           FormatFloat(QStringLiteral("00"), double(Seconds % 3600 / 60)) + sep +
           FormatFloat(QStringLiteral("00"), double(Seconds % 60));
}

QString MinutesToHoursMinutes(int64_t Minutes)
{
    // 125 minutes give "2" and "05"; hours are not padded.
    return QString::number(Minutes / 60) + FormatSettings().TimeSeparator +
           FormatFloat(QStringLiteral("00"), double(Minutes % 60));
}

// Rounds to whole minutes, half away from zero: 90 seconds become 2 minutes, shown as "0" and
// "02".
QString SecondsToHoursMinutes(int64_t Seconds) { return MinutesToHoursMinutes(TavRound(double(Seconds) / 60.0)); }

int TimeToSeconds(TDateTime aTime)
{
    int h, n, s, ms;
    DecodeTime(aTime, h, n, s, ms);
    // Milliseconds and the date part are dropped.
    return h * 3600 + n * 60 + s;
}

int GetHour(TDateTime ADateTime)
{
    int h, n, s, ms;
    DecodeTime(ADateTime, h, n, s, ms);
    return h;
}

// trunc moves toward zero, so for negative values the remaining fraction is negative too.
TDateTime RemoveDate(TDateTime DateTime) { return DateTime - std::trunc(DateTime); }

TDateTime RemoveTime(TDateTime DateTime) { return std::trunc(DateTime); }

TDateTime FileTimeToDateTime(uint64_t ft)
{
    // 1601-01-01 to 1970-01-01 in 100-ns ticks.
    constexpr int64_t kEpochDelta = 116444736000000000LL;
    // ft / 10000 turns ticks into milliseconds and drops the remainder; subtracting the delta in
    // the same unit gives milliseconds since the Unix epoch.
    const int64_t msecs = (int64_t(ft / 10000)) - kEpochDelta / 10000;
    return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime));
}

// ---------------------------------------------------------------- numbers

double StrToFloatDef(const QString &s, double Default, QChar Thsd, QChar Deci)
{
    const TFormatSettings &fs = FormatSettings();
    QString t;
    t.reserve(s.size());
    // Builds a copy in which each Deci becomes the settings' separator and each Thsd is removed,
    // so the parse below always sees the program's own format. Example with Thsd "." and Deci ",":
    // "1.234,5" becomes "1234,5" when the settings use ",".
    for (QChar c : s) {
        if (c == Deci)
            t += fs.DecimalSeparator;
        else if (c != Thsd)
            t += c;
    }
    // Calls the global overload that takes settings, not this one.
    return ::StrToFloatDef(t, Default, fs);
}

double StrToFloatThsdDef(const QString &s, double Default)
{
    const TFormatSettings &fs = FormatSettings();
    // Only the settings' thousand separator is removed; the decimal separator must already match
    // the settings.
    return ::StrToFloatDef(DeleteThsdSep(s, fs.ThousandSeparator), Default, fs);
}

Currency StrToCurrThsdDef(const QString &s, Currency Default)
{
    const TFormatSettings &fs = FormatSettings();
    return StrToCurrDef(DeleteThsdSep(s, fs.ThousandSeparator), Default, fs);
}

int64_t StrToInt64ThsdDef(const QString &s, int64_t Default)
{
    return StrToInt64Def(DeleteThsdSep(s, FormatSettings().ThousandSeparator), Default);
}

QString DeleteThsdSep(const QString &s, QChar ThsdSep) { return MyReplace(s, QString(ThsdSep), QString()); }

QString FormatFloatTav(const QString &Format, QChar ThsdSep, QChar DeciSep, double Value)
{
    // A copy of the settings: the process-wide ones are never touched.
    TFormatSettings fs = FormatSettings();
    fs.ThousandSeparator = ThsdSep;
    fs.DecimalSeparator = DeciSep;
    return FormatFloat(Format, Value, fs);
}

bool IsInt(const QString &s, bool ThsdSep)
{
    // Any space makes the text non-integer, whatever TryStrToInt itself would accept.
    const QString t = ThsdSep ? DeleteThsdSep(s, FormatSettings().ThousandSeparator) : s;
    int v;
    return !t.contains(u' ') && TryStrToInt(t, v);
}

bool IsInt64(const QString &s)
{
    int64_t v;
    return !s.contains(u' ') && TryStrToInt64(s, v);
}

bool IsFloat(const QString &s)
{
    double v;
    // Trim(s) == s rejects any leading or trailing character that Trim would remove.
    return !s.isEmpty() && Trim(s) == s && TryStrToFloat(s, v);
}

int64_t TavRound(double X)
{
    // NaN has no integer value and maps to 0.
    if (std::isnan(X))
        return 0;
    // Out of range values stop at the ends instead of overflowing.
    if (X >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (X <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    // std::round rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return int64_t(std::round(X));
}

int HexToInt(const QString &HexStr) { return StrToInt(QStringLiteral("$") + HexStr); }

QString IntToStrEx(int64_t INT, int64_t DefInt, const QString &DefStr) { return INT == DefInt ? DefStr : IntToStr(INT); }

bool ExtractFirstNumber(const QString &s, int &NumStart, int &NumLength)
{
    for (int i = 0; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            int j = i;
            while (j < s.size() && isDigit(s[j]))
                ++j;
            // NumStart is 1-based, and NumLength counts the digit run: "ab123c" gives 3 and 3; a
            // text without digits gives -1 and 0.
            NumStart = i + 1;
            NumLength = j - i;
            return true;
        }
    }
    NumStart = -1;
    NumLength = 0;
    return false;
}

int ExtractFirstNumber(const QString &s, int Default)
{
    int start, length;
    if (!ExtractFirstNumber(s, start, length))
        return Default;
    // Converts back to a 0-based index; text that StrToIntDef cannot read, such as a run too long
    // for int, gives Default.
    return StrToIntDef(s.mid(start - 1, length), Default);
}

QString ExtractFirstVersion(const QString &s)
{
    int start, length;
    if (!ExtractFirstNumber(s, start, length))
        return QString();
    // Extends over the digits and dots that follow: "v1.2.3 beta" gives "1.2.3", and a trailing
    // dot, as in "1.2.", is kept.
    int j = start - 1;
    while (j < s.size() && (isDigit(s[j]) || s[j] == u'.'))
        ++j;
    return s.mid(start - 1, j - start + 1);
}

QString PluralCaption2(int64_t Count, const QString &CaptionOne, const QString &CaptionMany, bool ThsdSep)
{
    // ",0" inserts thousand separators. Only a Count of exactly 1 takes the singular; 0 takes the
    // plural.
    return FormatFloat(ThsdSep ? QStringLiteral(",0") : QStringLiteral("0"), double(Count)) + u' ' +
           (Count == 1 ? CaptionOne : CaptionMany);
}

// 1440 twips per inch and 25.4 mm per inch: 10 mm give 566.9, rounded to 567.
int MMToTwips(int mm) { return int(TavRound(mm / 25.4 * 1440)); }

// 72 points per inch: 12 points give 4.23, rounded to 4.
int PointToMM(int Point) { return int(TavRound(Point * (25.4 / 72.0))); }

// ---------------------------------------------------------------- sizes

QString FileSizeFormat(const QString &Format, int64_t FileSize)
{
    // Unsigned so that the lowest 64-bit value has an absolute value too.
    const uint64_t size = FileSize < 0 ? 0 - uint64_t(FileSize) : uint64_t(FileSize);
    // Unit k has the divisor 1024^(k+1).
    static const char *const units[] = {" KB", " MB", " GB", " TB", " PB"};
    QString r;
    if (size < 1024) {
        r = FormatFloat(Format, double(size)) + QStringLiteral(" Bytes");
    } else {
        int k = 0;
        // k grows while the size reaches the next unit: 1536 stays at k 0 and shows 1.5 KB, and
        // 2^20 moves to k 1 and shows 1 MB. k 5 divides by 2^60 and shows EB.
        while (k < 5 && size >= (uint64_t(1) << (10 * (k + 2))))
            ++k;
        const double q = double(size) / double(uint64_t(1) << (10 * (k + 1)));
        r = FormatFloat(Format, q) + QString::fromLatin1(k < 5 ? units[k] : " EB");
    }
    // The absolute value is formatted first, then the sign is put in front of the text.
    return FileSize < 0 ? QStringLiteral("-") + r : r;
}

QString FileSizeFormat(int64_t FileSize) { return FileSizeFormat(QStringLiteral(",0.#"), FileSize); }

// ---------------------------------------------------------------- booleans, three-state values, alignments

QString BoolToStrTav(bool aBoolean) { return aBoolean ? QStringLiteral("Ja") : QStringLiteral("Nein"); }

QString BoolToIntStr(bool aBoolean) { return aBoolean ? QStringLiteral("1") : QStringLiteral("0"); }

int BoolToInt(bool aBoolean) { return aBoolean ? 1 : 0; }

// Only exactly "0" is false; empty text and any other text are true.
bool IntStrToBool(const QString &s) { return s != u'0'; }

TBoolean3 BoolToBool3(bool ABool) { return ABool ? blTrue : blFalse; }

QString Bool3ToStr(TBoolean3 Value)
{
    switch (Value) {
    case blTrue:
        return QStringLiteral("1");
    case blFalse:
        return QStringLiteral("0");
    default:
        return QStringLiteral("?");
    }
}

TBoolean3 StrToBool3(const QString &Value, TBoolean3 Default)
{
    // Only the exact one-character texts map; anything else, blanks included, gives Default.
    if (Value == u'1')
        return blTrue;
    if (Value == u'0')
        return blFalse;
    if (Value == u'?')
        return blUnknown;
    return Default;
}

TAlignment StrToAlignmentDef(const QString &Alignment, TAlignment Default)
{
    // Matches the enum names without regard to case; unknown text gives Default.
    if (AnsiSameText(Alignment, QStringLiteral("taLeftJustify")))
        return taLeftJustify;
    if (AnsiSameText(Alignment, QStringLiteral("taRightJustify")))
        return taRightJustify;
    if (AnsiSameText(Alignment, QStringLiteral("taCenter")))
        return taCenter;
    return Default;
}

QString AlignmentToStr(TAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify:
        return QStringLiteral("taRightJustify");
    case taCenter:
        return QStringLiteral("taCenter");
    default:
        return QStringLiteral("taLeftJustify");
    }
}

QString AlignmentToNiceStr(TAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify:
        return QStringLiteral("Rechtsbündig");
    case taCenter:
        return QStringLiteral("Zentriert");
    default:
        return QStringLiteral("Linksbündig");
    }
}

// ---------------------------------------------------------------- versions

namespace {

// Value of a part that is zero or absent. It sits below every letter part and every positive
// number, so "1.0" equals "1" and "1.a" is newer than "1".
constexpr int64_t kMissingPart = -200;

std::vector<int64_t> versionParts(const QString &v)
{
    // The appended dot makes the last part flush like every other part.
    const QString t = v + u'.';
    std::vector<int64_t> parts;
    QString cur;
    auto flush = [&]() {
        const QString p = Trim(cur);
        cur.clear();
        if (p.isEmpty())
            return;
        bool allDigits = true;
        for (QChar c : p)
            allDigits = allDigits && isDigit(c);
        int64_t n;
        // A part that is not a plain number counts by its first character only, so "beta" and "b"
        // weigh the same.
        if (allDigits && TryStrToInt64(p, n))
            parts.push_back(n == 0 ? kMissingPart : n);
        else
            parts.push_back(int64_t(p[0].unicode()) - 123);  // letters a..z: -26..-1
    };
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            flush();
            continue;
        }
        cur += c;
        // A part also ends where a digit meets a non-digit, so "2b" splits into 2 and b.
        if (isDigit(c) && i + 1 < t.size() && !isDigit(t[i + 1]))
            flush();
    }
    return parts;
}

} // namespace

bool Ver2GreaterVer1(const QString &Version1, const QString &Version2)
{
    // Lower-casing first makes "1.2B" equal "1.2b" and keeps letters in the same value range.
    const QString v1 = AnsiLowerCase(Version1);
    const QString v2 = AnsiLowerCase(Version2);
    // An empty Version2 is never newer, and against an empty Version1 any other version is newer.
    if (v2.isEmpty())
        return false;
    if (v1.isEmpty())
        return true;
    if (v1 == v2)
        return false;
    std::vector<int64_t> p1 = versionParts(v1);
    std::vector<int64_t> p2 = versionParts(v2);
    const size_t n = std::max(p1.size(), p2.size());
    // The shorter list is padded with the missing value, so "1.2" against "1.2.1" compares -200
    // with 1, and the longer version wins.
    p1.resize(n, kMissingPart);
    p2.resize(n, kMissingPart);
    for (size_t i = 0; i < n; ++i) {
        if (p2[i] > p1[i])
            return true;
        if (p2[i] < p1[i])
            return false;
    }
    return false;
}
