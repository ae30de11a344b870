#include "foundation/paged_array.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(PagedArray, EntriesKeepTheirAddressesWhileTheTableGrows) {
    cPagedArray array(4);
    EXPECT_EQ(array.mPageCount, 16);
    uint64_t* first = array.Slot(0);
    ASSERT_NE(first, nullptr);
    *first = 11;
    // Page 70 lies past the 16 slots: the table grows to 80, the earlier page stays where it was.
    uint64_t* far = array.Slot(4 * 70 + 3);
    ASSERT_NE(far, nullptr);
    *far = 22;
    EXPECT_EQ(array.mPageCount, 80);
    EXPECT_EQ(array.Slot(0), first);
    EXPECT_EQ(*array.Slot(0), 11u);
    EXPECT_EQ(array.Slot(4 * 70 + 3), far);
    // Entries of one page are adjacent; the pages between stay unallocated.
    EXPECT_EQ(array.Slot(3), first + 3);
    EXPECT_EQ(array.mPages[35], nullptr);
    EXPECT_EQ(array.Slot(-1), nullptr);

    FreePointerList(&array);
    EXPECT_EQ(array.mPages, nullptr);
    EXPECT_EQ(array.mPageCount, 0);
    // Usable again after being freed.
    ASSERT_NE(array.Slot(5), nullptr);
    EXPECT_EQ(array.mPageCount, 16);
}

} // namespace
