/*
 * Tests the strip store against a scoped disk map and a substitute coder whose output can be
 * compared byte for byte. Seeded pictures and tagged keys make each stored frame recognisable, so
 * a test can tell which picture and key a slot holds after storing, copying or clearing. The
 * coder, the quality and the disk map's faults are process-wide settings, so a test that changes
 * one puts it back for the code that follows.
 */
#include "document/proxy_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/internal/image_store_test_support.h"
#include "document/internal/proxy_test_support.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "image/rgba_block.h"

namespace {

// Rows of the image differ from each other and from image to image.
std::unique_ptr<cRGBABlock> SeededPicture(int32_t width, int32_t height, uint8_t seed) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = cRGBAPixel{uint8_t(x + seed), uint8_t(y), seed, 255};
    return image;
}

// The tag goes into both the item's opacity and a background value, so keys with different tags
// differ while two keys built from the same tag compare equal.
cProxyFrameKey Key(uint8_t tag) {
    cProxyFrameKey key;
    cProxyFrameKey::cItem item;
    item.mOpacity = tag / 255.0f;
    key.mItems.Append(item);
    key.mBackground1 = tag;
    return key;
}

// Draws the frame into a fresh block and compares all bytes, four per pixel. This exact match
// needs a coder without loss, so it would not suit real JPEG coding. A frame without an image
// gives false.
bool Shows(cProxyFileJPEG& file, int32_t frame, const cRGBABlock& expected) {
    std::unique_ptr<cProxyFile::cProxyImage> image(file.GetImage(frame));
    if (!image)
        return false;
    cRGBABlock target(expected.Width(), expected.Height());
    EXPECT_TRUE(image->Draw(&target));
    return std::memcmp(target.Pixels(), expected.Pixels(), size_t(expected.Width()) * expected.Height() * 4) == 0;
}

// The rows each stored strip of a frame holds.
std::vector<int32_t> StripRows(cProxyFileJPEG& file, int32_t frame) {
    std::vector<int32_t> rows;
    for (cDiskMapEntry* entry : file.GetStrips(frame)) {
        // The second 32-bit number of the coded bytes is taken as the strip's row count. It stays
        // 0 when the entry cannot be read, which then fails the comparison with the expected rows.
        int32_t head[2] = {0, 0};
        std::vector<uint8_t> bytes(size_t(cDiskMapEntry::Size(entry)));
        if (cDiskMapEntry::Read(entry, bytes.data(), int32_t(bytes.size())))
            std::memcpy(head, bytes.data(), sizeof head);
        rows.push_back(head[1]);
    }
    return rows;
}

// The proxy files are locals of the test bodies, so they release their strips before the disk map
// and coder of the fixture are destroyed.
class ProxyFile : public ::testing::Test {
protected:
    cScopedDiskMap mDiskMap;
    cRawProxyCodec mCodec;
};

TEST_F(ProxyFile, FramesAreStoredInStripsOf96Rows) {
    // The heights sit on and around the strip border: 96 fills one strip exactly, 97 adds a strip
    // of a single row, and 200 leaves 200 - 2 * 96 = 8 rows for the third.
    struct {
        int32_t height;
        std::vector<int32_t> rows;
    } cases[] = {
        {100, {96, 4}}, {96, {96}}, {97, {96, 1}}, {1, {1}}, {200, {96, 96, 8}}, {288, {96, 96, 96}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        cProxyFileJPEG file(24, c.height, 0, 1.0);
        const auto picture = SeededPicture(24, c.height, 7);
        ASSERT_TRUE(file.Store(0, *picture, Key(1)));
        EXPECT_EQ(StripRows(file, 0), c.rows);
        EXPECT_TRUE(Shows(file, 0, *picture));
    }
    // Holds only while the process-wide quality has its default, which is why CoderAndQuality sets
    // it back to 50.
    EXPECT_EQ(mCodec.lastQuality, 50);
}

TEST_F(ProxyFile, TableGrowsWithEmptySlots) {
    cProxyFileJPEG file(16, 10, 0, 1.0);
    const auto picture = SeededPicture(16, 10, 3);
    // A negative frame is refused before the table grows, so the count below is still 0.
    EXPECT_FALSE(file.Store(-1, *picture, Key(1)));
    EXPECT_EQ(file.GetFrameCount(), 0);
    ASSERT_TRUE(file.Store(10, *picture, Key(4)));
    EXPECT_EQ(file.GetFrameCount(), 11);
    // Frames -1 and 11 lie just outside the table of 11 slots; 0, 5 and 9 lie inside it but are
    // empty. Both cases must look the same to the caller.
    for (int32_t frame : {-1, 0, 5, 9, 11}) {
        EXPECT_EQ(file.GetImage(frame), nullptr) << frame;
        EXPECT_EQ(file.GetKey(frame), nullptr) << frame;
    }
    ASSERT_NE(file.GetKey(10), nullptr);
    EXPECT_TRUE(*file.GetKey(10) == Key(4));
    EXPECT_FALSE(*file.GetKey(10) == Key(5));
    EXPECT_TRUE(Shows(file, 10, *picture));
}

// A copied frame shares the strips; storing the original again leaves the copy showing the old picture, and an
// image handed out before keeps the old picture too.
TEST_F(ProxyFile, CopiesShareStripsUntilReplaced) {
    // A height of 100 gives two strips, so sharing is tested on more than a single entry.
    cProxyFileJPEG file(16, 100, 0, 1.0);
    const auto before = SeededPicture(16, 100, 1);
    const auto after = SeededPicture(16, 100, 2);
    ASSERT_TRUE(file.Store(3, *before, Key(1)));
    ASSERT_TRUE(file.CopyFrame(3, 7));
    EXPECT_TRUE(file.CopyFrame(3, 3));
    // Frame 5 is an empty slot in a table of 8, while frame 20 in the next check is outside it.
    EXPECT_FALSE(file.CopyFrame(5, 6)); // never stored
    EXPECT_FALSE(file.CopyFrame(20, 6));
    EXPECT_FALSE(file.CopyFrame(3, -1));
    EXPECT_EQ(file.GetStrips(7), file.GetStrips(3));
    // One reference for each of the two frame records; GetStrips adds none.
    EXPECT_EQ(cDiskMap::RefCount(file.GetStrips(3)[0]), 2);
    // Taken before frame 3 is replaced: it holds its own coded bytes, so it must still draw the
    // old picture at the end.
    std::unique_ptr<cProxyFile::cProxyImage> early(file.GetImage(3));
    ASSERT_TRUE(file.Store(3, *after, Key(2)));
    // Replacing frame 3 released its reference, leaving frame 7 as the only holder.
    EXPECT_EQ(cDiskMap::RefCount(file.GetStrips(7)[0]), 1);
    EXPECT_TRUE(Shows(file, 7, *before));
    EXPECT_TRUE(*file.GetKey(7) == Key(1));
    EXPECT_TRUE(Shows(file, 3, *after));
    cRGBABlock target(16, 100);
    ASSERT_TRUE(early->Draw(&target));
    EXPECT_EQ(std::memcmp(target.Pixels(), before->Pixels(), 16 * 100 * 4), 0);
}

TEST_F(ProxyFile, ClearFromEmptiesTheTail) {
    // Ten frames are stored each time. Starting at 10 changes nothing, and starting at 15 grows
    // the table to 15 with slots 10 to 14 empty.
    struct {
        int32_t start;
        int32_t count;
        int32_t firstEmpty;
    } cases[] = {{4, 10, 4}, {0, 10, 0}, {10, 10, 10}, {15, 15, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        cProxyFileJPEG file(8, 8, 0, 1.0);
        const auto picture = SeededPicture(8, 8, 9);
        for (int32_t frame = 0; frame < 10; ++frame)
            ASSERT_TRUE(file.Store(frame, *picture, Key(uint8_t(frame))));
        file.ClearFrom(c.start);
        EXPECT_EQ(file.GetFrameCount(), c.count);
        for (int32_t frame = 0; frame < c.count; ++frame)
            EXPECT_EQ(file.GetKey(frame) != nullptr, frame < c.firstEmpty) << frame;
    }
}

// Without a coder nothing is stored; the quality setting reaches the coder unchanged.
TEST_F(ProxyFile, CoderAndQuality) {
    const auto picture = SeededPicture(8, 8, 5);
    {
        cProxyFileJPEG file(8, 8, 0, 1.0);
        // Null brings back the default coder, whose Compress returns false, so every strip fails.
        nProxyFiles::InstallHooks(nullptr);
        EXPECT_FALSE(file.Store(0, *picture, Key(1)));
        EXPECT_EQ(file.GetKey(0), nullptr); // a key without strips would never be composed again
        EXPECT_EQ(file.GetImage(0), nullptr);
        // The fixture's coder must be back before the next block, which expects its later store to
        // succeed.
        nProxyFiles::InstallHooks(&mCodec);
    }
    {
        // A strip the disk map refuses loses the whole frame, never only its rows.
        cProxyFileJPEG file(8, 300, 0, 1.0);
        // 300 rows need four strips, more than the one store let through below, so the frame fails
        // after part of it could be stored.
        const auto tall = SeededPicture(8, 300, 6);
        cDiskMap::cFaults faults;
        faults.storesLetThrough = 1;
        faults.stores = -1;
        cDiskMap::SetFaultsForTesting(faults);
        // The result is kept in a local so that the faults are cleared before anything is checked
        // or stored again.
        const bool stored = file.Store(0, *tall, Key(1));
        cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
        EXPECT_FALSE(stored);
        EXPECT_EQ(file.GetKey(0), nullptr);
        // The slot left empty by the failure must accept the same frame once the disk map works.
        ASSERT_TRUE(file.Store(0, *tall, Key(1)));
        EXPECT_TRUE(Shows(file, 0, *tall));
    }
    // Both ends of the quality range, read back from what the coder was last given.
    for (int32_t quality : {1, 100}) {
        SetProxyJPEGQuality(quality);
        cProxyFileJPEG file(8, 8, 0, 1.0);
        ASSERT_TRUE(file.Store(0, *picture, Key(1)));
        EXPECT_EQ(mCodec.lastQuality, quality);
    }
    SetProxyJPEGQuality(50);
}

} // namespace
