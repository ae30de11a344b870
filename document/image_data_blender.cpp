#include "document/image_data_blender.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "foundation/disk_block_store.h"
#include "foundation/memory_releaser.h"
#include "foundation/process_lock.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {
// Larger than any tile's data (20480 bytes), so a worker needs no allocation.
constexpr int32_t kTileBufferBytes = 32768;
// Most coded bytes staged for one run. The scratch keeps its largest size until the store lets it go, so this stays
// at a few frames' worth of typical drawings; the workers read the tiles beyond it themselves.
constexpr int64_t kMaxStagedBytes = int64_t(4) << 20;
} // namespace

cImageDataBlender::cImageDataBlender(cRGBABlock* target, const cImageTiles* tiles, tBlendRunKernel kernel,
                                     int32_t opacity)
    : mTarget(target), mTiles(tiles), mKernel(kernel), mOpacity(opacity) {}

cImageDataBlender::~cImageDataBlender() = default;

void cImageDataBlender::Run() {
    if (mTarget == nullptr || mTiles == nullptr || mKernel == nullptr) {
        return;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    nImageStoreInternal::cScratchPin pin;
    // Staging lets the workers blend without the lock. With one processor the whole run stays on this thread, which
    // holds it: each tile is then read into a small buffer beside its blending instead of being copied through the
    // scratch first, which would only add a pass over every coded byte.
    if (nOS::GetProcessorCount() >= 2) {
        StageTiles();
    }
    mTakeRows = true;
    RunParallel(0, mTiles->TileCount() - 1);
    mTakeRows = false;
    mStagedOffsets = nullptr;
    mStagedBytes = nullptr;
}

void cImageDataBlender::StageTiles() {
    mStagedOffsets = nullptr;
    mStagedBytes = nullptr;
    const int32_t count = mTiles->TileCount();
    if (count <= 0) {
        return;
    }
    // Room for every tile, counting a run of tiles that share one entry once, up to the limit.
    int64_t wanted = 0;
    const cDiskMapEntry* previous = nullptr;
    for (int32_t t = 0; t < count; ++t) {
        const cImageTile* tile = mTiles->Tile(t);
        if (tile != nullptr && tile->mData != previous) {
            wanted += tile->DataLength();
            previous = tile->mData;
        }
    }
    const int64_t tableBytes = (int64_t(count) * int64_t(sizeof(int32_t)) + 63) & ~int64_t(63);
    const int64_t capacity = std::min(wanted, kMaxStagedBytes);
    uint8_t* scratch =
        tableBytes + capacity <= INT32_MAX ? GetImageStoreScratch(int32_t(tableBytes + capacity)) : nullptr;
    auto* offsets = reinterpret_cast<int32_t*>(scratch);
    uint8_t* bytes = scratch != nullptr ? scratch + tableBytes : nullptr;

    // A tile equal to its left neighbour shares its node, so runs of transparent or flat tiles are staged once.
    const cDiskMapEntry* last = nullptr;
    int32_t lastOffset = -1;
    int64_t used = 0;
    for (int32_t t = 0; t < count; ++t) {
        if (offsets != nullptr) {
            offsets[t] = -1;
        }
        const cImageTile* tile = mTiles->Tile(t);
        const int32_t length = tile != nullptr ? tile->DataLength() : 0;
        if (length <= 0 || length > kTileBufferBytes) {
            continue;
        }
        if (offsets != nullptr && tile->mData == last) {
            offsets[t] = lastOffset;
        } else if (offsets == nullptr || used + length > capacity) {
            // Not staged: at least page it in, so that the worker that reads it does not wait on the backing file.
            cDiskMapEntry::Prefetch(tile->mData);
        } else if (cDiskMapEntry::Read(tile->mData, bytes + used, length)) {
            // A failed read is left to the worker, which tries once more and skips the tile when that fails too.
            offsets[t] = int32_t(used);
            last = tile->mData;
            lastOffset = int32_t(used);
            used += length;
        }
    }
    mStagedOffsets = offsets;
    mStagedBytes = bytes;
}

void cImageDataBlender::ProcessItem(int32_t) {}

void cImageDataBlender::ProcessRange(int32_t first, int32_t last) {
    if (!mTakeRows) {
        BlendTiles(first, last);
        return;
    }
    // Rows of tiles from the shared counter rather than the fixed band: a participant held up by a busy core does not
    // hold up the run, and the bands' uneven work evens out.
    const int32_t columns = std::max(mTiles->Columns(), 1);
    for (;;) {
        const int64_t row = NextItem();
        const int64_t begin = row * columns;
        if (row < 0 || begin > Last()) {
            return;
        }
        BlendTiles(int32_t(begin), int32_t(std::min<int64_t>(begin + columns - 1, Last())));
    }
}

void cImageDataBlender::BlendTiles(int32_t first, int32_t last) {
    alignas(16) uint8_t buffer[kTileBufferBytes];
    // The entry whose bytes the buffer holds: entries never change, so a run of tiles sharing one is read once.
    const cDiskMapEntry* buffered = nullptr;
    const int32_t width = mTarget->Width();
    const int32_t height = mTarget->Height();
    for (int32_t t = first; t <= last; ++t) {
        const cImageTile* tile = mTiles->Tile(t);
        const int32_t length = tile != nullptr ? tile->DataLength() : 0;
        if (length <= 0 || length > kTileBufferBytes) {
            continue;
        }
        const uint8_t* source = buffer;
        const int32_t staged = mStagedOffsets != nullptr ? mStagedOffsets[t] : -1;
        if (staged >= 0) {
            source = mStagedBytes + staged;
        } else if (tile->mData != buffered) {
            buffered = nullptr;
            if (!cDiskMapEntry::Read(tile->mData, buffer, length)) {
                continue;
            }
            buffered = tile->mData;
        }
        int32_t left, top, tileWidth, tileHeight;
        cImageTiles::TileRect(t, mTiles->Columns(), width, height, left, top, tileWidth, tileHeight);
        if (tileWidth <= 0 || tileHeight <= 0) {
            continue;
        }
        for (int32_t row = 0; row < tileHeight; ++row) {
            source = mKernel(mTarget->Row(top + row) + left, source, tileWidth, mOpacity);
        }
    }
}

int32_t cImageList::BlendImage(cRGBABlock* target, int32_t position, int32_t opacity, int32_t mode) {
    if (target == nullptr) {
        return 0;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (target->Width() != mWidth || target->Height() != mHeight) {
        return 0;
    }
    cLayerImage* entry = ResolveLink(GetEntry(position));
    if (entry == nullptr) {
        return 0;
    }
    if (entry->mTiles != nullptr) {
        if (!target->HasPixels()) {
            return entry->mTiles->TileCount() == 0 ? 1 : 0;
        }
        cImageDataBlender blender(target, entry->mTiles, GetBlendingModeRunKernel(mode), opacity);
        blender.Run();
        return 1;
    }
    if (entry->mPackedFrame != nullptr) {
        return PackSlotBlendImage(entry->mPackedFrame, target, opacity, mode);
    }
    return 1;
}

// ---- several layers, one row of tiles per item ----------------------------------------------------------------------

namespace {

// Most coded bytes copied out for one parallel run (of tiles that cannot be read in place); a longer run of layers
// is blended in several runs. A whole 1920 x 1080 layer of the largest tiles fits.
constexpr int64_t kMaxLayerRunBytes = int64_t(16) << 20;

// Room for the tiles that cannot be read in place.
struct cLayerRunBuffer {
    uint8_t* bytes = nullptr;
    int64_t capacity = 0;

    ~cLayerRunBuffer() { std::free(bytes); }
    void Free() {
        std::free(bytes);
        bytes = nullptr;
        capacity = 0;
    }
    bool Reserve(int64_t size) {
        if (size <= capacity) {
            return true;
        }
        auto* grown = static_cast<uint8_t*>(std::realloc(bytes, size_t(size)));
        if (grown == nullptr) {
            return false;
        }
        bytes = grown;
        capacity = size;
        return true;
    }
};

// The buffer kept between frames, so that a frame pays no allocation; the memory releaser gives it back while no
// blend uses it. A blend that finds it in use (on another thread, or nested in a job) takes a buffer of its own.
std::mutex gLayerRunGate;
cLayerRunBuffer gLayerRunBuffer;
bool gLayerRunBusy = false;
std::once_flag gLayerRunReleaserOnce;

void ReleaseLayerRunBuffer() {
    std::lock_guard<std::mutex> hold(gLayerRunGate);
    if (!gLayerRunBusy) {
        gLayerRunBuffer.Free();
    }
}

struct cRunLayer {
    tBlendRunKernel kernel;
    int32_t opacity;
};

// Where one layer's tile lies: its coded bytes in the blocks mBlocks[first ...], cDiskMap::kBlockSize bytes to a
// block. first < 0: nothing to blend.
struct cTileBytes {
    int32_t first = -1;
    int32_t length = 0;
};

constexpr int32_t kMaxTileBlocks = (kTileBufferBytes + cDiskMap::kBlockSize - 1) / cDiskMap::kBlockSize;

// A run of tiled layers of one size. Each tile is read where the disk map's cache keeps it (under a cache hold, with
// a reference to each entry, so neither the store's lock nor the image store's is needed while the run blends); a
// tile whose blocks cannot all be cached is copied into the run buffer instead.
class cLayerRowBlender : public nOS::cParallelProcess {
public:
    cLayerRowBlender(cRGBABlock* target, int32_t columns, int32_t rows)
        : mTarget(target), mColumns(columns), mRows(rows), mTileCount(columns * rows) {}
    ~cLayerRowBlender() override {
        for (cDiskMapEntry* entry : mHeld) {
            cDiskMap::ReleaseEntry(entry);
        }
    }
    cLayerRowBlender(const cLayerRowBlender&) = delete;
    cLayerRowBlender& operator=(const cLayerRowBlender&) = delete;

    void Run() override { RunParallel(0, mRows - 1); }

    // Tile by tile along the row, every layer in turn, so that a tile's pixels stay in the cache across the layers.
    void ProcessItem(int32_t row) override {
        const int32_t width = mTarget->Width();
        const int32_t height = mTarget->Height();
        const int32_t layerCount = int32_t(mLayers.size());
        alignas(16) uint8_t stitch[kTileBufferBytes];
        for (int32_t t = row * mColumns; t < (row + 1) * mColumns; ++t) {
            int32_t left, top, tileWidth, tileHeight;
            cImageTiles::TileRect(t, mColumns, width, height, left, top, tileWidth, tileHeight);
            if (tileWidth <= 0 || tileHeight <= 0) {
                continue;
            }
            for (int32_t l = 0; l < layerCount; ++l) {
                const cTileBytes& tile = mTiles[size_t(l) * size_t(mTileCount) + size_t(t)];
                if (tile.first < 0) {
                    continue;
                }
                // The first block of the next layer's tile is on its way from memory while this one is blended (the
                // walk asks for each further block of a tile as it starts the one before).
                const int32_t nextLayer = l + 1 < layerCount ? l + 1 : 0;
                const int32_t nextTile = l + 1 < layerCount ? t : t + 1;
                if (nextTile < mTileCount) {
                    WarmUp(mTiles[size_t(nextLayer) * size_t(mTileCount) + size_t(nextTile)]);
                }
                const cRunLayer& layer = mLayers[size_t(l)];
                // Stored tiles are well formed: a tile that is not (false) keeps the rows blended before its fault.
                BlendRunRowsInPieces(layer.kernel, mTarget->Row(top) + left, width, mBlocks.data() + tile.first,
                                     cDiskMap::kBlockSize, tile.length, tileWidth, tileHeight, layer.opacity, stitch);
            }
        }
    }

    // Takes one tile set into the run: its tiles located in the cache, those that cannot be copied after `used` bytes
    // of the buffer. False (the run unchanged) when those do not fit in `limit`. Requires the store lock and a cache
    // hold that lasts until the run is over.
    bool Add(const cImageTiles* tiles, tBlendRunKernel kernel, int32_t opacity, cLayerRunBuffer& buffer, int64_t& used,
             int64_t limit) {
        const size_t blocksBefore = mBlocks.size();
        const size_t heldBefore = mHeld.size();
        const size_t copiesBefore = mCopies.size();
        std::vector<cTileBytes> tileBytes(static_cast<size_t>(mTileCount));
        // A run of tiles that share one entry (transparent or flat tiles) is located, or copied, once.
        const cDiskMapEntry* last = nullptr;
        cTileBytes lastBytes;
        int64_t wanted = 0;
        for (int32_t t = 0; t < mTileCount; ++t) {
            const cImageTile* tile = tiles->Tile(t);
            const int32_t length = tile != nullptr ? tile->DataLength() : 0;
            if (length <= 0 || length > kTileBufferBytes) {
                continue;
            }
            if (tile->mData != last) {
                last = tile->mData;
                lastBytes.first = int32_t(mBlocks.size());
                lastBytes.length = length;
                mBlocks.resize(mBlocks.size() + size_t(kMaxTileBlocks));
                const int32_t found = cDiskMapEntry::CachedBlocks(tile->mData, mBlocks.data() + lastBytes.first,
                                                                  kMaxTileBlocks);
                if (found > 0) {
                    mBlocks.resize(size_t(lastBytes.first) + size_t(found));
                    cDiskMap::AddRef(tile->mData);
                    mHeld.push_back(tile->mData);
                } else {
                    mBlocks.resize(size_t(lastBytes.first) + size_t((length + cDiskMap::kBlockSize - 1) /
                                                                    cDiskMap::kBlockSize));
                    mCopies.push_back(cCopy{tile->mData, lastBytes.first, length, 0});
                    wanted += length;
                }
            }
            tileBytes[size_t(t)] = lastBytes;
        }
        if (wanted > 0 && (used + wanted > limit || !buffer.Reserve(used + wanted))) {
            for (size_t i = heldBefore; i < mHeld.size(); ++i) {
                cDiskMap::ReleaseEntry(mHeld[i]);
            }
            mBlocks.resize(blocksBefore);
            mHeld.resize(heldBefore);
            mCopies.resize(copiesBefore);
            return false;
        }
        for (size_t i = copiesBefore; i < mCopies.size(); ++i) {
            cCopy& copy = mCopies[i];
            // A tile that cannot be read is skipped, as the single-image blend skips it.
            if (!cDiskMapEntry::Read(copy.entry, buffer.bytes + used, copy.length)) {
                copy.offset = -1;
                continue;
            }
            copy.offset = used;
            used += copy.length;
        }
        mLayers.push_back(cRunLayer{kernel, opacity});
        mTiles.insert(mTiles.end(), tileBytes.begin(), tileBytes.end());
        return true;
    }

    // The copied tiles' blocks, once the buffer holds them all.
    void SetBytes(const uint8_t* bytes) {
        for (const cCopy& copy : mCopies) {
            for (int32_t i = 0; i * cDiskMap::kBlockSize < copy.length; ++i) {
                mBlocks[size_t(copy.first + i)] =
                    copy.offset >= 0 ? bytes + copy.offset + int64_t(i) * cDiskMap::kBlockSize : nullptr;
            }
        }
        if (mCopies.empty()) {
            return;
        }
        // Tiles whose copy failed are left out.
        for (cTileBytes& tile : mTiles) {
            if (tile.first >= 0 && mBlocks[size_t(tile.first)] == nullptr) {
                tile.first = -1;
            }
        }
    }

    bool Empty() const { return mLayers.empty(); }
    int32_t TileCount() const { return mTileCount; }

private:
    // A tile copied into the run buffer: its entry, where its block addresses go, its length and offset (-1: the
    // read failed).
    struct cCopy {
        cDiskMapEntry* entry;
        int32_t first;
        int32_t length;
        int64_t offset;
    };

    // Asks the processor for the first block of the tile's bytes without waiting for them.
    void WarmUp(const cTileBytes& tile) const {
        if (tile.first < 0) {
            return;
        }
        PrefetchBytes(mBlocks[size_t(tile.first)], std::min(tile.length, cDiskMap::kBlockSize));
    }

    cRGBABlock* mTarget;
    int32_t mColumns;
    int32_t mRows;
    int32_t mTileCount;
    std::vector<cRunLayer> mLayers;
    // Per layer and tile, where its bytes lie.
    std::vector<cTileBytes> mTiles;
    std::vector<const uint8_t*> mBlocks;
    std::vector<cDiskMapEntry*> mHeld;
    std::vector<cCopy> mCopies;
};

} // namespace

int32_t BlendImageLayers(cRGBABlock* target, const cImageBlendLayer* layers, int32_t count) {
    if (target == nullptr || layers == nullptr || count <= 0) {
        return 0;
    }
    std::call_once(gLayerRunReleaserOnce, [] { AddMemoryReleaser(&ReleaseLayerRunBuffer); });
    cLayerRunBuffer ownBuffer;
    bool shared = false;
    {
        std::lock_guard<std::mutex> hold(gLayerRunGate);
        shared = !gLayerRunBusy;
        gLayerRunBusy = true;
    }
    cLayerRunBuffer& buffer = shared ? gLayerRunBuffer : ownBuffer;
    const int32_t columns = (target->Width() + kImageTileSize - 1) / kImageTileSize;
    const int32_t rows = (target->Height() + kImageTileSize - 1) / kImageTileSize;
    int32_t blended = 0;
    int32_t next = 0;
    while (next < count) {
        cLayerRowBlender run(target, columns, rows);
        // A layer that is not a tile set of the target's size (a packed frame, or a layer that does not fit in
        // the buffer by itself) goes the single-image way, after the run before it.
        bool alone = false;
        int64_t used = 0;
        // The run reads the tiles where the cache keeps them: nothing leaves the cache until it is over.
        const cDiskMap::cCacheHold cacheHold;
        {
            nOS::cProcessLockGuard hold(GetImageStoreLock());
            for (; next < count; ++next) {
                const cImageBlendLayer& layer = layers[next];
                cImageList* list = layer.list;
                if (list == nullptr || target->Width() != list->Width() || target->Height() != list->Height()) {
                    continue;
                }
                cLayerImage* entry = ResolveLink(list->GetEntry(layer.position));
                if (entry == nullptr) {
                    continue;
                }
                if (entry->mTiles == nullptr && entry->mPackedFrame == nullptr) {
                    ++blended;
                    continue;
                }
                const tBlendRunKernel kernel = GetBlendingModeRunKernel(layer.mode);
                if (entry->mTiles == nullptr || !target->HasPixels() || kernel == nullptr ||
                    entry->mTiles->TileCount() != run.TileCount() ||
                    !run.Add(entry->mTiles, kernel, layer.opacity, buffer, used, kMaxLayerRunBytes)) {
                    alone = run.Empty();
                    break;
                }
                ++blended;
            }
        }
        if (!run.Empty()) {
            run.SetBytes(buffer.bytes);
            run.Run();
        }
        if (alone) {
            const cImageBlendLayer& layer = layers[next++];
            blended += layer.list->BlendImage(target, layer.position, layer.opacity, layer.mode) != 0 ? 1 : 0;
        }
    }
    if (shared) {
        std::lock_guard<std::mutex> hold(gLayerRunGate);
        gLayerRunBusy = false;
    }
    return blended;
}
