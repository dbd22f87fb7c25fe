// One text property of a file's property sets (compound files only: plain
// files carry no property sets here).
#pragma once

#include "ReaderInput.h"

#include <QString>
#include <QUuid>
#include <cstdint>

// The VT_LPSTR or VT_LPWSTR value of property PropID in the set Fmtid; empty
// on any failure.
QString GetFileSummaryInfo(const TReaderInput &Input, const QUuid &Fmtid, uint32_t PropID);
QString GetFileSummaryInfo(const QString &FileName, const QUuid &Fmtid, uint32_t PropID);
