/*
 * Path and file-name helpers for a POSIX file system: joining and splitting paths, changing
 * extensions and inserting numbers into names, case-insensitive wildcard matching, name and path
 * validation with German error texts, folder creation behind message dialogs, line appending,
 * image file filters and shortening a path to a pixel width. The extension helpers all find the
 * extension through extIndex, and the unique-name helpers test names through nameTaken. Error
 * texts are built by formatMsg from the message patterns below. ForceDirectoriesMsgLngX validates
 * a path with IsValidPathLng before it asks and creates, and ForceDirectoriesMsgX and
 * ForceDirectoriesMsgAndValidFile feed it the default German patterns.
 */
#include "TavUtilPaths.h"

#include "Dialogs.h"
#include "TavUtilText.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>

// Each pattern takes its fields in the order formatMsg fills them; SMsgIllegalCharInPath, for
// example, expects the field name, the path, the 1-based position and the character.
const QString SMsgNoPath = QStringLiteral("Bitte geben Sie unter \"%s\" einen Ordner an!");
const QString SMsgNoDrive = QStringLiteral(
    "Der unter \"%s\" angegebene Ordner \"%s\" enthält kein gültiges Laufwerk oder keinen gültigen "
    "UNC-Servernamen. Bitte ergänzen Sie eine dieser Angaben.");
const QString SMsgAskCreateDir = QStringLiteral("Der Ordner \"%s\" ist nicht vorhanden. Soll er erstellt werden?");
const QString SMsgOtherCreateDirError = QStringLiteral(
    "Der unter \"%s\" angegebene Ordner \"%s\" konnte aus unbekanntem Grund nicht erstellt werden. Er könnte "
    "ungültig oder schreibgeschützt sein.");
const QString SMsgDirNotCreated = QStringLiteral("Der unter \"%s\" angegebene Ordner \"%s\" konnte nicht angelegt werden.");
const QString SMsgIllegalCharInPath = QStringLiteral(
    "Der unter \"%s\" angegebene Ordner \"%s\" enthält an Position %d das ungültige Zeichen \"%s\".");
const QString SMsgNoFileName = QStringLiteral("Bitte geben Sie unter \"%s\" einen Dateinamen an.");
const QString SMsgIllegalCharInFileName = QStringLiteral(
    "Der unter \"%s\" angegebene Dateiname \"%s\" enthält an Position %d das ungültige Zeichen \"%s\".");
const QString SMsgOverwriteFile = QStringLiteral("Die Datei \"%s\" existiert bereits. Überschreiben?");

namespace {

// Fills %s and %d in order ("%%" is a percent sign). Missing arguments leave
// their placeholder as it is, so a caller's text with fewer fields is harmless.
QString formatMsg(const QString &pattern, const QStringList &args)
{
    // Example: pattern "A %s, %d%%" with args {"x"} gives "A x, %d%"; the %d has no argument left
    // and is copied, and a lone "%" at the very end is copied too.
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar k = pattern[i + 1];
            if (k == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if ((k == u's' || k == u'd') && next < args.size()) {
                out += args[next++];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// 0-based index of the extension's dot, -1 when the name part has none.
qsizetype extIndex(const QString &FileName)
{
    // A dot only counts when it lies after the last separator: "/a.b/c" gives -1, and since
    // lastIndexOf returns -1 without a separator, ".bashrc" gives 0, so its whole name is the
    // extension.
    const qsizetype dot = FileName.lastIndexOf(u'.');
    return dot > FileName.lastIndexOf(PathDelim) ? dot : -1;
}

// Characters never allowed in a file name. Only "/" and NUL are illegal on
// Linux; the others stay refused so that names work on every system.
bool isIllegalNameChar(QChar c)
{
    static const QString set = QStringLiteral("/*?\"<>|\\:");
    // Codes below 32 cover NUL and every other control character.
    return c.unicode() < 32 || set.contains(c);
}

// In a path "/" separates; "\" and ":" have no valid place in one.
bool isIllegalPathChar(QChar c)
{
    // The separator itself is exempted, so only it of the refused set may appear in a path.
    return c != PathDelim && isIllegalNameChar(c);
}

// Any entry, a dangling link included, makes a name unavailable.
bool nameTaken(const QString &name)
{
    const QFileInfo fi(name);
    // exists() follows links and is false for a dangling one, so isSymLink catches that case.
    return fi.exists() || fi.isSymLink();
}

QString zeroPadded(int64_t nr, int minDigits)
{
    // The sign is split off before padding: zeroPadded(-7, 3) gives "-007", not "0-7".
    QString digits = QString::number(nr < 0 ? -nr : nr);
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), u'0'));
    return nr < 0 ? u'-' + digits : digits;
}

} // namespace

// ---------------------------------------------------------------- joining and splitting

QString ConcatPathEx(const QString &Path, const QString &AddToPath, const QString &Separator)
{
    if (Path.isEmpty())
        return AddToPath;
    if (AddToPath.isEmpty())
        return Path;
    // A leading separator on AddToPath is dropped, or failing that a leading "." plus separator,
    // so ConcatPath("/a", "./b") gives "/a/b" with no doubled separator.
    QString add = AddToPath;
    if (!DeleteBeginsWith(add, Separator))
        DeleteBeginsWith(add, u'.' + Separator);
    return MustEndsWith(Separator, Path) + add;
}

QString ConcatPath(const QString &Path, const QString &AddToPath)
{
    return ConcatPathEx(Path, AddToPath, QString(PathDelim));
}

QString ConcatPath(const QString &Path, const QString &AddToPath, const QString &AddToPath2)
{
    // The inner join runs first, so an empty AddToPath gives Path joined with AddToPath2 alone.
    return ConcatPath(Path, ConcatPath(AddToPath, AddToPath2));
}

QString ConcatURL(const QString &URL, const QString &AddToURL)
{
    // URLs are always joined with "/", whatever the local separator is.
    return ConcatPathEx(URL, AddToURL, QStringLiteral("/"));
}

QString ExtractLastDir(const QString &s, QChar Separator, int DirCount)
{
    if (s.isEmpty() || DirCount <= 0)
        return QString();
    QString t = s;
    if (t.size() == 1)
        return t;   // the root names itself
    // A trailing separator is removed first so that "/a/b/" is searched as "/a/b" and an empty
    // last segment is not counted.
    if (EndsWith(t, QString(Separator)))
        t.chop(1);
    const int p = PosLRNr(Separator, t, DirCount);
    return p == 0 ? t : t.mid(p);
}

// Example: "/a/b/" and "/a/b.txt" both give "/a/"; a name without a separator gives an empty
// string, and "/" stays "/".
QString DelLastDirOrFile(const QString &s)
{
    QString t = s;
    if (t.size() > 1 && t.endsWith(PathDelim))
        t.chop(1);
    return t.left(t.lastIndexOf(PathDelim) + 1);
}

QString RemoveTrailingBackslash(const QString &s)
{
    // At least two characters are required so that the root "/" keeps its separator.
    if (s.size() >= 2 && s.endsWith(PathDelim))
        return s.left(s.size() - 1);
    return s;
}

QString ChangeFileExtTav(const QString &FileName, const QString &NewExtension)
{
    if (FileName.isEmpty())
        return QString();
    const qsizetype dot = extIndex(FileName);
    const QString base = dot >= 0 ? FileName.left(dot) : FileName;
    // An empty NewExtension still leaves a dot ("a.txt" gives "a."); an extension without a dot
    // gets one ("png" gives "a.png").
    return base + MustBeginsWith(u'.', NewExtension.isEmpty() ? QStringLiteral(".") : NewExtension);
}

QString DeleteFileExt(const QString &FileName)
{
    const qsizetype dot = extIndex(FileName);
    return dot >= 0 ? FileName.left(dot) : FileName;
}

QString FileNameInsertNr(const QString &FileName, int Nr, int MinDigits, const QString &Separator)
{
    // A MinDigits of zero or less inserts nothing. Example: ("/x/pic.jpg", 5, 3, "_") gives
    // "/x/pic_005.jpg".
    if (MinDigits <= 0)
        return FileName;
    const QString insert = Separator + zeroPadded(Nr, MinDigits);
    const qsizetype dot = extIndex(FileName);
    if (dot < 0)
        return FileName + insert;
    return FileName.left(dot) + insert + FileName.mid(dot);
}

QString UniqueFileName(const QString &FileName, const QString &Separator, int FirstNumber, bool AlwaysAddNumber)
{
    // Numbers are tried unpadded from FirstNumber upward, e.g. "a.txt" with "-" and 1 tries
    // "a-1.txt", "a-2.txt", and the first free candidate is returned.
    if (!AlwaysAddNumber && !nameTaken(FileName))
        return FileName;
    const qsizetype dot = extIndex(FileName);
    const QString base = dot >= 0 ? FileName.left(dot) : FileName;
    const QString ext = dot >= 0 ? FileName.mid(dot) : QString();
    for (int64_t n = FirstNumber;; ++n) {
        const QString candidate = base + Separator + QString::number(n) + ext;
        if (!nameTaken(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------- file masks

bool Matches(const QString &Mask, const QString &Str, QChar ManySymbol, QChar ExactOneSymbol)
{
    // Both sides are upper-cased, so matching ignores case. An empty mask matches nothing; an
    // empty string matches only a mask made of ManySymbol alone.
    const QString m = AnsiUpperCase(Mask);
    const QString t = AnsiUpperCase(Str);
    if (m.isEmpty())
        return false;
    if (t.isEmpty()) {
        for (QChar c : m) {
            if (c != ManySymbol)
                return false;
        }
        return true;
    }
    // Greedy walk; on a mismatch the last "*" takes one more character.
    qsizetype mi = 0, ti = 0, starMask = -1, starText = 0;
    while (ti < t.size()) {
        if (mi < m.size() && m[mi] == ManySymbol) {
            starMask = ++mi;
            starText = ti;
        } else if (mi < m.size() && (m[mi] == ExactOneSymbol || m[mi] == t[ti])) {
            ++mi;
            ++ti;
        } else if (starMask >= 0) {
            mi = starMask;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask may match nothing.
    while (mi < m.size() && m[mi] == ManySymbol)
        ++mi;
    return mi == m.size();
}

bool Matches(const TStrings &Masks, const QString &s, bool ListWithNoExtension, QChar ManySymbol,
             QChar ExactOneSymbol)
{
    QString name = s;
    // With ListWithNoExtension an extensionless name gets a trailing ".", so a mask such as "*."
    // selects exactly those names.
    if (ListWithNoExtension && extIndex(name) < 0)
        name += u'.';
    for (int i = 0; i < Masks.Count(); ++i) {
        if (Matches(Masks[i], name, ManySymbol, ExactOneSymbol))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- tests

bool IsUNC(const QString &)
{
    // Returns false for any input.
    return false;
}

bool HasDrive(const QString &Path)
{
    // A path counts as having a drive when it is absolute.
    return Path.startsWith(PathDelim);
}

bool HasDriveOnly(const QString &Path)
{
    return Path == QStringLiteral("/");
}

bool IsMountRoot(const QString &Dir)
{
    const QByteArray path = EncodeFileName(Dir);
    if (path.isEmpty())
        return false;
#ifdef STATX_ATTR_MOUNT_ROOT
    // statx is used only when its attribute mask reports that the mount-root flag is supported;
    // otherwise the stat comparison below decides.
    struct statx sx {};
    if (statx(AT_FDCWD, path.constData(), 0, STATX_TYPE, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return S_ISDIR(sx.stx_mode) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
#endif
    struct stat self {}, parent {};
    if (stat(path.constData(), &self) != 0 || !S_ISDIR(self.st_mode))
        return false;
    if (stat((path + "/..").constData(), &parent) != 0)
        return false;
    // A mount point lies on another device than its parent; the root is its own parent, so the
    // inode numbers match there.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool SameDir(const QString &Dir1, const QString &Dir2)
{
    // Only a missing trailing separator is evened out; case, "." parts and links are not resolved,
    // so "/a" and "/a/" are the same while "/a/." is not.
    return MustEndsWith(PathDelim, Dir1) == MustEndsWith(PathDelim, Dir2);
}

bool IsValidFileName(const QString &FileName, int &IllegalPos, const QString &ExtraIllegalChars)
{
    // IllegalPos is 1-based and stays 0 for an empty name. Example: "a:b" gives 2.
    IllegalPos = 0;
    if (FileName.isEmpty())
        return false;
    for (qsizetype i = 0; i < FileName.size(); ++i) {
        if (isIllegalNameChar(FileName[i]) || ExtraIllegalChars.contains(FileName[i])) {
            IllegalPos = int(i + 1);
            return false;
        }
    }
    return true;
}

bool IsValidFileName(const QString &FileName, QString &ErrorMessage, const QString &FileEditField,
                     const QString &ExtraIllegalChars)
{
    int pos = 0;
    if (IsValidFileName(FileName, pos, ExtraIllegalChars)) {
        ErrorMessage.clear();
        return true;
    }
    if (FileName.isEmpty())
        ErrorMessage = formatMsg(SMsgNoFileName, {FileEditField});
    else
        ErrorMessage = formatMsg(SMsgIllegalCharInFileName,
                                 {FileEditField, FileName, QString::number(pos), QString(FileName[pos - 1])});
    return false;
}

bool IsValidPathLng(const QString &Path, QString &ErrorMessage, const QString &DirEditField, const QString &MsgNoPath,
                    const QString &MsgNoDrive, const QString &MsgIllegalCharInPath, const QString &ExtraIllegalChars)
{
    ErrorMessage.clear();
    // The lambda takes a 0-based index and reports it 1-based together with the character at it.
    auto illegal = [&](qsizetype index) {
        ErrorMessage = formatMsg(MsgIllegalCharInPath,
                                 {DirEditField, Path, QString::number(index + 1), QString(Path[index])});
        return false;
    };
    if (Path.isEmpty()) {
        ErrorMessage = formatMsg(MsgNoPath, {DirEditField});
        return false;
    }
    // Checks run in this order: characters, then an absolute start, then doubled separators.
    for (qsizetype i = 0; i < Path.size(); ++i) {
        if (isIllegalPathChar(Path[i]) || ExtraIllegalChars.contains(Path[i]))
            return illegal(i);
    }
    if (!HasDrive(Path)) {
        ErrorMessage = formatMsg(MsgNoDrive, {DirEditField, Path});
        return false;
    }
    const qsizetype doubled = Path.indexOf(QStringLiteral("//"));
    // The second separator of the pair is reported: "/a//b" gives position 4.
    if (doubled >= 0)
        return illegal(doubled + 1);
    return true;
}

// ---------------------------------------------------------------- file system and dialogs

bool ForceDirectoriesMsgLngX(const QString &NewDir, const QString &DirEditField, const QString &MsgUserNoCreate,
                             const QString &MsgNoPath, const QString &MsgNoDrive, const QString &MsgAskCreateDir,
                             const QString &MsgOtherCreateDirError, const QString &MsgDirNotCreated,
                             const QString &MsgIllegalCharInPath, bool Confirm)
{
    QString error;
    if (!IsValidPathLng(NewDir, error, DirEditField, MsgNoPath, MsgNoDrive, MsgIllegalCharInPath)) {
        MessageDlg(error, mtError, mbOKOnly);
        return false;
    }
    // A directory that already exists is accepted with no dialog.
    if (QFileInfo(NewDir).isDir())
        return true;
    if (Confirm
        && MessageDlg(formatMsg(MsgAskCreateDir, {NewDir}), mtConfirmation, mbYesNo) != mrYes) {
        if (!MsgUserNoCreate.isEmpty())
            MessageDlg(MsgUserNoCreate, mtError, mbOKOnly);
        return false;
    }
    // The first message covers a failed mkpath, the second a folder that is still missing
    // afterwards.
    if (!QDir().mkpath(NewDir)) {
        MessageDlg(formatMsg(MsgOtherCreateDirError, {DirEditField, NewDir}), mtError, mbOKOnly);
        return false;
    }
    if (!QFileInfo(NewDir).isDir()) {
        MessageDlg(formatMsg(MsgDirNotCreated, {DirEditField, NewDir}), mtError, mbOKOnly);
        return false;
    }
    return true;
}

bool ForceDirectoriesMsgX(const QString &NewDir, const QString &DirEditField, const QString &MsgUserNoCreate,
                          bool Confirm)
{
    return ForceDirectoriesMsgLngX(NewDir, DirEditField, MsgUserNoCreate, SMsgNoPath, SMsgNoDrive, SMsgAskCreateDir,
                                   SMsgOtherCreateDirError, SMsgDirNotCreated, SMsgIllegalCharInPath, Confirm);
}

bool ForceDirectoriesMsgAndValidFile(const QString &NewDirAndFile, const QString &DirAndFileEditField,
                                     const QString &MsgUserNoCreate, bool Confirm)
{
    // The directory part keeps its trailing separator; a name without a separator leaves it empty,
    // which IsValidPathLng reports as a missing folder.
    const qsizetype slash = NewDirAndFile.lastIndexOf(PathDelim);
    const QString dir = NewDirAndFile.left(slash + 1);
    const QString name = NewDirAndFile.mid(slash + 1);
    if (!ForceDirectoriesMsgX(dir, DirAndFileEditField, MsgUserNoCreate, Confirm))
        return false;
    QString error;
    if (!IsValidFileName(name, error, DirAndFileEditField)) {
        MessageDlg(error, mtError, mbOKOnly);
        return false;
    }
    return true;
}

bool UniqueFileNameMultiMsg(int &MsgRes, QString &FileName, const QString &Separator)
{
    // MsgRes carries answers across a batch and starts at -1. Yes and No apply to one file and are
    // reset, while YesToAll and NoToAll persist, so later calls skip both the dialog and the
    // existence test.
    if (MsgRes == mrYes || MsgRes == mrNo)
        MsgRes = -1;
    if (MsgRes == -1) {
        if (!nameTaken(FileName))
            return true;
        MsgRes = MessageDlg(formatMsg(SMsgOverwriteFile, {FileName}), mtWarning,
                            MsgBtns(mbYes, mbNo, mbAbort, mbNoToAll, mbYesToAll));
    }
    switch (MsgRes) {
    case mrYes:
    case mrYesToAll:
        return true;
    case mrNo:
    case mrNoToAll:
        // Without AlwaysAddNumber a name that is free is returned unchanged, so a persisting
        // NoToAll only renames files that exist.
        FileName = UniqueFileName(FileName, Separator, 1, false);
        return true;
    default:
        return false;
    }
}

QString GetLongFilename(const QString &ShortName)
{
    // No short names here: every name already is its long name.
    return ShortName;
}

QString GetNiceFileName(const QString &FileName)
{
    // Folder names carry no separate display names here, and extensions are
    // always shown.
    return FileName;
}

void FileAppend(const QString &FileName, const QString &Line)
{
    QFile f(FileName);
    // Each line is written as Windows-1252 text ending in CR LF; an open, write or flush failure
    // raises EInOutError with the error text and the file name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)
        || f.write(UnicodeToCp1252(Line + QStringLiteral("\r\n"))) < 0 || !f.flush()) {
        throw EInOutError(f.errorString() + QStringLiteral("\r\nDatei: ") + FileName);
    }
}

QString GetImgFilesFilter()
{
    QStringList masks;
    // Masks are lower-cased and then deduplicated, so formats reported as "JPG" and "jpg" yield
    // one "*.jpg".
    for (const QByteArray &fmt : QImageReader::supportedImageFormats())
        masks << QStringLiteral("*.") + QString::fromLatin1(fmt).toLower();
    masks.removeDuplicates();
    return masks.join(u';');
}

QString FileFilterGetAllFilter(const QString &Filter)
{
    // The filter alternates description and mask, so even indexes are descriptions. Example:
    // "Bilder|*.png|Alle Dateien|*.*" gives "*.*", the mask after the first description beginning
    // with "Alle".
    const QStringList parts = Filter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        if (BeginsWith(parts[i], QStringLiteral("Alle")))
            return i + 1 < parts.size() ? parts[i + 1] : QString();
    }
    return QString();
}

QString DeleteDuplicateExtensions(const QString &Extensions)
{
    // The list is sorted and ignores duplicates, so the extensions come back in that list's sort
    // order.
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupIgnore);
    list.SetDelimiter(u';');
    list.SetDelimitedText(Extensions);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        if (!list[i].isEmpty())   // "a;;b" holds no empty extension
            out << list[i];
    }
    return out.join(u';');
}

namespace {

const QString kEllipsisDir = QStringLiteral("\u2026/");

// Drops the first folder of Dir ("/a/b/" -> "/…/b/", "…/b/" -> "…/", "…/" -> "").
void CutFirstDirectory(QString &Dir)
{
    // The leading separator is taken off and put back at the end so the shortened directory stays
    // absolute.
    const bool root = Dir.startsWith(PathDelim);
    if (root)
        Dir.remove(0, 1);
    if (Dir.startsWith(kEllipsisDir))
        Dir.remove(0, kEllipsisDir.size());
    const qsizetype p = Dir.indexOf(PathDelim);
    if (p >= 0)
        Dir = kEllipsisDir + Dir.mid(p + 1);
    else
        Dir.clear();
    if (root)
        Dir.prepend(PathDelim);
}

} // namespace

// Only the folder part is shortened, from the front, until the text fits MaxLen pixels or no
// folder is left, so the result can still be wider. Example: "/home/u/d/a.txt" becomes
// "/…/u/d/a.txt", "/…/d/a.txt", "/…/a.txt", "…/a.txt" and finally "a.txt".
QString MinimizeName(const QString &FileName, const QFontMetrics &Metrics, int MaxLen)
{
    const qsizetype slash = FileName.lastIndexOf(PathDelim);
    QString dir = FileName.left(slash + 1);
    const QString name = FileName.mid(slash + 1);
    QString result = FileName;
    const QString rootOnly = QString(PathDelim) + kEllipsisDir;
    while (!dir.isEmpty() && Metrics.horizontalAdvance(result) > MaxLen) {
        const QString before = dir;
        if (dir == rootOnly)
            dir = kEllipsisDir;
        else
            CutFirstDirectory(dir);
        // CutFirstDirectory turns "/" back into "/", so the loop would never end without clearing
        // it.
        if (dir == before)  // "/" alone cannot be cut further
            dir.clear();
        result = dir + name;
    }
    return result;
}
