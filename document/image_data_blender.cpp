#include "document/image_data_blender.h"

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "foundation/disk_block_store.h"
#include "foundation/process_lock.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {
// Larger than any tile's data (20480 bytes), so a worker needs no allocation.
constexpr int32_t kTileBufferBytes = 32768;
} // namespace

cImageDataBlender::cImageDataBlender(cRGBABlock* target, const cImageTiles* tiles, tBlendRunKernel kernel,
                                     int32_t opacity)
    : mTarget(target), mTiles(tiles), mKernel(kernel), mOpacity(opacity) {}

cImageDataBlender::~cImageDataBlender() = default;

void cImageDataBlender::Run() {
    if (mTarget == nullptr || mTiles == nullptr || mKernel == nullptr) {
        return;
    }
    // Page every tile in first, so that workers do not wait on the backing file one by one.
    for (int32_t i = 0; i < mTiles->TileCount(); ++i) {
        if (const cImageTile* tile = mTiles->Tile(i)) {
            cDiskMapEntry::Prefetch(tile->mData);
        }
    }
    RunParallel(0, mTiles->TileCount() - 1);
}

void cImageDataBlender::ProcessItem(int32_t) {}

void cImageDataBlender::ProcessRange(int32_t first, int32_t last) {
    alignas(16) uint8_t buffer[kTileBufferBytes];
    const int32_t width = mTarget->Width();
    const int32_t height = mTarget->Height();
    for (int32_t t = first; t <= last; ++t) {
        const cImageTile* tile = mTiles->Tile(t);
        const int32_t length = tile != nullptr ? tile->DataLength() : 0;
        if (length <= 0 || length > kTileBufferBytes || !cDiskMapEntry::Read(tile->mData, buffer, length)) {
            continue;
        }
        int32_t left, top, tileWidth, tileHeight;
        cImageTiles::TileRect(t, mTiles->Columns(), width, height, left, top, tileWidth, tileHeight);
        if (tileWidth <= 0 || tileHeight <= 0) {
            continue;
        }
        const uint8_t* source = buffer;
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
