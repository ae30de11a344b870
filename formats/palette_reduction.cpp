#include "formats/palette_reduction.h"

#include <algorithm>
#include <new>

#include "formats/colour_quantiser.h"
#include "foundation/user_interaction.h"

cPalette::cPalette(const cRGBABlock& image, bool dither, int32_t count, int32_t transparentIndex,
                   const cRGBAPixel* fixedTable, bool grey)
    : mTransparentIndex(transparentIndex), mWidth(image.Width()), mHeight(image.Height()),
      mCount(std::clamp(count, 2, 256)), mDither(dither), mGrey(grey) {
    if (fixedTable != nullptr)
        std::copy(fixedTable, fixedTable + mCount, mTable);
    else if (mGrey)
        MakeGreyRamp();
    else
        ComputeTable(image);
    Map(image);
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
        const uint8_t v = uint8_t(255 * i / (mCount - 1));
        mTable[i] = {v, v, v, 255};
    }
}

// The transparent index decides where the computed colours go and how many there are.
void cPalette::ComputeTable(const cRGBABlock& image) {
    if (mTransparentIndex == mCount + 1)
        BuildPaletteFromImage(image, mCount - 1, mTable);
    else if (mTransparentIndex != 0)
        BuildPaletteFromImage(image, mCount, mTable);
    else
        BuildPaletteFromImage(image, mCount - 1, mTable + 1);
}

void cPalette::Map(const cRGBABlock& image) {
    if (image.Width() != mWidth || image.Height() != mHeight || mWidth <= 0 || mHeight <= 0)
        return;
    const size_t size = size_t(mWidth) * size_t(mHeight);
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
    if (mTransparentIndex >= 0 && mTransparentIndex < 256) {
        MarkTransparentPixels(image, mIndices.data(), uint8_t(mTransparentIndex));
        mTable[mTransparentIndex].a = 0;
    }
}

namespace {
const cRGBAPixel* (*gCurrentPalette)() = nullptr;
} // namespace

const cRGBAPixel* GetCurrentPalette() {
    return gCurrentPalette != nullptr ? gCurrentPalette() : nullptr;
}

void SetCurrentPaletteHook(const cRGBAPixel* (*hook)()) {
    gCurrentPalette = hook;
}
