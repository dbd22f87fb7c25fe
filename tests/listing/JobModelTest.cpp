/*
 * Unit tests for the folder list, column templates and file-extension groups of a job, first each
 * on its own and then written to an INI-style settings file through TTavIni and read back. Helpers
 * in the anonymous namespace flatten a list into plain values, so a whole list can be checked in
 * one EXPECT. Each test builds its settings file inside its own QTemporaryDir, so tests share no
 * state. SetStrings seeds a file's text, and Commit is called before a saved file is opened again
 * for reading.
 */
#include "common/TestIni.h"
#include "listing/FileExtObj.h"
#include "listing/JobModel.h"

#include "foundation/TavIni.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Collects each folder's Dir() in list order, so two folder lists compare as one QStringList.
QStringList dirs(const TDirFolderList &l)
{
    QStringList r;
    for (TDirFolder *f : l)
        r << f->Dir();
    return r;
}

// Reduces a column list to its kinds, so an expected column set can be written as a vector
// literal.
std::vector<TFileSelType> kinds(const TFileSelTypeList &l)
{
    std::vector<TFileSelType> r;
    for (TFileSel *s : l)
        r.push_back(s->Value);
    return r;
}

QStringList captions(const TFileExtList &l)
{
    QStringList r;
    for (TFileExtItem *i : l)
        r << i->Caption;
    return r;
}

// Appends one column per kind in the given order; order matters because Equals checks it.
void fill(TFileSelTypeList &l, std::initializer_list<TFileSelType> k)
{
    for (TFileSelType v : k)
        l.Add(v);
}

}  // namespace

// SetDir strips one trailing slash except from the root "/", but LoadFromIni keeps the stored text
// as it is.
TEST(DirFolder, SettingDirNormalisesTheTrailingSlashButLoadingKeepsIt)
{
    // Each case pairs an input with the expected Dir(): "/data/sub/" loses only its last slash,
    // and "" stays empty.
    const struct { const char *in, *want; } cases[] = {
        {"/", "/"}, {"/data/", "/data"}, {"/data", "/data"}, {"/data/sub/", "/data/sub"}, {"", ""},
    };
    for (const auto &c : cases) {
        TDirFolder f;
        f.SetDir(QString::fromUtf8(c.in));
        EXPECT_EQ(f.Dir(), QString::fromUtf8(c.want)) << c.in;
    }

    QTemporaryDir tmp;
    TTavIni ini(tmp.filePath("f.ini"));
    ini.SetStrings(QStringLiteral("[Folder1]\r\nFolder=/data/\r\n"));
    TDirFolder f;
    // Preset to a nonzero value to show that loading clears the counter to 0, while a section
    // holding only Folder leaves FolderDepth at -1 and Ignore false.
    f.SubDirsListed = 5;
    f.LoadFromIni(ini, "Folder1");
    EXPECT_EQ(f.Dir(), "/data/");
    EXPECT_EQ(f.FolderDepth, -1);
    EXPECT_FALSE(f.Ignore);
    EXPECT_EQ(f.SubDirsListed, 0);
}

// IndexOfDir is case-sensitive but ignores a trailing slash on the query: "/data/" finds 0,
// "/DATA" finds nothing, and "/data/sub" is not matched by its parent.
TEST(DirFolderList, FolderIdentityIsExact)
{
    TDirFolderList list;
    list.Add(std::make_unique<TDirFolder>("/data", -1));
    list.Add(std::make_unique<TDirFolder>("/Data", 0));
    list.Add(std::make_unique<TDirFolder>("/", 2));
    const struct { const char *dir; int want; } cases[] = {
        {"/data", 0}, {"/data/", 0}, {"/Data", 1}, {"/DATA", -1}, {"/", 2}, {"/data/sub", -1}, {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list.IndexOfDir(QString::fromUtf8(c.dir)), c.want) << c.dir;
}

// IncSubDirsListed credits a listed folder to the first entry that is the folder itself or one of
// its parents.
TEST(DirFolderList, ListedSubfoldersCountInTheFirstFolderHoldingThem)
{
    TDirFolderList list;
    list.Add(std::make_unique<TDirFolder>("/data", -1));
    list.Add(std::make_unique<TDirFolder>("/data/sub", -1));
    list.Add(std::make_unique<TDirFolder>("/other", -1));

    // The match is by path segment, so "/database" is not under "/data", and case-sensitive, so
    // "/Data/x" counts nowhere; "/data/sub" goes to entry 0 although it is entry 1 itself, so
    // entry 0 reaches 3.
    for (const char *folder : {"/data", "/data/sub", "/data/sub/x", "/database", "/Data/x", "/other"})
        list.IncSubDirsListed(QString::fromUtf8(folder));
    EXPECT_EQ(list[0]->SubDirsListed, 3);   // /data, /data/sub and /data/sub/x
    EXPECT_EQ(list[1]->SubDirsListed, 0);   // the first holder wins
    EXPECT_EQ(list[2]->SubDirsListed, 1);

    // HasSubDirsListed is true for "/data/" with a count of 3 but false for "/other" with a count
    // of 1, and false for a folder not in the list.
    EXPECT_TRUE(list.HasSubDirsListed("/data/"));
    EXPECT_FALSE(list.HasSubDirsListed("/other"));
    EXPECT_FALSE(list.HasSubDirsListed("/nowhere"));

    // The per-run list shares the user's folders.
    TDirFolderList shared(false);
    // A list built with false holds entries it does not own, so adding list[2] shares that object
    // and counting "/other/y" here raises the owner's count from 1 to 2.
    shared.Add(list[2]);
    shared.IncSubDirsListed("/other/y");
    EXPECT_EQ(list[2]->SubDirsListed, 2);
}

// An unknown name, an empty value or a missing Value key all load as fstFileNameExtReal.
TEST(FileSel, MissingOrUnknownKindLoadsAsFileName)
{
    const struct { const char *text; TFileSelType want; } cases[] = {
        {"[C1]\r\nValue=fstFileSizeBytes\r\n", fstFileSizeBytes},
        {"[C1]\r\nValue=fstNoSuchKind\r\n", fstFileNameExtReal},
        {"[C1]\r\nValue=\r\n", fstFileNameExtReal},
        {"[C1]\r\nOther=1\r\n", fstFileNameExtReal},
    };
    QTemporaryDir tmp;
    for (const auto &c : cases) {
        TTavIni ini(tmp.filePath("c.ini"));
        ini.SetStrings(QString::fromUtf8(c.text));
        // Starts as fstCounter, so each case shows the field is overwritten rather than left
        // alone.
        TFileSel s(fstCounter);
        s.LoadFromIni(ini, "C1");
        EXPECT_EQ(s.Value, c.want) << c.text;
    }
}

// Equals is true only for the same kinds in the same order and length, checked in both directions;
// two empty lists are equal.
TEST(FileSelTypeList, EqualMeansSameKindsInSameOrder)
{
    TFileSelTypeList a, b, c, d;
    fill(a, {fstFileNameExtReal, fstFileSizeBytes});
    fill(b, {fstFileNameExtReal, fstFileSizeBytes});
    fill(c, {fstFileSizeBytes, fstFileNameExtReal});
    fill(d, {fstFileNameExtReal});
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(&c));
    EXPECT_FALSE(a.Equals(&d));
    EXPECT_FALSE(d.Equals(&a));
    TFileSelTypeList e1, e2;
    EXPECT_TRUE(e1.Equals(&e2));

    // Equals returns false for an object of another type, here a TColTemplate, and true for the
    // list itself.
    TColTemplate other;
    EXPECT_FALSE(a.Equals(&other));
    EXPECT_TRUE(a.Equals(&a));
}

// The file has "ColTemplates" and "ColTemplates2" but no "ColTemplates1", so nothing is loaded and
// the three default templates are used.
TEST(ColTemplates, DefaultsWhenNothingIsStoredAndOnlyMissingOnesAreAdded)
{
    QTemporaryDir tmp;
    TTavIni ini(tmp.filePath("t.ini"));
    ini.SetStrings(QStringLiteral("[ColTemplates]\r\nName=x\r\n[ColTemplates2]\r\nName=y\r\n"));
    TColTemplates t;
    t.LoadFromIni(ini, "ColTemplates");
    ASSERT_EQ(t.Count(), 3);
    EXPECT_EQ(t[0]->Name, "Datei-Liste");
    EXPECT_EQ(kinds(t[0]->Cols()), (std::vector{fstFileNameExtReal, fstFileSizeBytes}));
    EXPECT_EQ(t[1]->Name, "Audio-Liste (MP3, usw.)");
    EXPECT_EQ(kinds(t[1]->Cols()), (std::vector{fstFileNameExtReal, fstMmDuration}));
    EXPECT_EQ(t[2]->Name, "Film-Liste");
    EXPECT_EQ(kinds(t[2]->Cols()), (std::vector{fstFileNameExtReal, fstMmDuration, fstMmYear, fstAudioBitRate}));

    // A template with the columns of "Datei-Liste" under another name keeps
    // that default out.
    TColTemplates u;
    auto mine = std::make_unique<TColTemplate>("Meine");
    fill(mine->Cols(), {fstFileNameExtReal, fstFileSizeBytes});
    u.Add(std::move(mine));
    u.AddDefTmpl();
    ASSERT_EQ(u.Count(), 3);
    EXPECT_EQ(u[0]->Name, "Meine");
    EXPECT_EQ(u[1]->Name, "Audio-Liste (MP3, usw.)");
    EXPECT_EQ(u[2]->Name, "Film-Liste");
    u.AddDefTmpl();
    EXPECT_EQ(u.Count(), 3);
    // IndexOfCols finds a template by its columns, not by object or name: t[2] from another list
    // matches u[2].
    EXPECT_EQ(u.IndexOfCols(*t[2]), 2);
}

// Assign copies deeply, making new template and column objects and copying LastSelected, so
// changing a column in the source leaves the copy as it was.
TEST(ColTemplates, AssignCopiesTemplatesColumnsAndSelection)
{
    TColTemplates a;
    a.AddDefTmpl();
    a.LastSelected = 2;
    TColTemplates b;
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 3);
    EXPECT_EQ(b.LastSelected, 2);
    EXPECT_NE(b[2], a[2]);
    EXPECT_TRUE(b[2]->Cols().Equals(&a[2]->Cols()));
    EXPECT_NE(b[2]->Cols()[0], a[2]->Cols()[0]);
    a[2]->Cols()[0]->Value = fstCounter;   // the copy stands on its own
    EXPECT_EQ(b[2]->Cols()[0]->Value, fstFileNameExtReal);

    // SetCols copies a column list into a single template the same way.
    TColTemplate single;
    single.SetCols(a[1]->Cols());
    EXPECT_TRUE(single.Cols().Equals(&a[1]->Cols()));
}

// InsertSystemGroups puts four System groups ahead of the user's: all files as "*.*", then
// pictures, audio and video, although its arguments come as video, audio, pictures.
TEST(FileExtList, BuiltInGroupsComeFirstAndAreNeverSaved)
{
    TFileExtList l;
    l.Add(std::make_unique<TFileExtItem>("Texte", "*.txt;*.md", "*.bak"));
    l.InsertSystemGroups("*.mkv;*.avi", "*.mp3;*.wav", "*.jpg;*.nef");
    EXPECT_EQ(captions(l), (QStringList{"Alle Dateien", "Bild-Dateien", "Audio-Dateien", "Video-Dateien", "Texte"}));
    EXPECT_EQ(l[0]->Extensions, "*.*");
    EXPECT_EQ(l[2]->Extensions, "*.mp3;*.wav");
    EXPECT_EQ(l[3]->Extensions, "*.mkv;*.avi");
    // The picture group merges the given patterns with formats the program loads itself and keeps
    // "*.jpg" only once.
    const QStringList pictures = l[1]->Extensions.split(u';');
    EXPECT_TRUE(pictures.contains("*.nef"));
    EXPECT_TRUE(pictures.contains("*.png"));   // a format the program loads itself
    EXPECT_EQ(pictures.count("*.jpg"), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(l[i]->System);
        EXPECT_TRUE(l[i]->ExtensionsExclude.isEmpty());
    }

    // Saving writes only non-System groups, numbered from 1, and drops other sections with the
    // prefix, so the seeded FileExt7 is gone.
    QTemporaryDir tmp;
    TTavIni ini(tmp.filePath("e.ini"));
    ini.SetStrings(QStringLiteral("[FileExt7]\r\nCaption=alt\r\n"));
    l.SaveToIni(ini, "FileExt");
    EXPECT_EQ(sections(ini), (QStringList{"FileExt1"}));
    EXPECT_EQ(ini.ReadString("FileExt1", "Caption", ""), "Texte");
    EXPECT_EQ(ini.ReadString("FileExt1", "ExtensionsExclude", ""), "*.bak");
}

// A job's persisted parts written to a settings file and read back.
TEST(JobModel, SavedJobLoadsBackEqual)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("job.ctlx");

    TDirFolderList folders;
    folders.Add(std::make_unique<TDirFolder>("/data/Fotos", 2));
    folders.Add(std::make_unique<TDirFolder>("/data/Fotos/alt", -1, true));
    folders.Add(std::make_unique<TDirFolder>("/", 0));
    TColTemplates templates;
    templates.AddDefTmpl();
    auto own = std::make_unique<TColTemplate>("Eigene Spalten");
    fill(own->Cols(), {fstDirAndFileNameReal, fstFileModifyDate, fstFileModifyTime, fstChecksumMD5, fstNone});
    templates.Add(std::move(own));
    TFileExtList groups;
    groups.Add(std::make_unique<TFileExtItem>("Dokumente", "*.doc;*.docx;*.odt", "~*.*"));
    groups.Add(std::make_unique<TFileExtItem>("Quelltexte", "*.cpp;*.h", ""));
    groups.InsertSystemGroups("*.mkv", "*.mp3", "*.jpg");
    {
        TTavIni ini(file);
        folders.SaveToIni(ini, "Folder");
        templates.SaveToIni(ini, "ColTemplates");
        groups.SaveToIni(ini, "FileExt");
        ini.Commit();
    }

    TTavIni ini(file);
    // Each list numbers its sections from 1, and a template's columns go in child sections named
    // section, dot, column index from 1, so the fourth template with five columns yields
    // ColTemplates4.1 to 4.5. Only the two user groups are saved.
    EXPECT_EQ(sections(ini), (QStringList{"ColTemplates1", "ColTemplates1.1", "ColTemplates1.2", "ColTemplates2",
                                          "ColTemplates2.1", "ColTemplates2.2", "ColTemplates3", "ColTemplates3.1",
                                          "ColTemplates3.2", "ColTemplates3.3", "ColTemplates3.4", "ColTemplates4",
                                          "ColTemplates4.1", "ColTemplates4.2", "ColTemplates4.3", "ColTemplates4.4",
                                          "ColTemplates4.5", "FileExt1", "FileExt2", "Folder1", "Folder2", "Folder3"}));
    // A column's kind is stored by its enumerator name, and Ignore is stored as "1".
    EXPECT_EQ(ini.ReadString("ColTemplates4.2", "Value", ""), "fstFileModifyDate");
    EXPECT_EQ(ini.ReadString("Folder2", "Ignore", ""), "1");

    TDirFolderList folders2;
    folders2.LoadFromIni(ini, "Folder");
    ASSERT_EQ(folders2.Count(), 3);
    EXPECT_EQ(dirs(folders2), dirs(folders));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(folders2[i]->FolderDepth, folders[i]->FolderDepth);
        EXPECT_EQ(folders2[i]->Ignore, folders[i]->Ignore);
    }

    TColTemplates templates2;
    templates2.LoadFromIni(ini, "ColTemplates");
    ASSERT_EQ(templates2.Count(), templates.Count());
    for (int i = 0; i < templates.Count(); ++i) {
        EXPECT_EQ(templates2[i]->Name, templates[i]->Name);
        EXPECT_TRUE(templates2[i]->Cols().Equals(&templates[i]->Cols())) << i;
    }

    // Loading returns only the saved user groups; the System groups must be inserted again, after
    // which all six match the originals.
    TFileExtList groups2;
    groups2.LoadFromIni(ini, "FileExt");
    EXPECT_EQ(captions(groups2), (QStringList{"Dokumente", "Quelltexte"}));
    groups2.InsertSystemGroups("*.mkv", "*.mp3", "*.jpg");
    ASSERT_EQ(groups2.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(groups2[i]->Caption, groups[i]->Caption);
        EXPECT_EQ(groups2[i]->Extensions, groups[i]->Extensions);
        EXPECT_EQ(groups2[i]->ExtensionsExclude, groups[i]->ExtensionsExclude);
        EXPECT_EQ(groups2[i]->System, groups[i]->System);
    }
}

// Saving over an older save removes sections the new one no longer uses: deleting index 3 of
// "Film-Liste" drops ColTemplates3.4, and reloading gives three columns.
TEST(JobModel, FewerItemsLeaveNoStaleSections)
{
    QTemporaryDir tmp;
    TTavIni ini(tmp.filePath("j.ini"));
    TColTemplates t;
    t.AddDefTmpl();
    t.SaveToIni(ini, "ColTemplates");
    t[2]->Cols().Delete(3);
    t.SaveToIni(ini, "ColTemplates");
    EXPECT_FALSE(ini.SectionExists("ColTemplates3.4"));

    TColTemplates back;
    back.LoadFromIni(ini, "ColTemplates");
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back[2]->Cols().Count(), 3);
}
