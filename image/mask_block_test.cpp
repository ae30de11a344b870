/*
 * Checks 8-bit and 16-bit mask blocks with GoogleTest: their layout, fill and clear, deletion,
 * rectangle copies, and what is left when allocation fails. Construction tests go through
 * ExpectRowTable, while copies are compared with a deliberately simple sample-by-sample reference.
 * The size and retry tests share a fixture, because they depend on process-wide state: a counter
 * raised by a registered releaser, and a number of forced allocation failures that must be set
 * before the mask is constructed.
 */
#include "image/mask_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/memory_releaser.h"
#include "image/internal/image_allocation.h"

namespace {

// Rows must lie end to end without padding, so row y starts y * width samples in. With height 0
// the loop checks nothing, but the table itself must still be non-null. A failed ASSERT leaves
// this helper only; the calling test carries on.
template <typename tMask> void ExpectRowTable(const tMask& mask, int32_t width, int32_t height) {
    ASSERT_TRUE(mask.HasSamples());
    ASSERT_NE(mask.mRows, nullptr);
    EXPECT_EQ(mask.mWidth, width);
    EXPECT_EQ(mask.mHeight, height);
    for (int32_t y = 0; y < height; ++y) {
        EXPECT_EQ(mask.mRows[y], mask.mSamples + int64_t(y) * width);
    }
}

TEST(MaskBlock, ConstructionClearFillAndSpareSamples) {
    struct tCase {
        int32_t width;
        int32_t height;
    };
    const std::vector<tCase> cases = {{0, 0}, {1, 1}, {5, 3}, {40, 2}, {0, 4}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const int64_t area = int64_t(c.width) * c.height;
        // One spare row plus 32 samples follow the visible area: 5x3 gives 5 * 4 + 32 = 52
        // samples, of which 15 are visible. Even 0x0 therefore has 32 samples, and index allocated
        // - 1 is valid in each case.
        const int64_t allocated = int64_t(c.width) * (c.height + 1) + 32;

        cMask8Block mask8(c.width, c.height, 1);
        ExpectRowTable(mask8, c.width, c.height);
        // MaskDeleteCallback is overloaded for both mask types, so the cast selects the 8-bit one.
        EXPECT_EQ(mask8.mDeleteRoutine, static_cast<void (*)(cMask8Block*)>(&MaskDeleteCallback));
        EXPECT_EQ(mask8.mFillRoutine, &Mask8FillCallback);
        // The whole block is addressable (ASan checks the spare samples).
        mask8.mSamples[allocated - 1] = 0xAB;
        for (int64_t i = 0; i < area; ++i) {
            ASSERT_EQ(mask8.mSamples[i], 0);
        }
        // The value is wider than a sample, and its low 8 bits, 0xC7, must be what is stored.
        mask8.mFillRoutine(&mask8, 0x1C7);
        for (int64_t i = 0; i < area; ++i) {
            ASSERT_EQ(mask8.mSamples[i], 0xC7);
        }
        // The marker set in the last spare sample must survive, which shows that the fill did not
        // run on to the end of the block.
        EXPECT_EQ(mask8.mSamples[allocated - 1], 0xAB);
        mask8.Clear();
        for (int64_t i = 0; i < area; ++i) {
            ASSERT_EQ(mask8.mSamples[i], 0);
        }

        cMask16Block mask16(c.width, c.height, 1);
        ExpectRowTable(mask16, c.width, c.height);
        EXPECT_EQ(mask16.mFillRoutine, &Mask16FillCallback);
        mask16.mSamples[allocated - 1] = 0xABCD;
        for (int64_t i = 0; i < area; ++i) {
            ASSERT_EQ(mask16.mSamples[i], 0);
        }
        mask16.mFillRoutine(&mask16, 0x1FEDC);
        for (int64_t i = 0; i < area; ++i) {
            ASSERT_EQ(mask16.mSamples[i], 0xFEDC);
        }
        EXPECT_EQ(mask16.mSamples[allocated - 1], 0xABCD);
        mask16.Clear();
        for (int64_t i = 0; i < area; ++i) {
            ASSERT_EQ(mask16.mSamples[i], 0);
        }

        // Without the clear flag the samples are the caller's to set; the table is still built.
        cMask16Block uncleared(c.width, c.height, 0);
        ExpectRowTable(uncleared, c.width, c.height);
    }
}

TEST(MaskBlock, DeleteRoutineFreesHeapMasksAndIgnoresNull) {
    auto* mask8 = new cMask8Block(3, 3, 1);
    mask8->mDeleteRoutine(mask8);
    auto* mask16 = new cMask16Block(3, 3, 0);
    mask16->mDeleteRoutine(mask16);
    // A bare nullptr would fit both overloads, so each cast names the one to call.
    MaskDeleteCallback(static_cast<cMask8Block*>(nullptr));
    MaskDeleteCallback(static_cast<cMask16Block*>(nullptr));
}

// Reference: every sample of the rectangle whose destination lies inside the destination is copied.
void ReferenceCopy(const cMask8Block& source, int32_t sx, int32_t sy, cMask8Block& destination, int32_t dx, int32_t dy,
                   int32_t width, int32_t height) {
    // The source index advances even where the destination is skipped, so clipping at the left or
    // top shifts the source. With sx 10, sy 10, dx -4, dy -3, destination (0, 0) receives source
    // (14, 13). Source bounds are not checked here, so a new case must keep its rectangle inside
    // the source.
    for (int32_t j = 0; j < height; ++j) {
        for (int32_t i = 0; i < width; ++i) {
            const int32_t tx = dx + i, ty = dy + j;
            if (tx >= 0 && ty >= 0 && tx < destination.mWidth && ty < destination.mHeight) {
                destination.Row(ty)[tx] = source.Row(sy + j)[sx + i];
            }
        }
    }
}

TEST(MaskBlock, RectCopyClipsAgainstTheDestination) {
    struct tCase {
        const char* name;
        int32_t sx, sy, dx, dy, width, height;
    };
    const std::vector<tCase> cases = {
        {"inside, short rows", 1, 2, 3, 4, 10, 5},
        {"row of 32", 0, 0, 0, 0, 32, 3},
        {"row of 33", 1, 1, 2, 2, 33, 3},
        {"negative origin shifts source", 10, 10, -4, -3, 20, 12},
        {"clipped right and bottom", 0, 0, 30, 15, 40, 30},
        {"starts at right edge", 0, 0, 50, 0, 5, 5},
        {"starts below", 0, 0, 0, 20, 5, 5},
        {"left of destination entirely", 0, 0, -10, 0, 10, 5},
        {"empty", 0, 0, 0, 0, 0, 5},
        {"negative size", 0, 0, 0, 0, -5, 5},
    };
    cMask8Block source(64, 40, 0);
    // The source is built without clearing, so every visible sample is set here. The pattern
    // repeats after 256 samples, or four rows of 64, so a copy off by one column or one row gives
    // different bytes.
    for (int32_t i = 0; i < 64 * 40; ++i) {
        source.mSamples[i] = uint8_t(i * 7 + 3);
    }
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMask8Block actual(50, 20, 1);
        cMask8Block expected(50, 20, 1);
        cMask8Block::CopyRectTo(&source, c.sx, c.sy, &actual, c.dx, c.dy, c.width, c.height);
        ReferenceCopy(source, c.sx, c.sy, expected, c.dx, c.dy, c.width, c.height);
        // 1000 is the visible 50 * 20 area; spare samples are not compared.
        EXPECT_EQ(std::vector<uint8_t>(actual.mSamples, actual.mSamples + 1000),
                  std::vector<uint8_t>(expected.mSamples, expected.mSamples + 1000));
        // The unclipped copy is tried only where the rectangle stays within the destination. The
        // empty and negative-size cases also pass this condition, so it must copy nothing for
        // them.
        if (c.dx >= 0 && c.dy >= 0 && c.dx + c.width <= 50 && c.dy + c.height <= 20) {
            cMask8Block unclipped(50, 20, 1);
            cMask8Block::CopyRectUnclipped(&source, c.sx, c.sy, &unclipped, c.dx, c.dy, c.width, c.height);
            EXPECT_EQ(std::vector<uint8_t>(unclipped.mSamples, unclipped.mSamples + 1000),
                      std::vector<uint8_t>(expected.mSamples, expected.mSamples + 1000));
        }
    }
    cMask8Block destination(4, 4, 1);
    cMask8Block::CopyRectTo(nullptr, 0, 0, &destination, 0, 0, 4, 4);
    cMask8Block::CopyRectTo(&source, 0, 0, nullptr, 0, 0, 4, 4);
}

int gReleaseCalls = 0;
void CountingReleaser() {
    ++gReleaseCalls;
}

class MaskBlockSizes : public testing::Test {
protected:
    void SetUp() override {
        AddMemoryReleaser(&CountingReleaser);
        // Earlier failed allocations may have raised the counter, and the retry test expects exact
        // counts.
        gReleaseCalls = 0;
    }
    // Forced failures left over from a test that ended early must not reach the next one.
    void TearDown() override { nImageAllocation::ForceFailuresForTesting(0); }
};

// 32-bit products that go negative or wrap to small counts, and blocks too large: no samples, nothing written.
TEST_F(MaskBlockSizes, NegativeWrappingAndAbsurdSizesFail) {
    struct tCase {
        int32_t width;
        int32_t height;
    };
    // The sum width * (height + 1) + 32 can look harmless: -1x3 gives 28 and 3x-1 gives 32, while
    // INT32_MAX x 1 wraps to 30 in 32 bits. Each dimension's sign and the wide product therefore
    // matter, not just the final count.
    const std::vector<tCase> cases = {{-1, 3},        {3, -1},        {65536, 65535}, {65536, 32767},
                                      {INT32_MAX, 1}, {1, INT32_MAX}, {46341, 46341}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        cMask8Block mask8(c.width, c.height, 1);
        EXPECT_FALSE(mask8.HasSamples());
        EXPECT_EQ(mask8.mRows, nullptr);
        EXPECT_EQ(mask8.mWidth, 0);
        // A mask without samples must still accept Clear and carry a callable fill routine.
        mask8.Clear();
        mask8.mFillRoutine(&mask8, 1);
        cMask16Block mask16(c.width, c.height, 1);
        EXPECT_FALSE(mask16.HasSamples());
        EXPECT_EQ(mask16.mHeight, 0);
        mask16.Clear();
        mask16.mFillRoutine(&mask16, 1);
    }
    // 16-bit samples: the byte count alone exceeds the limit though the sample count does not.
    cMask16Block twice(32768, 32768, 0);
    // With the spare samples this is 32768 * 32769 + 32 = 1073774624 samples, which fits in
    // int32_t, but 2147549248 bytes, which does not.
    EXPECT_FALSE(twice.HasSamples());
}

TEST_F(MaskBlockSizes, OneReleaseThenOneRetry) {
    // The first attempt fails, the releaser runs once, and the retry succeeds.
    nImageAllocation::ForceFailuresForTesting(1);
    cMask16Block retried(8, 8, 1);
    EXPECT_EQ(gReleaseCalls, 1);
    ExpectRowTable(retried, 8, 8);

    gReleaseCalls = 0;
    // Now the retry fails too: the constructor must give up without a second release and leave the
    // mask empty.
    nImageAllocation::ForceFailuresForTesting(2);
    cMask8Block failed(8, 8, 1);
    EXPECT_EQ(gReleaseCalls, 1);
    EXPECT_FALSE(failed.HasSamples());
    EXPECT_EQ(failed.mRows, nullptr);
}

} // namespace
