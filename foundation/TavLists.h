// Boxed values and the lists of integers, Booleans and keyed values.
#pragma once

#include "TavPersistent.h"

#include <QString>
#include <vector>

class QListWidget;
class QTreeWidgetItem;

// ---------------------------------------------------------------- boxed values

class TString : public TPersistent {
public:
    TString() = default;
    explicit TString(const QString &value) : FValue(value) {}
    TString(const TString &other) : TPersistent(), FValue(other.FValue) {}
    TString &operator=(const TString &other) = default;

    const QString &Value() const { return FValue; }
    void SetValue(const QString &v) { FValue = v; }
    // From a TString; any other source raises EConvertError.
    void Assign(const TPersistent &source) override;

private:
    QString FValue;
};

class TInteger : public TPersistent {
public:
    TInteger() = default;
    explicit TInteger(int value) : FValue(value) {}
    TInteger(const TInteger &other) : TPersistent(), FValue(other.FValue) {}
    TInteger &operator=(const TInteger &other) = default;

    int Value() const { return FValue; }
    void SetValue(int v) { FValue = v; }
    void Assign(const TPersistent &source) override;

private:
    int FValue = 0;
};

class TBoolean : public TPersistent {
public:
    TBoolean() = default;
    explicit TBoolean(bool value) : FValue(value) {}
    TBoolean(const TBoolean &other) : TPersistent(), FValue(other.FValue) {}
    TBoolean &operator=(const TBoolean &other) = default;

    bool Value() const { return FValue; }
    void SetValue(bool v) { FValue = v; }
    void Assign(const TPersistent &source) override;

private:
    bool FValue = false;
};

// ---------------------------------------------------------------- shared cores

// Their members are defined in TavLists.cpp and instantiated there for the
// four lists below only.

// What the lists of plain integers and Booleans share: values in list order,
// indexes from 0. Sorted() is true only while the list is known to be in
// ascending order: every change but Delete clears it.
template <typename T>
class TValueListCore : public TObject {
public:
    int Count() const { return int(FItems.size()); }
    int Add(T value);

    bool GetValue(int index, T &value) const;
    T GetValue(int index) const;  // raises EListError out of range
    T GetValueDef(int index, T def) const;
    bool SetValue(int index, T value);
    int IndexOf(T value) const;

    void Delete(int index);  // raises EListError out of range
    void Exchange(int index1, int index2);
    void Clear();

    void Sort();
    bool Sorted() const { return FSorted; }
    void SetSorted(bool v);

    // From a list of the same kind (values and sort flag); any other source: nothing.
    void Assign(const TObject &source);

protected:
    void checkIndex(int index) const;
    std::vector<T> FItems;
    bool FSorted = false;
};

// What the keyed lists share: keys (found without regard to case) each with
// its own value; duplicate keys are allowed. The values belong to the list and
// are copied, never shared. TValues is the plain list Values() appends to.
template <typename T, typename TValues>
class TKeyedValueList : public TObject {
public:
    int Count() const { return int(FItems.size()); }
    const QString &Strings(int index) const;  // the key; raises EListError out of range
    int IndexOf(const QString &key) const;
    void Delete(int index);
    void Exchange(int index1, int index2);
    void Clear();

    int Add(const QString &key, T value);
    bool GetValue(int index, T &value) const;
    bool GetValue(const QString &key, T &value) const;
    T GetValue(int index) const;  // raises EListError out of range
    T GetValueDef(const QString &key, T def) const;
    bool SetValue(const QString &key, T value);  // true when it was added
    bool SetValue(int index, T value);           // false out of range
    int IndexOfValue(T value) const;

    void Keys(TStringList &keys) const;  // appends
    void Values(TValues &values) const;  // appends
    QString GetTextStr() const;          // "key=value" CR LF per entry

    void Sort();        // by key, case-sensitive
    void SortValues();  // ascending, equal values keep their order
    bool Sorted() const { return FSorted; }
    bool SortedValues() const { return FSortedValues; }

    void Assign(const TKeyedValueList &source);
    // A plain string list: its texts become keys with the default value.
    void Assign(const TStringList &source);

protected:
    struct Entry {
        QString key;
        T value{};
    };
    void checkIndex(int index) const;
    std::vector<Entry> FItems;
    bool FSorted = false;
    bool FSortedValues = false;
};

// ---------------------------------------------------------------- TIntegerList

class TIntegerList : public TValueListCore<int> {
public:
    TIntegerList() = default;
    TIntegerList(int min, int max);  // Min, Min+1, ..., Max

    void Insert(int index, int value);  // raises EListError outside 0..Count
    int AddUniqueValue(int value);      // -1 when present

    // Out of range: pads with zeros up to index-1 and appends (a negative
    // index just appends); answers whether the index was in range.
    bool SetValueAdd(int index, int value);
    int IncValue(int index);

    using TValueListCore::IndexOf;
    int IndexOf(int value, int occurrence) const;  // occurrence from 1
    int CountValue(int value, int &lastIndex) const;

    bool DeleteValue(int value);
    bool GetValueRandomUnique(int &value);  // removes a value at a random place
    void Move(int curIndex, int newIndex);

    bool MinValue(int &minimum) const;
    bool MaxValue(int &maximum) const;
    int MaxValueDef(int def) const;
    bool NextValue(int cmpValue, int &next) const;
    // The smallest integer above `start` that the list lacks; needs Sorted().
    bool NextFreeValue(int start, int &next) const;
    // Raises EConvertError (dest untouched) when more than 100000 numbers are missing.
    bool FindMissingNumbers(int first, int last, bool minAsFirst, bool maxAsLast, TIntegerList &dest) const;
    bool GetFirstMissingNumber(int first, int last, bool minAsFirst, bool maxAsLast, int &number) const;
    // One line per run of consecutive values: "5" or "1-3 (3)".
    void GetConnectedNumbers(TStringList &strings) const;

    // "1-3,7": ranges and numbers; other pieces give `def` unless ignored.
    // Ranges that would make the list longer than 100000 raise EConvertError.
    void FromString(const QString &s, int def, bool ignoreIllegal);
    void FromStringList(const TStringList &strings, int def, bool ignoreIllegal);
    QString ToString() const;

    bool Equals(const TObject *obj) const;

    const std::vector<int> &Values() const { return FItems; }
};

// ---------------------------------------------------------------- TBooleanList

class TBooleanList : public TValueListCore<bool> {
public:
    TBooleanList() = default;
    TBooleanList(int valuesCount, bool defValue);

    void AddValues(int valuesCount, bool value);
    // Out of range: pads with `def` up to index-1 and appends `value`.
    void SetValueAlways(int index, bool value, bool def);
    // Appends `value`, padding with false up to index-1 when index lies beyond the end.
    void InsertValue(int index, bool value);
    void SetAllValues(bool value);
    void SetSize(int valueCount, bool defaultValue);
    QString GetTextStr() const;  // "Ja"/"Nein", each line ended by CR LF

    // Keys "0", "1", ... with "1"/"0"; the section is erased first.
    void SaveToIni(TCustomIniFile &ini, const QString &section) const;
    void LoadFromIni(TCustomIniFile &ini, const QString &section);
};

// ---------------------------------------------------------------- TStringIntList

class TStringIntList : public TKeyedValueList<int, TIntegerList> {
public:
    TStringIntList() = default;

    void Insert(int index, const QString &key, int value);
    int AddUnique(const QString &key, int value);              // -1 when the key is present
    int AddUniqueReplace(const QString &key, int value);       // sets the present entry
    int AddUniqueValue(const QString &key, int value);         // -1 when the value is present
    int AddUniqueValueReplace(const QString &key, int value);  // renames the entry of that value

    using TKeyedValueList::GetValueDef;
    int GetValueDef(int index, int def) const;
    int IncValue(const QString &key, int startValue);

    using TKeyedValueList::IndexOfValue;
    int IndexOfValue(int value, int occurrence) const;
    int CountValue(int value, int &lastIndex) const;
    bool KeyOfValue(int value, QString &key) const;
    QString KeyOfValueDef(int value, const QString &def) const;
    int MaxValue() const;  // INT_MIN when empty

    QString GetTextKeys() const;              // keys joined by CR LF
    QString GetCommaTextWithInt() const;      // "value|key" items as comma text
    void SetCommaTextWithInt(const QString &s);  // appends; raises EConvertError for a bad value
    void LoadFromText(const QString &s, const QString &sepVK, const QString &sepLine, bool valueBeforeKey);

    // Keys KeyPrefix+0, +1, ... holding "key;value"; the section is erased first.
    void SaveToIni(TCustomIniFile &ini, const QString &section, const QString &keyPrefix) const;
    void LoadFromIni(TCustomIniFile &ini, const QString &section, const QString &keyPrefix);
    // Each entry as its own key with the value.
    void SaveToIniKV(TCustomIniFile &ini, const QString &section) const;
    void LoadFromIniKV(TCustomIniFile &ini, const QString &section, int def);
};

// ---------------------------------------------------------------- TStringBoolList

// Values print as "Ja"/"Nein"; SortValues puts false before true.
class TStringBoolList : public TKeyedValueList<bool, TBooleanList> {
public:
    TStringBoolList() = default;

    using TKeyedValueList::Assign;
    // Item texts with their check state; defined in foundation/ui (TavListsUi.cpp).
    void Assign(const QListWidget &checkList);

    // Keys "0", "1", ... holding "1;key" or "0;key"; the section is erased first.
    void SaveToIni(TCustomIniFile &ini, const QString &section) const;
    void LoadFromIni(TCustomIniFile &ini, const QString &section);
};

// ---------------------------------------------------------------- TStringStrList

// A string list whose objects are TString boxes (owned by the list).
class TStringStrList : public TStringList {
public:
    TStringStrList() : TStringList(true) {}
    // A copy would refer to boxes it does not own.
    TStringStrList(const TStringStrList &) = delete;
    TStringStrList &operator=(const TStringStrList &) = delete;
    // False out of range or when the object is no TString.
    bool GetValue(int index, QString &value) const;
    bool GetValue(const QString &key, QString &value) const;
    QString GetValueDef(const QString &key, const QString &def) const;
};

// ---------------------------------------------------------------- TListItemRefList

// List-view items referred to, never owned.
class TListItemRefList : public TObject {
public:
    int Count() const { return int(FItems.size()); }
    int Add(QTreeWidgetItem *item);
    QTreeWidgetItem *Get(int index) const;  // raises EListError out of range
    QTreeWidgetItem *GetItem(int index) const { return Get(index); }
    bool GetItem(int index, QTreeWidgetItem *&item) const;
    void Put(int index, QTreeWidgetItem *item);  // raises EListError out of range
    bool SetItem(int index, QTreeWidgetItem *item);
    void Delete(int index);
    void Clear() { FItems.clear(); }

private:
    std::vector<QTreeWidgetItem *> FItems;
};
