// What the EXIF reader knows about tags: the tag entry, the main and GPS tag
// tables, the turning of raw directory values into display texts, and the
// lookups by tag number and name.
//
// Texts are byte strings (QByteArray) as the EXIF data holds them; the listing
// shows them as Windows-1252. Numbers use the program's decimal separator.
#pragma once

#include "platform/rtl/DateUtils.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

// Turns a formatted value into its display form; may raise EConvertError.
using TTagCallBack = QByteArray (*)(const QByteArray &);

struct TTagEntry {
    int32_t TID = 0;       // 0 = from the tables, 1 = maker-note tag
    uint16_t TType = 0;    // format code of the found value
    uint16_t ICode = 0;
    uint16_t Tag = 0;      // 0 = unknown
    QByteArray Name;
    QByteArray Desc;
    QByteArray Code;       // decode list "1:Text,2:Text"
    QByteArray Data;       // formatted value
    QByteArray Raw;
    int32_t PRaw = 0;      // 1-based position of Raw in the EXIF data
    QByteArray FormatS;
    int32_t Size = 0;
    TTagCallBack CallBack = nullptr;
};

using TTagTable = std::vector<TTagEntry>;

// Bytes of one value of a format code; 0 for codes above 13.
int BytesPerFormat(int Format);

// Fills the empty descriptions of both tables once per process: from the
// name with blanks before inner capitals (Parse) or as the name itself.
// Thread-safe; the first caller's choice holds. The table accessors call it
// with Parse when nobody has yet.
void LoadTagDescs(bool Parse);
QByteArray InsertSpaces(const QByteArray &Name);

// 250 tags and the final "Unknown" entry (tag 0).
const TTagTable &TagTable();
// 31 GPS tags, 0000 to 001E.
const TTagTable &GPSTable();

// Copy of the table entry: TagType 1 or 4 the main table, 2 the GPS table;
// the "Unknown" entry when not found.
TTagEntry FetchTagByID(int Tag, int TagType);
// Index of the first main-table entry of that name (any case), else -1.
int LookupTagDefn(const QByteArray &Name);
int LookupMTagID(int Tag, const TTagTable &Table);
QByteArray LookupCode(int Tag, const TTagTable &Table);

// The text after "Value:" in the decode list, else empty.
QByteArray DecodeField(const QByteArray &Code, const QByteArray &Value);

// The bytes as one unsigned number in the byte order, low 32 bits as signed.
int32_t CvtInt(const char *Bytes, int Count, bool MotorolaOrder);
inline int32_t CvtInt(const QByteArray &Bytes, bool MotorolaOrder)
{
    return CvtInt(Bytes.constData(), int(Bytes.size()), MotorolaOrder);
}
// The numeric value of raw bytes in a format; 0 when there is none.
double GetNumber(const QByteArray &Raw, int Format, bool MotorolaOrder);
// Up to 128 values joined with ", ", decoded through Code, then put through
// FormatS.
QByteArray FormatNumber(const QByteArray &Raw, int Format, const QByteArray &Code, const QByteArray &FormatS,
                        bool MotorolaOrder);
// "a/b" or "w a/b" as a number; 0 when it does not read.
double CvtIrrational(const QByteArray &S);
// Without the bytes up to the blank at either end.
QByteArray TrimBytes(const QByteArray &S);
// First 50 characters, control characters as ".".
QByteArray MakePrintable(const QByteArray &S);
// The display text of a directory value with its table entry. May raise
// (a callback on a value it cannot read).
QByteArray FormatTagValue(const QByteArray &Raw, int Format, const TTagEntry &Entry, bool MotorolaOrder);

// Number formats "%[width].[decimals]f" and "%d" with the text around them;
// without either the format stands as it is.
QByteArray FormatExifNumber(const QByteArray &Format, double Value);
// Format with "%s" replaced by Text.
QByteArray FormatExifText(const QByteArray &Format, const QByteArray &Text);

// Time stamp "YYYY:MM:DD HH:NN:SS" by position, whatever the separators;
// false when it does not make a valid date and time.
bool TryExifDateToDateTime(const QByteArray &S, TDateTime &Value);
// The same, 0 when it does not read.
TDateTime ExifDateToDateTime(const QByteArray &S);

// Conversion callbacks of the tables.
QByteArray FlashCallBack(const QByteArray &S);
QByteArray SSpeedCallBack(const QByteArray &S);
QByteArray xpTranslate(const QByteArray &S);
QByteArray GenCompConfig(const QByteArray &S);
QByteArray ExtractComment(const QByteArray &S);
QByteArray GpsPosn(const QByteArray &S);
QByteArray CvtTime(const QByteArray &S);
QByteArray GpsAltitude(const QByteArray &S);
