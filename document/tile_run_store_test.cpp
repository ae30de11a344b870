/*
 * Checks the run store, the tile coder, and the tile data that image lists and layers hand over.
 * Most tests follow one path: fill an image with random pixels, obtain tile pointers, decode them
 * through DecodeTilePointers and compare the result with the source. Marker entries put into the
 * pointer array beforehand show whether a call appends to it or empties it first.
 */
#include "document/tile_run_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layers/pack_anim_parent.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

// Decodes tile pointers (one per 64-pixel tile, null = untouched) into an image of the given size.
std::unique_ptr<cRGBABlock> DecodeTilePointers(const cPointerArray& tiles, int32_t width, int32_t height) {
    auto decoded = std::make_unique<cRGBABlock>(width, height);
    cRGBABlock& image = *decoded;
    // Null tiles are skipped below, so their area keeps this cleared state.
    image.Clear();
    const int32_t columns = (width + kImageTileSize - 1) / kImageTileSize;
    // Also catches markers left in the array, since they would raise the count.
    EXPECT_EQ(tiles.Count(), columns * ((height + kImageTileSize - 1) / kImageTileSize));
    for (int32_t i = 0; i < tiles.Count(); ++i) {
        const auto* at = static_cast<const uint8_t*>(tiles[i]);
        if (at == nullptr) {
            continue;
        }
        // Coded lengths are not stored, so the worst case serves as the read limit; the tile
        // itself usually ends earlier.
        const uint8_t* end = at + kMaxTileDataBytes;
        int32_t left, top, w, h;
        cImageTiles::TileRect(i, columns, width, height, left, top, w, h);
        for (int32_t row = 0; row < h && at != nullptr; ++row) {
            // Each call returns where the next row's code starts, or null on bad data, which stops
            // the loop and fails the check below.
            at = DecodeRLEBlock32(at, end, image.Row(top + row) + left, w);
        }
        EXPECT_NE(at, nullptr) << "tile " << i;
    }
    return decoded;
}

TEST(TileRunStore, ChunksAreFilledBackToBackAndGrowForLargeData) {
    cTileRunStore store(100);
    EXPECT_EQ(store.Allocate(0), nullptr);
    uint8_t* a = store.Allocate(60);
    uint8_t* b = store.Allocate(30);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 60);
    EXPECT_EQ(store.ChunkCount(), 1);
    EXPECT_EQ(store.UsedInLastChunk(), 90);

    uint8_t* c = store.Allocate(20); // does not fit the 10 bytes left
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(store.ChunkCount(), 2);
    EXPECT_EQ(store.UsedInLastChunk(), 20);
    store.GiveBack(15);
    // Giving back 15 of 20 bytes leaves 5 used, so 80 more fit in the 100-byte chunk and start at
    // c + 5.
    EXPECT_EQ(store.Allocate(80), c + 5);

    uint8_t* big = store.Allocate(500); // larger than a chunk: a chunk of its own size
    ASSERT_NE(big, nullptr);
    // Touches the last byte to show that the whole room is writable.
    big[499] = 1;
    EXPECT_EQ(store.ChunkCount(), 3);
    store.Clear();
    EXPECT_EQ(store.ChunkCount(), 0);
    EXPECT_EQ(store.UsedInLastChunk(), 0);
}

TEST(TileRunStore, EncodedTilesDecodeToTheImage) {
    std::mt19937 random(3);
    // The sizes cover exact tiles, cut edges, a single pixel and a one-pixel-wide column: 65 x 130
    // gives 2 x 3 = 6 tiles.
    for (const auto& size : std::vector<std::pair<int32_t, int32_t>>{{128, 128}, {100, 70}, {1, 1}, {65, 130}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        cRGBABlock image(size.first, size.second);
        FillRandom(image, random);
        // A fully transparent bottom row adds a long run to the otherwise random data; in the 1 x
        // 1 case it is the whole image.
        for (int32_t x = 0; x < size.first; ++x) {
            image.At(x, size.second - 1) = cRGBAPixel{0, 0, 0, 0};
        }
        cTileRunStore store;
        cPointerArray tiles;
        tiles.Append(nullptr); // appended to, not emptied
        ASSERT_TRUE(EncodeTiles(image, store, tiles));
        // The marker must go before decoding, because the decoder takes the array index as the
        // tile index.
        tiles.RemoveAt(0);
        EXPECT_TRUE(SamePixels(*DecodeTilePointers(tiles, size.first, size.second), image));
        EXPECT_EQ(store.ChunkCount(), 1);
    }
}

// Fixture for tests that need the disk map. GoogleTest builds a new one for each test, so the
// random sequence restarts from the same seed, and a failed assertion in SetUp keeps the test body
// from running.
class TileData : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDiskMap.IsOpen()); }

    cScopedDiskMap mDiskMap;
    std::mt19937 mRandom{11};
};

TEST_F(TileData, CopiesOutliveTheEntryTheyCameFrom) {
    cImageList list("test", 130, 70, 1.0);
    cRGBABlock image(130, 70);
    FillRandom(image, mRandom);
    ASSERT_NE(list.InsertImage(&image, -1), 0u);
    ASSERT_NE(list.InsertLink(0), 0u);

    cTileRunStore store(4096); // small chunks: copies spread over several
    cPointerArray tiles;
    tiles.Append(nullptr, 3);                                // a tile set empties the array first
    // 130 x 70 makes 3 x 2 = 6 tiles; had the three markers survived, the decoder would count 9.
    ASSERT_TRUE(list.GetTileData(1, store, tiles, nullptr)); // the link shows entry 0
    EXPECT_GT(store.ChunkCount(), 1);

    // Entry 0 is overwritten and the link removed before decoding, so the comparison holds only if
    // the tiles no longer depend on the list.
    cRGBABlock other(130, 70);
    FillRandom(other, mRandom);
    ASSERT_EQ(list.SetImage(other, 0), 1);
    ASSERT_TRUE(list.RemoveImage(1));
    EXPECT_TRUE(SamePixels(*DecodeTilePointers(tiles, 130, 70), image));
}

TEST_F(TileData, EmptyMissingAndPackedEntries) {
    cImageList list("test", 128, 65, 1.0);
    ASSERT_NE(list.InsertImage(nullptr, -1), 0u);
    cTileRunStore store;
    cPointerArray tiles;
    // Any non-null pointer serves as the marker; it is never dereferenced. 128 x 65 then adds 2 x
    // 2 = 4 nulls behind it.
    tiles.Append(&store);
    ASSERT_TRUE(list.GetTileData(0, store, tiles, nullptr));
    ASSERT_EQ(tiles.Count(), 1 + 4); // nulls appended without emptying
    for (int32_t i = 1; i < tiles.Count(); ++i) {
        EXPECT_EQ(tiles[i], nullptr);
    }
    // Indexes just past the end and below zero are refused, and the array keeps its five entries.
    EXPECT_FALSE(list.GetTileData(1, store, tiles, nullptr));
    EXPECT_FALSE(list.GetTileData(-1, store, tiles, nullptr));
    EXPECT_EQ(tiles.Count(), 5);

    // A packed frame that cannot be decoded is refused rather than composed as a transparent image.
    auto* source = new cPackAnimParent(cWString(u"/nonexistent/frames.png"), 1, 0, 1, 128, 65, 0, 128, 65, 0, 2, 0, 0);
    cImageList packed(128, 65, cPackAnimParent::GetItem(source, 0), 2, 1.0);
    cRGBABlock work(128, 65);
    // Refusal is expected both with and without a work image, again leaving the array alone.
    EXPECT_FALSE(packed.GetTileData(0, store, tiles, &work));
    EXPECT_FALSE(packed.GetTileData(0, store, tiles, nullptr));
    EXPECT_EQ(tiles.Count(), 5);
}

TEST_F(TileData, LayerHandsOverTheShownImageOfAFrame) {
    cLayer layer(nullptr, 70, 70, cLayer::kTypeSequence);
    layer.mFirstFrame = 4;
    layer.mLastFrame = 4;
    ASSERT_TRUE(layer.InsertEmptyFrame(4));
    cRGBABlock image(70, 70);
    FillRandom(image, mRandom);
    ASSERT_EQ(layer.SetImage(image, 5, nullptr), 1);

    cTileRunStore store;
    cPointerArray tiles;
    ASSERT_TRUE(layer.GetImageTileData(5, store, tiles, nullptr));
    EXPECT_TRUE(SamePixels(*DecodeTilePointers(tiles, 70, 70), image));
    // Frames on either side of the filled range are refused. The pixel comparison comes first,
    // while the array holds just the tiles of frame 5.
    EXPECT_FALSE(layer.GetImageTileData(6, store, tiles, nullptr));
    EXPECT_FALSE(layer.GetImageTileData(3, store, tiles, nullptr));

    cLayer video(nullptr, 70, 70, cLayer::kTypeVideo);
    cRGBABlock work(70, 70);
    // A video layer refuses even when a work image is supplied.
    EXPECT_FALSE(video.GetImageTileData(0, store, tiles, &work));
}

} // namespace
