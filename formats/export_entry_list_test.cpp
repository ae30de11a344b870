/*
 * Checks that a copied list matches its source whatever the destination held before, that later
 * changes to the copy do not reach the source, and that a reset list is empty with room reserved.
 */
#include "formats/export_entry_list.h"

#include <gtest/gtest.h>

namespace {

cExportEntryList MakeList(std::vector<std::vector<int32_t>> frames) {
    cExportEntryList list;
    int32_t n = 0;
    for (std::vector<int32_t>& f : frames) {
        // The fields derive from the position, so entries differ: the third one gets "shot 2", 20
        // and "v2".
        list.mEntries.push_back({std::move(f), cWString::Format(u"shot %d", n), 10 * n, cWString::Format(u"v%d", n)});
        ++n;
    }
    return list;
}

TEST(ExportEntryListTest, CopyOwnsItsEntriesAndReplacesWhatWasThere) {
    // The empty middle entry makes sure that old frames are dropped when the source has none.
    const cExportEntryList source = MakeList({{1, 2, 3}, {}, {7}});
    // Destinations with more entries, fewer entries and longer frame lists than the source.
    const std::vector<cExportEntryList> destinations = {MakeList({}), MakeList({{9, 9, 9, 9, 9}}),
                                                        MakeList({{5}, {5, 5}, {5, 5, 5}, {5}})};
    // Taken by value, since the list is overwritten and the vector is const.
    for (cExportEntryList destination : destinations) {
        CopyExportEntryList(destination, source);
        ASSERT_EQ(destination.mEntries.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(destination.mEntries[i].mFrames, source.mEntries[i].mFrames);
            EXPECT_EQ(destination.mEntries[i].mText, source.mEntries[i].mText);
            EXPECT_EQ(destination.mEntries[i].mValue, source.mEntries[i].mValue);
            EXPECT_EQ(destination.mEntries[i].mSecondText, source.mEntries[i].mSecondText);
        }
        destination.mEntries[0].mFrames[1] = 99;
        destination.mEntries[2].mText = cWString(u"changed");
        EXPECT_EQ(source.mEntries[0].mFrames[1], 2);
        EXPECT_EQ(source.mEntries[2].mText, cWString(u"shot 2"));
    }
    // Copying a list onto itself must keep its frames.
    cExportEntryList self = MakeList({{4, 5}});
    CopyExportEntryList(self, self);
    EXPECT_EQ(self.mEntries[0].mFrames, (std::vector<int32_t>{4, 5}));
}

TEST(ExportEntryListTest, InitEmptiesWithRoomForSixteen) {
    cExportEntryList list = MakeList({{1}, {2}});
    InitExportEntryList(list);
    EXPECT_TRUE(list.mEntries.empty());
    // At least 16, because reserve may allocate more than it is asked for.
    EXPECT_GE(list.mEntries.capacity(), 16u);
}

} // namespace
