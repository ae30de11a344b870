#include "image/mask_fill.h"

#include <algorithm>
#include <new>

#include "foundation/byte_helpers.h"
#include "foundation/result_code.h"
#include "image/internal/copy_rect_clip.h"
#include "image/internal/image_allocation.h"
#include "image/internal/mask_results.h"
#include "image/mask_block.h"

namespace {

uint64_t PackPoint(int32_t x, int32_t y) {
    return uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32);
}

// The fill's stack of span seeds over the paged array, with a cursor into the top page so that a push or a pop
// reaches the array's page table only when it crosses into another page.
class cSeedStack {
public:
    explicit cSeedStack(cPagedArray& array) : mArray(array), mPageSize(std::max(array.mPageSize, 1)) {
        mArray.mCount = 0;
        mArray.mTop = nullptr;
    }
    ~cSeedStack() {
        mArray.mCount = 0;
        mArray.mTop = nullptr;
    }
    bool Empty() const { return mCount == 0; }
    bool Push(int32_t x, int32_t y) {
        if (mPage == nullptr || mUsed == mPageSize) {
            // The first entry of a new page: the array allocates it on first use.
            uint64_t* slot = mArray.Slot(mCount);
            if (slot == nullptr) {
                return false;
            }
            mPage = slot;
            mUsed = 0;
        }
        mPage[mUsed++] = PackPoint(x, y);
        ++mCount;
        return true;
    }
    uint64_t Pop() {
        if (mUsed == 0) {
            // The page below is full: its last entry is the top.
            mPage = mArray.Slot(mCount - 1) - (mPageSize - 1);
            mUsed = mPageSize;
        }
        --mCount;
        return mPage[--mUsed];
    }

private:
    cPagedArray& mArray;
    const int32_t mPageSize;
    uint64_t* mPage = nullptr;
    int32_t mUsed = 0;
    int32_t mCount = 0;
};

// Pushes the first sample of every run in row y, columns first..last, that is unmarked in the target and equal to
// the seed value in the source.
bool ScanRow(const uint16_t* target, const uint16_t* source, uint16_t seed, cSeedStack& stack, int32_t y, int32_t first,
             int32_t last) {
    int32_t x = first;
    while (x <= last) {
        // Up to the next open sample, then past its run.
        while (x <= last && (target[x] != 0 || source[x] != seed)) {
            ++x;
        }
        if (x > last) {
            break;
        }
        if (!stack.Push(x, y)) {
            return false;
        }
        ++x;
        while (x <= last && target[x] == 0 && source[x] == seed) {
            ++x;
        }
    }
    return true;
}

} // namespace

int32_t MaskSeedFill(const cMask16Block* source, cMask16Block* target, int32_t x, int32_t y, bool eightConnected,
                     cMaskSeedFillState* state) {
    cMaskSeedFillState local;
    cMaskSeedFillState& fill = state ? *state : local;
    fill.source = source;
    fill.target = target;
    fill.eightConnected = eightConnected ? 1 : 0;
    fill.minX = fill.maxX = x;
    fill.minY = fill.maxY = y;
    fill.lastLeft = fill.lastRight = x;
    if (!source || !target || !source->mSamples || !target->mSamples || source->mWidth != target->mWidth ||
        source->mHeight != target->mHeight) {
        return FourCC("null");
    }
    const int32_t width = source->mWidth;
    const int32_t height = source->mHeight;
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return FourCC("rnge");
    }
    fill.seedValue = source->Row(y)[x];
    // The loop keeps what it reads and updates in locals: a store into the marks could otherwise stand for a store
    // into the seed or fill value, and every sample compared would read them again.
    const uint16_t seed = fill.seedValue;
    const uint16_t value = fill.fillValue;
    const bool eight = fill.eightConnected != 0;
    int32_t minX = x, maxX = x, minY = y, maxY = y;
    int32_t lastLeft = x, lastRight = x;
    int32_t lastRow = y;
    int32_t result = 0;
    {
        cSeedStack stack(fill.stack);
        result = stack.Push(x, y) ? 0 : kOutOfMemory;
        while (result == 0 && !stack.Empty()) {
            const uint64_t entry = stack.Pop();
            const int32_t px = int32_t(uint32_t(entry));
            const int32_t py = int32_t(uint32_t(entry >> 32));
            uint16_t* marks = target->Row(py);
            if (marks[px] != 0) {
                // Already marked by another span: the last row and span stay those of the last span actually filled,
                // so that the test below always compares with a filled, maximal span.
                continue;
            }
            const uint16_t* samples = source->Row(py);
            int32_t right = px;
            while (right < width && samples[right] == seed) {
                marks[right++] = value;
            }
            --right;
            int32_t left = px - 1;
            while (left >= 0 && samples[left] == seed) {
                marks[left--] = value;
            }
            ++left;
            minX = std::min(minX, left);
            maxX = std::max(maxX, right);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);

            const int32_t first = eight ? std::max(left - 1, 0) : left;
            const int32_t last = eight ? std::min(right + 1, width - 1) : right;
            // The row the last span lies in needs no second look when every sample of it this span can reach is either
            // in that span (marked) or just beside it (not the seed value, the span being maximal). With 8-connectivity
            // the reach is one column wider, so the span must lie within the last one.
            const int32_t slack = eight ? 0 : 1;
            const bool within = left >= lastLeft - slack && right <= lastRight + slack;
            const bool scanAbove = !(within && py == lastRow + 1);
            const bool scanBelow = !(within && py == lastRow - 1);
            if (scanBelow && py + 1 < height &&
                !ScanRow(target->Row(py + 1), source->Row(py + 1), seed, stack, py + 1, first, last)) {
                result = kOutOfMemory;
            }
            if (result == 0 && scanAbove && py > 0 &&
                !ScanRow(target->Row(py - 1), source->Row(py - 1), seed, stack, py - 1, first, last)) {
                result = kOutOfMemory;
            }
            lastRow = py;
            lastLeft = left;
            lastRight = right;
        }
    }
    fill.minX = minX;
    fill.maxX = maxX;
    fill.minY = minY;
    fill.maxY = maxY;
    fill.lastLeft = lastLeft;
    fill.lastRight = lastRight;
    FreePointerList(&fill.stack);
    return result;
}

namespace {

cIntRect SeedFillBounds(const cMask16Block* source, cMask16Block* target, int32_t x, int32_t y, bool eight) {
    cIntRect rect;
    if (!target || x < 0 || y < 0 || x >= target->mWidth || y >= target->mHeight) {
        rect.empty = true;
        return rect;
    }
    cMaskSeedFillState fill;
    if (MaskSeedFill(source, target, x, y, eight, &fill) == FourCC("null")) {
        rect.empty = true;
        return rect;
    }
    rect.Set(fill.minX, fill.minY, fill.maxX - fill.minX + 1, fill.maxY - fill.minY + 1);
    return rect;
}

} // namespace

cIntRect MaskSeedFillBounds4(const cMask16Block* source, cMask16Block* target, int32_t x, int32_t y) {
    return SeedFillBounds(source, target, x, y, false);
}

cIntRect MaskSeedFillBounds8(const cMask16Block* source, cMask16Block* target, int32_t x, int32_t y) {
    return SeedFillBounds(source, target, x, y, true);
}

void cMask16Block::Fill(uint16_t value) {
    Mask16FillCallback(this, value);
}

bool cMask16Block::Resize(int32_t width, int32_t height) {
    if (width == mWidth && height == mHeight && mSamples) {
        return true;
    }
    nImageAllocation::Free(mSamples);
    mSamples = nullptr;
    delete[] mRows;
    mRows = nullptr;
    mWidth = 0;
    mHeight = 0;
    if (width < 0 || height < 0) {
        return false;
    }
    // Two spare rows and the spare samples every mask keeps after its last row, for readers running past the end.
    const int64_t bytes = (int64_t(width) * (int64_t(height) + 2) + 32) * int64_t(sizeof(uint16_t));
    if (bytes > nImageAllocation::kMaxBytes) {
        return false;
    }
    auto** rows = new (std::nothrow) uint16_t*[size_t(height)];
    auto* samples = rows ? static_cast<uint16_t*>(nImageAllocation::Allocate(bytes, false)) : nullptr;
    if (!samples) {
        delete[] rows;
        return false;
    }
    mWidth = width;
    mHeight = height;
    mSamples = samples;
    mRows = rows;
    for (int32_t y = 0; y < height; ++y) {
        rows[y] = samples + int64_t(y) * width;
    }
    return true;
}

void cMask16Block::CopyRectTo(const cMask16Block* source, int32_t sx, int32_t sy, cMask16Block* destination, int32_t dx,
                              int32_t dy, int32_t width, int32_t height) {
    if (!source || !destination || !source->mSamples || !destination->mSamples) {
        return;
    }
    nCopyRectClip::cCopyRect rect{sx, sy, dx, dy, width, height};
    if (!nCopyRectClip::ClipToBoth(rect, destination->mWidth, destination->mHeight, source->mWidth, source->mHeight)) {
        return;
    }
    for (int64_t row = 0; row < rect.mHeight; ++row) {
        CopyBytes(destination->mSamples + (rect.mY + row) * destination->mWidth + rect.mX,
                  source->mSamples + (rect.mSourceY + row) * source->mWidth + rect.mSourceX,
                  rect.mWidth * int64_t(sizeof(uint16_t)));
    }
}

void cMask16Block::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t value) {
    if (!mSamples) {
        return;
    }
    const int32_t left = std::max(std::min(x1, x2), 0);
    const int32_t right = std::min(std::max(x1, x2), mWidth - 1);
    const int32_t top = std::max(std::min(y1, y2), 0);
    const int32_t bottom = std::min(std::max(y1, y2), mHeight - 1);
    for (int32_t y = top; y <= bottom; ++y) {
        std::fill(Row(y) + left, Row(y) + right + 1, value);
    }
}
