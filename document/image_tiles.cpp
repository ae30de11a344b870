/*
 * Keeps images as shared, reference-counted tiles whose coded bytes live in disk-map entries. A
 * tile set sized from an image list starts with empty slots; tiles from NewTile, or existing ones
 * given another reference, are put in them, and the last release of the set gives every tile back.
 * Tile nodes come from a free list carved out of large slabs and return to it when no slot holds
 * them. The pool and the reference counts do no locking here, so callers hold the store lock
 * around them, while the scratch buffer has its own small mutex. Thumbnails are coded as one run
 * of pixels, and the comparison functions skip decoding wherever two sets share a node.
 */
#include "document/image_tiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "document/image_list.h"
#include "foundation/disk_block_store.h"
#include "foundation/memory_releaser.h"
#include "foundation/process_lock.h"
#include "image/image_transforms.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

constexpr cGUID kEmptyImageAUID = cGUID::Parse("336e74c8-bc40-11d7-9474-00105aafaaab");
constexpr int32_t kSlabNodes = 32768;

// Tile pool. Plain pointers with trivial destructors: slabs are never freed and stay reachable until exit.
cImageTile* gFreeTiles = nullptr;
// Record of every slab carved so far, which keeps each one reachable even when all its nodes are
// handed out.
cImageTile** gSlabs = nullptr;
int32_t gSlabCount = 0;
int32_t gSlabCapacity = 0;
// Raised by AllocTileNode and lowered by ReturnTileNode, so it returns to its earlier value once
// every tile taken since has been released.
int64_t gLiveTileNodes = 0;
int32_t gTileNodeFaults = 0;

// Scratch buffer. The gate guards the pointer and the pin count, so that the memory releaser, which may run on any
// thread, frees the buffer only while no store operation uses it.
std::mutex gScratchGate;
uint8_t* gScratch = nullptr;
int32_t gScratchCapacity = 0;
int32_t gScratchPins = 0;
// The buffer may be freed and regrown many times, but its releaser must be registered only once.
std::once_flag gScratchReleaserOnce;

// Grows the record by 16 pointers when it is full; the first call starts from a null array, for
// which realloc acts as malloc. If realloc fails the old array is still valid, so the globals are
// assigned only after success.
bool RecordSlab(cImageTile* slab) {
    if (gSlabCount == gSlabCapacity) {
        const int32_t capacity = gSlabCapacity + 16;
        auto* slabs = static_cast<cImageTile**>(std::realloc(gSlabs, sizeof(cImageTile*) * size_t(capacity)));
        if (slabs == nullptr) {
            return false;
        }
        gSlabs = slabs;
        gSlabCapacity = capacity;
    }
    gSlabs[gSlabCount++] = slab;
    return true;
}

cImageTile* AllocateSlab() {
    auto* slab = new (std::nothrow) cImageTile[kSlabNodes];
    if (slab == nullptr) {
        // Asks the registered releasers for memory and tries once more. These may include the
        // scratch releaser, which is why an operation working in the scratch buffer has to hold a
        // cScratchPin while it makes tiles.
        ReleaseMemory();
        slab = new (std::nothrow) cImageTile[kSlabNodes];
    }
    // None of the slab's nodes are on the free list yet, so a slab that cannot be recorded can
    // still be deleted whole.
    if (slab != nullptr && !RecordSlab(slab)) {
        delete[] slab;
        slab = nullptr;
    }
    return slab;
}

// Puts the node at the head of the free list. The caller must already have let go of the data,
// because the pointer is simply cleared here.
void ReturnTileNode(cImageTile* tile) {
    tile->mData = nullptr;
    tile->mSlotRefs = 0;
    tile->mFreeLink = gFreeTiles;
    gFreeTiles = tile;
    --gLiveTileNodes;
}

// Reads a whole disk-map entry into a vector; false when it cannot be read.
bool ReadEntry(const cDiskMapEntry* entry, std::vector<uint8_t>& bytes) {
    const int32_t size = cDiskMapEntry::Size(entry);
    bytes.resize(size_t(size));
    // An empty entry also answers false, so callers that accept empty data must test for it first.
    return size > 0 && cDiskMapEntry::Read(entry, bytes.data(), size);
}

} // namespace

nOS::cProcessLock& GetImageStoreLock() {
    static nOS::cProcessLock lock;
    return lock;
}

const cGUID& EmptyImageAUID() {
    return kEmptyImageAUID;
}

// ---------------------------------------------------------------------------------------------------------------
// Tiles

int32_t cImageTile::DataLength() const {
    return cDiskMapEntry::Size(mData);
}

bool cImageTile::IsTransparent() const {
    const int32_t length = DataLength();
    // Empty data has nothing to read and counts as transparent.
    if (length == 0) {
        return true;
    }
    // A full tile of 64 rows, each one repeat of 5 bytes, takes 64 x 5 = 320 bytes. Anything
    // longer is reported as not transparent without being read, which also keeps the read within
    // the stack buffer.
    if (length > 320) {
        return false;
    }
    uint8_t bytes[320];
    if (!cDiskMapEntry::Read(mData, bytes, length)) {
        return false;
    }
    int32_t at = 0;
    while (at < length) {
        const int8_t header = static_cast<int8_t>(bytes[at]);
        if (header == -128) { // a filler byte
            ++at;
            continue;
        }
        // A positive header starts a literal of several pixels, which is not examined: the answer
        // is false even if they are all zero. What remains is a header and one 4-byte pixel, so
        // fewer than 5 bytes left means damaged data. For example C1 00 00 00 00 has header -63,
        // passes, and moves on by 5.
        if (header > 0 || at + 5 > length) {
            return false;
        }
        if (bytes[at + 1] != 0 || bytes[at + 2] != 0 || bytes[at + 3] != 0 || bytes[at + 4] != 0) {
            return false;
        }
        at += 5;
    }
    return true;
}

// The length is compared first, so the entry's bytes are looked at only when they could match.
bool cImageTile::Matches(const cImageTile* tile, int32_t length, const uint8_t* bytes) {
    return tile != nullptr && tile->DataLength() == length && cDiskMapEntry::Equals(tile->mData, bytes, length);
}

bool cImageTile::Equals(const cImageTile* a, const cImageTile* b) {
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const int32_t length = a->DataLength();
    if (length != b->DataLength()) {
        return false;
    }
    // Two empty tiles are equal; without this test ReadEntry would refuse the empty entry and the
    // answer would be false.
    if (length == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    // One entry is read into memory and the other compared against it. A failed read gives false,
    // so an unreadable tile equals only its own node.
    return ReadEntry(a->mData, bytes) && cDiskMapEntry::Equals(b->mData, bytes.data(), length);
}

cImageTile* AllocTileNode() {
    // Test hook: a positive count is used up by one failure per call, while a negative one is
    // never changed and fails every call.
    if (gTileNodeFaults != 0) {
        if (gTileNodeFaults > 0) {
            --gTileNodeFaults;
        }
        return nullptr;
    }
    if (gFreeTiles == nullptr) {
        cImageTile* slab = AllocateSlab();
        if (slab == nullptr) {
            return nullptr;
        }
        // The first 32767 nodes go on the free list and the last is handed straight to the caller.
        // Since each push goes to the head, the following calls get the nodes from index 32766
        // downwards.
        for (int32_t i = 0; i < kSlabNodes - 1; ++i) {
            slab[i].mFreeLink = gFreeTiles;
            gFreeTiles = &slab[i];
        }
        ++gLiveTileNodes;
        slab[kSlabNodes - 1].mFreeLink = nullptr;
        return &slab[kSlabNodes - 1];
    }
    cImageTile* tile = gFreeTiles;
    gFreeTiles = tile->mFreeLink;
    tile->mFreeLink = nullptr;
    ++gLiveTileNodes;
    return tile;
}

cImageTile* NewTile(const uint8_t* bytes, int32_t length) {
    cImageTile* tile = AllocTileNode();
    if (tile == nullptr) {
        return nullptr;
    }
    tile->mData = cDiskMap::CreateEntry(bytes, length);
    if (tile->mData == nullptr) {
        // The node holds no data yet, so it goes back to the pool directly and not through
        // ReleaseTile, which would release an entry that was never made.
        ReturnTileNode(tile);
        return nullptr;
    }
    // One slot reference to go with the one reference of the new entry; AddTileReference and
    // ReleaseTile change the two counts together from here on.
    tile->mSlotRefs = 1;
    return tile;
}

cImageTile* NewPlaceholderTile() {
    uint8_t bytes[kImageTileSize * 5];
    for (int32_t row = 0; row < kImageTileSize; ++row) {
        // As a signed byte 0xC1 is -63, a repeat of 1 + 63 = 64 pixels, so one 5-byte group fills
        // a whole row. The 320 bytes are exactly the longest data IsTransparent still examines.
        bytes[row * 5] = 0xC1;
        std::memset(bytes + row * 5 + 1, 0, 4);
    }
    return NewTile(bytes, int32_t(sizeof(bytes)));
}

// Raises both the slot count and the data's count. Raising only one would either free the node
// under a slot or leave the entry held for good.
void AddTileReference(cImageTile* tile) {
    if (tile != nullptr) {
        ++tile->mSlotRefs;
        cDiskMap::AddRef(tile->mData);
    }
}

void ReleaseTile(cImageTile* tile) {
    if (tile == nullptr) {
        return;
    }
    // The data reference is dropped on every call, not just the last, and before the node can
    // return to the pool, where its data pointer is cleared.
    cDiskMap::ReleaseEntry(tile->mData);
    if (--tile->mSlotRefs == 0) {
        ReturnTileNode(tile);
    }
}

int64_t LiveTileNodeCount() {
    return gLiveTileNodes;
}

void SetTileNodeFaultsForTesting(int32_t count) {
    gTileNodeFaults = count;
}

// ---------------------------------------------------------------------------------------------------------------
// Scratch buffer

namespace nImageStoreInternal {

// Pins are counted, so nested or overlapping operations work: the buffer can be released again
// only after the last pin has gone.
cScratchPin::cScratchPin() {
    std::lock_guard<std::mutex> hold(gScratchGate);
    ++gScratchPins;
}

cScratchPin::~cScratchPin() {
    std::lock_guard<std::mutex> hold(gScratchGate);
    --gScratchPins;
}

} // namespace nImageStoreInternal

uint8_t* GetImageStoreScratch(int32_t size) {
    if (size < 0) {
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(gScratchGate);
        if (gScratch != nullptr && gScratchCapacity >= size) {
            return gScratch;
        }
        // Growing frees the old buffer without copying it and does not look at the pins. After a
        // call that asks for more than the capacity, pointers from earlier calls are dead.
        std::free(gScratch);
        gScratch = nullptr;
        gScratchCapacity = 0;
    }
    // Runs outside the gate, as do the allocation and ReleaseMemory below. The releaser takes the
    // same non-recursive mutex, so calling it with the gate held would deadlock.
    std::call_once(gScratchReleaserOnce, [] { AddMemoryReleaser(&ReleaseImageStoreScratch); });
    const size_t bytes = size_t(size) + 64;
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes));
    if (buffer == nullptr) {
        ReleaseMemory();
        buffer = static_cast<uint8_t*>(std::malloc(bytes));
    }
    std::lock_guard<std::mutex> hold(gScratchGate);
    gScratch = buffer;
    // The spare 64 bytes count as capacity: a request for 24576 gives 24640, and later requests up
    // to that size reuse the buffer. After a failure it is 0, so the next call tries again.
    gScratchCapacity = buffer != nullptr ? size + 64 : 0;
    return buffer;
}

int32_t ImageStoreScratchCapacity() {
    std::lock_guard<std::mutex> hold(gScratchGate);
    return gScratchCapacity;
}

void ReleaseImageStoreScratch() {
    std::lock_guard<std::mutex> hold(gScratchGate);
    // Leaves a pinned buffer in place; nothing is queued, so it stays until a later call finds no
    // pins.
    if (gScratchPins != 0) {
        return;
    }
    std::free(gScratch);
    gScratch = nullptr;
    gScratchCapacity = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tile sets

cImageTiles::cImageTiles(const cImageList& list, cRGBABlock* thumbnail) {
    mWidth = list.Width();
    mHeight = list.Height();
    mColumns = list.Columns();
    mRows = list.Rows();
    mTileCount = mColumns * mRows;
    // The trailing parentheses set every slot to null, so a set that is only partly filled can be
    // destroyed. At least one slot is allocated even for an image without tiles, and a null table
    // is left for Create to detect.
    mTiles = new (std::nothrow) cImageTile*[size_t(std::max(mTileCount, 1))]();
    SetThumbnail(thumbnail);
}

cImageTiles* cImageTiles::Create(const cImageList& list, cRGBABlock* thumbnail) {
    auto* tiles = new (std::nothrow) cImageTiles(list, thumbnail);
    if (tiles == nullptr) {
        // The constructor did not run, so the thumbnail is still owned here. In the next failure
        // case SetThumbnail has already deleted it, and deleting it again would be a double free.
        delete thumbnail;
        return nullptr;
    }
    if (tiles->mTiles == nullptr) {
        Release(tiles);
        return nullptr;
    }
    return tiles;
}

cImageTiles::~cImageTiles() {
    cDiskMap::ReleaseEntry(mThumbnailData);
    if (mTiles != nullptr) {
        for (int32_t i = 0; i < mTileCount; ++i) {
            ReleaseTile(mTiles[i]);
        }
        delete[] mTiles;
    }
}

// The creator holds the first reference. The destructor is private, so outside code can only let
// go of a set through here.
void cImageTiles::Release(cImageTiles* tiles) {
    if (tiles != nullptr && --tiles->mRefCount == 0) {
        delete tiles;
    }
}

// The old thumbnail goes first and its sizes are zeroed, so if the image has no pixels or the
// entry cannot be made, the set is left without a thumbnail and the sizes agree with that.
void cImageTiles::SetThumbnail(cRGBABlock* image) {
    cDiskMap::ReleaseEntry(mThumbnailData);
    mThumbnailData = nullptr;
    mThumbnailLength = 0;
    mThumbnailWidth = 0;
    mThumbnailHeight = 0;
    if (image == nullptr) {
        return;
    }
    if (image->HasPixels() && image->Width() > 0 && image->Height() > 0) {
        std::vector<uint8_t> coded;
        coded.reserve(RLEBlock32MaxBytes(int64_t(image->Width()) * image->Height()));
        // Runs may cross row ends here, unlike in tiles, so the decoders must ask for width x
        // height pixels in a single call, for example 96 x 54 = 5184.
        EncodeRLEBlock32(image->Pixels(), image->Width() * image->Height(), coded);
        mThumbnailData = cDiskMap::CreateEntry(coded.data(), int32_t(coded.size()));
        if (mThumbnailData != nullptr) {
            mThumbnailWidth = image->Width();
            mThumbnailHeight = image->Height();
            mThumbnailLength = int32_t(coded.size());
        }
    }
    delete image;
}

bool cImageTiles::ReadThumbnail(cRGBABlock& image) const {
    std::vector<uint8_t> coded;
    // The size is checked before decoding, because the decoder writes the thumbnail's pixel count
    // straight into the caller's image.
    return mThumbnailData != nullptr && image.Width() == mThumbnailWidth && image.Height() == mThumbnailHeight &&
           ReadEntry(mThumbnailData, coded) &&
           RunLengthDecodeTileRow(image.Pixels(), coded.data(), coded.data() + coded.size(),
                                  mThumbnailWidth * mThumbnailHeight) != nullptr;
}

void cImageTiles::GetThumbnail(cRGBABlock* image) const {
    if (image == nullptr) {
        return;
    }
    std::vector<uint8_t> coded;
    if (mThumbnailData == nullptr || !ReadEntry(mThumbnailData, coded)) {
        image->Clear();
        return;
    }
    const int32_t count = mThumbnailWidth * mThumbnailHeight;
    if (image->Width() == mThumbnailWidth && image->Height() == mThumbnailHeight) {
        if (RunLengthDecodeTileRow(image->Pixels(), coded.data(), coded.data() + coded.size(), count) == nullptr) {
            image->Clear();
        }
        return;
    }
    // For another size the thumbnail is decoded at its own size first and then scaled, as the
    // coded run fits only the original width and height.
    cRGBABlock decoded(mThumbnailWidth, mThumbnailHeight);
    if (!decoded.HasPixels() ||
        RunLengthDecodeTileRow(decoded.Pixels(), coded.data(), coded.data() + coded.size(), count) == nullptr) {
        image->Clear();
        return;
    }
    decoded.CopyScaledFastTrilinearTo(0, image, 0);
}

// Tiles are numbered row by row, and those at the right and bottom edges are cut to the image. In
// a 150 x 100 image with 3 columns, tile 5 is in column 2 of row 1: left 128, top 64, width 150 -
// 128 = 22, height 100 - 64 = 36.
void cImageTiles::TileRect(int32_t index, int32_t columns, int32_t width, int32_t height, int32_t& left, int32_t& top,
                           int32_t& tileWidth, int32_t& tileHeight) {
    left = (index % columns) * kImageTileSize;
    top = (index / columns) * kImageTileSize;
    tileWidth = std::min(kImageTileSize, width - left);
    tileHeight = std::min(kImageTileSize, height - top);
}

int64_t cImageTiles::Difference(const cImageTiles* a, const cImageTiles* b) {
    if (a == nullptr && b == nullptr) {
        return 0;
    }
    // A missing set counts as a transparent image of the other's geometry.
    const cImageTiles* shape = a != nullptr ? a : b;
    if (a != nullptr && b != nullptr &&
        (a->mTileCount != b->mTileCount || a->mWidth != b->mWidth || a->mHeight != b->mHeight)) {
        return INT64_MAX;
    }
    std::vector<cRGBAPixel> pixelsA(size_t(kImageTileSize) * kImageTileSize);
    std::vector<cRGBAPixel> pixelsB(pixelsA.size());
    std::vector<uint8_t> coded;
    // Decodes a tile of w x h pixels row by row; a missing tile is transparent. False when its data cannot be read.
    auto decode = [&coded](const cImageTile* tile, std::vector<cRGBAPixel>& pixels, int32_t w, int32_t h) {
        if (tile == nullptr) {
            std::fill(pixels.begin(), pixels.begin() + w * h, cRGBAPixel{0, 0, 0, 0});
            return true;
        }
        if (!ReadEntry(tile->mData, coded)) {
            return false;
        }
        const uint8_t* at = coded.data();
        for (int32_t row = 0; row < h && at != nullptr; ++row) {
            // Each row is decoded on its own and packed at width w, not 64, so edge tiles of both
            // sets line up pixel by pixel in the sum.
            at = RunLengthDecodeTileRow(pixels.data() + row * w, at, coded.data() + coded.size(), w);
        }
        return at != nullptr;
    };
    int64_t sum = 0;
    for (int32_t i = 0; i < shape->mTileCount; ++i) {
        const cImageTile* ta = a != nullptr ? a->mTiles[i] : nullptr;
        const cImageTile* tb = b != nullptr ? b->mTiles[i] : nullptr;
        // Skips shared nodes and positions empty in both sets without decoding, which makes
        // comparing two versions of an image with few changed tiles cheap.
        if (ta == tb) {
            continue;
        }
        int32_t left, top, w, h;
        TileRect(i, shape->mColumns, shape->mWidth, shape->mHeight, left, top, w, h);
        const int32_t count = w * h;
        if (count <= 0 || !decode(ta, pixelsA, w, h) || !decode(tb, pixelsB, w, h)) {
            continue;
        }
        for (int32_t p = 0; p < count; ++p) {
            const cRGBAPixel& x = pixelsA[size_t(p)];
            const cRGBAPixel& y = pixelsB[size_t(p)];
            sum += std::abs(x.b - y.b) + std::abs(x.g - y.g) + std::abs(x.r - y.r) + std::abs(x.a - y.a);
        }
    }
    return sum;
}

bool SameTileContent(const cImageTiles* a, const cImageTiles* b) {
    if (a != nullptr && b != nullptr) {
        if (a == b) {
            return true;
        }
        if (a->TileCount() != b->TileCount()) {
            return false;
        }
        for (int32_t i = 0; i < a->TileCount(); ++i) {
            if (!cImageTile::Equals(a->Tile(i), b->Tile(i))) {
                return false;
            }
        }
        return true;
    }
    // With one set missing, the other must be transparent throughout: each slot is empty or passes
    // IsTransparent. Two missing sets are the same.
    const cImageTiles* present = a != nullptr ? a : b;
    if (present == nullptr) {
        return true;
    }
    for (int32_t i = 0; i < present->TileCount(); ++i) {
        const cImageTile* tile = present->Tile(i);
        if (tile != nullptr && !tile->IsTransparent()) {
            return false;
        }
    }
    return true;
}

namespace {

// An empty thumbnail of the reduced size for the image: the longer side (height counted at pixel aspect 1) is size,
// the other side size / longer x shorter truncated, at least 1; null for an image without pixels or when memory is
// short. The sides are worked out in double precision, as every scaled copy of an image is sized.
cRGBABlock* NewThumbnail(const cRGBABlock& image, int32_t size) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (width <= 0 || height <= 0 || !image.HasPixels()) {
        return nullptr;
    }
    const int32_t n = std::max(size, 1);
    const double h = double(height);
    int32_t tw, th;
    // A 1920 x 1080 image at size 96 gives 96 wide and 96 / 1920 x 1080 = 54 high. A 2000 x 10
    // strip gives 0.48, which truncates to 0 and is raised to 1. Square images take the other
    // branch, where height leads.
    if (width > h) {
        tw = n;
        th = std::max(1, int32_t(double(n) / width * h));
    } else {
        th = n;
        tw = std::max(1, int32_t(double(n) / std::max(h, 1.0) * width));
    }
    auto* thumbnail = new (std::nothrow) cRGBABlock(tw, th);
    // The block object can exist without its pixel memory, so both are checked before it is handed
    // out.
    if (thumbnail != nullptr && !thumbnail->HasPixels()) {
        delete thumbnail;
        return nullptr;
    }
    return thumbnail;
}

} // namespace

cRGBABlock* MakeThumbnail(const cRGBABlock& image, int32_t size) {
    cRGBABlock* thumbnail = NewThumbnail(image, size);
    if (thumbnail == nullptr) {
        return nullptr;
    }
    // Reduced on both sides: every covered pixel is averaged in, so thin lines and fine detail are not lost between
    // samples. A side that is not reduced (a strip, or an image smaller than the thumbnail) takes the nearest pixels.
    if (thumbnail->Width() < image.Width() && thumbnail->Height() < image.Height()) {
        image.CopyScaledFastTrilinearTo(0, thumbnail, 0);
    } else {
        // Taken when either side is not smaller than the source: a 48 x 24 image is enlarged to 96
        // x 48, and a 2000 x 1 strip keeps its height of 1.
        ScaleRectNearest(&image, 0, 0, image.Width(), image.Height(), thumbnail, 0, 0, thumbnail->Width(),
                         thumbnail->Height());
    }
    return thumbnail;
}
