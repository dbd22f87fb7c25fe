/*
 * Keeps text keys in a vector of singly linked bucket chains, hashed with HashFromStr modulo a
 * prime bucket count. Every key passes through keyForm before it is hashed or compared, so a
 * case-insensitive dictionary stores and matches upper-cased keys. Add puts new entries at the
 * front of their chain. Once the count passes three quarters of the bucket count, Add calls
 * ReHash, which moves every entry into roughly twice as many buckets. First and Next walk the
 * buckets in index order with a cursor kept in the object, and clear resets that cursor.
 */
#include "csDictionary.h"

#include "platform/rtl/SysUtils.h"

namespace {

constexpr uint32_t InitialBuckets = 997;

// Nearest integer of a * 3 / 4 (Windows MulDiv rounds, it does not truncate).
uint32_t loadLimit(uint32_t buckets)
{
    // Adding 2 before dividing by 4 rounds to the nearest integer: 997 buckets give (2991 + 2) / 4
    // = 748, so the 749th entry triggers a rehash.
    return uint32_t((uint64_t(buckets) * 3 + 2) / 4);
}

} // namespace

uint32_t HashFromStr(const QString &Value)
{
    uint32_t h = 0;
    for (QChar c : Value) {
        // Each character shifts in four bits; once the top nibble fills, it is folded into bits 4
        // to 7 and cleared, which keeps the hash below 2^28.
        h = (h << 4) + c.unicode();
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

bool IsPrime(int a)
{
    // Small numbers would fall through the 6k +- 1 trial division wrongly.
    if (a < 2)
        return false;
    if (a < 4)
        return true;
    if (a % 2 == 0 || a % 3 == 0)
        return false;
    // Every prime above 3 is 6k - 1 or 6k + 1, so d and d + 2 test 5 and 7, then 11 and 13, and so
    // on; d is 64-bit so d * d cannot overflow.
    for (int64_t d = 5; d * d <= a; d += 6) {
        if (a % d == 0 || a % (d + 2) == 0)
            return false;
    }
    return true;
}

int NextPrime(int aStart)
{
    if (aStart < 2)
        return 2;
    // Starts at the next odd number above aStart, since no even number above 2 is prime: 10 starts
    // at 11, and 11 starts at 13.
    int candidate = (aStart % 2 == 0) ? aStart + 1 : aStart + 2;
    while (!IsPrime(candidate))
        candidate += 2;
    return candidate;
}

TStringDictionary::TStringDictionary(bool caseSensitive)
    : fHashList(InitialBuckets, nullptr),
      fMax(loadLimit(InitialBuckets)),
      fHashMod(InitialBuckets),
      fCaseSensitive(caseSensitive)
{
}

TStringDictionary::~TStringDictionary()
{
    clear();
}

QString TStringDictionary::keyForm(const QString &aKey) const
{
    return fCaseSensitive ? aKey : AnsiUpperCase(aKey);
}

THashEntry *TStringDictionary::FindHash(const QString &key, uint32_t &bucket) const
{
    // The bucket is written even when the key is missing, so Add can link the new entry without
    // hashing again.
    bucket = HashFromStr(key) % fHashMod;
    for (THashEntry *e = fHashList[bucket]; e; e = e->heNext) {
        if (e->heKey == key)
            return e;
    }
    return nullptr;
}

void TStringDictionary::Add(const QString &aKey, void *aData)
{
    const QString key = keyForm(aKey);
    uint32_t bucket = 0;
    // A key already present keeps its entry and data, and the count does not change.
    if (FindHash(key, bucket))
        return;
    auto *e = new THashEntry;
    e->heKey = key;
    e->heData = aData;
    // The new entry goes to the head of its chain.
    e->heNext = fHashList[bucket];
    fHashList[bucket] = e;
    ++fTotal;
    if (fTotal > fMax)
        ReHash();
}

bool TStringDictionary::Find(const QString &aKey, void *&aData) const
{
    uint32_t bucket = 0;
    if (THashEntry *e = FindHash(keyForm(aKey), bucket)) {
        aData = e->heData;
        return true;
    }
    aData = nullptr;
    return false;
}

bool TStringDictionary::Contains(const QString &aKey) const
{
    void *data = nullptr;
    return Find(aKey, data);
}

void TStringDictionary::Delete(const QString &aKey)
{
    const QString key = keyForm(aKey);
    const uint32_t bucket = HashFromStr(key) % fHashMod;
    THashEntry *prev = nullptr;
    for (THashEntry *e = fHashList[bucket]; e; prev = e, e = e->heNext) {
        if (e->heKey == key) {
            (prev ? prev->heNext : fHashList[bucket]) = e->heNext;
            delete e;
            --fTotal;
            return;
        }
    }
}

void TStringDictionary::DeleteData(void *aData)
{
    for (THashEntry *&head : fHashList) {
        // link points at the pointer that leads to e, so removing e just redirects it and the loop
        // continues from the same link; all matches go in one pass.
        THashEntry **link = &head;
        while (THashEntry *e = *link) {
            if (e->heData == aData) {
                *link = e->heNext;
                delete e;
                --fTotal;
            } else {
                link = &e->heNext;
            }
        }
    }
}

void TStringDictionary::clear()
{
    for (THashEntry *&head : fHashList) {
        while (THashEntry *e = head) {
            head = e->heNext;
            delete e;
        }
    }
    fTotal = 0;
    fWalker = nullptr;
    fWalkerIndex = -1;
}

void TStringDictionary::ReHash()
{
    // For 997 buckets this is the first prime above 1992, which is 1993, with a new load limit of
    // 1495.
    const uint32_t m = uint32_t(NextPrime(int(2 * (fHashMod - 1))));
    THashArray newList(m, nullptr);
    for (THashEntry *&head : fHashList) {
        while (THashEntry *e = head) {
            head = e->heNext;
            // Each entry is rehashed from its stored key; the order of entries inside a chain is
            // not kept.
            const uint32_t b = HashFromStr(e->heKey) % m;
            e->heNext = newList[b];
            newList[b] = e;
        }
    }
    fHashList.swap(newList);
    fHashMod = m;
    fMax = loadLimit(m);
}

void TStringDictionary::First()
{
    fWalkerIndex = -1;
    fWalker = nullptr;
}

bool TStringDictionary::Next(QString &aKey, void *&aData)
{
    if (!fWalker) {
        do {
            // At the end the index is parked at fHashMod, so further calls keep returning false
            // until First resets it.
            if (fWalkerIndex + 1 >= int32_t(fHashMod)) {
                fWalkerIndex = int32_t(fHashMod);
                return false;
            }
            ++fWalkerIndex;
        } while (!fHashList[fWalkerIndex]);
        fWalker = fHashList[fWalkerIndex];
    }
    aKey = fWalker->heKey;
    aData = fWalker->heData;
    // The cursor advances before returning, so the next call starts at the following entry in the
    // chain.
    fWalker = fWalker->heNext;
    return true;
}
