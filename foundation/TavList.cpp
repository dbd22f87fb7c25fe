/*
 * Keeps a table of text cells in which each row is one packed heap block, together with helpers
 * that find and erase ini sections named with a prefix and a number. Changing a cell takes three
 * steps. First, unpackRow turns the row into CellRefs that point into the old block. Next,
 * makeCell builds the new cell, keeping a long text once per column in m_shared when it repeats
 * the previous one. Finally, packRow writes a new block before the old one is released. Reads go
 * through cellAt, which decodes a single entry without unpacking the row. Sort reorders the row
 * pointers using the column list stored for ListSortCompare.
 */
#include "TavList.h"

#include "TavUtilCompare.h"
#include "TavUtilText.h"

#include <cstring>
#include <iterator>
#include <new>

// The rest of the name must be at least one digit and nothing else. With prefix "Item", "Item12"
// matches, while "Item" and "Item1a" do not.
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
    // All section names are collected before anything is erased, so erasing never disturbs the
    // list being walked.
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

// ---------------------------------------------------------------- packed rows

// A row block: the row header, one entry per cell (its kind in the top two
// bits, the offset of its text in the rest), then the texts. A cell's text
// runs to the next cell's offset; UTF-16 text starts at the next even offset.
struct TStringTable::CellRef {
    // Fits in the top two bits of a row entry. Absent means the cell was never set, which is
    // different from an empty text.
    enum Kind : uint32_t { Absent = 0, Latin1 = 1, Utf16 = 2, Shared = 3 };
    Kind kind = Absent;
    const void *data = nullptr;   // Latin-1 bytes, UTF-16 units or the kept QString
    uint32_t len = 0;             // characters
    // Set only for a cell built by makeCell. Cells produced by unpackRow leave it null and use
    // data instead.
    const QString *source = nullptr;   // a new text, packed from here
};

namespace {

constexpr uint32_t kKindShift = 30;
// Offsets and cell counts must stay below 2^30. packRow checks this before writing.
constexpr uint32_t kOffsetMask = (1u << kKindShift) - 1;
// Repeated texts shorter than this are cheaper inline than kept once.
constexpr qsizetype kMinSharedLength = 8;

// The entry array begins right after the row header.
const uint32_t *entriesOf(const TStringTableRow *row, size_t headerSize)
{
    return reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(row) + headerSize);
}

// True when every character fits in one byte; an empty text counts as fitting.
bool fitsLatin1(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

// The row was placement-constructed in raw memory from operator new, so it must be destroyed and
// freed separately rather than with delete.
void TStringTable::RowDeleter::operator()(TStringTableRow *Row) const
{
    Row->~TStringTableRow();
    ::operator delete(static_cast<void *>(Row));
}

TStringTable::TStringTable() = default;
TStringTable::~TStringTable() = default;

// Texts shorter than kMinSharedLength are always stored inline. For longer ones, the column
// remembers its last text. If column 2 gets "Hamburg Nord" in row 0, it is stored inline and
// remembered. When row 1 sets the same text, one copy moves into m_shared and the cell stores only
// a pointer to it, which row 2 reuses. A different text in row 3 replaces the remembered one and
// ends the sharing.
TStringTable::CellRef TStringTable::makeCell(int Col, const QString *Value)
{
    CellRef c;
    c.source = Value;
    c.len = uint32_t(Value->size());
    c.kind = fitsLatin1(*Value) ? CellRef::Latin1 : CellRef::Utf16;
    if (Value->size() < kMinSharedLength)
        return c;
    if (size_t(Col) >= m_lastText.size()) {
        m_lastText.resize(size_t(Col) + 1);
        m_lastShared.resize(size_t(Col) + 1, nullptr);
    }
    QString &last = m_lastText[size_t(Col)];
    // The pointer comparison is a cheap match for implicitly shared copies; otherwise the contents
    // are compared.
    if (Value->size() == last.size() && (Value->constData() == last.constData() || *Value == last)) {
        if (!m_lastShared[size_t(Col)]) {
            // Rows hold the address of this element, so m_shared must outlive every row that
            // refers to it.
            m_shared.push_back(last);
            m_lastShared[size_t(Col)] = &m_shared.back();
        }
        c.kind = CellRef::Shared;
        c.data = m_lastShared[size_t(Col)];
        c.source = nullptr;
        return c;
    }
    last = *Value;
    m_lastShared[size_t(Col)] = nullptr;
    return c;
}

// The first pass sizes the text area and the second fills it. Take "abc" as Latin-1 followed by
// "€x" as UTF-16. The first cell needs 3 bytes; the second adds 1 padding byte and 4 bytes, giving
// a total of 8. The entries get offsets 0 and 3.
TStringTable::RowPtr TStringTable::packRow(const std::vector<CellRef> &Cells)
{
    const size_t header = sizeof(TStringTableRow);
    const size_t count = Cells.size();
    size_t bytes = 0;
    for (const CellRef &c : Cells) {
        switch (c.kind) {
        case CellRef::Absent: break;
        case CellRef::Latin1: bytes += c.len; break;
        case CellRef::Utf16: bytes += (bytes & 1) + 2 * size_t(c.len); break;
        case CellRef::Shared: bytes += sizeof(const QString *); break;
        }
    }
    // Larger values would spill into the kind bits of an entry.
    if (bytes > kOffsetMask || count > kOffsetMask)
        throw EListError(QStringLiteral("Zeile zu lang"));
    // The header, the entries and the texts share one allocation, released by RowDeleter.
    void *block = ::operator new(header + 4 * count + bytes);
    auto *row = new (block) TStringTableRow();
    row->m_count = uint32_t(count);
    row->m_bytes = uint32_t(bytes);
    auto *entries = reinterpret_cast<uint32_t *>(static_cast<char *>(block) + header);
    char *data = reinterpret_cast<char *>(entries + count);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const CellRef &c = Cells[i];
        // The entry records the offset before any padding byte, and cellAt rounds it up again.
        entries[i] = (uint32_t(c.kind) << kKindShift) | uint32_t(at);
        switch (c.kind) {
        case CellRef::Absent:
            break;
        case CellRef::Latin1:
            // A new text is narrowed character by character, which is valid because fitsLatin1
            // accepted it. A cell taken from an old row copies its bytes directly.
            if (c.source) {
                const QChar *src = c.source->constData();
                for (uint32_t k = 0; k < c.len; ++k)
                    data[at + k] = char(uchar(src[k].unicode()));
            } else if (c.len) {
                std::memcpy(data + at, c.data, c.len);
            }
            at += c.len;
            break;
        case CellRef::Utf16:
            if (at & 1)
                data[at++] = 0;
            if (c.len)
                std::memcpy(data + at, c.source ? static_cast<const void *>(c.source->constData()) : c.data,
                            2 * size_t(c.len));
            at += 2 * size_t(c.len);
            break;
        case CellRef::Shared:
            std::memcpy(data + at, &c.data, sizeof(const QString *));
            at += sizeof(const QString *);
            break;
        }
    }
    return RowPtr(row);
}

// The CellRefs point into Row, so they stay usable only while that block is alive.
void TStringTable::unpackRow(const TStringTableRow *Row, std::vector<CellRef> &Cells)
{
    Cells.clear();
    if (!Row)
        return;
    Cells.resize(Row->m_count);
    for (uint32_t i = 0; i < Row->m_count; ++i)
        Cells[i].kind = CellRef::Kind(cellAt(Row, int(i), Cells[i].data, Cells[i].len));
}

namespace {

// The text of one cell without copying where it can: UTF-16 and kept texts
// as they are, Latin-1 widened into Buffer when it fits.
struct CellText {
    // Latin-1 cells of up to 256 characters are widened here without allocating; longer ones get
    // their own string.
    char16_t buffer[256];
    QString holder;

    QString view(uint32_t kind, const void *data, uint32_t len)
    {
        switch (kind) {
        case 1:
            if (len <= std::size(buffer)) {
                const auto *b = static_cast<const uchar *>(data);
                for (uint32_t k = 0; k < len; ++k)
                    buffer[k] = b[k];
                // The result refers to buffer, so it is valid only until the next view() on the
                // same object. This is why ListSortCompare uses one CellText per side.
                return QString::fromRawData(reinterpret_cast<const QChar *>(buffer), len);
            }
            return QString::fromLatin1(static_cast<const char *>(data), len);
        case 2:
            return QString::fromRawData(static_cast<const QChar *>(data), len);
        case 3:
            return *static_cast<const QString *>(data);
        default:
            return QString();
        }
    }
};

} // namespace

// A cell ends where the next entry's offset begins, or at m_bytes for the last cell. In the
// packRow example, cell 0 runs from 0 to 3 and is 3 characters long. Cell 1 starts at 3, rounds up
// to 4 and ends at 8, giving 2 UTF-16 units. An out-of-range row or column returns Absent with
// null data.
uint32_t TStringTable::cellAt(const TStringTableRow *Row, int Col, const void *&Data, uint32_t &Len)
{
    Data = nullptr;
    Len = 0;
    if (!Row || Col < 0 || uint32_t(Col) >= Row->m_count)
        return CellRef::Absent;
    const uint32_t *entries = entriesOf(Row, sizeof(TStringTableRow));
    const char *base = reinterpret_cast<const char *>(entries + Row->m_count);
    const uint32_t kind = entries[Col] >> kKindShift;
    uint32_t at = entries[Col] & kOffsetMask;
    const uint32_t end = uint32_t(Col) + 1 < Row->m_count ? (entries[Col + 1] & kOffsetMask) : Row->m_bytes;
    if (kind == CellRef::Latin1) {
        Data = base + at;
        Len = end - at;
    } else if (kind == CellRef::Utf16) {
        at += at & 1;
        Data = base + at;
        Len = (end - at) / 2;
    } else if (kind == CellRef::Shared) {
        // The pointer is copied out because its position in the text area may not be aligned.
        std::memcpy(&Data, base + at, sizeof(const QString *));
    }
    return kind;
}

void TStringTable::Clear()
{
    // Rows are released before m_shared, so no row is left pointing at a freed shared text.
    m_rows.clear();
    m_colCount = 0;
    m_shared.clear();
    m_lastText.clear();
    m_lastShared.clear();
}

void TStringTable::unpackForChange(int Y, std::vector<CellRef> &Cells)
{
    if (Y < 0)
        listIndexError(Y);
    // Writing past the end grows the table with null rows, which read as having no cells.
    if (Y >= Count())
        m_rows.resize(size_t(Y) + 1);
    unpackRow(m_rows[Y].get(), Cells);
}

void TStringTable::storeRow(int Y, const std::vector<CellRef> &Cells)
{
    // packRow runs before the old block is replaced, because the unpacked cells still point into
    // it.
    m_rows[Y] = packRow(Cells);
    m_colCount = std::max(m_colCount, int(Cells.size()));
}

// Cells between the old row end and X become Absent.
void TStringTable::SetCell(int X, int Y, const QString &Value)
{
    if (X < 0)
        listIndexError(X);
    std::vector<CellRef> cells;
    unpackForChange(Y, cells);
    if (X >= int(cells.size()))
        cells.resize(size_t(X) + 1);
    cells[X] = makeCell(X, &Value);
    storeRow(Y, cells);
}

void TStringTable::SetRow(int Y, const std::vector<QString> &Values)
{
    std::vector<CellRef> cells;
    unpackForChange(Y, cells);
    for (size_t x = 0; x < Values.size(); ++x) {
        // A null string leaves the existing cell untouched, while an empty but non-null string
        // stores an empty text.
        if (Values[x].isNull())
            continue;
        if (x >= cells.size())
            cells.resize(x + 1);
        cells[x] = makeCell(int(x), &Values[x]);
    }
    // Even when no cells were given, an empty row is stored if none existed, so the row at Y
    // exists afterwards.
    if (!cells.empty() || !m_rows[Y])
        storeRow(Y, cells);
}

QString TStringTable::GetCell(int X, int Y, const QString &Default) const
{
    return GetCell(X, GetLine(Y), Default);
}

// Only an Absent cell or a missing row yields Default; a stored empty text returns an empty
// string.
QString TStringTable::GetCell(int Col, const TStringTableRow *Line, const QString &Default)
{
    const void *data;
    uint32_t len;
    switch (cellAt(Line, Col, data, len)) {
    case 1: return QString::fromLatin1(static_cast<const char *>(data), len);
    case 2: return QString(static_cast<const QChar *>(data), len);
    case 3: return *static_cast<const QString *>(data);
    default: return Default;
    }
}

const TStringTableRow *TStringTable::GetLine(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return m_rows[Index].get();
}

// Copies through SetCell, so text sharing is rebuilt for this table rather than pointing into
// Source's m_shared.
void TStringTable::Assign(const TStringTable &Source)
{
    if (&Source == this)
        return;
    Clear();
    std::vector<CellRef> cells;
    for (int y = 0; y < Source.Count(); ++y) {
        unpackRow(Source.GetLine(y), cells);
        for (int x = 0; x < int(cells.size()); ++x) {
            if (cells[x].kind != CellRef::Absent)
                SetCell(x, y, GetCell(x, Source.GetLine(y)));
        }
    }
}

int TStringTable::Add(const QString &s)
{
    const int y = Count();
    SetCell(0, y, s);
    return y;
}

// Each string fills one column of a new row at index Count().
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

// Cells to the right of Column shift one place left. Rows that are null, or too short to have that
// column, are skipped.
void TStringTable::DeleteCol(int Column)
{
    if (Column < 0)
        return;
    std::vector<CellRef> cells;
    for (auto &row : m_rows) {
        if (!row || Column >= int(row->size()))
            continue;
        unpackRow(row.get(), cells);
        cells.erase(cells.begin() + Column);
        row = packRow(cells);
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

// A negative FirstRow starts at row 0. EndReached becomes true only when the scan runs past the
// last row; it stays false on a match and when FirstRow is already beyond the end. In part mode, a
// positive position from PosNC counts as a match.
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

// Columns are compared in the order stored by Sort, and the first difference decides. Missing
// content types default to ctString.
int TStringTable::ListSortCompare(const TStringTableRow *Item1, const TStringTableRow *Item2) const
{
    CellText t1, t2;
    for (size_t i = 0; i < m_sortColumns.size(); ++i) {
        const int c = m_sortColumns[i];
        const TContentType t = i < m_sortContentTypes.size() ? m_sortContentTypes[i] : ctString;
        const void *d1, *d2;
        uint32_t n1, n2;
        const uint32_t k1 = cellAt(Item1, c, d1, n1);
        const uint32_t k2 = cellAt(Item2, c, d2, n2);
        if (k1 == CellRef::Shared && k2 == CellRef::Shared && d1 == d2)
            continue;   // the same kept text
        const int r = CompareContent(t1.view(k1, d1, n1), t2.view(k2, d2, n2), t, m_sortAsc, m_sortNullOrder);
        if (r != 0)
            return r;
    }
    return 0;
}

void TStringTable::Sort(const std::vector<int> &Columns, const std::vector<TContentType> &ContentTypes,
                        bool Ascending, TNullOrder NullOrder)
{
    // The settings are stored even when there is nothing to sort.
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
        (void)row.release();
    // The list holds the same pointers in a new order, so each row gets exactly one owner again.
    for (size_t i = 0; i < list.size(); ++i)
        m_rows[i].reset(static_cast<TStringTableRow *>(list[i]));
}
