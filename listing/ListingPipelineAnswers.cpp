// Answers to the export run's pull: records, values, group rows, the footer
// and the HTML of the folder tree. Main thread, after the scan has ended.
#include "ListingPipeline.h"

#include "foundation/TavUtilCompare.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilFileInfo.h"
#include "foundation/TavUtilImage.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/TavUtilText.h"

#include <QIcon>
#include <QPainter>

namespace {

// Joins the lines inside one cell, such as a group title and its count line.
const QString kCrLf = QStringLiteral("\r\n");
// Width of each tree picture; a picture row is the node's depth times this width.
constexpr int kTreePictureWidth = 20;
constexpr int kIconSize = 16;

bool isReportFormat(TExpFormat f)
{
    // These formats draw tree lines as pictures; all other formats use the text symbols.
    return f == efRTFImage || f == efPDF || f == efPrint || f == efImage;
}

QString bytesText(int64_t Size)
{
    // The ",0" pattern groups the digits with thousands separators and shows no decimals.
    return FormatFloat(QStringLiteral(",0"), double(Size));
}

} // namespace

// ---------------------------------------------------------------- fields

QString TListingPipeline::GetDefFieldCaptionSpecial(const QString &Name)
{
    // Matched case-insensitively; a name not in the table returns an empty string, so the caller
    // falls back to the column captions.
    static const std::pair<const char16_t *, const char16_t *> captions[] = {
        {u"DirName", u"Ordner"},
        {u"DirFileCount", u"Dateien"},
        {u"DirSizeBytes", u"Ordnergröße [Bytes]"},
        {u"DirSizeNice", u"Ordnergröße"},
        {u"DirFileCountWithSubdirs", u"Dateien (mit Unterordnern)"},
        {u"DirSizeBytesWithSubdirs", u"Ordnergröße [Bytes] (mit Unterordnern)"},
        {u"DirSizeNiceWithSubdirs", u"Ordnergröße (mit Unterordnern)"},
    };
    for (const auto &[name, caption] : captions)
        if (Name.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(caption);
    return QString();
}

void TListingPipeline::ExportAssiGetDefFieldCaption(TExportAssi *, TExpField &Field, QString &Value)
{
    Value = GetDefFieldCaptionSpecial(Field.Name);
    if (Value.isEmpty()) {
        TFileInfoCol col;
        // Maps a field name to its column kind by putting "fst" in front of it, e.g.
        // "FileSizeBytes" becomes fstFileSizeBytes; an unknown name falls back to fstNone.
        col.FillProperties(StrToFileSelType(QStringLiteral("fst") + Field.Name, fstNone));
        Value = col.Caption;
    }
}

void TListingPipeline::AddDirFields(bool WithCounts, TExpFieldList &List)
{
    const TListingOptions &o = *m_opt;
    const auto add = [&List](const QString &name, int index, TAlignment alignment, TContentType type, int chars,
                             int mm) {
        auto f = std::make_unique<TExpField>();
        f->Name = name;
        f->Caption = GetDefFieldCaptionSpecial(name);
        f->Selected = true;
        f->Index = index;
        f->Alignment = alignment;
        f->ContentType = type;
        f->WidthInChars = chars;
        f->WidthInMM = mm;
        // Only the folder name column carries an image, namely the tree pictures drawn in
        // ExportAssiGetValue.
        f->HasImage = name == u"DirName";
        f->CorrectWith();
        List.Add(std::move(f));
    };
    add(QStringLiteral("DirName"), 0, taLeftJustify, ctString, 30, 100);
    // Count and size fields exist only in the full-path layout with group headers and WithCounts
    // set; every other case gets the folder name alone.
    if (!WithCounts || !o.GroupHeader || !isFullPath())
        return;
    // The suffix picks the variant that includes subfolders, e.g. the nice size with subfolder
    // counting becomes "DirSizeNiceWithSubdirs", which ExportAssiGetValue answers from the
    // WithSubDirs totals.
    const QString with = countWithSubDirs() ? QStringLiteral("WithSubdirs") : QString();
    if (o.ShowDirFileCount)
        add(QStringLiteral("DirFileCount") + with, 1, taRightJustify, ctInteger, 9, 0);
    if (o.ShowDirSize)
        add((o.ShowDirSizeNice ? QStringLiteral("DirSizeNice") : QStringLiteral("DirSizeBytes")) + with, 2,
            taRightJustify, ctString, 15, 0);
}

// ---------------------------------------------------------------- records

void TListingPipeline::ExportAssiHighlightGroupHeader(TExportAssi *, bool &DoIt)
{
    const TListingOptions &o = *m_opt;
    DoIt = isList() && (o.GroupHeader || o.FooterFileCount || o.FooterFileSize);
}

bool TListingPipeline::ExportAssiHasNextRecord(TExportAssi *Sender)
{
    // Records end differently per layout: the tree ends when the GetNext walk yields null, the
    // full-path layout at the end of the folder list, and the list layout at the last table row.
    if (isTree())
        return m_actFolder != nullptr;
    if (isFullPath())
        return m_folderInfosDirList && Sender->RecNo < int(m_folderInfosDirList->size());
    return Sender->RecNo < m_files.Count();
}

void TListingPipeline::ExportAssiNextRecord(TExportAssi *)
{
    // Only the tree keeps its own cursor; the other layouts index by the component's RecNo.
    if (isTree() && m_actFolder)
        m_actFolder = m_actFolder->GetNext();
}

int TListingPipeline::CompareFolderInfo(const TFolderInfo *Item1, const TFolderInfo *Item2)
{
    return CompareFileName(Item1->DirFull, Item2->DirFull);
}

bool TListingPipeline::IsRootFolder(const TFolderInfo *Node)
{
    // A root folder is one without a parent or one whose parent has none, i.e. a location directly
    // below the scan root.
    return !Node->Parent || !Node->Parent->Parent;
}

void TListingPipeline::ExportAssiGetGroupHeader(TExportAssi *Sender, TStringList &Cells, bool &IsNewGroup,
                                                bool &PrintBand, bool &IncRecNo)
{
    const TListingOptions &o = *m_opt;
    if (!isList() || !o.GroupHeader)
        return;
    IncRecNo = true;
    const bool csvCols = o.HeaderFooterCSVwithCols && Sender->ExpFormat == efCSV;
    const QString group = m_files.GetCell(m_colPath, Sender->RecNo);
    // The first record always opens a group; after that, a group is new when the path cell differs
    // from the previous record's path.
    IsNewGroup = !m_oldGroupSet || group != m_oldGroup;
    if (!IsNewGroup)
        return;

    QString title = group;
    QString base;
    // The base is the first listed folder whose key is a prefix of the group's key. Once its band
    // has been printed, later titles show only the part below the base. Before that, a deeper
    // group whose entry holds more than one listed folder shows the base, a line break and the
    // rest.
    for (TDirFolder *f : m_foldersToList) {
        const QString b = folderKey(f->Dir());
        if (!folderKey(group).startsWith(b))
            continue;
        base = b;
        if (m_basePathPrinted.contains(base))
            title = group.mid(base.size());
        else if (group.size() > base.size() && m_foldersToList.HasSubDirsListed(f->Dir()))
            title = base + kCrLf + group.mid(base.size());
        break;
    }
    m_oldGroupSet = true;
    m_oldGroup = group;

    TFolderInfo *info = nullptr;
    // The folder record is looked up only when empty folders may be hidden or counts or sizes are
    // shown.
    if ((!ShowEmptyDirs() || o.ShowDirFileCount || o.ShowDirSize) && m_folderInfos)
        info = m_folderInfos->value(folderKey(group), nullptr);
    // For CSV with columns, the title, count, byte size and nice size go into separate cells
    // instead of extra lines of the title.
    if (csvCols)
        Cells.Add(title);
    if (info) {
        const int64_t count = countWithSubDirs() ? info->FilesWithSubDirs : info->Files;
        const int64_t size = countWithSubDirs() ? info->SizeWithSubDirs : info->Size;
        const bool hasFiles = count > 0;
        if (hasFiles) {
            if (o.ShowDirFileCount) {
                if (csvCols)
                    Cells.Add(QString::number(count));
                else
                    title += kCrLf + PluralCaption2(count, QStringLiteral("Datei"), QStringLiteral("Dateien"), false);
            }
            if (o.ShowDirSize) {
                if (csvCols) {
                    Cells.Add(bytesText(size));
                    Cells.Add(FileSizeFormat(size));
                } else {
                    title += (o.ShowDirFileCount ? QStringLiteral(" mit ") : kCrLf + QStringLiteral("Größe: "))
                             + bytesText(size) + QStringLiteral(" Bytes (") + FileSizeFormat(size) + u')';
                }
            }
        }
        if (!csvCols)
            Cells.Add(title);
        // A folder without files prints no band when empty folders are hidden; a group without a
        // folder record always prints.
        PrintBand = ShowEmptyDirs() || hasFiles;
    } else {
        if (!csvCols)
            Cells.Add(title);
        PrintBand = true;
    }

    // A cell that holds only a drive gets the volume label in front when one is shown and found,
    // e.g. "Label (X)".
    if (Cells.Count() > 0 && HasDriveOnly(Cells[0])) {
        const QString label = o.ShowVolumeName ? GetVolumeLabel(Cells[0]) : QString();
        if (!label.isEmpty())
            Cells.SetStrings(0, label + QStringLiteral(" (") + Cells[0] + u')');
    }
    // The base counts as printed only once a band was printed, so a hidden empty first group
    // leaves the full base path for the next group.
    if (PrintBand && !base.isEmpty())
        m_basePathPrinted.insert(base);
}

void TListingPipeline::ExportAssiGetFooter(TExportAssi *, QString &s)
{
    const TListingOptions &o = *m_opt;
    // Without a search thread the footer stays empty; the totals are the scan root's figures
    // including subfolders.
    if (!m_searchThread)
        return;
    const TFolderInfo *root = m_searchThread->FindFile()->Root();
    if (o.FooterFileCount)
        s = PluralCaption2(root->FilesWithSubDirs, QStringLiteral("Datei"), QStringLiteral("Dateien"), true);
    if (o.FooterFileSize) {
        if (o.FooterFileCount)
            s += kCrLf;
        s += QStringLiteral("Gesamtgröße: ") + bytesText(root->SizeWithSubDirs) + QStringLiteral(" Bytes (")
             + FileSizeFormat(root->SizeWithSubDirs) + u')';
    }
}

// ---------------------------------------------------------------- values

void TListingPipeline::makeTreePictures(int ContentHeight)
{
    // The pictures are made only once, so the ContentHeight of the first call sets their height
    // for the whole run.
    if (!m_imgTreeLevelSymbol.isNull())
        return;
    const int h = std::max(ContentHeight, 1);
    const int w = kTreePictureWidth;
    // With a width of 20, the vertical line runs at x = 8.
    const int x = int(Round(0.4 * w));
    const auto picture = [&](bool full, bool branch) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 2));
        // The last sibling's picture stops the vertical line halfway, which gives the corner
        // shape.
        p.drawLine(x, 0, x, full ? h : h / 2);
        if (branch)
            p.drawLine(x, h / 2, w, h / 2);
        return img;
    };
    m_imgTreeLevelSymbol = picture(true, false);
    m_imgTreeDirSymbolMore = picture(true, true);
    m_imgTreeDirSymbolLast = picture(false, true);
}

QString TListingPipeline::dirValue(const TFolderInfo &Node, bool Pictures, QImage &Image)
{
    const TListingOptions &o = *m_opt;
    QString prefix;
    // Each depth level gets one cell. An ancestor with a following sibling puts the level line
    // into its column, other columns keep the empty symbol, and the last cell shows the node's own
    // branch. For depth 3, ancestors at depths 1 and 2 fill cells 0 and 1, and the node fills cell
    // 2.
    if (isTree() && Node.Depth > 0) {
        const int depth = Node.Depth;
        std::vector<QString> cells(size_t(depth), m_treeEmptySymbol);
        std::unique_ptr<QPainter> painter;
        if (Pictures) {
            Image = QImage(depth * m_imgTreeLevelSymbol.width(), m_imgTreeLevelSymbol.height(), QImage::Format_RGB32);
            Image.fill(Qt::white);
            painter = std::make_unique<QPainter>(&Image);
        }
        const int pw = m_imgTreeLevelSymbol.width();
        for (const TFolderInfo *a = Node.Parent; a && a->Depth >= 1; a = a->Parent) {
            if (!a->GetNextSibling())
                continue;
            cells[size_t(a->Depth - 1)] = m_treeLevelSymbol;
            if (painter)
                painter->drawImage((a->Depth - 1) * pw, 0, m_imgTreeLevelSymbol);
        }
        const bool more = Node.GetNextSibling() != nullptr;
        cells[size_t(depth - 1)] = more ? m_treeDirSymbol : m_treeDirLastSymbol;
        if (painter)
            painter->drawImage((depth - 1) * pw, 0, more ? m_imgTreeDirSymbolMore : m_imgTreeDirSymbolLast);
        // The text prefix is left out for pictures and for HTML, where the nested lists built in
        // EvGetHtmlCode show the tree.
        if (!Pictures && m_exportAssi.ExpFormat != efHTML)
            for (const QString &s : cells)
                prefix += s;
    }

    QString suffix;
    if (isTree() && o.GroupHeader) {
        const int64_t count = countWithSubDirs() ? Node.FilesWithSubDirs : Node.Files;
        const int64_t size = countWithSubDirs() ? Node.SizeWithSubDirs : Node.Size;
        QString countText, sizeText;
        if (o.ShowDirFileCount && count > 0)
            countText = PluralCaption2(count, QStringLiteral("Datei"), QStringLiteral("Dateien"), false);
        if (o.ShowDirSize && size > 0)
            sizeText = o.ShowDirSizeNice ? FileSizeFormat(size) : bytesText(size) + QStringLiteral(" Bytes");
        // This gives e.g. "3 Dateien mit" plus the size text; when counts or sizes are shown but
        // both are zero, the text is "leer".
        suffix = ConcatSeparator(QStringLiteral(" mit "), countText, sizeText);
        if ((o.ShowDirFileCount || o.ShowDirSize) && suffix.isEmpty())
            suffix = QStringLiteral("leer");
        if (!suffix.isEmpty())
            suffix = QStringLiteral("   (") + suffix + u')';
    }
    return prefix + Node.Dir + suffix;
}

void TListingPipeline::ExportAssiGetValue(TExportAssi *Sender, TExpField &Field, QString &Value, QImage &Image,
                                          int &, int &ContentHeight)
{
    if (!isList()) {
        const TFolderInfo *node = nullptr;
        if (isTree())
            node = m_actFolder;
        else if (m_folderInfosDirList && Sender->RecNo >= 0 && Sender->RecNo < int(m_folderInfosDirList->size()))
            node = (*m_folderInfosDirList)[size_t(Sender->RecNo)];
        // A full-path RecNo outside the folder list, or the end of the tree walk, leaves Value
        // unchanged.
        if (!node)
            return;
        const QString &name = Field.Name;
        if (name == u"DirName") {
            const bool pictures = isReportFormat(Sender->ExpFormat);
            if (pictures)
                makeTreePictures(ContentHeight);
            Value = dirValue(*node, pictures, Image);
        } else if (name == u"DirFileCount") {
            Value = QString::number(node->Files);
        } else if (name == u"DirSizeBytes") {
            Value = bytesText(node->Size);
        } else if (name == u"DirSizeNice") {
            Value = FileSizeFormat(node->Size);
        } else if (name == u"DirFileCountWithSubdirs") {
            Value = QString::number(node->FilesWithSubDirs);
        } else if (name == u"DirSizeBytesWithSubdirs") {
            Value = bytesText(node->SizeWithSubDirs);
        } else if (name == u"DirSizeNiceWithSubdirs") {
            Value = FileSizeFormat(node->SizeWithSubDirs);
        }
        return;
    }

    // User columns start after the path and is-dir columns, so a field's Index is offset by
    // m_colFirstUserCol.
    Value = m_files.GetCell(m_colFirstUserCol + Field.Index, Sender->RecNo);
    // The preview cell holds the file path; the text is cleared even when no image is made.
    if (Field.Name == u"ImagePreview") {
        if (m_showImgCols) {
            QImage picture;
            if (FileToBitmap(Value, picture))
                Image = picture;
        }
        Value.clear();
    } else if (Field.Name == u"FileIcon") {
        if (m_showImgCols) {
            Image = QImage(kIconSize, kIconSize, QImage::Format_RGB32);
            Image.fill(Qt::white);
            // The cell holds a theme icon name; if none is found, a blank white 16-pixel image is
            // still sent.
            const QIcon icon = QIcon::fromTheme(Value);
            if (!icon.isNull()) {
                QPainter p(&Image);
                icon.paint(&p, 0, 0, kIconSize, kIconSize);
            }
        }
        Value.clear();
    }
}

// ---------------------------------------------------------------- HTML of the tree

void TListingPipeline::EvGetHtmlCode(TExportAssi *Sender, THtmlPart Part, QString &Code)
{
    // Only the tree layout writes its own HTML; other layouts leave Code as the component passed
    // it.
    if (!isTree())
        return;
    const TFolderInfo *node = m_actFolder;
    switch (Part) {
    case hcLineBegin:
    case hcLineEnd:
        Code.clear();
        break;
    case hcCellBegin:
        Code.clear();
        // Each location starts a new top-level list and closes the previous location's list,
        // unless it is the first record.
        if (node && IsRootFolder(node)) {
            if (Sender->RecNo > 0)
                Code += QStringLiteral("</ul>") + kCrLf;
            Code += QStringLiteral("<ul class=\"dirtree\">") + kCrLf;
        }
        Code += QStringLiteral("<li>");
        if (node && IsRootFolder(node))
            Code += QStringLiteral("<span class=\"root\">");
        break;
    case hcCellEnd: {
        Code.clear();
        if (!node)
            break;
        const bool root = IsRootFolder(node);
        if (root)
            Code += QStringLiteral("</span>");
        // A folder with subfolders leaves its item open and starts a nested list, which its last
        // descendant closes.
        if (node->Childs.Count() > 0) {
            Code += kCrLf + QStringLiteral("<ul>");
            break;
        }
        Code += QStringLiteral("</li>");
        // The last subfolder closes its parent's list, and so on upwards
        // while the parents are last subfolders too; a location's own list
        // is closed by the next location or after the last record.
        if (root || node->GetNextSibling())
            break;
        const QString close = kCrLf + QStringLiteral("</ul>") + kCrLf + QStringLiteral("</li>");
        Code += close;
        for (const TFolderInfo *a = node->Parent; a && !IsRootFolder(a) && !a->GetNextSibling(); a = a->Parent)
            Code += close;
        break;
    }
    case hcFooterBegin:
        Code = QStringLiteral("<p>");
        break;
    case hcFooterEnd:
        Code = QStringLiteral("</p>");
        break;
    case hcAfterLastRecord:
        // Closes the list of the last location, which no following location closed.
        Code = QStringLiteral("</ul>");
        break;
    }
}
