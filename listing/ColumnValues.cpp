#include "ColumnValues.h"
#include "ExifReader.h"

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

const QString kSortDate = QStringLiteral("YYYY-MM-DD");
const QString kSortTime = QStringLiteral("HH:NN:SS");

QString lastComponent(const QString &Path)
{
    return Path.mid(Path.lastIndexOf(PathDelim) + 1);
}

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
    if (S_ISREG(Rec.Mode))
        return true;
    if (Rec.Mode != 0 && !S_ISLNK(Rec.Mode))
        return false;
    // A link, or an entry whose kind is not known: ask for the file itself.
    struct stat st;
    return ::stat(EncodeFileName(FullPath).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// An extension occurs in a list of masks: part of its text, without regard
// to case; a file without extension never matches.
bool extIn(const QString &Ext, const QString &Types)
{
    return !Ext.isEmpty() && Types.contains(Ext, Qt::CaseInsensitive);
}

// The number an EXIF text shows ("1/60 sec", "F4,0", "50,00 mm",
// "0,0167 sec (1/60)", exiftool's "4.0"), as the program writes floats;
// empty when there is none.
QString shownNumber(const QString &Text)
{
    QString t = Text.trimmed();
    if (t.startsWith(u'F'))
        t.remove(0, 1);
    const qsizetype blank = t.indexOf(u' ');
    if (blank >= 0)
        t.truncate(blank);
    double v;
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
    return std::isfinite(v) ? FloatToStr(v) : QString();
}

bool isReaderKind(TFileSelType Kind)
{
    return Kind >= fstImageWidth && Kind <= fstEXIFLensID;
}

}  // namespace

TFileColValues::TFileColValues() : PictureExts(GetImgFilesFilter()) {}

TFileColValues::~TFileColValues() = default;

void TFileColValues::EndFile()
{
    m_exif.reset();
}

bool TFileColValues::load(TBoolean3 &State, bool Blocked, const std::function<bool()> &Read)
{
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
    m_anyRead |= ok;
    return ok;
}

bool TFileColValues::LoadPicture()
{
    return load(m_pictureState, m_anyRead && m_exifState == blUnknown, [this] {
        if (!extIn(m_ext, PictureExts) || !isRegularFile(m_rec, m_fullPath))
            return false;
        // Only the size is wanted: the header tells it, the pixels stay unread.
        QFile f;
        if (!OpenFileRead(f, m_fullPath))
            return false;
        QImageReader reader(&f);
        m_pictureSize = reader.size();
        return m_pictureSize.isValid();
    });
}

bool TFileColValues::LoadExif()
{
    return load(m_exifState, m_anyRead && m_pictureState == blUnknown, [this] {
        if (!extIn(m_ext, TimgData::GetSupportedFileTypes()))
            return false;
        m_exif = std::make_unique<TimgData>(255);
        m_exif->ExifToolCommand = ExifToolCommand;
        m_exif->ExifToolTimeLimitMs = ExifToolTimeLimitMs;
        m_exif->Cancelled = Cancelled;
        if (m_exif->ProcessFile(m_fullPath) && m_exif->HasEXIF() && m_exif->ExifObj)
            return true;
        m_exif.reset();
        return false;
    });
}

QString TFileColValues::exifValue(const char *Key) const
{
    return m_exif ? m_exif->GetExifValue(QByteArray(Key)) : QString();
}

void TFileColValues::printReaderCol(TFileSelType Kind, QString &SortValue, QString &DisplayText)
{
    switch (Kind) {
    case fstImageWidth:
    case fstImageHeight:
        if (LoadPicture())
            DisplayText = QString::number(Kind == fstImageWidth ? m_pictureSize.width() : m_pictureSize.height());
        break;
    case fstEXIFPhotoDate: {
        if (!LoadExif()) {
            SortValue = QStringLiteral("0");
            break;
        }
        TDateTime t = 0;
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
        break;
    }
}

void TFileColValues::SetFile(const QString &Folder, const TSearchRec &FileInfo, int64_t FileSize)
{
    m_rec = FileInfo;
    m_size = FileSize;
    m_folder = Folder;
    m_fullPath = ConcatPath(Folder, FileInfo.Name);
    m_ext = ExtractFileExt(FileInfo.Name);
    m_niceName.clear();
    m_niceNameSet = false;
    m_pictureState = m_exifState = blUnknown;
    m_anyRead = false;
    m_pictureSize = QSize();
    EndFile();
}

const QString &TFileColValues::NiceName()
{
    if (!m_niceNameSet) {
        m_niceName = GetNiceFileName(m_fullPath);
        m_niceNameSet = true;
    }
    return m_niceName;
}

void TFileColValues::PrintCol(TFileSelType Kind, QString &SortValue, QString &DisplayText)
{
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

    if ((Kind == fstHTMLTitle || Kind == fstURL) && !isRegularFile(m_rec, m_fullPath))
        return;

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
