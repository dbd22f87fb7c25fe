// Document properties of office and PDF files: OLE summary information of
// compound documents, the docProps parts of Office Open XML packages, the
// meta.xml part of OpenDocument packages and the PDF document information.
// The readers never raise: every failure ends in false.
#pragma once

#include "ReaderInput.h"
#include "platform/rtl/DateUtils.h"

#include <QString>
#include <cstdint>

struct TOfficeDocInfo {
    QString Title;
    QString Subject;
    QString Author;
    QString Keywords;
    QString Comments;
    QString Category;
    QString Template;
    QString LastSavedBy;
    QString RevisionNumber;
    int32_t EditingTimeSec = 0;
    TDateTime LastPrinted = 0;   // 0 = not known
    TDateTime Created = 0;
    TDateTime LastSaved = 0;
    int32_t PageCount = 0;
    int32_t WordCount = 0;
    int32_t CharCount = 0;
    QString CreatingApplication;
    QString PageSizes;           // PDF: distinct sizes in mm ("210 x 297"), joined by ", "
    QString UserDefined1, UserDefined2, UserDefined3, UserDefined4;
};

void ClearOfficeDocInfo(TOfficeDocInfo &Info);

bool IsMSOfficeDocInfoFile(const QString &FileName);
bool IsOpenOfficeDocInfoFile(const QString &FileName);
// Files that may carry a version resource.
bool IsFileVersionInfoFile(const QString &FileName);

// Chooses the reader by the file's extension.
bool GetDocInfo(const QString &FileName, TOfficeDocInfo &Info);
bool GetMSOfficeDocInfo(const QString &FileName, TOfficeDocInfo &Info);
bool GetOpenOfficeDocInfo(const QString &FileName, TOfficeDocInfo &Info);
bool GetPDFDocInfo(const QString &FileName, TOfficeDocInfo &Info);

// The readers over opened files or bytes.
bool GetOOXMLDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info);
bool GetOLEDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info);
bool GetODFDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info);
bool GetPDFDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info);

// "2018-04-04T10:20:30Z": empty text gives 0; a time with "Z" or an offset
// becomes local time; Default when the text is no date.
TDateTime MSOTimeStampToDateTime(const QString &Text, TDateTime Default = 0);
TDateTime OOTimeStampToDateTime(const QString &Text, TDateTime Default = 0);
// An ISO 8601 duration ("PT1H30M") in seconds; parts that are no integer count 0.
int32_t OOTimeToSeconds(const QString &Text);
// "D:YYYYMMDDHHmmSS", missing parts defaulted; false without "D:".
bool PdfTimeStampToDateTime(const QString &Text, TDateTime &DateTime);

// Clamped into the range of a 32-bit signed integer.
int32_t ClampInt32(int64_t v);
