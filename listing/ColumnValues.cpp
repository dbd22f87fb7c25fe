#include "ColumnValues.h"

#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilFileInfo.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/TavUtilText.h"

#include "platform/rtl/FileNames.h"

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

}  // namespace

void TFileColValues::SetFile(const QString &Folder, const TSearchRec &FileInfo, int64_t FileSize)
{
    m_rec = FileInfo;
    m_size = FileSize;
    m_folder = Folder;
    m_fullPath = ConcatPath(Folder, FileInfo.Name);
    m_ext = ExtractFileExt(FileInfo.Name);
    m_niceName.clear();
    m_niceNameSet = false;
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
