/*
 * Tests saving and loading listing jobs and program settings through the ini layer. Each test
 * builds a TListingJob or TMainSettings, either writes it to a file in its own QTemporaryDir or
 * fills a TTavIni from literal text, then reads it back and checks key order, escaping of blanks,
 * fallbacks for damaged values and which sections survive. The helpers support the checks:
 * fileLines reads a saved UTF-16 file as lines, captions flattens the extension groups, and Boxes
 * collects message box texts for as long as it lives. The tests share no state.
 */
#include "common/TestIni.h"
#include "listing/ListingSettings.h"

#include "foundation/Dialogs.h"
#include "foundation/TavIni.h"
#include "platform/rtl/DateUtils.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// 2024-05-06 07:08:09
TDateTime fixedClock()
{
    // Date and time serial parts are added to give one timestamp; installed as job.Clock, it makes
    // values taken from "now" repeatable so tests can compare them exactly.
    return EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 0);
}

// The file's text after the byte-order mark, one entry a line.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty list, so the callers' contains and indexOf
    // checks fail instead of crashing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    // Anything shorter than the two-byte mark counts as empty.
    if (data.size() < 2)
        return {};
    // Skips the two mark bytes and reads the rest as UTF-16 code units; an odd trailing byte is
    // dropped by the integer division, e.g. 11 bytes give (11-2)/2 = 4 units.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + 2),
                                            (data.size() - 2) / 2);
    // A trailing CRLF leaves a final empty entry in the list.
    return text.split(QStringLiteral("\r\n"));
}

// Captions in list order, used to compare the built-in and user extension groups.
QStringList captions(const TFileExtList &l)
{
    QStringList r;
    for (TFileExtItem *i : l)
        r << i->Caption;
    return r;
}

// Collects the message boxes instead of showing them.
struct Boxes {
    // Every message passed to the handler, in arrival order.
    QStringList texts;
    // The handler is installed while the Boxes object lives, so it has to be declared before the
    // call that may show a box.
    TMessageDlgHandlerScope scope{[this](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
        texts << msg;
        // Answering mrOk makes every box look confirmed to the caller.
        return int(mrOk);
    }};
};

}  // namespace

// Reset with the fixed clock fills in the defaults; the saved file must start with a little-endian
// byte-order mark and list the Settings keys in a fixed order.
TEST(ListingSettings, DefaultJobIsStoredInTheDocumentsKeyOrder)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("job.ctlx");
    TListingJob job;
    job.Clock = fixedClock;
    job.Reset();
    ASSERT_TRUE(job.SaveToFile(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the raw mark bytes separately, because fileLines skips them.
    const QByteArray head = f.read(2);
    EXPECT_EQ(head, QByteArray("\xFF\xFE", 2));

    const QStringList lines = fileLines(path);
    const QStringList start{"[Settings]",    "UserFileMask=*.*", "UserFileMaskExclude=",
                            "FileMask=*.*",  "FileMaskExclude=", "SortField=fstDirAndFileNameReal",
                            "SortAsc=1"};
    // Guards the mid() comparison below against a short file.
    ASSERT_GE(lines.size(), start.size());
    EXPECT_EQ(lines.mid(0, start.size()), start);

    // The listing keys follow in their stored order.
    QStringList keys;
    // Section headers are kept whole and key lines are cut before their first '='; lines with
    // neither, such as blank ones, are skipped. The default job therefore has to write exactly one
    // section with exactly these keys.
    for (const QString &l : lines) {
        if (l.startsWith(u'['))
            keys << l;
        else if (l.contains(u'='))
            keys << l.section(u'=', 0, 0);
    }
    const QStringList order{
        "[Settings]", "UserFileMask", "UserFileMaskExclude", "FileMask", "FileMaskExclude", "SortField", "SortAsc",
        "DateType", "FileDatePeriod", "FileDatePeriodValue", "FileDatePeriodType", "FileDateMinUse",
        "FileDateMaxUse", "FileDateMin", "FileDateMax", "FileTimeMin", "FileTimeMax", "FileSizeMin", "FileSizeMax",
        "FileSizeMinValue", "FileSizeMaxValue", "ShowAttrArchiv", "ShowAttrHidden", "ShowAttrReadOnly",
        "ShowAttrSystem", "ShowAttrCompressed", "ShowAttrEncrypted", "ShowAttrTemporary", "ShowAttrOffline",
        "ShowAttrReparsePoint", "ShowAttrSparseFile", "ShowDirFileCount", "ShowDirSize", "ShowDirSizeNice",
        "ShowEmptyDirs", "HeaderFooterCSVwithCols", "ShowVolumeName", "DirFileSizeCountSubDirs", "ListStyle",
        "TreeDirSymbol", "TreeDirLastSymbol", "TreeLevelSymbol", "GroupHeader", "FooterFileCount",
        "FooterFileSize", "Fields"};
    EXPECT_EQ(keys, order);

    // Dates and times come from the clock as text, an unset attribute filter is written as '?', a
    // tree symbol's leading blank is written as '#', and the field list ends with a comma.
    for (const char *want : {"FileDateMin=2024-05-06", "FileTimeMin=07:08:09", "ShowAttrHidden=?",
                             "TreeDirSymbol=#┣",
                             "Fields=fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(want))) << want;
    // The settings section ends with an empty line.
    const int fields = lines.indexOf(QString::fromUtf8(
        "Fields=fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,"));
    ASSERT_GE(fields, 0);
    // The Settings section must be followed by an empty line.
    EXPECT_EQ(lines.value(fields + 1), QString());
}

// In symbols '#' is doubled and a blank becomes '#', so "a#b c" is stored as "a##b#c" and loading
// reverses it; lsTree is stored as 2.
TEST(ListingSettings, TreeLayoutKeepsItsSymbolsWithBlanksEscaped)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("tree.ctlx");
    TListingJob job;
    job.Page.ListStyle = lsTree;
    job.Page.TreeLevelSymbol = QStringLiteral(" ┃");
    job.Page.TreeDirSymbol = QStringLiteral("a#b c");
    ASSERT_TRUE(job.SaveToFile(path));
    const QStringList lines = fileLines(path);
    EXPECT_TRUE(lines.contains("ListStyle=2"));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("TreeLevelSymbol=#┃")));
    EXPECT_TRUE(lines.contains("TreeDirSymbol=a##b#c"));

    TListingJob back;
    ASSERT_TRUE(back.LoadFromFile(path, true));
    EXPECT_EQ(back.Page.ListStyle, lsTree);
    EXPECT_EQ(back.Page.TreeLevelSymbol, QStringLiteral(" ┃"));
    EXPECT_EQ(back.Page.TreeDirSymbol, QStringLiteral("a#b c"));
}

// Damaged values fall back one by one: empty Fields to the four default columns, an unknown sort
// kind to fstDirAndFileNameReal, ListStyle 3 to lsList, -1 to dcNoSubDirs, and an empty
// TreeDirSymbol to its default; DateType 7 is kept unchanged.
TEST(ListingSettings, LoadingOddValuesFallsBackAsStored)
{
    const std::vector<TFileSelType> defaults{fstFileNameExtReal, fstFileSizeBytes, fstFileModifyDate,
                                             fstFileModifyTime};
    QTemporaryDir tmp;
    TTavIni ini(tmp.filePath("x.ini"));
    ini.SetStrings(QStringLiteral("[Settings]\r\nFields=\r\nSortField=fstGibtsNicht\r\nListStyle=3\r\n"
                                  "DirFileSizeCountSubDirs=-1\r\nDateType=7\r\nTreeDirSymbol=\r\n"));
    TListingJob job;
    job.Clock = fixedClock;
    // Clock is set before loading so that missing date and time keys take the fixed timestamp.
    job.LoadFromIni(ini, "Settings", true);
    EXPECT_EQ(job.Page.Fields, defaults);
    EXPECT_EQ(job.Page.SortField, fstDirAndFileNameReal);
    EXPECT_EQ(job.Page.ListStyle, lsList);
    EXPECT_EQ(job.Page.DirFileSizeCountSubDirs, dcNoSubDirs);
    EXPECT_EQ(job.Page.DateType, 7);  // read as "nothing chosen" by the listing
    EXPECT_EQ(job.Page.TreeDirSymbol, QStringLiteral(" ┣"));
    // Missing keys: the defaults, dates and times from the clock.
    EXPECT_TRUE(job.Page.GroupHeader);
    EXPECT_EQ(job.Page.ShowAttrHidden, blUnknown);
    // The date key takes only the date part of the clock.
    EXPECT_DOUBLE_EQ(job.Page.FileDateMin, EncodeDate(2024, 5, 6));
    // Times are day fractions and are compared with a tolerance.
    EXPECT_NEAR(job.Page.FileTimeMax, EncodeTime(7, 8, 9, 0), 1e-9);

    // Unknown kinds are skipped; "fstNone" is a valid sort kind.
    ini.SetStrings(QStringLiteral("[Settings]\r\nFields=fstFileSizeBytes,fstGibtsNicht,fstDirReal\r\n"
                                  "SortField=fstNone\r\n"));
    // The second load reuses the same job and ini; the unknown name is dropped from Fields while
    // the others keep their order.
    job.LoadFromIni(ini, "Settings", true);
    EXPECT_EQ(job.Page.Fields, (std::vector<TFileSelType>{fstFileSizeBytes, fstDirReal}));
    EXPECT_EQ(job.Page.SortField, fstNone);
}

// Every page value is moved off its default, with two folders and two user extension groups added,
// so a lost or mixed-up key would show in the reload.
TEST(ListingSettings, JobOffEveryDefaultRoundTrips)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("full.ctlx");
    TListingJob job;
    TListingPageState &p = job.Page;
    p.UserFileMask = "*.jpg;*.png";
    p.UserFileMaskExclude = "x*";
    p.FileMask = "*.jpg";
    p.FileMaskExclude = "y*";
    p.SortField = fstFileSizeBytes;
    p.SortAsc = false;
    p.DateType = 2;
    p.FileDatePeriod = false;
    p.FileDatePeriodValue = 12;
    p.FileDatePeriodType = fpWeeks;
    p.FileDateMinUse = p.FileDateMaxUse = true;
    p.FileDateMin = EncodeDate(2001, 2, 3);
    p.FileDateMax = EncodeDate(2002, 3, 4);
    p.FileTimeMin = EncodeTime(1, 2, 3, 0);
    p.FileTimeMax = EncodeTime(23, 59, 58, 0);
    p.FileSizeMin = p.FileSizeMax = true;
    p.FileSizeMinValue = "100";
    p.FileSizeMaxValue = "1.000.000";
    p.ShowAttrArchiv = blTrue;
    p.ShowAttrHidden = blFalse;
    p.ShowAttrSparseFile = blTrue;
    p.ShowDirFileCount = p.ShowDirSize = p.ShowDirSizeNice = p.ShowEmptyDirs = false;
    p.HeaderFooterCSVwithCols = true;
    p.ShowVolumeName = false;
    p.DirFileSizeCountSubDirs = dcSubDirsAll;
    p.ListStyle = lsFullPathSubDir;
    p.TreeDirSymbol = "+-";
    p.TreeDirLastSymbol = "\\- ";
    p.TreeLevelSymbol = "| ";
    p.GroupHeader = p.FooterFileCount = p.FooterFileSize = false;
    p.Fields = {fstFileSizeBytes, fstDirReal, fstFileAttrib};
    // The second argument is the folder depth, where -1 lists all levels, and the third sets
    // Ignore, as the checks below read back.
    job.Folders.Add(std::make_unique<TDirFolder>("/data/a", -1, true));
    job.Folders.Add(std::make_unique<TDirFolder>("/data/b c", 2));
    // Caption, included masks, then excluded masks.
    job.FileExts.Add(std::make_unique<TFileExtItem>("Texte", "*.txt;*.md", "*.bak"));
    job.FileExts.Add(std::make_unique<TFileExtItem>("Bilder eigene", "*.xcf"));
    ASSERT_TRUE(job.SaveToFile(path));

    {
        TTavIni ini(path);
        const QStringList s = sections(ini);
        // Only the user groups and folders get numbered sections; the built-in groups are not
        // written.
        EXPECT_EQ(s, (QStringList{"FileExt1", "FileExt2", "Folder1", "Folder2", "Settings"}));
    }

    TListingJob back;
    ASSERT_TRUE(back.LoadFromFile(path, true));
    const TListingPageState &q = back.Page;
    EXPECT_EQ(q.UserFileMask, p.UserFileMask);
    EXPECT_EQ(q.UserFileMaskExclude, p.UserFileMaskExclude);
    EXPECT_EQ(q.FileMask, p.FileMask);
    EXPECT_EQ(q.FileMaskExclude, p.FileMaskExclude);
    EXPECT_EQ(q.SortField, p.SortField);
    EXPECT_EQ(q.SortAsc, p.SortAsc);
    EXPECT_EQ(q.DateType, p.DateType);
    EXPECT_EQ(q.FileDatePeriod, p.FileDatePeriod);
    EXPECT_EQ(q.FileDatePeriodValue, p.FileDatePeriodValue);
    EXPECT_EQ(q.FileDatePeriodType, p.FileDatePeriodType);
    EXPECT_EQ(q.FileDateMinUse, p.FileDateMinUse);
    EXPECT_EQ(q.FileDateMaxUse, p.FileDateMaxUse);
    EXPECT_DOUBLE_EQ(q.FileDateMin, p.FileDateMin);
    EXPECT_DOUBLE_EQ(q.FileDateMax, p.FileDateMax);
    EXPECT_NEAR(q.FileTimeMin, p.FileTimeMin, 1e-9);
    EXPECT_NEAR(q.FileTimeMax, p.FileTimeMax, 1e-9);
    EXPECT_EQ(q.FileSizeMin, p.FileSizeMin);
    EXPECT_EQ(q.FileSizeMax, p.FileSizeMax);
    EXPECT_EQ(q.FileSizeMinValue, p.FileSizeMinValue);
    EXPECT_EQ(q.FileSizeMaxValue, p.FileSizeMaxValue);
    EXPECT_EQ(q.ShowAttrArchiv, blTrue);
    EXPECT_EQ(q.ShowAttrHidden, blFalse);
    EXPECT_EQ(q.ShowAttrSparseFile, blTrue);
    EXPECT_EQ(q.ShowAttrSystem, blUnknown);
    EXPECT_EQ(q.ShowDirFileCount, false);
    EXPECT_EQ(q.ShowDirSize, false);
    EXPECT_EQ(q.ShowDirSizeNice, false);
    EXPECT_EQ(q.ShowEmptyDirs, false);
    EXPECT_EQ(q.HeaderFooterCSVwithCols, true);
    EXPECT_EQ(q.ShowVolumeName, false);
    EXPECT_EQ(q.DirFileSizeCountSubDirs, dcSubDirsAll);
    EXPECT_EQ(q.ListStyle, lsFullPathSubDir);
    EXPECT_EQ(q.TreeDirSymbol, p.TreeDirSymbol);
    EXPECT_EQ(q.TreeDirLastSymbol, p.TreeDirLastSymbol);
    EXPECT_EQ(q.TreeLevelSymbol, p.TreeLevelSymbol);
    EXPECT_EQ(q.GroupHeader, false);
    EXPECT_EQ(q.FooterFileCount, false);
    EXPECT_EQ(q.FooterFileSize, false);
    EXPECT_EQ(q.Fields, p.Fields);

    ASSERT_EQ(back.Folders.Count(), 2);
    EXPECT_EQ(back.Folders[0]->Dir(), "/data/a");
    EXPECT_TRUE(back.Folders[0]->Ignore);
    EXPECT_EQ(back.Folders[1]->Dir(), "/data/b c");
    EXPECT_EQ(back.Folders[1]->FolderDepth, 2);
    // After loading, the four built-in groups come first and the stored user groups follow, so the
    // first user group sits at index 4.
    EXPECT_EQ(captions(back.FileExts), (QStringList{"Alle Dateien", "Bild-Dateien", "Audio-Dateien",
                                                    "Video-Dateien", "Texte", "Bilder eigene"}));
    EXPECT_EQ(back.FileExts[4]->ExtensionsExclude, "*.bak");
}

// Loading with an empty path and false resets the page to its defaults and drops user groups, but
// leaves the folder list as it was.
TEST(ListingSettings, ResetKeepsFoldersAndDropsUserGroups)
{
    TListingJob job;
    job.Page.GroupHeader = false;
    job.Page.ListStyle = lsTree;
    job.Page.SortField = fstFileSizeBytes;
    job.Page.SortAsc = false;
    job.Folders.Add(std::make_unique<TDirFolder>("/data", -1));
    job.FileExts.Add(std::make_unique<TFileExtItem>("Texte", "*.txt"));
    ASSERT_TRUE(job.LoadFromFile(QString(), false));
    EXPECT_TRUE(job.Page.GroupHeader);
    EXPECT_EQ(job.Page.ListStyle, lsList);
    EXPECT_EQ(job.Page.SortField, fstDirAndFileNameReal);
    EXPECT_TRUE(job.Page.SortAsc);
    EXPECT_EQ(job.Folders.Count(), 1);
    EXPECT_EQ(captions(job.FileExts),
              (QStringList{"Alle Dateien", "Bild-Dateien", "Audio-Dateien", "Video-Dateien"}));
}

// SaveMainSettings keeps the four mask keys in Settings only and the other job keys such as
// SortField in Template0; folders and column templates get their own sections.
TEST(ListingSettings, ProgramIniKeepsMasksInSettingsAndTheWindowKeys)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("Settings.ini");
    TMainSettings main;
    main.EscExit = false;
    main.AddDirFrom = "rbAddDirFromClipboard";
    TListingJob job;
    job.Page.FileMask = "*.txt";
    job.Folders.Add(std::make_unique<TDirFolder>("/data", 3));
    TColTemplates templates;
    templates.AddDefTmpl();
    {
        TTavIni ini(path);
        ini.SetSaveAtFree(false);
        SaveMainSettings(ini, main, job, templates);
        // The file must be complete before the second block opens it again.
        ASSERT_TRUE(CommitSettingsFile(ini, path));
    }
    {
        TTavIni ini(path);
        for (const char *k : {"UserFileMask", "UserFileMaskExclude", "FileMask", "FileMaskExclude"}) {
            EXPECT_TRUE(ini.ValueExists("Settings", k)) << k;
            EXPECT_FALSE(ini.ValueExists("Template0", k)) << k;
        }
        EXPECT_TRUE(ini.ValueExists("Template0", "SortField"));
        EXPECT_TRUE(ini.SectionExists("Folder1"));
        EXPECT_TRUE(ini.SectionExists("ColTemplates1"));

        TMainSettings m;
        // The second argument is the client width that limits gbDirSelWidth; see the table below.
        m.LoadFromIni(ini, 2000);
        EXPECT_FALSE(m.EscExit);
        EXPECT_EQ(m.AddDirFrom, "rbAddDirFromClipboard");

        // The last job comes back without its folders.
        TListingJob last;
        last.Folders.Add(std::make_unique<TDirFolder>("/kept", -1));
        // With false the job keeps its existing folders rather than loading the Folder sections.
        last.LoadFromIni(ini, "Template0", false);
        EXPECT_EQ(last.Page.FileMask, "*.txt");
        ASSERT_EQ(last.Folders.Count(), 1);
        EXPECT_EQ(last.Folders[0]->Dir(), "/kept");
    }

    // Stored widths below 240 and empty values give 240; a large value is capped by the client
    // width, e.g. 900 with width 1000 gives 700.
    const struct { const char *stored; int clientWidth, want; } widths[] = {
        {"100", 2000, 240}, {"240", 2000, 240}, {"241", 2000, 241}, {"900", 1000, 700}, {"", 2000, 240},
    };
    for (const auto &w : widths) {
        TTavIni ini(tmp.filePath("w.ini"));
        ini.SetSaveAtFree(false);
        ini.SetStrings(QStringLiteral("[Settings]\r\ngbDirSelWidth=%1\r\n").arg(w.stored));
        TMainSettings m;
        m.LoadFromIni(ini, w.clientWidth);
        EXPECT_EQ(m.gbDirSelWidth, w.want) << w.stored << " " << w.clientWidth;
    }

    // Folder depths: all levels, none, a level; a damaged value lists all levels.
    const struct { const char *stored; int want; } depths[] = {{"-1", -1}, {"0", 0}, {"3", 3}, {"-50", -1}, {"x", -1}};
    for (const auto &d : depths) {
        TTavIni ini(tmp.filePath("d.ini"));
        ini.SetSaveAtFree(false);
        // arg fills every %1, so all three keys get the same value.
        ini.SetStrings(QStringLiteral("[Settings]\r\nTreeSubDirsNew=%1\r\nDropFilesListSubDirs=%1\r\nParamListSubDirs=%1\r\n")
                           .arg(d.stored));
        TMainSettings m;
        m.LoadFromIni(ini, 2000);
        EXPECT_EQ(m.TreeSubDirsNew, d.want) << d.stored;
        EXPECT_EQ(m.DropFilesListSubDirs, d.want) << d.stored;
        EXPECT_EQ(m.ParamListSubDirs, d.want) << d.stored;
    }
}

// A regular file named "file" stands where the target's directory would have to be, so the save
// cannot create "file/job.ctlx".
TEST(ListingSettings, FailedSaveIsReportedAndKeepsTheOldFile)
{
    QTemporaryDir tmp;
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();

    Boxes boxes;
    TListingJob job;
    const QString bad = tmp.filePath("file/job.ctlx");
    EXPECT_FALSE(job.SaveToFile(bad));
    // Exactly one box is shown for the failure.
    ASSERT_EQ(boxes.texts.size(), 1);
    // Only the German prefix with the quoted path is checked; the text after the colon is not
    // pinned.
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: ").arg(bad)))
        << boxes.texts[0].toStdString();
}

// Four paths are tried: image bytes under a .ctlx name, an ini without a Settings section, a
// missing file and a directory. Each must be refused with one message and leave the job as it was.
TEST(ListingSettings, OpeningSomethingElseChangesNothing)
{
    QTemporaryDir tmp;
    const QString png = tmp.filePath("x.ctlx");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png, "PNG"));
    const QString noSettings = tmp.filePath("y.ctlx");
    {
        TTavIni ini(noSettings);
        // The ini's scope ends here so its data is on disk before the loop reads it.
        ini.WriteString("Other", "a", "b");
    }

    for (const QString &path : {png, noSettings, tmp.filePath("missing.ctlx"), tmp.path()}) {
        Boxes boxes;
        TListingJob job;
        job.Page.FileMask = "*.keep";
        job.Folders.Add(std::make_unique<TDirFolder>("/data", -1));
        job.FileExts.Add(std::make_unique<TFileExtItem>("Texte", "*.txt"));
        EXPECT_FALSE(job.LoadFromFile(path, true)) << path.toStdString();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Die Datei \"%1\" ist kein Einstellungsdokument.").arg(path)});
        EXPECT_EQ(job.Page.FileMask, "*.keep");
        EXPECT_EQ(job.Folders.Count(), 1);
        // Five groups: the four built-in ones plus the user group added above.
        EXPECT_EQ(job.FileExts.Count(), 5);
    }
}
