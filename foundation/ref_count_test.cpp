/*
 * Checks the shared-object base and the pointer array by bookkeeping: tests read an item's count
 * back after an operation, and each item's destructor adds to a counter that the test owns. The
 * fixture creates five items and keeps their creation references, so a count above 1 is owed to
 * the arrays of the running test. The insertion and removal tests run tables of lambdas on freshly
 * filled arrays and compare result code, order and counts. Arrays local to a test die before
 * TearDown drops the fixture's references, so five deletions there also rule out a reference never
 * given back.
 */
#include "foundation/ref_count.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/result_code.h"

namespace {

using nBase::cArrayGenericRCA;
using nBase::cArrayRCA;
using nBase::cRefCountObject;

// A shared object that counts its deletions.
class cCountedItem : public cRefCountObject {
public:
    // The counter is borrowed and must outlive the item, since the destructor writes through the
    // pointer.
    cCountedItem(int32_t id, int32_t* deletions) : mId(id), mDeletions(deletions) {}
    ~cCountedItem() override { ++*mDeletions; }
    int32_t Id() const { return mId; }

private:
    int32_t mId;
    int32_t* mDeletions;
};

// Five items 0..4 created by the fixture, which holds their creation references.
class ArrayRCATest : public testing::Test {
protected:
    void SetUp() override {
        for (int32_t i = 0; i < 5; ++i) {
            // A new item's count is 1, and that reference now belongs to the vector entry; index i
            // holds the item with id i, which the tables of cases rely on.
            items.push_back(new cCountedItem(i, &deletions));
        }
    }
    void TearDown() override {
        for (cCountedItem* item : items) {
            cRefCountObject::Release(item);
        }
        EXPECT_EQ(deletions, 5);
    }

    // The ids of the array's items, -1 for null.
    static std::vector<int32_t> Ids(const cArrayGenericRCA& a) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < a.Count(); ++i) {
            // The downcast holds because the tests store nothing but cCountedItem objects; -1
            // cannot be mistaken for an id, as the fixture's ids start at 0.
            ids.push_back(a.Get(i) != nullptr ? static_cast<cCountedItem*>(a.Get(i))->Id() : -1);
        }
        return ids;
    }
    // The counts of items 0..4 beyond the fixture's own reference.
    std::vector<int32_t> Extra() const {
        std::vector<int32_t> counts;
        for (cCountedItem* item : items) {
            counts.push_back(item->RefCount() - 1);
        }
        return counts;
    }
    // An array holding items 0..4 in order.
    void FillAll(cArrayGenericRCA& a) {
        for (cCountedItem* item : items) {
            a.Add(item);
        }
    }

    std::vector<cCountedItem*> items;
    int32_t deletions = 0;
};

// The item's count runs 1, 3 after both Adds, 2 once the creator lets go, 1 when the first array
// is deleted and 0 with the second, where the deletion must happen.
TEST_F(ArrayRCATest, ObjectSurvivesUntilItsLastOwnerReleasesIt) {
    int32_t gone = 0;
    auto* item = new cCountedItem(9, &gone);
    EXPECT_EQ(item->RefCount(), 1);
    auto* first = new cArrayGenericRCA();
    auto* second = new cArrayGenericRCA();
    first->Add(item);
    second->Add(item);
    cRefCountObject::Release(item);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(item->RefCount(), 2);
    // The arrays are shared objects too: releasing them deletes them with their references.
    cRefCountObject::Release(first);
    EXPECT_EQ(gone, 0);
    cRefCountObject::Release(second);
    EXPECT_EQ(gone, 1);
    cRefCountObject::Release(nullptr);
}

struct cInsertCase {
    const char* name;
    // Acts on an array that holds items 1 and 2, given a source array holding 0..4.
    std::function<int32_t(cArrayGenericRCA& a, const cArrayGenericRCA& source, std::vector<cCountedItem*>& items)> run;
    int32_t result;
    std::vector<int32_t> ids;
    std::vector<int32_t> extra; // references beyond the fixture's and the source's
};

TEST_F(ArrayRCATest, EveryInsertionTakesOneReferencePerStoredItem) {
    const std::vector<cInsertCase> cases = {
        {"Append n copies",
         [](auto& a, auto&, auto& it) { return a.Append(it[4], 3); },
         0,
         {1, 2, 4, 4, 4},
         {0, 1, 1, 0, 3}},
        {"Append zero copies", [](auto& a, auto&, auto& it) { return a.Append(it[4], 0); }, 0, {1, 2}, {0, 1, 1, 0, 0}},
        {"Add", [](auto& a, auto&, auto& it) { return a.Add(it[0]); }, 0, {1, 2, 0}, {1, 1, 1, 0, 0}},
        {"Add null", [](auto& a, auto&, auto&) { return a.Add(nullptr); }, 0, {1, 2, -1}, {0, 1, 1, 0, 0}},
        {"AppendAll",
         [](auto& a, auto& s, auto&) { return a.AppendAll(s); },
         0,
         {1, 2, 0, 1, 2, 3, 4},
         {1, 2, 2, 1, 1}},
        {"InsertAt front",
         [](auto& a, auto&, auto& it) { return a.InsertAt(it[3], 0, 2); },
         0,
         {3, 3, 1, 2},
         {0, 1, 1, 2, 0}},
        {"InsertAt zero copies",
         [](auto& a, auto&, auto& it) { return a.InsertAt(it[3], 0, 0); },
         FourCC("!cnt"),
         {1, 2},
         {0, 1, 1, 0, 0}},
        {"InsertAt past the end",
         [](auto& a, auto&, auto& it) { return a.InsertAt(it[3], 3, 1); },
         FourCC("rnge"),
         {1, 2},
         {0, 1, 1, 0, 0}},
        {"Insert middle", [](auto& a, auto&, auto& it) { return a.Insert(it[0], 1); }, 0, {1, 0, 2}, {1, 1, 1, 0, 0}},
        {"Insert at the end",
         [](auto& a, auto&, auto& it) { return a.Insert(it[0], 2); },
         0,
         {1, 2, 0},
         {1, 1, 1, 0, 0}},
        {"InsertRange",
         [](auto& a, auto& s, auto&) { return a.InsertRange(1, s, 2, 2); },
         0,
         {1, 2, 3, 2},
         {0, 1, 2, 1, 0}},
        {"InsertAllAt",
         [](auto& a, auto& s, auto&) { return a.InsertAllAt(0, s); },
         0,
         {0, 1, 2, 3, 4, 1, 2},
         {1, 2, 2, 1, 1}},
        {"AppendRange cut to the source",
         [](auto& a, auto& s, auto&) { return a.AppendRange(s, 3, 10); },
         0,
         {1, 2, 3, 4},
         {0, 1, 1, 1, 1}},
        {"AppendRange past the source",
         [](auto& a, auto& s, auto&) { return a.AppendRange(s, 5, 1); },
         0,
         {1, 2},
         {0, 1, 1, 0, 0}},
        {"AppendRange of nothing",
         [](auto& a, auto& s, auto&) { return a.AppendRange(s, 0, 0); },
         0,
         {1, 2},
         {0, 1, 1, 0, 0}},
        {"AppendAll of itself", [](auto& a, auto&, auto&) { return a.AppendAll(a); }, 0, {1, 2, 1, 2}, {0, 2, 2, 0, 0}},
        {"InsertAllAt of itself",
         [](auto& a, auto&, auto&) { return a.InsertAllAt(1, a); },
         0,
         {1, 1, 2, 2},
         {0, 2, 2, 0, 0}},
    };
    for (const cInsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        cArrayGenericRCA source;
        FillAll(source);
        {
            // The inner scope ends this array's life before the last check of the loop, while
            // source still holds its one reference on each item.
            cArrayGenericRCA a;
            a.Add(items[1]);
            a.Add(items[2]);
            EXPECT_EQ(c.run(a, source, items), c.result);
            EXPECT_EQ(Ids(a), c.ids);
            std::vector<int32_t> extra = Extra();
            for (int32_t& n : extra) {
                // For AppendAll, item 1 has 3 extra references: one from source, one from the
                // initial Add and one from the appended copy. Taking off source's leaves the 2 in
                // the table.
                --n; // the source's reference
            }
            EXPECT_EQ(extra, c.extra);
        }
        // Destroying the array gives back exactly what it took.
        EXPECT_EQ(Extra(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
    }
}

struct cRemoveCase {
    const char* name;
    std::function<int32_t(cArrayGenericRCA& a, std::vector<cCountedItem*>& items)> run;
    int32_t result;
    std::vector<int32_t> ids;
};

TEST_F(ArrayRCATest, EveryRemovalReleasesWhatItRemoves) {
    // Each case starts from 0 1 2 1 3.
    const std::vector<cRemoveCase> cases = {
        {"RemoveFirst", [](auto& a, auto&) { return a.RemoveFirst(); }, 0, {1, 2, 1, 3}},
        {"RemoveLast", [](auto& a, auto&) { return a.RemoveLast(); }, 0, {0, 1, 2, 1}},
        {"Remove every occurrence", [](auto& a, auto& it) { return a.Remove(it[1]); }, 0, {0, 2, 3}},
        {"Take the first occurrence only", [](auto& a, auto& it) { return a.Take(it[1]); }, 0, {0, 2, 1, 3}},
        {"Take of an absent item", [](auto& a, auto& it) { return a.Take(it[4]); }, 0, {0, 1, 2, 1, 3}},
        {"RemoveAt", [](auto& a, auto&) { return a.RemoveAt(2); }, 0, {0, 1, 1, 3}},
        {"RemoveAt count", [](auto& a, auto&) { return a.RemoveAt(a.Count()); }, FourCC("rnge"), {0, 1, 2, 1, 3}},
        {"RemoveAt -1", [](auto& a, auto&) { return a.RemoveAt(-1); }, FourCC("rnge"), {0, 1, 2, 1, 3}},
        {"Clear", [](auto& a, auto&) { return a.Clear(); }, 0, {}},
        {"SetCapacity below the count", [](auto& a, auto&) { return a.SetCapacity(2); }, 0, {0, 1}},
        {"SetCapacity 0", [](auto& a, auto&) { return a.SetCapacity(0); }, 0, {}},
    };
    for (const cRemoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        cArrayGenericRCA a;
        // Item 1 goes in twice, so Remove, which must drop both, gives a different result from
        // Take, which drops the one at index 1.
        for (int32_t id : {0, 1, 2, 1, 3}) {
            a.Add(items[id]);
        }
        EXPECT_EQ(c.run(a, items), c.result);
        EXPECT_EQ(Ids(a), c.ids);
        // Every reference left is one the array still holds.
        std::vector<int32_t> held(5, 0);
        for (int32_t id : c.ids) {
            // Ids 0 2 1 3, left by Take, give held = 1 1 1 1 0. The id is used as an index, so a
            // case that leaves a null item, id -1, would not fit this loop.
            ++held[id];
        }
        EXPECT_EQ(Extra(), held);
    }
}

TEST_F(ArrayRCATest, RemovalsFromAnEmptyArrayAreRefused) {
    cArrayGenericRCA a;
    EXPECT_EQ(a.RemoveFirst(), FourCC("rnge"));
    EXPECT_EQ(a.RemoveLast(), FourCC("rnge"));
    EXPECT_EQ(a.RemoveAt(0), FourCC("rnge"));
    EXPECT_EQ(a.First(), nullptr);
    EXPECT_EQ(a.Last(), nullptr);
}

TEST_F(ArrayRCATest, GrowthAndClear) {
    cArrayGenericRCA a;
    // The first Add grows the capacity from 0 to 0 + 16, and the next fifteen fill it exactly
    // without another growth.
    for (int32_t i = 0; i < 16; ++i) {
        a.Add(items[i % 5]);
    }
    EXPECT_EQ(a.Capacity(), 16);
    a.Add(items[0]); // one item: count + 16
    EXPECT_EQ(a.Capacity(), 32);
    a.Append(items[1], 20); // 37 items needed: 17 + 20 + 16
    EXPECT_EQ(a.Capacity(), 53);
    EXPECT_EQ(a.Count(), 37);

    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    // Clear has to give back one reference per slot, not per object: item 1 had 3 from the loop
    // and 20 from Append, item 0 had 4 and 1.
    EXPECT_EQ(Extra(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    a.Add(items[2]);
    EXPECT_EQ(a.Capacity(), 16);
    EXPECT_EQ(Ids(a), (std::vector<int32_t>{2}));
}

TEST_F(ArrayRCATest, CopyTakesItsOwnReferencesWithoutSlack) {
    auto* original = new cArrayGenericRCA();
    original->AddRef(); // shared: the copy must still start at 1
    FillAll(*original);
    original->Add(nullptr);
    cArrayGenericRCA copy(*original);
    EXPECT_EQ(copy.RefCount(), 1);
    EXPECT_EQ(copy.Count(), 6);
    EXPECT_EQ(copy.Capacity(), 6);
    EXPECT_TRUE(copy.Equals(*original));
    EXPECT_EQ(Extra(), (std::vector<int32_t>{2, 2, 2, 2, 2}));
    // Two calls because of the extra AddRef: the first leaves the original at 1, the second
    // deletes it, which returns its references and leaves the copy's.
    cRefCountObject::Release(original);
    cRefCountObject::Release(original);
    EXPECT_EQ(Extra(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
}

TEST_F(ArrayRCATest, Queries) {
    cArrayGenericRCA a;
    FillAll(a);
    // The array is now 0 1 2 3 4 1; the duplicate makes IndexOf choose between index 1 and index
    // 5.
    a.Add(items[1]);
    cArrayGenericRCA b;
    FillAll(b);
    EXPECT_EQ(a.First(), items[0]);
    EXPECT_EQ(a.Last(), items[1]);
    EXPECT_EQ(a.IndexOf(items[1]), 1);
    EXPECT_EQ(a.IndexOf(nullptr), -1);
    EXPECT_TRUE(a.Contains(items[4]));
    EXPECT_FALSE(a.IsValidIndex(6));
    EXPECT_TRUE(a.IsValidIndex(5));
    EXPECT_FALSE(a.Equals(b));
    b.Add(items[1]);
    EXPECT_TRUE(a.Equals(b));
    b.RemoveLast();
    b.Add(items[2]);
    // Both arrays hold six items here and differ only in the last one, so the comparison has to
    // reach the final pointer.
    EXPECT_FALSE(a.Equals(b));
}

TEST_F(ArrayRCATest, TypedArray) {
    cArrayRCA<cCountedItem> a;
    cArrayRCA<cCountedItem> b;
    a.Add(items[0]);
    a.Insert(items[1], 0);
    // The array goes from 0 to 1 0 to 1 2 2 0, so item 0 ends up at index 3.
    a.InsertAt(items[2], 1, 2);
    b.AppendAll(a);
    EXPECT_TRUE(b.Equals(a));
    EXPECT_TRUE(b.Contains(items[2]));
    EXPECT_EQ(b.IndexOf(items[0]), 3);
    b.Take(items[2]);
    b.Remove(items[1]);
    EXPECT_EQ(Ids(b), (std::vector<int32_t>{2, 0}));
    cArrayRCA<cCountedItem> copy(b);
    EXPECT_TRUE(copy.Equals(b));
}

TEST(RefCountObjectTest, ConcurrentReferencesDeleteExactlyOnce) {
    int32_t deletions = 0;
    for (int32_t round = 0; round < 20; ++round) {
        auto* item = new cCountedItem(round, &deletions);
        constexpr int32_t kThreads = 4;
        // Each thread takes and drops references; the creator's reference is dropped by the last thread.
        for (int32_t t = 0; t < kThreads; ++t) {
            // The references are taken before a thread exists: the count goes to 5, then to 4 when
            // the creator's is released, one for each thread. Taken inside the threads, they could
            // come after the item was deleted.
            item->AddRef();
        }
        cRefCountObject::Release(item);
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([item] {
                for (int32_t i = 0; i < 1000; ++i) {
                    item->AddRef();
                    // This cannot reach 0, because the thread still holds the reference taken for
                    // it beforehand.
                    cRefCountObject::Release(item);
                }
                cRefCountObject::Release(item);
            });
        }
        for (std::thread& thread : threads) {
            // The destructor's plain increment runs on whichever thread releases last; joining
            // them all first makes the read of deletions below well ordered.
            thread.join();
        }
        EXPECT_EQ(deletions, round + 1);
    }
}

} // namespace
