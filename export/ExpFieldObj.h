// Export columns: one field per exported column and the lists that hold them.
#pragma once

#include "foundation/TavTypes.h"
#include "platform/rtl/Classes.h"

#include <QString>
#include <vector>

// Placement of a column in the printed layout.
enum TColType { ctLeft, ctRight, ctCollection };

class TExpField;

// A list of export fields. An owning list deletes the fields it drops; a
// sharing list only refers to them. Copies made by Assign always belong to
// the list, whichever kind it is.
class TExpFieldList {
public:
    explicit TExpFieldList(bool ownsObjects = true) : m_ownsObjects(ownsObjects) {}
    ~TExpFieldList();
    TExpFieldList(const TExpFieldList &) = delete;
    TExpFieldList &operator=(const TExpFieldList &) = delete;

    bool OwnsObjects() const { return m_ownsObjects; }
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Raises EListError for an index out of range.
    TExpField *Items(int index) const;
    TExpField *operator[](int index) const { return Items(index); }
    TExpField *First() const { return Items(0); }
    TExpField *Last() const { return Items(Count() - 1); }

    // An owning list takes the field over.
    int Add(TExpField *item);
    void Insert(int index, TExpField *item);
    void Delete(int index);
    int Remove(TExpField *item);
    // Takes the field out without deleting it; the caller owns it then.
    TExpField *Extract(TExpField *item);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    int IndexOf(const TExpField *item) const;

    // Replaces the content by copies of the source's fields (deep).
    void Assign(const TExpFieldList &source);

    bool HasContentType(TContentType contentType) const;
    int IndexOfColCollectionID(int id) const;
    int IndexOfColType(TColType colType) const;
    int LastIndexOfColType(TColType colType) const;
    // The collection column with the fewest sub-fields (the first of equals).
    int IndexOfMinSubFields() const;

    std::vector<TExpField *>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TExpField *>::const_iterator end() const { return m_items.end(); }

private:
    void checkIndex(int index) const;

    void dropAt(int index);

    std::vector<TExpField *> m_items;
    std::vector<bool> m_owned;   // per item: deleted when dropped
    bool m_ownsObjects;
};

// One exported column. The report's label and picture of the column are
// referred to, never owned.
class TExpField {
public:
    TExpField() = default;
    virtual ~TExpField() = default;
    TExpField(const TExpField &) = delete;
    TExpField &operator=(const TExpField &) = delete;

    // Copies everything but SizeFactor and ListPos; the sub-fields deep.
    virtual void Assign(const TExpField &source);

    QString GetId() const;
    QString Id() const { return GetId(); }
    QString CaptionDef() const;
    int MinWidthDef() const;
    int MaxWidthDef() const;
    void CorrectWith() {}

    bool Selected = false;
    QString Name;
    QString Caption;
    TAlignment Alignment = taLeftJustify;
    int Index = 0;
    TObject *TagObject = nullptr;
    TContentType ContentType = ctString;
    int WidthInChars = 0;
    QString IdPrefix;
    TObject *TagObject2 = nullptr;
    int OriginalLeft = 0;
    int OriginalWidth = 0;
    bool HasImage = false;
    int MaxWidth = 0;
    int MinWidth = 0;
    TColType ColType = ctLeft;
    TExpFieldList SubFields{true};
    int ColCollectionID = 0;
    int CalcedWidthInMM = 0;
    int WidthInMM = 0;
    double SizeFactor = 0;
    int ListPos = 0;
};

// Completes a column's two default widths: millimetres from characters (or
// 50), characters from millimetres, and at least 5 mm.
void CorrectFieldWith(int &WidthInMM, int &WidthInChars);
