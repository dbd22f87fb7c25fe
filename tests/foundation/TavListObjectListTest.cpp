/*
 * Checks, with Google Test, TTavObjectList, which owns or shares its items and saves item 1 to the
 * section prefix+"1", item 2 to prefix+"2" and so on, loading them back the same way. TFolderItem
 * counts live instances in g_alive and the fixture's TearDown requires the count to be zero, so
 * every test also checks that a list frees exactly what it owns.
 */
#include "common/TestIni.h"
#include "foundation/TavList.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

int g_alive = 0;

class TFolderItem : public TTavPersistent {
public:
    TFolderItem() { ++g_alive; }
    explicit TFolderItem(QString name) : Name(std::move(name)) { ++g_alive; }
    ~TFolderItem() override { --g_alive; }
    // Copies only from another TFolderItem; any other source goes to the base Assign.
    void Assign(const TPersistent &source) override
    {
        if (auto *s = dynamic_cast<const TFolderItem *>(&source))
            Name = s->Name;
        else
            TTavPersistent::Assign(source);
    }
    void LoadFromIni(TCustomIniFile &ini, const QString &section) override
    {
        TTavPersistent::LoadFromIni(ini, section);
        Name = ini.ReadString(section, "Name", "");
    }
    void SaveToIni(TCustomIniFile &ini, const QString &section) override
    {
        TTavPersistent::SaveToIni(ini, section);
        ini.WriteString(section, "Name", Name);
    }
    QString Name;
};

class TOtherItem : public TTavPersistent {};

QStringList names(const TTavObjectList<TFolderItem> &l)
{
    QStringList r;
    for (TFolderItem *i : l)
        r << i->Name;
    return r;
}

struct ObjectListTest : ::testing::Test {
    QTemporaryDir tmp;
    QString file() const { return tmp.filePath("list.ini"); }
    void TearDown() override { EXPECT_EQ(g_alive, 0); }
};

} // namespace

// Loading drops the list's old item and reads sections 1, 2, ... until the first missing one: a
// gap at 3 stops it, a section with no lines counts as missing, numbering never starts at 0 or the
// bare prefix, and the prefix matches without regard to case.
TEST_F(ObjectListTest, LoadingStopsAtTheFirstMissingNumber)
{
    struct { const char *text; QStringList want; } cases[] = {
        {"[Folder1]\r\nName=a\r\n[Folder2]\r\nName=b\r\n[Folder4]\r\nName=d\r\n", {"a", "b"}},
        {"[Folder1]\r\n[Folder2]\r\nName=b\r\n", {}},   // a section without lines is missing
        {"[Folder]\r\nName=x\r\n[Folder0]\r\nName=y\r\n", {}},
        {"[folder1]\r\nName=a\r\n", {"a"}},
    };
    for (auto &c : cases) {
        TTavIni ini(file());
        ini.SetStrings(QString::fromLatin1(c.text));
        TTavObjectList<TFolderItem> list;
        list.Add(new TFolderItem("old"));
        list.LoadFromIni(ini, "Folder");
        EXPECT_EQ(names(list), c.want) << c.text;
    }
}

// Saving removes every section named by the prefix, in any case, followed only by digits, then
// writes the items to Folder1 and Folder2; names such as "Folder1.1", "Folder 2" or "Other1" stay.
// An empty list thus removes all numbered sections.
TEST_F(ObjectListTest, SavingReplacesExactlyTheNumberedSections)
{
    TTavIni ini(file());
    ini.SetStrings(QStringLiteral(
        "[Folder]\r\nk=1\r\n[Folder1]\r\nName=o1\r\n[Folder2]\r\nName=o2\r\n[Folder3]\r\nName=o3\r\n"
        "[folder4]\r\nName=o4\r\n[Folder5]\r\nName=o5\r\n[Folder1.1]\r\nk=1\r\n[FolderX]\r\nk=1\r\n"
        "[Folder 2]\r\nk=1\r\n[Folder-1]\r\nk=1\r\n[Folder$A]\r\nk=1\r\n[Other1]\r\nk=1\r\n"));
    TTavObjectList<TFolderItem> list;
    list.Add(new TFolderItem("a"));
    list.Add(new TFolderItem("b"));
    list.SaveToIni(ini, "Folder");
    EXPECT_EQ(sections(ini), (QStringList{"Folder", "Folder 2", "Folder$A", "Folder-1", "Folder1", "Folder1.1",
                                          "Folder2", "FolderX", "Other1"}));
    EXPECT_EQ(ini.ReadString("Folder1", "Name", ""), "a");
    EXPECT_EQ(ini.ReadString("Folder2", "Name", ""), "b");

    TTavObjectList<TFolderItem> empty;
    empty.SaveToIni(ini, "Folder");
    EXPECT_FALSE(ini.SectionExists("Folder1"));
    EXPECT_TRUE(ini.SectionExists("Folder"));
}

// OnSaveItemToIni is asked once per index with save preset to true; skipping index 1 gives "c" the
// number 2, and the stale Folder3 is removed like the others.
TEST_F(ObjectListTest, LeftOutItemsLeaveNoGap)
{
    TTavIni ini(file());
    ini.SetStrings(QStringLiteral("[Folder3]\r\nName=old\r\n"));
    TTavObjectList<TFolderItem> list;
    for (const char *n : {"a", "b", "c"})
        list.Add(new TFolderItem(n));
    std::vector<int> asked;
    list.OnSaveItemToIni = [&](TObject *sender, int index, bool &save) {
        EXPECT_EQ(sender, &list);
        EXPECT_TRUE(save);
        asked.push_back(index);
        save = index != 1;
    };
    list.SaveToIni(ini, "Folder");
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ini.ReadString("Folder1", "Name", ""), "a");
    EXPECT_EQ(ini.ReadString("Folder2", "Name", ""), "c");
    EXPECT_FALSE(ini.SectionExists("Folder3"));
}

// Dotted sections such as "ColTemplates1.1" are not numbered sections, so they outlive the rewrite
// while ColTemplates2 goes.
TEST_F(ObjectListTest, TemplateColumnsSurviveSavingTheTemplates)
{
    TTavIni ini(file());
    ini.SetStrings(QStringLiteral("[ColTemplates1]\r\nName=t\r\n[ColTemplates1.1]\r\nk=1\r\n[ColTemplates2]\r\nName=u\r\n"));
    TTavObjectList<TFolderItem> list;
    list.Add(new TFolderItem("t"));
    list.SaveToIni(ini, "ColTemplates");
    EXPECT_EQ(sections(ini), (QStringList{"ColTemplates1", "ColTemplates1.1"}));
}

// The path forms open a file in the given format, save or load it, and raise EInOutError when the
// directory is missing.
TEST_F(ObjectListTest, FileFormsRoundTrip)
{
    {
        TTavObjectList<TFolderItem> list;
        list.Add(new TFolderItem("Größe"));
        list.Add(new TFolderItem("/home/x"));
        list.SaveToIni(file(), "Folder", sifUnicode);
    }
    TTavObjectList<TFolderItem> back;
    back.LoadFromIni(file(), "Folder", sifUnicode);
    EXPECT_EQ(names(back), (QStringList{"Größe", "/home/x"}));
    EXPECT_THROW(back.SaveToIni(tmp.filePath("missing/dir/x.ini"), "Folder", sifUnicode), EInOutError);
}

TEST_F(ObjectListTest, AssignAndOwnership)
{
    TTavObjectList<TFolderItem> src;
    src.Add(new TFolderItem("a"));
    src.Add(new TFolderItem("b"));

    TTavObjectList<TFolderItem> copy;
    copy.Add(new TFolderItem("old"));
    // Assign replaces the old items with copies made through the item's Assign, so the pointers
    // differ.
    copy.Assign(&src);
    EXPECT_EQ(names(copy), (QStringList{"a", "b"}));
    EXPECT_NE(copy[0], src[0]);

    TTavObjectList<TOtherItem> other;
    other.Add(new TOtherItem);
    copy.Assign(&other);   // another item type: unchanged, no error
    EXPECT_EQ(names(copy), (QStringList{"a", "b"}));
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 2);

    {
        // A sharing list frees only what it made itself.
        TTavObjectList<TFolderItem> shared(false);
        shared.Add(src[0]);
        shared.Add(std::make_unique<TFolderItem>("own"));
        // Deleting a borrowed item does not free it; src still shows both names after the block.
        shared.Delete(0);
        shared.Insert(0, src[1]);
        EXPECT_EQ(names(shared), (QStringList{"b", "own"}));
        shared.Assign(&src);   // copies belong to the list even when it shares
        EXPECT_EQ(names(shared), (QStringList{"a", "b"}));
        EXPECT_NE(shared[0], src[0]);
    }
    EXPECT_EQ(names(src), (QStringList{"a", "b"}));
    // Out-of-range indices, high or negative, raise EListError.
    EXPECT_THROW(src.Items(2), EListError);
    EXPECT_THROW(src.Delete(-1), EListError);
    src.Move(0, 1);
    EXPECT_EQ(names(src), (QStringList{"b", "a"}));
    // Remove returns the index the item had.
    EXPECT_EQ(src.Remove(src[0]), 0);
    EXPECT_EQ(names(src), (QStringList{"a"}));
}

// A section is numbered only when the prefix, matched without regard to case, is followed by one
// or more digits and nothing else.
TEST(NumberedSections, Names)
{
    struct { const char *section; bool numbered; } cases[] = {
        {"P1", true}, {"P12", true}, {"p3", true}, {"P", false}, {"P1.1", false}, {"PX", false},
        {"P 2", false}, {"P-1", false}, {"P$A", false}, {"Q1", false}, {"P1 ", false},
    };
    for (auto &c : cases)
        EXPECT_EQ(IsNumberedSection(c.section, "P"), c.numbered) << c.section;
}
