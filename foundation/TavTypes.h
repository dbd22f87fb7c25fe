// Types shared by the listing, the export and the sorting routines.
#pragma once

// How a column compares, aligns and is typed on export. The order is stored
// nowhere by number, but keep it: other code walks the range.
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

// Where empty values sort.
enum TNullOrder { noAuto, noFirst, noLast };
