#include "TavLists.h"

#include <QListWidget>
#include <QSet>
#include <QTreeWidgetItem>
#include <algorithm>
#include <climits>

namespace {

[[noreturn]] void indexError(int index)
{
    throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
}

// An integer as the runtime converts it, without any blank.
bool isInt(const QString &s, int &v)
{
    return !s.contains(u' ') && TryStrToInt(s, v);
}

QString boolText(bool v)
{
    return v ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// ---------------------------------------------------------------- boxed values

void TString::Assign(const TPersistent &source)
{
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

// ---------------------------------------------------------------- TIntegerList

TIntegerList::TIntegerList(int min, int max)
{
    for (int64_t v = min; v <= max; ++v)
        FItems.push_back(int(v));
}

void TIntegerList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
}

int TIntegerList::Add(int value)
{
    FItems.push_back(value);
    FSorted = false;
    return Count() - 1;
}

void TIntegerList::Insert(int index, int value)
{
    if (index < 0 || index > Count())
        indexError(index);
    FItems.insert(FItems.begin() + index, value);
    FSorted = false;
}

int TIntegerList::AddUniqueValue(int value)
{
    return IndexOf(value) >= 0 ? -1 : Add(value);
}

bool TIntegerList::GetValue(int index, int &value) const
{
    if (index < 0 || index >= Count())
        return false;
    value = FItems[size_t(index)];
    return true;
}

int TIntegerList::GetValue(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)];
}

int TIntegerList::GetValueDef(int index, int def) const
{
    int v;
    return GetValue(index, v) ? v : def;
}

bool TIntegerList::SetValue(int index, int value)
{
    if (index < 0 || index >= Count())
        return false;
    FItems[size_t(index)] = value;
    FSorted = false;
    return true;
}

bool TIntegerList::SetValueAdd(int index, int value)
{
    if (SetValue(index, value))
        return true;
    while (index >= 0 && Count() < index)
        FItems.push_back(0);
    Add(value);
    return false;
}

int TIntegerList::IncValue(int index)
{
    const int v = GetValueDef(index, 0) + 1;
    SetValueAdd(index, v);
    return v;
}

int TIntegerList::IndexOf(int value) const
{
    return IndexOf(value, 1);
}

int TIntegerList::IndexOf(int value, int occurrence) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)] == value && ++n >= occurrence)
            return i;
    return -1;
}

int TIntegerList::CountValue(int value, int &lastIndex) const
{
    int n = 0;
    lastIndex = -1;
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)] == value) {
            ++n;
            lastIndex = i;
        }
    return n;
}

void TIntegerList::Delete(int index)
{
    checkIndex(index);
    FItems.erase(FItems.begin() + index);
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
    const int i = Random(Count());
    value = FItems[size_t(i)];
    Delete(i);
    return true;
}

void TIntegerList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
    FSorted = false;
}

void TIntegerList::Move(int curIndex, int newIndex)
{
    checkIndex(curIndex);
    checkIndex(newIndex);
    const int v = FItems[size_t(curIndex)];
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, v);
    FSorted = false;
}

void TIntegerList::Clear()
{
    FItems.clear();
}

void TIntegerList::Sort()
{
    if (FSorted)
        return;
    std::sort(FItems.begin(), FItems.end());
    FSorted = true;
}

void TIntegerList::SetSorted(bool v)
{
    if (v)
        Sort();
    else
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
    for (int v : FItems)
        if (v > cmpValue && (!found || v < next)) {
            next = v;
            found = true;
        }
    return found;
}

bool TIntegerList::NextFreeValue(int start, int &next) const
{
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
    dest.Clear();
    missingRange(FItems, first, last, minAsFirst, maxAsLast);
    const QSet<int> present(FItems.begin(), FItems.end());
    for (int64_t n = first; n <= last; ++n)
        if (!present.contains(int(n)))
            dest.Add(int(n));
    return dest.Count() > 0;
}

bool TIntegerList::GetFirstMissingNumber(int first, int last, bool minAsFirst, bool maxAsLast, int &number) const
{
    missingRange(FItems, first, last, minAsFirst, maxAsLast);
    const QSet<int> present(FItems.begin(), FItems.end());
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
        if (p.isEmpty() && i == pieces.size() - 1)
            continue;
        bool ok = false;
        const qsizetype dash = p.indexOf(u'-');
        int v, to;
        if (dash >= 0) {
            if (isInt(p.left(dash), v) && isInt(p.mid(dash + 1), to)) {
                ok = true;
                for (int64_t n = v; n <= to; ++n)
                    Add(int(n));
            }
        } else if (isInt(p, v)) {
            ok = true;
            Add(v);
        }
        if (!ok && !ignoreIllegal)
            Add(def);
    }
}

void TIntegerList::FromStringList(const TStringList &strings, int def, bool ignoreIllegal)
{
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
    return l.join(u',');
}

void TIntegerList::Assign(const TObject &source)
{
    if (&source == this)
        return;
    if (auto *s = dynamic_cast<const TIntegerList *>(&source)) {
        FItems = s->FItems;
        FSorted = s->FSorted;
    }
}

bool TIntegerList::Equals(const TObject *obj) const
{
    auto *o = dynamic_cast<const TIntegerList *>(obj);
    return o && o->FItems == FItems;
}

// ---------------------------------------------------------------- TBooleanList

TBooleanList::TBooleanList(int valuesCount, bool defValue)
{
    AddValues(valuesCount, defValue);
}

void TBooleanList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
}

int TBooleanList::Add(bool value)
{
    FItems.push_back(value);
    FSorted = false;
    return Count() - 1;
}

void TBooleanList::AddValues(int valuesCount, bool value)
{
    for (int i = 0; i < valuesCount; ++i)
        Add(value);
}

bool TBooleanList::GetValue(int index, bool &value) const
{
    if (index < 0 || index >= Count())
        return false;
    value = FItems[size_t(index)];
    return true;
}

bool TBooleanList::GetValue(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)];
}

bool TBooleanList::GetValueDef(int index, bool def) const
{
    bool v;
    return GetValue(index, v) ? v : def;
}

bool TBooleanList::SetValue(int index, bool value)
{
    if (index < 0 || index >= Count())
        return false;
    FItems[size_t(index)] = value;
    FSorted = false;
    return true;
}

void TBooleanList::SetValueAlways(int index, bool value, bool def)
{
    if (SetValue(index, value))
        return;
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
    std::fill(FItems.begin(), FItems.end(), value);
    FSorted = false;
}

void TBooleanList::SetSize(int valueCount, bool defaultValue)
{
    while (Count() < valueCount)
        Add(defaultValue);
    while (Count() > std::max(valueCount, 0))
        FItems.pop_back();
}

int TBooleanList::IndexOf(bool value) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)] == value)
            return i;
    return -1;
}

void TBooleanList::Delete(int index)
{
    checkIndex(index);
    FItems.erase(FItems.begin() + index);
}

void TBooleanList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    const bool t = FItems[size_t(index1)];
    FItems[size_t(index1)] = FItems[size_t(index2)];
    FItems[size_t(index2)] = t;
    FSorted = false;
}

void TBooleanList::Clear()
{
    FItems.clear();
}

void TBooleanList::Sort()
{
    if (FSorted)
        return;
    std::sort(FItems.begin(), FItems.end());
    FSorted = true;
}

void TBooleanList::SetSorted(bool v)
{
    if (v)
        Sort();
    else
        FSorted = false;
}

QString TBooleanList::GetTextStr() const
{
    QString r;
    for (bool v : FItems)
        r += boolText(v) + kCrLf;
    return r;
}

void TBooleanList::Assign(const TObject &source)
{
    if (&source == this)
        return;
    if (auto *s = dynamic_cast<const TBooleanList *>(&source)) {
        FItems = s->FItems;
        FSorted = s->FSorted;
    }
}

void TBooleanList::SaveToIni(TCustomIniFile &ini, const QString &section) const
{
    ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i)
        ini.WriteBool(section, IntToStr(i), FItems[size_t(i)]);
}

void TBooleanList::LoadFromIni(TCustomIniFile &ini, const QString &section)
{
    Clear();
    for (int i = 0;; ++i) {
        const QString s = ini.ReadString(section, IntToStr(i), QString());
        if (s.isEmpty())
            break;
        Add(s == u"1");
    }
}

// ---------------------------------------------------------------- TStringIntList

void TStringIntList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
}

const QString &TStringIntList::Strings(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)].key;
}

int TStringIntList::IndexOf(const QString &key) const
{
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(FItems[size_t(i)].key, key))
            return i;
    return -1;
}

void TStringIntList::Delete(int index)
{
    checkIndex(index);
    FItems.erase(FItems.begin() + index);
}

void TStringIntList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
    FSorted = FSortedValues = false;
}

void TStringIntList::Clear()
{
    FItems.clear();
}

int TStringIntList::Add(const QString &key, int value)
{
    FItems.push_back(Entry{key, value});
    FSorted = FSortedValues = false;
    return Count() - 1;
}

void TStringIntList::Insert(int index, const QString &key, int value)
{
    if (index < 0 || index > Count())
        indexError(index);
    FItems.insert(FItems.begin() + index, Entry{key, value});
    FSorted = FSortedValues = false;
}

int TStringIntList::AddUnique(const QString &key, int value)
{
    return IndexOf(key) >= 0 ? -1 : Add(key, value);
}

int TStringIntList::AddUniqueReplace(const QString &key, int value)
{
    const int i = IndexOf(key);
    if (i < 0)
        return Add(key, value);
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
    FItems[size_t(i)].key = key;
    FSorted = false;
    return i;
}

bool TStringIntList::GetValue(int index, int &value) const
{
    if (index < 0 || index >= Count())
        return false;
    value = FItems[size_t(index)].value;
    return true;
}

bool TStringIntList::GetValue(const QString &key, int &value) const
{
    return GetValue(IndexOf(key), value);
}

int TStringIntList::GetValue(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)].value;
}

int TStringIntList::GetValueDef(const QString &key, int def) const
{
    int v;
    return GetValue(key, v) ? v : def;
}

int TStringIntList::GetValueDef(int index, int def) const
{
    int v;
    return GetValue(index, v) ? v : def;
}

bool TStringIntList::SetValue(const QString &key, int value)
{
    const int i = IndexOf(key);
    if (i < 0) {
        Add(key, value);
        return true;
    }
    SetValue(i, value);
    return false;
}

bool TStringIntList::SetValue(int index, int value)
{
    if (index < 0 || index >= Count())
        return false;
    FItems[size_t(index)].value = value;
    FSorted = FSortedValues = false;
    return true;
}

int TStringIntList::IncValue(const QString &key, int startValue)
{
    const int i = IndexOf(key);
    if (i < 0) {
        Add(key, startValue);
        return startValue;
    }
    const int v = FItems[size_t(i)].value + 1;
    SetValue(i, v);
    return v;
}

int TStringIntList::IndexOfValue(int value) const
{
    return IndexOfValue(value, 1);
}

int TStringIntList::IndexOfValue(int value, int occurrence) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].value == value && ++n >= occurrence)
            return i;
    return -1;
}

int TStringIntList::CountValue(int value, int &lastIndex) const
{
    int n = 0;
    lastIndex = -1;
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].value == value) {
            ++n;
            lastIndex = i;
        }
    return n;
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
    int m = INT_MIN;
    for (const Entry &e : FItems)
        m = std::max(m, e.value);
    return m;
}

void TStringIntList::Keys(TStringList &keys) const
{
    for (const Entry &e : FItems)
        keys.Add(e.key);
}

void TStringIntList::Values(TIntegerList &values) const
{
    for (const Entry &e : FItems)
        values.Add(e.value);
}

QString TStringIntList::GetTextKeys() const
{
    QStringList l;
    for (const Entry &e : FItems)
        l.append(e.key);
    return l.join(kCrLf);
}

QString TStringIntList::GetTextStr() const
{
    QString r;
    for (const Entry &e : FItems)
        r += e.key + u'=' + IntToStr(e.value) + kCrLf;
    return r;
}

QString TStringIntList::GetCommaTextWithInt() const
{
    TStringList l;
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
    if (sepVK.isEmpty() || sepLine.isEmpty())
        return;
    qsizetype pos = 0;
    while (pos < s.size()) {
        qsizetype end = s.indexOf(sepLine, pos);
        if (end < 0)
            end = s.size();
        const QString line = s.mid(pos, end - pos);
        pos = end + sepLine.size();
        const qsizetype p = line.indexOf(sepVK);
        const QString first = p < 0 ? line : line.left(p);
        const QString second = p < 0 ? QString() : line.mid(p + sepVK.size());
        const QString &key = valueBeforeKey ? second : first;
        const QString &value = valueBeforeKey ? first : second;
        Add(key, StrToIntDef(value, 0));
    }
}

void TStringIntList::Sort()
{
    if (FSorted)
        return;
    std::sort(FItems.begin(), FItems.end(),
              [](const Entry &a, const Entry &b) { return AnsiCompareStr(a.key, b.key) < 0; });
    FSorted = true;
    FSortedValues = false;
}

void TStringIntList::SortValues()
{
    if (FSortedValues)
        return;
    std::sort(FItems.begin(), FItems.end(), [](const Entry &a, const Entry &b) { return a.value < b.value; });
    FSortedValues = true;
    FSorted = false;
}

void TStringIntList::Assign(const TStringIntList &source)
{
    if (&source == this)
        return;
    FItems = source.FItems;
    FSorted = source.FSorted;
    FSortedValues = source.FSortedValues;
}

void TStringIntList::Assign(const TStringList &source)
{
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        FItems.push_back(Entry{source[i], 0});
    FSorted = FSortedValues = false;
}

void TStringIntList::SaveToIni(TCustomIniFile &ini, const QString &section, const QString &keyPrefix) const
{
    // Erased first, so that entries deleted since the last save do not come back.
    ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i)
        ini.WriteString(section, keyPrefix + IntToStr(i), FItems[size_t(i)].key + u';' + IntToStr(FItems[size_t(i)].value));
}

void TStringIntList::LoadFromIni(TCustomIniFile &ini, const QString &section, const QString &keyPrefix)
{
    Clear();
    for (int i = 0;; ++i) {
        const QString s = ini.ReadString(section, keyPrefix + IntToStr(i), QString());
        if (s.isEmpty())
            break;
        const qsizetype p = s.lastIndexOf(u';');
        int v;
        if (p < 0 || !TryStrToInt(s.mid(p + 1), v))
            continue;
        Add(s.left(p), v);
    }
}

void TStringIntList::SaveToIniKV(TCustomIniFile &ini, const QString &section) const
{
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

void TStringBoolList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
}

const QString &TStringBoolList::Strings(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)].key;
}

int TStringBoolList::IndexOf(const QString &key) const
{
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(FItems[size_t(i)].key, key))
            return i;
    return -1;
}

void TStringBoolList::Delete(int index)
{
    checkIndex(index);
    FItems.erase(FItems.begin() + index);
}

void TStringBoolList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
    FSorted = FSortedValues = false;
}

void TStringBoolList::Clear()
{
    FItems.clear();
}

int TStringBoolList::Add(const QString &key, bool value)
{
    FItems.push_back(Entry{key, value});
    FSorted = FSortedValues = false;
    return Count() - 1;
}

bool TStringBoolList::GetValue(int index, bool &value) const
{
    if (index < 0 || index >= Count())
        return false;
    value = FItems[size_t(index)].value;
    return true;
}

bool TStringBoolList::GetValue(const QString &key, bool &value) const
{
    return GetValue(IndexOf(key), value);
}

bool TStringBoolList::GetValue(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)].value;
}

bool TStringBoolList::GetValueDef(const QString &key, bool def) const
{
    bool v;
    return GetValue(key, v) ? v : def;
}

bool TStringBoolList::SetValue(const QString &key, bool value)
{
    const int i = IndexOf(key);
    if (i < 0) {
        Add(key, value);
        return true;
    }
    SetValue(i, value);
    return false;
}

bool TStringBoolList::SetValue(int index, bool value)
{
    if (index < 0 || index >= Count())
        return false;
    FItems[size_t(index)].value = value;
    FSorted = FSortedValues = false;
    return true;
}

int TStringBoolList::IndexOfValue(bool value) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].value == value)
            return i;
    return -1;
}

void TStringBoolList::Keys(TStringList &keys) const
{
    for (const Entry &e : FItems)
        keys.Add(e.key);
}

void TStringBoolList::Values(TBooleanList &values) const
{
    for (const Entry &e : FItems)
        values.Add(e.value);
}

QString TStringBoolList::GetTextStr() const
{
    QString r;
    for (const Entry &e : FItems)
        r += e.key + u'=' + boolText(e.value) + kCrLf;
    return r;
}

void TStringBoolList::Sort()
{
    if (FSorted)
        return;
    std::sort(FItems.begin(), FItems.end(),
              [](const Entry &a, const Entry &b) { return AnsiCompareStr(a.key, b.key) < 0; });
    FSorted = true;
    FSortedValues = false;
}

void TStringBoolList::SortValues()
{
    if (FSortedValues)
        return;
    std::stable_sort(FItems.begin(), FItems.end(), [](const Entry &a, const Entry &b) { return a.value < b.value; });
    FSortedValues = true;
    FSorted = false;
}

void TStringBoolList::Assign(const TStringBoolList &source)
{
    if (&source == this)
        return;
    FItems = source.FItems;
    FSorted = source.FSorted;
    FSortedValues = source.FSortedValues;
}

void TStringBoolList::Assign(const TStringList &source)
{
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        FItems.push_back(Entry{source[i], false});
    FSorted = FSortedValues = false;
}

void TStringBoolList::Assign(const QListWidget &checkList)
{
    Clear();
    for (int i = 0; i < checkList.count(); ++i) {
        const QListWidgetItem *it = checkList.item(i);
        FItems.push_back(Entry{it->text(), it->checkState() == Qt::Checked});
    }
    FSorted = FSortedValues = false;
}

void TStringBoolList::SaveToIni(TCustomIniFile &ini, const QString &section) const
{
    ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i)
        ini.WriteString(section, IntToStr(i),
                        (FItems[size_t(i)].value ? QStringLiteral("1;") : QStringLiteral("0;")) + FItems[size_t(i)].key);
}

void TStringBoolList::LoadFromIni(TCustomIniFile &ini, const QString &section)
{
    Clear();
    for (int i = 0;; ++i) {
        const QString s = ini.ReadString(section, IntToStr(i), QString());
        if (s.isEmpty())
            break;
        const qsizetype p = s.indexOf(u';');
        if (p < 0)
            continue;
        Add(s.mid(p + 1), s.left(p) != u"0");
    }
}

// ---------------------------------------------------------------- TStringStrList

bool TStringStrList::GetValue(int index, QString &value) const
{
    if (index < 0 || index >= Count())
        return false;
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
    FItems.push_back(item);
    return Count() - 1;
}

QTreeWidgetItem *TListItemRefList::Get(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
    return FItems[size_t(index)];
}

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
