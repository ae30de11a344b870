#pragma once
#include <cstdint>

#include "foundation/guid.h"

class cDiskMapEntry;
class cImageList;
class cRGBABlock;

namespace nOS {
class cProcessLock;
}

// The tile store behind the image lists. Every raster image of a clip is kept as a tile set: the image cut into
// 64 x 64 tiles, each tile's rows run-length coded (image/rle_block.h) and kept as one entry of the disk block store,
// plus a small run-length coded thumbnail. Equal tiles are shared between tile sets; a tile set never changes once it
// is built. Everything here is guarded by the one image store lock.

constexpr int32_t kImageTileSize = 64;
// Largest coded tile: 64 x 64 pixels at 5 bytes.
constexpr int32_t kMaxTileDataBytes = 20480;
// Scratch size used for the coded bytes of one tile.
constexpr int32_t kTileScratchBytes = 24576;
// Longer side of the thumbnail made on every store.
constexpr int32_t kThumbnailSize = 96;

// The recursive lock of the whole store: image lists, entries, tile sets, the tile pool and the scratch buffer.
// Made on first use, lives to process exit.
nOS::cProcessLock& GetImageStoreLock();

// The content identifier of every empty or released entry: "336e74c8-bc40-11d7-9474-00105aafaaab".
const cGUID& EmptyImageAUID();

// One tile: a node of the tile pool holding a disk-map entry with the tile's coded rows. The node is shared by every
// tile set that holds the tile; the disk-map entry's reference count is the tile's reference count.
class cImageTile {
public:
    cImageTile* mFreeLink = nullptr; // next free node while in the pool
    cDiskMapEntry* mData = nullptr;
    // Tile-table slots that hold the tile. Equal to the data's reference count unless tile entries were handed out
    // (GetTileEntries): the node goes back to the pool when the last slot lets go, whoever still holds the data.
    int32_t mSlotRefs = 0;

    int32_t DataLength() const;
    // Transparent: empty data, or (up to 320 bytes) only repeats and one-pixel literals of the all-zero pixel.
    bool IsTransparent() const;
    // True when the tile exists and holds exactly these bytes.
    static bool Matches(const cImageTile* tile, int32_t length, const uint8_t* bytes);
    // True for the same node; else compares lengths and then the data.
    static bool Equals(const cImageTile* a, const cImageTile* b);
};

// A new tile holding a copy of the bytes (one reference); null when the pool or the disk map refuses, in which case
// the node is back in the pool. Requires the store lock.
cImageTile* NewTile(const uint8_t* bytes, int32_t length);
// A transparent full-size tile (64 rows of C1 00 00 00 00), for damaged or missing tile records.
cImageTile* NewPlaceholderTile();
// Pops a node from the free pool, carving a new slab of 32768 nodes when it is empty; null when memory is short.
cImageTile* AllocTileNode();
// Adds one reference to the tile's data (a slot that reuses the tile).
void AddTileReference(cImageTile* tile);
// Drops one reference; the node goes back to the pool with the last one.
void ReleaseTile(cImageTile* tile);
// Nodes currently out of the pool (tests and statistics).
int64_t LiveTileNodeCount();

// The process-wide scratch buffer, grown to at least size bytes; null when it cannot be had. Its contents do not
// survive a call that may grow it. Requires the store lock.
uint8_t* GetImageStoreScratch(int32_t size);
// Capacity of the scratch buffer (0 when there is none).
int32_t ImageStoreScratchCapacity();
// Frees the scratch buffer (list destruction and memory shortage). From the memory releaser it frees nothing while
// a store operation is using the buffer.
void ReleaseImageStoreScratch();

namespace nImageStoreInternal {
// Held by a store operation for as long as it uses the scratch buffer, so that the memory releaser leaves it alone.
class cScratchPin {
public:
    cScratchPin();
    ~cScratchPin();
    cScratchPin(const cScratchPin&) = delete;
    cScratchPin& operator=(const cScratchPin&) = delete;
};
} // namespace nImageStoreInternal

// Tests only: makes the next count tile-node allocations fail (-1: every one until reset with 0).
void SetTileNodeFaultsForTesting(int32_t count);

// The reference-counted tile set of one image. Built by the stores and the record readers, never modified afterwards
// except for its reference count (the number of entries that hold it).
class cImageTiles {
public:
    // Reference count 1, geometry from the list, all slots empty, then SetThumbnail(thumbnail): the set takes the
    // thumbnail (may be null). Requires the store lock.
    cImageTiles(const cImageList& list, cRGBABlock* thumbnail);
    // Null when the set or its table cannot be allocated (the thumbnail is deleted in that case too).
    static cImageTiles* Create(const cImageList& list, cRGBABlock* thumbnail);

    cImageTiles(const cImageTiles&) = delete;
    cImageTiles& operator=(const cImageTiles&) = delete;

    void AddRef() { ++mRefCount; }
    // One reference less; the last one drops the thumbnail and every tile's reference and frees the set.
    static void Release(cImageTiles* tiles);

    // Replaces the thumbnail with the image's pixels coded as one sequence (null: no thumbnail). Takes ownership of
    // the image and deletes it.
    void SetThumbnail(cRGBABlock* image);
    // Decodes the thumbnail into the image, scaled by area when the sizes differ; cleared without a thumbnail.
    void GetThumbnail(cRGBABlock* image) const;
    // Decodes the thumbnail into an image of exactly its size: false without one, for another size, or when it cannot
    // be read.
    bool ReadThumbnail(cRGBABlock& image) const;

    // The sum over the tile positions of the absolute channel differences of every pixel pair (0 where both sets hold
    // the same node, 0 for a tile that cannot be read). A missing set counts as transparent; sets of other geometry
    // give the largest value.
    static int64_t Difference(const cImageTiles* a, const cImageTiles* b);

    int32_t RefCount() const { return mRefCount; }
    int32_t TileCount() const { return mTileCount; }
    int32_t Columns() const { return mColumns; }
    int32_t Rows() const { return mRows; }
    cImageTile* Tile(int32_t index) const { return mTiles[index]; }
    // Places a tile in an empty slot; the set takes over the caller's reference. Only while the set is being built.
    void SetTile(int32_t index, cImageTile* tile) { mTiles[index] = tile; }
    int32_t ThumbnailWidth() const { return mThumbnailWidth; }
    int32_t ThumbnailHeight() const { return mThumbnailHeight; }
    bool HasThumbnail() const { return mThumbnailData != nullptr; }

    // Tile geometry within an image of the given size: tile i's left, top, width and height.
    static void TileRect(int32_t index, int32_t columns, int32_t width, int32_t height, int32_t& left, int32_t& top,
                         int32_t& tileWidth, int32_t& tileHeight);

private:
    ~cImageTiles();

    int32_t mRefCount = 1;
    int32_t mThumbnailWidth = 0;
    int32_t mThumbnailHeight = 0;
    cDiskMapEntry* mThumbnailData = nullptr;
    int32_t mThumbnailLength = 0;
    cImageTile** mTiles = nullptr;
    int32_t mTileCount = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    // Image size the geometry was made for (for Difference and the decoders).
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    friend class cImageList;
};

// Both sets hold equal tiles at every position; a missing set counts as all transparent.
bool SameTileContent(const cImageTiles* a, const cImageTiles* b);

// A reduced copy whose longer side is size pixels (each side at least 1, aspect kept); the caller owns it; null when
// memory is short or the image has no pixels. A reduction is the area-averaging scaler's
// (cRGBABlock::CopyScaledFastTrilinearTo); a side that is not reduced (an image smaller than the thumbnail, or a strip)
// takes the nearest pixels of ScaleRectNearest.
// Seam: the image formats library makes thumbnails; until it exists this one is made here.
cRGBABlock* MakeThumbnail(const cRGBABlock& image, int32_t size);
