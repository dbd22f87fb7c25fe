/*
 * Reads picture metadata for the listing in three ways. JPEG files are walked marker by marker
 * until the Exif segment is found, TIFF files are read through a fixed window after their header,
 * and other types go to an external tool whose tab-separated lines fill a name-to-text map.
 * TimgData resets itself for each ProcessFile call, keeps the raw sections and owns one
 * TImageInfo. That object walks the Exif directories through tEndInd's byte-order-aware readers,
 * which use 1-based positions, and it fills summary fields, trace text and tag lists as its build
 * code asks. A depth limit, a visited set, an entry budget and a catch around each entry stop
 * broken or looping data from ending the walk or keeping it busy.
 */
#include "ExifReader.h"
#include "ReaderFileTypes.h"

#include "platform/os/ChildProcess.h"
#include "platform/os/DirEntries.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FileNames.h"

#include <QFile>
#include <QIODevice>
#include <cmath>
#include <sys/stat.h>

namespace {

// Nesting limit for sub-directories. subDir counts it, so the top directory is depth 0 and deeper
// pointers are ignored.
constexpr int kMaxDirDepth = 16;
// Entries one file's walks may read: far above any camera's, low enough that
// crafted directories overlapping each other cannot keep the scan busy.
constexpr int64_t kEntryBudget = 100000;
// Most JPEG sections read before the walk stops and reports whether metadata was found.
constexpr int kMaxSections = 20;
// If the fifth section is reached with no metadata, the JPEG is given up. An Exif segment that
// comes after the fifth section is dropped.
constexpr int kMetaSectionLimit = 5;
// Bytes of a TIFF read after its 8-byte header. Directories or values beyond this window cannot be
// reached: slice returns nothing and the entry is skipped, or a read throws and the entry is lost.
constexpr int64_t kTiffWindow = 256000;

// Extension lists that ProcessFile checks in this order to pick the reader.
const QString kJpegTypes = QLatin1String(ReaderFileTypes::ExifJpeg);
const QString kTiffTypes = QLatin1String(ReaderFileTypes::ExifTiff);
const QString kOtherTypes = QLatin1String(ReaderFileTypes::ExifOther);

// The bytes that exist of Count bytes at 1-based Pos.
QByteArray slice(const QByteArray &Data, int64_t Pos, int64_t Count)
{
    // Out-of-range or empty requests give an empty array rather than throwing, and callers skip
    // such entries.
    if (Pos < 1 || Pos > Data.size() || Count <= 0)
        return {};
    // Truncates at the end of the data. For example, with 10 bytes, Pos 8 and Count 5, this is
    // mid(7, min(5, 3)), so only positions 8 to 10 are returned.
    return Data.mid(qsizetype(Pos - 1), qsizetype(std::min<int64_t>(Count, Data.size() - Pos + 1)));
}

bool hasType(const QString &Types, const QString &Ext)
{
    // A plain substring test of the lowercased extension, with its dot, against the list text. An
    // empty extension never matches.
    return !Ext.isEmpty() && Types.contains(Ext, Qt::CaseInsensitive);
}

int32_t clampInt(double v)
{
    // NaN and infinities become 0 so that bad rationals give a zero width or height.
    if (!std::isfinite(v))
        return 0;
    // The first clamp keeps the rounded value inside int64. The second fits it to int32, so 5e9
    // becomes 3e9 and then INT32_MAX.
    return int32_t(std::clamp<int64_t>(Round(std::clamp(v, -3e9, 3e9)), INT32_MIN, INT32_MAX));
}

QByteArray timeStamp(TDateTime t)
{
    return UnicodeToCp1252(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), t));
}

}  // namespace

// ---------------------------------------------------------------- tEndInd

uint16_t tEndInd::Get16u(int64_t Pos) const
{
    // Both bytes must exist: Pos must be at least 1 and Pos+1 at most the size. A failed read
    // throws EExifRange, which callers catch per entry or per directory.
    if (Pos < 1 || Pos + 1 > llData.size())
        throw EExifRange(QStringLiteral("Read outside the data at %1").arg(Pos));
    const uint8_t a = uint8_t(llData[qsizetype(Pos - 1)]), b = uint8_t(llData[qsizetype(Pos)]);
    // For the bytes 0x12 0x34, Motorola order gives 0x1234 and Intel order gives 0x3412.
    return MotorolaOrder ? uint16_t((a << 8) | b) : uint16_t((b << 8) | a);
}

uint32_t tEndInd::Get32u(int64_t Pos) const
{
    // Needs four bytes, Pos to Pos+3, inside llData.
    if (Pos < 1 || Pos + 3 > llData.size())
        throw EExifRange(QStringLiteral("Read outside the data at %1").arg(Pos));
    return uint32_t(CvtInt(llData.constData() + Pos - 1, 4, MotorolaOrder));
}

int32_t tEndInd::Get32s(int64_t Pos) const { return int32_t(Get32u(Pos)); }

int tEndInd::getbyte(QIODevice &Stream)
{
    char c;
    // Returns -1 at end of stream or on a read error, so the JPEG walk can tell the end of the
    // stream from a byte value 0–255.
    return Stream.getChar(&c) ? int(uint8_t(c)) : -1;
}

// ---------------------------------------------------------------- TImageInfo

TImageInfo::TImageInfo(TimgData *AParent, int BuildCode) : parent(AParent), BuildList(BuildCode)
{
    // A child object takes the parent's trace level and maker-note decoder factory. The entry
    // budget is set fresh for each object, so it limits all walks of one file.
    LoadTagDescs(true);
    if (parent) {
        TraceLevel = parent->TraceLevel;
        MakerNoteDecoder = parent->MakerNoteDecoder;
    }
    m_entryBudget = kEntryBudget;
}

void TImageInfo::setErr(const QString &Text)
{
    // With no parent, errors are dropped silently.
    if (parent)
        parent->ErrStr = Text;
}

void TImageInfo::ProcessExifDir(int64_t DirStart, int64_t OffsetBase, const QByteArray &Prefix, int TagType,
                                int64_t ExifLength)
{
    // Walking always starts at depth 0, so sub-directories reached from here count their nesting
    // from this directory.
    Q_UNUSED(Prefix);
    walkDir(DirStart, OffsetBase, TagType, ExifLength, 0);
}

QByteArray TImageInfo::formatStamp(const QByteArray &Raw) const
{
    TDateTime t;
    // A stamp of blanks or zeros stays empty rather than showing 1899.
    return TryExifDateToDateTime(Raw, t) ? timeStamp(t) : QByteArray();
}

// Follows an IFD pointer stored at ValuePos. A directory already walked at the same OffsetBase is
// skipped, so pointers that loop back cannot recurse.
void TImageInfo::subDir(int64_t ValuePos, int64_t OffsetBase, int TagType, int64_t ExifLength, int Depth)
{
    if (Depth >= kMaxDirDepth)
        return;
    const int64_t start = OffsetBase + int64_t(Get32u(ValuePos));
    if (m_visited.count({OffsetBase, start}))
        return;
    // The deeper walk runs inside its own try, so a broken sub-directory leaves the entries
    // already read from the parent intact.
    try {
        walkDir(start, OffsetBase, TagType, ExifLength, Depth + 1);
    } catch (const std::exception &) {
        // A broken sub-directory loses only itself.
    }
}

void TImageInfo::walkDir(int64_t DirStart, int64_t OffsetBase, int TagType, int64_t ExifLength, int Depth)
{
    // Marked before any checks, so even a directory that fails its size check is never retried.
    m_visited.insert({OffsetBase, DirStart});
    const int64_t end = llData.size();
    if (DirStart < 1 || DirStart + 1 > end) {
        setErr(QStringLiteral("Illegally sized directory"));
        return;
    }
    // Layout: a 2-byte entry count, then n entries of 12 bytes each. Each entry holds tag, format,
    // count and a value or offset.
    const int64_t n = Get16u(DirStart);
    // All entries must fit. For example, DirStart 10 and n 3 need positions 12 to 47, so the size
    // must be at least 47.
    if (DirStart + 2 + 12 * n - 1 > end) {
        setErr(QStringLiteral("Illegally sized directory"));
        return;
    }
    // Only the first main-chain directory of a non-TIFF file sets ThumbStart, taken from the
    // 4-byte next-directory link after its entries. The bound check keeps that read inside the
    // data.
    if (TagType == 1 && ThumbStart == 0 && !TiffFmt && DirStart + 2 + 12 * n + 3 <= end) {
        ThumbStart = Get32u(DirStart + 2 + 12 * n);
        ThumbLength = OffsetBase + ExifLength - ThumbStart;
    }

    // Build code 2 collects trace text, 4 collects tag lists, and 255 collects both.
    const bool texts = BuildList == 2 || BuildList == 255;
    const bool list = BuildList == 4 || BuildList == 255;
    for (int64_t i = 0; i < n; ++i) {
        // The budget is shared by every directory and maker-note walk of this object. Once it is
        // spent, the rest of this directory is skipped.
        if (--m_entryBudget < 0)
            return;
        try {
            const int64_t p = DirStart + 2 + 12 * i;
            const int tag = Get16u(p);
            const int format = Get16u(p + 2);
            const int64_t count = Get32u(p + 4);
            // Zero-size values, from an unknown format or a zero count, are skipped before any
            // offset is read.
            const int64_t byteCount = count * BytesPerFormat(format);
            if (byteCount == 0)
                continue;
            // Values of up to 4 bytes sit in the entry itself. Longer ones are at a stored offset
            // that OffsetBase turns into a position: an offset of 100 with base 9 gives position
            // 109.
            const int64_t valuePos = byteCount <= 4 ? p + 8 : int64_t(Get32u(p + 8)) + OffsetBase;
            const QByteArray raw = slice(llData, valuePos, byteCount);
            if (raw.isEmpty())
                continue;

            TTagEntry entry = FetchTagByID(tag, TagType);
            QByteArray value = FormatTagValue(raw, format, entry, MotorolaOrder);
            // The three stamp tags are reformatted. A stamp that does not parse becomes empty and
            // is not left in its raw form.
            if (tag == 0x0132 || tag == 0x9003 || tag == 0x9004) {
                value = formatStamp(raw);
            } else if (tag == 0x9286) {
                // The comment text skips its first 8 bytes and is trimmed. Its position and size
                // are stored as well.
                Comments = TrimBytes(raw.mid(8));
                value = Comments;
                CommentPosn = int32_t(valuePos);
                CommentSize = int32_t(std::max<int64_t>(byteCount - 9, 0));
            }
            if (texts) {
                // Entries walked with TagType 4 trace into ThumbTrace, and all others into
                // TraceStr.
                QByteArray &trace = TagType == 4 ? ThumbTrace : TraceStr;
                trace += "\r\n" + entry.Desc + " = " + value;
            }

            switch (tag) {
            case 0x0100: case 0xA002:
                WPosn = int32_t(valuePos);
                Width = clampInt(GetNumber(raw, format, MotorolaOrder));
                break;
            case 0x0101: case 0xA003:
                HPosn = int32_t(valuePos);
                Height = clampInt(GetNumber(raw, format, MotorolaOrder));
                break;
            case 0x0103:
                if (TagType == 4)
                    ThumbType = clampInt(GetNumber(raw, format, MotorolaOrder));
                break;
            case 0x010F:
                // Cut to 32 characters here and 40 for the model, the same widths FillFromExifTags
                // uses.
                CameraMake = value.left(32);
                break;
            case 0x0110:
                CameraModel = value.left(40);
                break;
            case 0x0132:
                dt_oset = int32_t(valuePos);
                // Either stamp tag can set DateTime, so the one met later in the walk wins. An
                // empty stamp never clears an earlier one.
                if (!value.isEmpty())
                    DateTime = value.left(20);
                break;
            case 0x9003:
                dt_orig_oset = int32_t(valuePos);
                if (!value.isEmpty())
                    DateTime = value.left(20);
                break;
            case 0x9004:
                dt_digi_oset = int32_t(valuePos);
                break;
            case 0x9000:
                exifVersion = raw.left(6);
                break;
            case 0x9209:
                FlashUsed = clampInt(GetNumber(raw, format, MotorolaOrder));
                break;
            case 0x014A: case 0x8769: case 0xA005:
                // Directories reached through a TagType 2 directory do not descend further. The
                // tags in this case lead to TagType 1 walks.
                if (TagType != 2)
                    subDir(valuePos, OffsetBase, 1, ExifLength, Depth);
                break;
            case 0x8825:
                if (TagType != 2)
                    subDir(valuePos, OffsetBase, 2, ExifLength, Depth);
                break;
            case 0x927C:
                // Only the first maker note is kept and decoded. The decoder factory may return
                // nothing, and then msAvailable stays as it was.
                if (TagType != 2 && MakerNote.isEmpty()) {
                    MakerNote = raw;
                    MakerOffset = valuePos;
                    if (MakerNoteDecoder) {
                        if (std::unique_ptr<TMakerNoteDecoder> d = MakerNoteDecoder())
                            msAvailable = d->Decode(*this, TiffFmt);
                    }
                }
                break;
            default:
                break;
            }

            // Tags with ID 0 are not stored, and the add functions refuse them as well.
            if (list && entry.Tag != 0) {
                entry.Data = value;
                entry.Raw = raw;
                entry.Size = int32_t(raw.size());
                entry.PRaw = int32_t(valuePos);
                entry.TType = uint16_t(format);
                if (TagType == 4)
                    AddTagToThumbArray(entry);
                else
                    AddTagToArray(entry);
            }
        } catch (const std::exception &) {
            // A value that cannot be read or converted loses only its entry.
        }
    }
}

// Walks a maker-note directory inside MakerBuff by swapping it into llData, so Get16u and Get32u
// read the note. The original buffer is restored at the end even after an error.
void TImageInfo::ProcessHWSpecific(const QByteArray &MakerBuff, const TTagTable &TagTable, int64_t DirStart,
                                   int64_t MakerOffset, int64_t SpOffset)
{
    const QByteArray saved = llData;
    llData = MakerBuff;
    const bool list = BuildList == 4 || BuildList == 255;
    try {
        // Here the count sits at SpOffset+1 and the entries start at SpOffset+3, 12 bytes each.
        const int64_t n = Get16u(SpOffset + 1);
        for (int64_t i = 0; i < n; ++i) {
            if (--m_entryBudget < 0)
                break;
            const int64_t q = SpOffset + 12 * i + 3;
            const int tag = Get16u(q);
            const int format = Get16u(q + 2);
            const int64_t byteCount = int64_t(Get32u(q + 4)) * BytesPerFormat(format);
            QByteArray raw;
            if (byteCount <= 4) {
                raw = slice(MakerBuff, q + 8, byteCount);
            } else {
                const int64_t stored = Get32u(q + 8);
                // Stored offsets are first mapped into the note buffer. If they point outside it,
                // they are read from the original buffer at DirStart+offset.
                const int64_t pos = stored + SpOffset - MakerOffset + 2;
                if (pos >= 1 && pos + byteCount - 1 <= MakerBuff.size())
                    raw = slice(MakerBuff, pos, byteCount);
                else
                    raw = slice(saved, DirStart + stored, byteCount);
            }
            const int idx = LookupMTagID(tag, TagTable);
            const QByteArray desc = idx >= 0 ? TagTable[size_t(idx)].Desc : QByteArray("Unknown");
            // Without list building, maker-note entries produce neither trace text nor tags.
            // Entries whose description reads "skip" are always dropped.
            if (desc.compare("skip", Qt::CaseInsensitive) == 0 || !list)
                continue;
            const TTagEntry none;
            const TTagEntry &def = idx >= 0 ? TagTable[size_t(idx)] : none;
            QByteArray value;
            // Format 2 is cut at its first NUL and quoted. Format 7 is quoted whole. A number that
            // cannot be formatted falls back to its quoted raw bytes.
            if (format == 2) {
                const qsizetype z = raw.indexOf('\0');
                value = '"' + (z < 0 ? raw : raw.left(z)) + '"';
            } else if (format == 7) {
                value = '"' + raw + '"';
            } else {
                try {
                    value = FormatNumber(raw, format, def.Code, def.FormatS, MotorolaOrder);
                } catch (const std::exception &) {
                    value = '"' + raw + '"';
                }
            }
            value = def.CallBack ? def.CallBack(value) : MakePrintable(value);
            msTraceStr += "\r\n" + desc + " = " + value;
            // Only table entries from index 1 onward become tags. Unknown tags, with idx -1,
            // appear only in msTraceStr.
            if (idx >= 1) {
                TTagEntry e = def;
                e.Data = value;
                e.Raw = raw;
                e.Size = int32_t(raw.size());
                e.TType = uint16_t(format);
                e.TID = 1;
                FITagArray.push_back(e);
            }
        }
    } catch (const Exception &e) {
        setErr(QStringLiteral("Error Detected = ") + e.Message());
    } catch (const std::exception &e) {
        setErr(QStringLiteral("Error Detected = ") + QString::fromUtf8(e.what()));
    }
    llData = saved;
}

void TImageInfo::AddMSTag(const QByteArray &Name, const QByteArray &Value, uint16_t Format)
{
    // Tags given by the maker-note decoder are kept only when lists are built.
    if (BuildList != 4 && BuildList != 255)
        return;
    TTagEntry e;
    e.Name = Name;
    e.Desc = Name;
    e.Data = Value;
    e.Raw = Value;
    e.Size = int32_t(Value.size());
    e.TType = Format;
    e.TID = 1;
    FITagArray.push_back(e);
}

void TImageInfo::Calc35Equiv()
{
    // Nothing is added when the file already holds that tag.
    if (LookupTag("FocalLengthin35mmFilm") >= 0)
        return;
    double unit = GetRawFloat("FocalPlaneResolutionUnit");
    if (unit <= 0)
        unit = GetRawFloat("ResolutionUnit");
    // Unit 2 gives a factor of 25.4, unit 3 gives 10, and any other unit stops the calculation.
    const double factor = unit == 2 ? 25.4 : unit == 3 ? 10.0 : 0.0;
    const double f = GetRawFloat("FocalLength");
    if (factor == 0 || f == 0)
        return;
    double w = 0, h = 0;
    const double xres = GetRawFloat("FocalPlaneXResolution");
    if (xres > 0)
        w = Width * factor / xres;
    const double yres = GetRawFloat("FocalPlaneYResolution");
    if (yres > 0)
        h = Height * factor / yres;
    // Needs both sensor sides. A missing resolution leaves a side at 0 and ends here.
    if (!(w * h > 0))
        return;
    // For example, with unit 2, a 4000x3000 picture and 4000 on both axes, the sides are 25.4 and
    // 19.05 and the diagonal is 31.75. The ratio is then about 1.3627, so a focal length of 24
    // gives "32.71".
    const double ratio = 43.26661531 / std::sqrt(w * w + h * h);
    TTagEntry e = FetchTagByID(0xA405, 1);
    e.Data = FormatExifNumber("%5.2f", f * ratio);
    e.FormatS = "%s mm";
    e.Size = 10;
    // The computed entry has no raw bytes, only formatted text.
    e.Raw.clear();
    TraceStr += "\r\n" + e.Desc + " = " + e.Data;
    AddTagToArray(e);
}

int TImageInfo::LookupTag(const QByteArray &Name) const
{
    // Name match ignores case, and the first match wins when a name appears twice.
    for (size_t i = 0; i < FITagArray.size(); ++i) {
        if (FITagArray[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QByteArray TImageInfo::LookupTagVal(const QByteArray &Name) const
{
    const int i = LookupTag(Name);
    return i < 0 ? QByteArray() : TrimBytes(FITagArray[size_t(i)].Data);
}

int TImageInfo::LookupTagInt(const QByteArray &Name) const
{
    const int i = LookupTag(Name);
    // Returns -1 when the tag is missing.
    return i < 0 ? -1 : StrToInt(Cp1252ToUnicode(FITagArray[size_t(i)].Data));
}

int TImageInfo::LookupTagByDesc(const QByteArray &Desc) const
{
    for (size_t i = 0; i < FITagArray.size(); ++i) {
        if (FITagArray[i].Desc.compare(Desc, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QByteArray TImageInfo::GetTagByDesc(const QByteArray &Desc) const
{
    const int i = LookupTagByDesc(Desc);
    return i < 0 ? QByteArray() : TrimBytes(FITagArray[size_t(i)].Data);
}

TTagEntry TImageInfo::GetTagByName(const QByteArray &Name) const
{
    const int i = LookupTag(Name);
    return i < 0 ? TTagEntry() : FITagArray[size_t(i)];
}

double TImageInfo::GetRawFloat(const QByteArray &Name) const
{
    const int i = LookupTag(Name);
    // A missing tag reads as 0, and Calc35Equiv relies on that to stop early.
    if (i < 0)
        return 0;
    const TTagEntry &e = FITagArray[size_t(i)];
    return GetNumber(e.Raw, e.TType, MotorolaOrder);
}

int64_t TImageInfo::GetRawInt(const QByteArray &Name) const { return Round(GetRawFloat(Name)); }

int TImageInfo::AddTagToArray(const TTagEntry &Entry)
{
    if (Entry.Tag == 0)
        return -1;
    FITagArray.push_back(Entry);
    return int(FITagArray.size()) - 1;
}

int TImageInfo::AddTagToThumbArray(const TTagEntry &Entry)
{
    if (Entry.Tag == 0)
        return -1;
    FIThumbArray.push_back(Entry);
    return int(FIThumbArray.size()) - 1;
}

namespace {

bool iterate(const std::vector<TTagEntry> &Tags, int32_t &Pos, int TID, TTagEntry &Entry)
{
    // Pos is a cursor kept between calls: each call resumes where the last one stopped and returns
    // the next entry with the wanted TID. At the end it clears Entry and returns false.
    while (Pos >= 0 && size_t(Pos) < Tags.size()) {
        const TTagEntry &e = Tags[size_t(Pos++)];
        if (e.TID == TID) {
            Entry = e;
            return true;
        }
    }
    Entry = TTagEntry();
    return false;
}

}  // namespace

bool TImageInfo::IterateFoundTags(int TID, TTagEntry &Entry) { return iterate(FITagArray, iterator, TID, Entry); }

bool TImageInfo::IterateFoundThumbTags(int TID, TTagEntry &Entry)
{
    return iterate(FIThumbArray, iterThumb, TID, Entry);
}

// Copies only the summary fields and trace text, not the tag arrays, positions or buffer.
void TImageInfo::Assign(const TImageInfo &Source)
{
    CameraMake = Source.CameraMake;
    CameraModel = Source.CameraModel;
    DateTime = Source.DateTime;
    Height = Source.Height;
    Width = Source.Width;
    FlashUsed = Source.FlashUsed;
    Comments = Source.Comments;
    MakerNote = Source.MakerNote;
    TraceStr = Source.TraceStr;
    msTraceStr = Source.msTraceStr;
    msAvailable = Source.msAvailable;
    msName = Source.msName;
}

TDateTime TImageInfo::ExtrDateTime(int64_t Pos) const { return ExifDateToDateTime(slice(llData, Pos, 19)); }

void TImageInfo::SetDateTimeStr(int64_t Pos, TDateTime Time)
{
    // Writes a 19-character stamp with colon separators, and only when it fits inside llData. This
    // changes the buffer only, not the tag entries.
    const QByteArray s = UnicodeToCp1252(FormatDateTime(QStringLiteral("yyyy\":\"mm\":\"dd hh\":\"nn\":\"ss"), Time));
    if (Pos < 1 || Pos + s.size() - 1 > llData.size())
        return;
    llData.replace(qsizetype(Pos - 1), s.size(), s);
}

TDateTime TImageInfo::GetImgDateTime() const
{
    // The first stamp position that was found wins, checked in the order shown. With none found
    // the result is 0.
    for (int32_t pos : {dt_oset, dt_orig_oset, dt_digi_oset}) {
        if (pos > 0)
            return ExtrDateTime(pos);
    }
    return 0;
}

void TImageInfo::AdjDateTime(int Days, int Hours, int Mins, int Secs)
{
    // The shift in days: 1 day and 6 hours gives 1.25. Stamps that do not parse are left
    // unchanged.
    const double delta = Days + (Hours * 3600.0 + Mins * 60.0 + Secs) / 86400.0;
    for (int32_t pos : {dt_oset, dt_orig_oset, dt_digi_oset}) {
        TDateTime t;
        if (pos > 0 && TryExifDateToDateTime(slice(llData, pos, 19), t))
            SetDateTimeStr(pos, t + delta);
    }
}

void TImageInfo::OverwriteDateTime(TDateTime Time)
{
    for (int32_t pos : {dt_oset, dt_orig_oset, dt_digi_oset}) {
        if (pos > 0)
            SetDateTimeStr(pos, Time);
    }
}

QByteArray TImageInfo::GetExifCustomValue(const QByteArray &Desc, const QByteArray &Default)
{
    // Keeps the last match, because the loop always runs to the end of the list.
    QByteArray r = Default;
    TTagEntry e;
    while (IterateFoundTags(1, e)) {
        if (e.Desc.compare(Desc, Qt::CaseInsensitive) == 0)
            r = e.Data;
    }
    return r;
}

void TImageInfo::WriteInt16(QByteArray &Buffer, int Value, int64_t Pos) const
{
    // Writes only when both bytes fit. Motorola order puts the high byte first.
    if (Pos < 1 || Pos + 1 > Buffer.size())
        return;
    const char hi = char((Value >> 8) & 0xFF), lo = char(Value & 0xFF);
    Buffer[qsizetype(Pos - 1)] = MotorolaOrder ? hi : lo;
    Buffer[qsizetype(Pos)] = MotorolaOrder ? lo : hi;
}

void TImageInfo::WriteInt32(QByteArray &Buffer, int64_t Value, int64_t Pos) const
{
    if (Pos < 1 || Pos + 3 > Buffer.size())
        return;
    for (int i = 0; i < 4; ++i) {
        const char b = char((uint64_t(Value) >> (8 * i)) & 0xFF);
        // For 0x01020304, Motorola order writes 01 02 03 04 and Intel order writes 04 03 02 01.
        Buffer[qsizetype(Pos - 1 + (MotorolaOrder ? 3 - i : i))] = b;
    }
}

// ---------------------------------------------------------------- TimgData

TimgData::TimgData(int BuildCode) : BuildList(BuildCode) { reset(); }

TimgData::~TimgData() = default;

void TimgData::reset()
{
    SectionCnt = 0;
    // The segment pointers point into sections, so they are cleared together with the slots.
    ExifSegment = IPTCSegment = CommentSegment = HeaderSegment = nullptr;
    for (tSection &s : sections)
        s = tSection();
    Filename.clear();
    FileDateTime = 0;
    FileSize = 0;
    ErrStr.clear();
    ExifObj.reset();
    MotorolaOrder = false;
    ExifTags.clear();
}

QString TimgData::GetSupportedFileTypes() { return QLatin1String(ReaderFileTypes::ExifAll); }

void TimgData::SetFileInfo(const QString &FileName)
{
    struct stat st;
    // If stat fails, the size and time keep the zeros set by reset.
    if (::stat(EncodeFileName(FileName).constData(), &st) == 0) {
        FileSize = st.st_size;
        FileDateTime = UnixToDateTime(st.st_mtime);
    }
}

bool TimgData::ProcessFile(const QString &FileName)
{
    reset();
    if (!FileExists(FileName)) {
        ErrStr = QStringLiteral("Datei existiert nicht.");
        return false;
    }
    Filename = FileName;
    try {
        SetFileInfo(FileName);
        // The "no Exif data" text is preset and cleared only when a reader succeeds. A file whose
        // extension is in no list keeps it and returns false.
        ErrStr = QStringLiteral("Keine Exif-Daten gefunden.");
        const QString ext = ExtractFileExt(FileName).toLower();
        bool ok = false;
        if (hasType(kJpegTypes, ext))
            ok = ReadJpegFile(FileName);
        else if (hasType(kTiffTypes, ext))
            ok = ReadTiffFile(FileName);
        else if (hasType(kOtherTypes, ext))
            ok = ReadOtherFile(FileName);
        if (ok)
            ErrStr.clear();
        return ok;
    } catch (const std::exception &) {
        ErrStr = QStringLiteral("Ungültige Exif-Struktur.");
        return false;
    }
}

bool TimgData::ReadJpegFile(const QString &FileName)
{
    QFile f;
    if (!OpenFileRead(f, FileName))
        return false;
    try {
        return ReadJpegSections(f);
    } catch (const std::exception &) {
        return false;
    }
}

bool TimgData::ReadJpegSections(QIODevice &Stream)
{
    // Any JPEG must start with FF D8, otherwise nothing is read.
    if (getbyte(Stream) != 0xFF || getbyte(Stream) != 0xD8)
        return false;
    SectionCnt = 0;
    while (SectionCnt < kMaxSections) {
        int marker;
        // Skips FF fill bytes before a marker.
        do {
            marker = getbyte(Stream);
        } while (marker == 0xFF);
        if (marker < 0)
            break;
        const int hi = getbyte(Stream), lo = getbyte(Stream);
        if (hi < 0 || lo < 0)
            break;
        const int length = (hi << 8) | lo;
        // A length that is not at least 2 ends the walk without error.
        if (length < 2)
            break;  // a length that does not even cover itself ends the walk
        tSection &sec = sections[size_t(SectionCnt)];
        ++SectionCnt;
        sec = tSection();
        sec.dtype = marker;
        sec.size = length;
        // The stored data keeps the two length bytes in front, so ProcessEXIF finds the Exif
        // header at offset 2. A short read leaves the data shorter than sec.size.
        sec.data = QByteArray(1, char(hi)) + char(lo) + Stream.read(length - 2);

        if (SectionCnt == kMetaSectionLimit && !HasMetaData())
            return false;
        switch (marker) {
        case 0xD9:
        case 0xDA:
            return HasMetaData();
        case 0xE0:
            HeaderSegment = &sec;
            break;
        case 0xE1:
            if (SectionCnt > kMetaSectionLimit || ExifSegment) {
                // A second or late Exif segment gives its slot back for the next section.
                --SectionCnt;
            } else {
                ExifSegment = &sec;
                ExifObj = std::make_unique<TImageInfo>(this, BuildList);
                SetDataBuff(sec.data);
                ProcessEXIF();
            }
            break;
        case 0xED:
            // Only the first IPTC block is kept; the listing reads nothing from it.
            if (!IPTCSegment)
                IPTCSegment = &sec;
            break;
        case 0xFE:
            CommentSegment = &sec;
            break;
        default:
            break;
        }
    }
    return HasMetaData();
}

void TimgData::ProcessEXIF()
{
    if (!ExifObj)
        ExifObj = std::make_unique<TImageInfo>(this, BuildList);
    const QByteArray &d = llData;
    // The segment must start, after its length bytes, with "Exif" and a NUL. Otherwise the walk
    // stops with an error text.
    if (d.mid(2, 5) != QByteArray("Exif\0", 5)) {
        ErrStr = QStringLiteral("Incorrect Exif header");
        return;
    }
    const QByteArray mark = d.mid(8, 2);
    if (mark == "II")
        MotorolaOrder = false;
    else if (mark == "MM")
        MotorolaOrder = true;
    else {
        ErrStr = QStringLiteral("Invalid Exif alignment marker");
        return;
    }
    ExifObj->MotorolaOrder = MotorolaOrder;
    ExifObj->SetDataBuff(d);
    // With the TIFF header at position 9, a stored offset plus 9 is a 1-based position. The
    // default 17 is the usual first offset of 8, and an unreadable offset stops the walk.
    int64_t start = 17;
    try {
        const uint32_t first = Get32u(13);
        if (first != 0)
            start = int64_t(first) + 9;
    } catch (const EExifRange &) {
        return;
    }
    // The segment length minus its 2 length bytes and the 4 header bytes that precede "II"/"MM" in
    // this count.
    const int64_t length = (ExifSegment ? ExifSegment->size : int64_t(d.size())) - 6;
    ExifObj->ProcessExifDir(start, 9, QByteArray(), 1, length);
    ExifObj->Calc35Equiv();
}

bool TimgData::ReadTiffFile(const QString &FileName)
{
    QFile f;
    if (!OpenFileRead(f, FileName))
        return false;
    // Set only during the read, so later JPEGs take their thumbnail offset again.
    TiffFmt = true;
    bool ok = false;
    try {
        ok = ReadTiffSections(f);
    } catch (const std::exception &) {
        ok = false;
    }
    TiffFmt = false;
    return ok;
}

bool TimgData::ReadTiffSections(QIODevice &Stream)
{
    const QByteArray head = Stream.read(8);
    // Needs an "II" or "MM" byte-order mark. A file shorter than 8 bytes still counts as read but
    // has no directories.
    if (head.size() < 2 || (!head.startsWith("II") && !head.startsWith("MM")))
        return false;
    MotorolaOrder = head.startsWith("MM");
    tSection &sec = sections[0];
    sec = tSection();
    sec.data = Stream.read(kTiffWindow);
    sec.size = int(sec.data.size());
    SectionCnt = 1;
    ExifSegment = &sec;

    ExifObj = std::make_unique<TImageInfo>(this, BuildList);
    ExifObj->TiffFmt = true;
    ExifObj->MotorolaOrder = MotorolaOrder;
    SetDataBuff(sec.data);
    ExifObj->SetDataBuff(sec.data);
    // The window starts at file offset 8; position = file offset - 7.
    if (head.size() == 8) {
        const int64_t first = uint32_t(CvtInt(head.constData() + 4, 4, MotorolaOrder));
        // The window begins at file offset 8, so a first directory at offset 8 becomes position 1.
        const int64_t start = first - 7;
        if (start >= 1 && start <= sec.data.size())
            ExifObj->ProcessExifDir(start, -7, QByteArray(), 1, kTiffWindow);
    }
    ExifObj->Calc35Equiv();
    return true;
}

void TimgData::ReadOtherFileNewLine(const QByteArray &Line)
{
    // Each output line is "Name<TAB>Value". A line without a tab stores the name with an empty
    // value.
    const qsizetype tab = Line.indexOf('\t');
    const QByteArray name = tab < 0 ? Line : Line.left(tab);
    const QString value = tab < 0 ? QString() : QString::fromUtf8(Line.mid(tab + 1));
    // The first value for a name is kept, and later repeats are ignored.
    if (!ExifTags.contains(name))
        ExifTags.insert(name, value);
}

// Always returns true. A tool that fails to start or exits with an error just leaves the map as it
// was filled.
bool TimgData::ReadOtherFile(const QString &FileName)
{
    TChildRunOptions run;
    run.Argv = ExifToolCommand;
    QByteArray path = EncodeFileName(FileName);
    if (path.startsWith('-'))
        path.prepend("./");  // never taken for an option
    run.Argv.push_back(path);
    run.TimeLimitMs = ExifToolTimeLimitMs;
    run.Cancelled = Cancelled;
    // Lines arrive while the child runs, so ExifTags fills as it goes.
    run.OnLine = [this](const QByteArray &Line) { ReadOtherFileNewLine(Line); };
    const TChildRunResult r = RunChildProcess(run);
    if (r.Status == TChildRunStatus::Cancelled || r.Status == TChildRunStatus::TimedOut)
        ExifTags.clear();  // a file that was not read to the end shows nothing
    FillFromExifTags();
    return true;
}

void TimgData::FillFromExifTags()
{
    // Builds a fresh summary object from a few keys, so GetExifValue and the summary fields work
    // the same as for Exif files. Missing numbers become 0.
    ExifObj = std::make_unique<TImageInfo>(this, BuildList);
    const auto text = [this](const char *Key) { return ExifTags.value(QByteArray(Key)); };
    ExifObj->Width = StrToIntDef(text("ImageWidth"), 0);
    ExifObj->Height = StrToIntDef(text("ImageHeight"), 0);
    ExifObj->CameraModel = UnicodeToCp1252(text("Model")).left(40);
    ExifObj->DateTime = UnicodeToCp1252(text("DateTimeOriginal")).left(20);
    ExifObj->FlashUsed = StrToIntDef(text("FlashActivity"), 0);
}

QString TimgData::GetExifValue(const QByteArray &Key, const QString &Default) const
{
    // The tool's map is checked first. Then the summary object's tags are searched by name, and an
    // object that lacks the key gives an empty text, not Default.
    const auto it = ExifTags.constFind(Key);
    if (it != ExifTags.constEnd())
        return it.value();
    if (ExifObj)
        return Cp1252ToUnicode(ExifObj->LookupTagVal(Key));
    return Default;
}
