// Camera data of picture files: JPEG segments and TIFF/NEF directories are
// read here; the raw formats of many cameras are handed to the exiftool
// program. Runs on the scan thread; every failure ends in "no value".
#pragma once

#include "ExifTags.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QIODevice;
class TimgData;
class TImageInfo;

// A read outside the data.
CATALOX_EXCEPTION(EExifRange, Exception)

// Byte order and positional reads over a data buffer. Positions are 1-based;
// a read outside the buffer raises EExifRange.
class tEndInd {
public:
    virtual ~tEndInd() = default;

    bool MotorolaOrder = false;

    uint16_t Get16u(int64_t Pos) const;
    int32_t Get32s(int64_t Pos) const;
    uint32_t Get32u(int64_t Pos) const;
    // One byte of the stream, -1 at its end.
    static int getbyte(QIODevice &Stream);

    const QByteArray &GetDataBuff() const { return llData; }
    void SetDataBuff(const QByteArray &Data) { llData = Data; }

protected:
    QByteArray llData;
};

// Recognises the maker of a maker note and decodes it by calling back
// ProcessHWSpecific and AddMSTag on the directory object. None is installed
// by default: the program recognises no maker.
class TMakerNoteDecoder {
public:
    virtual ~TMakerNoteDecoder() = default;
    // Info.MakerNote holds the note, Info.MakerOffset its position. True when
    // the maker was recognised; msName may then be set.
    virtual bool Decode(TImageInfo &Info, bool TiffFmt) = 0;
};
using TMakerNoteDecoderFactory = std::function<std::unique_ptr<TMakerNoteDecoder>()>;

// The parsed EXIF directory tree of one file with its found tags.
class TImageInfo : public tEndInd {
public:
    TImageInfo(TimgData *AParent, int BuildCode);

    virtual int LookupTag(const QByteArray &Name) const;
    virtual QByteArray LookupTagVal(const QByteArray &Name) const;

    std::vector<TTagEntry> FITagArray;
    TimgData *parent = nullptr;
    QByteArray exifVersion;
    QByteArray CameraMake;   // at most 32 characters
    QByteArray CameraModel;  // at most 40
    QByteArray DateTime;     // at most 20
    int32_t Height = 0, Width = 0;
    int32_t HPosn = 0, WPosn = 0;
    int32_t FlashUsed = 0;
    int32_t BuildList = 255;  // 2 = texts only, 4 = tag list only, 255 = both
    QByteArray MakerNote;
    bool TiffFmt = false;
    QByteArray Comments;
    int32_t CommentPosn = 0, CommentSize = 0;
    int32_t dt_oset = 0, dt_orig_oset = 0, dt_digi_oset = 0;
    QByteArray ThumbTrace;
    int64_t ThumbStart = 0, ThumbLength = 0;
    int32_t ThumbType = 0;
    std::vector<TTagEntry> FIThumbArray;
    int32_t TraceLevel = 0;
    QByteArray TraceStr, msTraceStr;
    bool msAvailable = false;
    QByteArray msName;
    int64_t MakerOffset = 0;
    int32_t iterator = 0, iterThumb = 0;
    // Creates the maker-note decoder when a note is met; empty: none.
    TMakerNoteDecoderFactory MakerNoteDecoder;

    int FITagCount() const { return int(FITagArray.size()); }
    int FIThumbCount() const { return int(FIThumbArray.size()); }

    // Walks one directory: TagType 1 main tags, 2 GPS tags, 4 thumbnail tags.
    void ProcessExifDir(int64_t DirStart, int64_t OffsetBase, const QByteArray &Prefix, int TagType,
                        int64_t ExifLength);
    // Call-backs of the maker-note decoder.
    void ProcessHWSpecific(const QByteArray &MakerBuff, const TTagTable &TagTable, int64_t DirStart,
                           int64_t MakerOffset, int64_t SpOffset);
    void AddMSTag(const QByteArray &Name, const QByteArray &Value, uint16_t Format);
    // Adds an estimated 35 mm equivalent focal length when the data has none.
    void Calc35Equiv();

    int LookupTagInt(const QByteArray &Name) const;  // raises EConvertError on a non-number
    int LookupTagByDesc(const QByteArray &Desc) const;
    QByteArray GetTagByDesc(const QByteArray &Desc) const;
    TTagEntry GetTagByName(const QByteArray &Name) const;
    double GetRawFloat(const QByteArray &Name) const;
    int64_t GetRawInt(const QByteArray &Name) const;
    int AddTagToArray(const TTagEntry &Entry);
    int AddTagToThumbArray(const TTagEntry &Entry);
    bool IterateFoundTags(int TID, TTagEntry &Entry);
    void ResetIterator() { iterator = 0; }
    bool IterateFoundThumbTags(int TID, TTagEntry &Entry);
    void ResetThumbIterator() { iterThumb = 0; }

    // Less used operations on the read data.
    void Assign(const TImageInfo &Source);
    TDateTime ExtrDateTime(int64_t Pos) const;
    void SetDateTimeStr(int64_t Pos, TDateTime Time);
    TDateTime GetImgDateTime() const;
    void AdjDateTime(int Days, int Hours, int Mins, int Secs);
    void OverwriteDateTime(TDateTime Time);
    bool HasThumbnail() const { return ThumbStart > 21 && ThumbLength > 256; }
    QByteArray GetExifCustomValue(const QByteArray &Desc, const QByteArray &Default);
    void WriteInt16(QByteArray &Buffer, int Value, int64_t Pos) const;
    void WriteInt32(QByteArray &Buffer, int64_t Value, int64_t Pos) const;

private:
    void walkDir(int64_t DirStart, int64_t OffsetBase, int TagType, int64_t ExifLength, int Depth);
    void subDir(int64_t ValuePos, int64_t OffsetBase, int TagType, int64_t ExifLength, int Depth);
    QByteArray formatStamp(const QByteArray &Raw) const;
    void setErr(const QString &Text);

    // Directories already walked, by offset base and position.
    std::set<std::pair<int64_t, int64_t>> m_visited;
    // Entries the walks of this file may still read (bounds crafted data).
    int64_t m_entryBudget = 0;
};

struct tSection {
    QByteArray data;  // the segment with its two length bytes
    int dtype = 0;    // marker byte
    int size = 0;     // segment length
    int base = 0;
};

// The reader object for one file.
class TimgData : public tEndInd {
public:
    explicit TimgData(int BuildCode = 255);
    ~TimgData() override;

    std::array<tSection, 21> sections;
    bool TiffFmt = false;
    int BuildList = 255;
    int SectionCnt = 0;
    tSection *ExifSegment = nullptr;
    tSection *IPTCSegment = nullptr;
    tSection *CommentSegment = nullptr;
    tSection *HeaderSegment = nullptr;
    QString Filename;
    TDateTime FileDateTime = 0;
    int64_t FileSize = 0;
    QString ErrStr;
    std::unique_ptr<TImageInfo> ExifObj;
    int TraceLevel = 0;
    // Name/value pairs from exiftool; keys compare exactly.
    QHash<QByteArray, QString> ExifTags;

    // The exiftool call: the file's name is appended as the last argument.
    std::vector<QByteArray> ExifToolCommand{"exiftool", "-tab", "-s"};
    int ExifToolTimeLimitMs = 60000;
    // Asked while exiftool runs; true stops it.
    std::function<bool()> Cancelled;
    TMakerNoteDecoderFactory MakerNoteDecoder;

    void reset();
    bool ProcessFile(const QString &FileName);
    bool ReadJpegFile(const QString &FileName);
    bool ReadJpegSections(QIODevice &Stream);
    bool ReadTiffFile(const QString &FileName);
    bool ReadTiffSections(QIODevice &Stream);
    bool ReadOtherFile(const QString &FileName);
    void ProcessEXIF();
    void SetFileInfo(const QString &FileName);
    // One output line of exiftool: "Name<TAB>Value".
    void ReadOtherFileNewLine(const QByteArray &Line);
    // Makes ExifObj from the exiftool pairs.
    void FillFromExifTags();

    bool HasMetaData() const { return ExifSegment || CommentSegment || IPTCSegment; }
    bool HasEXIF() const { return ExifSegment || !ExifTags.isEmpty(); }
    QString GetExifValue(const QByteArray &Key, const QString &Default = QString()) const;

    // File masks for which the reader is tried.
    static QString GetSupportedFileTypes();
};
