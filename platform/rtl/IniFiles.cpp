/*
 * Builds the typed reads and writes of TCustomIniFile on the string primitives a store supplies.
 * Each Write turns the value into text for WriteString. Each Read parses ReadString's text and
 * falls back to the caller's default when parsing fails. Dates and times sit at fixed character
 * positions, so each Read accepts what its matching Write produces.
 */
#include "IniFiles.h"

int TCustomIniFile::ReadInteger(const QString &section, const QString &ident, int def)
{
    // The empty default makes a missing key fail TryStrToInt, so def comes back; so does text
    // outside the int range or not decimal, "$" or "0x" hex.
    return StrToIntDef(ReadString(section, ident, QString()), def);
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool def)
{
    // Any nonzero integer reads as true and "0" as false; text such as "true" is no integer and
    // yields def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString &section, const QString &ident, double def)
{
    return StrToFloatDef(ReadString(section, ident, QString()), def);
}

void TCustomIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

TDateTime TCustomIniFile::ReadDate(const QString &section, const QString &ident, TDateTime def)
{
    // Characters 0-3 are the year, 5-6 the month and 8-9 the day; anything after index 9 is
    // ignored, which lets ReadDateTime reuse this for its date part.
    const QString s = ReadString(section, ident, QString());
    int y, m, d;
    TDateTime r;
    // yyyy-mm-dd is what WriteDate stores
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && TryStrToInt(s.mid(0, 4), y) &&
        TryStrToInt(s.mid(5, 2), m) && TryStrToInt(s.mid(8, 2), d) && TryEncodeDate(y, m, d, r))
        return r;
    return def;
}

void TCustomIniFile::WriteDate(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, FormatDateTime(QStringLiteral("yyyy\"-\"mm\"-\"dd"), value));
}

TDateTime TCustomIniFile::ReadDateTime(const QString &section, const QString &ident, TDateTime def)
{
    const QString s = ReadString(section, ident, QString());
    if (s.size() < 10)
        return def;
    // The key is read a second time here; -1e9 only marks a failed date, so that def is returned.
    const TDateTime d = ReadDate(section, ident, -1e9);
    if (d == -1e9)
        return def;
    int h = 0, n = 0, sec = 0;
    // The time is taken from indexes 11-12, 14-15 and 17-18 without checking the separators; a
    // short or invalid time gives the date alone.
    if (s.size() >= 19 && TryStrToInt(s.mid(11, 2), h) && TryStrToInt(s.mid(14, 2), n) &&
        TryStrToInt(s.mid(17, 2), sec)) {
        TDateTime t;
        if (TryEncodeTime(h, n, sec, 0, t))
            return d + t;
    }
    return d;
}

void TCustomIniFile::WriteDateTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, FormatDateTime(QStringLiteral("yyyy\"-\"mm\"-\"dd hh:nn:ss"), value));
}

TDateTime TCustomIniFile::ReadTime(const QString &section, const QString &ident, TDateTime def)
{
    const QString s = ReadString(section, ident, QString());
    int h, n, sec = 0;
    TDateTime t;
    // Seconds are optional: a value of 5 to 7 characters such as "hh:nn" keeps sec at 0.
    if (s.size() >= 5 && TryStrToInt(s.mid(0, 2), h) && TryStrToInt(s.mid(3, 2), n) &&
        (s.size() < 8 || TryStrToInt(s.mid(6, 2), sec)) && TryEncodeTime(h, n, sec, 0, t))
        return t;
    return def;
}

void TCustomIniFile::WriteTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, FormatDateTime(QStringLiteral("hh:nn:ss"), value));
}

bool TCustomIniFile::SectionExists(const QString &section)
{
    TStringList keys;
    ReadSection(section, keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &ident)
{
    TStringList keys;
    ReadSection(section, keys);
    return keys.IndexOf(ident) >= 0;
}
