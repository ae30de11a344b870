#pragma once
#include <cstdint>

#include "foundation/pointer_array.h"

class cRGBABlock;

// The layer blending's memory for copied and coded tiles: chunks of bytes handed out back to back and freed only as a
// whole. A tile's coded rows (image/rle_block.h, each row coded on its own) are placed here so that the composition
// can run them without touching the image store again.
class cTileRunStore {
public:
    // The chunk size of the layer blending stack.
    static constexpr int32_t kDefaultChunkSize = 0x100000;

    explicit cTileRunStore(int32_t chunkSize = kDefaultChunkSize);
    ~cTileRunStore();
    cTileRunStore(const cTileRunStore&) = delete;
    cTileRunStore& operator=(const cTileRunStore&) = delete;

    // Room for bytes at the end of the last chunk, or at the start of a new chunk of at least the chunk size when
    // they do not fit. Null when bytes is not positive or memory is short (the store is then unchanged).
    uint8_t* Allocate(int32_t bytes);
    // Returns the unused tail of the last allocation.
    void GiveBack(int32_t bytes);
    // Frees every chunk.
    void Clear();

    int32_t ChunkSize() const { return mChunkSize; }
    int32_t ChunkCount() const { return mChunks.Count(); }
    int32_t UsedInLastChunk() const { return mUsedInLastChunk; }

private:
    int32_t mChunkSize;
    cPointerArray mChunks; // uint8_t[] each, owned
    int32_t mUsedInLastChunk = 0;
    int32_t mLastChunkCapacity = 0;
};

// Codes the image tile by tile (64 x 64, row-major, the edge tiles cut to the image) into the store and appends one
// pointer per tile to the list. False when memory ran short; the pointers appended so far stay valid.
bool EncodeTiles(const cRGBABlock& image, cTileRunStore& store, cPointerArray& tiles);
