/*
 * Provides value lists and keyed lists over vectors: boxed single values, a shared value core for
 * ints and bools, a keyed core of key/value entries, and the concrete integer, boolean,
 * string-keyed and tree-item lists built on them. The cores keep sort flags (FSorted,
 * FSortedValues) that every reordering or value change clears, so Sort and SortValues can skip
 * work when nothing changed. Keyed lookups ignore case and return the first of duplicate keys. Ini
 * persistence mostly writes numbered keys from "0" and reads them back until the first missing or
 * empty value. Index errors in raising accessors all go through indexError; the Get/Set pairs that
 * return bool leave the list untouched instead.
 */
#include "TavLists.h"

#include <QSet>
#include <algorithm>
#include <climits>

namespace {

// The single raise path for bad indices, shared by every checked accessor in this file.
[[noreturn]] void indexError(int index)
{
    throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
}

// An integer as the runtime converts it, without any blank.
bool isInt(const QString &s, int &v)
{
    // For example, " 5" and "1 - 3" (whose left part is "1 ") are rejected as illegal pieces.
    return !s.contains(u' ') && TryStrToInt(s, v);
}

QString boolText(bool v)
{
    return v ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// Line end used by the text forms GetTextStr and GetTextKeys.
const QString kCrLf = QStringLiteral("\r\n");

// The most numbers a text of ranges or a search for missing numbers may
// produce: "1-2000000000" must not fill the memory.
constexpr int kMaxRangeValues = 100000;

}  // namespace

// ---------------------------------------------------------------- boxed values

void TString::Assign(const TPersistent &source)
{
    // Copies the value only from an object of the same class. Any other source is left to
    // TPersistent::Assign. TInteger and TBoolean below follow the same pattern.
    if (auto *s = dynamic_cast<const TString *>(&source))
        FValue = s->FValue;
    else
        TPersistent::Assign(source);
}

void TInteger::Assign(const TPersistent &source)
{
    if (auto *s = dynamic_cast<const TInteger *>(&source))
        FValue = s->FValue;
    else
        TPersistent::Assign(source);
}

void TBoolean::Assign(const TPersistent &source)
{
    if (auto *s = dynamic_cast<const TBoolean *>(&source))
        FValue = s->FValue;
    else
        TPersistent::Assign(source);
}

// ---------------------------------------------------------------- shared cores

namespace {

// These overloads let the shared GetTextStr format int values as digits and bool values as
// "Ja"/"Nein".
QString valueText(int v)
{
    return IntToStr(v);
}

QString valueText(bool v)
{
    return boolText(v);
}

// The index of the occurrence-th item (from 1) for which `matches` holds, or -1.
template <typename Items, typename Pred>
int indexOfNth(const Items &items, int occurrence, Pred matches)
{
    // Counting starts at 1, so an occurrence of 0 or less behaves like 1. Example: for {4,7,4},
    // value 4 with occurrence 2 gives index 2.
    int n = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (matches(items[i]) && ++n >= occurrence)
            return int(i);
    return -1;
}

// How many items `matches` holds for, and the index of the last of them.
template <typename Items, typename Pred>
int countMatches(const Items &items, int &lastIndex, Pred matches)
{
    // lastIndex stays -1 when nothing matches.
    int n = 0;
    lastIndex = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (matches(items[i])) {
            ++n;
            lastIndex = int(i);
        }
    return n;
}

// Calls `take` with the values of keys prefix+"0", prefix+"1", ... up to the
// first missing or empty one.
template <typename Take>
void readNumberedValues(TCustomIniFile &ini, const QString &section, const QString &prefix, Take take)
{
    // An empty value ends the scan like a missing key, so a stored empty text also stops loading.
    for (int i = 0;; ++i) {
        const QString s = ini.ReadString(section, prefix + IntToStr(i), QString());
        if (s.isEmpty())
            break;
        take(s);
    }
}

}  // namespace

template <typename T>
void TValueListCore<T>::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
}

template <typename T>
int TValueListCore<T>::Add(T value)
{
    // The flag is cleared even when the appended value would keep the order, because only Sort
    // sets it.
    FItems.push_back(value);
    FSorted = false;
    return Count() - 1;
}

template <typename T>
bool TValueListCore<T>::GetValue(int index, T &value) const
{
    // The non-raising form: out-of-range indices return false and leave value unchanged.
    if (index < 0 || index >= Count())
        return false;
    value = FItems[size_t(index)];
    return true;
}

template <typename T>
T TValueListCore<T>::GetValue(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)];
}

template <typename T>
T TValueListCore<T>::GetValueDef(int index, T def) const
{
    T v;
    return GetValue(index, v) ? v : def;
}

template <typename T>
bool TValueListCore<T>::SetValue(int index, T value)
{
    if (index < 0 || index >= Count())
        return false;
    FItems[size_t(index)] = value;
    FSorted = false;
    return true;
}

template <typename T>
int TValueListCore<T>::IndexOf(T value) const
{
    // Always a linear scan; FSorted is not used for lookup.
    return indexOfNth(FItems, 1, [&](T v) { return v == value; });
}

template <typename T>
void TValueListCore<T>::Delete(int index)
{
    checkIndex(index);
    // FSorted is left as it is, since removing an item keeps a sorted list sorted. Clear does the
    // same.
    FItems.erase(FItems.begin() + index);
}

template <typename T>
void TValueListCore<T>::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    // Not std::swap: the items of std::vector<bool> are proxies.
    const T t = FItems[size_t(index1)];
    FItems[size_t(index1)] = FItems[size_t(index2)];
    FItems[size_t(index2)] = t;
    FSorted = false;
}

template <typename T>
void TValueListCore<T>::Clear()
{
    FItems.clear();
}

template <typename T>
void TValueListCore<T>::Sort()
{
    // Skipping is correct only because every operation that can break the order clears FSorted.
    if (FSorted)
        return;
    std::sort(FItems.begin(), FItems.end());
    FSorted = true;
}

template <typename T>
void TValueListCore<T>::SetSorted(bool v)
{
    // Passing false only clears the flag; the items keep their order.
    if (v)
        Sort();
    else
        FSorted = false;
}

template <typename T>
void TValueListCore<T>::Assign(const TObject &source)
{
    // Self-assignment is a no-op, and a source of another type is ignored with no fallback.
    if (&source == this)
        return;
    if (auto *s = dynamic_cast<const TValueListCore *>(&source)) {
        FItems = s->FItems;
        FSorted = s->FSorted;
    }
}

// The member definitions live in this file, so only these two instantiations exist for other files
// to link against.
template class TValueListCore<int>;
template class TValueListCore<bool>;

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
}

template <typename T, typename TValues>
const QString &TKeyedValueList<T, TValues>::Strings(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)].key;
}

template <typename T, typename TValues>
int TKeyedValueList<T, TValues>::IndexOf(const QString &key) const
{
    // Keys match without regard to case; among duplicates, the first one wins.
    return indexOfNth(FItems, 1, [&](const Entry &e) { return AnsiSameText(e.key, key); });
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::Delete(int index)
{
    checkIndex(index);
    FItems.erase(FItems.begin() + index);
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    // Swapping whole entries can break both the key order and the value order.
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
    FSorted = FSortedValues = false;
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::Clear()
{
    FItems.clear();
}

template <typename T, typename TValues>
int TKeyedValueList<T, TValues>::Add(const QString &key, T value)
{
    // Keys are not checked for uniqueness; the AddUnique variants do that.
    FItems.push_back(Entry{key, value});
    FSorted = FSortedValues = false;
    return Count() - 1;
}

template <typename T, typename TValues>
bool TKeyedValueList<T, TValues>::GetValue(int index, T &value) const
{
    if (index < 0 || index >= Count())
        return false;
    value = FItems[size_t(index)].value;
    return true;
}

template <typename T, typename TValues>
bool TKeyedValueList<T, TValues>::GetValue(const QString &key, T &value) const
{
    // An unknown key gives IndexOf -1, which the index form turns into false.
    return GetValue(IndexOf(key), value);
}

template <typename T, typename TValues>
T TKeyedValueList<T, TValues>::GetValue(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)].value;
}

template <typename T, typename TValues>
T TKeyedValueList<T, TValues>::GetValueDef(const QString &key, T def) const
{
    T v;
    return GetValue(key, v) ? v : def;
}

template <typename T, typename TValues>
bool TKeyedValueList<T, TValues>::SetValue(const QString &key, T value)
{
    // Returns true when a new entry was added, and false when an existing one was overwritten.
    const int i = IndexOf(key);
    if (i < 0) {
        Add(key, value);
        return true;
    }
    SetValue(i, value);
    return false;
}

template <typename T, typename TValues>
bool TKeyedValueList<T, TValues>::SetValue(int index, T value)
{
    if (index < 0 || index >= Count())
        return false;
    FItems[size_t(index)].value = value;
    FSorted = FSortedValues = false;
    return true;
}

template <typename T, typename TValues>
int TKeyedValueList<T, TValues>::IndexOfValue(T value) const
{
    return indexOfNth(FItems, 1, [&](const Entry &e) { return e.value == value; });
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::Keys(TStringList &keys) const
{
    for (const Entry &e : FItems)
        keys.Add(e.key);
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::Values(TValues &values) const
{
    for (const Entry &e : FItems)
        values.Add(e.value);
}

template <typename T, typename TValues>
QString TKeyedValueList<T, TValues>::GetTextStr() const
{
    QString r;
    for (const Entry &e : FItems)
        r += e.key + u'=' + valueText(e.value) + kCrLf;
    return r;
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::Sort()
{
    if (FSorted)
        return;
    // Sorting by key invalidates value order, so FSortedValues is cleared.
    std::sort(FItems.begin(), FItems.end(),
              [](const Entry &a, const Entry &b) { return AnsiCompareStr(a.key, b.key) < 0; });
    FSorted = true;
    FSortedValues = false;
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::SortValues()
{
    if (FSortedValues)
        return;
    // The stable sort keeps the previous order among equal values. After Sort, SortValues
    // therefore orders by value and then by key.
    std::stable_sort(FItems.begin(), FItems.end(), [](const Entry &a, const Entry &b) { return a.value < b.value; });
    FSortedValues = true;
    FSorted = false;
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::Assign(const TKeyedValueList &source)
{
    if (&source == this)
        return;
    // The sort flags are copied too, since the items are copied in the same order.
    FItems = source.FItems;
    FSorted = source.FSorted;
    FSortedValues = source.FSortedValues;
}

template <typename T, typename TValues>
void TKeyedValueList<T, TValues>::Assign(const TStringList &source)
{
    // Every string becomes a key with a default value: 0 for int, false for bool.
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        FItems.push_back(Entry{source[i], T{}});
    FSorted = FSortedValues = false;
}

template class TKeyedValueList<int, TIntegerList>;
template class TKeyedValueList<bool, TBooleanList>;

// ---------------------------------------------------------------- TIntegerList

TIntegerList::TIntegerList(int min, int max)
{
    // The 64-bit counter lets max == INT_MAX end the loop. min > max gives an empty list.
    for (int64_t v = min; v <= max; ++v)
        FItems.push_back(int(v));
}

void TIntegerList::Insert(int index, int value)
{
    // Index == Count is allowed and appends.
    if (index < 0 || index > Count())
        indexError(index);
    FItems.insert(FItems.begin() + index, value);
    FSorted = false;
}

int TIntegerList::AddUniqueValue(int value)
{
    // Returns -1 and adds nothing when the value is already present.
    return IndexOf(value) >= 0 ? -1 : Add(value);
}

bool TIntegerList::SetValueAdd(int index, int value)
{
    if (SetValue(index, value))
        return true;
    // An index beyond the end is padded with zeros. Example: with Count 2 and index 5, zeros go to
    // 2, 3 and 4, and value to 5, and the result is false. A negative index just appends.
    while (index >= 0 && Count() < index)
        FItems.push_back(0);
    Add(value);
    return false;
}

int TIntegerList::IncValue(int index)
{
    // A missing index reads as 0, so the first increment stores 1 at that position.
    const int v = GetValueDef(index, 0) + 1;
    SetValueAdd(index, v);
    return v;
}

int TIntegerList::IndexOf(int value, int occurrence) const
{
    return indexOfNth(FItems, occurrence, [&](int v) { return v == value; });
}

int TIntegerList::CountValue(int value, int &lastIndex) const
{
    return countMatches(FItems, lastIndex, [&](int v) { return v == value; });
}

bool TIntegerList::DeleteValue(int value)
{
    const int i = IndexOf(value);
    if (i < 0)
        return false;
    Delete(i);
    return true;
}

bool TIntegerList::GetValueRandomUnique(int &value)
{
    if (FItems.empty())
        return false;
    // The drawn value is removed, so repeated calls never return the same position twice until the
    // list is empty.
    const int i = Random(Count());
    value = FItems[size_t(i)];
    Delete(i);
    return true;
}

void TIntegerList::Move(int curIndex, int newIndex)
{
    // Both indices must exist. The value is taken out, then inserted at newIndex in the shortened
    // list.
    checkIndex(curIndex);
    checkIndex(newIndex);
    const int v = FItems[size_t(curIndex)];
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, v);
    FSorted = false;
}

bool TIntegerList::MinValue(int &minimum) const
{
    if (FItems.empty())
        return false;
    minimum = *std::min_element(FItems.begin(), FItems.end());
    return true;
}

bool TIntegerList::MaxValue(int &maximum) const
{
    if (FItems.empty())
        return false;
    maximum = *std::max_element(FItems.begin(), FItems.end());
    return true;
}

int TIntegerList::MaxValueDef(int def) const
{
    int v;
    return MaxValue(v) ? v : def;
}

bool TIntegerList::NextValue(int cmpValue, int &next) const
{
    bool found = false;
    // Smallest value greater than cmpValue; no order is needed. Example: {9,3,7} with cmpValue 4
    // gives 7.
    for (int v : FItems)
        if (v > cmpValue && (!found || v < next)) {
            next = v;
            found = true;
        }
    return found;
}

bool TIntegerList::NextFreeValue(int start, int &next) const
{
    // The walk relies on ascending order. Example: {1,2,3,5} with start 0 moves the candidate
    // 1→2→3→4, then 5 is greater and ends the walk, giving 4. Duplicates below the candidate are
    // skipped. Using 64 bits makes start INT_MAX return false.
    if (!FSorted)
        throw Exception(QStringLiteral("TIntegerList must be sorted."));
    int64_t candidate = int64_t(start) + 1;
    for (int v : FItems) {
        if (v < candidate)
            continue;
        if (v > candidate)
            break;
        ++candidate;
    }
    if (candidate > INT_MAX)
        return false;
    next = int(candidate);
    return true;
}

namespace {

// When asked, the bounds become the list's minimum and maximum. An empty list keeps the bounds
// passed in.
void missingRange(const std::vector<int> &items, int &first, int &last, bool minAsFirst, bool maxAsLast)
{
    if (items.empty())
        return;
    if (minAsFirst)
        first = *std::min_element(items.begin(), items.end());
    if (maxAsLast)
        last = *std::max_element(items.begin(), items.end());
}

}  // namespace

bool TIntegerList::FindMissingNumbers(int first, int last, bool minAsFirst, bool maxAsLast,
                                      TIntegerList &dest) const
{
    missingRange(FItems, first, last, minAsFirst, maxAsLast);
    // The set removes duplicates, so repeated values are not counted twice in the limit below.
    const QSet<int> present(FItems.begin(), FItems.end());
    int64_t presentInRange = 0;
    for (int v : present)
        if (v >= first && v <= last)
            ++presentInRange;
    // Example: first 1, last 10, items {2,5,5,12}. Two distinct values are in range, so 10 − 2 = 8
    // are missing. last < first gives 0.
    const int64_t missing = std::max<int64_t>(int64_t(last) - first + 1, 0) - presentInRange;
    if (missing > kMaxRangeValues)
        throw EConvertError(QStringLiteral("Zwischen %1 und %2 fehlen mehr als %3 Zahlen.")
                                .arg(first).arg(last).arg(kMaxRangeValues));
    std::vector<int> found;  // dest may be this list
    found.reserve(size_t(missing));
    for (int64_t n = first; n <= last; ++n)
        if (!present.contains(int(n)))
            found.push_back(int(n));
    dest.Clear();
    for (int n : found)
        dest.Add(n);
    // True only when at least one number was missing.
    return dest.Count() > 0;
}

bool TIntegerList::GetFirstMissingNumber(int first, int last, bool minAsFirst, bool maxAsLast, int &number) const
{
    missingRange(FItems, first, last, minAsFirst, maxAsLast);
    const QSet<int> present(FItems.begin(), FItems.end());
    // No limit is needed here, since the scan stops at the first gap.
    for (int64_t n = first; n <= last; ++n)
        if (!present.contains(int(n))) {
            number = int(n);
            return true;
        }
    return false;
}

void TIntegerList::GetConnectedNumbers(TStringList &strings) const
{
    strings.Clear();
    size_t i = 0;
    // Groups runs of neighbours that rise by exactly one, in list order. Example: {1,2,3,7,9,10}
    // gives "1-3 (3)", "7", "9-10 (2)". Comparing in 64 bits keeps INT_MAX from overflowing.
    while (i < FItems.size()) {
        size_t j = i;
        while (j + 1 < FItems.size() && int64_t(FItems[j + 1]) == int64_t(FItems[j]) + 1)
            ++j;
        if (j == i)
            strings.Add(IntToStr(FItems[i]));
        else
            strings.Add(QStringLiteral("%1-%2 (%3)").arg(FItems[i]).arg(FItems[j]).arg(j - i + 1));
        i = j + 1;
    }
}

void TIntegerList::FromString(const QString &s, int def, bool ignoreIllegal)
{
    Clear();
    const QStringList pieces = s.split(u',');
    for (int i = 0; i < pieces.size(); ++i) {
        const QString &p = pieces[i];
        // Only a trailing empty piece is dropped, so "1,2," gives two values. Empty pieces
        // elsewhere count as illegal.
        if (p.isEmpty() && i == pieces.size() - 1)
            continue;
        bool ok = false;
        const qsizetype dash = p.indexOf(u'-');
        int v, to;
        if (dash >= 0) {
            if (isInt(p.left(dash), v) && isInt(p.mid(dash + 1), to)) {
                ok = true;
                // The limit counts values already added. After 10 values, a range may add at most
                // 99990. A reversed range such as "5-3" is legal and adds nothing.
                if (int64_t(to) - v + 1 > kMaxRangeValues - Count())
                    throw EConvertError(QStringLiteral("Der Zahlenbereich \"%1\" ist zu groß (höchstens %2 Zahlen).")
                                            .arg(p).arg(kMaxRangeValues));
                for (int64_t n = v; n <= to; ++n)
                    Add(int(n));
            }
        } else if (isInt(p, v)) {
            ok = true;
            Add(v);
        }
        // An illegal piece becomes def unless ignoreIllegal is set, so positions stay aligned with
        // the pieces.
        if (!ok && !ignoreIllegal)
            Add(def);
    }
}

void TIntegerList::FromStringList(const TStringList &strings, int def, bool ignoreIllegal)
{
    // Appends without clearing and reads no ranges, unlike FromString.
    for (int i = 0; i < strings.Count(); ++i) {
        int v;
        if (isInt(strings[i], v))
            Add(v);
        else if (!ignoreIllegal)
            Add(def);
    }
}

QString TIntegerList::ToString() const
{
    QStringList l;
    for (int v : FItems)
        l.append(IntToStr(v));
    // Comma-joined without blanks, so FromString reads it back.
    return l.join(u',');
}

bool TIntegerList::Equals(const TObject *obj) const
{
    auto *o = dynamic_cast<const TIntegerList *>(obj);
    // Compares values and their order only; the sort flag is ignored.
    return o && o->FItems == FItems;
}

// ---------------------------------------------------------------- TBooleanList

TBooleanList::TBooleanList(int valuesCount, bool defValue)
{
    AddValues(valuesCount, defValue);
}

void TBooleanList::AddValues(int valuesCount, bool value)
{
    for (int i = 0; i < valuesCount; ++i)
        Add(value);
}

void TBooleanList::SetValueAlways(int index, bool value, bool def)
{
    if (SetValue(index, value))
        return;
    // Positions between the end and index are filled with def before value is appended at index.
    while (Count() < index)
        Add(def);
    Add(value);
}

void TBooleanList::InsertValue(int index, bool value)
{
    while (Count() < index)
        Add(false);
    Add(value);
}

void TBooleanList::SetAllValues(bool value)
{
    // Filling can break the order, so the flag is cleared.
    std::fill(FItems.begin(), FItems.end(), value);
    FSorted = false;
}

void TBooleanList::SetSize(int valueCount, bool defaultValue)
{
    while (Count() < valueCount)
        Add(defaultValue);
    // A negative valueCount shrinks the list to empty.
    while (Count() > std::max(valueCount, 0))
        FItems.pop_back();
}

QString TBooleanList::GetTextStr() const
{
    QString r;
    for (bool v : FItems)
        r += boolText(v) + kCrLf;
    return r;
}

void TBooleanList::SaveToIni(TCustomIniFile &ini, const QString &section) const
{
    ini.EraseSection(section);
    // Keys are "0" to Count−1. On load, only the text "1" reads as true.
    for (int i = 0; i < Count(); ++i)
        ini.WriteBool(section, IntToStr(i), FItems[size_t(i)]);
}

void TBooleanList::LoadFromIni(TCustomIniFile &ini, const QString &section)
{
    Clear();
    readNumberedValues(ini, section, QString(), [this](const QString &s) { Add(s == u"1"); });
}

// ---------------------------------------------------------------- TStringIntList

void TStringIntList::Insert(int index, const QString &key, int value)
{
    if (index < 0 || index > Count())
        indexError(index);
    // Index == Count is allowed and appends.
    FItems.insert(FItems.begin() + index, Entry{key, value});
    FSorted = FSortedValues = false;
}

int TStringIntList::AddUnique(const QString &key, int value)
{
    // Returns -1 without adding when the key exists (case ignored).
    return IndexOf(key) >= 0 ? -1 : Add(key, value);
}

int TStringIntList::AddUniqueReplace(const QString &key, int value)
{
    const int i = IndexOf(key);
    if (i < 0)
        return Add(key, value);
    // Returns the index of the entry that now holds value.
    SetValue(i, value);
    return i;
}

int TStringIntList::AddUniqueValue(const QString &key, int value)
{
    return IndexOfValue(value) >= 0 ? -1 : Add(key, value);
}

int TStringIntList::AddUniqueValueReplace(const QString &key, int value)
{
    const int i = IndexOfValue(value);
    if (i < 0)
        return Add(key, value);
    // Only the key changes, so value order still holds and just FSorted is cleared.
    FItems[size_t(i)].key = key;
    FSorted = false;
    return i;
}

int TStringIntList::GetValueDef(int index, int def) const
{
    int v;
    return GetValue(index, v) ? v : def;
}

int TStringIntList::IncValue(const QString &key, int startValue)
{
    // A new key starts at startValue itself, not startValue + 1.
    const int i = IndexOf(key);
    if (i < 0) {
        Add(key, startValue);
        return startValue;
    }
    const int v = FItems[size_t(i)].value + 1;
    SetValue(i, v);
    return v;
}

int TStringIntList::IndexOfValue(int value, int occurrence) const
{
    return indexOfNth(FItems, occurrence, [&](const Entry &e) { return e.value == value; });
}

int TStringIntList::CountValue(int value, int &lastIndex) const
{
    return countMatches(FItems, lastIndex, [&](const Entry &e) { return e.value == value; });
}

bool TStringIntList::KeyOfValue(int value, QString &key) const
{
    const int i = IndexOfValue(value);
    if (i < 0)
        return false;
    key = FItems[size_t(i)].key;
    return true;
}

QString TStringIntList::KeyOfValueDef(int value, const QString &def) const
{
    QString k;
    return KeyOfValue(value, k) ? k : def;
}

int TStringIntList::MaxValue() const
{
    // An empty list gives INT_MIN.
    int m = INT_MIN;
    for (const Entry &e : FItems)
        m = std::max(m, e.value);
    return m;
}

QString TStringIntList::GetTextKeys() const
{
    QStringList l;
    for (const Entry &e : FItems)
        l.append(e.key);
    return l.join(kCrLf);
}

QString TStringIntList::GetCommaTextWithInt() const
{
    TStringList l;
    // Items read "value|key", for example "3|abc". The load splits at the first '|', so keys may
    // contain '|'.
    for (const Entry &e : FItems)
        l.Add(IntToStr(e.value) + u'|' + e.key);
    return l.CommaText();
}

void TStringIntList::SetCommaTextWithInt(const QString &s)
{
    TStringList l;
    l.SetCommaText(s);
    for (int i = 0; i < l.Count(); ++i) {
        const QString &item = l[i];
        const qsizetype bar = item.indexOf(u'|');
        if (bar < 0)
            Add(item, 0);
        else
            Add(item.mid(bar + 1), StrToInt(item.left(bar)));
    }
}

void TStringIntList::LoadFromText(const QString &s, const QString &sepVK, const QString &sepLine, bool valueBeforeKey)
{
    // An empty line separator could never advance pos, so empty separators load nothing. The list
    // is not cleared; entries are appended.
    if (sepVK.isEmpty() || sepLine.isEmpty())
        return;
    qsizetype pos = 0;
    while (pos < s.size()) {
        qsizetype end = s.indexOf(sepLine, pos);
        if (end < 0)
            end = s.size();
        const QString line = s.mid(pos, end - pos);
        // Example: "a=1;b=2" with "=" and ";" gives ("a",1) and ("b",2). A trailing ";" adds no
        // empty entry, and a line without "=" becomes a key with value 0.
        pos = end + sepLine.size();
        const qsizetype p = line.indexOf(sepVK);
        const QString first = p < 0 ? line : line.left(p);
        const QString second = p < 0 ? QString() : line.mid(p + sepVK.size());
        const QString &key = valueBeforeKey ? second : first;
        const QString &value = valueBeforeKey ? first : second;
        Add(key, StrToIntDef(value, 0));
    }
}

void TStringIntList::SaveToIni(TCustomIniFile &ini, const QString &section, const QString &keyPrefix) const
{
    // Erased first, so that entries deleted since the last save do not come back.
    ini.EraseSection(section);
    // Each value is "key;value". The load splits at the last ';', so "a;b;3" comes back as key
    // "a;b" with 3. Values that are not numbers are dropped on load.
    for (int i = 0; i < Count(); ++i)
        ini.WriteString(section, keyPrefix + IntToStr(i), FItems[size_t(i)].key + u';' + IntToStr(FItems[size_t(i)].value));
}

void TStringIntList::LoadFromIni(TCustomIniFile &ini, const QString &section, const QString &keyPrefix)
{
    Clear();
    readNumberedValues(ini, section, keyPrefix, [this](const QString &s) {
        const qsizetype p = s.lastIndexOf(u';');
        int v;
        if (p >= 0 && TryStrToInt(s.mid(p + 1), v))
            Add(s.left(p), v);
    });
}

void TStringIntList::SaveToIniKV(TCustomIniFile &ini, const QString &section) const
{
    // The keys become ini keys directly; LoadFromIniKV reads them back in the order ReadSection
    // returns.
    ini.EraseSection(section);
    for (const Entry &e : FItems)
        ini.WriteInteger(section, e.key, e.value);
}

void TStringIntList::LoadFromIniKV(TCustomIniFile &ini, const QString &section, int def)
{
    Clear();
    TStringList keys;
    ini.ReadSection(section, keys);
    for (int i = 0; i < keys.Count(); ++i)
        Add(keys[i], ini.ReadInteger(section, keys[i], def));
}

// ---------------------------------------------------------------- TStringBoolList

void TStringBoolList::SaveToIni(TCustomIniFile &ini, const QString &section) const
{
    // Each value is "1;key" or "0;key". The load splits at the first ';', so keys may contain ';',
    // and any flag other than "0" reads as true.
    ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i)
        ini.WriteString(section, IntToStr(i),
                        (FItems[size_t(i)].value ? QStringLiteral("1;") : QStringLiteral("0;")) + FItems[size_t(i)].key);
}

void TStringBoolList::LoadFromIni(TCustomIniFile &ini, const QString &section)
{
    Clear();
    readNumberedValues(ini, section, QString(), [this](const QString &s) {
        const qsizetype p = s.indexOf(u';');
        if (p >= 0)
            Add(s.mid(p + 1), s.left(p) != u"0");
    });
}

// ---------------------------------------------------------------- TStringStrList

bool TStringStrList::GetValue(int index, QString &value) const
{
    if (index < 0 || index >= Count())
        return false;
    // The value lives as a TString object attached to the entry. A missing object, or one of
    // another class, gives false.
    auto *s = dynamic_cast<const TString *>(Objects(index));
    if (!s)
        return false;
    value = s->Value();
    return true;
}

bool TStringStrList::GetValue(const QString &key, QString &value) const
{
    return GetValue(IndexOf(key), value);
}

QString TStringStrList::GetValueDef(const QString &key, const QString &def) const
{
    QString v;
    return GetValue(key, v) ? v : def;
}

// ---------------------------------------------------------------- TListItemRefList

int TListItemRefList::Add(QTreeWidgetItem *item)
{
    // Only pointers are kept. Delete removes an entry without freeing the item, and Clear is not
    // shown freeing anything.
    FItems.push_back(item);
    return Count() - 1;
}

QTreeWidgetItem *TListItemRefList::Get(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
    return FItems[size_t(index)];
}

// The raising pair is Get/Put; GetItem/SetItem instead return false for a bad index and change
// nothing.
bool TListItemRefList::GetItem(int index, QTreeWidgetItem *&item) const
{
    if (index < 0 || index >= Count())
        return false;
    item = FItems[size_t(index)];
    return true;
}

void TListItemRefList::Put(int index, QTreeWidgetItem *item)
{
    if (index < 0 || index >= Count())
        indexError(index);
    FItems[size_t(index)] = item;
}

bool TListItemRefList::SetItem(int index, QTreeWidgetItem *item)
{
    if (index < 0 || index >= Count())
        return false;
    FItems[size_t(index)] = item;
    return true;
}

void TListItemRefList::Delete(int index)
{
    if (index < 0 || index >= Count())
        indexError(index);
    FItems.erase(FItems.begin() + index);
}
