/*
 * Stores fonts, colours, texts, dates, floats, three-state values and text lists as plain keys of
 * a TCustomIniFile. It also writes and checks a small binary signature on a QIODevice. Each value
 * kind has a write function and a read function that must agree on the key names and the text
 * form. The read functions fall back to a caller-supplied default when a key is missing or cannot
 * be parsed. Colours are kept as six hex digits, either blue first (BGR) or red first (RGB). Fonts
 * are split into four keys named after FontKeyName.
 */
#include "TavIniUtil.h"

#include "TavUtilImage.h"
#include "platform/rtl/Cp1252.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// Family used when the caller passes an empty default name and the stored name is missing or
// empty.
const QString kMsSansSerif = QStringLiteral("MS Sans Serif");

// Builds a FormatFloat picture with Precision zero places: 2 gives "0.00", while 0 or a negative
// value gives "0", so no decimal part is written.
QString pictureOf(int precision)
{
    QString p = QStringLiteral("0");
    if (precision > 0)
        p += u'.' + QString(precision, u'0');
    return p;
}

// Copies the current settings and pins both separators, so a stored number does not depend on the
// user's locale. With Precision 2, the value 1234.5 is written as "1234,50"; the picture has no
// grouping, so no thousand separator appears.
TFormatSettings iniNumberFormat()
{
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    return fs;
}

// Accepts digits in either case; any other character gives -1.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// Two hexadecimal digits at `pos`; -1 when they are none.
int hexByte(const QString &s, int pos)
{
    // Precondition: pos + 1 must be a valid index. parseHex3 makes sure of this by checking for at
    // least six characters.
    const int hi = hexDigit(s[pos]), lo = hexDigit(s[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Reads the first six characters as three bytes, in order; any further characters are ignored. For
// example, "1A2B3C" gives 26, 43 and 60. On failure, some outputs may already have been
// overwritten, so callers use the return value and not the outputs.
bool parseHex3(const QString &s, int &a, int &b, int &c)
{
    if (s.size() < 6)
        return false;
    a = hexByte(s, 0);
    b = hexByte(s, 2);
    c = hexByte(s, 4);
    return a >= 0 && b >= 0 && c >= 0;
}

// Red goes in the low byte and blue in bits 16–23, so rgb(255, 0, 0) is 0x0000FF.
TColor rgb(int r, int g, int b)
{
    return TColor(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
}

QString hex2(int v)
{
    // Only the low byte is printed, always as two upper-case digits: 10 gives "0A", and 300 masks
    // to 44, giving "2C".
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// ---------------------------------------------------------------- fonts

TFontStyles FontStylesOf(const QFont &font)
{
    TFontStyles s;
    if (font.bold())
        s |= fsBold;
    if (font.italic())
        s |= fsItalic;
    if (font.underline())
        s |= fsUnderline;
    if (font.strikeOut())
        s |= fsStrikeOut;
    return s;
}

// Sets all four flags, so any style that is absent from styles is switched off on the font.
void SetFontStyles(QFont &font, TFontStyles styles)
{
    font.setBold(styles.testFlag(fsBold));
    font.setItalic(styles.testFlag(fsItalic));
    font.setUnderline(styles.testFlag(fsUnderline));
    font.setStrikeOut(styles.testFlag(fsStrikeOut));
}

void INI_WriteFont(TCustomIniFile &Ini, const QString &Section, const QString &FontKeyName, const QFont &Font,
                   TColor Color)
{
    // pointSize() is not positive for a font sized in pixels, so the size is converted at 72
    // points per 96 pixels. For example, 16 px becomes 12 pt. If neither size is known, the
    // non-positive value is written unchanged.
    int size = Font.pointSize();
    if (size <= 0 && Font.pixelSize() > 0)
        size = int(TavRound(Font.pixelSize() * 72.0 / 96.0));
    Ini.WriteString(Section, FontKeyName + QStringLiteral(".Name"), Font.family());
    Ini.WriteInteger(Section, FontKeyName + QStringLiteral(".Size"), size);
    Ini.WriteString(Section, FontKeyName + QStringLiteral(".Style"), FontStyleToID(FontStylesOf(Font)));
    // The colour is written as a decimal integer, whereas the reader also accepts an "x"-prefixed
    // hex form.
    Ini.WriteInteger(Section, FontKeyName + QStringLiteral(".Color"), Color);
}

void INI_ReadFont(TCustomIniFile &Ini, const QString &Section, const QString &FontKeyName, QFont &Font,
                  TColor &Color, const QString &DefFontName, int DefFontSize, TFontStyles DefStyles,
                  TColor DefColor, TFontStyles AllowFontStyles)
{
    // An empty stored name also falls back to defName, so the font family is never set to an empty
    // string.
    const QString defName = DefFontName.isEmpty() ? kMsSansSerif : DefFontName;
    QString name = Ini.ReadString(Section, FontKeyName + QStringLiteral(".Name"), defName);
    Font.setFamily(name.isEmpty() ? defName : name);
    const int size = Ini.ReadInteger(Section, FontKeyName + QStringLiteral(".Size"), DefFontSize);
    // A non-positive size (the key is missing and DefFontSize is 0) leaves the font's current size
    // unchanged.
    if (size > 0)
        Font.setPointSize(size);
    // The stored letters are matched one by one, and styles outside AllowFontStyles are dropped.
    SetFontStyles(Font, FontIDToStyle(Ini.ReadString(Section, FontKeyName + QStringLiteral(".Style"),
                                                     FontStyleToID(DefStyles)),
                                      AllowFontStyles));
    // Read as text with an empty default so that both forms can be recognised. "xFF8000" goes to
    // ShortHexRGBToColor("FF8000") and gives rgb(255, 128, 0). Anything else is parsed as a
    // decimal integer, with DefColor as the fallback.
    const QString c = Ini.ReadString(Section, FontKeyName + QStringLiteral(".Color"), QString());
    if (c.startsWith(u'x', Qt::CaseInsensitive))
        Color = ShortHexRGBToColor(c.mid(1), DefColor);
    else
        Color = StrToIntDef(c, DefColor);
}

void REG_ReadFont(TCustomIniFile &Reg, const QString &Section, const QString &FontKeyName, QFont &Font,
                  TColor &Color, const QString &DefFontName, int DefFontSize)
{
    // The style default is empty and only bold and italic are allowed.
    INI_ReadFont(Reg, Section, FontKeyName, Font, Color, DefFontName, DefFontSize, TFontStyles(), 0,
                 TFontStyles(fsBold | fsItalic));
    // Overwrites the colour that INI_ReadFont just read, so here only the decimal form counts, and
    // a missing key gives 0.
    Color = Reg.ReadInteger(Section, FontKeyName + QStringLiteral(".Color"), 0);
}

// ---------------------------------------------------------------- colours

void INI_WriteColor(TCustomIniFile &Ini, const QString &Section, const QString &Key, TColor Value)
{
    // Written blue first. Pure red (0x0000FF) is therefore stored as "0000FF", while
    // ColorToShortHexRGB gives "FF0000" for the same colour.
    Ini.WriteString(Section, Key, ColorToShortHexBGR(Value));
}

TColor INI_ReadColor(TCustomIniFile &Ini, const QString &Section, const QString &Key, TColor Default)
{
    return ShortHexBGRToColor(Ini.ReadString(Section, Key, ColorToShortHexBGR(Default)), Default);
}

QString ColorToShortHexBGR(TColor Color)
{
    const TColor c = ColorToRGB(Color);
    return hex2(GetBValue(c)) + hex2(GetGValue(c)) + hex2(GetRValue(c));
}

TColor ShortHexBGRToColor(const QString &sColor, TColor DefColor)
{
    int b, g, r;
    // The first byte pair is blue, so the parse order b, g, r reverses ColorToShortHexBGR.
    return parseHex3(sColor, b, g, r) ? rgb(r, g, b) : DefColor;
}

TColor ShortHexBGRToColorEx(const QString &sColor)
{
    int b, g, r;
    if (!parseHex3(sColor, b, g, r))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(sColor));
    return rgb(r, g, b);
}

QString ColorToShortHexRGB(TColor Color)
{
    const TColor c = ColorToRGB(Color);
    return hex2(GetRValue(c)) + hex2(GetGValue(c)) + hex2(GetBValue(c));
}

TColor ShortHexRGBToColor(const QString &sColor, TColor DefColor)
{
    int r, g, b;
    return parseHex3(sColor, r, g, b) ? rgb(r, g, b) : DefColor;
}

// Bold with italic gives "B, I", and no styles gives an empty string.
QString FontStyleToID(TFontStyles FontStyles)
{
    QStringList l;
    if (FontStyles.testFlag(fsBold))
        l.append(QStringLiteral("B"));
    if (FontStyles.testFlag(fsItalic))
        l.append(QStringLiteral("I"));
    if (FontStyles.testFlag(fsUnderline))
        l.append(QStringLiteral("U"));
    if (FontStyles.testFlag(fsStrikeOut))
        l.append(QStringLiteral("S"));
    return l.join(QStringLiteral(", "));
}

// Only checks for the upper-case letters, so separators and their order do not matter, and a
// lower-case "b" is not recognised.
TFontStyles FontIDToStyle(const QString &FontID, TFontStyles AllowFontStyles)
{
    TFontStyles s;
    if (FontID.contains(u'B'))
        s |= fsBold;
    if (FontID.contains(u'I'))
        s |= fsItalic;
    if (FontID.contains(u'U'))
        s |= fsUnderline;
    if (FontID.contains(u'S'))
        s |= fsStrikeOut;
    return s & AllowFontStyles;
}

// Masks before naming, so disallowed styles never appear in the text. NormalIsEmpty chooses
// between "" and "Normal" when nothing is left.
QString FontStyleToStr(TFontStyles FontStyles, TFontStyles AllowFontStyles, bool NormalIsEmpty)
{
    const TFontStyles s = FontStyles & AllowFontStyles;
    QStringList l;
    if (s.testFlag(fsBold))
        l.append(QStringLiteral("Fett"));
    if (s.testFlag(fsItalic))
        l.append(QStringLiteral("Kursiv"));
    if (s.testFlag(fsUnderline))
        l.append(QStringLiteral("Unterstrichen"));
    if (s.testFlag(fsStrikeOut))
        l.append(QStringLiteral("Durchgestrichen"));
    if (l.isEmpty())
        return NormalIsEmpty ? QString() : QStringLiteral("Normal");
    return l.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- texts, dates, numbers

void INI_WriteStringSpaces(TCustomIniFile &Ini, const QString &Section, const QString &Key, const QString &Value)
{
    // One line whatever the length: a line break would split the ini line.
    Ini.WriteString(Section, Key, QString::fromLatin1(UnicodeToCp1252(Value).toBase64()));
}

// The existence check makes a missing key return Default, instead of decoding an empty value.
QString INI_ReadStringSpaces(TCustomIniFile &Ini, const QString &Section, const QString &Key,
                             const QString &Default)
{
    if (!Ini.ValueExists(Section, Key))
        return Default;
    return Cp1252ToUnicode(QByteArray::fromBase64(Ini.ReadString(Section, Key, QString()).toLatin1()));
}

void INI_WriteDate(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Value)
{
    // The dashes are quoted so they are written literally, not replaced by the locale's date
    // separator. "nn" is the minutes field.
    Ini.WriteString(Section, Key, FormatDateTime(QStringLiteral("yyyy\"-\"mm\"-\"dd"), Value));
}

void INI_WriteTime(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Value)
{
    Ini.WriteString(Section, Key, FormatDateTime(QStringLiteral("hh:nn:ss"), Value));
}

void INI_WriteDateTime(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Value)
{
    Ini.WriteString(Section, Key, FormatDateTime(QStringLiteral("yyyy\"-\"mm\"-\"dd hh:nn:ss"), Value));
}

TDateTime INI_ReadDate(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Default)
{
    return StrToDateFormat(QStringLiteral("YYYY-MM-DD"), Ini.ReadString(Section, Key, QString()), Default);
}

TDateTime INI_ReadTime(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Default)
{
    return StrToDateFormat(QStringLiteral("HH:NN:SS"), Ini.ReadString(Section, Key, QString()), Default);
}

TDateTime INI_ReadDateTime(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Default)
{
    return StrToDateFormat(QStringLiteral("YYYY-MM-DD HH:NN:SS"), Ini.ReadString(Section, Key, QString()),
                           Default);
}

void INI_WriteFloat(TCustomIniFile &Ini, const QString &Section, const QString &Key, double Value, int Precision)
{
    // Explicit settings instead of switching the process-wide separators.
    Ini.WriteString(Section, Key, FormatFloat(pictureOf(Precision), Value, iniNumberFormat()));
}

double INI_ReadFloat(TCustomIniFile &Ini, const QString &Section, const QString &Key, double Default)
{
    QString s = Ini.ReadString(Section, Key, QString());
    // Dropping every "." removes grouping before parsing with "," as the decimal separator. For
    // example, "1.234,5" becomes "1234,5", which parses as 1234.5.
    s.remove(u'.');
    return StrToFloatDef(s, Default, iniNumberFormat());
}

// ---------------------------------------------------------------- three-state values

void INI_WriteBool3(TCustomIniFile &Ini, const QString &Section, const QString &Key, TBoolean3 Value)
{
    Ini.WriteString(Section, Key, Bool3ToStr(Value));
}

TBoolean3 INI_ReadBool3(TCustomIniFile &Ini, const QString &Section, const QString &Key, TBoolean3 Default)
{
    // The default is passed through both as the text to read and as the parse fallback.
    return StrToBool3(Ini.ReadString(Section, Key, Bool3ToStr(Default)), Default);
}

// ---------------------------------------------------------------- lists of texts

void INI_WriteStringsInline(TCustomIniFile &Ini, const QString &Key, const QString &Section,
                            const TStringList &Strings, bool CanHaveLinebreaks)
{
    // The flag tells the reader to strip one leading character from every item. Lists written
    // without it are read back verbatim. Note that Key comes before Section in the parameter list.
    Ini.WriteBool(Section, Key + QStringLiteral(".HasPrefix"), true);
    for (int i = 0; i < Strings.Count(); ++i) {
        // Line breaks are turned into comma text so each item stays on one ini line.
        const QString s = CanHaveLinebreaks ? CRLFTextToCommaText(Strings[i]) : Strings[i];
        // For Key "Recent" and two items, this writes Recent.HasPrefix, then Recent0 and Recent1,
        // each value starting with '"'.
        Ini.WriteString(Section, Key + IntToStr(i), u'"' + s);
    }
}

void INI_ReadStringsInline(TCustomIniFile &Ini, const QString &Key, const QString &Section, TStringList &Strings,
                           bool CanHaveLinebreaks)
{
    // The list is emptied first, so a missing list reads as empty.
    Strings.Clear();
    const bool hasPrefix = Ini.ReadBool(Section, Key + QStringLiteral(".HasPrefix"), false);
    // Reading stops at the first missing index, so a gap ends the list. Higher keys left over from
    // an earlier, longer list are read as well; INI_WriteStrings avoids this by erasing the
    // section first.
    for (int i = 0; Ini.ValueExists(Section, Key + IntToStr(i)); ++i) {
        QString s = Ini.ReadString(Section, Key + IntToStr(i), QString());
        if (hasPrefix)
            s.remove(0, 1);
        Strings.Add(CanHaveLinebreaks ? CommaTextToCRLFText(s) : s);
    }
}

void INI_WriteStrings(TCustomIniFile &Ini, const QString &OwnSection, const TStringList &Strings,
                      bool CanHaveLinebreaks)
{
    // Erasing first removes stale items from a longer earlier list. With an empty key, the keys
    // become ".HasPrefix", "0", "1" and so on.
    Ini.EraseSection(OwnSection);
    INI_WriteStringsInline(Ini, QString(), OwnSection, Strings, CanHaveLinebreaks);
}

void INI_ReadStrings(TCustomIniFile &Ini, const QString &OwnSection, TStringList &Strings, bool CanHaveLinebreaks)
{
    INI_ReadStringsInline(Ini, QString(), OwnSection, Strings, CanHaveLinebreaks);
}

// ---------------------------------------------------------------- list signature

namespace {
// The identifier field is ten UTF-16 units, or 20 bytes. Longer IDs are cut off and shorter ones
// are padded with zero units.
constexpr int kSigUnits = 10;
// Tags written before the version so the reader knows how many bytes follow.
constexpr char vaInt8 = 2, vaInt16 = 3, vaInt32 = 4;
}  // namespace

void WriteSig(QIODevice &Stream, const QString &UniqueID, int Version)
{
    QByteArray out(kSigUnits * 2, '\0');
    for (int i = 0; i < kSigUnits && i < UniqueID.size(); ++i)
        qToLittleEndian<quint16>(UniqueID[i].unicode(), out.data() + 2 * i);
    // The smallest width that holds the value is used. Version 5 takes a tag and one byte, 300
    // takes two bytes and 70000 takes four, all little-endian.
    if (Version >= -128 && Version <= 127) {
        out.append(vaInt8);
        out.append(char(qint8(Version)));
    } else if (Version >= -32768 && Version <= 32767) {
        out.append(vaInt16);
        char b[2];
        qToLittleEndian<qint16>(qint16(Version), b);
        out.append(b, 2);
    } else {
        out.append(vaInt32);
        char b[4];
        qToLittleEndian<qint32>(Version, b);
        out.append(b, 4);
    }
    // The whole signature is written in one call, and a short write raises EInOutError with the
    // device's error text.
    if (Stream.write(out) != out.size())
        throw EInOutError(QStringLiteral("Fehler beim Schreiben in den Stream. %1").arg(Stream.errorString()));
}

bool ReadSig(QIODevice &Stream, const QString &UniqueID, int &Version)
{
    // The identifier bytes are consumed even when they do not match; the stream position is not
    // restored on a false result.
    const QByteArray sig = Stream.read(kSigUnits * 2);
    if (sig.size() != kSigUnits * 2)
        return false;
    for (int i = 0; i < kSigUnits - 1; ++i) {
        // Units past the end of UniqueID must be zero, matching the padding written by WriteSig.
        const char16_t want = i < UniqueID.size() ? UniqueID[i].unicode() : 0;
        if (qFromLittleEndian<quint16>(sig.constData() + 2 * i) != want)
            return false;
    }
    char type = 0;
    if (!Stream.getChar(&type))
        return false;
    // An unknown tag makes the read fail before any version bytes are consumed.
    const int width = type == vaInt8 ? 1 : type == vaInt16 ? 2 : type == vaInt32 ? 4 : 0;
    if (width == 0)
        return false;
    const QByteArray v = Stream.read(width);
    if (v.size() != width)
        return false;
    // Each width is read as a signed value, so negative versions come back intact.
    if (width == 1)
        Version = qint8(v[0]);
    else if (width == 2)
        Version = qFromLittleEndian<qint16>(v.constData());
    else
        Version = qFromLittleEndian<qint32>(v.constData());
    return true;
}
