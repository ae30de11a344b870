/*
 * Checks cValueArray through its count, capacity and contents after appends, inserts, removals,
 * copies and assignments. Two element types carry the cases: a plain record, where leftover or
 * default slots are easy to see, and cPointerArray, whose elements own storage and so show whether
 * a copy is deep. The expected capacities are worked out from the growth rules, so a change to
 * kSpareSlots or to either rule changes the numbers here.
 */
#include "foundation/value_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/pointer_array.h"

namespace {

// A record of three 8-byte members, as the warping data keeps them.
struct cWarpRecord {
    // No member has an initialiser, so the zeros the tests expect in unused slots come from the
    // array value-initialising its blocks.
    double a;
    int64_t b;
    void* c;
};

// Stops at the count, so leftovers beyond it stay out of the result; comparing the vector then
// checks length, order and values at once.
std::vector<double> Firsts(const cValueArray<cWarpRecord>& a) {
    std::vector<double> out;
    for (int32_t i = 0; i < a.Count(); ++i) {
        out.push_back(a[i].a);
    }
    return out;
}

TEST(ValueArrayTest, RecordsStartZeroAndGrowByTheSharedRule) {
    cValueArray<cWarpRecord> records;
    EXPECT_EQ(records.Count(), 0);
    EXPECT_EQ(records.Capacity(), 16);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(records.Items()[i].a, 0.0);
        EXPECT_EQ(records.Items()[i].b, 0);
        EXPECT_EQ(records.Items()[i].c, nullptr);
    }

    // The 17th append finds 16 of 16 slots used and grows to 16 + 1 + 16 = 33, which leaves slots
    // 17 to 32 unwritten.
    for (int32_t i = 0; i < 17; ++i) {
        records.Append(cWarpRecord{double(i), i, nullptr});
    }
    EXPECT_EQ(records.Capacity(), 33);
    for (int32_t i = 17; i < 33; ++i) {
        EXPECT_EQ(records.Items()[i].b, 0) << "tail slot " << i;
    }

    records.Append(cWarpRecord{1.5, 0, nullptr}, 13); // 30 in 33
    // 30 + 5 exceeds 33, so the new capacity is 30 + 5 + 16 = 51.
    records.Append(cWarpRecord{2.5, 0, nullptr}, 5);
    EXPECT_EQ(records.Count(), 35);
    EXPECT_EQ(records.Capacity(), 51);
}

// The doubling append: each reallocation doubles the capacity, so 100,000 appends reallocate 13 times where the
// shared rule would reallocate some 6,000 times.
TEST(ValueArrayTest, AppendDoublingGrowsGeometrically) {
    cValueArray<cWarpRecord> records;
    int32_t capacity = records.Capacity();
    int32_t reallocations = 0;
    for (int32_t i = 0; i < 100000; ++i) {
        records.AppendDoubling(cWarpRecord{double(i), i, nullptr});
        if (records.Capacity() != capacity) {
            EXPECT_EQ(records.Capacity(), capacity * 2) << "after " << i << " appends";
            capacity = records.Capacity();
            ++reallocations;
        }
    }
    // 16 doubled 13 times is 131072, the first such capacity that holds 100,000.
    EXPECT_EQ(reallocations, 13);
    EXPECT_EQ(records.Capacity(), 131072);
    bool inOrder = true;
    for (int32_t i = 0; i < 100000; ++i) {
        inOrder = inOrder && records[i].b == i && records[i].a == double(i);
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(records.Items()[100000].b, 0) << "the tail holds default values";

    // From no storage the first append makes the 16 default slots; an element of the array itself may be appended
    // while the storage moves.
    records.Clear();
    records.AppendDoubling(cWarpRecord{7, 7, nullptr});
    EXPECT_EQ(records.Capacity(), 16);
    // Fills the other 15 slots, so that the next append has to move the storage its argument comes
    // from.
    for (int32_t i = 1; i < 16; ++i) {
        records.AppendDoubling(cWarpRecord{0, i, nullptr});
    }
    records.AppendDoubling(records[0]);
    EXPECT_EQ(records.Capacity(), 32);
    EXPECT_EQ(records.Count(), 17);
    EXPECT_EQ(records[16].b, 7);
}

TEST(ValueArrayTest, InsertRemoveAndAliasedValues) {
    cValueArray<cWarpRecord> records;
    for (int32_t i = 1; i <= 4; ++i) {
        records.Append(cWarpRecord{double(i), 0, nullptr});
    }
    records.InsertAt(1, cWarpRecord{9, 0, nullptr}, 2);
    EXPECT_EQ(Firsts(records), (std::vector<double>{1, 9, 9, 2, 3, 4}));
    // Takes out 9, 2 and 3; the 4 moves down to index 2.
    records.RemoveRange(2, 3);
    EXPECT_EQ(Firsts(records), (std::vector<double>{1, 9, 4}));
    // A length past the end is cut to the count, so this removes the two elements from index 1 on.
    records.RemoveRange(1, 100);
    EXPECT_EQ(Firsts(records), (std::vector<double>{1}));

    // The value may be one of the array's own elements, in place and across a reallocation.
    records.Append(cWarpRecord{2, 0, nullptr});
    // Three elements fit in 16 slots, so the tail shifts in place and slot 1 is overwritten with
    // 1; the result starts with 2 because the value was copied before the shift.
    records.InsertAt(0, records[1]);
    EXPECT_EQ(Firsts(records), (std::vector<double>{2, 1, 2}));
    // 3 + 20 exceeds 16, so here the copies are written from the old block before its elements are
    // moved out.
    records.Append(records[0], 20);
    EXPECT_EQ(records.Count(), 23);
    EXPECT_EQ(records[22].a, 2.0);
}

TEST(ValueArrayTest, ArrayOfPointerArraysCopiesDeeply) {
    cValueArray<cPointerArray> lists(4);
    EXPECT_EQ(lists.Count(), 4);
    EXPECT_EQ(lists.Capacity(), 4);
    int x = 0;
    lists[2].Append(&x, 3);

    cValueArray<cPointerArray> copy(lists);
    copy[2].RemoveAt(0, 1);
    EXPECT_EQ(lists[2].Count(), 3);
    EXPECT_EQ(copy[2].Count(), 2);
    EXPECT_NE(copy[2].Items(), lists[2].Items());

    // Growth assigns the existing lists into the new block.
    lists.Append(cPointerArray(), 20);
    EXPECT_EQ(lists.Count(), 24);
    // 4 + 20 + 16.
    EXPECT_EQ(lists.Capacity(), 40);
    EXPECT_EQ(lists[2].Count(), 3);
    EXPECT_EQ(lists[2][0], &x);
}

TEST(ValueArrayTest, Assignment) {
    cValueArray<cWarpRecord> target;
    target.Append(cWarpRecord{1, 0, nullptr}, 5);
    const cWarpRecord* storage = target.Items();

    cValueArray<cWarpRecord> three;
    three.Append(cWarpRecord{3, 0, nullptr}, 3);
    target = three;
    EXPECT_EQ(target.Items(), storage); // capacity 16 holds 3
    EXPECT_EQ(Firsts(target), (std::vector<double>{3, 3, 3}));

    cValueArray<cWarpRecord> many;
    many.Append(cWarpRecord{7, 0, nullptr}, 20);
    target = many;
    // Assignment allocates exactly the other's count, not the 36 slots that the append gave the
    // source.
    EXPECT_EQ(target.Capacity(), 20);
    EXPECT_EQ(target.Count(), 20);

    target = cValueArray<cWarpRecord>(0);
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(target.Capacity(), 0);
    EXPECT_EQ(target.Items(), nullptr);
    target.Append(cWarpRecord{1, 0, nullptr});
    // With no storage left, an append grows to 0 + 1 + 16 = 17, unlike the 16 of a new array.
    EXPECT_EQ(target.Capacity(), 17);
}

} // namespace
