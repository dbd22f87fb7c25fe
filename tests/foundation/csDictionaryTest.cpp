/*
 * Exercises TStringDictionary, which maps string keys to untyped pointers, along with the
 * NextPrime, IsPrime and HashFromStr helpers. Keys ignore case unless the constructor gets true.
 * In that mode a walk with First and then Next returns them upper-cased. The bucket count grows
 * through primes that match the NextPrime cases, and clear keeps it.
 */
#include "foundation/csDictionary.h"

#include <gtest/gtest.h>

#include <QSet>
#include <vector>

namespace {

int a, b, c;

// Collects every key by calling First once, then Next until it returns false. Using a set means
// walk order does not matter.
QSet<QString> walkKeys(TStringDictionary &d)
{
    QSet<QString> keys;
    QString key;
    void *data = nullptr;
    d.First();
    while (d.Next(key, data))
        keys.insert(key);
    return keys;
}

} // namespace

TEST(StringDictionary, KeysIgnoreCaseAndWalkYieldsUpperCase)
{
    TStringDictionary d;
    d.Add("C:\\Daten\\Bilder\\", &a);
    // The second Add differs only in case, so it is a duplicate and is ignored.
    d.Add("c:\\daten\\bilder\\", &b);   // same key: first data stays
    EXPECT_EQ(d.TotalCount(), 1u);
    void *data = nullptr;
    ASSERT_TRUE(d.Find("c:\\DATEN\\bilder\\", data));
    EXPECT_EQ(data, &a);
    EXPECT_EQ(walkKeys(d), QSet<QString>{"C:\\DATEN\\BILDER\\"});

    d.Add("", &c);   // the empty key is a key like any other
    EXPECT_TRUE(d.Contains(""));
    EXPECT_EQ(d.TotalCount(), 2u);
}

TEST(StringDictionary, CaseSensitiveModeKeepsKeysApart)
{
    TStringDictionary d(true);
    d.Add("/Data/", &a);
    d.Add("/data/", &b);
    EXPECT_EQ(d.TotalCount(), 2u);
    void *data = nullptr;
    ASSERT_TRUE(d.Find("/data/", data));
    EXPECT_EQ(data, &b);
    EXPECT_FALSE(d.Contains("/DATA/"));
    EXPECT_EQ(walkKeys(d), (QSet<QString>{"/Data/", "/data/"}));
}

TEST(StringDictionary, AbsentKeys)
{
    TStringDictionary d;
    d.Add("x", &a);
    // data starts non-null to show that a miss writes nullptr into it rather than leaving it as it
    // was.
    void *data = &b;
    EXPECT_FALSE(d.Find("y", data));
    EXPECT_EQ(data, nullptr);
    d.Delete("y");
    EXPECT_EQ(d.TotalCount(), 1u);
    // Delete also ignores case, so "X" removes "x". Deleting the absent "y" changed nothing.
    d.Delete("X");
    EXPECT_EQ(d.TotalCount(), 0u);
    EXPECT_FALSE(d.Contains("x"));
}

TEST(StringDictionary, GrowthKeepsEveryKeyFindable)
{
    TStringDictionary d;
    std::vector<int> values(4000);
    for (int i = 0; i < 748; ++i)
        d.Add(QString("/folder/%1/").arg(i), &values[i]);
    // Worked: 748 keys still fit in 997 buckets. The 749th key grows the table to 1993, and 4000
    // keys end at 7993. Lookups below then use upper-case keys.
    EXPECT_EQ(d.BucketCount(), 997u);
    d.Add("/folder/748/", &values[748]);
    EXPECT_EQ(d.BucketCount(), 1993u);
    for (int i = 749; i < 4000; ++i)
        d.Add(QString("/folder/%1/").arg(i), &values[i]);
    EXPECT_EQ(d.BucketCount(), 7993u);
    EXPECT_EQ(d.TotalCount(), 4000u);
    for (int i = 0; i < 4000; ++i) {
        void *data = nullptr;
        ASSERT_TRUE(d.Find(QString("/FOLDER/%1/").arg(i), data)) << i;
        EXPECT_EQ(data, &values[i]);
    }
    EXPECT_EQ(walkKeys(d).size(), 4000);
}

TEST(StringDictionary, DeleteDataRemovesEveryKeySharingIt)
{
    TStringDictionary d;
    for (int i = 0; i < 2000; ++i)
        d.Add(QString("k%1").arg(i), i % 3 == 0 ? static_cast<void *>(&a) : &b);
    d.DeleteData(&a);
    // i % 3 == 0 holds for 667 of the 2000 keys, so 1333 remain.
    EXPECT_EQ(d.TotalCount(), 1333u);
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(d.Contains(QString("k%1").arg(i)), i % 3 != 0) << i;
    d.clear();
    EXPECT_EQ(d.TotalCount(), 0u);
    EXPECT_TRUE(walkKeys(d).isEmpty());
    EXPECT_EQ(d.BucketCount(), 3989u);   // clearing never shrinks
}

TEST(StringDictionary, PrimesAndHash)
{
    struct { int start, next; } cases[] = {
        {1992, 1993}, {3984, 3989}, {7976, 7993}, {15984, 15991}, {1, 2}, {2, 3}, {4, 5}, {5, 7},
    };
    for (auto &t : cases)
        EXPECT_EQ(NextPrime(t.start), t.next) << t.start;
    for (int p : {2, 3, 5, 7, 997, 1993})
        EXPECT_TRUE(IsPrime(p)) << p;
    for (int n : {0, 1, 4, 25, 49, 1991})
        EXPECT_FALSE(IsPrime(n)) << n;
    // The expected values are 65 for "A" and 65 * 16 + 66 = 1106 for "AB". 200 characters of
    // 0xFFFF still stay below 2^28.
    EXPECT_EQ(HashFromStr(""), 0u);
    EXPECT_EQ(HashFromStr("A"), 65u);
    EXPECT_EQ(HashFromStr("AB"), 65u * 16 + 66);
    EXPECT_LT(HashFromStr(QString(200, QChar(0xFFFF))), 1u << 28);
}
