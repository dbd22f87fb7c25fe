// The column kinds a listing can show, with their default properties.
#pragma once

#include "foundation/TavTypes.h"
#include "platform/rtl/Classes.h"

#include <QString>
#include <vector>

// Stored in settings and written into exports by name: never rename a value.
enum TFileSelType {
    fstNone,
    fstFileNameNoExtReal,
    fstFileNameExtReal,
    fstDirReal,
    fstDirAndFileNameReal,
    fstDirRealDepth,
    fstFileNameNoExtDisplay,
    fstFileNameExtDisplay,
    fstDirDisplay,
    fstDirAndFileNameDisplay,
    fstFileNameShort,
    fstFileSizeBytes,
    fstFileSizeBiggestUnit,
    fstFileExtDesc,
    fstFileExt,
    fstFileCreateTime,
    fstFileCreateDate,
    fstFileModifyTime,
    fstFileModifyDate,
    fstFileAccessTime,
    fstFileAccessDate,
    fstFileAttrib,
    fstFileType,
    fstFileIcon,
    fstImagePreview,
    fstImageWidth,
    fstImageHeight,
    fstEXIFPhotoDate,
    fstEXIFCamera,
    fstEXIFWidth,
    fstEXIFHeight,
    fstEXIFExposureTime,
    fstEXIFFocalLength,
    fstEXIFFNumber,
    fstEXIFISO,
    fstEXIFFlash,
    fstEXIFLensID,
    fstFilmWidth,
    fstFilmHeight,
    fstFilmAspectRatio,
    fstFilmFrames,
    fstFilmFPS,
    fstFilmBitRate,
    fstMMArtist,
    fstMmTitle,
    fstMmAlbum,
    fstMmComment,
    fstMmSampleRate,
    fstMmChannels,
    fstMmDuration,
    fstMmYear,
    fstMmGenre,
    fstMmTrack,
    fstMmCodec,
    fstAudioBitRate,
    fstVerCompanyName,
    fstVerFileDescription,
    fstVerFileVersion,
    fstVerInternalName,
    fstVerCopyright,
    fstVerTrademarks,
    fstVerOriginalFileName,
    fstVerProductName,
    fstVerProductVersion,
    fstVerComments,
    fstVerFileFunction,
    fstHTMLTitle,
    fstURL,
    fstLinkDesc,
    fstCounter,
    fstCounterZeros,
    fstChecksumMD5,
    fstChecksumSHA1,
    fstChecksumCRC32,
    fstOfficeTitle,
    fstOfficeSubject,
    fstOfficeAuthor,
    fstOfficeKeywords,
    fstOfficeComments,
    fstOfficeCategory,
    fstOfficeTemplate,
    fstOfficeLastSavedBy,
    fstOfficeRevisionNumber,
    fstOfficeEditingTimeSec,
    fstOfficeLastPrinted,
    fstOfficePageCount,
    fstOfficeWordCount,
    fstOfficeCharCount,
    fstOfficeCreatingApplication,
    fstOfficePageSizes,
    fstOfficeCreateTime,
    fstOfficeCreateDate,
    fstOfficeModifyTime,
    fstOfficeModifyDate,
    fstFileInfoTitle,
    fstFileInfoSubject,
    fstFileInfoCategory,
    fstFileInfoKeyWords,
    fstFileInfoComments,
    fstFileInfoSource,
    fstFileInfoAuthor,
    fstFileInfoRevNumber
};

constexpr int FileSelTypeCount = fstFileInfoRevNumber + 1;

// The value's name, e.g. "fstFileSizeBytes"; empty for a value out of range.
QString FileSelTypeToStr(TFileSelType Kind);
// The value of that name, or Default when there is none.
TFileSelType StrToFileSelType(const QString &Name, TFileSelType Default);
TContentType FileSelToContentType(TFileSelType Kind);
// "Dateien", "Bilder", ...; empty for fstNone.
QString FileSelTypeToCategory(TFileSelType Kind);
// The text of the column lists: caption, slow mark and sort mark.
QString FileSelTypeToCaption(TFileSelType Kind, TFileSelType SortField, bool SortAsc);

// The kinds in the order the column page offers them.
const std::vector<TFileSelType> &AddFieldsOrder();
// Whether the column page offers Kind under Filter (empty: every kind): the
// filter must occur, without regard to case, in the list text or the category.
bool FileSelTypeMatchesFilter(TFileSelType Kind, const QString &Filter, TFileSelType SortField, bool SortAsc);

// The default properties of one column kind.
class TFileInfoCol : public TObject {
public:
    void FillProperties(TFileSelType Kind);

    int WidthInMM = 0;
    int WidthInChars = 0;
    QString Caption;
    TAlignment Alignment = taLeftJustify;
    TContentType ContentType = ctUnknown;
    QString OutputCaption;
    bool Slow = false;
};
