/*
 * Builds colour tables of at most 256 entries and maps images onto them as one index byte per
 * pixel. In cPalette the table is settled first, then Map fills the indices and marks the
 * transparent pixels last. cPaletteGlobal stacks one reduced table per frame into an image and
 * reduces that image again, so AddFrame calls come before ComputePalette. A process-wide hook
 * supplies the colour panels' current table.
 */
#include "formats/palette_reduction.h"

#include <algorithm>
#include <new>

#include "formats/colour_quantiser.h"
#include "foundation/user_interaction.h"

cPalette::cPalette(const cRGBABlock& image, bool dither, int32_t count, int32_t transparentIndex,
                   const cRGBAPixel* fixedTable, bool grey)
    : mTransparentIndex(transparentIndex), mWidth(image.Width()), mHeight(image.Height()),
      mCount(std::clamp(count, 2, 256)), mDither(dither), mGrey(grey) {
    // A fixed table wins over grey here and must hold at least mCount entries, the count after
    // clamping.
    if (fixedTable != nullptr)
        std::copy(fixedTable, fixedTable + mCount, mTable);
    else if (mGrey)
        MakeGreyRamp();
    else
        ComputeTable(image);
    Map(image);
}

cPalette::cPalette(int32_t width, int32_t height, bool dither, int32_t count, int32_t transparentIndex,
                   const cRGBAPixel* fixedTable, bool grey)
    : mTransparentIndex(std::clamp(transparentIndex, 0, 255)), mWidth(width), mHeight(height),
      mCount(std::clamp(count, 2, 254)), mDither(dither), mGrey(grey) {
    if (fixedTable != nullptr)
        std::copy(fixedTable, fixedTable + mCount, mTable);
    // Unlike in the other constructor, grey is applied after the fixed table and overwrites its
    // entries.
    if (mGrey)
        MakeGreyRamp();
}

bool cPalette::Remap(const cRGBABlock& image, bool recompute) {
    if (recompute) {
        if (mGrey)
            MakeGreyRamp();
        else
            ComputeTable(image);
    }
    Map(image);
    return true;
}

void cPalette::MakeGreyRamp() {
    for (int32_t i = 0; i < mCount; ++i) {
        // The clamped count keeps the divisor at 1 or more. Four entries give 0, 85, 170, 255;
        // three give 0, 127, 255, since the division truncates.
        const uint8_t v = uint8_t(255 * i / (mCount - 1));
        mTable[i] = {v, v, v, 255};
    }
}

// The transparent index decides where the computed colours go and how many there are.
void cPalette::ComputeTable(const cRGBABlock& image) {
    // With a count of 16, index 17 fills entries 0 to 14, index 0 fills 1 to 15, and -1 or 5 fills
    // 0 to 15.
    if (mTransparentIndex == mCount + 1)
        BuildPaletteFromImage(image, mCount - 1, mTable);
    else if (mTransparentIndex != 0)
        BuildPaletteFromImage(image, mCount, mTable);
    else
        BuildPaletteFromImage(image, mCount - 1, mTable + 1);
}

void cPalette::Map(const cRGBABlock& image) {
    // Also keeps a negative size from turning into a huge size_t below.
    if (image.Width() != mWidth || image.Height() != mHeight || mWidth <= 0 || mHeight <= 0)
        return;
    const size_t size = size_t(mWidth) * size_t(mHeight);
    // The size never changes after construction, so the buffer is allocated on the first mapping
    // and again only after a failure emptied it.
    if (mIndices.size() != size) {
        try {
            mIndices.assign(size, 0);
        } catch (const std::bad_alloc&) {
            nBase::nUserInteraction::WarningDefault();
            mIndices.clear();
            return;
        }
    }
    if (!MapImage(image, mIndices.data(), mTable, mCount, mDither)) {
        mIndices.clear();
        return;
    }
    // The range is tested before the cast, which would turn -1 into 255. Marking follows MapImage
    // because it replaces indices chosen there, and the alpha is cleared each time because a
    // recomputed table has overwritten it.
    if (mTransparentIndex >= 0 && mTransparentIndex < 256) {
        MarkTransparentPixels(image, mIndices.data(), uint8_t(mTransparentIndex));
        mTable[mTransparentIndex].a = 0;
    }
}

cPaletteGlobal::cPaletteGlobal(int32_t frameCount) {
    if (frameCount <= 0)
        return;
    auto block = std::unique_ptr<cRGBABlock>(new (std::nothrow) cRGBABlock(256, 1));
    if (!block || !block->Resize(256, frameCount) || !block->HasPixels()) {
        nBase::nUserInteraction::WarningDefault();
        return;
    }
    block->Clear();
    mBlock = std::move(block);
    // Set only on success, so after a failure AddFrame ignores every frame.
    mCapacity = frameCount;
}

void cPaletteGlobal::AddFrame(const cRGBABlock& image) {
    if (mFrames >= mCapacity || !mBlock)
        return;
    cRGBAPixel colours[256] = {};
    BuildPaletteFromImage(image, 256, colours);
    // Each frame fills one row of 256 pixels, so large and small frames contribute equally many.
    std::copy(colours, colours + 256, mBlock->Row(mFrames));
    ++mFrames;
}

const cRGBAPixel* cPaletteGlobal::ComputePalette(int32_t n) {
    // n may be at most 256, the size of mTable. Without a block the table stays all zero.
    if (mBlock)
        BuildPaletteFromImage(*mBlock, n, mTable);
    return mTable;
}

namespace {
const cRGBAPixel* (*gCurrentPalette)() = nullptr;
} // namespace

const cRGBAPixel* GetCurrentPalette() {
    // The hook is asked on each call, so a table exchanged by its owner is seen without installing
    // the hook again.
    return gCurrentPalette != nullptr ? gCurrentPalette() : nullptr;
}

void SetCurrentPaletteHook(const cRGBAPixel* (*hook)()) {
    gCurrentPalette = hook;
}
