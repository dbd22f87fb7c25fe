/*
 * Unit tests for the export field object TExpField and its list TExpFieldList. CorrectFieldWith is
 * checked against a table that fills in whichever width is missing. The field tests cover derived
 * ids and captions, fallback width limits, the defaults of a new field, and the deep copy Assign
 * makes. The list tests cover lookups, the difference between an owning and a sharing list, and
 * bounds errors. makeField builds heap fields with numbered sub-fields; the list they are added to
 * takes them over, and with it any sub-fields they hold.
 */
#include "export/ExpFieldObj.h"

#include <gtest/gtest.h>

namespace {

// Returns a new heap field whose subFields children are named "<name>.sub0", "<name>.sub1" and so
// on. Each child belongs to the field's SubFields list, so handing the field to an owning list is
// enough to free the whole tree.
TExpField *makeField(const QString &name, TColType colType = ctLeft, int subFields = 0)
{
    auto *f = new TExpField;
    f->Name = name;
    f->ColType = colType;
    for (int i = 0; i < subFields; ++i) {
        auto *sub = new TExpField;
        sub->Name = name + QStringLiteral(".sub") + QString::number(i);
        f->SubFields().Add(sub);
    }
    return f;
}

} // namespace

TEST(CorrectFieldWith, CompletesBothWidths)
{
    // The expected values imply 1.9 mm per character (12 chars give 22.8, so 23 mm) and 0.9
    // characters per mm (6 mm give 5.4, so 5 chars), with halves rounded away from zero. The mm
    // width never ends below 5, even when both widths were given, as {4, 2} shows.
    struct Case {
        int mm, chars, wantMM, wantChars;
    } cases[] = {
        {0, 12, 23, 12},   // 22.8
        {0, 0, 50, 45},
        {3, 0, 5, 3},      // characters from 3 mm, then the 5 mm minimum
        {0, 15, 29, 15},   // 28.5 rounds away from zero
        {0, 17, 32, 17},
        {6, 0, 6, 5},      // 5.4
        {15, 6, 15, 6},    // both given: unchanged
        {4, 2, 5, 2},
        {0, 1, 5, 1},      // 1.9 -> 2 -> minimum
        {60, 0, 60, 54},
    };
    for (const Case &c : cases) {
        // The inputs are copied first because CorrectFieldWith changes both arguments in place.
        int mm = c.mm, chars = c.chars;
        CorrectFieldWith(mm, chars);
        EXPECT_EQ(mm, c.wantMM) << c.mm << "," << c.chars;
        EXPECT_EQ(chars, c.wantChars) << c.mm << "," << c.chars;
    }
}

TEST(ExpField, DerivedTexts)
{
    struct Case {
        const char *prefix, *name, *caption, *id, *captionDef;
    } cases[] = {
        {"Dir", "DirName", "", "Dir.DirName", "DirName"},
        {"", "DirName", "Ordner", "DirName", "Ordner"},
        {"Dir", "", "", "Dir", ""},
        {"", "", "", "", ""},
    };
    // GetId puts a dot between IdPrefix and Name only when both are non-empty. CaptionDef falls
    // back to Name when Caption is empty, so an all-empty field gives an empty id and an empty
    // caption.
    for (const Case &c : cases) {
        TExpField f;
        f.IdPrefix = QString::fromUtf8(c.prefix);
        f.Name = QString::fromUtf8(c.name);
        f.Caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(f.GetId(), QString::fromUtf8(c.id)) << c.prefix << "|" << c.name;
        EXPECT_EQ(f.Id(), f.GetId());
        EXPECT_EQ(f.CaptionDef(), QString::fromUtf8(c.captionDef)) << c.name;
    }
}

TEST(ExpField, WidthLimitsFallBackToPreferredWidth)
{
    // A MinWidth of 0 and a negative MaxWidth both count as unset, and each then falls back to
    // WidthInMM; any positive value is used as it stands.
    TExpField f;
    f.WidthInMM = 30;
    f.MinWidth = 0;
    f.MaxWidth = -3;
    EXPECT_EQ(f.MinWidthDef(), 30);
    EXPECT_EQ(f.MaxWidthDef(), 30);
    f.MinWidth = 10;
    f.MaxWidth = 40;
    EXPECT_EQ(f.MinWidthDef(), 10);
    EXPECT_EQ(f.MaxWidthDef(), 40);
}

TEST(ExpField, NewFieldIsEmptyString)
{
    TExpField f;
    EXPECT_EQ(f.ContentType, ctString);
    EXPECT_EQ(f.ColType, ctLeft);
    EXPECT_EQ(f.Alignment, taLeftJustify);
    EXPECT_FALSE(f.Selected);
    EXPECT_EQ(f.SubFields().Count(), 0);
    // A new field owns its sub-fields, which makeField and the Assign test rely on to avoid leaks.
    EXPECT_TRUE(f.SubFields().OwnsObjects());
}

TEST(ExpField, AssignCopiesAllButSizeFactorAndListPosAndSubFieldsDeep)
{
    // The two tag objects are plain locals, because Assign is expected to copy the pointers
    // themselves, so dst must point at the very same objects.
    TObject label, picture;
    TExpField src;
    src.Selected = true;
    src.Name = QStringLiteral("FileSizeBytes");
    src.Caption = QStringLiteral("Größe in Bytes");
    src.Alignment = taRightJustify;
    src.Index = 4;
    src.TagObject = &label;
    src.ContentType = ctInteger;
    src.WidthInChars = 17;
    src.IdPrefix = QStringLiteral("Dir");
    src.TagObject2 = &picture;
    src.OriginalLeft = 11;
    src.OriginalWidth = 12;
    src.HasImage = true;
    src.MaxWidth = 40;
    src.MinWidth = 20;
    src.ColType = ctCollection;
    src.ColCollectionID = 3;
    src.CalcedWidthInMM = 33;
    src.WidthInMM = 32;
    src.SizeFactor = 2.5;
    src.ListPos = 7;
    TExpField *sub = makeField(QStringLiteral("A"), ctLeft, 2);
    src.SubFields().Add(sub);

    TExpField dst;
    // SizeFactor and ListPos are preset on dst to values different from src, so the checks further
    // down prove Assign keeps dst's own values for these two. The "old" sub-field must be
    // replaced, not appended to.
    dst.SizeFactor = 1.25;
    dst.ListPos = 9;
    dst.SubFields().Add(makeField(QStringLiteral("old")));
    dst.Assign(src);

    EXPECT_TRUE(dst.Selected);
    EXPECT_EQ(dst.Name, src.Name);
    EXPECT_EQ(dst.Caption, src.Caption);
    EXPECT_EQ(dst.Alignment, taRightJustify);
    EXPECT_EQ(dst.Index, 4);
    EXPECT_EQ(dst.TagObject, &label);
    EXPECT_EQ(dst.ContentType, ctInteger);
    EXPECT_EQ(dst.WidthInChars, 17);
    EXPECT_EQ(dst.IdPrefix, src.IdPrefix);
    EXPECT_EQ(dst.TagObject2, &picture);
    EXPECT_EQ(dst.OriginalLeft, 11);
    EXPECT_EQ(dst.OriginalWidth, 12);
    EXPECT_TRUE(dst.HasImage);
    EXPECT_EQ(dst.MaxWidth, 40);
    EXPECT_EQ(dst.MinWidth, 20);
    EXPECT_EQ(dst.ColType, ctCollection);
    EXPECT_EQ(dst.ColCollectionID, 3);
    EXPECT_EQ(dst.CalcedWidthInMM, 33);
    EXPECT_EQ(dst.WidthInMM, 32);
    EXPECT_EQ(dst.SizeFactor, 1.25);
    EXPECT_EQ(dst.ListPos, 9);

    // The sub-fields are copies, down to their own sub-fields.
    ASSERT_EQ(dst.SubFields().Count(), 1);
    // Only one sub-field is left, so dst's earlier "old" entry was dropped before the copies were
    // added.
    TExpField *copy = dst.SubFields()[0];
    EXPECT_NE(copy, sub);
    EXPECT_EQ(copy->Name, QStringLiteral("A"));
    ASSERT_EQ(copy->SubFields().Count(), 2);
    EXPECT_NE(copy->SubFields()[1], sub->SubFields()[1]);
    EXPECT_EQ(copy->SubFields()[1]->Name, QStringLiteral("A.sub1"));
    // Renaming the source's grandchild after the copy leaves the copy unchanged, which proves the
    // sub-fields were copied down to the second level rather than shared.
    sub->SubFields()[1]->Name = QStringLiteral("changed");
    EXPECT_EQ(copy->SubFields()[1]->Name, QStringLiteral("A.sub1"));

    dst.Assign(dst);   // no effect, nothing lost
    EXPECT_EQ(dst.SubFields().Count(), 1);
}

TEST(ExpField, AssignFromAnotherClassRaises)
{
    // Any TTavPersistent that is not a TExpField makes Assign throw EConvertError before it
    // touches the target, so Name keeps its value.
    class Other : public TTavPersistent {};
    Other other;
    TExpField f;
    f.Name = QStringLiteral("kept");
    EXPECT_THROW(f.Assign(other), EConvertError);
    EXPECT_EQ(f.Name, QStringLiteral("kept"));
}

TEST(ExpFieldList, Lookups)
{
    // On an empty list every index lookup answers -1 and HasContentType answers false.
    TExpFieldList list;
    EXPECT_EQ(list.IndexOfMinSubFields(), -1);
    EXPECT_EQ(list.IndexOfColType(ctLeft), -1);
    EXPECT_EQ(list.LastIndexOfColType(ctLeft), -1);
    EXPECT_FALSE(list.HasContentType(ctString));

    list.Add(makeField(QStringLiteral("L0"), ctLeft));          // 0: not a collection, no sub-fields
    list.Add(makeField(QStringLiteral("C1"), ctCollection, 2)); // 1
    list.Add(makeField(QStringLiteral("R2"), ctRight));         // 2
    list.Add(makeField(QStringLiteral("C3"), ctCollection, 1)); // 3
    list.Add(makeField(QStringLiteral("C4"), ctCollection, 1)); // 4
    list.Add(makeField(QStringLiteral("R5"), ctRight));         // 5
    list[2]->ColCollectionID = 7;
    list[5]->ColCollectionID = 7;
    list[3]->ContentType = ctDate;

    // IndexOfMinSubFields considers only collection fields: C1 has 2 sub-fields while C3 and C4
    // have 1 each, so the first of the tied fields, index 3, wins. L0 has no sub-fields but is not
    // a collection, so it is not considered.
    EXPECT_EQ(list.IndexOfMinSubFields(), 3);
    EXPECT_EQ(list.IndexOfColType(ctRight), 2);
    EXPECT_EQ(list.LastIndexOfColType(ctRight), 5);
    EXPECT_EQ(list.IndexOfColType(ctCollection), 1);
    EXPECT_EQ(list.LastIndexOfColType(ctLeft), 0);
    EXPECT_EQ(list.IndexOfColCollectionID(7), 2);
    // Fields that were never assigned a collection carry ColCollectionID 0, so looking up 0 finds
    // L0 at index 0.
    EXPECT_EQ(list.IndexOfColCollectionID(0), 0);
    EXPECT_EQ(list.IndexOfColCollectionID(8), -1);
    EXPECT_TRUE(list.HasContentType(ctDate));
    EXPECT_FALSE(list.HasContentType(ctFloat));

    TExpFieldList noCollections;
    noCollections.Add(makeField(QStringLiteral("L"), ctLeft));
    // A list without collection fields gives -1 here, even though its only field has no
    // sub-fields.
    EXPECT_EQ(noCollections.IndexOfMinSubFields(), -1);
}

TEST(ExpFieldList, OwningAndSharingLists)
{
    TExpFieldList owning;
    owning.Add(makeField(QStringLiteral("a")));
    owning.Add(makeField(QStringLiteral("b")));
    owning.Add(makeField(QStringLiteral("c")));

    {
        // A sharing list never deletes what it refers to.
        TExpFieldList shared(false);
        shared.Add(owning[0]);
        shared.Add(owning[2]);
        // Delete, Clear and leaving the scope would free the fields in an owning list. The checks
        // after the block show that a sharing list leaves them alive.
        shared.Delete(0);
        shared.Clear();
        shared.Add(owning[1]);
    }
    EXPECT_EQ(owning[0]->Name, QStringLiteral("a"));
    EXPECT_EQ(owning[1]->Name, QStringLiteral("b"));

    // Move(2, 0) turns a,b,c into c,a,b; Exchange(0, 2) then gives b,a,c.
    owning.Move(2, 0);
    EXPECT_EQ(owning[0]->Name, QStringLiteral("c"));
    owning.Exchange(0, 2);
    EXPECT_EQ(owning[0]->Name, QStringLiteral("b"));
    EXPECT_EQ(owning[2]->Name, QStringLiteral("c"));

    // Remove answers the index the item held, here 1.
    EXPECT_EQ(owning.Remove(owning[1]), 1);
    EXPECT_EQ(owning.Count(), 2);

    // Indexes are checked at both ends, and out-of-range access raises EListError rather than
    // returning null.
    EXPECT_THROW(owning.Items(2), EListError);
    EXPECT_THROW(owning.Items(-1), EListError);

    // Copies made into a sharing list belong to it (no leak, no double free).
    TExpFieldList shared(false);
    shared.Add(owning[0]);
    // Assign into a sharing list replaces the shared entry with new copies that the list frees
    // itself. A later Add still stores the given pointer without copying it.
    shared.Assign(&owning);
    ASSERT_EQ(shared.Count(), 2);
    EXPECT_NE(shared[0], owning[0]);
    EXPECT_EQ(shared[0]->Name, owning[0]->Name);
    shared.Add(owning[1]);   // still shared
}

TEST(ExpFieldList, AssignFromItself)
{
    TExpFieldList list;
    list.Add(makeField(QStringLiteral("a")));
    // Assigning a list to itself must not clear it before reading from it; the single field
    // survives unchanged.
    list.Assign(&list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Name, QStringLiteral("a"));
}
