/*
 * Implements the lookups of the export field list, the copying of one export field from another,
 * and the width defaults. MinWidthDef and MaxWidthDef fall back to the preferred width when no
 * limit is set, and CorrectFieldWith fills in missing default widths. The list searches are linear
 * and return -1 when nothing matches, and the column fitting tests for that.
 */
#include "ExpFieldObj.h"

#include "foundation/TavUtilConvert.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------- TExpFieldList

bool TExpFieldList::HasContentType(TContentType contentType) const
{
    for (const TExpField *f : *this)
        if (f->ContentType == contentType)
            return true;
    return false;
}

int TExpFieldList::IndexOfColCollectionID(int id) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ColCollectionID == id)
            return i;
    return -1;
}

int TExpFieldList::IndexOfColType(TColType colType) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ColType == colType)
            return i;
    return -1;
}

int TExpFieldList::LastIndexOfColType(TColType colType) const
{
    // The search runs from the end, so Fold takes the rightmost left column first.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->ColType == colType)
            return i;
    return -1;
}

int TExpFieldList::IndexOfMinSubFields() const
{
    int result = -1;
    int fewest = std::numeric_limits<int>::max();
    for (int i = 0; i < Count(); ++i) {
        const TExpField *f = Items(i);
        // Non-collection items are ignored; the strict comparison keeps the first of equals, and
        // -1 means no collection exists.
        if (f->ColType == ctCollection && f->SubFields().Count() < fewest) {
            fewest = f->SubFields().Count();
            result = i;
        }
    }
    return result;
}

// ---------------------------------------------------------------- TExpField

TExpField::TExpField() : m_subFields(std::make_unique<TExpFieldList>(true))
{
}

TExpField::~TExpField() = default;

void TExpField::Assign(const TPersistent &persistent)
{
    const auto *other = dynamic_cast<const TExpField *>(&persistent);
    if (!other) {
        TTavPersistent::Assign(persistent);
        return;
    }
    // Assigning a field to itself changes nothing.
    if (other == this)
        return;
    const TExpField &source = *other;
    Name = source.Name;
    Caption = source.Caption;
    WidthInChars = source.WidthInChars;
    WidthInMM = source.WidthInMM;
    CalcedWidthInMM = source.CalcedWidthInMM;
    Alignment = source.Alignment;
    Selected = source.Selected;
    Index = source.Index;
    // The tag pointers are copied as they are, so both fields refer to the same objects.
    TagObject = source.TagObject;
    TagObject2 = source.TagObject2;
    ContentType = source.ContentType;
    IdPrefix = source.IdPrefix;
    OriginalLeft = source.OriginalLeft;
    OriginalWidth = source.OriginalWidth;
    HasImage = source.HasImage;
    MinWidth = source.MinWidth;
    MaxWidth = source.MaxWidth;
    ColType = source.ColType;
    ColCollectionID = source.ColCollectionID;
    m_subFields->Assign(source.m_subFields.get());
}

QString TExpField::GetId() const
{
    if (IdPrefix.isEmpty())
        return Name;
    if (Name.isEmpty())
        return IdPrefix;
    // Example: prefix "A" and name "B" give "A.B"; either part alone is returned without a dot.
    return IdPrefix + u'.' + Name;
}

QString TExpField::CaptionDef() const
{
    return Caption.isEmpty() ? Name : Caption;
}

int TExpField::MinWidthDef() const
{
    // A MinWidth of zero or less means no own limit, so the preferred width serves as the minimum.
    return MinWidth > 0 ? MinWidth : WidthInMM;
}

int TExpField::MaxWidthDef() const
{
    return MaxWidth > 0 ? MaxWidth : WidthInMM;
}

// ---------------------------------------------------------------- widths

void CorrectFieldWith(int &WidthInMM, int &WidthInChars)
{
    if (WidthInMM == 0)
        WidthInMM = WidthInChars != 0 ? int(TavRound(WidthInChars * 1.9)) : 50;
    if (WidthInChars == 0)
        WidthInChars = int(TavRound(WidthInMM * 0.9));
    // The 5 mm floor comes after the characters were derived: 3 mm gives 3 characters, and then
    // the width becomes 5 mm.
    if (WidthInMM < 5)
        WidthInMM = 5;
}
