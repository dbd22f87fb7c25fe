// Small enumerations shared by the lists, the listing table and the sorts.
#pragma once

#include "platform/rtl/Classes.h"

#include <QString>
#include <cstdint>
#include <functional>

// How a column compares, aligns and is typed on export.
enum TContentType {
    ctUnknown,
    ctString,
    ctInteger,
    ctDate,
    ctTime,
    ctFloat,
    ctCurrency,
    ctTimeStamp,
    ctDateTime,
    ctBool,
    ctImageFileName,
    ctBlank,
    ctDateInterval
};

// Where empty (or unconvertible) values sort.
enum TNullOrder { noAuto, noFirst, noLast };

// The type attribute of a field in the XML export, double quotes included
// ("date", "r8" SubType="money", ...).
QString ContentTypeToXML(TContentType ContentType);

// Progress of a long operation: its maximum first, then the current position.
using TProgressStartEvent = std::function<void(TObject *Sender, int64_t ProgressMax)>;
using TProgressEvent = std::function<void(TObject *Sender, int64_t Progress)>;
