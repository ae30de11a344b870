/*
 * These tests check the image list as a store of pictures cut into 64-pixel tiles, which are
 * run-length coded, kept in a disk map and shared by reference count. Images go in whole or with a
 * map of dirty tiles and come back as pixels, blends, thumbnails or referenced tile entries. The
 * cases follow what is shared, what is replaced on a change, and what stays untouched when a store
 * fails. Others cover entry order, exposure counts, the common scratch buffer and reading while
 * another thread commits. Tile sets and entries are inspected directly under the store's process
 * lock.
 */
#include "document/image_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "document/image_tiles.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "foundation/disk_block_store.h"
#include "foundation/memory_releaser.h"
#include "foundation/process_lock.h"
#include "image/blending_modes.h"
#include "image/image_transforms.h"
#include "image/internal/rle_test_support.h"
#include "image/rgba_block.h"

namespace {

// Channels are listed blue, green, red, alpha. Red is partly transparent and premultiplied, blue
// is opaque, so the two exercise different blending paths.
constexpr cRGBAPixel kListRed{0, 0, 200, 200};
constexpr cRGBAPixel kListBlue{180, 0, 0, 255};

// Counts the live tile nodes before a test and again once its lists are gone, so a reference
// leaked anywhere in a test fails in TearDown. Lists that a test keeps as locals are destroyed
// when its body ends, before that count is taken.
class ImageStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        // Taken as a base rather than assumed zero, because the node count is shared by everything
        // in the process.
        mBaseNodes = LiveTileNodeCount();
    }
    void TearDown() override {
        mLists.clear();
        // Every tile node handed out by a test went back to the pool with its last tile set.
        EXPECT_EQ(LiveTileNodeCount(), mBaseNodes);
    }
    // The fixture owns the list. The returned pointer stays valid until TearDown even when more
    // lists are added, as the vector moves the owners and not the lists.
    cImageList* NewList(int32_t width, int32_t height) {
        mLists.push_back(std::make_unique<cImageList>("test", width, height, 1.0));
        return mLists.back().get();
    }
    // The lock covers only the lookup, so the result may be used as long as some entry still holds
    // that set. Tests also call this with the lock already held, which relies on the lock nesting
    // within one thread. A missing entry gives null.
    static cImageTiles* TilesAt(cImageList* list, int32_t position) {
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        cLayerImage* entry = list->GetEntry(position);
        return entry != nullptr ? entry->mTiles : nullptr;
    }
    // A failed read is reported as a test failure, yet the block is still returned, so the
    // comparison that follows can run.
    static std::unique_ptr<cRGBABlock> Decode(cImageList* list, int32_t position) {
        auto image = std::make_unique<cRGBABlock>(list->Width(), list->Height());
        EXPECT_EQ(list->GetImage(image.get(), position), 1);
        return image;
    }

    // The coded bytes of a tile.
    static std::vector<uint8_t> TileBytes(const cImageTile* tile) {
        // The data entry has to stay put between asking for its length and reading it, so both
        // happen under one hold of the lock.
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        std::vector<uint8_t> bytes(size_t(tile->DataLength()));
        EXPECT_TRUE(cDiskMapEntry::Read(tile->mData, bytes.data(), int32_t(bytes.size())));
        return bytes;
    }
    // A new last entry whose tile set holds these coded tiles, as a record written elsewhere may bring them; its
    // position.
    static int32_t AppendTiles(cImageList* list, const std::vector<std::vector<uint8_t>>& tiles) {
        // The entry is inserted empty and found again by id once the lock is held, as the insert
        // returns an id and not a position.
        const uint32_t id = list->InsertImage(nullptr, list->Count());
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        const int32_t position = list->FindImageId(id);
        cImageTiles* set = cImageTiles::Create(*list, nullptr);
        // The loop below indexes the caller's tiles by the set's own count, so the caller must
        // supply one coded tile per slot, row by row: four for a 100 x 70 list.
        EXPECT_EQ(set->TileCount(), int32_t(tiles.size()));
        for (int32_t i = 0; i < set->TileCount(); ++i) {
            cImageTile* tile = NewTile(tiles[size_t(i)].data(), int32_t(tiles[size_t(i)].size()));
            EXPECT_NE(tile, nullptr);
            set->SetTile(i, tile);
        }
        // The set is hung into the entry by hand, past the coder, which is what lets damaged or
        // oddly coded tiles into the list. From here on the list owns it.
        list->GetEntry(position)->mTiles = set;
        return position;
    }

    // Declared before the lists, so that it would outlive them even without the explicit clear in
    // TearDown.
    cScopedDiskMap mDiskMap;
    std::vector<std::unique_ptr<cImageList>> mLists;
    int64_t mBaseNodes = 0;
    // The fixed seed, fresh for each test, makes every run see the same pixels.
    std::mt19937 mRandom{7};
};

TEST_F(ImageStore, StoredImagesReadBackPixelIdentical) {
    struct cCase {
        int32_t width;
        int32_t height;
    };
    // These sizes give exact tiles, tiles cut at the right and bottom, a single pixel, and a last
    // tile row one pixel high. 200 x 130 makes 4 x 3 tiles.
    const cCase cases[] = {{128, 128}, {100, 70}, {1, 1}, {64, 65}, {200, 130}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cImageList* list = NewList(c.width, c.height);
        cRGBABlock image(c.width, c.height);
        FillRandom(image, mRandom);
        // Half transparent rows make repeat runs as well as literals.
        for (int32_t x = 0; x < c.width; ++x) {
            image.At(x, 0) = cRGBAPixel{0, 0, 0, 0};
        }
        ASSERT_NE(list->InsertImage(&image, -1), 0u);
        EXPECT_TRUE(SamePixels(*Decode(list, 0), image));
        cRGBABlock second(c.width, c.height);
        FillRandom(second, mRandom);
        // Storing over an existing entry must replace all of its tiles; pixels of the first image
        // would show up in the comparison.
        ASSERT_EQ(list->SetImage(second, 0), 1);
        EXPECT_TRUE(SamePixels(*Decode(list, 0), second));
    }
}

// The store gives back exactly the pixels it took, premultiplied or not (pictures brought in from elsewhere and some
// kernels leave colour above alpha), at sizes that cut tiles at every edge; none of the target's old pixels survive.
// The thumbnail and the tile difference read the same pixels.
TEST_F(ImageStore, EveryPixelPatternReadsBackExactly) {
    struct cPattern {
        const char* name;
        std::function<cRGBAPixel(std::mt19937&)> pixel;
    };
    const cPattern patterns[] = {
        {"premultiplied", [](std::mt19937& r) { return RandomPremultiplied(r, 1)[0]; }},
        {"colour above alpha",
         [](std::mt19937& r) {
             // Alpha is at most 199, so alpha + 1 + 54 is at most 254 and does not wrap. Blue and
             // red therefore lie above alpha for every pixel, while green is left to chance.
             const uint8_t a = uint8_t(r() % 200);
             return cRGBAPixel{uint8_t(a + 1 + r() % 55), uint8_t(r()), uint8_t(a + 1 + r() % 55), a};
         }},
        {"alpha 0 with colour",
         [](std::mt19937& r) {
             // Red is fixed at 1 so that no pixel is entirely zero: a store that judged emptiness
             // by alpha alone would drop these tiles.
             return cRGBAPixel{uint8_t(r()), uint8_t(r()), 1, 0};
         }},
        {"random bytes",
         [](std::mt19937& r) {
             return cRGBAPixel{uint8_t(r()), uint8_t(r()), uint8_t(r()), uint8_t(r())};
         }},
    };
    struct cSize {
        int32_t width;
        int32_t height;
    };
    const cSize sizes[] = {{1, 1}, {63, 1}, {64, 64}, {65, 65}, {130, 70}};
    // Fills every target before it is read into, so a pixel that the store skips is visible as
    // this value.
    const cRGBAPixel old{1, 2, 3, 4};
    for (const cPattern& pattern : patterns) {
        for (const cSize& size : sizes) {
            SCOPED_TRACE(testing::Message() << pattern.name << ", " << size.width << " x " << size.height);
            cImageList* list = NewList(size.width, size.height);
            cRGBABlock image(size.width, size.height);
            // Against a null set the difference is taken from transparency, so it must equal the
            // plain sum of all four channels. That catches a tile left out of the difference as
            // well as one decoded wrongly.
            int64_t channelSum = 0;
            for (int32_t y = 0; y < size.height; ++y) {
                for (int32_t x = 0; x < size.width; ++x) {
                    // Stretches of equal pixels so that repeat runs are stored as well as literals.
                    image.At(x, y) = x > 0 && mRandom() % 3 == 0 ? image.At(x - 1, y) : pattern.pixel(mRandom);
                    const cRGBAPixel& p = image.At(x, y);
                    channelSum += p.b + p.g + p.r + p.a;
                }
            }
            ASSERT_NE(list->InsertImage(&image, -1), 0u);
            cRGBABlock target(size.width, size.height);
            FillPixel(target, old);
            EXPECT_EQ(list->GetImage(&target, 0), 1);
            EXPECT_TRUE(SamePixels(target, image));

            std::unique_ptr<cRGBABlock> expected(MakeThumbnail(image, kThumbnailSize));
            ASSERT_NE(expected, nullptr);
            // The target has the size of the stored thumbnail, so no scaling comes between the
            // stored bytes and the comparison.
            cRGBABlock thumbnail(expected->Width(), expected->Height());
            FillPixel(thumbnail, old);
            list->GetThumbnail(0, &thumbnail);
            EXPECT_TRUE(SamePixels(thumbnail, *expected));

            // Difference reads the tiles directly from the sets, so the lock is held around it and
            // around the nested lookup.
            nOS::cProcessLockGuard hold(GetImageStoreLock());
            EXPECT_EQ(cImageTiles::Difference(TilesAt(list, 0), nullptr), channelSum);
        }
    }
}

// A tile that cannot be decoded fails the read instead of leaving the target's old pixels in its place.
TEST_F(ImageStore, TileThatCannotBeDecodedFailsTheRead) {
    cImageList* list = NewList(100, 70);
    cRGBABlock image(100, 70);
    FillRandom(image, mRandom);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    std::vector<std::vector<uint8_t>> tiles;
    // A 100 x 70 image has four tiles. The last one, 36 x 6 pixels, is the one damaged below.
    for (int32_t i = 0; i < 4; ++i) {
        tiles.push_back(TileBytes(TilesAt(list, 0)->Tile(i)));
    }
    std::vector<uint8_t> truncated = tiles[3];
    truncated.pop_back();
    std::vector<uint8_t> rowShort = tiles[3];
    // Five bytes are one run header and one four-byte pixel. The row ends three pixels short and
    // the other rows are absent altogether.
    rowShort.resize(5);
    rowShort[0] = 0xE0; // one repeat of 33 pixels where the tile is 36 wide
    struct cCase {
        const char* name;
        std::vector<uint8_t> tile;
    };
    const cCase cases[] = {
        {"last byte missing", truncated},
        {"rows missing", rowShort},
        {"fillers only", {0x80, 0x80}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a new copy, and the first three tiles stay good: one bad tile has to
        // be enough to fail the whole read.
        std::vector<std::vector<uint8_t>> damaged = tiles;
        damaged[3] = c.tile;
        const int32_t position = AppendTiles(list, damaged);
        cRGBABlock target(100, 70);
        FillPixel(target, kListBlue);
        EXPECT_EQ(list->GetImage(&target, position), 0);
    }
}

// Tiles written elsewhere may hold filler bytes: read, composed and compared, they are the pixels of their runs.
TEST_F(ImageStore, TilesHoldingFillersAreTheirPixels) {
    cImageList* list = NewList(100, 70);
    cRGBABlock image(100, 70);
    FillRandom(image, mRandom);
    // Row 3 crosses the two upper tiles and row 66 the two lower ones, so each tile holds repeat
    // runs beside its random literals and offers all the places where fillers can go.
    for (int32_t x = 0; x < 100; ++x) {
        image.At(x, 3) = cRGBAPixel{0, 0, 0, 0};
        image.At(x, 66) = kListRed;
    }
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    std::vector<std::vector<uint8_t>> filled;
    for (int32_t i = 0; i < 4; ++i) {
        int32_t left, top, width, height;
        cImageTiles::TileRect(i, 2, 100, 70, left, top, width, height);
        // The first three tiles try one filler place each, the last one all of them together, so a
        // decoder that mishandles a single place fails in a tile of its own.
        filled.push_back(InsertRLEFillers(TileBytes(TilesAt(list, 0)->Tile(i)), width, height,
                                          i == 0   ? kFillerRowStart
                                          : i == 1 ? kFillerBetweenRuns
                                          : i == 2 ? kFillerRowEnd
                                                   : kFillerRowStart | kFillerBetweenRuns | kFillerRowEnd));
    }
    const int32_t position = AppendTiles(list, filled);
    EXPECT_TRUE(SamePixels(*Decode(list, position), image));
    // Both targets start from the same blue and take the same blend, once from the plain entry and
    // once from the one with fillers. Only the reading of the runs can make them differ.
    for (const int32_t mode : {kBlendColor, kBlendMultiply, kBlendCopy}) {
        cRGBABlock expected(100, 70), composed(100, 70);
        FillPixel(expected, kListBlue);
        FillPixel(composed, kListBlue);
        EXPECT_EQ(list->BlendImage(&expected, 0, 200, mode), 1);
        EXPECT_EQ(list->BlendImage(&composed, position, 200, mode), 1);
        EXPECT_TRUE(SamePixels(composed, expected)) << "mode " << mode;
    }
    {
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        // Against transparency, so that a tile left out (read as 0) would show.
        const int64_t stored = cImageTiles::Difference(TilesAt(list, 0), nullptr);
        EXPECT_GT(stored, 0);
        EXPECT_EQ(cImageTiles::Difference(TilesAt(list, position), nullptr), stored);
    }

    // A transparent tile with fillers is still transparent.
    cImageList* small = NewList(30, 20);
    std::vector<uint8_t> clear;
    for (int32_t row = 0; row < 20; ++row) {
        // The header counts as 257 minus its value: 257 - 0xE3 = 30, the full width. One such run
        // for each of the 20 rows codes the tile.
        clear.insert(clear.end(), {0xE3, 0, 0, 0, 0}); // a repeat of 30 transparent pixels
    }
    const int32_t empty = AppendTiles(small, {InsertRLEFillers(clear, 30, 20, kFillerRowStart | kFillerRowEnd)});
    // The entry was never marked empty by a store, so the answer has to come from the tile's runs,
    // with the fillers passed over.
    EXPECT_TRUE(small->IsImageEmpty(empty));
}

TEST_F(ImageStore, TileGeometryAndFlatColourSharing) {
    cImageList* square = NewList(128, 128);
    cRGBABlock flat(128, 128);
    FillPixel(flat, kListRed);
    ASSERT_NE(square->InsertImage(&flat, -1), 0u);
    cImageTiles* tiles = TilesAt(square, 0);
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(tiles->TileCount(), 4);
    // All four tiles are full 64 x 64 squares of one colour and code to the same bytes, so one
    // stored tile serves every slot.
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(tiles->Tile(i), tiles->Tile(0));
    }
    // Sharing is counted per slot and not per set: four slots in one set make four references to
    // the data.
    EXPECT_EQ(cDiskMap::RefCount(tiles->Tile(0)->mData), 4);

    // 100 x 70: 2 x 2 tiles of 64/36 by 64/6 pixels, all coded differently.
    cImageList* odd = NewList(100, 70);
    cRGBABlock oddFlat(100, 70);
    FillPixel(oddFlat, kListRed);
    ASSERT_NE(odd->InsertImage(&oddFlat, -1), 0u);
    cImageTiles* oddTiles = TilesAt(odd, 0);
    ASSERT_EQ(oddTiles->Columns(), 2);
    ASSERT_EQ(oddTiles->Rows(), 2);
    for (int32_t i = 0; i < 4; ++i) {
        // The same colour at 64 x 64, 36 x 64, 64 x 6 and 36 x 6 gives different codes, so no pair
        // may share a tile.
        for (int32_t j = i + 1; j < 4; ++j) {
            EXPECT_NE(oddTiles->Tile(i), oddTiles->Tile(j));
        }
    }
    int32_t left, top, width, height;
    // With two columns, tile 3 is column 1, row 1. It starts at 64, 64 and keeps what is left of
    // the image: 100 - 64 = 36 wide and 70 - 64 = 6 high.
    cImageTiles::TileRect(3, 2, 100, 70, left, top, width, height);
    EXPECT_EQ(left, 64);
    EXPECT_EQ(top, 64);
    EXPECT_EQ(width, 36);
    EXPECT_EQ(height, 6);
    EXPECT_TRUE(SamePixels(*Decode(odd, 0), oddFlat));
}

TEST_F(ImageStore, SamePixelsTwiceKeepTileSetAndContentId) {
    cImageList* list = NewList(150, 90);
    cRGBABlock image(150, 90);
    FillRandom(image, mRandom);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    cImageTiles* before = TilesAt(list, 0);
    const cGUID content = list->GetContentAUID(0);
    const cGUID identity = list->GetImageAUID(0);
    const int64_t nodes = LiveTileNodeCount();
    ASSERT_EQ(list->SetImage(image, 0), 1);
    // Every tile is marked although none has changed. The map is a hint about where to look; the
    // comparison of the pixels decides whether anything is stored.
    std::vector<uint8_t> dirty(size_t(list->TileCount()), 1);
    ASSERT_EQ(list->SetImageDirty(image, 0, dirty.data()), 1);
    // The same set and content id mean that whoever keeps results by content id need not redo them
    // after a store without effect.
    EXPECT_EQ(TilesAt(list, 0), before);
    EXPECT_EQ(list->GetContentAUID(0), content);
    EXPECT_EQ(list->GetImageAUID(0), identity);
    EXPECT_EQ(LiveTileNodeCount(), nodes) << "no tile stored";
}

// A change inside one tile replaces only that tile; entries that shared the old set keep the old image.
TEST_F(ImageStore, ChangeInOneTileIsCopyOnWrite) {
    cImageList* list = NewList(256, 256);
    cRGBABlock image(256, 256);
    FillRandom(image, mRandom);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    // The duplicate holds the same set as the original. It also keeps that set alive after entry 0
    // is given a new one, so the old tiles can still be examined below.
    ASSERT_TRUE(list->DuplicateImage(0));
    cImageTiles* old = TilesAt(list, 0);
    ASSERT_EQ(TilesAt(list, 1), old);
    std::vector<int32_t> oldReferences;
    for (int32_t i = 0; i < old->TileCount(); ++i) {
        // Recorded after duplicating, so that the new set made by the store is the only thing that
        // can raise these counts.
        oldReferences.push_back(cDiskMap::RefCount(old->Tile(i)->mData));
    }
    const cGUID oldContent = list->GetContentAUID(0);

    auto changed = std::make_unique<cRGBABlock>(256, 256);
    cRGBABlock::CopyPixelsTo(&image, changed.get());
    // Tile 5 is column 1, row 1: pixels 64..127 both ways; change one away from its left column.
    changed->At(100, 90) = cRGBAPixel{1, 2, 3, 255};
    // 256 x 256 makes 4 x 4 tiles, numbered row by row, so column 1, row 1 is 1 * 4 + 1 = 5.
    std::vector<uint8_t> dirty(16, 0);
    dirty[5] = 1;
    ASSERT_EQ(list->SetImageDirty(*changed, 0, dirty.data()), 1);
    EXPECT_EQ(dirty, std::vector<uint8_t>(16, 0)) << "the store clears the dirty map";

    cImageTiles* now = TilesAt(list, 0);
    // A set that two entries share must not be edited in place, or the duplicate would show the
    // change too. The store builds a second set instead.
    ASSERT_NE(now, old);
    for (int32_t i = 0; i < now->TileCount(); ++i) {
        if (i == 5) {
            EXPECT_NE(now->Tile(i), old->Tile(i));
        } else {
            EXPECT_EQ(now->Tile(i), old->Tile(i));
            // The new set refers to each unchanged tile once more and stores no copy of it.
            EXPECT_EQ(cDiskMap::RefCount(now->Tile(i)->mData), oldReferences[size_t(i)] + 1);
        }
    }
    // The content id moves with the pixels: the changed entry gets another one, while the
    // duplicate keeps both the old id and the old image.
    EXPECT_NE(list->GetContentAUID(0), oldContent);
    EXPECT_EQ(list->GetContentAUID(1), oldContent);
    EXPECT_TRUE(SamePixels(*Decode(list, 0), *changed));
    EXPECT_TRUE(SamePixels(*Decode(list, 1), image));
}

TEST_F(ImageStore, EqualImageAfterAnEntryReusesItsTiles) {
    cImageList* list = NewList(200, 100);
    cRGBABlock image(200, 100);
    FillRandom(image, mRandom);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    const int64_t nodes = LiveTileNodeCount();
    // Inserting at position 0 places the entry after 0, so the new image is compared with its
    // neighbour and finds all its tiles there.
    ASSERT_NE(list->InsertImage(&image, 0), 0u);
    EXPECT_EQ(LiveTileNodeCount(), nodes) << "no new tile stored";
    cImageTiles* first = TilesAt(list, 0);
    cImageTiles* second = TilesAt(list, 1);
    // Only the tiles are shared. Each entry has a set and a content id of its own, so equal pixels
    // do not imply equal content ids.
    ASSERT_NE(second, first);
    for (int32_t i = 0; i < first->TileCount(); ++i) {
        EXPECT_EQ(second->Tile(i), first->Tile(i));
    }
    EXPECT_NE(list->GetContentAUID(1), list->GetContentAUID(0));
}

TEST_F(ImageStore, EmptinessAndClearing) {
    cImageList* list = NewList(70, 70);
    cRGBABlock image(70, 70);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    EXPECT_TRUE(list->IsImageEmpty(0));
    // A single pixel with alpha 0 but green 9, in the six-row tile at the bottom left. Emptiness
    // looks at all channels and all tiles, so this image is not empty.
    image.At(3, 69) = cRGBAPixel{0, 9, 0, 0};
    ASSERT_EQ(list->SetImage(image, 0), 1);
    EXPECT_FALSE(list->IsImageEmpty(0));
    ASSERT_NE(list->InsertImage(nullptr, 0), 0u);
    EXPECT_TRUE(list->IsImageEmpty(1));
    // Entries without pixels share one fixed content id, whether they were inserted empty or
    // cleared later.
    EXPECT_EQ(list->GetContentAUID(1), EmptyImageAUID());
    EXPECT_TRUE(list->ClearImage(0));
    EXPECT_TRUE(list->IsImageEmpty(0));
    EXPECT_EQ(list->GetContentAUID(0), EmptyImageAUID());
    // A missing entry is neither cleared nor reported as empty, so a false from IsImageEmpty does
    // not prove that the entry exists.
    EXPECT_FALSE(list->ClearImage(5));
    EXPECT_FALSE(list->IsImageEmpty(5));
}

TEST_F(ImageStore, CloneAndCopiesShareUntilStored) {
    cImageList* list = NewList(90, 90);
    cRGBABlock red(90, 90);
    FillPixel(red, kListRed);
    cRGBABlock blue(90, 90);
    FillPixel(blue, kListBlue);
    ASSERT_NE(list->InsertImage(&red, -1), 0u);
    list->SetImageName(0, cWString(u"one"));
    list->SetImageMark(0, 7);
    std::unique_ptr<cImageList> clone(cImageList::Clone(list));
    ASSERT_NE(clone, nullptr);
    // Differs compares what the lists show. The clone has new list and entry ids and still counts
    // as equal, because names, marks and contents agree.
    EXPECT_FALSE(cImageList::Differs(list, clone.get()));
    EXPECT_NE(clone->UniqueId(), list->UniqueId());
    EXPECT_NE(clone->GetImageId(0), list->GetImageId(0));
    EXPECT_EQ(clone->GetContentAUID(0), list->GetContentAUID(0));
    EXPECT_EQ(clone->GetImageMark(0), 7u);

    // The clone shared its content with the list until this store, which must leave the original
    // red.
    ASSERT_EQ(clone->SetImage(blue, 0), 1);
    EXPECT_TRUE(cImageList::Differs(list, clone.get()));
    EXPECT_TRUE(SamePixels(*Decode(list, 0), red));
    EXPECT_TRUE(SamePixels(*Decode(clone.get(), 0), blue));

    // Copy into another list, then swap with it: places stay, contents and ids move.
    cImageList* other = NewList(90, 90);
    // The returned id is the one the copy has in the target list, and the name travels with it.
    const uint32_t copied = list->CopyImageTo(0, other, 0);
    ASSERT_NE(copied, 0u);
    EXPECT_EQ(other->FindImageId(copied), 0);
    EXPECT_EQ(other->GetImageName(0), cWString(u"one"));
    const uint32_t cloneId = clone->GetImageId(0);
    // The entry that was blue in the clone now sits in the other list under its old id, and the
    // red one takes its place.
    ASSERT_TRUE(other->SwapImages(0, clone.get(), 0));
    EXPECT_EQ(other->GetImageId(0), cloneId);
    EXPECT_TRUE(SamePixels(*Decode(other, 0), blue));
    EXPECT_TRUE(SamePixels(*Decode(clone.get(), 0), red));

    // One pixel of width is enough to refuse both calls, because tiles of lists with different
    // sizes do not fit each other.
    cImageList wrongSize("w", 91, 90, 1.0);
    EXPECT_EQ(list->CopyImageTo(0, &wrongSize, 0), 0u);
    EXPECT_FALSE(list->SwapImages(0, &wrongSize, 0));
    EXPECT_EQ(wrongSize.Count(), 0);
}

TEST_F(ImageStore, WrongSizesAndMissingEntriesChangeNothing) {
    cImageList* list = NewList(64, 64);
    cRGBABlock image(64, 64);
    FillPixel(image, kListRed);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    cRGBABlock wrong(63, 64);
    FillPixel(wrong, kListBlue);
    EXPECT_EQ(list->GetImage(&wrong, 0), 0);
    // A refused read must leave the caller's block as it was, not cleared or half filled.
    EXPECT_EQ(wrong.At(0, 0), kListBlue);
    EXPECT_EQ(list->SetImage(wrong, 0), 0);
    // The size is checked before the list changes, so a refused image leaves no empty entry
    // behind.
    EXPECT_EQ(list->InsertImage(&wrong, 0), 0u);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->SetImage(image, 1), 0);
    EXPECT_EQ(list->GetImage(&image, -1), 0);
    EXPECT_EQ(list->GetImageId(3), 0u);
    // Getters accept any position. Ids come back as zero or unset for a missing entry, but the
    // instance mode comes back as 1.
    EXPECT_EQ(list->GetInstanceMode(3), 1);
    EXPECT_FALSE(list->GetImageAUID(3).IsSet());
    EXPECT_FALSE(list->RemoveImage(3));
}

TEST_F(ImageStore, AllocatingFormsWithoutACurrentClip) {
    ASSERT_EQ(GetCurrentProject(), nullptr);
    // Without a size the list would have to take it from the current project. There is none, so
    // nothing is created; giving the size removes that need.
    EXPECT_EQ(cImageList::Create(cWString(u"none")), nullptr);
    std::unique_ptr<cImageList> list(cImageList::Create(cWString(u"sized"), 30, 20));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->PixelAspect(), 1.0);
    EXPECT_STREQ(list->Name(), "sized");
    EXPECT_EQ(list->TileCount(), 1);
}

TEST_F(ImageStore, InsertionPositionsAndCursorWalks) {
    cImageList* list = NewList(8, 8);
    // Mirrors the order the list should have. After the first four inserts, a later one sits at
    // index 2, because inserting at position 1 means after entry 1.
    std::vector<uint32_t> ids;
    ids.push_back(list->InsertImage(nullptr, 0));            // empty list: first
    ids.push_back(list->InsertImage(nullptr, 99));           // beyond the end: appended
    ids.insert(ids.begin(), list->InsertImage(nullptr, -1)); // negative: first
    ids.insert(ids.begin() + 2, list->InsertImage(nullptr, 1));
    for (int32_t i = 0; i < 20; ++i) {
        ids.push_back(list->InsertImage(nullptr, 1000));
    }
    ASSERT_EQ(list->Count(), int32_t(ids.size()));
    // Positions in an order that walks the cursor forwards, backwards and restarts from the first entry.
    const int32_t order[] = {5, 6, 23, 22, 2, 0, 12, 11, 13, 1, 23, 3};
    for (int32_t position : order) {
        EXPECT_EQ(list->GetImageId(position), ids[size_t(position)]) << position;
    }
    EXPECT_EQ(list->FindImageId(ids[17]), 17);
    EXPECT_EQ(list->FindImageId(12345678), -1);
    ASSERT_TRUE(list->RemoveImage(0));
    EXPECT_EQ(list->GetImageId(0), ids[1]);
    // Removing the first entry moves every later one down by one, and the cursor has to follow:
    // the id that was at 17 is now found at 16.
    EXPECT_EQ(list->FindImageId(ids[17]), 16);
}

// The count of exposure starts up to a position, kept between questions, follows every change of the entries'
// order and links: after each change it is asked first near the count kept from before the change, then anywhere.
TEST_F(ImageStore, ExposureStartCountsFollowLinksAndOrder) {
    cRGBABlock red(8, 8);
    red.Fill(reinterpret_cast<const uint32_t*>(&kListRed));
    // Forty entries, every one but each fifth a link; another list of the size with every third a link.
    cImageList* list = nullptr;
    cImageList* other = nullptr;
    // Both lists are rebuilt for each case, as the changes are not undone. The lambdas capture the
    // two pointers by reference, so every change acts on the latest pair.
    auto make = [&] {
        list = NewList(8, 8);
        other = NewList(8, 8);
        for (int32_t i = 0; i < 40; ++i) {
            list->InsertImage(nullptr, list->Count());
            other->InsertImage(nullptr, other->Count());
        }
        for (int32_t i = 1; i < 40; ++i) {
            // Images stand at 0, 5, 10 and so on, so the count is 2 at position 5 and 6 at
            // position 25.
            if (i % 5 != 0) {
                list->MakeLink(i);
            }
            if (i % 3 != 0) {
                other->MakeLink(i);
            }
        }
    };
    // The reference answer, counted afresh from the first entry. Position 0 starts an exposure
    // even when it is a link, since nothing before it could be shown on.
    auto counted = [&](int32_t position) {
        int32_t count = 0;
        for (int32_t i = 0; i <= position; ++i) {
            count += i == 0 || list->IsLink(i) == 0 ? 1 : 0;
        }
        return count;
    };
    // Each change lies before the kept count at 25 and after the one at 5.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"link made", [&] { list->MakeLink(15); }},
        {"link made at the kept position", [&] { list->MakeLink(25); }},
        {"link made on the first entry", [&] { list->MakeLink(0); }},
        {"link made on a link", [&] { list->MakeLink(16); }},
        {"link undone", [&] { list->Unlink(12); }},
        {"link undone next to the kept count", [&] { list->Unlink(24); }},
        {"link undone on an exposure start", [&] { list->Unlink(20); }},
        {"link inserted", [&] { list->InsertLink(8); }},
        {"image inserted", [&] { list->InsertImage(nullptr, 13); }},
        {"entry removed", [&] { list->RemoveImage(10); }},
        {"swapped", [&] { list->SwapImages(17, other, 18); }},
        {"stored over a link", [&] { list->SetImage(red, 18); }},
        {"linked alike", [&] { list->LinkRepeatedImages(0, list->Count()); }},
    };
    for (const auto& [name, change] : changes) {
        for (const int32_t kept : {5, 25}) {
            SCOPED_TRACE(testing::Message() << name << ", kept at " << kept);
            make();
            // This question makes the list remember a count at the kept position. The change that
            // follows can make that count wrong: linking entry 15 lowers the count at 25 from 6 to
            // 5.
            EXPECT_EQ(list->CountExposureStarts(kept), counted(kept));
            change();
            // The first three positions lie at or next to the kept count, where a stale value
            // would be reused. The others jump about, so later answers build on counts kept since
            // the change.
            for (const int32_t position : {kept, kept + 3, kept - 2, 0, 9, 17, 31, list->Count() - 1, 3}) {
                EXPECT_EQ(list->CountExposureStarts(position), counted(position)) << position;
            }
        }
    }
    // Positions outside the list have no exposure starts before them and answer 0 at either end.
    EXPECT_EQ(list->CountExposureStarts(-1), 0);
    EXPECT_EQ(list->CountExposureStarts(list->Count()), 0);
}

// The list keeps its last entry through inserts and removals; entries are removed and measured by pointer as by
// position.
TEST_F(ImageStore, LastEntryAndEntriesByPointer) {
    cImageList* list = NewList(128, 64);
    cRGBABlock image(128, 64);
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < 6; ++i) {
        FillRandom(image, mRandom);
        // Entries alternate between empty and random, so the sizes compared below include entries
        // with tiles and entries without. Position 1000 lies past the end and appends.
        ids.push_back(list->InsertImage(i % 2 ? &image : nullptr, 1000));
    }
    ASSERT_TRUE(list->DuplicateImage(1));
    // The duplicate lands right after its source, at 2, and the mirror takes over its id there,
    // which makes seven entries.
    ids.insert(ids.begin() + 2, list->GetImageId(2));
    // Reads the last entry under the lock and gives 0 for an empty list, a value no successful
    // insert returns.
    auto lastId = [&] {
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        return list->Last() != nullptr ? list->Last()->mUniqueId : 0u;
    };
    EXPECT_EQ(lastId(), ids.back());
    for (int32_t i = 0; i < list->Count(); ++i) {
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        // Entry pointers are looked up and used under the lock, and the size by pointer must match
        // the size by position.
        EXPECT_EQ(list->MemorySizeOf(list->GetEntry(i)), list->MemorySize(i)) << i;
    }
    EXPECT_EQ(list->MemorySizeOf(nullptr), 0);
    // Null is accepted by both calls: it has no size and there is nothing to remove.
    EXPECT_FALSE(list->RemoveEntry(nullptr));
    // Removing the last entry, one in the middle and the first, by pointer.
    for (int32_t position : {6, 3, 0}) {
        cLayerImage* entry = nullptr;
        {
            nOS::cProcessLockGuard hold(GetImageStoreLock());
            entry = list->GetEntry(position);
        }
        ASSERT_TRUE(list->RemoveEntry(entry));
        ids.erase(ids.begin() + position);
        ASSERT_EQ(list->Count(), int32_t(ids.size()));
        EXPECT_EQ(lastId(), ids.back());
        // Walks from the first entry, the cursor and the last entry all reach the right entries.
        for (int32_t i : {int32_t(ids.size()) - 1, 0, 2, int32_t(ids.size()) - 2, 1}) {
            EXPECT_EQ(list->GetImageId(i), ids[size_t(i)]) << i;
        }
    }
    while (list->Count() > 0) {
        ASSERT_TRUE(list->RemoveImage(list->Count() - 1));
    }
    EXPECT_EQ(lastId(), 0u);
    EXPECT_EQ(list->First(), nullptr);
    // An emptied list has to work like a new one: a single insert becomes both the first and the
    // last entry.
    const uint32_t again = list->InsertImage(nullptr, -1);
    EXPECT_EQ(lastId(), again);
}

TEST_F(ImageStore, ListDestructionFreesScratchAndReadsGrowItAgain) {
    cImageList* list = NewList(64, 64);
    cRGBABlock image(64, 64);
    FillRandom(image, mRandom);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    Decode(list, 0);
    EXPECT_GT(ImageStoreScratchCapacity(), 0);
    // The scratch buffer belongs to the store and not to one list, so destroying an unrelated
    // small list frees it for all.
    delete new cImageList("gone", 4, 4, 1.0);
    EXPECT_EQ(ImageStoreScratchCapacity(), 0);
    // A list that survives must not count on the buffer being there; its next read has to allocate
    // it again.
    EXPECT_TRUE(SamePixels(*Decode(list, 0), image));
    EXPECT_GT(ImageStoreScratchCapacity(), 0);
}

// The memory releaser frees the scratch buffer only while no store operation is using it.
TEST_F(ImageStore, MemoryReleaserLeavesScratchInUseAlone) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    {
        // The pin marks the buffer as in use for this scope. Without it the release below would be
        // free to take the memory away from a running operation.
        nImageStoreInternal::cScratchPin pin;
        ASSERT_NE(GetImageStoreScratch(1000), nullptr);
        // This thread holds the store lock while it joins the other one. The releaser must
        // therefore give up when it cannot get the lock; waiting for it would hang the test here.
        std::thread other([] { ReleaseMemory(); });
        other.join();
        EXPECT_GE(ImageStoreScratchCapacity(), 1000);
    }
    // With the pin gone, the same thread can release the buffer even though it still holds the
    // lock.
    ReleaseMemory();
    EXPECT_EQ(ImageStoreScratchCapacity(), 0);
}

TEST_F(ImageStore, MemorySizeDividesSharedTiles) {
    cImageList* list = NewList(128, 128);
    cRGBABlock flat(128, 128);
    FillPixel(flat, kListRed);
    ASSERT_NE(list->InsertImage(&flat, -1), 0u);
    // One stored tile fills four slots and has four references, so each slot accounts for a
    // whole-number quarter. A length of 322 would give 4 * 80 = 320, and 160 for each entry once
    // two share the set.
    const int32_t length = TilesAt(list, 0)->Tile(0)->DataLength();
    EXPECT_EQ(list->MemorySize(0), 4 * (length / 4));
    ASSERT_TRUE(list->DuplicateImage(0));
    // The set is shared by two entries: each accounts for half.
    EXPECT_EQ(list->MemorySize(0), (4 * (length / 4)) / 2);
    // Position -1 asks for the whole list. The two halves add up to the single entry's size again,
    // so duplicating costs no tile memory.
    EXPECT_EQ(list->MemorySize(-1), 4 * (length / 4));
}

TEST_F(ImageStore, ThumbnailFollowsTheImage) {
    cImageList* list = NewList(192, 96);
    cRGBABlock flat(192, 96);
    FillPixel(flat, kListBlue);
    ASSERT_NE(list->InsertImage(&flat, -1), 0u);
    cImageTiles* tiles = TilesAt(list, 0);
    // The longer side becomes 96 and the other follows the proportions: 96 * 96 / 192 = 48.
    EXPECT_EQ(tiles->ThumbnailWidth(), 96);
    EXPECT_EQ(tiles->ThumbnailHeight(), 48);
    // 40 x 30 has other proportions than 96 x 48. The thumbnail is stretched over the whole block,
    // so even the far corner is filled.
    cRGBABlock thumbnail(40, 30);
    EXPECT_EQ(list->GetThumbnail(0, &thumbnail), &thumbnail);
    EXPECT_EQ(thumbnail.At(39, 29), kListBlue);
    list->GetThumbnail(9, &thumbnail);
    // For a missing entry the block is cleared, so blue left over from the previous call must be
    // gone.
    EXPECT_EQ(thumbnail.At(0, 0), (cRGBAPixel{0, 0, 0, 0}));
}

TEST_F(ImageStore, ThumbnailSizesAndContent) {
    struct cCase {
        int32_t width, height, thumbWidth, thumbHeight;
    };
    // The longer side becomes 96, also when that enlarges the image: 50 x 20 gives 20 * 96 / 50 =
    // 38.4, stored as 38. For 1000 x 10 the short side works out as 0.96 and must not drop to 0.
    const cCase cases[] = {{1920, 1080, 96, 54}, {1000, 10, 96, 1}, {10, 1000, 1, 96}, {50, 20, 96, 38}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cRGBABlock image(c.width, c.height);
        // Left half red, right half blue.
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                image.At(x, y) = x < c.width / 2 ? kListRed : kListBlue;
            }
        }
        std::unique_ptr<cRGBABlock> thumbnail(MakeThumbnail(image, kThumbnailSize));
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->Width(), c.thumbWidth);
        EXPECT_EQ(thumbnail->Height(), c.thumbHeight);
        // With one column there is no left and right half to tell apart, so the colour check is
        // left to wider thumbnails.
        if (c.thumbWidth > 1) {
            EXPECT_EQ(thumbnail->At(0, thumbnail->Height() - 1), kListRed);
            EXPECT_EQ(thumbnail->At(thumbnail->Width() - 1, 0), kListBlue);
        }
    }
}

// A side that is not reduced takes whole pixels: a strip of alternating black and white columns, reduced only along
// its length, keeps pure black and white pixels instead of averaging them to grey.
TEST_F(ImageStore, ThumbnailOfAStripTakesWholePixels) {
    constexpr cRGBAPixel kBlack{0, 0, 0, 255};
    constexpr cRGBAPixel kWhite{255, 255, 255, 255};
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "200 x 1" : "1 x 200");
        cRGBABlock image(across ? 200 : 1, across ? 1 : 200);
        for (int32_t i = 0; i < 200; ++i) {
            (across ? image.At(i, 0) : image.At(0, i)) = i % 2 ? kWhite : kBlack;
        }
        std::unique_ptr<cRGBABlock> thumbnail(MakeThumbnail(image, kThumbnailSize));
        ASSERT_NE(thumbnail, nullptr);
        // The short side stays at 1, so the thumbnail has 96 pixels whichever way the strip runs.
        ASSERT_EQ(thumbnail->Width() * thumbnail->Height(), 96);
        for (int32_t i = 0; i < 96; ++i) {
            const cRGBAPixel p = across ? thumbnail->At(i, 0) : thumbnail->At(0, i);
            // The exact choice of columns is left open here; what matters is that no pixel is a
            // mix of two.
            EXPECT_TRUE(p == kBlack || p == kWhite) << i;
        }
    }
}

// Where a side is not reduced, the thumbnail is the nearest-pixel copy of ScaleRectNearest, byte for byte: its last
// column and row take the source's last ones.
TEST_F(ImageStore, ThumbnailThatIsNotReducedIsTheNearestPixelCopy) {
    struct cCase {
        int32_t width, height;
    };
    const cCase cases[] = {{200, 1}, {1, 200}, {10, 7}, {300, 1}, {50, 20}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cRGBABlock image(c.width, c.height);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                // Every pixel records where it came from, so a copy that is off by one is caught.
                // x needs two channels because of the 300-pixel case: x = 299 is stored as 43 in
                // blue and 1 in red.
                image.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y), uint8_t(x >> 8), 255};
            }
        }
        std::unique_ptr<cRGBABlock> thumbnail(MakeThumbnail(image, kThumbnailSize));
        ASSERT_NE(thumbnail, nullptr);
        const int32_t tw = thumbnail->Width(), th = thumbnail->Height();
        // Guards the list of cases: if both sides were reduced, the thumbnail would be averaged
        // and the comparison would no longer apply.
        ASSERT_FALSE(tw < c.width && th < c.height);
        cRGBABlock expected(tw, th);
        ScaleRectNearest(&image, 0, 0, c.width, c.height, &expected, 0, 0, tw, th);
        for (int32_t y = 0; y < th; ++y) {
            for (int32_t x = 0; x < tw; ++x) {
                ASSERT_EQ(thumbnail->At(x, y), expected.At(x, y)) << x << ", " << y;
            }
        }
        // In the 300-pixel case the last thumbnail pixel must show column 299, which is blue 43.
        EXPECT_EQ(thumbnail->At(tw - 1, 0).b, uint8_t(c.width - 1));
    }
}

// A thumbnail averages every pixel it covers: a one-pixel line on transparency shows faintly in the thumbnail column
// or row that covers it (about its share of the pixels covered), and nothing else turns up.
TEST_F(ImageStore, ThumbnailKeepsThinLines) {
    struct cCase {
        int32_t width, height;
        bool vertical;
        int32_t at;
    };
    const cCase cases[] = {{960, 540, true, 5}, {960, 540, false, 7}, {1000, 200, true, 998}, {400, 960, false, 954}};
    constexpr cRGBAPixel kWhite{255, 255, 255, 255};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.vertical ? " column " : " row ") << c.at);
        cRGBABlock image(c.width, c.height);
        for (int32_t i = 0; i < (c.vertical ? c.height : c.width); ++i) {
            (c.vertical ? image.At(c.at, i) : image.At(i, c.at)) = kWhite;
        }
        std::unique_ptr<cRGBABlock> thumbnail(MakeThumbnail(image, kThumbnailSize));
        ASSERT_NE(thumbnail, nullptr);
        const int32_t tw = thumbnail->Width(), th = thumbnail->Height();
        // The thumbnail pixel that covers the line: column 998 of 1000 falls into 998 * 96 / 1000
        // = 95, the last one.
        const int32_t line = c.vertical ? c.at * tw / c.width : c.at * th / c.height;
        // White spread over the pixels that one thumbnail pixel covers across the line.
        const double share = 255.0 * (c.vertical ? double(tw) / c.width : double(th) / c.height);
        for (int32_t y = 0; y < th; ++y) {
            for (int32_t x = 0; x < tw; ++x) {
                const cRGBAPixel p = thumbnail->At(x, y);
                // White over transparency is premultiplied, so averaging must lower all four
                // channels together; a tint would mean they were averaged differently.
                ASSERT_TRUE(p.b == p.a && p.g == p.a && p.r == p.a) << x << ", " << y;
                // Direct neighbours are not checked, since 1000 / 96 is no whole number and a
                // source pixel can fall on the border of two thumbnail pixels. Anything farther
                // away must be fully transparent.
                const int32_t distance = std::abs((c.vertical ? x : y) - line);
                if (distance == 0) {
                    EXPECT_GE(p.a, 0.5 * share) << x << ", " << y;
                    EXPECT_LE(p.a, 1.5 * share) << x << ", " << y;
                } else if (distance > 1) {
                    ASSERT_EQ(p.a, 0) << x << ", " << y;
                }
            }
        }
    }
}

// A thumbnail read at another size is scaled by area: columns that alternate black and white read as grey at half
// the width, where a nearest-pixel copy would keep one colour of each pair.
TEST_F(ImageStore, ThumbnailReadAtAnotherSizeIsAveraged) {
    cImageList* list = NewList(192, 96);
    cRGBABlock image(192, 96);
    for (int32_t y = 0; y < 96; ++y) {
        for (int32_t x = 0; x < 192; ++x) {
            // The stripes are two pixels wide, so halving 192 to 96 averages equal pixels and the
            // stored thumbnail keeps pure black and white columns.
            image.At(x, y) = (x / 2) % 2 == 0 ? cRGBAPixel{255, 255, 255, 255} : cRGBAPixel{0, 0, 0, 255};
        }
    }
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    cRGBABlock full(96, 48);
    list->GetThumbnail(0, &full);
    EXPECT_EQ(full.At(0, 0), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(full.At(1, 47), (cRGBAPixel{0, 0, 0, 255}));
    cRGBABlock half(48, 24);
    list->GetThumbnail(0, &half);
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 47; ++x) {
            // Each column at 48 pixels joins one white and one black column, (255 + 0) / 2 =
            // 127.5. The margin of 2 allows for rounding.
            ASSERT_NEAR(half.At(x, y).g, 127, 2) << x << ", " << y;
            ASSERT_EQ(half.At(x, y).a, 255) << x << ", " << y;
        }
    }
}

// After dirty-map stores the thumbnail is still the whole image's, to the byte.
TEST_F(ImageStore, DirtyStoreThumbnailEqualsTheWholeImagesThumbnail) {
    struct cCase {
        int32_t width, height;
    };
    const cCase cases[] = {{700, 400}, {130, 70}, {64, 64}, {50, 300}, {1000, 90}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cImageList* list = NewList(c.width, c.height);
        cRGBABlock image(c.width, c.height);
        // The entry starts empty, so the first dirty-map store has no old picture to build on and
        // needs every tile marked.
        ASSERT_NE(list->InsertImage(nullptr, -1), 0u);
        std::vector<uint8_t> dirty(size_t(list->TileCount()), 1);
        FillRandom(image, mRandom);
        ASSERT_EQ(list->SetImageDirty(image, 0, dirty.data()), 1);
        for (int32_t round = 0; round < 6; ++round) {
            // Repaint a random run of tiles (a single tile in the first rounds), marking exactly those tiles.
            const int32_t first = int32_t(mRandom() % uint32_t(list->TileCount()));
            // The first three rounds paint one tile, the later ones one to four. The run is cut
            // off at the last tile.
            const int32_t count = round < 3 ? 1 : 1 + int32_t(mRandom() % 4);
            cRGBABlock patch(64, 64);
            for (int32_t i = first; i < std::min(first + count, list->TileCount()); ++i) {
                FillRandom(patch, mRandom);
                int32_t left, top, width, height;
                cImageTiles::TileRect(i, list->Columns(), c.width, c.height, left, top, width, height);
                for (int32_t y = 0; y < height; ++y) {
                    // The patch is a full tile, but only the part inside the image is copied, as
                    // tiles at the right and bottom edge are smaller.
                    for (int32_t x = 0; x < width; ++x) {
                        image.At(left + x, top + y) = patch.At(x, y);
                    }
                }
                // The previous store cleared the map, so it now names this round's tiles and no
                // others. A changed tile left unmarked would go unnoticed by the store.
                dirty[size_t(i)] = 1;
            }
            ASSERT_EQ(list->SetImageDirty(image, 0, dirty.data()), 1);
            // Computed from the whole image, as the yardstick for a thumbnail that may be updated
            // only where tiles changed. Any drift would build up over the six rounds.
            std::unique_ptr<cRGBABlock> expected(MakeThumbnail(image, kThumbnailSize));
            ASSERT_NE(expected, nullptr);
            cRGBABlock stored(expected->Width(), expected->Height());
            {
                nOS::cProcessLockGuard hold(GetImageStoreLock());
                // Reads the thumbnail kept with the tile set directly, at its own size, so no
                // scaling can hide a difference.
                ASSERT_TRUE(TilesAt(list, 0)->ReadThumbnail(stored));
            }
            EXPECT_TRUE(SamePixels(stored, *expected)) << "round " << round;
        }
    }
}

// A store that cannot keep a new tile leaves everything as it was and says so.
TEST_F(ImageStore, FailedTileStoreKeepsOldContentAndDirtyMap) {
    cImageList* list = NewList(256, 128);
    cRGBABlock image(256, 128);
    FillRandom(image, mRandom);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    cImageTiles* old = TilesAt(list, 0);
    const cGUID content = list->GetContentAUID(0);
    std::vector<int32_t> references;
    for (int32_t i = 0; i < old->TileCount(); ++i) {
        // Tile references are noted along with the node count: a failed store could give back its
        // new tiles and still keep extra references to old ones.
        references.push_back(cDiskMap::RefCount(old->Tile(i)->mData));
    }
    const int64_t nodes = LiveTileNodeCount();

    cRGBABlock painted(256, 128);
    FillRandom(painted, mRandom);
    struct cCase {
        const char* name;
        int32_t storesLetThrough; // the thumbnail and some tiles succeed before the store refuses
        bool dirtyMap;
    };
    // The thumbnail uses up the first store. With 1 let through, the first tile already fails;
    // with 3, two of the three marked tiles are stored before the failure and have to be given
    // back.
    const cCase cases[] = {{"first tile", 1, true}, {"later tile", 3, true}, {"whole store", 5, false}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cDiskMap::cFaults faults;
        faults.stores = -1;
        faults.storesLetThrough = c.storesLetThrough;
        cDiskMap::SetFaultsForTesting(faults);
        std::vector<uint8_t> dirty(size_t(list->TileCount()), 0);
        dirty[0] = dirty[3] = dirty[7] = 1;
        // The map must come back unchanged, because the marks are what tells a later commit which
        // tiles still have to be stored.
        const std::vector<uint8_t> before = dirty;
        const int32_t result = c.dirtyMap ? list->SetImageDirty(painted, 0, dirty.data()) : list->SetImage(painted, 0);
        // The fault is switched off before the checks, so that it cannot reach beyond the one call
        // under test.
        cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
        EXPECT_EQ(result, 0);
        EXPECT_EQ(dirty, before);
        // The entry has to keep its old set, not an equal copy: the new set may take its place
        // only after every tile has been stored.
        EXPECT_EQ(TilesAt(list, 0), old);
        EXPECT_EQ(list->GetContentAUID(0), content);
        EXPECT_EQ(LiveTileNodeCount(), nodes);
        for (int32_t i = 0; i < old->TileCount(); ++i) {
            EXPECT_EQ(cDiskMap::RefCount(old->Tile(i)->mData), references[size_t(i)]) << i;
        }
        EXPECT_TRUE(SamePixels(*Decode(list, 0), image));
    }
    // With the store working again the same commit goes through.
    std::vector<uint8_t> dirty(size_t(list->TileCount()), 1);
    // All tiles are marked here because the failed attempts left none of the painted image behind.
    EXPECT_EQ(list->SetImageDirty(painted, 0, dirty.data()), 1);
    EXPECT_TRUE(SamePixels(*Decode(list, 0), painted));
}

TEST_F(ImageStore, FailedTileNodeAllocationFailsTheStore) {
    cImageList* list = NewList(64, 64);
    cRGBABlock image(64, 64);
    FillPixel(image, kListRed);
    SetTileNodeFaultsForTesting(1);
    // Unlike an image of the wrong size, which adds nothing, this failure comes after the entry
    // was made. The call returns 0 and yet the list has one entry, which must be a proper empty
    // image.
    EXPECT_EQ(list->InsertImage(&image, -1), 0u);
    SetTileNodeFaultsForTesting(0);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_TRUE(list->IsImageEmpty(0));
    EXPECT_EQ(list->GetContentAUID(0), EmptyImageAUID());
}

// Tile entries handed out for compositing carry a reference: they stay readable after the image is replaced.
TEST_F(ImageStore, TileEntriesAreHandedOutWithAReference) {
    cImageList* list = NewList(128, 64);
    cRGBABlock image(128, 64);
    FillRandom(image, mRandom);
    ASSERT_NE(list->InsertImage(&image, -1), 0u);
    cPointerArray entries;
    ASSERT_TRUE(list->GetTileEntries(0, entries));
    ASSERT_EQ(entries.Count(), 2);
    auto* data = static_cast<cDiskMapEntry*>(entries[0]);
    // One reference belongs to the tile set and one to the array. Two random tiles differ, so
    // neither data entry is shared between slots.
    EXPECT_EQ(cDiskMap::RefCount(data), 2);
    std::vector<uint8_t> bytes(size_t(cDiskMapEntry::Size(data)));

    cRGBABlock other(128, 64);
    FillRandom(other, mRandom);
    ASSERT_EQ(list->SetImage(other, 0), 1);
    // Replacing the image drops the set's reference. The array's own is now the last one and alone
    // keeps the data readable.
    EXPECT_EQ(cDiskMap::RefCount(data), 1);
    EXPECT_TRUE(cDiskMapEntry::Read(data, bytes.data(), int32_t(bytes.size())));
    // Gives the references back and empties the array. Leaving this out would keep the data of the
    // replaced tiles alive.
    cImageList::ReleaseTileEntries(entries);
    EXPECT_EQ(entries.Count(), 0);

    // An empty entry appends nulls without emptying the array.
    ASSERT_NE(list->InsertImage(nullptr, 0), 0u);
    // The null put in first shows that entries are appended: one existing plus two for the empty
    // image's tiles makes three.
    entries.Append(nullptr);
    ASSERT_TRUE(list->GetTileEntries(1, entries));
    EXPECT_EQ(entries.Count(), 3);
    EXPECT_FALSE(list->GetTileEntries(5, entries));
    // Null entries have no reference to give back, and the release has to pass over them.
    cImageList::ReleaseTileEntries(entries);
}

// A reader thread decodes and blends while this thread commits: every result shows one whole committed image. Run under
// ThreadSanitizer in its own build as well.
TEST_F(ImageStore, ReaderThreadWhileCommitting) {
    cImageList* list = NewList(160, 96);
    cRGBABlock a(160, 96);
    FillRandom(a, mRandom);
    cRGBABlock b(160, 96);
    FillRandom(b, mRandom);
    ASSERT_NE(list->InsertImage(&a, -1), 0u);
    std::atomic<bool> stop{false};
    // Counts failed reads as well as pictures that are neither wholly a nor wholly b, such as one
    // with tiles from both commits.
    std::atomic<int32_t> torn{0};
    std::atomic<int32_t> reads{0};
    std::thread reader([&] {
        cRGBABlock image(160, 96);
        cRGBABlock blended(160, 96);
        cPointerArray entries;
        // The second condition keeps the reader going for at least 20 rounds, even if the commits
        // are done before it gets started.
        while (!stop.load() || reads.load() < 20) {
            if (list->GetImage(&image, 0) != 1 || !(SamePixels(image, a) || SamePixels(image, b))) {
                torn.fetch_add(1);
            }
            // A blend from this thread runs the tile blender on the worker pool under the store lock.
            blended.Clear();
            if (list->BlendImage(&blended, 0, 255, kBlendColor) != 1 ||
                !(SamePixels(blended, a) || SamePixels(blended, b))) {
                torn.fetch_add(1);
            }
            // Takes and drops tile references while the writer replaces the set that holds them,
            // so the counts are changed from both threads.
            if (list->GetTileEntries(0, entries)) {
                cImageList::ReleaseTileEntries(entries);
            }
            list->GetContentAUID(0);
            reads.fetch_add(1);
        }
    });
    std::vector<uint8_t> dirty(size_t(list->TileCount()));
    for (int32_t i = 0; i < 40; ++i) {
        // A successful store clears the map, so it has to be marked again for each commit.
        std::fill(dirty.begin(), dirty.end(), uint8_t(1));
        // Starts with b because a is already stored. From then on each commit differs from the one
        // before and really replaces the tiles.
        EXPECT_EQ(list->SetImageDirty(i % 2 == 0 ? b : a, 0, dirty.data()), 1);
        // Entries come and go behind the one being read.
        EXPECT_NE(list->InsertImage(&a, 0), 0u);
        EXPECT_TRUE(list->RemoveImage(1));
    }
    // The reader is joined before the count is checked, so its last rounds are included and
    // nothing reads the list when the fixture destroys it.
    stop.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
