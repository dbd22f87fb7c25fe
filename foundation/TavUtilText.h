// Free text routines: prefix/suffix tests, searches, padding, replacing,
// splitting, string-list helpers and escaping for CSV, HTML and RTF.
//
// Positions are 1-based, 0 means "not found". "NC" (no case) comparisons use
// the runtime's one-unit case mapping, so positions never shift.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <cstdint>

// ---------------------------------------------------------------- prefix and suffix

bool BeginsWith(const QString &s, const QString &SubStr);
bool EndsWith(const QString &s, const QString &SubStr);
bool EndsWith(const QString &s, QChar EndChar);
// True when Dir is SubDir or lies below it. Paths compare exactly (as the
// file system does) with "/" as the separator.
bool BeginsWithDir(const QString &Dir, const QString &SubDir);
QString MustEndsWith(QChar Chr, const QString &s);
QString MustEndsWith(const QString &EndsWithStr, const QString &s);
QString MustBeginsWith(QChar Chr, const QString &s);
bool DeleteIfEqual(QString &s, int Index, const QString &ToDelete);
void DeleteEndsWith(QString &s, const QString &ToDelete);
QString DeleteEndsWithF(const QString &s, const QString &ToDelete);
bool DeleteBeginsWith(QString &s, const QString &ToDelete);
QString DeleteBeginsWithF(const QString &s, const QString &ToDelete);
// Removes the last character when it equals Last exactly.
void DelLast(QChar Last, QString &s);

// ---------------------------------------------------------------- searching

int PosNC(const QString &Substr, const QString &s);
bool ContainsNC(const QString &s, const QString &SubStr);
int PosLLs(const QString &ToFind, const QString &SearchIn, int FromPos);
int IScan(QChar CH, const QString &s, int fromPos);
int PosLR(QChar SubChr, const QString &s, int FromPos);
int PosLR(QChar SubChr, const QString &s);
int PosLRNr(QChar SubChr, const QString &s, int Occurance);
int PosRR(QChar SubChr, const QString &s);
int PosChars(const QString &CharsToFind, const QString &SearchIn);
int PosChrNr(int StartAt, int n, QChar SubChr, const QString &s);
int PosChrNr(int n, QChar SubChr, const QString &s);
bool PosEqual(const QString &s, int Position, QChar SubChr);
QChar StrToChar(const QString &s, QChar Default);

// ---------------------------------------------------------------- building and padding

QString ConcatSeparator(const QString &Separator, const QString &S1, const QString &S2);
QString ConcatSeparator(const QString &Separator, const QString &S1, const QString &S2, const QString &S3);
// Joins S1 and S2, dropping the beginning S2 shares with S1 (camera make and model).
QString ConcatUniqueBegin(const QString &Separator, const QString &S1, const QString &S2, int MinSameChars);
QString StrDef(const QString &s, const QString &Default);
QString RepeatStr(const QString &s, int Count);
QString StrSpace(const QString &s, int Width, QChar SpaceChar, bool LeftJustify);
void StrDefLenL(QString &s, int DefLen, QChar FillChar);
void StrDefLenR(QString &s, int DefLen, QChar FillChar);
void StrDefLenC(QString &s, int DefLen, QChar FillChar);
void StrDefLen(QString &s, int DefLen, QChar FillChar, TAlignment Alignment);
QString StrDefLenFunc(const QString &s, int DefLen, QChar FillChar, TAlignment Alignment);
QString DoubleChar(const QString &s, QChar CharToRepeat);
QString RandomStr(int aLength, const QString &Chars);
QString RandomStr(int aLength);

// ---------------------------------------------------------------- replacing, splitting, cleaning

enum TMyReplaceFlag { rtIgnoreCase = 0x1 };
Q_DECLARE_FLAGS(TMyReplaceType, TMyReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMyReplaceType)

// Replaces up to Number (all when <= 0) non-overlapping occurrences of
// OldPattern at or after StartPos, left to right.
QString MyReplace(const QString &Source, const QString &OldPattern, const QString &NewPattern,
                  int Number = 0, TMyReplaceType Way = TMyReplaceType(), int StartPos = 1);
// Replaces every occurrence of any old pattern in one pass; at a position the
// first matching pattern in array order wins.
QString ReplaceMulti(const QString &Source, const QStringList &OldPatterns, const QStringList &NewPatterns,
                     bool CaseSensitive);
// A single ToFind becomes ReplaceWith, a doubled ToFind becomes one ToFind.
QString ReplaceEscapeDouble(const QString &s, QChar ToFind, const QString &ReplaceWith);
bool SplitKeyValue(const QString &s, QString &Key, QString &Value, const QString &Separator);
QString DelMultiBlank(const QString &s);
QString DelBlanks(const QString &s);
QString ToOneLine(const QString &s, const QString &Separator, bool TrimLines, bool DeleteBlankLines);

// ---------------------------------------------------------------- escaping for output formats

// One CSV field followed by SepField.
QString StrToCSV(const QString &s, const QString &SepField, const QString &SepText, bool CanHaveLineBreaks);
// The same field appended to Dest (long exports build lines without temporaries).
void AppendCSV(QString &Dest, const QString &s, const QString &SepField, const QString &SepText,
               bool CanHaveLineBreaks);
QString ToHTMLMin(const QString &s, bool ConvertTags, bool ConvertLineBreaks, bool EscapeFrom128);
QString ToHTMLMin(const QString &s, bool ConvertLineBreaks);
QString LeadingSpacesToHTML(const QString &s);
// Decodes numeric character references (&#65; &#x41;); named ones stay.
QString HtmlEntityToChar(const QString &s);
QString ToRTF(const QString &s);
// A colour-table entry "\redR\greenG\blueB;". System colours are not resolved.
QString ToRTF(TColor Color);
// The title of an HTML file; empty when the file does not exist or has none.
// Raises EInOutError when the file cannot be read.
QString ExtractHTMLTitle(const QString &FileName);

// ---------------------------------------------------------------- string lists

void SL_LoadStr(TStrings *SubStrings, const QString &s, QChar Separator);
void SL_LoadStrUnique(TStrings *SubStrings, const QString &s, QChar Separator);
QString SL_Implode(const TStrings *Strings, const QString &Separator);
int SL_AddUnique(TStrings *Strings, const QString &s);
bool SL_Delete(TStrings *Strings, const TStrings *ToDelete);
int SL_IndexOfBeginsWith(const QString &s, const TStrings *Strings);
int ArrayIndexOf(const QStringList &a, const QString &Value);
void MakeUnique(TStrings *Strings, bool IgnoreBlankLines, const QString &Separator);
QString CRLFTextToCommaText(const QString &CRLFText);
QString CommaTextToCRLFText(const QString &CommaText);
