#include "document/image_data_blender.h"

#include <algorithm>
#include <cstdint>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "foundation/disk_block_store.h"
#include "foundation/process_lock.h"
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
    StageTiles();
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
