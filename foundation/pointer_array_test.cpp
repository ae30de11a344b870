/*
 * Checks the pointer array through its public interface, with small integers disguised as pointers
 * so that contents can be compared as number lists. FillPointers builds the starting state,
 * PointerContents reads the live items back, and ExpectNullTail checks the slots past the count.
 * Many expectations pin exact capacities, so a change to the growth rule or to the spare slots
 * breaks them even when the contents stay right.
 */
#include "foundation/pointer_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Distinct fake pointers; the array never dereferences them.
void* P(intptr_t n) {
    // Numbering from 1 keeps each fake pointer different from null, so a stray tail slot would
    // read back as 0.
    return reinterpret_cast<void*>(n * 16);
}

// Undoes the scaling of P, so a failed comparison prints the small numbers used in the test.
std::vector<intptr_t> PointerContents(const cPointerArray& a) {
    std::vector<intptr_t> out;
    for (int32_t i = 0; i < a.Count(); ++i) {
        out.push_back(reinterpret_cast<intptr_t>(a[i]) / 16);
    }
    return out;
}

// Reads through Items() because the slots checked lie beyond the count. Without storage the
// capacity is 0 and the loop does nothing.
void ExpectNullTail(const cPointerArray& a) {
    for (int32_t i = a.Count(); i < a.Capacity(); ++i) {
        EXPECT_EQ(a.Items()[i], nullptr) << "slot " << i;
    }
}

// Appends the fake pointers 1..n to a default array.
void FillPointers(cPointerArray& a, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        a.Append(P(i + 1));
    }
}

// The first 16 items fit the initial block. The next one needs a slot more, giving 16 + 1 + 16 =
// 33.
TEST(PointerArrayTest, DefaultStateAndGrowthOnSeventeenthAppend) {
    cPointerArray a;
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 16);
    ExpectNullTail(a);

    for (int32_t i = 0; i < 16; ++i) {
        a.Append(P(i + 1));
    }
    void** storage = a.Items();
    EXPECT_EQ(a.Capacity(), 16);
    EXPECT_EQ(a.Items(), storage);

    a.Append(P(17));
    EXPECT_EQ(a.Count(), 17);
    EXPECT_EQ(a.Capacity(), 33);
    ExpectNullTail(a);
    for (int32_t i = 0; i < 17; ++i) {
        EXPECT_EQ(a[i], P(i + 1));
    }
}

TEST(PointerArrayTest, AppendCopiesGrowToCountPlusNeededPlusSixteen) {
    cPointerArray a;
    FillPointers(a, 17);
    a.Append(P(99), 13); // 30 items in 33 slots
    ASSERT_EQ(a.Count(), 30);
    ASSERT_EQ(a.Capacity(), 33);

    // 30 + 5 exceeds 33, so the capacity becomes 30 + 5 + 16 = 51.
    a.Append(P(7), 5);
    EXPECT_EQ(a.Count(), 35);
    EXPECT_EQ(a.Capacity(), 51);
    ExpectNullTail(a);
    for (int32_t i = 30; i < 35; ++i) {
        EXPECT_EQ(a[i], P(7));
    }

    // A count of zero must leave the array as it was.
    a.Append(P(8), 0);
    EXPECT_EQ(a.Count(), 35);
}

TEST(PointerArrayTest, AppendAll) {
    cPointerArray a;
    FillPointers(a, 3);
    cPointerArray empty;
    a.AppendAll(empty);
    EXPECT_EQ(PointerContents(a), (std::vector<intptr_t>{1, 2, 3}));

    cPointerArray b;

    // Together with the three items already in a this makes 18, just past the 16 slots, which
    // forces the growth.
    FillPointers(b, 15);
    a.AppendAll(b); // 18 items: grows to 3 + 15 + 16
    EXPECT_EQ(a.Count(), 18);
    EXPECT_EQ(a.Capacity(), 34);
    EXPECT_EQ(a[3], P(1));
    EXPECT_EQ(a[17], P(15));

    // An array appended to itself, across a reallocation.
    cPointerArray c;
    // Ten items doubled to 20 do not fit in 16 slots, so the block being read is replaced in the
    // middle of the call.
    FillPointers(c, 10);
    c.AppendAll(c);
    EXPECT_EQ(PointerContents(c),
              (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Each row gives the starting count, the insert position, the number of copies, and the resulting
// contents and capacity. Rows with capacity 16 shift in place; the others reallocate, for example
// 15 + 2 + 16 = 33.
TEST(PointerArrayTest, InsertAtInPlaceAndWithGrowth) {
    struct Case {
        int32_t initial;
        int32_t index;
        int32_t n;
        std::vector<intptr_t> expected;
        int32_t capacity;
    };
    const std::vector<Case> cases = {
        {3, 0, 2, {9, 9, 1, 2, 3}, 16},
        {3, 1, 1, {1, 9, 2, 3}, 16},
        {3, 3, 1, {1, 2, 3, 9}, 16},
        {3, 2, 0, {1, 2, 3}, 16},
        {0, 0, 1, {9}, 16},
        // growth path: head, copies, tail into the new block
        {15, 1, 2, {1, 9, 9, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 33},
        {16, 16, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 9}, 33},
        {16, 0, 3, {9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial << " index " << c.index << " n " << c.n);
        cPointerArray a;
        FillPointers(a, c.initial);
        a.InsertAt(c.index, P(9), c.n);
        EXPECT_EQ(PointerContents(a), c.expected);
        EXPECT_EQ(a.Capacity(), c.capacity);
        ExpectNullTail(a);
    }
}

TEST(PointerArrayTest, IndexOfAndRemoval) {
    cPointerArray a;
    // The value 2 appears three times, at both inner positions and at the end, so first-match and
    // remove-all behaviour can be told apart.
    for (intptr_t v : {1, 2, 3, 2, 4, 2}) {
        a.Append(P(v));
    }
    EXPECT_EQ(a.IndexOf(P(2)), 1);
    EXPECT_EQ(a.IndexOf(P(4)), 4);
    EXPECT_EQ(a.IndexOf(P(5)), -1);
    EXPECT_EQ(a.IndexOf(nullptr), -1); // the null tail is not searched

    EXPECT_EQ(a.Remove(P(5)), 0);
    EXPECT_EQ(a.Remove(P(2)), 1);
    EXPECT_EQ(PointerContents(a), (std::vector<intptr_t>{1, 3, 2, 4, 2}));

    // The array now holds {1, 3, 2, 4, 2, 2}, so the removal meets separate matches as well as two
    // neighbours at the end.
    a.Append(P(2));
    EXPECT_EQ(a.RemoveAll(P(2)), 3);
    EXPECT_EQ(PointerContents(a), (std::vector<intptr_t>{1, 3, 4}));
    EXPECT_EQ(a.RemoveAll(P(2)), 0);
    EXPECT_EQ(a.Capacity(), 16); // storage never shrinks
}

// Starting from {1, 2, 3, 4, 5}, the rows cover a length past the end, the first and last item, a
// middle run, an index equal to the count, a zero length and the whole array.
TEST(PointerArrayTest, RemoveAtClampsToCount) {
    struct Case {
        int32_t index;
        int32_t n;
        std::vector<intptr_t> expected;
    };
    const std::vector<Case> cases = {
        {2, 10, {1, 2}},         {0, 1, {2, 3, 4, 5}},    {1, 3, {1, 5}}, {4, 1, {1, 2, 3, 4}},
        {5, 1, {1, 2, 3, 4, 5}}, {2, 0, {1, 2, 3, 4, 5}}, {0, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RemoveAt(" << c.index << ", " << c.n << ")");
        cPointerArray a;
        FillPointers(a, 5);
        a.RemoveAt(c.index, c.n);
        EXPECT_EQ(PointerContents(a), c.expected);
        EXPECT_EQ(a.Capacity(), 16);
    }
}

TEST(PointerArrayTest, SetCapacity) {
    cPointerArray a;
    FillPointers(a, 5);
    // An explicit capacity is taken exactly, without the 16 spare slots that growth would add.
    a.SetCapacity(8);
    EXPECT_EQ(a.Capacity(), 8);
    EXPECT_EQ(PointerContents(a), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
    ExpectNullTail(a);

    a.SetCapacity(0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Items(), nullptr);

    // An array without storage grows again on the next append.
    a.Append(P(1));
    EXPECT_EQ(a.Count(), 1);
    // Growth from nothing gives 0 + 1 + 16 = 17, not the 16 of a default array.
    EXPECT_EQ(a.Capacity(), 17);
}

TEST(PointerArrayTest, AssignmentAndCopy) {
    // An empty source frees the target's storage.
    cPointerArray target;
    FillPointers(target, 5);
    const cPointerArray empty;
    target = empty;
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(target.Capacity(), 0);
    EXPECT_EQ(target.Items(), nullptr);

    // A capacity that holds the source keeps the storage; stale slots beyond the new count are cleared.
    cPointerArray roomy;
    FillPointers(roomy, 10);
    void** storage = roomy.Items();
    cPointerArray three;
    FillPointers(three, 3);
    // Three items fit the 16 slots, so the block is reused and the seven old pointers in slots 3
    // to 9 have to be nulled.
    roomy = three;
    EXPECT_EQ(roomy.Items(), storage);
    EXPECT_EQ(roomy.Capacity(), 16);
    EXPECT_EQ(PointerContents(roomy), (std::vector<intptr_t>{1, 2, 3}));
    ExpectNullTail(roomy);

    // Otherwise a block of exactly the source's count.
    cPointerArray small;
    cPointerArray big;
    FillPointers(big, 20);
    // Twenty items exceed the default 16 slots. The new block takes the source's count of 20, not
    // its capacity of 33.
    small = big;
    EXPECT_EQ(small.Capacity(), 20);
    EXPECT_EQ(PointerContents(small), PointerContents(big));

    cPointerArray& alias = small;
    // Assigning an array to itself through a reference must leave the contents as they were.
    small = alias;
    EXPECT_EQ(PointerContents(small), PointerContents(big));

    // Copies are shallow and independent of their source.
    cPointerArray copy(big);
    // Writing a slot of the copy must not show in big, which proves separate blocks, while the
    // untouched slot 1 still holds the same pointer in both.
    copy.At(0) = P(42);
    EXPECT_EQ(big[0], P(1));
    EXPECT_EQ(copy[1], big[1]);
}

TEST(PointerArrayTest, PopLastAndLast) {
    cPointerArray a;
    FillPointers(a, 3);
    EXPECT_EQ(a.Last(), P(3));
    EXPECT_EQ(a.PopLast(), P(3));
    EXPECT_EQ(a.PopLast(), P(2));
    EXPECT_EQ(PointerContents(a), (std::vector<intptr_t>{1}));
    // The two popped slots must be null again, not just hidden by the lower count.
    ExpectNullTail(a);
}

} // namespace
