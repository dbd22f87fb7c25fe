#include "ExpFieldObj.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Half away from zero, as the program rounds everywhere it sizes columns.
int roundHalfAway(double x)
{
    if (x > 0)
        return int(std::trunc(x + 0.5));
    if (x < 0)
        return int(std::trunc(x - 0.5));
    return 0;
}

} // namespace

// ---------------------------------------------------------------- TExpFieldList

TExpFieldList::~TExpFieldList()
{
    Clear();
}

void TExpFieldList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
}

TExpField *TExpFieldList::Items(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)];
}

int TExpFieldList::Add(TExpField *item)
{
    m_items.push_back(item);
    m_owned.push_back(m_ownsObjects);
    return Count() - 1;
}

void TExpFieldList::Insert(int index, TExpField *item)
{
    if (index != Count())
        checkIndex(index);
    m_items.insert(m_items.begin() + index, item);
    m_owned.insert(m_owned.begin() + index, m_ownsObjects);
}

void TExpFieldList::dropAt(int index)
{
    m_items.erase(m_items.begin() + index);
    m_owned.erase(m_owned.begin() + index);
}

void TExpFieldList::Delete(int index)
{
    checkIndex(index);
    TExpField *item = m_items[size_t(index)];
    bool owned = m_owned[size_t(index)];
    dropAt(index);
    if (owned)
        delete item;
}

int TExpFieldList::Remove(TExpField *item)
{
    int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
    return i;
}

TExpField *TExpFieldList::Extract(TExpField *item)
{
    int i = IndexOf(item);
    if (i < 0)
        return nullptr;
    dropAt(i);
    return item;
}

void TExpFieldList::Clear()
{
    // Detach first: deleting a field must never see a half-cleared list.
    std::vector<TExpField *> items;
    std::vector<bool> owned;
    items.swap(m_items);
    owned.swap(m_owned);
    for (size_t i = 0; i < items.size(); ++i)
        if (owned[i])
            delete items[i];
}

void TExpFieldList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    std::swap(m_items[size_t(index1)], m_items[size_t(index2)]);
    std::vector<bool>::swap(m_owned[size_t(index1)], m_owned[size_t(index2)]);
}

void TExpFieldList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    checkIndex(curIndex);
    checkIndex(newIndex);
    TExpField *item = m_items[size_t(curIndex)];
    bool owned = m_owned[size_t(curIndex)];
    dropAt(curIndex);
    m_items.insert(m_items.begin() + newIndex, item);
    m_owned.insert(m_owned.begin() + newIndex, owned);
}

int TExpFieldList::IndexOf(const TExpField *item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TExpFieldList::Assign(const TExpFieldList &source)
{
    if (&source == this)
        return;
    // Build the copies first: the source may hold fields of this list.
    std::vector<TExpField *> copies;
    copies.reserve(source.m_items.size());
    try {
        for (const TExpField *f : source.m_items) {
            auto *copy = new TExpField;
            copies.push_back(copy);
            copy->Assign(*f);
        }
    } catch (...) {
        for (TExpField *f : copies)
            delete f;
        throw;
    }
    Clear();
    m_items = std::move(copies);
    m_owned.assign(m_items.size(), true);
}

bool TExpFieldList::HasContentType(TContentType contentType) const
{
    for (const TExpField *f : m_items)
        if (f->ContentType == contentType)
            return true;
    return false;
}

int TExpFieldList::IndexOfColCollectionID(int id) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)]->ColCollectionID == id)
            return i;
    return -1;
}

int TExpFieldList::IndexOfColType(TColType colType) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)]->ColType == colType)
            return i;
    return -1;
}

int TExpFieldList::LastIndexOfColType(TColType colType) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (m_items[size_t(i)]->ColType == colType)
            return i;
    return -1;
}

int TExpFieldList::IndexOfMinSubFields() const
{
    int result = -1;
    int fewest = std::numeric_limits<int>::max();
    for (int i = 0; i < Count(); ++i) {
        const TExpField *f = m_items[size_t(i)];
        if (f->ColType == ctCollection && f->SubFields.Count() < fewest) {
            fewest = f->SubFields.Count();
            result = i;
        }
    }
    return result;
}

// ---------------------------------------------------------------- TExpField

void TExpField::Assign(const TExpField &source)
{
    if (&source == this)
        return;
    Name = source.Name;
    Caption = source.Caption;
    WidthInChars = source.WidthInChars;
    WidthInMM = source.WidthInMM;
    CalcedWidthInMM = source.CalcedWidthInMM;
    Alignment = source.Alignment;
    Selected = source.Selected;
    Index = source.Index;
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
    SubFields.Assign(source.SubFields);
}

QString TExpField::GetId() const
{
    if (IdPrefix.isEmpty())
        return Name;
    if (Name.isEmpty())
        return IdPrefix;
    return IdPrefix + u'.' + Name;
}

QString TExpField::CaptionDef() const
{
    return Caption.isEmpty() ? Name : Caption;
}

int TExpField::MinWidthDef() const
{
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
        WidthInMM = WidthInChars != 0 ? roundHalfAway(WidthInChars * 1.9) : 50;
    if (WidthInChars == 0)
        WidthInChars = roundHalfAway(WidthInMM * 0.9);
    if (WidthInMM < 5)
        WidthInMM = 5;
}
