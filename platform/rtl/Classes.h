// TObject and TStringList with the runtime's semantics.
#pragma once

#include "SysUtils.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Base of every object a list can carry as payload.
class TObject {
public:
    virtual ~TObject() = default;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Text alignment of a column or control.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A colour as the runtime stores it: 0x00BBGGRR, or a system colour with the
// high byte 0xFF (the index of the system colour in the low byte).
using TColor = int32_t;

class TStringList;
using TStrings = TStringList;
using TStringListSortCompare = std::function<int(TStringList &list, int index1, int index2)>;

// A list of texts, each with an optional object. Case-insensitive by default.
// With OwnsObjects the list deletes the objects it drops; otherwise it only
// refers to them. Copying copies texts and object pointers, never ownership.
class TStringList {
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}
    TStringList(const TStringList &other);
    TStringList &operator=(const TStringList &other);
    virtual ~TStringList();

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    const QString &Strings(int index) const;
    const QString &operator[](int index) const { return Strings(index); }
    void SetStrings(int index, const QString &s);
    TObject *Objects(int index) const;
    void SetObjects(int index, TObject *obj);   // an owned object replaced is deleted

    virtual int Add(const QString &s);
    virtual int AddObject(const QString &s, TObject *obj);
    void Insert(int index, const QString &s);
    void InsertObject(int index, const QString &s, TObject *obj);
    void AddStrings(const TStringList &other);
    void AddStrings(const QStringList &other);
    virtual void Delete(int index);
    virtual void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Copies texts and object pointers (and the name-value separator); the
    // receiving list never takes ownership of another list's objects.
    void Assign(const TStringList &other);

    virtual int IndexOf(const QString &s) const;
    int IndexOfName(const QString &name) const;
    int IndexOfObject(const TObject *obj) const;
    // Binary search in a sorted list: index of the match or of the insertion point.
    bool Find(const QString &s, int &index) const;

    // Name=Value entries; the first matching name wins.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString &name) const;
    void SetValues(const QString &name, const QString &value);  // empty value deletes the entry
    void SetValueFromIndex(int index, const QString &value);
    QChar NameValueSeparator() const { return m_nameValueSep; }
    void SetNameValueSeparator(QChar c) { m_nameValueSep = c; }

    // Every line ends with CR LF; reading splits at CR, LF and CR LF.
    QString Text() const;
    void SetText(const QString &text);
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);
    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar c) { m_delimiter = c; }
    QChar QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(QChar c) { m_quoteChar = c; }
    bool StrictDelimiter() const { return m_strictDelimiter; }
    void SetStrictDelimiter(bool v) { m_strictDelimiter = v; }

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool v);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool v);
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool v) { m_ownsObjects = v; }
    virtual void Sort();
    void CustomSort(const TStringListSortCompare &compare);

    void BeginUpdate() {}
    void EndUpdate() {}

    QStringList ToQStringList() const;
    static TStringList FromQStringList(const QStringList &l);

    // Files as text: UTF-8 (a byte-order mark is skipped); ANSI when the bytes
    // are not valid UTF-8. Written as UTF-8 without mark through a temporary file.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

protected:
    virtual int CompareStrings(const QString &a, const QString &b) const;
    virtual void Changed() {}

private:
    struct Item {
        QString s;
        TObject *obj = nullptr;
    };
    void freeObject(TObject *obj);
    void insertItem(int index, const QString &s, TObject *obj);
    void checkIndex(int index) const;
    void quickSort(const TStringListSortCompare &cmp);

    std::vector<Item> m_items;
    bool m_ownsObjects = false;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    TDuplicates m_duplicates = dupIgnore;
    QChar m_nameValueSep = u'=';
    QChar m_delimiter = u',';
    QChar m_quoteChar = u'"';
    bool m_strictDelimiter = false;
};

// The same list with hashed IndexOf / IndexOfName for large lists.
class THashedStringList : public TStringList {
public:
    using TStringList::TStringList;
    int IndexOf(const QString &s) const override;
    int IndexOfName(const QString &name) const;

protected:
    void Changed() override;

private:
    QString key(const QString &s) const;
    mutable QHash<QString, int> m_valueHash;
    mutable QHash<QString, int> m_nameHash;
    mutable bool m_valid = false;
    void rebuild() const;
};
