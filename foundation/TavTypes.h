// Small enumerations shared by the lists, the listing table and the sorts.
#pragma once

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
