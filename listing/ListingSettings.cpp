/*
 * Reads and writes a listing job and the main window's options as ini keys. TListingJob::SaveToIni
 * and LoadFromIni pair each key, page field by page field, with the shared AttrKeys table and the
 * symbol and field-list helpers keeping both directions alike. LoadFromFile and SaveToFile wrap
 * them around a file-backed TTavIni whose automatic save is turned off, so only CommitSettingsFile
 * writes to disk. Reset reuses LoadFromIni on an empty in-memory ini to reach every default.
 * TMainSettings and SaveMainSettings add the window's own keys and the program ini's layout.
 */
#include "ListingSettings.h"

#include "ReaderFileTypes.h"
#include "foundation/Dialogs.h"
#include "foundation/TavIni.h"
#include "foundation/TavIniUtil.h"
#include "foundation/TavUtilText.h"

#include <QFileInfo>
#include <cmath>

namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString FolderPrefix = QStringLiteral("Folder");
const QString FileExtPrefix = QStringLiteral("FileExt");

// Tree symbols keep their blanks through the ini: "#" doubled, then blanks as "#".
QString EscapeSymbol(const QString &Symbol)
{
    // Example: "a#b " becomes "a##b " after doubling and then "a##b#" once the blank is replaced.
    return DoubleChar(Symbol, u'#').replace(u' ', u'#');
}

QString UnescapeSymbol(const QString &Stored, const QString &Default)
{
    // The page default is passed as the fallback to StrDef, so the tree symbols always come from
    // here or from TListingPageState's defaults.
    return StrDef(ReplaceEscapeDouble(Stored, u'#', QStringLiteral(" ")), Default);
}

// Pairs an ini key with a pointer to a three-state page member, so one loop can both save and load
// all attribute filters.
struct AttrKey {
    const char16_t *key;
    TBoolean3 TListingPageState::*member;
};

// Shared by SaveToIni and LoadFromIni, so a key added here is written and read under the same
// name.
const AttrKey AttrKeys[] = {
    {u"ShowAttrArchiv", &TListingPageState::ShowAttrArchiv},
    {u"ShowAttrHidden", &TListingPageState::ShowAttrHidden},
    {u"ShowAttrReadOnly", &TListingPageState::ShowAttrReadOnly},
    {u"ShowAttrSystem", &TListingPageState::ShowAttrSystem},
    {u"ShowAttrCompressed", &TListingPageState::ShowAttrCompressed},
    {u"ShowAttrEncrypted", &TListingPageState::ShowAttrEncrypted},
    {u"ShowAttrTemporary", &TListingPageState::ShowAttrTemporary},
    {u"ShowAttrOffline", &TListingPageState::ShowAttrOffline},
    {u"ShowAttrReparsePoint", &TListingPageState::ShowAttrReparsePoint},
    {u"ShowAttrSparseFile", &TListingPageState::ShowAttrSparseFile},
};

// Used when the stored field list yields no known field.
const std::vector<TFileSelType> DefaultFields{fstFileNameExtReal, fstFileSizeBytes, fstFileModifyDate,
                                              fstFileModifyTime};

// Every field is followed by a comma, so [a, b] gives "a,b,"; StrToFields skips the empty part
// after the last comma.
QString FieldsToStr(const std::vector<TFileSelType> &Fields)
{
    QString s;
    for (TFileSelType k : Fields)
        s += FileSelTypeToStr(k) + u',';
    return s;
}

// Unknown names are dropped and duplicates are kept; the order of the stored list is kept.
std::vector<TFileSelType> StrToFields(const QString &Text)
{
    std::vector<TFileSelType> fields;
    for (const QString &part : Text.split(u',', Qt::SkipEmptyParts)) {
        const TFileSelType k = StrToFileSelType(part, fstNone);
        if (k != fstNone)
            fields.push_back(k);
    }
    // An empty or entirely unknown list falls back to DefaultFields, so a page always has at least
    // one column.
    if (fields.empty())
        fields = DefaultFields;
    return fields;
}

// Out-of-range choices select the first one.
int ChoiceIndex(int Value, int Count)
{
    // With Count 3, a stored 2 stays 2, while 5 or -1 becomes 0.
    return Value >= 0 && Value < Count ? Value : 0;
}

} // namespace

// ---------------------------------------------------------------- TListingJob

TListingJob::TListingJob() : Clock(&Now)
{
    // Clock starts as the plain Now function, and the built-in groups are present from
    // construction on.
    InsertSystemGroups(FileExts);
}

void TListingJob::Reset()
{
    // Nothing can be read from an empty in-memory ini, so every read returns its default;
    // LoadFolders is false, so Folders keep their entries.
    TTavMemIniFile empty{QString()};
    LoadFromIni(empty, SettingsSection, false);
}

void TListingJob::InsertSystemGroups(TFileExtList &List)
{
    List.InsertSystemGroups(QString::fromLatin1(ReaderFileTypes::MediaVideo),
                            QString::fromLatin1(ReaderFileTypes::MediaAudio),
                            QString::fromLatin1(ReaderFileTypes::ExifAll));
}

// Section names the section for all keys except the four masks; Folders and FileExts choose their
// own sections through their prefixes.
void TListingJob::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    const TListingPageState &p = Page;
    Ini.WriteString(SettingsSection, QStringLiteral("UserFileMask"), p.UserFileMask);
    Ini.WriteString(SettingsSection, QStringLiteral("UserFileMaskExclude"), p.UserFileMaskExclude);
    Ini.WriteString(SettingsSection, QStringLiteral("FileMask"), p.FileMask);
    Ini.WriteString(SettingsSection, QStringLiteral("FileMaskExclude"), p.FileMaskExclude);

    const QString &s = Section;
    Ini.WriteString(s, QStringLiteral("SortField"), FileSelTypeToStr(p.SortField));
    Ini.WriteBool(s, QStringLiteral("SortAsc"), p.SortAsc);
    Ini.WriteInteger(s, QStringLiteral("DateType"), p.DateType);
    Ini.WriteBool(s, QStringLiteral("FileDatePeriod"), p.FileDatePeriod);
    Ini.WriteInteger(s, QStringLiteral("FileDatePeriodValue"), p.FileDatePeriodValue);
    Ini.WriteInteger(s, QStringLiteral("FileDatePeriodType"), p.FileDatePeriodType);
    Ini.WriteBool(s, QStringLiteral("FileDateMinUse"), p.FileDateMinUse);
    Ini.WriteBool(s, QStringLiteral("FileDateMaxUse"), p.FileDateMaxUse);
    Ini.WriteDate(s, QStringLiteral("FileDateMin"), p.FileDateMin);
    Ini.WriteDate(s, QStringLiteral("FileDateMax"), p.FileDateMax);
    Ini.WriteTime(s, QStringLiteral("FileTimeMin"), p.FileTimeMin);
    Ini.WriteTime(s, QStringLiteral("FileTimeMax"), p.FileTimeMax);
    Ini.WriteBool(s, QStringLiteral("FileSizeMin"), p.FileSizeMin);
    Ini.WriteBool(s, QStringLiteral("FileSizeMax"), p.FileSizeMax);
    Ini.WriteString(s, QStringLiteral("FileSizeMinValue"), p.FileSizeMinValue);
    Ini.WriteString(s, QStringLiteral("FileSizeMaxValue"), p.FileSizeMaxValue);
    // Each attribute is stored as a three-state value through INI_WriteBool3, in AttrKeys order.
    for (const AttrKey &a : AttrKeys)
        INI_WriteBool3(Ini, s, QString::fromUtf16(a.key), p.*a.member);
    Ini.WriteBool(s, QStringLiteral("ShowDirFileCount"), p.ShowDirFileCount);
    Ini.WriteBool(s, QStringLiteral("ShowDirSize"), p.ShowDirSize);
    Ini.WriteBool(s, QStringLiteral("ShowDirSizeNice"), p.ShowDirSizeNice);
    Ini.WriteBool(s, QStringLiteral("ShowEmptyDirs"), p.ShowEmptyDirs);
    Ini.WriteBool(s, QStringLiteral("HeaderFooterCSVwithCols"), p.HeaderFooterCSVwithCols);
    Ini.WriteBool(s, QStringLiteral("ShowVolumeName"), p.ShowVolumeName);
    // Enums are stored as their integer values; LoadFromIni maps numbers outside 0..2 back to 0.
    Ini.WriteInteger(s, QStringLiteral("DirFileSizeCountSubDirs"), int(p.DirFileSizeCountSubDirs));
    Ini.WriteInteger(s, QStringLiteral("ListStyle"), int(p.ListStyle));
    // Escaping lets leading or trailing blanks of a symbol survive the ini.
    Ini.WriteString(s, QStringLiteral("TreeDirSymbol"), EscapeSymbol(p.TreeDirSymbol));
    Ini.WriteString(s, QStringLiteral("TreeDirLastSymbol"), EscapeSymbol(p.TreeDirLastSymbol));
    Ini.WriteString(s, QStringLiteral("TreeLevelSymbol"), EscapeSymbol(p.TreeLevelSymbol));
    Ini.WriteBool(s, QStringLiteral("GroupHeader"), p.GroupHeader);
    Ini.WriteBool(s, QStringLiteral("FooterFileCount"), p.FooterFileCount);
    Ini.WriteBool(s, QStringLiteral("FooterFileSize"), p.FooterFileSize);
    Ini.WriteString(s, QStringLiteral("Fields"), FieldsToStr(p.Fields));

    Folders.SaveToIni(Ini, FolderPrefix);
    FileExts.SaveToIni(Ini, FileExtPrefix);
}

// All page keys are read into a local state and assigned to Page only at the end; Folders and
// FileExts are loaded before that.
void TListingJob::LoadFromIni(TCustomIniFile &Ini, const QString &Section, bool LoadFolders)
{
    // An empty Clock falls back to Now, so a job with a cleared Clock still loads.
    const TDateTime now = Clock ? Clock() : Now();
    // TDateTime counts days in its integer part, so for now = 45000.75, today is 45000 and time is
    // 0.75 (18:00).
    const TDateTime today = std::floor(now);
    const TDateTime time = now - today;
    // A default-constructed page supplies the defaults that are not written as literals here.
    const TListingPageState d;  // the defaults
    TListingPageState p;

    p.UserFileMask = Ini.ReadString(SettingsSection, QStringLiteral("UserFileMask"), d.UserFileMask);
    p.UserFileMaskExclude = Ini.ReadString(SettingsSection, QStringLiteral("UserFileMaskExclude"), QString());
    p.FileMask = Ini.ReadString(SettingsSection, QStringLiteral("FileMask"), d.FileMask);
    p.FileMaskExclude = Ini.ReadString(SettingsSection, QStringLiteral("FileMaskExclude"), QString());

    const QString &s = Section;
    // A missing or unknown name sorts by fstDirAndFileNameReal.
    p.SortField = StrToFileSelType(Ini.ReadString(s, QStringLiteral("SortField"), QString()), fstDirAndFileNameReal);
    p.SortAsc = Ini.ReadBool(s, QStringLiteral("SortAsc"), true);
    // Kept as stored: a number outside the lists means "nothing chosen".
    p.DateType = Ini.ReadInteger(s, QStringLiteral("DateType"), 0);
    p.FileDatePeriod = Ini.ReadBool(s, QStringLiteral("FileDatePeriod"), true);
    p.FileDatePeriodValue = Ini.ReadInteger(s, QStringLiteral("FileDatePeriodValue"), 0);
    p.FileDatePeriodType = Ini.ReadInteger(s, QStringLiteral("FileDatePeriodType"), 0);
    p.FileDateMinUse = Ini.ReadBool(s, QStringLiteral("FileDateMinUse"), false);
    p.FileDateMaxUse = Ini.ReadBool(s, QStringLiteral("FileDateMaxUse"), false);
    p.FileDateMin = Ini.ReadDate(s, QStringLiteral("FileDateMin"), today);
    p.FileDateMax = Ini.ReadDate(s, QStringLiteral("FileDateMax"), today);
    p.FileTimeMin = Ini.ReadTime(s, QStringLiteral("FileTimeMin"), time);
    p.FileTimeMax = Ini.ReadTime(s, QStringLiteral("FileTimeMax"), time);
    p.FileSizeMin = Ini.ReadBool(s, QStringLiteral("FileSizeMin"), false);
    p.FileSizeMax = Ini.ReadBool(s, QStringLiteral("FileSizeMax"), false);
    p.FileSizeMinValue = Ini.ReadString(s, QStringLiteral("FileSizeMinValue"), QString());
    p.FileSizeMaxValue = Ini.ReadString(s, QStringLiteral("FileSizeMaxValue"), QString());
    // Missing attribute keys read as blUnknown, the third state.
    for (const AttrKey &a : AttrKeys)
        p.*a.member = INI_ReadBool3(Ini, s, QString::fromUtf16(a.key), blUnknown);
    p.ShowDirFileCount = Ini.ReadBool(s, QStringLiteral("ShowDirFileCount"), true);
    p.ShowDirSize = Ini.ReadBool(s, QStringLiteral("ShowDirSize"), true);
    p.ShowDirSizeNice = Ini.ReadBool(s, QStringLiteral("ShowDirSizeNice"), true);
    p.ShowEmptyDirs = Ini.ReadBool(s, QStringLiteral("ShowEmptyDirs"), true);
    p.HeaderFooterCSVwithCols = Ini.ReadBool(s, QStringLiteral("HeaderFooterCSVwithCols"), false);
    p.ShowVolumeName = Ini.ReadBool(s, QStringLiteral("ShowVolumeName"), true);
    // Only 0, 1 and 2 are accepted; any other stored number becomes 0.
    p.DirFileSizeCountSubDirs =
        TDirFileSizeCount(ChoiceIndex(Ini.ReadInteger(s, QStringLiteral("DirFileSizeCountSubDirs"), 0), 3));
    p.ListStyle = TListStyle(ChoiceIndex(Ini.ReadInteger(s, QStringLiteral("ListStyle"), 0), 3));
    // An empty or missing stored symbol gives the page default through UnescapeSymbol.
    p.TreeDirSymbol = UnescapeSymbol(Ini.ReadString(s, QStringLiteral("TreeDirSymbol"), QString()), d.TreeDirSymbol);
    p.TreeDirLastSymbol =
        UnescapeSymbol(Ini.ReadString(s, QStringLiteral("TreeDirLastSymbol"), QString()), d.TreeDirLastSymbol);
    p.TreeLevelSymbol =
        UnescapeSymbol(Ini.ReadString(s, QStringLiteral("TreeLevelSymbol"), QString()), d.TreeLevelSymbol);
    p.GroupHeader = Ini.ReadBool(s, QStringLiteral("GroupHeader"), true);
    p.FooterFileCount = Ini.ReadBool(s, QStringLiteral("FooterFileCount"), true);
    p.FooterFileSize = Ini.ReadBool(s, QStringLiteral("FooterFileSize"), true);
    // A missing key reads as an empty string, which StrToFields turns into DefaultFields.
    p.Fields = StrToFields(Ini.ReadString(s, QStringLiteral("Fields"), QString()));

    if (LoadFolders)
        Folders.LoadFromIni(Ini, FolderPrefix);
    FileExts.LoadFromIni(Ini, FileExtPrefix);
    // Called after loading, so the built-in groups are in the list whatever the ini held.
    InsertSystemGroups(FileExts);
    // The local state is moved in as a whole, replacing every page value at once.
    Page = std::move(p);
}

bool TListingJob::LoadFromFile(const QString &FileName, bool LoadFolders)
{
    // An empty name ends up in Reset, which leaves Folders untouched whatever LoadFolders says.
    if (FileName.isEmpty()) {
        Reset();
        return true;
    }
    bool ok = false;
    // Loading into a separate job leaves this one unchanged if the file turns out unreadable.
    TListingJob loaded;
    // The temporary job uses the same clock, so dates without a stored value match what Reset
    // would give.
    loaded.Clock = Clock;
    try {
        TTavIni ini(FileName);
        ini.SetSaveAtFree(false);
        // A directory or a file without a "Settings" section fails here, as does an exception
        // while opening or reading.
        if (QFileInfo(FileName).isFile() && ini.SectionExists(SettingsSection)) {
            loaded.LoadFromIni(ini, SettingsSection, LoadFolders);
            ok = true;
        }
    } catch (const Exception &) {
        ok = false;
    }
    if (!ok) {
        MessageDlg(QStringLiteral("Die Datei \"%1\" ist kein Einstellungsdokument.").arg(FileName), mtError, mbOKOnly);
        return false;
    }
    // TListingJob cannot be copied, so the page is assigned and the lists are taken over through
    // their Assign methods.
    Page = loaded.Page;
    if (LoadFolders)
        Folders.Assign(&loaded.Folders);
    FileExts.Assign(&loaded.FileExts);
    return true;
}

bool TListingJob::SaveToFile(const QString &FileName)
{
    try {
        TTavIni ini(FileName);
        // With automatic save off, the file is written only by CommitSettingsFile, never by the
        // destructor.
        ini.SetSaveAtFree(false);
        SaveToIni(ini, SettingsSection);
        // The listing keys go to "Settings", the same section LoadFromFile requires.
        return CommitSettingsFile(ini, FileName);
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(FileName, e.Message()),
                   mtError, mbOKOnly);
        return false;
    }
}

void TListingJob::Assign(const TListingJob &Source)
{
    // Guard for self-assignment, so the lists are never assigned from themselves.
    if (&Source == this)
        return;
    Page = Source.Page;
    Folders.Assign(&Source.Folders);
    FileExts.Assign(&Source.FileExts);
}

// ---------------------------------------------------------------- TMainSettings

void TMainSettings::SaveToIni(TCustomIniFile &Ini) const
{
    // All keys go to the fixed "Settings" section.
    Ini.WriteInteger(SettingsSection, QStringLiteral("gbDirSelWidth"), gbDirSelWidth);
    Ini.WriteInteger(SettingsSection, QStringLiteral("DirRealDepth"), DirRealDepth);
    Ini.WriteInteger(SettingsSection, QStringLiteral("DropFilesListSubDirs"), DropFilesListSubDirs);
    Ini.WriteInteger(SettingsSection, QStringLiteral("ParamListSubDirs"), ParamListSubDirs);
    Ini.WriteBool(SettingsSection, QStringLiteral("EscExit"), EscExit);
    Ini.WriteBool(SettingsSection, QStringLiteral("HideExitMsg"), HideExitMsg);
    Ini.WriteInteger(SettingsSection, QStringLiteral("TreeSubDirsNew"), TreeSubDirsNew);
    Ini.WriteString(SettingsSection, QStringLiteral("AddDirFrom"), AddDirFrom);
}

void TMainSettings::LoadFromIni(TCustomIniFile &Ini, int ClientWidth)
{
    const TMainSettings d;
    int width = Ini.ReadInteger(SettingsSection, QStringLiteral("gbDirSelWidth"), d.gbDirSelWidth);
    // Stored values below 241 become 240. Example: with ClientWidth 1000 the cap is 700, so 900
    // gives 700 and 100 gives 240.
    if (width < 241)
        width = 240;
    // The cap is applied last, so it takes precedence over the floor when the window is narrow.
    gbDirSelWidth = std::min(width, int(std::lround(0.7 * ClientWidth)));
    DirRealDepth = Ini.ReadInteger(SettingsSection, QStringLiteral("DirRealDepth"), d.DirRealDepth);
    // A folder depth is -1 (all levels), 0 (none) or a level; a damaged value lists all.
    auto depth = [&Ini](const char *Key) {
        // A missing key reads as -1; any value below -1, such as -5, becomes -1, while 0 and
        // positive levels are kept.
        const int v = Ini.ReadInteger(SettingsSection, QLatin1String(Key), -1);
        return v < -1 ? -1 : v;
    };
    DropFilesListSubDirs = depth("DropFilesListSubDirs");
    ParamListSubDirs = depth("ParamListSubDirs");
    EscExit = Ini.ReadBool(SettingsSection, QStringLiteral("EscExit"), true);
    HideExitMsg = Ini.ReadBool(SettingsSection, QStringLiteral("HideExitMsg"), false);
    TreeSubDirsNew = depth("TreeSubDirsNew");
    // A name that is none of the three buttons leaves the choice as it was,
    // as a radio group would.
    const QString from = Ini.ReadString(SettingsSection, QStringLiteral("AddDirFrom"), d.AddDirFrom);
    // The compare ignores case, and the matching name is stored in its listed spelling, so
    // "RBADDDIRFORMFIELD" becomes "rbAddDirFormField".
    for (const char *name : {"rbAddDirFromClipboard", "rbAddDirFormField", "rbAddDirFormTree"})
        if (AnsiSameText(from, QLatin1String(name)))
            AddDirFrom = QLatin1String(name);
}

void SaveMainSettings(TCustomIniFile &Ini, const TMainSettings &Settings, TListingJob &Job, TColTemplates &Templates)
{
    Settings.SaveToIni(Ini);
    // The job's four mask keys still land in "Settings", beside the window keys, while its other
    // keys go to "Template0".
    Job.SaveToIni(Ini, QStringLiteral("Template0"));
    Templates.SaveToIni(Ini, QStringLiteral("ColTemplates"));
}

bool CommitSettingsFile(TTavIni &Ini, const QString &FileName)
{
    try {
        // Only exceptions thrown by Commit are caught here; they are reported in the same words
        // SaveToFile uses.
        Ini.Commit();
        return true;
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(FileName, e.Message()),
                   mtError, mbOKOnly);
        return false;
    }
}
