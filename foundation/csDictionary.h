// Chained hash table from text keys to caller-owned pointers.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct THashEntry {
    QString heKey;             // stored form of the key (upper-cased unless case-sensitive)
    void *heData = nullptr;    // not owned
    THashEntry *heNext = nullptr;
};

using THashArray = std::vector<THashEntry *>;

// Keys compare without regard to case by default; a case-sensitive
// dictionary keeps keys as given (folder paths on Linux are case-sensitive).
// The dictionary owns its entries, never the data they point to.
class TStringDictionary {
public:
    explicit TStringDictionary(bool caseSensitive = false);
    ~TStringDictionary();
    TStringDictionary(const TStringDictionary &) = delete;
    TStringDictionary &operator=(const TStringDictionary &) = delete;

    // A present key keeps its old data.
    void Add(const QString &aKey, void *aData);
    bool Find(const QString &aKey, void *&aData) const;
    bool Contains(const QString &aKey) const;
    void Delete(const QString &aKey);
    // Removes every entry whose data is aData.
    void DeleteData(void *aData);
    void clear();

    // Walk over all entries; the table must not change during a walk.
    void First();
    bool Next(QString &aKey, void *&aData);

    uint32_t TotalCount() const { return fTotal; }
    uint32_t BucketCount() const { return fHashMod; }
    bool CaseSensitive() const { return fCaseSensitive; }

private:
    QString keyForm(const QString &aKey) const;
    THashEntry *FindHash(const QString &key, uint32_t &bucket) const;
    void ReHash();

    THashArray fHashList;
    uint32_t fMax = 0;
    uint32_t fHashMod = 0;
    uint32_t fTotal = 0;
    int32_t fWalkerIndex = -1;
    THashEntry *fWalker = nullptr;
    bool fCaseSensitive = false;
};

// ELF/PJW hash over UTF-16 code units; the result is below 2^28.
uint32_t HashFromStr(const QString &Value);
// Smallest prime strictly above aStart.
int NextPrime(int aStart);
bool IsPrime(int a);
