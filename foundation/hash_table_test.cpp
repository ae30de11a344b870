#include "foundation/hash_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/rect.h"
#include "foundation/wide_string.h"

namespace {

using cStringTable = cHashTable<cWString, cWString>;

cWString WideOf(const std::u16string& s) {
    return cWString(s.c_str(), int32_t(s.size()));
}

// Key and value of every entry in enumeration order.
template <class K, class V> std::vector<std::pair<K, V>> Entries(const cHashTable<K, V>& table) {
    std::vector<std::pair<K, V>> out;
    table.ForEach([&](const cHashEntry<K, V>& e) { out.emplace_back(e.Key(), e.Value()); });
    return out;
}

std::vector<std::pair<std::u16string, std::u16string>> StringEntries(const cStringTable& table) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    table.ForEach([&](const cHashEntry<cWString, cWString>& e) {
        out.emplace_back(std::u16string(e.Key().View()), std::u16string(e.Value().View()));
    });
    return out;
}

// An entry that reports its destruction, to see which entries the table deletes.
struct cCountedEntry : cHashEntry<int, int> {
    cCountedEntry(int key, int value, int* deaths) : cHashEntry<int, int>(key, value), mDeaths(deaths) {}
    ~cCountedEntry() override { ++*mDeaths; }
    int* mDeaths;
};

TEST(HashTableTest, KeyHashes) {
    struct IntCase {
        int32_t key;
        int32_t size;
        int32_t expected;
    };
    const std::vector<IntCase> intCases = {
        {-7, 5, 2}, {7, 5, 2}, {0, 5, 0}, {-5, 5, 0}, {INT32_MIN, 101, 34}, {INT32_MAX, 101, 33},
    };
    for (const IntCase& c : intCases) {
        EXPECT_EQ(ModuloAbs(c.key, c.size), c.expected) << c.key << " mod " << c.size;
    }

    struct DoubleCase {
        double x;
        int32_t expected;
    };
    const std::vector<DoubleCase> doubleCases = {
        {2.5, 78},    // 2 xor 2500 = 2502, 2502 mod 101 = 78
        {-2.5, 74},   // -2 xor -2500 = 2498
        {0.0, 0},     // both zero
        {0.0015, 1},  // 0 xor 1 (1.5 truncated)
        {-0.0015, 1}, // 0 xor -1, taken absolute
        {1e7, 44},    // x * 1000 is beyond the int range: 10000000 xor INT32_MIN
        {1e300, 0},   // both conversions out of range
        {-1e300, 0},  {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const DoubleCase& c : doubleCases) {
        EXPECT_EQ(HashDouble(c.x, 101), c.expected) << c.x;
    }
}

TEST(HashTableTest, ConstructionKeepsBucketCountAndThreshold) {
    cStringTable table(101, 0.75);
    EXPECT_EQ(table.BucketCount(), 101);
    EXPECT_EQ(table.Threshold(), 75);
    EXPECT_EQ(table.LoadFactor(), 0.75);
    EXPECT_EQ(table.Count(), 0);
    for (int32_t i = 0; i < table.BucketCount(); ++i) {
        EXPECT_EQ(table.Bucket(i).Capacity(), 0);
    }
    EXPECT_EQ(table.Find(WideOf(u"absent")), nullptr);
    table.Remove(WideOf(u"absent"));
    EXPECT_EQ(table.Count(), 0);
}

TEST(HashTableTest, ReplacingAnEqualKeyKeepsItsSlot) {
    // With 2 buckets "b" shares its chain with "d", so the kept slot shows.
    for (int32_t buckets : {101, 2}) {
        SCOPED_TRACE(buckets);
        cStringTable table(buckets, 0.75);
        table.Insert(new cHashEntry<cWString, cWString>(WideOf(u"a"), WideOf(u"0")));
        table.Insert(new cHashEntry<cWString, cWString>(WideOf(u"b"), WideOf(u"1")));
        table.Insert(new cHashEntry<cWString, cWString>(WideOf(u"c"), WideOf(u"3")));
        table.Insert(new cHashEntry<cWString, cWString>(WideOf(u"d"), WideOf(u"4")));
        const auto before = StringEntries(table);
        table.Insert(new cHashEntry<cWString, cWString>(WideOf(u"b"), WideOf(u"2")));

        EXPECT_EQ(table.Count(), 4);
        auto expected = before;
        for (auto& [k, v] : expected) {
            if (k == u"b") {
                v = u"2";
            }
        }
        EXPECT_EQ(StringEntries(table), expected);
        ASSERT_NE(table.Find(WideOf(u"b")), nullptr);
        EXPECT_EQ(table.Find(WideOf(u"b"))->Value(), u"2");
    }
}

TEST(HashTableTest, ThousandKeysInHundredAndOneBuckets) {
    cStringTable table(101, 0.75);
    for (int i = 0; i < 1000; ++i) {
        const std::u16string key = u"key" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26 % 10) +
                                   char16_t(u'a' + i / 260);
        table.Insert(new cHashEntry<cWString, cWString>(WideOf(key), WideOf(u"v" + key)));
    }
    EXPECT_EQ(table.Count(), 1000);
    EXPECT_EQ(table.BucketCount(), 101);

    int32_t total = 0;
    for (int32_t b = 0; b < table.BucketCount(); ++b) {
        const cPointerArray& bucket = table.Bucket(b);
        total += bucket.Count();
        for (int32_t j = 0; j < bucket.Count(); ++j) {
            const auto* entry = static_cast<const cHashEntry<cWString, cWString>*>(bucket[j]);
            EXPECT_EQ(entry->Key().Hash(101), uint32_t(b));
            const cHashEntry<cWString, cWString>* found = table.Find(entry->Key());
            ASSERT_EQ(found, entry);
            EXPECT_EQ(std::u16string(u"v") + std::u16string(entry->Key().View()), found->Value().View());
        }
    }
    EXPECT_EQ(total, 1000);

    // Enumeration is bucket order, then insertion order; the copy reproduces it exactly.
    const auto order = StringEntries(table);
    const cStringTable copy(table);
    EXPECT_EQ(StringEntries(copy), order);
    EXPECT_EQ(copy.Count(), 1000);
    EXPECT_EQ(copy.Threshold(), table.Threshold());
    ASSERT_NE(copy.Find(WideOf(u"keyA0a")), table.Find(WideOf(u"keyA0a")));

    // The copy's entries are its own.
    table.Remove(WideOf(u"keyA0a"));
    EXPECT_EQ(table.Count(), 999);
    EXPECT_EQ(table.Find(WideOf(u"keyA0a")), nullptr);
    EXPECT_NE(copy.Find(WideOf(u"keyA0a")), nullptr);
}

TEST(HashTableTest, IntKeysWithinOneBucketKeepInsertionOrder) {
    cHashTable<int, int> table(5, 0.75);
    for (int key : {3, -7, 8, 13, -2, 4}) {
        table.Insert(new cHashEntry<int, int>(key, key * 10));
    }
    // Buckets: 2 holds -7, -2; 3 holds 3, 8, 13; 4 holds 4.
    EXPECT_EQ(Entries(table),
              (std::vector<std::pair<int, int>>{{-7, -70}, {-2, -20}, {3, 30}, {8, 80}, {13, 130}, {4, 40}}));

    table.Remove(8);
    table.Remove(99);
    EXPECT_EQ(Entries(table), (std::vector<std::pair<int, int>>{{-7, -70}, {-2, -20}, {3, 30}, {13, 130}, {4, 40}}));
    EXPECT_EQ(table.Count(), 5);
}

TEST(HashTableTest, EntriesAreDeletedByTheTable) {
    int deaths = 0;
    {
        cHashTable<int, int> table(3, 0.75);
        table.Insert(new cCountedEntry(1, 1, &deaths));
        table.Insert(new cCountedEntry(2, 2, &deaths));
        table.Insert(new cCountedEntry(1, 10, &deaths)); // replaces and deletes the first
        EXPECT_EQ(deaths, 1);
        table.Remove(2);
        EXPECT_EQ(deaths, 2);
        table.Insert(new cCountedEntry(5, 5, &deaths));
        table.Clear();
        EXPECT_EQ(deaths, 4);
        EXPECT_EQ(table.Count(), 0);
        EXPECT_EQ(table.Find(1), nullptr);
        table.Insert(new cCountedEntry(7, 7, &deaths));
    }
    EXPECT_EQ(deaths, 5); // destruction clears
}

TEST(HashTableTest, SetByKeyOverwritesInPlace) {
    struct cValue {
        int32_t a;
        double b;
    };
    cHashTable<int, cValue> table(7, 0.75);
    table.Set(4, {1, 1.5});
    cHashEntry<int, cValue>* entry = table.Find(4);
    table.Set(4, {2, 2.5});
    EXPECT_EQ(table.Find(4), entry);
    EXPECT_EQ(entry->Value().a, 2);
    EXPECT_EQ(table.Count(), 1);
    table.Set(11, {3, 3.5});
    EXPECT_EQ(table.Count(), 2);
}

TEST(HashTableTest, DoubleKeysWithStringValues) {
    cHashTable<double, cWString> table(101, 0.75);
    table.Insert(new cHashEntry<double, cWString>(2.5, WideOf(u"two and a half")));
    table.Insert(new cHashEntry<double, cWString>(2.5004, WideOf(u"close but different")));
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Find(2.5)->Value(), u"two and a half");
    EXPECT_EQ(table.Find(2.5004)->Value(), u"close but different");
    EXPECT_EQ(table.Find(2.5001), nullptr); // same bucket, different key
    EXPECT_EQ(table.Bucket(78).Count(), 2);
}

TEST(RectTest, SetOrdersTheCorners) {
    struct Case {
        int32_t args[5];
        cRect expected;
    };
    const std::vector<Case> cases = {
        {{1, 9, 3, 0, 0}, {1, 3, 9, 0, 0}},
        {{2, 3, 9, 7, -4}, {2, 3, 9, -4, 7}},
        {{-1, -5, -5, 8, 2}, {-1, -5, -5, 2, 8}},
    };
    for (const Case& c : cases) {
        cRect r{};
        const cRect& out = r.Set(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]);
        EXPECT_EQ(&out, &r);
        EXPECT_EQ(r.value, c.expected.value);
        EXPECT_EQ(r.x1, c.expected.x1);
        EXPECT_EQ(r.x2, c.expected.x2);
        EXPECT_EQ(r.y1, c.expected.y1);
        EXPECT_EQ(r.y2, c.expected.y2);
    }
}

} // namespace
