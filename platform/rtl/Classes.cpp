/*
 * Implements a string list whose entries pair a text with an optional object pointer. Entries are
 * kept either in insertion order or sorted by CompareStrings, and the list converts to and from
 * line text, delimited text and name=value entries, and reads and writes files. Structural changes
 * call the virtual Changed hook, which THashedStringList uses to drop its lookup hashes until the
 * next IndexOf or IndexOfName. Objects are deleted only by a list whose OwnsObjects flag is set,
 * when an entry is removed, replaced or cleared, or when the list is destroyed. Copies and
 * assignments never carry ownership.
 */
#include "Classes.h"

#include "Cp1252.h"
#include "Encoding.h"
#include "FileNames.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

// Starts as a default, non-owning list and reuses the assignment, so both paths copy the same
// fields.
TStringList::TStringList(const TStringList &other)
{
    *this = other;
}

TStringList &TStringList::operator=(const TStringList &other)
{
    if (this == &other)
        return *this;
    // Clear runs before the ownership flag changes, so objects this list owned are deleted under
    // the old flag.
    Clear();
    m_sorted = other.m_sorted;
    m_caseSensitive = other.m_caseSensitive;
    m_duplicates = other.m_duplicates;
    m_nameValueSep = other.m_nameValueSep;
    m_delimiter = other.m_delimiter;
    m_quoteChar = other.m_quoteChar;
    m_strictDelimiter = other.m_strictDelimiter;
    // A copy never owns the other list's objects.
    m_ownsObjects = false;
    for (const Item &it : other.m_items)
        m_items.push_back(it);
    Changed();
    return *this;
}

TStringList::~TStringList()
{
    if (m_ownsObjects)
        for (Item &it : m_items)
            delete it.obj;
}

void TStringList::freeObject(TObject *obj)
{
    if (m_ownsObjects)
        delete obj;
}

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
}

const QString &TStringList::Strings(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)].s;
}

void TStringList::SetStrings(int index, const QString &s)
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation bei sortierten Listen nicht zulässig"));
    checkIndex(index);
    m_items[size_t(index)].s = s;
    Changed();
}

TObject *TStringList::Objects(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)].obj;
}

void TStringList::SetObjects(int index, TObject *obj)
{
    checkIndex(index);
    TObject *old = m_items[size_t(index)].obj;
    // Reassigning the same pointer must not delete it, or the entry would keep a dangling object.
    if (old != obj)
        freeObject(old);
    m_items[size_t(index)].obj = obj;
}

void TStringList::insertItem(int index, const QString &s, TObject *obj)
{
    // There is no range check here: callers pass an index they have already checked or one
    // produced by Find.
    m_items.insert(m_items.begin() + index, Item{s, obj});
    Changed();
}

int TStringList::Add(const QString &s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const QString &s, TObject *obj)
{
    int index;
    if (!m_sorted) {
        // Unsorted lists append; sorted lists insert at the position Find reports, which keeps the
        // order intact.
        index = Count();
    } else if (Find(s, index)) {
        switch (m_duplicates) {
        case dupIgnore:
            // the list does not take the object: the caller keeps it
            return index;
        case dupError:
            // Throws before anything is inserted, so the list and the object are left untouched.
            throw EStringListError(QStringLiteral("Liste erlaubt keine Duplikate"));
        case dupAccept:
            break;
        }
    }
    insertItem(index, s, obj);
    return index;
}

void TStringList::Insert(int index, const QString &s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString &s, TObject *obj)
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation bei sortierten Listen nicht zulässig"));
    if (index < 0 || index > Count())
        throw EStringListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    insertItem(index, s, obj);
}

void TStringList::AddStrings(const TStringList &other)
{
    for (int i = 0; i < other.Count(); ++i)
        AddObject(other.Strings(i), m_ownsObjects ? nullptr : other.Objects(i));
}

void TStringList::AddStrings(const QStringList &other)
{
    for (const QString &s : other)
        Add(s);
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    TObject *obj = m_items[size_t(index)].obj;
    // The entry leaves the list before its object is deleted.
    m_items.erase(m_items.begin() + index);
    freeObject(obj);
    Changed();
}

void TStringList::Clear()
{
    std::vector<Item> old;
    // Swapping first empties the list before any object is deleted, so a destructor that reads
    // this list finds it empty.
    old.swap(m_items);
    if (m_ownsObjects)
        for (Item &it : old)
            delete it.obj;
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    std::swap(m_items[size_t(index1)], m_items[size_t(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Both indexes are checked against the full list, but newIndex is then used in the shortened
    // list: moving 0 to 2 in a,b,c gives b,c,a.
    checkIndex(curIndex);
    checkIndex(newIndex);
    Item it = m_items[size_t(curIndex)];
    m_items.erase(m_items.begin() + curIndex);
    m_items.insert(m_items.begin() + newIndex, it);
    Changed();
}

void TStringList::Assign(const TStringList &other)
{
    if (this == &other)
        return;
    // This list's own sorted, case and duplicate settings stay as they are; when the list is
    // sorted, the copied entries are re-sorted under them.
    Clear();
    m_nameValueSep = other.m_nameValueSep;
    m_delimiter = other.m_delimiter;
    m_quoteChar = other.m_quoteChar;
    m_strictDelimiter = other.m_strictDelimiter;
    for (const Item &it : other.m_items)
        m_items.push_back(Item{it.s, m_ownsObjects ? nullptr : it.obj});
    if (m_sorted)
        Sort();
    Changed();
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    return m_caseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

int TStringList::IndexOf(const QString &s) const
{
    // Sorted lists search with CompareStrings; unsorted lists scan linearly and return the first
    // match.
    if (m_sorted) {
        int i;
        return Find(s, i) ? i : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        const QString &t = m_items[size_t(i)].s;
        if (m_caseSensitive ? t == s : AnsiSameText(t, s))
            return i;
    }
    return -1;
}

int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString &t = m_items[size_t(i)].s;
        // Entries without the separator have no name and are skipped; the name is the text before
        // the first separator.
        const qsizetype p = t.indexOf(m_nameValueSep);
        if (p < 0)
            continue;
        const QString n = t.left(p);
        if (m_caseSensitive ? n == name : AnsiSameText(n, name))
            return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const TObject *obj) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].obj == obj)
            return i;
    return -1;
}

bool TStringList::Find(const QString &s, int &index) const
{
    // Finds the lower bound: hi always drops below a match, so lo ends at the first entry not less
    // than s. Without dupAccept the search stops at the first match it meets. Searching "bb" in
    // a,c returns false with index 1, the insertion point.
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(m_items[size_t(mid)].s, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (m_duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

QString TStringList::Names(int index) const
{
    const QString &t = Strings(index);
    const qsizetype p = t.indexOf(m_nameValueSep);
    return p < 0 ? QString() : t.left(p);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString &t = Strings(index);
    const qsizetype p = t.indexOf(m_nameValueSep);
    return p < 0 ? QString() : t.mid(p + 1);
}

QString TStringList::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString &name, const QString &value)
{
    int i = IndexOfName(name);
    // An empty value removes the entry; a missing name with an empty value changes nothing.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + m_nameValueSep + value;
    if (i < 0) {
        // Goes through Add, so a sorted list places the new entry in order.
        Add(line);
    } else {
        // An existing entry is rewritten in place; calling Changed keeps a hashed list current.
        m_items[size_t(i)].s = line;
        Changed();
    }
}

void TStringList::SetValueFromIndex(int index, const QString &value)
{
    if (value.isEmpty()) {
        // Delete checks the index, so an empty value at a bad index throws as well.
        Delete(index);
        return;
    }
    checkIndex(index);
    // An entry without a separator has an empty name and becomes the separator followed by the
    // value.
    QString n = Names(index);
    m_items[size_t(index)].s = n + m_nameValueSep + value;
    Changed();
}

QString TStringList::Text() const
{
    QString r;
    for (const Item &it : m_items) {
        r += it.s;
        // Every entry, the last included, ends with CR LF, so an empty list gives an empty string.
        r += QStringLiteral("\r\n");
    }
    return r;
}

void TStringList::SetText(const QString &text)
{
    Clear();
    const qsizetype n = text.size();
    qsizetype start = 0, i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            Add(text.mid(start, i - start));
            // CR LF counts as one break: "a\r\nb\n" gives a and b, and "a\n\nb" gives a, an empty
            // entry and b.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Text after the last break becomes the last entry; a final break adds no empty entry.
    if (start < n)
        Add(text.mid(start));
}

QString TStringList::DelimitedText() const
{
    // A single empty entry is written as two quote characters so it differs from an empty list,
    // which gives an empty string.
    if (Count() == 1 && m_items[0].s.isEmpty())
        return QString(2, m_quoteChar);
    QString r;
    bool first = true;
    for (const Item &it : m_items) {
        if (!first)
            r += m_delimiter;
        first = false;
        bool quote = false;
        for (QChar c : it.s) {
            if (c.unicode() == 0)
                break;
            // An entry is quoted when it holds the quote character, the delimiter or, without
            // StrictDelimiter, a blank or control character; the scan stops at NUL.
            if (c == m_quoteChar || c == m_delimiter || (!m_strictDelimiter && c.unicode() <= 32)) {
                quote = true;
                break;
            }
        }
        r += quote ? AnsiQuotedStr(it.s, m_quoteChar) : it.s;
    }
    return r;
}

void TStringList::SetDelimitedText(const QString &text)
{
    Clear();
    // The text ends at a NUL, as in the runtime; read on, an unquoted NUL
    // would neither end an entry nor be taken by one, and the loop would
    // never advance.
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype n = nul < 0 ? text.size() : nul;
    qsizetype p = 0;
    auto isBlank = [&](qsizetype i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= 32; };
    if (!m_strictDelimiter)
        while (isBlank(p))
            ++p;
    // With default settings, the text a, "b""c", gives a, b"c and an empty entry: the doubled
    // quote yields one quote, and the final delimiter adds the empty entry.
    while (p < n) {
        QString s;
        if (text[p] == m_quoteChar) {
            ++p;
            while (p < n) {
                if (text[p] == m_quoteChar) {
                    if (p + 1 < n && text[p + 1] == m_quoteChar) {
                        s += m_quoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += text[p++];
            }
        } else {
            const qsizetype b = p;
            // Without StrictDelimiter, an unquoted entry also ends at a blank, so "a b,c" gives a,
            // b and c.
            while (p < n && (m_strictDelimiter || text[p].unicode() > 32) && text[p] != m_delimiter)
                ++p;
            s = text.mid(b, p - b);
        }
        // Add applies Sorted and Duplicates, so a sorted list may reorder or drop entries.
        Add(s);
        if (!m_strictDelimiter)
            while (isBlank(p))
                ++p;
        if (p < n && text[p] == m_delimiter) {
            // When the delimiter is the last character, an empty entry follows it; elsewhere, the
            // next pass reads the entry after it.
            if (p + 1 == n)
                Add(QString());
            do {
                ++p;
            } while (!m_strictDelimiter && isBlank(p));
        }
    }
}

QString TStringList::CommaText() const
{
    TStringList t;
    // A fresh list has the default comma, double quote and non-strict settings, so this list's
    // delimiter settings do not apply here.
    t.m_items = m_items;
    return t.DelimitedText();
}

void TStringList::SetCommaText(const QString &text)
{
    // The settings are saved and restored around the parse so a custom delimiter survives it.
    const QChar d = m_delimiter, q = m_quoteChar;
    const bool st = m_strictDelimiter;
    m_delimiter = u',';
    m_quoteChar = u'"';
    m_strictDelimiter = false;
    SetDelimitedText(text);
    m_delimiter = d;
    m_quoteChar = q;
    m_strictDelimiter = st;
}

void TStringList::SetSorted(bool v)
{
    if (v == m_sorted)
        return;
    // The list is sorted before the flag is set; clearing the flag keeps the current order.
    if (v)
        Sort();
    m_sorted = v;
}

void TStringList::SetCaseSensitive(bool v)
{
    if (v == m_caseSensitive)
        return;
    m_caseSensitive = v;
    // A sorted list is re-sorted under the new comparison, and Changed lets a hashed list rebuild
    // its keys with or without upper-casing.
    if (m_sorted)
        Sort();
    Changed();
}

void TStringList::quickSort(const TStringListSortCompare &cmp)
{
    // Sort a permutation so the comparison sees the list as it is; equal
    // entries keep their order, so the same input always gives the same result.
    std::vector<int> perm(m_items.size());
    for (size_t i = 0; i < perm.size(); ++i)
        perm[i] = int(i);
    // The comparator receives indexes into m_items, which stay untouched until the sorted copy is
    // swapped in.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return cmp(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    for (int i : perm)
        sorted.push_back(m_items[size_t(i)]);
    m_items.swap(sorted);
    Changed();
}

void TStringList::Sort()
{
    quickSort([](TStringList &l, int a, int b) { return l.CompareStrings(l.m_items[size_t(a)].s, l.m_items[size_t(b)].s); });
}

void TStringList::CustomSort(const TStringListSortCompare &compare)
{
    // Sorted lists keep their CompareStrings order, so a custom comparison is skipped for them.
    if (!m_sorted && Count() > 1)
        quickSort(compare);
}

QStringList TStringList::ToQStringList() const
{
    QStringList r;
    r.reserve(Count());
    for (const Item &it : m_items)
        r << it.s;
    return r;
}

TStringList TStringList::FromQStringList(const QStringList &l)
{
    TStringList r;
    r.AddStrings(l);
    return r;
}

void TStringList::LoadFromFile(const QString &fileName)
{
    QFile f;
    QString error;
    if (!OpenFileRead(f, fileName, &error))
        throw EFOpenError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(fileName, error));
    // An open failure throws before SetText runs, leaving the list unchanged.
    SetText(DecodeTextBytes(f.readAll()));
}

void TStringList::SaveToFile(const QString &fileName) const
{
    // Unbuffered: a short write (disk full) must fail here, not commit a truncated file.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht erstellt werden. %2").arg(fileName, f.errorString()));
    // Nothing replaces the target file until commit, so a failed write or commit leaves any
    // earlier file in place.
    const QByteArray data = Text().toUtf8();
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht erstellt werden.").arg(fileName));
    }
    if (!f.commit())
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht erstellt werden. %2").arg(fileName, f.errorString()));
}

// ---------------------------------------------------------------- hashed

QString THashedStringList::key(const QString &s) const { return CaseSensitive() ? s : AnsiUpperCase(s); }

// Only marks the hashes stale; the rebuild waits for the next lookup, so a run of changes costs
// one rebuild.
void THashedStringList::Changed() { m_valid = false; }

void THashedStringList::rebuild() const
{
    m_valueHash.clear();
    m_nameHash.clear();
    for (int i = Count() - 1; i >= 0; --i) {  // backwards: the first entry wins
        const QString &s = Strings(i);
        // Keys are upper-cased for case-insensitive lists, so lookups match case the same way the
        // list compares.
        m_valueHash.insert(key(s), i);
        const qsizetype p = s.indexOf(NameValueSeparator());
        if (p >= 0)
            m_nameHash.insert(key(s.left(p)), i);
    }
    m_valid = true;
}

int THashedStringList::IndexOf(const QString &s) const
{
    if (!m_valid)
        rebuild();
    return m_valueHash.value(key(s), -1);
}

int THashedStringList::IndexOfName(const QString &name) const
{
    if (!m_valid)
        rebuild();
    return m_nameHash.value(key(name), -1);
}
