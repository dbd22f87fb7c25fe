// The state of the four wizard pages that a listing needs, as plain values.
// The main window fills it from its pages, the settings documents store it,
// and a listing run keeps an unchanging copy for the whole export dialog.
#pragma once

#include "FileSelType.h"
#include "JobModel.h"
#include "foundation/TavUtilConvert.h"
#include "platform/rtl/DateUtils.h"

#include <QString>
#include <vector>

// The layout page's three layouts; stored as 0, 1, 2.
enum TListStyle { lsList, lsFullPathSubDir, lsTree };

// What the folder counts and sizes take in; stored as 0, 1, 2.
enum TDirFileSizeCount { dcNoSubDirs, dcSubDirsToLevel, dcSubDirsAll };

// Units of "Innerhalb der letzten"; stored as the list index.
enum TFileDatePeriodType { fpMinutes, fpHours, fpDays, fpWeeks, fpMonths, fpYears };

// One member per stored listing key, named like the key, each with the value
// a missing key loads as.
struct TListingPageState {
    QString UserFileMask = QStringLiteral("*.*");
    QString UserFileMaskExclude;
    QString FileMask = QStringLiteral("*.*");
    QString FileMaskExclude;
    TFileSelType SortField = fstDirAndFileNameReal;
    bool SortAsc = true;
    // Index of the date kind: 0 none, 1 created, 2 modified, 3 last access.
    int DateType = 0;
    // true "Innerhalb der letzten", false "Zeitraum".
    bool FileDatePeriod = true;
    int FileDatePeriodValue = 0;
    // A TFileDatePeriodType; -1 when no unit is chosen (counts as minutes).
    int FileDatePeriodType = fpMinutes;
    bool FileDateMinUse = false;
    bool FileDateMaxUse = false;
    // Dates carry no time, times no date.
    TDateTime FileDateMin = Date();
    TDateTime FileDateMax = Date();
    TDateTime FileTimeMin = Time();
    TDateTime FileTimeMax = Time();
    bool FileSizeMin = false;
    bool FileSizeMax = false;
    // As typed; read as a 64-bit number, 0 when it is none.
    QString FileSizeMinValue;
    QString FileSizeMaxValue;
    TBoolean3 ShowAttrArchiv = blUnknown;
    TBoolean3 ShowAttrHidden = blUnknown;
    TBoolean3 ShowAttrReadOnly = blUnknown;
    TBoolean3 ShowAttrSystem = blUnknown;
    TBoolean3 ShowAttrCompressed = blUnknown;
    TBoolean3 ShowAttrEncrypted = blUnknown;
    TBoolean3 ShowAttrTemporary = blUnknown;
    TBoolean3 ShowAttrOffline = blUnknown;
    TBoolean3 ShowAttrReparsePoint = blUnknown;
    TBoolean3 ShowAttrSparseFile = blUnknown;
    bool ShowDirFileCount = true;
    bool ShowDirSize = true;
    bool ShowDirSizeNice = true;
    // The check box's own state; the tree layout shows empty folders whatever it says.
    bool ShowEmptyDirs = true;
    bool HeaderFooterCSVwithCols = false;
    bool ShowVolumeName = true;
    TDirFileSizeCount DirFileSizeCountSubDirs = dcNoSubDirs;
    TListStyle ListStyle = lsList;
    QString TreeDirSymbol = QStringLiteral(" ┣");
    QString TreeDirLastSymbol = QStringLiteral(" ┗");
    QString TreeLevelSymbol = QStringLiteral(" ┃");
    bool GroupHeader = true;
    bool FooterFileCount = true;
    bool FooterFileSize = true;
    // The used columns in order; a stored empty list loads as these four.
    std::vector<TFileSelType> Fields{fstFileNameExtReal, fstFileSizeBytes, fstFileModifyDate, fstFileModifyTime};
};

// Everything a listing run reads: the pages, the folder list and the program
// settings the column values use.
struct TListingOptions : TListingPageState {
    // The folder page's list in its order, ignored folders included.
    std::vector<TDirFolder> Folders;
    // Trailing folders shown by fstDirRealDepth.
    int DirRealDepth = 1;
    // The extensions of the readable picture formats, as the open dialog's filter.
    QString PictureExts;
};
