/*
 * Holds the storage side of a 32-bit pixel image: fills and copies runs of pixels, and allocates,
 * wraps, resizes and releases the block behind an image. The constructors set up the record first,
 * then either allocate zeroed pixels or adopt the caller's, and build a table of row pointers. The
 * ownership flag decides whether release frees the pixels, so it has to describe the current block
 * whenever storage is dropped. A failed allocation throws nothing here but leaves a 0 x 0 image
 * without pixels, which later operations detect by the null pixel pointer.
 */
#include "image/rgba_block.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/byte_helpers.h"
#include "foundation/system_info.h"
#include "image/internal/cpu_features.h"
#include "image/internal/image_allocation.h"

namespace {

// Bytes counted for the record itself in memory accounting.
constexpr int64_t kRecordBytes = 128;

// The accounted size of an owning image, in 64 bits; -1 when the size is negative.
int64_t OwnedMemorySize(int32_t width, int32_t height) {
    if (width < 0 || height < 0) {
        return -1;
    }
    // Eight bytes per row pointer and four per pixel, with two rows more than the height: 10 x 10
    // gives 128 + 80 + 480 = 688.
    return kRecordBytes + 8 * int64_t(height) + 4 * int64_t(width) * (int64_t(height) + 2);
}

} // namespace

void CopyPixels32(cRGBAPixel* destination, const cRGBAPixel* source, int64_t count) {
    if (count > 0) {
        CopyBytes(destination, source, count * 4);
    }
}

namespace {

// 32-byte stores, four a step once the destination is 32-byte aligned.
__attribute__((target("avx2"))) void FillPixels32Avx2(cRGBAPixel* destination, int64_t count, uint32_t word) {
    const __m256i words = _mm256_set1_epi32(static_cast<int32_t>(word));
    int64_t i = 0;
    // Single pixels up to the first 32-byte boundary, because the aligned stores below fault on
    // any other address. A destination 20 bytes past a boundary takes 3 of them. If the address is
    // not a multiple of 4 the boundary is never met and this loop writes the whole run.
    for (; i < count && (reinterpret_cast<uintptr_t>(destination + i) & 31) != 0; ++i) {
        std::memcpy(destination + i, &word, 4);
    }
    // A store covers 8 pixels. With 42 pixels left after the head, one step here writes 32, the
    // next loop 8 and the last loop 2.
    for (; i + 32 <= count; i += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(destination + i), words);
        _mm256_store_si256(reinterpret_cast<__m256i*>(destination + i + 8), words);
        _mm256_store_si256(reinterpret_cast<__m256i*>(destination + i + 16), words);
        _mm256_store_si256(reinterpret_cast<__m256i*>(destination + i + 24), words);
    }
    for (; i + 8 <= count; i += 8) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(destination + i), words);
    }
    for (; i < count; ++i) {
        std::memcpy(destination + i, &word, 4);
    }
}

} // namespace

void FillPixels32(cRGBAPixel* destination, int64_t count, const uint32_t* value) {
    // Aligned vector stores, four a step: 32-byte ones where the processor has AVX2 and the processor switch is on,
    // else 16-byte ones (SSE2 is part of every x86-64 processor). The C library's byte fill is not used even for a word
    // of four equal bytes: above a few kilobytes it takes a string store, which wrote rows out of the cache more slowly
    // than these stores.
    const uint32_t word = *value;
    // The AVX2 function is compiled for that instruction set regardless of the rest of the file,
    // so it may only be entered after the processor check. Runs under 32 pixels could not fill one
    // of its four-store steps.
    if (count >= 32 && nOS::UseSSE() && HasAvx2()) {
        FillPixels32Avx2(destination, count, word);
        return;
    }
    const __m128i words = _mm_set1_epi32(static_cast<int32_t>(word));
    int64_t i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(destination + i) & 15) != 0; ++i) {
        std::memcpy(destination + i, &word, 4);
    }
    for (; i + 16 <= count; i += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(destination + i), words);
        _mm_store_si128(reinterpret_cast<__m128i*>(destination + i + 4), words);
        _mm_store_si128(reinterpret_cast<__m128i*>(destination + i + 8), words);
        _mm_store_si128(reinterpret_cast<__m128i*>(destination + i + 12), words);
    }
    for (; i + 4 <= count; i += 4) {
        _mm_store_si128(reinterpret_cast<__m128i*>(destination + i), words);
    }
    for (; i < count; ++i) {
        std::memcpy(destination + i, &word, 4);
    }
}

void RGBABlockFillCallback(cRGBABlock* image, uint32_t value) {
    if (!image->mPixels) {
        return;
    }
    for (int32_t y = 0; y < image->mHeight; ++y) {
        FillPixels32(image->Row(y), image->mWidth, &value);
    }
}

// The image must have come from new, as the one made by Clone does; a wrapped or local image's
// record carries this routine too.
void RGBABlockDeleteCallback(cRGBABlock* image) {
    delete image;
}

void cRGBABlock::InitRecord() {
    mFormat = kFormatTag;
    mReserved0 = nullptr;
    mReserved1 = 0;
    mDeleteRoutine = &RGBABlockDeleteCallback;
    mFillRoutine = &RGBABlockFillCallback;
}

cRGBABlock::cRGBABlock(int32_t width, int32_t height, uint8_t /*clear: pixels are always zero*/) {
    InitRecord();
    AllocatePixels(width, height);
}

cRGBABlock::~cRGBABlock() {
    FreeStorage();
}

// Width, height and the ownership flag stay as they were, so callers must set them afterwards.
// Nulling both pointers makes a second call harmless, as when the destructor follows MarkFailed.
void cRGBABlock::FreeStorage() {
    if (mOwnsPixels) {
        nImageAllocation::Free(mPixels);
    }
    mPixels = nullptr;
    // Short images use the table inside the object, which must not go to delete[].
    if (mRows && mRows != mInlineRowTable) {
        delete[] mRows;
    }
    mRows = nullptr;
}

void cRGBABlock::MarkFailed() {
    // Comes before the flag is cleared: an owned block would otherwise leak when only its row
    // table failed.
    FreeStorage();
    mWidth = 0;
    mHeight = 0;
    mOwnsPixels = 0;
}

// Needs the height, width and pixels set beforehand, since the entries are taken from Row. Without
// pixels the entries are left unfilled.
bool cRGBABlock::BuildRowTable() {
    if (mHeight <= kInlineRows) {
        mRows = mInlineRowTable;
    } else {
        mRows = new (std::nothrow) cRGBAPixel*[size_t(mHeight)];
        if (!mRows) {
            return false;
        }
    }
    if (mPixels) {
        for (int32_t y = 0; y < mHeight; ++y) {
            mRows[y] = Row(y);
        }
    }
    return true;
}

// Owned zero block of width x (height + 2) pixels and its row table. Sizes are checked in 64 bits: a negative size
// or one whose accounted memory does not fit 31 bits fails like exhausted memory, leaving a 0 x 0 image without
// pixels.
bool cRGBABlock::AllocatePixels(int32_t width, int32_t height) {
    // The old storage goes first, under the old flag; setting the flag to 1 earlier would free
    // pixels that belong to a wrapping image's caller.
    FreeStorage();
    mOwnsPixels = 1;
    const int64_t accounted = OwnedMemorySize(width, height);
    if (accounted < 0 || accounted > nImageAllocation::kMaxBytes) {
        MarkFailed();
        return false;
    }
    mWidth = width;
    mHeight = height;
    const int64_t byteCount = 4 * int64_t(width) * (int64_t(height) + 2);
    mPixels = static_cast<cRGBAPixel*>(nImageAllocation::Allocate(byteCount, true));
    if (!mPixels || !BuildRowTable()) {
        MarkFailed();
        return false;
    }
    return true;
}

cRGBABlock::cRGBABlock(tCopyTag, const cRGBABlock& other) {
    InitRecord();
    if (AllocatePixels(other.mWidth, other.mHeight) && other.mPixels) {
        // Copies just the visible rows; the two extra rows keep the zeros from allocation. The
        // copy owns its pixels even when the other image wraps someone else's.
        CopyPixels32(mPixels, other.mPixels, int64_t(other.mWidth) * other.mHeight);
    }
}

cRGBABlock::cRGBABlock(tFilledTag, int32_t width, int32_t height, const uint32_t* value) {
    InitRecord();
    AllocatePixels(width, height);
    Fill(value);
}

cRGBABlock::cRGBABlock(tWrapTag, cRGBAPixel* pixels, int32_t width, int32_t height, uint8_t noRowTable) {
    InitRecord();
    if (width < 0 || height < 0) {
        return;
    }
    mWidth = width;
    mHeight = height;
    mPixels = pixels;
    mOwnsPixels = 0;
    if (!noRowTable && !BuildRowTable()) {
        // The flag is already 0, so the caller's pixels survive this failure.
        MarkFailed();
    }
}

cRGBABlock cRGBABlock::CopyConstruct(const cRGBABlock& other) {
    // Returned as a temporary, so the object is built directly in its final place. That matters
    // because the row pointer of a short image points into the object itself.
    return cRGBABlock(tCopyTag{}, other);
}

cRGBABlock cRGBABlock::ConstructFilled(int32_t width, int32_t height, const uint32_t* value) {
    return cRGBABlock(tFilledTag{}, width, height, value);
}

cRGBABlock cRGBABlock::ConstructWrapping(cRGBAPixel* pixels, int32_t width, int32_t height, uint8_t noRowTable) {
    return cRGBABlock(tWrapTag{}, pixels, width, height, noRowTable);
}

cRGBABlock cRGBABlock::ConstructDefault() {
    return cRGBABlock(1, 1, 1);
}

bool cRGBABlock::Resize(int32_t width, int32_t height) {
    // An equal size keeps the present pixels, contents and ownership included. Any other size
    // discards the contents and gives zeroed, owned pixels, even if the image was wrapping; if
    // that fails the old pixels are gone as well.
    if (width == mWidth && height == mHeight && mPixels) {
        return true;
    }
    return AllocatePixels(width, height);
}

cRGBABlock& cRGBABlock::Assign(const cRGBABlock& other) {
    // Assigning to a wrapping image of the same size writes into the caller's memory, because
    // Resize then keeps the block.
    if (&other != this && Resize(other.mWidth, other.mHeight) && mPixels && other.mPixels) {
        CopyPixels32(mPixels, other.mPixels, int64_t(mWidth) * mHeight);
    }
    return *this;
}

void cRGBABlock::Clear() {
    if (mPixels && mWidth > 0 && mHeight > 0) {
        ZeroBytes(mPixels, int64_t(mWidth) * mHeight * 4);
    }
}

void cRGBABlock::Fill(const uint32_t* value) {
    if (mPixels) {
        for (int32_t y = 0; y < mHeight; ++y) {
            FillPixels32(Row(y), mWidth, value);
        }
    }
}

// The caller receives a heap image to release through its delete routine, or null if the input is
// null or memory runs out.
cRGBABlock* cRGBABlock::Clone(const cRGBABlock* image) {
    if (!image) {
        return nullptr;
    }
    cRGBABlock* copy = new (std::nothrow) cRGBABlock(CopyConstruct(*image));
    if (copy && !copy->mPixels) {
        copy->mDeleteRoutine(copy);
        return nullptr;
    }
    return copy;
}

bool cRGBABlock::IsEmpty() const {
    if (!mPixels || mHeight <= 0 || mWidth <= 0) {
        return true;
    }
    const int64_t count = int64_t(mWidth) * mHeight;
    for (int64_t i = 0; i < count; ++i) {
        // All four bytes count, so a pixel with zero alpha but some colour makes the image
        // non-empty.
        uint32_t word;
        std::memcpy(&word, mPixels + i, 4);
        if (word != 0) {
            return false;
        }
    }
    return true;
}

bool cRGBABlock::IsLoadableSize(int64_t width, int64_t height) {
    // The side limits are tested first, so the size product is formed only for sides within them.
    return width >= 1 && height >= 1 && width <= kLargestLoadableSide && height <= kLargestLoadableSide &&
           kRecordBytes + 8 * height + 4 * width * (height + 2) <= INT32_MAX;
}

int32_t cRGBABlock::MemorySize() const {
    int64_t size = kRecordBytes + 8 * int64_t(mHeight > 0 ? mHeight : 0);
    // Wrapped pixels are left out: a wrapping 10 x 10 image reports 128 + 80 = 208, an owning one
    // 688.
    if (mOwnsPixels && mPixels) {
        size += 4 * int64_t(mWidth) * (int64_t(mHeight) + 2);
    }
    return int32_t(size > INT32_MAX ? INT32_MAX : size);
}

void cRGBABlock::CopyPixelsTo(const cRGBABlock* source, cRGBABlock* destination) {
    if (source && destination && source->mPixels && destination->mPixels && source->mWidth > 0 && source->mHeight > 0) {
        CopyPixels32(destination->mPixels, source->mPixels, int64_t(source->mWidth) * source->mHeight);
    }
}

void cRGBABlock::CopyIfSameSize(const cRGBABlock* source, cRGBABlock* destination) {
    // Both sides must match, not just the pixel count: 4 x 6 into 6 x 4 is refused although each
    // has 24 pixels.
    if (source && destination && source->mWidth == destination->mWidth && source->mHeight == destination->mHeight) {
        CopyPixelsTo(source, destination);
    }
}
