#include "TavList.h"

#include "TavUtilCompare.h"
#include "TavUtilText.h"

bool IsNumberedSection(const QString &Section, const QString &SectionPrefix)
{
    if (Section.size() <= SectionPrefix.size() || !BeginsWith(Section, SectionPrefix))
        return false;
    for (qsizetype i = SectionPrefix.size(); i < Section.size(); ++i) {
        if (Section[i] < u'0' || Section[i] > u'9')
            return false;
    }
    return true;
}

void EraseNumberedSections(TCustomIniFile &Ini, const QString &SectionPrefix)
{
    TStringList sections;
    Ini.ReadSections(sections);
    for (int i = sections.Count() - 1; i >= 0; --i) {
        if (IsNumberedSection(sections[i], SectionPrefix))
            Ini.EraseSection(sections[i]);
    }
}

// ---------------------------------------------------------------- listing table

namespace {

[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
}

} // namespace

void TStringTable::Clear()
{
    m_rows.clear();
    m_colCount = 0;
}

void TStringTable::SetCell(int X, int Y, const QString &Value)
{
    if (X < 0)
        listIndexError(X);
    if (Y < 0)
        listIndexError(Y);
    if (Y >= Count())
        m_rows.resize(size_t(Y) + 1);
    auto &row = m_rows[Y];
    if (!row)
        row = std::make_unique<TStringTableRow>();
    if (X >= int(row->size()))
        row->resize(size_t(X) + 1);
    m_colCount = std::max(m_colCount, int(row->size()));
    (*row)[X] = Value;
}

QString TStringTable::GetCell(int X, int Y, const QString &Default) const
{
    return GetCell(X, GetLine(Y), Default);
}

QString TStringTable::GetCell(int Col, const TStringTableRow *Line, const QString &Default)
{
    if (!Line || Col < 0 || Col >= int(Line->size()) || !(*Line)[Col])
        return Default;
    return *(*Line)[Col];
}

const TStringTableRow *TStringTable::GetLine(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return m_rows[Index].get();
}

void TStringTable::Assign(const TStringTable &Source)
{
    if (&Source == this)
        return;
    Clear();
    for (int y = 0; y < Source.Count(); ++y) {
        const TStringTableRow *row = Source.GetLine(y);
        if (!row)
            continue;
        for (int x = 0; x < int(row->size()); ++x) {
            if ((*row)[x])
                SetCell(x, y, *(*row)[x]);
        }
    }
}

int TStringTable::Add(const QString &s)
{
    const int y = Count();
    SetCell(0, y, s);
    return y;
}

int TStringTable::Add(const QStringList &Strings)
{
    const int y = Count();
    for (int x = 0; x < Strings.size(); ++x)
        SetCell(x, y, Strings[x]);
    return y;
}

int TStringTable::Add(const TStringList &Strings)
{
    return Add(Strings.ToQStringList());
}

void TStringTable::DeleteCol(int Column)
{
    if (Column < 0)
        return;
    for (auto &row : m_rows) {
        if (row && Column < int(row->size()))
            row->erase(row->begin() + Column);
    }
}

int TStringTable::IndexOf(const QString &Value, int Col) const
{
    bool endReached = false;
    return IndexOf(Value, Col, 0, endReached);
}

int TStringTable::IndexOf(const QString &Value, int Col, int FirstRow, bool &EndReached) const
{
    return findRow(Value, Col, FirstRow, EndReached, false);
}

int TStringTable::IndexOfPart(const QString &Value, int Col, int FirstRow, bool &EndReached) const
{
    return findRow(Value, Col, FirstRow, EndReached, true);
}

int TStringTable::findRow(const QString &Value, int Col, int FirstRow, bool &EndReached, bool part) const
{
    EndReached = false;
    if (FirstRow >= Count())
        return -1;
    for (int y = std::max(FirstRow, 0); y < Count(); ++y) {
        const QString cell = GetCell(Col, y);
        if (part ? PosNC(Value, cell) > 0 : AnsiCompareText(cell, Value) == 0)
            return y;
    }
    EndReached = true;
    return -1;
}

int TStringTable::ListSortCompare(const TStringTableRow *Item1, const TStringTableRow *Item2) const
{
    for (size_t i = 0; i < m_sortColumns.size(); ++i) {
        const int c = m_sortColumns[i];
        const TContentType t = i < m_sortContentTypes.size() ? m_sortContentTypes[i] : ctString;
        const int r = CompareContent(GetCell(c, Item1), GetCell(c, Item2), t, m_sortAsc, m_sortNullOrder);
        if (r != 0)
            return r;
    }
    return 0;
}

void TStringTable::Sort(const std::vector<int> &Columns, const std::vector<TContentType> &ContentTypes,
                        bool Ascending, TNullOrder NullOrder)
{
    m_sortColumns = Columns;
    m_sortContentTypes = ContentTypes;
    m_sortAsc = Ascending;
    m_sortNullOrder = NullOrder;
    if (m_rows.empty() || m_sortColumns.empty())
        return;
    std::vector<void *> list;
    list.reserve(m_rows.size());
    for (auto &row : m_rows)
        list.push_back(row.get());
    MQuickSort(list.data(), 0, int(list.size()) - 1, [this](void *a, void *b) {
        return ListSortCompare(static_cast<const TStringTableRow *>(a), static_cast<const TStringTableRow *>(b));
    });
    // The rows stay owned by m_rows until the sort has succeeded.
    for (auto &row : m_rows)
        row.release();
    for (size_t i = 0; i < list.size(); ++i)
        m_rows[i].reset(static_cast<TStringTableRow *>(list[i]));
}
