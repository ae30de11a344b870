/*
 * Hands out bytes from large chunks and fills them with run-length coded image tiles. EncodeTiles
 * reserves room for a tile, codes into it and returns the surplus before the next reservation, so
 * coded tiles lie close together. Chunks never move, which keeps tile pointers valid until Clear
 * or the destructor.
 */
#include "document/tile_run_store.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "document/image_tiles.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

cTileRunStore::cTileRunStore(int32_t chunkSize) : mChunkSize(std::max<int32_t>(chunkSize, 1)) {}

cTileRunStore::~cTileRunStore() {
    Clear();
}

uint8_t* cTileRunStore::Allocate(int32_t bytes) {
    if (bytes <= 0) {
        return nullptr;
    }
    // Only the last chunk is tried; space left at the end of earlier ones is not used again.
    if (mChunks.Count() > 0 && mLastChunkCapacity - mUsedInLastChunk >= bytes) {
        uint8_t* at = static_cast<uint8_t*>(mChunks.Last()) + mUsedInLastChunk;
        mUsedInLastChunk += bytes;
        return at;
    }
    const int32_t capacity = std::max(mChunkSize, bytes);
    uint8_t* chunk = new (std::nothrow) uint8_t[size_t(capacity)];
    if (chunk == nullptr) {
        return nullptr;
    }
    mChunks.Append(chunk);
    mLastChunkCapacity = capacity;
    mUsedInLastChunk = bytes;
    return chunk;
}

void cTileRunStore::GiveBack(int32_t bytes) {
    if (bytes > 0 && mChunks.Count() > 0) {
        // Moves the fill mark back, at most to the chunk's start, so this must come before another
        // Allocate.
        mUsedInLastChunk -= std::min(bytes, mUsedInLastChunk);
    }
}

void cTileRunStore::Clear() {
    for (int32_t i = 0; i < mChunks.Count(); ++i) {
        delete[] static_cast<uint8_t*>(mChunks[i]);
    }
    mChunks.RemoveAt(0, mChunks.Count());
    mUsedInLastChunk = 0;
    mLastChunkCapacity = 0;
}

bool EncodeTiles(const cRGBABlock& image, cTileRunStore& store, cPointerArray& tiles) {
    // An image without area succeeds with no tiles; one with a size but no pixels fails.
    if (!image.HasPixels()) {
        return image.Width() <= 0 || image.Height() <= 0;
    }
    const int32_t columns = (image.Width() + kImageTileSize - 1) / kImageTileSize;
    const int32_t rows = (image.Height() + kImageTileSize - 1) / kImageTileSize;
    for (int32_t index = 0; index < columns * rows; ++index) {
        int32_t left, top, width, height;
        cImageTiles::TileRect(index, columns, image.Width(), image.Height(), left, top, width, height);
        // Every tile reserves the worst case of a coded tile and gives back what its rows did not use.
        uint8_t* room = store.Allocate(kMaxTileDataBytes);
        if (room == nullptr) {
            return false;
        }
        // The last argument skips to the tile's next row: in a 100-pixel-wide image the second
        // tile is 36 wide and skips 64.
        const int32_t coded = RunLengthEncodeRows(image.Row(top) + left, room, width, height, image.Width() - width);
        store.GiveBack(kMaxTileDataBytes - coded);
        tiles.Append(room);
    }
    return true;
}
