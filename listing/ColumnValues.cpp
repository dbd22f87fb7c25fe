/*
 * Turns one directory entry into the sort key and display text of each listing column. SetFile
 * stores the entry and resets every per-file cache. PrintCol then answers one column kind at a
 * time: names, sizes, times and types come from the entry, and kinds that need the file's contents
 * go to printReaderCol. Those content readers run through load(), which tries each at most once
 * per file and keeps its answer. Once any reader has succeeded, no other reader is started, except
 * that picture size and EXIF do not stop each other. A std::exception from a reader leaves that
 * column empty.
 */
#include "ColumnValues.h"
#include "CRC.h"
#include "ExifReader.h"
#include "FIStorage.h"
#include "ReaderFileTypes.h"
#include "ShellLinker.h"
#include "TavMediaInfo.h"

#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilFileInfo.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/TavUtilText.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FileNames.h"

#include <QFile>
#include <cmath>
#include <QImageReader>
#include <sys/stat.h>

namespace {

// Year first and fixed-width fields make text order equal time order; the time key holds only the
// time of day, so a time column sorts without regard to the date.
const QString kSortDate = QStringLiteral("YYYY-MM-DD");
const QString kSortTime = QStringLiteral("HH:NN:SS");

// A path without PathDelim comes back whole, because lastIndexOf gives -1 and mid(0) keeps
// everything.
QString lastComponent(const QString &Path)
{
    return Path.mid(Path.lastIndexOf(PathDelim) + 1);
}

// The extension must match exactly after lower-casing, so ".HTM" counts but ".html5" or an empty
// extension does not.
bool isHtmlExt(const QString &Ext)
{
    static const QString exts[] = {QStringLiteral(".htm"),   QStringLiteral(".html"), QStringLiteral(".php"),
                                   QStringLiteral(".shtml"), QStringLiteral(".shtm"), QStringLiteral(".sht")};
    const QString e = AnsiLowerCase(Ext);
    for (const QString &x : exts) {
        if (e == x)
            return true;
    }
    return false;
}

// Only a regular file (or a link to one) is read for its contents: reading a
// pipe would take data meant for another program, or wait for a writer.
bool isRegularFile(const TSearchRec &Rec, const QString &FullPath)
{
    // A Mode of 0 means the kind was not reported, so it falls through to the stat call just as a
    // link does.
    if (S_ISREG(Rec.Mode))
        return true;
    if (Rec.Mode != 0 && !S_ISLNK(Rec.Mode))
        return false;
    // A link, or an entry whose kind is not known: ask for the file itself.
    struct stat st;
    // stat follows links, so a link counts only when its target is a regular file; a broken link
    // or a failing stat gives false.
    return ::stat(EncodeFileName(FullPath).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The property sets of summary, document-summary and media-file information.
const QUuid kFmtidSummary(QStringLiteral("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}"));
const QUuid kFmtidDocSummary(QStringLiteral("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}"));
const QUuid kFmtidMediaFileSummary(QStringLiteral("{64440492-4C8B-11D1-8B70-080036B11A03}"));

// An extension occurs in a list of masks: part of its text, without regard
// to case; a file without extension never matches.
bool extIn(const QString &Ext, const QString &Types)
{
    // Example: ".JPG" is found in "*.jpg;*.png" by a case-insensitive substring search. The
    // emptiness test comes first, so a file without extension never matches, however contains
    // treats an empty needle.
    return !Ext.isEmpty() && Types.contains(Ext, Qt::CaseInsensitive);
}

// The number an EXIF text shows ("1/60 sec", "F4,0", "50,00 mm",
// "0,0167 sec (1/60)", exiftool's "4.0"), as the program writes floats;
// empty when there is none.
QString shownNumber(const QString &Text)
{
    // Traces: "F4,0" loses the F and, with ',' as decimal separator, becomes 4.0. "0,0167 sec
    // (1/60)" is cut at the first blank to "0,0167". "1/60 sec" becomes "1/60" and is divided
    // below.
    QString t = Text.trimmed();
    if (t.startsWith(u'F'))
        t.remove(0, 1);
    const qsizetype blank = t.indexOf(u' ');
    if (blank >= 0)
        t.truncate(blank);
    double v;
    // A fraction is divided out, so "1/60" gives about 0.0167. An unreadable part or a zero
    // divisor gives an empty result instead of a division by zero.
    const qsizetype slash = t.indexOf(u'/');
    if (slash >= 0) {
        bool ok1, ok2;
        const double a = t.left(slash).toDouble(&ok1), b = t.mid(slash + 1).toDouble(&ok2);
        if (!ok1 || !ok2 || b == 0)
            return {};
        v = a / b;
    } else {
        bool ok;
        v = QString(t).replace(FormatSettings().DecimalSeparator, u'.').toDouble(&ok);
        if (!ok)
            return {};
    }
    // Only finite values are formatted with FloatToStr; anything else yields an empty text.
    return std::isfinite(v) ? FloatToStr(v) : QString();
}

bool isReaderKind(TFileSelType Kind)
{
    // These ranges rest on the order of TFileSelType: every member between the named first and
    // last one counts, so a kind added inside a range becomes a reader kind.
    return (Kind >= fstImageWidth && Kind <= fstVerFileFunction) || Kind == fstLinkDesc ||
           (Kind >= fstChecksumMD5 && Kind <= fstFileInfoRevNumber);
}

}  // namespace

// The picture extensions are taken once, from the image-file filter, when the object is built;
// LoadPicture checks against this copy.
TFileColValues::TFileColValues() : PictureExts(GetImgFilesFilter()) {}

TFileColValues::~TFileColValues() = default;

void TFileColValues::EndFile()
{
    // Frees the media and EXIF readers, which hold the data their columns are printed from;
    // SetFile calls this when moving to the next entry.
    m_media.reset();
    m_exif.reset();
}

// Example: a first call with State blUnknown and Blocked false runs Read. A true result sets
// blTrue and m_anyRead, and every later call for this file answers true at once without reading
// again. A blocked call returns false but leaves State at blUnknown. A std::exception from Read
// counts as a failed read and gives blFalse.
bool TFileColValues::load(TBoolean3 &State, bool Blocked, const std::function<bool()> &Read)
{
    // The cached answer is checked before Blocked, so a reader that was already tried keeps its
    // result even after another reader succeeded.
    if (State != blUnknown)
        return State == blTrue;
    if (Blocked)
        return false;
    bool ok = false;
    try {
        ok = Read();
    } catch (const std::exception &) {
        ok = false;
    }
    State = ok ? blTrue : blFalse;
    // Only success sets m_anyRead, so a failed reader does not block the others.
    m_anyRead |= ok;
    return ok;
}

bool TFileColValues::LoadOfficeDocInfo()
{
    // Blocked by m_anyRead: once any reader has succeeded for this file, document properties are
    // not read.
    return load(m_docState, m_anyRead, [this] { return GetDocInfo(m_fullPath, m_doc); });
}

bool TFileColValues::LoadFileVersionInfo()
{
    // Short-circuit: GetFileVersionInfo is called only for files that IsFileVersionInfoFile
    // accepts.
    return load(m_versionState, m_anyRead,
                [this] { return IsFileVersionInfoFile(m_fullPath) && GetFileVersionInfo(m_fullPath, m_version); });
}

bool TFileColValues::LoadVideoInfo()
{
    return load(m_mediaState, m_anyRead, [this] {
        // Only extensions listed by the media library are tried. On failure the reader is dropped
        // again, so m_media stays non-null only after a successful load.
        if (!extIn(m_ext, TTavMediaInfo::GetSupportedFileTypes()))
            return false;
        m_media = std::make_unique<TTavMediaInfo>();
        m_media->Cancelled = Cancelled;
        if (m_media->LoadFromFile(m_fullPath))
            return true;
        m_media.reset();
        return false;
    });
}

bool TFileColValues::LoadPicture()
{
    // Blocked only when some reader has succeeded and EXIF was not tried; after an EXIF read, even
    // a successful one, the picture size can still be read.
    return load(m_pictureState, m_anyRead && m_exifState == blUnknown, [this] {
        if (!extIn(m_ext, PictureExts) || !isRegularFile(m_rec, m_fullPath))
            return false;
        // Only the size is wanted: the header tells it, the pixels stay unread.
        QFile f;
        if (!OpenFileRead(f, m_fullPath))
            return false;
        QImageReader reader(&f);
        // An invalid QSize, for example when the format is not recognised, makes the read count as
        // failed.
        m_pictureSize = reader.size();
        return m_pictureSize.isValid();
    });
}

bool TFileColValues::LoadExif()
{
    // The mirror of LoadPicture's rule: EXIF is held back by a successful read only while the
    // picture size is untried.
    return load(m_exifState, m_anyRead && m_pictureState == blUnknown, [this] {
        if (!extIn(m_ext, TimgData::GetSupportedFileTypes()))
            return false;
        // The exiftool command, its time limit and the cancel query are copied in before
        // ProcessFile runs.
        m_exif = std::make_unique<TimgData>(255);
        m_exif->ExifToolCommand = ExifToolCommand;
        m_exif->ExifToolTimeLimitMs = ExifToolTimeLimitMs;
        m_exif->Cancelled = Cancelled;
        // A file counts only when it has EXIF data and an ExifObj; the column code dereferences
        // ExifObj whenever LoadExif returns true.
        if (m_exif->ProcessFile(m_fullPath) && m_exif->HasEXIF() && m_exif->ExifObj)
            return true;
        m_exif.reset();
        return false;
    });
}

QString TFileColValues::exifValue(const char *Key) const
{
    // Empty when no EXIF reader is held, so callers need not check m_exif.
    return m_exif ? m_exif->GetExifValue(QByteArray(Key)) : QString();
}

void TFileColValues::printReaderCol(TFileSelType Kind, QString &SortValue, QString &DisplayText)
{
    // Image and EXIF kinds are handled here; the other reader kinds go by range, in the default
    // branch, to the media, version, document or direct printers.
    switch (Kind) {
    case fstImageWidth:
    case fstImageHeight:
        if (LoadPicture())
            DisplayText = QString::number(Kind == fstImageWidth ? m_pictureSize.width() : m_pictureSize.height());
        break;
    case fstEXIFPhotoDate: {
        if (!LoadExif()) {
            // Sort key "0" comes, as text, before the year-first keys of dated files.
            SortValue = QStringLiteral("0");
            break;
        }
        TDateTime t = 0;
        // An unreadable date leaves the display empty and sorts as time 0 (1899-12-30), which
        // still comes after the "0" of files without EXIF.
        if (TryExifDateToDateTime(m_exif->ExifObj->DateTime, t))
            DisplayText = FormatDateTime(QStringLiteral("ddddd"), t) + u' ' + FormatDateTime(QStringLiteral("t"), t);
        else
            t = 0;
        SortValue = FormatDateTime(QStringLiteral("YYYY-MM-DD HH:NN:SS"), t);
        break;
    }
    case fstEXIFCamera:
        if (LoadExif()) {
            // The make is left out only when the model begins with all of it.
            const QString make = Cp1252ToUnicode(m_exif->ExifObj->CameraMake).trimmed();
            const QString model = Cp1252ToUnicode(m_exif->ExifObj->CameraModel).trimmed();
            DisplayText = ConcatUniqueBegin(QStringLiteral(" "), make, model, int(make.size()));
        }
        break;
    case fstEXIFWidth:
        if (LoadExif())
            DisplayText = QString::number(m_exif->ExifObj->Width);
        break;
    case fstEXIFHeight:
        if (LoadExif())
            DisplayText = QString::number(m_exif->ExifObj->Height);
        break;
    case fstEXIFExposureTime:
        if (LoadExif()) {
            // ShutterSpeedValue is the fallback when ExposureTime is blank. " sec" is appended
            // only once, so "1/60" becomes "1/60 sec", whose sort key is 1/60 as a float.
            DisplayText = exifValue("ExposureTime");
            if (Trim(DisplayText).isEmpty())
                DisplayText = exifValue("ShutterSpeedValue");
            if (!DisplayText.isEmpty() && !DisplayText.endsWith(QStringLiteral(" sec")))
                DisplayText += QStringLiteral(" sec");
            SortValue = shownNumber(DisplayText);
        }
        break;
    case fstEXIFFocalLength:
        if (LoadExif()) {
            DisplayText = exifValue("FocalLength");
            SortValue = shownNumber(DisplayText);
        }
        break;
    case fstEXIFFNumber:
        if (LoadExif()) {
            DisplayText = exifValue("FNumber");
            // A value like "4" becomes "F4", and shownNumber strips the F again for the sort key
            // 4; a blank value is left as it is.
            if (!Trim(DisplayText).isEmpty() && !DisplayText.startsWith(u'F'))
                DisplayText.prepend(u'F');
            SortValue = shownNumber(DisplayText);
        }
        break;
    case fstEXIFISO:
        if (LoadExif()) {
            DisplayText = exifValue("ISOSpeedRatings");
            if (Trim(DisplayText).isEmpty())
                DisplayText = exifValue("ISO");
        }
        break;
    case fstEXIFFlash:
        if (LoadExif())
            DisplayText = (m_exif->ExifObj->FlashUsed & 1) ? QStringLiteral("Ja") : QStringLiteral("Nein");
        break;
    case fstEXIFLensID:
        if (LoadExif()) {
            DisplayText = exifValue("LensID");
            if (Trim(DisplayText).isEmpty())
                DisplayText = exifValue("Lens");
        }
        break;
    default:
        // The ranges are tried in this order; what is left (link description, checksums, summary
        // properties) goes to printDirectCol, which reads the file on every call.
        if (Kind >= fstFilmWidth && Kind <= fstAudioBitRate)
            printMediaCol(Kind, DisplayText);
        else if (Kind >= fstVerCompanyName && Kind <= fstVerFileFunction)
            printVersionCol(Kind, DisplayText);
        else if (Kind >= fstOfficeTitle && Kind <= fstOfficeModifyDate)
            printDocCol(Kind, SortValue, DisplayText);
        else
            printDirectCol(Kind, DisplayText);
        break;
    }
}

void TFileColValues::printMediaCol(TFileSelType Kind, QString &DisplayText)
{
    // All media kinds share the reader that is loaded once per file; nothing is shown when it is
    // missing or blocked.
    if (!LoadVideoInfo())
        return;
    const TTavMediaInfo &m = *m_media;
    // Zero stands for an unknown value here and shows as empty.
    const auto nonZero = [](int64_t v) { return v == 0 ? QString() : QString::number(v); };
    // Rates are shown in thousands, rounded: 128000 gives "128" and 44100 gives "44".
    const auto thousandths = [](int64_t v) { return v == 0 ? QString() : QString::number(TavRound(v / 1000.0)); };
    switch (Kind) {
    case fstFilmWidth: DisplayText = nonZero(m.Width()); break;
    case fstFilmHeight: DisplayText = nonZero(m.Height()); break;
    case fstFilmFrames: DisplayText = nonZero(m.Frames()); break;
    case fstFilmAspectRatio: DisplayText = m.AspectRatioNice(); break;
    case fstFilmFPS:
        if (m.FPS() != 0)
            DisplayText = FormatFloat(QStringLiteral("0.0"), m.FPS());
        break;
    case fstFilmBitRate: DisplayText = thousandths(m.BytesPerSek()); break;
    case fstAudioBitRate: DisplayText = thousandths(m.AudioBitRate()); break;
    case fstMmSampleRate: DisplayText = thousandths(m.AudioSampleRate()); break;
    case fstMMArtist: DisplayText = m.Artist(); break;
    case fstMmTitle: DisplayText = m.Title(); break;
    case fstMmAlbum: DisplayText = m.Album(); break;
    case fstMmComment: DisplayText = m.Comment(); break;
    case fstMmGenre: DisplayText = m.Genre(); break;
    case fstMmChannels: DisplayText = m.AudioChannels(); break;
    case fstMmYear: DisplayText = nonZero(m.Year()); break;
    case fstMmTrack: DisplayText = nonZero(m.TrackNo()); break;
    case fstMmDuration: DisplayText = FormatDateTime(QStringLiteral("HH:NN:SS"), m.Duration()); break;
    case fstMmCodec:
        // Both codec lists are joined with "/" and every "/" then becomes ", ", so video "H264"
        // and audio "AAC" give "H264, AAC".
        DisplayText = ConcatSeparator(QStringLiteral("/"), m.VideoCodecs(), m.AudioCodecs())
                          .replace(u'/', QStringLiteral(", "));
        break;
    default: break;
    }
}

void TFileColValues::printVersionCol(TFileSelType Kind, QString &DisplayText)
{
    // Each version kind copies one field of the record that is read once per file.
    if (!LoadFileVersionInfo())
        return;
    const TFileVersionInfo &v = m_version;
    switch (Kind) {
    case fstVerCompanyName: DisplayText = v.CompanyName; break;
    case fstVerFileDescription: DisplayText = v.FileDescription; break;
    case fstVerFileVersion: DisplayText = v.FileVersion; break;
    case fstVerInternalName: DisplayText = v.InternalName; break;
    case fstVerCopyright: DisplayText = v.Copyright; break;
    case fstVerTrademarks: DisplayText = v.Trademarks; break;
    case fstVerOriginalFileName: DisplayText = v.OriginalFileName; break;
    case fstVerProductName: DisplayText = v.ProductName; break;
    case fstVerProductVersion: DisplayText = v.ProductVersion; break;
    case fstVerComments: DisplayText = v.Comments; break;
    case fstVerFileFunction: DisplayText = v.FileFunction; break;
    default: break;
    }
}

void TFileColValues::printDocCol(TFileSelType Kind, QString &SortValue, QString &DisplayText)
{
    if (!LoadOfficeDocInfo())
        return;
    const TOfficeDocInfo &d = m_doc;
    // Multi-line comments and categories are folded into one line joined by ", ".
    const auto oneLine = [](const QString &s) { return ToOneLine(s, QStringLiteral(", "), false, false); };
    // An unknown time (0) shows nothing rather than 30.12.1899.
    const auto part = [&](TDateTime t, const char *display, const char *sort) {
        if (t == 0)
            return;
        DisplayText = FormatDateTime(QString::fromLatin1(display), t);
        SortValue = FormatDateTime(QString::fromLatin1(sort), t);
    };
    switch (Kind) {
    case fstOfficeTitle: DisplayText = d.Title; break;
    case fstOfficeSubject: DisplayText = d.Subject; break;
    case fstOfficeAuthor: DisplayText = d.Author; break;
    case fstOfficeKeywords: DisplayText = d.Keywords; break;
    case fstOfficeTemplate: DisplayText = d.Template; break;
    case fstOfficeLastSavedBy: DisplayText = d.LastSavedBy; break;
    case fstOfficeRevisionNumber: DisplayText = d.RevisionNumber; break;
    case fstOfficeCreatingApplication: DisplayText = d.CreatingApplication; break;
    case fstOfficePageSizes: DisplayText = d.PageSizes; break;
    case fstOfficeComments: DisplayText = oneLine(d.Comments); break;
    case fstOfficeCategory:
        // A blank category falls back to property 2 of the document-summary set, which is read
        // from the file again.
        DisplayText = oneLine(d.Category);
        if (Trim(DisplayText).isEmpty())
            DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidDocSummary, 2);
        break;
    case fstOfficeEditingTimeSec: DisplayText = SecondsToHoursMinutes(d.EditingTimeSec); break;
    case fstOfficeLastPrinted:
        // Only a positive time is shown, so an unset value of 0 leaves both texts empty.
        if (d.LastPrinted > 0) {
            DisplayText = FormatDateTime(QStringLiteral("ddddd"), d.LastPrinted) + u' ' +
                          FormatDateTime(QStringLiteral("t"), d.LastPrinted);
            SortValue = FormatDateTime(QStringLiteral("YYYY-MM-DD HH:NN:SS"), d.LastPrinted);
        }
        break;
    // Counts are shown even when they are 0, unlike the media numbers.
    case fstOfficePageCount: DisplayText = QString::number(d.PageCount); break;
    case fstOfficeWordCount: DisplayText = QString::number(d.WordCount); break;
    case fstOfficeCharCount: DisplayText = QString::number(d.CharCount); break;
    case fstOfficeCreateTime: part(d.Created, "t", "HH:NN:SS"); break;
    case fstOfficeModifyTime: part(d.LastSaved, "t", "HH:NN:SS"); break;
    case fstOfficeCreateDate: part(d.Created, "ddddd", "YYYY-MM-DD"); break;
    case fstOfficeModifyDate: part(d.LastSaved, "ddddd", "YYYY-MM-DD"); break;
    default: break;
    }
}

// Kinds that read the file each time they are asked.
void TFileColValues::printDirectCol(TFileSelType Kind, QString &DisplayText)
{
    // Non-regular files give empty columns. Everything below opens the file anew on each call,
    // with no per-file cache.
    if (!isRegularFile(m_rec, m_fullPath))
        return;
    switch (Kind) {
    case fstLinkDesc:
        // The lower-cased compare lets ".LNK" count too.
        if (AnsiLowerCase(m_ext) == QStringLiteral(".lnk")) {
            TLinkInfo link;
            if (GetLinkInfo(m_fullPath, link))
                DisplayText = link.Description;
        }
        break;
    // Checksums read the whole file each time they are asked; when the cancel query stops them,
    // the text is empty.
    case fstChecksumMD5: DisplayText = FileChecksum(m_fullPath, TChecksumKind::MD5, Cancelled); break;
    case fstChecksumSHA1: DisplayText = FileChecksum(m_fullPath, TChecksumKind::SHA1, Cancelled); break;
    case fstChecksumCRC32: DisplayText = CRC32CalcFile(m_fullPath, Cancelled); break;
    // The numbers are property IDs within the summary set: 2 title, 3 subject, 4 author, 5
    // keywords, 6 comments, 9 revision number.
    case fstFileInfoTitle: DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidSummary, 2); break;
    case fstFileInfoSubject: DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidSummary, 3); break;
    case fstFileInfoAuthor: DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidSummary, 4); break;
    case fstFileInfoKeyWords: DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidSummary, 5); break;
    case fstFileInfoComments: DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidSummary, 6); break;
    case fstFileInfoRevNumber: DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidSummary, 9); break;
    case fstFileInfoCategory: DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidDocSummary, 2); break;
    case fstFileInfoSource: DisplayText = GetFileSummaryInfo(m_fullPath, kFmtidMediaFileSummary, 4); break;
    default: break;
    }
}

void TFileColValues::SetFile(const QString &Folder, const TSearchRec &FileInfo, int64_t FileSize)
{
    // Every cached answer is reset here; without this, a column of the next file would reuse the
    // reader results of the previous one.
    m_rec = FileInfo;
    m_size = FileSize;
    m_folder = Folder;
    // m_ext keeps the name's own case; every use lower-cases it or compares without regard to
    // case.
    m_fullPath = ConcatPath(Folder, FileInfo.Name);
    m_ext = ExtractFileExt(FileInfo.Name);
    m_niceName.clear();
    m_niceNameSet = false;
    m_docState = m_versionState = m_pictureState = m_mediaState = m_exifState = blUnknown;
    m_anyRead = false;
    ClearOfficeDocInfo(m_doc);
    m_version = TFileVersionInfo();
    m_pictureSize = QSize();
    EndFile();
}

const QString &TFileColValues::NiceName()
{
    // Computed on first use and kept until SetFile, because several display-name columns ask for
    // it.
    if (!m_niceNameSet) {
        m_niceName = GetNiceFileName(m_fullPath);
        m_niceNameSet = true;
    }
    return m_niceName;
}

void TFileColValues::PrintCol(TFileSelType Kind, QString &SortValue, QString &DisplayText)
{
    // Both outputs start empty, so every early return and every kind without a value leaves blank
    // texts.
    SortValue.clear();
    DisplayText.clear();

    const auto time = [&](const TFileTime &ft) {
        const TDateTime t = ft.ToLocalDateTime();
        DisplayText = FormatDateTime(QStringLiteral("t"), t);
        SortValue = FormatDateTime(kSortTime, t);
    };
    const auto date = [&](const TFileTime &ft) {
        const TDateTime t = ft.ToLocalDateTime();
        DisplayText = FormatDateTime(QStringLiteral("ddddd"), t);
        SortValue = FormatDateTime(kSortDate, t);
    };

    // The HTML title and URL kinds read the file, so pipes and other non-regular entries are
    // turned away before them.
    if ((Kind == fstHTMLTitle || Kind == fstURL) && !isRegularFile(m_rec, m_fullPath))
        return;

    // Only reader kinds are guarded: a std::exception there clears both texts, while exceptions
    // from the kinds below reach the caller.
    if (isReaderKind(Kind)) {
        try {
            printReaderCol(Kind, SortValue, DisplayText);
        } catch (const std::exception &) {
            SortValue.clear();
            DisplayText.clear();
        }
        return;
    }

    switch (Kind) {
    case fstFileNameNoExtReal:
        DisplayText = DeleteFileExt(m_rec.Name);
        break;
    case fstFileNameExtReal:
        DisplayText = m_rec.Name;
        break;
    case fstDirReal:
        DisplayText = m_folder;
        break;
    case fstDirAndFileNameReal:
        DisplayText = m_fullPath;
        break;
    case fstDirRealDepth:
        DisplayText = ExtractLastDir(m_folder, PathDelim, DirRealDepth);
        break;
    case fstFileNameNoExtDisplay:
        DisplayText = DeleteFileExt(lastComponent(NiceName()));
        break;
    case fstFileNameExtDisplay:
        DisplayText = lastComponent(NiceName());
        break;
    case fstDirDisplay:
        // Keeps the trailing delimiter: "/home/a/b.txt" gives "/home/a/". A nice name without a
        // delimiter gives an empty text, since lastIndexOf returns -1.
        DisplayText = NiceName().left(NiceName().lastIndexOf(PathDelim) + 1);
        break;
    case fstDirAndFileNameDisplay:
        DisplayText = NiceName();
        break;
    case fstFileNameShort:
        // No short names here: the name in capitals stands in for one.
        DisplayText = AnsiUpperCase(m_rec.Name);
        break;
    case fstFileSizeBytes:
        // The display uses thousands separators, while the sort key is the plain byte count.
        DisplayText = FormatFloat(QStringLiteral(",0"), double(m_size));
        SortValue = QString::number(m_size);
        break;
    case fstFileSizeBiggestUnit:
        DisplayText = FileSizeFormat(m_size);
        SortValue = QString::number(m_size);
        break;
    case fstFileExtDesc:
    case fstFileType:
        DisplayText = GetFileType(m_fullPath);
        break;
    case fstFileExt:
        DisplayText = AnsiLowerCase(m_ext);
        break;
    case fstFileCreateTime:
        time(m_rec.CreationTime);
        break;
    case fstFileModifyTime:
        time(m_rec.LastWriteTime);
        break;
    case fstFileAccessTime:
        time(m_rec.LastAccessTime);
        break;
    case fstFileCreateDate:
        date(m_rec.CreationTime);
        break;
    case fstFileModifyDate:
        date(m_rec.LastWriteTime);
        break;
    case fstFileAccessDate:
        date(m_rec.LastAccessTime);
        break;
    case fstFileAttrib:
        DisplayText = FileGetAttrStr(m_fullPath);
        break;
    case fstFileIcon:
        // The icon's name in the desktop's icon theme; drawn on the main thread.
        DisplayText = GetFileMimeType(m_fullPath).iconName();
        break;
    case fstImagePreview:
        DisplayText = m_fullPath;
        // The path serves as both display and sort text, so previews sort by full path.
        SortValue = m_fullPath;
        break;
    case fstHTMLTitle:
        if (isHtmlExt(m_ext))
            DisplayText = ExtractHTMLTitle(m_fullPath);
        break;
    case fstURL:
        if (AnsiLowerCase(m_ext) == QStringLiteral(".url"))
            DisplayText = URLFromShortcut(m_fullPath);
        break;
    default:
        // Running numbers are filled after sorting; the kinds read from a
        // file's contents by the property readers stay empty here.
        break;
    }
}
