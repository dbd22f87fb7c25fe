// The runtime the program is written against: exceptions, basic string and
// number conversions, simple case mapping and the program's format settings.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>

// ---------------------------------------------------------------- exceptions

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

#define CATALOX_EXCEPTION(Name, Base) \
    class Name : public Base { public: using Base::Base; };

CATALOX_EXCEPTION(EConvertError, Exception)
CATALOX_EXCEPTION(EListError, Exception)
CATALOX_EXCEPTION(EStringListError, EListError)
CATALOX_EXCEPTION(EInOutError, Exception)
CATALOX_EXCEPTION(EFOpenError, EInOutError)
CATALOX_EXCEPTION(EFCreateError, EInOutError)
CATALOX_EXCEPTION(EIniFileException, Exception)
CATALOX_EXCEPTION(EAssertionFailed, Exception)
CATALOX_EXCEPTION(ERangeError, Exception)
CATALOX_EXCEPTION(EArgumentException, Exception)
CATALOX_EXCEPTION(EAbort, Exception)
CATALOX_EXCEPTION(EStreamError, Exception)
CATALOX_EXCEPTION(EFilerError, EStreamError)

// A stream ended early or holds what cannot be; without a text it carries the
// runtime's message.
class EReadError : public EFilerError {
public:
    EReadError() : EFilerError(QStringLiteral("Stream-Lesefehler")) {}
    using EFilerError::EFilerError;
};

// Silent exception: ends an operation without a message.
[[noreturn]] void Abort();

// ---------------------------------------------------------------- format settings

// The program's number and date forms. Fixed at start (SetLocalFormat);
// nothing converts through the C locale or QLocale's defaults.
struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString ShortMonthNames[12];
    QString LongMonthNames[12];
    QString ShortDayNames[7];   // Sunday first, as the runtime counts
    QString LongDayNames[7];
    int CurrencyDecimals = 2;
    QString CurrencyString = QStringLiteral("€");
    TFormatSettings();
};

// The process-wide settings (Delphi's global FormatSettings).
TFormatSettings &FormatSettings();

// ---------------------------------------------------------------- case mapping

// One code unit in, one code unit out: "ß" stays "ß", positions never shift.
QChar UpCaseChar(QChar c);
QChar LoCaseChar(QChar c);
QString AnsiUpperCase(const QString &s);
QString AnsiLowerCase(const QString &s);
// ASCII-only forms (UpperCase/LowerCase of the runtime).
QString UpperCase(const QString &s);
QString LowerCase(const QString &s);

// Ordering that does not depend on the machine's locale: letters compare by
// their base letter first ("Ä" beside "A"), then by accent, then by case.
int AnsiCompareText(const QString &a, const QString &b);  // without regard to case
int AnsiCompareStr(const QString &a, const QString &b);   // with regard to case
bool AnsiSameText(const QString &a, const QString &b);
bool AnsiSameStr(const QString &a, const QString &b);
// Code-unit comparisons (CompareText folds ASCII letters only).
int CompareText(const QString &a, const QString &b);
int CompareStr(const QString &a, const QString &b);
bool SameText(const QString &a, const QString &b);

// ---------------------------------------------------------------- strings

// 1-based like the runtime; out-of-range parts are clipped.
QString Copy(const QString &s, int index, int count);
int Pos(const QString &sub, const QString &s, int offset = 1);
int AnsiPos(const QString &sub, const QString &s);
void Delete(QString &s, int index, int count);
void Insert(const QString &sub, QString &s, int index);
// Trim removes every character up to and including the blank.
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
QString StringOfChar(QChar c, int count);
QString QuotedStr(const QString &s);
QString AnsiQuotedStr(const QString &s, QChar quote);
QString AnsiDequotedStr(const QString &s, QChar quote);
QString AdjustLineBreaks(const QString &s);  // every line break to CR LF
inline int Length(const QString &s) { return int(s.size()); }

// ---------------------------------------------------------------- file names

// The extension of the name's last component with its dot; empty when the
// last component has no dot.
QString ExtractFileExt(const QString &fileName);

// ---------------------------------------------------------------- numbers

QString IntToStr(int64_t v);
QString IntToHex(uint64_t v, int digits);
int StrToInt(const QString &s);                 // raises EConvertError
int64_t StrToInt64(const QString &s);
int StrToIntDef(const QString &s, int def);
int64_t StrToInt64Def(const QString &s, int64_t def);
bool TryStrToInt(const QString &s, int &v);
bool TryStrToInt64(const QString &s, int64_t &v);

// Floats with the program's decimal separator (no grouping on input).
bool TryStrToFloat(const QString &s, double &v, const TFormatSettings &fs = FormatSettings());
double StrToFloat(const QString &s, const TFormatSettings &fs = FormatSettings());
double StrToFloatDef(const QString &s, double def, const TFormatSettings &fs = FormatSettings());
// Shortest text that reads back to the same value (15 significant digits).
QString FloatToStr(double v, const TFormatSettings &fs = FormatSettings());
// Fixed number of decimals, optional thousands grouping.
QString FloatToStrF(double v, int decimals, bool thousands, const TFormatSettings &fs = FormatSettings());
// Picture formats: "0", "#", ".", ",", "E+00", quoted literals and up to three
// sections separated by ";" (positive;negative;zero). Halves round away from zero.
QString FormatFloat(const QString &format, double v, const TFormatSettings &fs = FormatSettings());
// Rounds half to even, like the runtime's Round.
int64_t Round(double v);
int64_t Trunc(double v);

// ---------------------------------------------------------------- random

// The program's global pseudo-random generator (Random/Randomize).
void Randomize();
void RandSeed(uint32_t seed);
int Random(int range);   // 0 <= r < range
double RandomFloat();    // 0 <= r < 1
