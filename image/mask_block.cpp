/*
 * Builds, fills, clears, copies and frees 8-bit and 16-bit sample masks. Both constructors store
 * the delete and fill routines for their sample type, then run one shared template that allocates
 * the row table and the sample block; both destructors run its counterpart. Null samples mark a
 * mask whose construction failed, so the fills, clears, hardening and clipped copy test for them
 * first. The operations here address samples by offset from the block's start, with the width as
 * the row stride, not through the row table.
 */
#include "image/mask_block.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/byte_helpers.h"
#include "image/internal/copy_rect_clip.h"
#include "image/internal/image_allocation.h"

namespace {

// Spare samples after the spare row.
constexpr int64_t kSpareSamples = 32;

// Shared construction of both kinds: row table first, then width x (height + 1) + 32 samples with the one
// release-and-retry, all sizes in 64 bits. On any failure the mask is left 0 x 0 without samples or rows.
template <typename tMask, typename tSample> void ConstructMask(tMask* mask, int32_t width, int32_t height, bool clear) {
    // The record is made a valid empty mask first, so each early return below leaves one that can
    // be destroyed.
    mask->mSamples = nullptr;
    mask->mRows = nullptr;
    mask->mWidth = 0;
    mask->mHeight = 0;
    if (width < 0 || height < 0) {
        return;
    }
    // With the largest int32 sizes and two-byte samples the byte count still stays below 2^63, so
    // the limit test sees the true size. A 4 x 3 mask gets 4 x 4 + 32 = 48 samples.
    const int64_t sampleCount = int64_t(width) * (int64_t(height) + 1) + kSpareSamples;
    const int64_t byteCount = sampleCount * int64_t(sizeof(tSample));
    if (byteCount > nImageAllocation::kMaxBytes) {
        return;
    }
    // A height of 0 still yields a non-null table, so an empty mask that was asked for has
    // samples, unlike a failed one.
    tSample** rows = new (std::nothrow) tSample*[size_t(height)];
    if (!rows) {
        return;
    }
    auto* samples = static_cast<tSample*>(nImageAllocation::Allocate(byteCount, false));
    if (!samples) {
        delete[] rows;
        return;
    }
    // The fields are set only once both allocations have succeeded, so a size never stands beside
    // null samples.
    mask->mWidth = width;
    mask->mHeight = height;
    mask->mSamples = samples;
    mask->mRows = rows;
    for (int32_t y = 0; y < height; ++y) {
        rows[y] = samples + int64_t(y) * width;
    }
    if (clear) {
        // The spare row and spare samples stay uninitialised even with the clear flag.
        ZeroBytes(samples, int64_t(width) * height * int64_t(sizeof(tSample)));
    }
}

template <typename tMask> void DestroyMask(tMask* mask) {
    nImageAllocation::Free(mask->mSamples);
    mask->mSamples = nullptr;
    delete[] mask->mRows;
    mask->mRows = nullptr;
}

void CopyRows(const cMask8Block* source, int32_t sx, int32_t sy, cMask8Block* destination, int32_t dx, int32_t dy,
              int32_t width, int32_t height) {
    const uint8_t* from = source->mSamples + int64_t(sy) * source->mWidth + sx;
    uint8_t* to = destination->mSamples + int64_t(dy) * destination->mWidth + dx;
    // Each pointer advances by its own mask's width, as the two may differ.
    for (int32_t y = 0; y < height; ++y) {
        if (width > 32) {
            CopyBytes(to, from, width);
        } else {
            for (int32_t x = 0; x < width; ++x) {
                to[x] = from[x];
            }
        }
        from += source->mWidth;
        to += destination->mWidth;
    }
}

} // namespace

void MaskDeleteCallback(cMask8Block* mask) {
    delete mask;
}

void MaskDeleteCallback(cMask16Block* mask) {
    delete mask;
}

void Mask8FillCallback(cMask8Block* mask, int32_t value) {
    if (mask->mSamples) {
        FillBytes(mask->mSamples, value, int64_t(mask->mWidth) * mask->mHeight);
    }
}

void Mask16FillCallback(cMask16Block* mask, int32_t value) {
    if (!mask->mSamples) {
        return;
    }
    const int64_t count = int64_t(mask->mWidth) * mask->mHeight;
    // Only the low 16 bits count: -1 becomes 65535, whose two bytes are equal, so it takes the
    // byte fill; 0x1234 needs the sample fill.
    const auto sample = uint16_t(value);
    // Clearing and filling with full coverage, the usual cases, are byte fills.
    if ((sample >> 8) == (sample & 0xFF)) {
        std::memset(mask->mSamples, sample & 0xFF, size_t(count) * sizeof(uint16_t));
    } else {
        std::fill_n(mask->mSamples, count, sample);
    }
}

cMask8Block::cMask8Block(int32_t width, int32_t height, uint8_t clear) {
    // The overload is chosen by the field's pointer type. Construction leaves both routines alone,
    // so even a failed mask can be deleted through its stored one.
    mDeleteRoutine = &MaskDeleteCallback;
    mFillRoutine = &Mask8FillCallback;
    ConstructMask<cMask8Block, uint8_t>(this, width, height, clear != 0);
}

cMask8Block::~cMask8Block() {
    DestroyMask(this);
}

void cMask8Block::Clear() {
    if (mSamples) {
        ZeroBytes(mSamples, int64_t(mWidth) * mHeight);
    }
}

void cMask8Block::CopyRectTo(const cMask8Block* source, int32_t sx, int32_t sy, cMask8Block* destination, int32_t dx,
                             int32_t dy, int32_t width, int32_t height) {
    if (!source || !destination || !source->mSamples || !destination->mSamples) {
        return;
    }
    nCopyRectClip::cCopyRect rect{sx, sy, dx, dy, width, height};
    if (!nCopyRectClip::ClipToDestination(rect, destination->mWidth, destination->mHeight)) {
        return;
    }
    CopyRows(source, int32_t(rect.mSourceX), int32_t(rect.mSourceY), destination, int32_t(rect.mX), int32_t(rect.mY),
             int32_t(rect.mWidth), int32_t(rect.mHeight));
}

void cMask8Block::CopyRectUnclipped(const cMask8Block* source, int32_t sx, int32_t sy, cMask8Block* destination,
                                    int32_t dx, int32_t dy, int32_t width, int32_t height) {
    // Only empty sizes are caught; null masks are not tested for.
    if (width <= 0 || height <= 0) {
        return;
    }
    CopyRows(source, sx, sy, destination, dx, dy, width, height);
}

cMask16Block::cMask16Block(int32_t width, int32_t height, uint8_t clear) {
    mDeleteRoutine = &MaskDeleteCallback;
    mFillRoutine = &Mask16FillCallback;
    ConstructMask<cMask16Block, uint16_t>(this, width, height, clear != 0);
}

cMask16Block::~cMask16Block() {
    DestroyMask(this);
}

void cMask16Block::Clear() {
    if (mSamples) {
        ZeroBytes(mSamples, int64_t(mWidth) * mHeight * 2);
    }
}

void cMask16Block::Harden(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!mSamples) {
        return;
    }
    // Clipped in 64 bits, so that a rectangle reaching past the mask never writes outside it.
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, mWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, mHeight);
    // An empty, negative or wholly outside rectangle gives an end at or before its start, so
    // nothing is written.
    for (int64_t row = y0; row < y1; ++row) {
        uint16_t* samples = mSamples + row * mWidth;
        for (int64_t column = x0; column < x1; ++column) {
            // Computed in 32 bits, as the doubled sample reaches 131070. 32767 gives 0, 49152
            // gives 32770, and 65535 gives 65536, which the clamp brings back to 65535.
            const int32_t v = 2 * int32_t(samples[column]) - 65534;
            samples[column] = uint16_t(std::clamp(v, 0, 65535));
        }
    }
}
