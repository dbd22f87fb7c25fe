/*
 * Pascal-style runtime helpers on QString: abort, shared format settings with German month and day
 * names, case mapping and collation, 1-based string editing, number parsing and formatting, and a
 * shared random generator. Parsing runs through the TryStrTo functions; the StrTo forms throw
 * EConvertError on failure and the Def forms return the default. Fixed-point output goes through
 * toDecimal, which FloatToStrF and the picture formatter behind FormatFloat share. The generator
 * is one static instance, and every access to it takes the same mutex.
 */
#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

// Throws EAbort with an empty message, so control never returns to the caller.
void Abort() { throw EAbort(QString()); }

// ---------------------------------------------------------------- format settings

TFormatSettings::TFormatSettings()
{
    // Index 0 is January here and Sunday in the day tables; the UTF-8 literals are decoded with
    // fromUtf8 because of names such as "März".
    static const char *const shortMonths[12] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                                "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    static const char *const longMonths[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                               "Juli", "August", "September", "Oktober", "November", "Dezember"};
    static const char *const shortDays[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    static const char *const longDays[7] = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                            "Donnerstag", "Freitag", "Samstag"};
    for (int i = 0; i < 12; ++i) {
        ShortMonthNames[i] = QString::fromUtf8(shortMonths[i]);
        LongMonthNames[i] = QString::fromUtf8(longMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        ShortDayNames[i] = QString::fromUtf8(shortDays[i]);
        LongDayNames[i] = QString::fromUtf8(longDays[i]);
    }
}

// A function-local static: built on the first call, then the same object for every caller, so a
// change to it affects all later formatting that uses it.
TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

// ---------------------------------------------------------------- case mapping

QChar UpCaseChar(QChar c) { return QChar(QChar::toUpper(c.unicode())); }
// Maps one UTF-16 unit, so characters outside the BMP, stored as surrogate pairs, keep their case.
QChar LoCaseChar(QChar c) { return QChar(QChar::toLower(c.unicode())); }

namespace {

// Maps each code unit on its own, so lengths and positions stay as they are.
template <typename Map>
QString mapUnits(const QString &s, Map map)
{
    // The copy keeps the length, so each index in the result matches the same index in s.
    QString r(s);
    for (QChar &c : r)
        c = map(c);
    return r;
}

}  // namespace

// Unicode case mapping per unit, while UpperCase below only touches a-z: "äb" gives "ÄB" here but
// "äB" there.
QString AnsiUpperCase(const QString &s) { return mapUnits(s, UpCaseChar); }
QString AnsiLowerCase(const QString &s) { return mapUnits(s, LoCaseChar); }

QString UpperCase(const QString &s)
{
    // 32 is the distance from 'a' to 'A' in ASCII.
    return mapUnits(s, [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; });
}

QString LowerCase(const QString &s)
{
    return mapUnits(s, [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; });
}

namespace {

// Base letter of a code unit, upper case: "ä" -> "A", "é" -> "E".
char16_t baseLetter(char16_t c)
{
    // ASCII has no decompositions, so it only needs upper-casing.
    if (c < 0x80)
        return QChar::toUpper(c);
    // Only a canonical decomposition gives the base letter, and only one level of it: "é"
    // decomposes to "e" plus an accent and becomes "E", while compatibility forms keep c.
    const QString d = QChar(c).decomposition();
    char16_t b = c;
    if (!d.isEmpty() && QChar(c).decompositionTag() == QChar::Canonical)
        b = d.at(0).unicode();
    return QChar::toUpper(b);
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Primary: base letters ("ß" counts as "SS"); secondary: accents; tertiary: case.
int collate(const QString &a, const QString &b, bool caseSensitive)
{
    auto primary = [](const QString &s) {
        QString k;
        k.reserve(s.size());
        for (QChar c : s) {
            if (c == u'ß') {
                k += QStringLiteral("SS");
            } else {
                k += QChar(baseLetter(c.unicode()));
            }
        }
        return k;
    };
    // Primary level: "ä" and "a" both give "A" and tie here, leaving the accent to decide below.
    const int p = sign(QString::compare(primary(a), primary(b), Qt::CaseSensitive));
    if (p != 0)
        return p;
    // Secondary level: upper-casing removes case but keeps accents, so "a" against "ä" compares
    // "A" (0x41) with "Ä" (0xC4) and gives -1.
    const int s = sign(QString::compare(AnsiUpperCase(a), AnsiUpperCase(b), Qt::CaseSensitive));
    if (s != 0 || !caseSensitive)
        return s;
    // Lower case before upper case at the first difference.
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i].isLower() && !b[i].isLower() ? -1 : (b[i].isLower() && !a[i].isLower() ? 1 : sign(a[i].unicode() - b[i].unicode()));
    }
    return sign(int(a.size()) - int(b.size()));
}

} // namespace

int AnsiCompareText(const QString &a, const QString &b) { return collate(a, b, false); }
int AnsiCompareStr(const QString &a, const QString &b) { return collate(a, b, true); }
bool AnsiSameText(const QString &a, const QString &b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }
bool AnsiSameStr(const QString &a, const QString &b) { return a == b; }
// Folds only ASCII letters, then compares code units, so accented letters sort by their code
// values.
int CompareText(const QString &a, const QString &b) { return sign(QString::compare(UpperCase(a), UpperCase(b))); }
int CompareStr(const QString &a, const QString &b) { return sign(QString::compare(a, b)); }
bool SameText(const QString &a, const QString &b) { return UpperCase(a) == UpperCase(b); }

// ---------------------------------------------------------------- strings

QString Copy(const QString &s, int index, int count)
{
    // Positions are 1-based; an index below 1 is moved to 1 without shortening count, and mid cuts
    // a count that runs past the end: Copy("abcdef", 2, 3) is "bcd".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}

int Pos(const QString &sub, const QString &s, int offset)
{
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    // indexOf's -1 for "not found" becomes 0, and a hit at index 2 becomes 3, matching the 1-based
    // positions.
    return int(s.indexOf(sub, offset - 1, Qt::CaseSensitive)) + 1;
}

int AnsiPos(const QString &sub, const QString &s) { return Pos(sub, s, 1); }

void Delete(QString &s, int index, int count)
{
    // An index outside the string removes nothing; a count past the end removes up to the end.
    if (index < 1 || index > s.size() || count <= 0)
        return;
    s.remove(index - 1, count);
}

void Insert(const QString &sub, QString &s, int index)
{
    if (index < 1)
        index = 1;
    // The index is held to 1..size+1, so Insert("X", s, 9) on "ab" appends, giving "abX".
    if (index > s.size() + 1)
        index = int(s.size()) + 1;
    s.insert(index - 1, sub);
}

QString Trim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    // Every unit up to 32 counts as blank (space, tab, line breaks, other control codes); U+00A0
    // and other Unicode spaces stay.
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

QString TrimLeft(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && s[b].unicode() <= 32)
        ++b;
    return s.mid(b);
}

QString TrimRight(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].unicode() <= 32)
        --e;
    return s.left(e);
}

QString StringOfChar(QChar c, int count) { return count > 0 ? QString(count, c) : QString(); }

QString QuotedStr(const QString &s) { return AnsiQuotedStr(s, u'\''); }

QString AnsiQuotedStr(const QString &s, QChar quote)
{
    QString r;
    r.reserve(s.size() + 2);
    r += quote;
    for (QChar c : s) {
        r += c;
        // Each quote is doubled: it's with quote ' becomes 'it''s'.
        if (c == quote)
            r += c;
    }
    r += quote;
    return r;
}

QString AnsiDequotedStr(const QString &s, QChar quote)
{
    if (s.size() < 2 || s.front() != quote)
        return s;
    QString r;
    qsizetype i = 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            // A doubled quote stands for one quote; the first lone quote ends the value and
            // anything after it is dropped: "'it''s' x" gives it's, and "''" gives an empty
            // string.
            if (i + 1 < s.size() && s[i + 1] == quote) {
                r += quote;
                i += 2;
                continue;
            }
            return r;  // closing quote
        }
        r += s[i++];
    }
    return s;  // no closing quote: unchanged
}

QString ExtractFileExt(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // The dot counts only after the last '/', and the result keeps it: "a/b.txt" gives ".txt",
    // "a.d/b" gives nothing. With no dot and no slash both sides are -1, so the result is empty.
    return dot > fileName.lastIndexOf(u'/') ? fileName.mid(dot) : QString();
}

QString AdjustLineBreaks(const QString &s)
{
    QString r;
    r.reserve(s.size() + s.size() / 16);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // CR, LF and CR LF each become one CR LF, but LF CR is two breaks: the LF gives one, then
        // the CR another.
        if (c == u'\r') {
            r += QStringLiteral("\r\n");
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            r += QStringLiteral("\r\n");
        } else {
            r += c;
        }
    }
    return r;
}

// ---------------------------------------------------------------- numbers

QString IntToStr(int64_t v) { return QString::number(v); }

QString IntToHex(uint64_t v, int digits)
{
    QString r = QString::number(v, 16).toUpper();
    // Pads with zeros up to digits but never truncates: IntToHex(255, 4) is "00FF", IntToHex(255,
    // 1) is "FF".
    if (r.size() < digits)
        r = QString(digits - r.size(), u'0') + r;
    return r;
}

bool TryStrToInt64(const QString &s, int64_t &v)
{
    const QString t = Trim(s);
    if (t.isEmpty())
        return false;
    bool ok = false;
    qlonglong r;
    // "$" and "0x" select hex; toLongLong is signed, so hex above the int64 maximum sets ok to
    // false.
    if (t.startsWith(u'$'))
        r = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        r = t.mid(2).toLongLong(&ok, 16);
    else {
        // Only an optional sign and decimal digits.
        qsizetype i = (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
        // The manual check rejects a lone sign and anything but digits, such as "1.0" or "1 2";
        // toLongLong then only has to report overflow.
        if (i == t.size())
            return false;
        for (qsizetype j = i; j < t.size(); ++j)
            if (t[j] < u'0' || t[j] > u'9')
                return false;
        r = t.toLongLong(&ok, 10);
    }
    // On any failure v keeps its old value.
    if (ok)
        v = r;
    return ok;
}

bool TryStrToInt(const QString &s, int &v)
{
    int64_t r;
    // "3000000000" parses as int64 but is rejected here for exceeding the int range.
    if (!TryStrToInt64(s, r) || r < INT32_MIN || r > INT32_MAX)
        return false;
    v = int(r);
    return true;
}

int StrToInt(const QString &s)
{
    int v;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(s));
    return v;
}

int64_t StrToInt64(const QString &s)
{
    int64_t v;
    if (!TryStrToInt64(s, v))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(s));
    return v;
}

int StrToIntDef(const QString &s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(const QString &s, int64_t def)
{
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

bool TryStrToFloat(const QString &s, double &v, const TFormatSettings &fs)
{
    const QString t = Trim(s);
    if (t.isEmpty())
        return false;
    std::string a;
    a.reserve(t.size());
    for (QChar c : t) {
        // The separator becomes '.', digits, signs and e/E pass, and anything else fails,
        // including '.' and the thousands separator when the decimal separator is ','; "1,5" with
        // ',' as separator is read as 1.5.
        if (c == fs.DecimalSeparator)
            a += '.';
        else if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'e' || c == u'E')
            a += char(c.unicode());
        else
            return false;
    }
    const char *b = a.data();
    // from_chars takes no leading '+', so it is skipped; a '-' stays for from_chars to read.
    if (*b == '+')
        ++b;
    double r = 0;
    auto res = std::from_chars(b, a.data() + a.size(), r, std::chars_format::general);
    // The whole text must be consumed, and an out-of-range value such as "1e999" reports an error
    // code, so both fail.
    if (res.ec != std::errc() || res.ptr != a.data() + a.size())
        return false;
    v = r;
    return true;
}

double StrToFloat(const QString &s, const TFormatSettings &fs)
{
    double v;
    if (!TryStrToFloat(s, v, fs))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(s));
    return v;
}

double StrToFloatDef(const QString &s, double def, const TFormatSettings &fs)
{
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

namespace {

// Decimal digits of |v| rounded to `decimals` places, half away from zero,
// after reducing to 15 significant digits (so 1.005 rounds to 1.01).
struct Decimal {
    // For 1.005 at 2 decimals this holds "101" with intDigits 1, read as 1.01.
    std::string digits;  // no leading zeros except a lone "0"
    int intDigits = 1;   // how many of `digits` stand before the point
    bool negative = false;
};

Decimal toDecimal(double v, int decimals)
{
    Decimal d;
    d.negative = std::signbit(v) && v != 0;
    char buf[64];
    // Scientific form with 14 digits after the point is 15 significant digits; 1.005, stored a
    // little below 1.005, prints as 1.00500000000000e+00, so the 5 survives for rounding.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);  // d.dddddddddddddde+XX
    const auto e = s.find('e');
    int exp = std::stoi(s.substr(e + 1));
    std::string mant = s.substr(0, 1) + s.substr(2, e - 2);  // 15 digits
    // Place the point: value = 0.mant * 10^(exp+1)
    int point = exp + 1;
    std::string all;
    // Small values get zeros ahead of the mantissa: 0.004 has exp -3 and point -2, so all becomes
    // "00" plus the mantissa and point 0.
    if (point <= 0) {
        all = std::string(size_t(-point), '0') + mant;
        point = 0;
    } else {
        all = mant;
        if (int(all.size()) < point)
            all += std::string(size_t(point - int(all.size())), '0');
    }
    // all: digits, point: number of integer digits
    const int keep = point + decimals;
    if (keep < int(all.size())) {
        // Half away from zero on the digit string: for 1.005, keep is 3, all[3] is '5', "100"
        // becomes "101".
        const bool up = keep >= 0 && all[size_t(keep)] >= '5';
        all.resize(size_t(std::max(keep, 0)));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && all[size_t(i)] == '9') {
                all[size_t(i)] = '0';
                --i;
            }
            // A carry through all nines adds a digit: 9.996 at 2 decimals turns "999" into "000",
            // then "1000" with point 2, so 10.00.
            if (i < 0) {
                all.insert(all.begin(), '1');
                ++point;
            } else {
                ++all[size_t(i)];
            }
        }
    } else {
        all += std::string(size_t(keep - int(all.size())), '0');
    }
    // strip leading zeros of the integer part
    while (point > 1 && all[0] == '0') {
        all.erase(all.begin());
        --point;
    }
    // A value below one keeps a single "0" before the point: 0.004 at 2 decimals gives digits
    // "000" with intDigits 1, so 0.00.
    if (point == 0) {
        all.insert(all.begin(), '0');
        point = 1;
    }
    d.digits = all;
    d.intDigits = point;
    // A negative value that rounds to all zeros loses its sign, so "-0.00" is never produced.
    if (d.negative && all.find_first_not_of('0') == std::string::npos)
        d.negative = false;
    return d;
}

QString groupDigits(const std::string &intPart, QChar sep)
{
    QString r;
    const int n = int(intPart.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before each group of three counted from the right: "1234567" becomes
        // 1.234.567 with '.' as separator.
        if (i > 0 && (n - i) % 3 == 0)
            r += sep;
        r += QChar(char16_t(intPart[size_t(i)]));
    }
    return r;
}

} // namespace

QString FloatToStrF(double v, int decimals, bool thousands, const TFormatSettings &fs)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // A negative decimals count gives the same output as 0: no separator and no fraction.
    const Decimal d = toDecimal(v, std::max(decimals, 0));
    const std::string ip = d.digits.substr(0, size_t(d.intDigits));
    QString r = d.negative ? QStringLiteral("-") : QString();
    r += thousands ? groupDigits(ip, fs.ThousandSeparator) : QString::fromLatin1(ip.c_str());
    if (decimals > 0) {
        r += fs.DecimalSeparator;
        r += QString::fromLatin1(d.digits.substr(size_t(d.intDigits)).c_str());
    }
    return r;
}

QString FloatToStr(double v, const TFormatSettings &fs)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    // General format at 15 significant digits drops trailing zeros, so 0.1 prints as "0.1".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    QString r = QString::fromLatin1(buf, int(res.ptr - buf));
    r.replace(u'.', fs.DecimalSeparator);
    if (r.contains(u'e')) {
        // 1e+20 -> 1E20, 1e-07 -> 1E-7 as the runtime writes it
        r.replace(QStringLiteral("e+"), QStringLiteral("E"));
        r.replace(u'e', u'E');
        qsizetype d = r.indexOf(u'E') + 1;
        if (d < r.size() && r[d] == u'-')
            ++d;
        // Leading zeros of the exponent go, but the d + 1 bound always leaves its last digit.
        while (d + 1 < r.size() && r[d] == u'0')
            r.remove(d, 1);
    }
    return r;
}

namespace {

// One section of a picture applied to |v|.
QString applyPicture(const QString &pic, double v, const TFormatSettings &fs, bool withSign)
{
    // Scan the picture: literals are kept, digit placeholders are collected.
    int intZeros = 0, intHashes = 0, decZeros = 0, decHashes = 0;
    bool seenPoint = false, thousands = false, sci = false;
    int sciDigits = 0;
    bool sciPlus = false;
    int firstPh = -1, lastPh = -1;
    for (int i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        // Quoted text is skipped up to its closing quote, or to the end when none follows.
        if (c == u'"' || c == u'\'') {
            const int e = int(pic.indexOf(c, i + 1));
            i = e < 0 ? int(pic.size()) : e;
            continue;
        }
        // E+ or E- starts an exponent; the zeros after it set its minimum digits, E+ also shows
        // '+' for positive exponents, and lastPh covers them so the rebuild replaces the exponent
        // too.
        if ((c == u'E' || c == u'e') && i + 1 < pic.size() && (pic[i + 1] == u'+' || pic[i + 1] == u'-')) {
            sci = true;
            sciPlus = pic[i + 1] == u'+';
            int j = i + 2;
            while (j < pic.size() && pic[j] == u'0') {
                ++sciDigits;
                ++j;
            }
            lastPh = j - 1;
            i = j - 1;
            continue;
        }
        // '0' is a forced digit and '#' an optional one, counted separately before and after the
        // point.
        if (c == u'0' || c == u'#') {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
            if (seenPoint)
                (c == u'0' ? decZeros : decHashes)++;
            else
                (c == u'0' ? intZeros : intHashes)++;
        } else if (c == u'.') {
            if (!seenPoint) {
                seenPoint = true;
                if (firstPh < 0)
                    firstPh = i;
                lastPh = std::max(lastPh, i);
            }
        } else if (c == u',') {
            // A comma anywhere turns on grouping of the integer part.
            thousands = true;
        }
    }
    const int decimals = decZeros + decHashes;
    QString number;
    if (firstPh < 0) {
        number.clear();
    } else if (sci) {
        double a = std::fabs(v);
        int exp = 0;
        const int ip = std::max(intZeros + intHashes, 1);
        if (a != 0) {
            // exp leaves ip integer digits: 12345 with "0.00E+00" has ip 1, exp 4 and a = 1.2345,
            // which formats as 1.23E+04.
            exp = int(std::floor(std::log10(a))) - (ip - 1);
            // In two steps: 10^exp alone is 0 for the smallest values.
            a = a / std::pow(10.0, exp / 2) / std::pow(10.0, exp - exp / 2);
        }
        Decimal d = toDecimal(a, decimals);
        // 9.996 at 2 decimals rounds to "10.00", which has two integer digits; dividing by 10
        // gives 1.00E+01.
        if (d.intDigits > ip) {  // rounding carried over
            a /= 10;
            ++exp;
            d = toDecimal(a, decimals);
        }
        std::string frac = d.digits.substr(size_t(d.intDigits));
        // Zeros beyond the forced decimals are dropped: "0.0#" gives 1.5 for 1.50 but 1.25 for
        // 1.25.
        while (int(frac.size()) > decZeros && !frac.empty() && frac.back() == '0')
            frac.pop_back();
        number = QString::fromLatin1(d.digits.substr(0, size_t(d.intDigits)).c_str());
        if (!frac.empty())
            number += fs.DecimalSeparator + QString::fromLatin1(frac.c_str());
        QString es = QString::number(std::abs(exp));
        while (es.size() < sciDigits)
            es.prepend(u'0');
        number += u'E';
        number += exp < 0 ? QStringLiteral("-") : (sciPlus ? QStringLiteral("+") : QString());
        number += es;
    } else {
        const Decimal d = toDecimal(std::fabs(v), decimals);
        std::string ip = d.digits.substr(0, size_t(d.intDigits));
        std::string frac = d.digits.substr(size_t(d.intDigits));
        while (int(frac.size()) > decZeros && !frac.empty() && frac.back() == '0')
            frac.pop_back();
        // Without a '0' before the point a zero integer part disappears: "#.##" formats 0.5 as
        // ",5" when ',' is the decimal separator.
        if (ip == "0" && intZeros == 0)
            ip.clear();
        // Forced integer digits pad on the left: "000" formats 7 as 007.
        while (int(ip.size()) < intZeros)
            ip.insert(ip.begin(), '0');
        number = thousands ? groupDigits(ip, fs.ThousandSeparator) : QString::fromLatin1(ip.c_str());
        if (!frac.empty())
            number += fs.DecimalSeparator + QString::fromLatin1(frac.c_str());
    }
    // Rebuild: literals before and after the placeholder block stay.
    QString out;
    if (withSign)
        out += u'-';
    bool placed = false;
    for (int i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (c == u'"' || c == u'\'') {
            const int e = int(pic.indexOf(c, i + 1));
            const int end = e < 0 ? int(pic.size()) : e;
            out += pic.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        // The number is written once at the first placeholder; unquoted characters inside the
        // placeholder span are dropped, literals outside it are kept.
        if (firstPh >= 0 && i >= firstPh && i <= lastPh) {
            if (!placed) {
                out += number;
                placed = true;
            }
            continue;
        }
        // Once placeholders exist a comma only switches grouping on and is never copied.
        if (c == u',' && firstPh >= 0)
            continue;
        out += c;
    }
    return out;
}

// Splits on ';' outside quotes and keeps the quote characters, which applyPicture still needs:
// "0.00;(0.00);'zero'" gives three sections.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

} // namespace

QString FormatFloat(const QString &format, double v, const TFormatSettings &fs)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (format.isEmpty())
        return FloatToStr(v, fs);
    const QStringList sec = splitSections(format);
    // The zero section applies only to exactly 0 and only when it is not empty; a value that
    // merely rounds to zero uses the first section.
    if (v == 0 && sec.size() >= 3 && !sec[2].isEmpty())
        return applyPicture(sec[2], 0, fs, false);
    if (v < 0 && sec.size() >= 2 && !sec[1].isEmpty())
        return applyPicture(sec[1], -v, fs, false);
    // A negative value that rounds to zero is written without sign.
    QString r = applyPicture(sec[0], std::fabs(v), fs, false);
    if (v < 0) {
        bool nonZero = false;
        for (QChar c : r)
            if (c >= u'1' && c <= u'9')
                nonZero = true;
        // The minus goes only where the output shows a nonzero digit, before the whole result with
        // its literals: -0.001 with "0.00" gives 0.00.
        if (nonZero)
            r.prepend(u'-');
    }
    return r;
}

// nearbyint follows the current rounding mode, by default half to even, so Round(2.5) is 2 and
// Round(3.5) is 4.
int64_t Round(double v) { return int64_t(std::nearbyint(v)); }
// Toward zero: Trunc(-1.7) is -1.
int64_t Trunc(double v) { return int64_t(std::trunc(v)); }

// ---------------------------------------------------------------- random

namespace {
std::mt19937 &rng()
{
    // Seeded with 0, so without Randomize or RandSeed every run yields the same sequence.
    static std::mt19937 g(0);
    return g;
}
std::mutex rngMutex;
} // namespace

void Randomize()
{
    std::lock_guard<std::mutex> l(rngMutex);
    // A single 32-bit value from random_device seeds the generator.
    rng().seed(std::random_device{}());
}

void RandSeed(uint32_t seed)
{
    std::lock_guard<std::mutex> l(rngMutex);
    rng().seed(seed);
}

int Random(int range)
{
    // A range of 0 or less returns 0 without using the generator; otherwise the result lies in
    // 0..range-1.
    if (range <= 0)
        return 0;
    std::lock_guard<std::mutex> l(rngMutex);
    return std::uniform_int_distribution<int>(0, range - 1)(rng());
}

double RandomFloat()
{
    std::lock_guard<std::mutex> l(rngMutex);
    // The result lies in [0, 1): 0 can occur, 1 cannot.
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng());
}
