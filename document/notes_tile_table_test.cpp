#include "document/notes_tile_table.h"

#include <gtest/gtest.h>

#include "document/internal/image_store_test_support.h"
#include "foundation/disk_block_store.h"

namespace {

// The table holds exactly one reference on each tile it keeps and gives it back when the tile is replaced, removed
// or the table goes.
TEST(NotesTileTable, KeepsOneReferencePerTile) {
    cScopedDiskMap diskMap;
    ASSERT_TRUE(diskMap.IsOpen());
    const uint8_t bytes[5] = {0x81, 1, 2, 3, 4};
    cDiskMapEntry* first = cDiskMap::CreateEntry(bytes, 5);
    cDiskMapEntry* second = cDiskMap::CreateEntry(bytes, 5);
    cDiskMapEntry* third = cDiskMap::CreateEntry(bytes, 5);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    // References of our own, so that the counts can be read after the table lets go.
    for (cDiskMapEntry* entry : {first, second, third}) {
        cDiskMap::AddRef(entry);
    }
    {
        cNotesTileTable table;
        table.Set(4, first);
        table.Set(-2, third);
        EXPECT_EQ(table.Count(), 2);
        EXPECT_EQ(table.Get(4), first);
        table.Set(4, second);
        EXPECT_EQ(cDiskMap::RefCount(first), 1);
        EXPECT_EQ(table.Get(4), second);
        EXPECT_EQ(table.Tiles().begin()->first, -2);
        table.Set(-2, nullptr);
        EXPECT_EQ(cDiskMap::RefCount(third), 1);
        EXPECT_EQ(table.Get(-2), nullptr);
        EXPECT_EQ(table.Count(), 1);
        EXPECT_EQ(cDiskMap::RefCount(second), 2);
    }
    EXPECT_EQ(cDiskMap::RefCount(second), 1);
    for (cDiskMapEntry* entry : {first, second, third}) {
        EXPECT_TRUE(cDiskMap::ReleaseEntry(entry));
    }
}

} // namespace
