/*
 * Checks the colour image record by reading its public fields directly after each operation, so
 * storage layout, ownership and accounting are tested along with pixel values. Two helpers carry
 * most of the load: one fills an image with a non-zero pattern, the other asserts the full state
 * of a new owning image, and running them before and after a call shows whether old content was
 * dropped. Size tables drive the construction, resize, wrapping and failure tests across the
 * inline row table limit. The last test uses a fixture that makes allocations fail on demand and
 * counts the memory releases that follow.
 */
#include "image/rgba_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "foundation/memory_releaser.h"
#include "foundation/system_info.h"
#include "image/internal/image_allocation.h"

namespace {

// Copies the bytes instead of casting the pointer, which avoids aliasing trouble. On a
// little-endian machine the pixel {1, 2, 3, 4} reads as 0x04030201.
uint32_t RgbaBlockWord(const cRGBAPixel& p) {
    uint32_t w;
    std::memcpy(&w, &p, 4);
    return w;
}

// A count of 0 gives true, so images of zero width pass without a read.
bool AllZero(const cRGBAPixel* pixels, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        if (RgbaBlockWord(pixels[i]) != 0) {
            return false;
        }
    }
    return true;
}

// Checks the invariants of an owning image: zero block of width x (height + 2), row table, accounting.
void ExpectFreshOwned(const cRGBABlock& image, int32_t width, int32_t height) {
    // A failed ASSERT returns from this helper only, which keeps the reads below off null pixels;
    // the calling test carries on.
    ASSERT_TRUE(image.HasPixels());
    EXPECT_EQ(image.mWidth, width);
    EXPECT_EQ(image.mHeight, height);
    EXPECT_EQ(image.mFormat, cRGBABlock::kFormatTag);
    EXPECT_TRUE(image.OwnsPixels());
    EXPECT_EQ(image.mReserved0, nullptr);
    EXPECT_EQ(image.mReserved1, 0);
    EXPECT_EQ(image.mDeleteRoutine, &RGBABlockDeleteCallback);
    EXPECT_EQ(image.mFillRoutine, &RGBABlockFillCallback);
    // Reads the two spare rows as well, so this helper suits owning images only; a wrapped buffer
    // need not have those rows.
    EXPECT_TRUE(AllZero(image.mPixels, int64_t(width) * (height + 2)));
    if (height <= cRGBABlock::kInlineRows) {
        EXPECT_EQ(image.mRows, image.mInlineRowTable);
    } else {
        EXPECT_NE(image.mRows, image.mInlineRowTable);
    }
    for (int32_t y = 0; y < height; ++y) {
        EXPECT_EQ(image.mRows[y], image.mPixels + int64_t(y) * width);
    }
    // For 5 x 9 this is 128 + 72 + 4 x 5 x 11 = 420.
    EXPECT_EQ(image.MemorySize(), 128 + 8 * height + 4 * width * (height + 2));
}

// Alpha 255 makes every pixel non-zero, even (0, 0), so a block that is all zero afterwards cannot
// still hold the pattern.
void FillPattern(cRGBABlock& image) {
    for (int32_t y = 0; y < image.mHeight; ++y) {
        for (int32_t x = 0; x < image.mWidth; ++x) {
            image.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y), uint8_t(x + y), 255};
        }
    }
}

// Sizes are compared first because the byte count comes from a alone. Spare rows are left out of
// the comparison.
bool RgbaBlockSamePixels(const cRGBABlock& a, const cRGBABlock& b) {
    return a.mWidth == b.mWidth && a.mHeight == b.mHeight &&
           std::memcmp(a.mPixels, b.mPixels, size_t(a.mWidth) * a.mHeight * 4) == 0;
}

struct tSize {
    int32_t width;
    int32_t height;
};

// Heights 8 and 9 sit on either side of the inline row table limit. The sizes with a zero side
// still have to yield non-null pixels: 7 x 0 owns 14 zero pixels, all of them spare.
const std::vector<tSize> kSizes = {{0, 0}, {1, 1}, {3, 8}, {5, 9}, {2, 20}, {7, 0}, {0, 12}};

TEST(RGBABlock, ConstructorsGiveZeroBlockWithSpareRowsAndRowTable) {
    for (const tSize& size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        cRGBABlock cleared(size.width, size.height, 1);
        ExpectFreshOwned(cleared, size.width, size.height);
        cRGBABlock uncleared(size.width, size.height, 0);
        ExpectFreshOwned(uncleared, size.width, size.height);
        EXPECT_TRUE(cleared.IsEmpty());

        const uint32_t value = 0x80402010;
        cRGBABlock filled = cRGBABlock::ConstructFilled(size.width, size.height, &value);
        ASSERT_TRUE(filled.HasPixels());
        for (int64_t i = 0; i < int64_t(size.width) * size.height; ++i) {
            ASSERT_EQ(RgbaBlockWord(filled.mPixels[i]), value);
        }
        const int64_t area = int64_t(size.width) * size.height;
        // The fill has to stop at the image area, because edge readers rely on the two rows after
        // it being zero.
        EXPECT_TRUE(AllZero(filled.mPixels + area, 2 * int64_t(size.width)));
        EXPECT_EQ(filled.IsEmpty(), area == 0);
    }
}

TEST(RGBABlock, DefaultIsOneTransparentPixelWithTwoSpareRows) {
    cRGBABlock image = cRGBABlock::ConstructDefault();
    ExpectFreshOwned(image, 1, 1);
    EXPECT_EQ(image.MemorySize(), 128 + 8 + 12);
}

TEST(RGBABlock, FillClearAndEmptinessTouchOnlyTheImageArea) {
    cRGBABlock image(4, 3, 1);
    const uint32_t value = 0x01020304;
    image.Fill(&value);
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_TRUE(AllZero(image.mPixels + 12, 8));
    image.Clear();
    EXPECT_TRUE(image.IsEmpty());

    // Any non-zero byte counts, also colour under alpha 0.
    image.At(3, 2) = cRGBAPixel{0, 1, 0, 0};
    // (3, 2) is the last pixel, index 11, so IsEmpty finds it only by scanning the whole area.
    EXPECT_FALSE(image.IsEmpty());

    // The stored routine takes the word by value, whereas Fill takes a pointer to it; both must
    // cover the same 12 pixels.
    image.mFillRoutine(&image, 0xFF000000u);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(RgbaBlockWord(image.mPixels[i]), 0xFF000000u);
    }
    EXPECT_TRUE(AllZero(image.mPixels + 12, 8));

    cRGBABlock none(0, 0, 1);
    none.Fill(&value);
    none.Clear();
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.MemorySize(), 128);
}

TEST(RGBABlock, CopiesAreDeepAndLeaveSpareRowsZero) {
    cRGBABlock source(6, 10, 1);
    FillPattern(source);
    // Garbage in the source's spare rows must not travel.
    source.mPixels[6 * 10] = cRGBAPixel{9, 9, 9, 9};

    cRGBABlock copy = cRGBABlock::CopyConstruct(source);
    EXPECT_TRUE(RgbaBlockSamePixels(copy, source));
    EXPECT_NE(copy.mPixels, source.mPixels);
    // Pixels 60 to 71 are the two spare rows of 6, and index 60 is where the source holds its
    // garbage.
    EXPECT_TRUE(AllZero(copy.mPixels + 60, 12));

    cRGBABlock assigned(2, 2, 1);
    EXPECT_EQ(&assigned.Assign(source), &assigned);
    EXPECT_TRUE(RgbaBlockSamePixels(assigned, source));
    EXPECT_TRUE(AllZero(assigned.mPixels + 60, 12));
    // Growing from 2 to 10 rows moves the table from the inline array to the heap, and row 9 must
    // start at 9 x 6 = 54 in the new block.
    EXPECT_EQ(assigned.mRows[9], assigned.mPixels + 54);

    cRGBABlock* clone = cRGBABlock::Clone(&source);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(RgbaBlockSamePixels(*clone, source));
    // The stored routine frees the record as well as the pixels, so the clone must not be touched
    // or deleted after this call.
    clone->mDeleteRoutine(clone);
    EXPECT_EQ(cRGBABlock::Clone(nullptr), nullptr);
    RGBABlockDeleteCallback(nullptr);
}

TEST(RGBABlock, ResizeKeepsContentOnlyForTheSameSize) {
    cRGBABlock image(5, 4, 1);
    FillPattern(image);
    cRGBABlock reference = cRGBABlock::CopyConstruct(image);
    EXPECT_TRUE(image.Resize(5, 4));
    EXPECT_TRUE(RgbaBlockSamePixels(image, reference));

    // 4 x 5 has the same 20 pixels as 5 x 4 but is a different size, so it must still give a fresh
    // block. Going from 5 x 9 to 5 x 8 returns from a heap row table to the inline one.
    const std::vector<tSize> sizes = {{4, 5}, {5, 9}, {5, 8}, {0, 0}, {3, 3}};
    for (const tSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        FillPattern(image);
        EXPECT_TRUE(image.Resize(size.width, size.height));
        ExpectFreshOwned(image, size.width, size.height);
    }
}

TEST(RGBABlock, WrappingUsesTheCallersPixelsAndNeverFreesThem) {
    struct tCase {
        int32_t height;
        uint8_t noRowTable;
    };
    const std::vector<tCase> cases = {{3, 0}, {8, 0}, {9, 0}, {9, 1}, {3, 1}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " noRowTable " << int(c.noRowTable));
        // Holds exactly 4 x height pixels with no spare rows, so an access past the image area
        // would leave the buffer.
        std::vector<cRGBAPixel> buffer(size_t(4 * c.height), cRGBAPixel{1, 2, 3, 4});
        {
            cRGBABlock image = cRGBABlock::ConstructWrapping(buffer.data(), 4, c.height, c.noRowTable);
            EXPECT_EQ(image.mPixels, buffer.data());
            EXPECT_FALSE(image.OwnsPixels());
            EXPECT_EQ(image.mFormat, cRGBABlock::kFormatTag);
            // Wrapped pixels are not counted, while the 8 bytes per row are, even when there is no
            // row table.
            EXPECT_EQ(image.MemorySize(), 128 + 8 * c.height);
            if (c.noRowTable) {
                EXPECT_EQ(image.mRows, nullptr);
            } else {
                ASSERT_NE(image.mRows, nullptr);
                EXPECT_EQ(image.mRows == image.mInlineRowTable, c.height <= 8);
                EXPECT_EQ(image.mRows[c.height - 1], buffer.data() + 4 * (c.height - 1));
            }
            const uint32_t value = 0;
            image.Fill(&value);
            EXPECT_TRUE(image.IsEmpty());
        }
        // Still ours to use after the wrapping image is gone.
        buffer[0] = cRGBAPixel{5, 5, 5, 5};
    }

    std::vector<cRGBAPixel> buffer(6, cRGBAPixel{1, 2, 3, 4});
    cRGBABlock image = cRGBABlock::ConstructWrapping(buffer.data(), 3, 2, 1);
    // Resizing turns the wrapper into an owner of a new block; the caller's buffer is let go with
    // its content intact.
    EXPECT_TRUE(image.Resize(2, 2));
    ExpectFreshOwned(image, 2, 2);
    EXPECT_EQ(buffer[5].a, 4);
}

TEST(RGBABlock, CopyPixelsToIgnoresNullsAndCopyIfSameSizeComparesSizes) {
    cRGBABlock source(3, 2, 1);
    FillPattern(source);
    cRGBABlock bigger(4, 2, 1);
    cRGBABlock::CopyPixelsTo(&source, nullptr);
    cRGBABlock::CopyPixelsTo(nullptr, &bigger);
    cRGBABlock::CopyIfSameSize(&source, &bigger);
    EXPECT_TRUE(bigger.IsEmpty());
    // Pixels are copied as one run, not row by row: source pixel (0, 1), index 3, lands at (3, 0)
    // of the wider image. The destination block must therefore have room for the source's whole
    // pixel count.
    cRGBABlock::CopyPixelsTo(&source, &bigger);
    EXPECT_EQ(std::memcmp(bigger.mPixels, source.mPixels, 6 * 4), 0);
    EXPECT_TRUE(AllZero(bigger.mPixels + 6, 2 + 8));

    cRGBABlock same(3, 2, 1);
    cRGBABlock::CopyIfSameSize(&source, &same);
    EXPECT_TRUE(RgbaBlockSamePixels(same, source));
    cRGBABlock::CopyIfSameSize(nullptr, &same);
}

TEST(RGBABlock, SpanHelpersCopyAndFillExactlyCountPixels) {
    std::vector<cRGBAPixel> a(6, cRGBAPixel{0, 0, 0, 0});
    const uint32_t value = 0xDEADBEEF;
    FillPixels32(a.data() + 1, 4, &value);
    EXPECT_EQ(RgbaBlockWord(a[0]), 0u);
    EXPECT_EQ(RgbaBlockWord(a[4]), value);
    EXPECT_EQ(RgbaBlockWord(a[5]), 0u);
    std::vector<cRGBAPixel> b(6, cRGBAPixel{0, 0, 0, 0});
    CopyPixels32(b.data(), a.data() + 1, 3);
    EXPECT_EQ(RgbaBlockWord(b[2]), value);
    EXPECT_EQ(RgbaBlockWord(b[3]), 0u);
    // a[0] is zero, so copying even one pixel here would change b[0] and fail the last check.
    CopyPixels32(b.data(), a.data(), 0);
    FillPixels32(b.data(), -1, &value);
    EXPECT_EQ(RgbaBlockWord(b[0]), value);
}

// Every kind of word, on both paths (the 32-byte stores under the processor switch, the 16-byte ones without it),
// from every start within a 32-byte line, over counts around the store widths: exactly the count's pixels are
// written, and a count of 0 or below writes nothing.
TEST(RGBABlock, FillPixels32WritesOnlyTheSpanForEveryKindOfWord) {
    const bool wasOn = nOS::UseSSE();
    for (const bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        // The last word differs from a repeated byte only in its lowest byte, which catches a fill
        // that treats it as four equal bytes.
        for (const uint32_t value : {0xDEADBEEFu, 0xFFFFFFFFu, 0x00000000u, 0x7F7F7F7Eu}) {
            for (const int64_t count : {0, -3, 1, 5, 9, 31, 32, 33, 47, 100}) {
                // Eight starts of 4 bytes each cover a 32-byte line. The furthest write ends at 7
                // + 100 = 107, leaving guard pixels up to 120.
                for (int32_t offset = 0; offset < 8; ++offset) {
                    alignas(32) cRGBAPixel span[120];
                    std::fill(std::begin(span), std::end(span), cRGBAPixel{1, 2, 3, 4});
                    FillPixels32(span + offset, count, &value);
                    for (int64_t i = 0; i < 120; ++i) {
                        const bool inside = i >= offset && i < offset + count;
                        ASSERT_EQ(RgbaBlockWord(span[i]), inside ? value : 0x04030201u)
                            << std::hex << "word " << value << std::dec << " count " << count << " offset " << offset
                            << " vector " << vector << " pixel " << i;
                    }
                }
            }
        }
    }
    nOS::SetUseSSE(wasOn);
}

// Sizes whose 32-bit products are negative or wrap to small numbers, and sizes too large to account for.
TEST(RGBABlock, NegativeWrappingAndAbsurdSizesFailWithoutPixels) {
    // 65536 x 65536 and 2^30 x 4 wrap to 0 in 32 bits, and -2 x -3 gives a harmless-looking 6.
    // 32768 x 16384 is 2^29 pixels, whose 2^31 bytes just exceed 31 bits. Heights near INT32_MAX
    // overflow once the two spare rows are added.
    const std::vector<tSize> bad = {{-1, 4},        {4, -1},        {-2, -3},           {65536, 65536},
                                    {INT32_MAX, 1}, {1, INT32_MAX}, {1, INT32_MAX - 1}, {32768, 16384},
                                    {46341, 46341}, {1 << 30, 4}};
    for (const tSize& size : bad) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        cRGBABlock image(size.width, size.height, 1);
        EXPECT_FALSE(image.HasPixels());
        EXPECT_EQ(image.mRows, nullptr);
        EXPECT_EQ(image.mWidth, 0);
        EXPECT_EQ(image.mHeight, 0);
        EXPECT_TRUE(image.IsEmpty());
        // Clear and Fill must accept the null pixels of a failed image.
        image.Clear();
        const uint32_t value = 1;
        image.Fill(&value);

        cRGBABlock resized(4, 4, 1);
        EXPECT_FALSE(resized.Resize(size.width, size.height));
        EXPECT_FALSE(resized.HasPixels());
        // A failed resize loses the old content but leaves the record usable, so a later valid
        // size works.
        EXPECT_TRUE(resized.Resize(2, 2));
        ExpectFreshOwned(resized, 2, 2);

        cRGBABlock assigned(4, 4, 1);
        assigned.Assign(image);
        // Assigning a failed image resizes to 0 x 0, which succeeds: the result owns a non-null
        // block although its source has none.
        ExpectFreshOwned(assigned, 0, 0);
    }
}

int gRgbaBlockReleaseCalls = 0;
void RgbaBlockCountingReleaser() {
    ++gRgbaBlockReleaseCalls;
}

class RGBABlockOutOfMemory : public testing::Test {
protected:
    void SetUp() override {
        AddMemoryReleaser(&RgbaBlockCountingReleaser);
        gRgbaBlockReleaseCalls = 0;
    }
    // Runs even after a failed ASSERT, so leftover forced failures do not reach later tests.
    void TearDown() override { nImageAllocation::ForceFailuresForTesting(0); }
};

// With one forced failure the retry succeeds; with two the retry fails as well, and the count of 1
// shows there is no second release.
TEST_F(RGBABlockOutOfMemory, OneReleaseThenOneRetry) {
    nImageAllocation::ForceFailuresForTesting(1);
    cRGBABlock retried(10, 10, 1);
    EXPECT_EQ(gRgbaBlockReleaseCalls, 1);
    ExpectFreshOwned(retried, 10, 10);

    gRgbaBlockReleaseCalls = 0;
    nImageAllocation::ForceFailuresForTesting(2);
    cRGBABlock failed(10, 10, 1);
    EXPECT_EQ(gRgbaBlockReleaseCalls, 1);
    EXPECT_FALSE(failed.HasPixels());
    EXPECT_EQ(failed.mWidth, 0);

    nImageAllocation::ForceFailuresForTesting(2);
    EXPECT_FALSE(retried.Resize(20, 20));
    EXPECT_FALSE(retried.HasPixels());

    // Built before the failures are armed, so that they strike the clone and not its source.
    cRGBABlock source(3, 3, 1);
    nImageAllocation::ForceFailuresForTesting(2);
    EXPECT_EQ(cRGBABlock::Clone(&source), nullptr);
}

} // namespace
