// Export columns: one field per exported column and the lists that hold them.
#pragma once

#include "foundation/TavList.h"
#include "foundation/TavPersistent.h"
#include "foundation/TavTypes.h"
#include "platform/rtl/Classes.h"

#include <QString>
#include <memory>

// Placement of a column in the printed layout.
enum TColType { ctLeft, ctRight, ctCollection };

class TExpFieldList;

// One exported column. The report's label and picture of the column are
// referred to, never owned. The dialog stores fields itself, so load and
// save stay the empty ones.
class TExpField : public TTavPersistent {
public:
    TExpField();
    ~TExpField() override;
    TExpField(const TExpField &) = delete;
    TExpField &operator=(const TExpField &) = delete;

    // From another field: everything but SizeFactor and ListPos, the
    // sub-fields deep. Any other source raises EConvertError.
    void Assign(const TPersistent &source) override;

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
    // The columns folded into a collection column; owned.
    TExpFieldList &SubFields() { return *m_subFields; }
    const TExpFieldList &SubFields() const { return *m_subFields; }
    int ColCollectionID = 0;
    int CalcedWidthInMM = 0;
    int WidthInMM = 0;
    double SizeFactor = 0;
    int ListPos = 0;

private:
    std::unique_ptr<TExpFieldList> m_subFields;
};

// The list of export fields: the component's lists, the sub-fields of a
// collection column and the working lists of an export run.
class TExpFieldList : public TTavObjectList<TExpField> {
public:
    using TTavObjectList<TExpField>::TTavObjectList;

    bool HasContentType(TContentType contentType) const;
    int IndexOfColCollectionID(int id) const;
    int IndexOfColType(TColType colType) const;
    int LastIndexOfColType(TColType colType) const;
    // The collection column with the fewest sub-fields (the first of equals).
    int IndexOfMinSubFields() const;
};

// Completes a column's two default widths: millimetres from characters (or
// 50), characters from millimetres, and at least 5 mm.
void CorrectFieldWith(int &WidthInMM, int &WidthInChars);
