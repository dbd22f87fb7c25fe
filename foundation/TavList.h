// Lists of the program: persisted object lists in numbered ini sections and
// the listing table.
#pragma once

#include "TavIni.h"
#include "TavPersistent.h"
#include "TavTypes.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QIODevice;

// ---------------------------------------------------------------- numbered sections

// Asked once per item while saving; Save arrives true, false leaves the item out.
using TSaveItemToIniEvent = std::function<void(TObject *Sender, int ItemIndex, bool &Save)>;

// True when Section is SectionPrefix (any case) followed by a decimal number.
bool IsNumberedSection(const QString &Section, const QString &SectionPrefix);
// Erases every numbered section of the prefix.
void EraseNumberedSections(TCustomIniFile &Ini, const QString &SectionPrefix);

// A list of persisted objects that lives in the sections Prefix1 .. PrefixN.
// Whether it owns the items it is given is chosen at creation; items it makes
// itself (Assign, LoadFromIni) and items handed over as unique_ptr it always
// owns, so nothing leaks from a sharing list.
template <typename T>
class TTavObjectList : public TObject {
    static_assert(std::is_base_of_v<TTavPersistent, T>, "items must be persisted objects");

    struct Entry {
        T *item;
        bool owned;
    };

public:
    explicit TTavObjectList(bool AOwnsObjects = true) : m_ownsObjects(AOwnsObjects) {}
    ~TTavObjectList() override { Clear(); }
    TTavObjectList(const TTavObjectList &) = delete;
    TTavObjectList &operator=(const TTavObjectList &) = delete;

    bool OwnsObjects() const { return m_ownsObjects; }
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T *Items(int Index) const { return m_items.at(checked(Index)).item; }
    T *operator[](int Index) const { return Items(Index); }
    T *First() const { return Items(0); }
    T *Last() const { return Items(Count() - 1); }

    // The list owns Item when it owns its objects.
    int Add(T *Item) { return insertEntry(Count(), Item, m_ownsObjects); }
    int Add(std::unique_ptr<T> Item) { return insertEntry(Count(), Item.release(), true); }
    void Insert(int Index, T *Item) { insertEntry(checkedInsert(Index), Item, m_ownsObjects); }
    void Insert(int Index, std::unique_ptr<T> Item) { insertEntry(checkedInsert(Index), Item.release(), true); }
    // Frees the item when the list owns it.
    void Delete(int Index)
    {
        Entry e = m_items.at(checked(Index));
        m_items.erase(m_items.begin() + Index);
        if (e.owned)
            delete e.item;
    }
    // Takes the item out without freeing it; Owned tells whether the list
    // owned it (the caller owns it now).
    T *Extract(int Index, bool *Owned = nullptr)
    {
        Entry e = m_items.at(checked(Index));
        m_items.erase(m_items.begin() + Index);
        if (Owned)
            *Owned = e.owned;
        return e.item;
    }
    int Remove(const T *Item)
    {
        const int i = IndexOf(Item);
        if (i >= 0)
            Delete(i);
        return i;
    }
    int IndexOf(const T *Item) const
    {
        for (int i = 0; i < Count(); ++i) {
            if (m_items[i].item == Item)
                return i;
        }
        return -1;
    }
    void Exchange(int Index1, int Index2) { std::swap(m_items.at(checked(Index1)), m_items.at(checked(Index2))); }
    void Move(int CurIndex, int NewIndex)
    {
        Entry e = m_items.at(checked(CurIndex));
        checked(NewIndex);
        m_items.erase(m_items.begin() + CurIndex);
        m_items.insert(m_items.begin() + NewIndex, e);
    }
    virtual void Clear()
    {
        std::vector<Entry> items;
        items.swap(m_items);
        for (Entry &e : items) {
            if (e.owned)
                delete e.item;
        }
    }

    // Copies of the items of a list of the same item type; any other source
    // leaves the list as it is.
    virtual void Assign(const TObject *Source)
    {
        const auto *src = dynamic_cast<const TTavObjectList<T> *>(Source);
        if (!src || src == this)
            return;
        std::vector<std::unique_ptr<T>> copies;
        for (int i = 0; i < src->Count(); ++i) {
            auto copy = std::make_unique<T>();
            copy->Assign(*src->Items(i));
            copies.push_back(std::move(copy));
        }
        Clear();
        for (auto &c : copies)
            Add(std::move(c));
    }

    // Replaces the content by the items of the sections Prefix1, Prefix2, ...
    // up to the first missing one.
    virtual void LoadFromIni(TCustomIniFile &Ini, const QString &SectionPrefix)
    {
        Clear();
        for (int n = 1;; ++n) {
            const QString section = SectionPrefix + QString::number(n);
            if (!Ini.SectionExists(section))
                break;
            auto item = std::make_unique<T>();
            T *raw = item.get();
            Add(std::move(item));
            raw->LoadFromIni(Ini, section);
        }
    }
    virtual void LoadFromIni(const QString &IniFileName, const QString &SectionPrefix, TTavIniFormat Format)
    {
        TTavIni ini(IniFileName, Format);
        LoadFromIni(ini, SectionPrefix);
    }

    // Replaces every numbered section of the prefix by the items that
    // OnSaveItemToIni lets through, numbered from 1 without gaps.
    void SaveToIni(TCustomIniFile &Ini, const QString &SectionPrefix)
    {
        EraseNumberedSections(Ini, SectionPrefix);
        int k = 0;
        for (int i = 0; i < Count(); ++i) {
            bool save = true;
            if (OnSaveItemToIni)
                OnSaveItemToIni(this, i, save);
            if (save)
                m_items[i].item->SaveToIni(Ini, SectionPrefix + QString::number(++k));
        }
    }
    // Raises when the file cannot be written; the old file then stays.
    void SaveToIni(const QString &IniFileName, const QString &SectionPrefix, TTavIniFormat Format)
    {
        TTavIni ini(IniFileName, Format);
        SaveToIni(ini, SectionPrefix);
        ini.Commit();
    }

    TSaveItemToIniEvent OnSaveItemToIni;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T **;
        using reference = T *;
        explicit const_iterator(typename std::vector<Entry>::const_iterator it) : m_it(it) {}
        T *operator*() const { return m_it->item; }
        const_iterator &operator++() { ++m_it; return *this; }
        const_iterator operator++(int) { auto t = *this; ++m_it; return t; }
        bool operator==(const const_iterator &o) const { return m_it == o.m_it; }
        bool operator!=(const const_iterator &o) const { return m_it != o.m_it; }

    private:
        typename std::vector<Entry>::const_iterator m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    int checked(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(Index));
        return Index;
    }
    int checkedInsert(int Index) const
    {
        if (Index < 0 || Index > Count())
            throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(Index));
        return Index;
    }
    int insertEntry(int Index, T *Item, bool owned)
    {
        m_items.insert(m_items.begin() + Index, Entry{Item, owned});
        return Index;
    }

    std::vector<Entry> m_items;
    bool m_ownsObjects;
};

// ---------------------------------------------------------------- listing table

// One row of the table: cells by column, packed into a single block. A cell
// holds its text in Latin-1 when it can, else in UTF-16, or refers to a text
// the table keeps once for rows that repeat it (the folder of every file).
// An entry without a cell (a later cell was set first) reads as empty text.
class TStringTableRow {
public:
    TStringTableRow(const TStringTableRow &) = delete;
    TStringTableRow &operator=(const TStringTableRow &) = delete;

    // Number of cell entries, empty ones included.
    size_t size() const { return m_count; }

private:
    friend class TStringTable;
    TStringTableRow() = default;
    ~TStringTableRow() = default;

    uint32_t m_count = 0;   // cell entries
    uint32_t m_bytes = 0;   // bytes of text after the entries
};

// Two-dimensional table of texts with a typed multi-column sort. Rows are
// created on demand; an empty row entry (a later row was set first) reads as
// empty text everywhere.
class TStringTable : public TObject {
public:
    TStringTable();
    ~TStringTable() override;
    TStringTable(const TStringTable &) = delete;
    TStringTable &operator=(const TStringTable &) = delete;

    // Number of row entries, empty ones included.
    int Count() const { return int(m_rows.size()); }
    // Width of the widest row SetCell has produced since the last Clear.
    int ColCount() const { return m_colCount; }

    void Clear();
    // Raises EListError for a negative index; nothing changes then.
    void SetCell(int X, int Y, const QString &Value);
    // SetCell of Values[i] into column i of row Y, for every text that is not
    // null (a null text leaves its entry as it is); cheaper for whole rows.
    void SetRow(int Y, const std::vector<QString> &Values);
    QString GetCell(int X, int Y, const QString &Default = QString()) const;
    static QString GetCell(int Col, const TStringTableRow *Line, const QString &Default = QString());
    // nullptr when the index is out of range or the row entry is empty.
    const TStringTableRow *GetLine(int Index) const;
    // Copies the cells that exist; empty entries are not reproduced.
    void Assign(const TStringTable &Source);

    int Add(const QString &s);
    // An empty list adds nothing and returns Count.
    int Add(const QStringList &Strings);
    int Add(const TStringList &Strings);
    // Removes the column from every row that reaches it; ColCount stays.
    void DeleteCol(int Column);

    // Rows whose cell equals Value without regard to case.
    int IndexOf(const QString &Value, int Col) const;
    int IndexOf(const QString &Value, int Col, int FirstRow, bool &EndReached) const;
    // Rows whose cell contains Value without regard to case.
    int IndexOfPart(const QString &Value, int Col, int FirstRow, bool &EndReached) const;

    // Sorts the rows by the columns in order, each compared by its content
    // type (ctString when ContentTypes is shorter). Without columns the order
    // stays as it is.
    void Sort(const std::vector<int> &Columns, const std::vector<TContentType> &ContentTypes, bool Ascending,
              TNullOrder NullOrder);
    // The row comparer of Sort: negative when Item1 comes first.
    int ListSortCompare(const TStringTableRow *Item1, const TStringTableRow *Item2) const;

    // Settings of the last Sort.
    const std::vector<int> &SortColumns() const { return m_sortColumns; }
    const std::vector<TContentType> &SortContentTypes() const { return m_sortContentTypes; }
    bool SortAsc() const { return m_sortAsc; }
    TNullOrder SortNullOrder() const { return m_sortNullOrder; }

    // ---- text forms

    // Row Line as one CSV line of ColCount fields; empty for a row beyond the
    // table or an empty row entry. A negative Line raises EListError.
    QString LineToCSV(int Line, const QString &SepField, const QString &SepText, bool CanHaveLineBreaks) const;
    // Appends one row of the fields of a line with ";" and the double quote;
    // the empty text appends an empty row entry. Control characters inside
    // fields are dropped.
    void LineFromCSV(const QString &CSVText);
    // The whole table as one text: each row's line as one field with
    // SEP_CSV_ALL_FIELD as separator and SEP_CSV_ALL_TEXT as quote.
    QString SaveToCSV() const;
    void LoadFromCSV(const QString &s);
    // One key per row ("0", "1", ...) and "Count"; loading ends at the first
    // missing key.
    void SaveToIni(TCustomIniFile &Ini, const QString &Section) const;
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section);
    // Binary form: signature, row count, each row's line in UTF-16LE (in
    // single bytes of Windows-1252 for LoadFromStreamANSI). A stream without
    // the signature leaves the table empty; a damaged one raises EReadError
    // and leaves it empty too.
    void SaveToStream(QIODevice &Stream) const;
    void LoadFromStream(QIODevice &Stream);
    void LoadFromStreamANSI(QIODevice &Stream);
    // A list view's comma text: item i becomes row i, its tab-separated parts
    // the cells.
    void LoadFromListViewCommaText(const QString &s);

    // Text quote and field separator of the whole-table text form.
    QChar SEP_CSV_ALL_TEXT = u'#';
    QChar SEP_CSV_ALL_FIELD = u'|';

    // Start (with the expected row count) and progress of LoadFromIni.
    TProgressStartEvent OnLoadProgressStart;
    TProgressEvent OnLoadProgress;

private:
    struct RowDeleter {
        void operator()(TStringTableRow *Row) const;
    };
    using RowPtr = std::unique_ptr<TStringTableRow, RowDeleter>;
    struct CellRef;

    int findRow(const QString &Value, int Col, int FirstRow, bool &EndReached, bool part) const;
    // Appends a row of these cells (none: an empty row entry).
    void appendRow(const QStringList &Cells);
    void loadFromStream(QIODevice &Stream, bool Ansi);
    // A cell as the row stores it; texts that repeat the column's last one are kept once.
    CellRef makeCell(int Col, const QString *Value);
    static RowPtr packRow(const std::vector<CellRef> &Cells);
    static void unpackRow(const TStringTableRow *Row, std::vector<CellRef> &Cells);
    // The cells of row Y, which is created when missing (a negative Y raises).
    void unpackForChange(int Y, std::vector<CellRef> &Cells);
    void storeRow(int Y, const std::vector<CellRef> &Cells);
    // Kind, text and length of cell Col (kind Absent when there is none).
    static uint32_t cellAt(const TStringTableRow *Row, int Col, const void *&Data, uint32_t &Len);

    std::vector<RowPtr> m_rows;
    int m_colCount = 0;
    std::vector<int> m_sortColumns;
    std::vector<TContentType> m_sortContentTypes;
    bool m_sortAsc = true;
    TNullOrder m_sortNullOrder = noAuto;
    // Texts kept once, and per column the last text set with its kept copy.
    std::deque<QString> m_shared;
    std::vector<QString> m_lastText;
    std::vector<const QString *> m_lastShared;
};
