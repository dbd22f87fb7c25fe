// Property sets (the summary information of office documents) and the OLE
// compound files that hold them. Every offset, count and size is checked
// against the data; bad data ends in "no value".
#pragma once

#include "ReaderInput.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <map>

enum : uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
};

struct TPropValue {
    uint16_t Type = VT_EMPTY;
    int64_t Int = 0;         // VT_I2, VT_I4
    uint64_t FileTime = 0;   // VT_FILETIME
    QString Text;            // VT_LPSTR (in the set's code page), VT_LPWSTR
};

using TPropertySet = std::map<uint32_t, TPropValue>;

extern const QUuid FMTID_SummaryInformation;
extern const QUuid FMTID_DocSummaryInformation;
extern const QUuid FMTID_MediaFileSummaryInformation;

// Reads the section Fmtid of a property-set stream. Values of other types are
// kept with their type only. False when the stream is malformed or has no
// such section.
bool ParsePropertySetStream(const QByteArray &Stream, const QUuid &Fmtid, TPropertySet &Out);

// Name of the stream that holds the property set Fmtid in a compound file
// ("\005SummaryInformation", ...).
QString PropertySetStreamName(const QUuid &Fmtid);

// True when Input is an OLE compound file.
bool IsCompoundFile(const TReaderInput &Input);

// The property set Fmtid of the compound file Input. False when Input is no
// compound file or holds no readable set of that kind.
bool ReadCompoundPropertySet(const TReaderInput &Input, const QUuid &Fmtid, TPropertySet &Out);
