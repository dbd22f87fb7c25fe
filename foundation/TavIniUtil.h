// Value forms kept as ordinary keys of a settings store: fonts, colours,
// blank-preserving texts, dates, floats, three-state values,
// text lists; and the signature of stored lists.
#pragma once

#include "TavUtilConvert.h"
#include "TavUtilText.h"
#include "platform/rtl/IniFiles.h"

#include <QFlags>
#include <QFont>
#include <QList>
#include <QString>

class QIODevice;

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

constexpr TFontStyles AllFontStyles = TFontStyles(fsBold | fsItalic | fsUnderline | fsStrikeOut);

TFontStyles FontStylesOf(const QFont &font);
void SetFontStyles(QFont &font, TFontStyles styles);

// ---------------------------------------------------------------- fonts

// Keys FontKeyName + ".Name", ".Size" (points), ".Style" ("B, I") and ".Color" (decimal).
void INI_WriteFont(TCustomIniFile &Ini, const QString &Section, const QString &FontKeyName, const QFont &Font,
                   TColor Color);
// A colour "x" + RRGGBB is read too. An empty DefFontName means "MS Sans Serif".
void INI_ReadFont(TCustomIniFile &Ini, const QString &Section, const QString &FontKeyName, QFont &Font,
                  TColor &Color, const QString &DefFontName, int DefFontSize, TFontStyles DefStyles,
                  TColor DefColor, TFontStyles AllowFontStyles);
// Bold and italic only, colour as an integer with black as default.
void REG_ReadFont(TCustomIniFile &Reg, const QString &Section, const QString &FontKeyName, QFont &Font,
                  TColor &Color, const QString &DefFontName, int DefFontSize);

// ---------------------------------------------------------------- colours

void INI_WriteColor(TCustomIniFile &Ini, const QString &Section, const QString &Key, TColor Value);
TColor INI_ReadColor(TCustomIniFile &Ini, const QString &Section, const QString &Key, TColor Default);

QString ColorToShortHexBGR(TColor Color);
TColor ShortHexBGRToColor(const QString &sColor, TColor DefColor);
TColor ShortHexBGRToColorEx(const QString &sColor);  // raises EConvertError
QString ColorToShortHexRGB(TColor Color);
TColor ShortHexRGBToColor(const QString &sColor, TColor DefColor);

QString FontStyleToID(TFontStyles FontStyles);
TFontStyles FontIDToStyle(const QString &FontID, TFontStyles AllowFontStyles);
// "Fett, Kursiv, Unterstrichen, Durchgestrichen"; "Normal" (or empty) for none.
QString FontStyleToStr(TFontStyles FontStyles, TFontStyles AllowFontStyles, bool NormalIsEmpty);

// ---------------------------------------------------------------- texts, dates, numbers

// Base64 of the text's ANSI bytes, on one line, so blanks at the ends survive.
void INI_WriteStringSpaces(TCustomIniFile &Ini, const QString &Section, const QString &Key, const QString &Value);
QString INI_ReadStringSpaces(TCustomIniFile &Ini, const QString &Section, const QString &Key,
                             const QString &Default);

void INI_WriteDate(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Value);
void INI_WriteTime(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Value);
void INI_WriteDateTime(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Value);
TDateTime INI_ReadDate(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Default);
TDateTime INI_ReadTime(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Default);
TDateTime INI_ReadDateTime(TCustomIniFile &Ini, const QString &Section, const QString &Key, TDateTime Default);

// "," as decimal separator, Precision decimals, no grouping.
void INI_WriteFloat(TCustomIniFile &Ini, const QString &Section, const QString &Key, double Value, int Precision);
// Every "." is dropped first.
double INI_ReadFloat(TCustomIniFile &Ini, const QString &Section, const QString &Key, double Default);

// ---------------------------------------------------------------- three-state values

void INI_WriteBool3(TCustomIniFile &Ini, const QString &Section, const QString &Key, TBoolean3 Value);
TBoolean3 INI_ReadBool3(TCustomIniFile &Ini, const QString &Section, const QString &Key, TBoolean3 Default);

// ---------------------------------------------------------------- lists of texts

// Key + ".HasPrefix" = "1", then Key + "0", "1", ... each with a '"' in front.
void INI_WriteStringsInline(TCustomIniFile &Ini, const QString &Key, const QString &Section,
                            const TStringList &Strings, bool CanHaveLinebreaks);
void INI_ReadStringsInline(TCustomIniFile &Ini, const QString &Key, const QString &Section, TStringList &Strings,
                           bool CanHaveLinebreaks);
// The whole section: erased, then written with an empty key prefix.
void INI_WriteStrings(TCustomIniFile &Ini, const QString &OwnSection, const TStringList &Strings,
                      bool CanHaveLinebreaks);
void INI_ReadStrings(TCustomIniFile &Ini, const QString &OwnSection, TStringList &Strings, bool CanHaveLinebreaks);

// ---------------------------------------------------------------- list signature

// Ten UTF-16LE code units of UniqueID, then Version as a filer integer.
void WriteSig(QIODevice &Stream, const QString &UniqueID, int Version);
// Reads the signature; when its first nine code units match, reads the version.
// Answers whether Version was read; it stays unchanged otherwise.
bool ReadSig(QIODevice &Stream, const QString &UniqueID, int &Version);
