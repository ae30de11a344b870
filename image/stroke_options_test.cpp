#include "image/stroke_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"
#include "image/tool_span.h"

namespace {

class StrokeOptionsTest : public ::testing::Test {
protected:
    void MakeCanvas(int32_t width, int32_t height, cRGBAPixel source, cRGBAPixel painted) {
        mSource = std::make_unique<cRGBABlock>(width, height);
        mDestination = std::make_unique<cRGBABlock>(width, height);
        for (int32_t y = 0; y < height; ++y) {
            std::fill(mSource->Row(y), mSource->Row(y) + width, source);
            std::fill(mDestination->Row(y), mDestination->Row(y) + width, painted);
        }
        mContext.mWidth = width;
        mContext.mHeight = height;
        mContext.mSource = mSource.get();
        mContext.mDestination = mDestination.get();
        mContext.mColour = &mColour;
    }

    std::unique_ptr<cRGBABlock> mSource, mDestination;
    cToolSpanContext mContext;
    cRGBAPixel mColour{0, 0, 255, 255};
};

TEST_F(StrokeOptionsTest, KeepSourceAlpha) {
    struct cCase {
        const char* name;
        cRGBAPixel source, painted, expected;
    };
    const cCase cases[] = {
        {"transparent source clears", {0, 0, 0, 0}, {10, 20, 30, 255}, {0, 0, 0, 0}},
        {"equal alpha keeps the paint", {1, 2, 3, 90}, {10, 20, 30, 90}, {10, 20, 30, 90}},
        {"transparent paint takes the source", {1, 2, 3, 90}, {0, 0, 0, 0}, {1, 2, 3, 90}},
        {"lower source alpha scales the paint", {9, 9, 9, 100}, {200, 100, 50, 200}, {100, 50, 25, 100}},
        {"higher source alpha tops up", {100, 100, 100, 200}, {10, 20, 30, 100}, {60, 70, 80, 200}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCanvas(2, 2, c.source, c.painted);
        ApplyStrokeOptions(mContext, 0, 0, 2, 2, kStrokeKeepSourceAlpha);
        EXPECT_EQ(PixelText(mDestination->At(1, 1)), PixelText(c.expected));
    }
}

// Field options restore the other field's canvas rows, only inside the rectangle's columns.
TEST_F(StrokeOptionsTest, FieldRowsAreRestoredFromTheSource) {
    const cRGBAPixel source{1, 1, 1, 1}, paint{50, 50, 50, 50};
    struct cCase {
        uint32_t options;
        int32_t restoredParity;
    };
    for (cCase c : {cCase{kStrokeOddRowsOnly, 0}, cCase{kStrokeEvenRowsOnly, 1},
                    cCase{kStrokeOddRowsOnly | kStrokeEvenRowsOnly, 0}}) {
        SCOPED_TRACE(c.options);
        MakeCanvas(4, 8, source, paint);
        ApplyStrokeOptions(mContext, 1, 3, 2, 4, c.options);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                bool restored = y >= 3 && y < 7 && x >= 1 && x < 3 && (y & 1) == c.restoredParity;
                EXPECT_EQ(mDestination->At(x, y), restored ? source : paint) << x << "," << y;
            }
    }
}

TEST_F(StrokeOptionsTest, UnselectedChannelsAreRestored) {
    const cRGBAPixel source{40, 80, 120, 200}, paint{1, 2, 3, 200};
    struct cCase {
        uint32_t options;
        cRGBAPixel expected;
    };
    const cCase cases[] = {
        {kStrokeRedSelected, {40, 80, 3, 200}},
        {kStrokeRedSelected | kStrokeBlueSelected, {1, 80, 3, 200}},
        {kStrokeRedSelected | kStrokeGreenSelected | kStrokeBlueSelected, paint},
        {0, paint},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.options);
        MakeCanvas(2, 1, source, paint);
        ApplyStrokeOptions(mContext, 0, 0, 2, 1, c.options);
        EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText(c.expected));
    }

    // A restored channel raises the alpha to the source's and is premultiplied by it; a channel of 0 stays 0.
    MakeCanvas(1, 1, {0, 100, 150, 200}, {10, 10, 10, 100});
    ApplyStrokeOptions(mContext, 0, 0, 1, 1, kStrokeGreenSelected);
    EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText({0, 10, 150, 200}));
    MakeCanvas(1, 1, {50, 100, 150, 200}, {10, 10, 10, 250});
    RestoreChannelFromSource(mContext, 0, 0, 1, 1, 0);
    EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText({62, 10, 10, 250}));
}

// A rectangle partly off the canvas is cut to it; nothing outside the rectangle changes.
TEST_F(StrokeOptionsTest, RectangleIsClippedToTheCanvas) {
    const cRGBAPixel paint{9, 9, 9, 9};
    MakeCanvas(3, 3, {}, paint);
    ApplyStrokeOptions(mContext, -2, -5, 3, 7, kStrokeKeepSourceAlpha);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(mDestination->At(x, y), x == 0 && y < 2 ? cRGBAPixel{} : paint) << x << "," << y;
    ApplyStrokeOptions(mContext, 1, 1, 100, 100, kStrokeKeepSourceAlpha);
    EXPECT_EQ(mDestination->At(2, 2), cRGBAPixel{});
    EXPECT_EQ(mDestination->At(2, 0), paint);
}

class StampMaskTest : public StrokeOptionsTest {
protected:
    void SetUp() override {
        MakeCanvas(6, 4, {}, {});
        mMask = std::make_unique<cMask16Block>(4, 3, 1);
        // The value sits in the second row: at whole-pixel positions each pixel reads the sample right of and below
        // its own.
        mMask->Row(1)[1] = 32768;
    }
    std::unique_ptr<cMask16Block> mMask;
};

TEST_F(StampMaskTest, FractionPicksTheSamples) {
    struct cCase {
        double x, y;
        int32_t pixelX;
        cRGBAPixel expected;
    };
    const cCase cases[] = {
        {1.0, 0.0, 1, {0, 0, 128, 128}}, // full weight on the sample to the right and below
        {1.5, 0.0, 1, {0, 0, 64, 64}},   // halfway between columns 0 and 1
        {1.5, 0.0, 2, {0, 0, 64, 64}},   // halfway between columns 1 and 2
        {1.0, 0.5, 1, {0, 0, 64, 64}},   // halfway between rows 0 and 1
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " pixel " << c.pixelX);
        MakeCanvas(6, 4, {}, {});
        StampMaskAt(*mMask, 0, 0, c.x, c.y, 3, 2, mContext, 1.0);
        EXPECT_EQ(PixelText(mDestination->At(c.pixelX, 0)), PixelText(c.expected));
    }
}

TEST_F(StampMaskTest, FullValueWritesThePaintColourAndSkippedRowsStay) {
    for (int32_t x = 0; x < 4; ++x)
        mMask->Row(1)[x] = mMask->Row(2)[x] = 65535;
    mContext.mFieldSkip = 1;
    StampMaskAt(*mMask, 0, 0, 0.0, 0.0, 4, 2, mContext, 1.0);
    EXPECT_EQ(PixelText(mDestination->At(1, 0)), PixelText(mColour));
    EXPECT_EQ(PixelText(mDestination->At(1, 1)), PixelText({}));
    // The last mask column has no right neighbour, so the width is cut to 3.
    EXPECT_EQ(PixelText(mDestination->At(2, 0)), PixelText(mColour));
    EXPECT_EQ(PixelText(mDestination->At(3, 0)), PixelText({}));
}

TEST_F(StampMaskTest, PositionsOffTheCanvas) {
    // Left of the canvas the mask origin moves and the fraction is dropped: canvas pixel 0 reads mask column 2.
    mMask->Row(1)[1] = 0;
    mMask->Row(1)[2] = 32768;
    StampMaskAt(*mMask, 0, 0, -1.0, 0.0, 3, 2, mContext, 1.0);
    EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText({0, 0, 128, 128}));
    EXPECT_EQ(PixelText(mDestination->At(1, 0)), PixelText({}));
    // Right of or below the canvas nothing is stamped; far away positions are safe.
    MakeCanvas(6, 4, {}, {});
    for (auto [x, y] : {std::pair{6.5, 0.0}, std::pair{0.0, 4.5}, std::pair{-1e12, 0.0}, std::pair{5.9, 3.9}})
        StampMaskAt(*mMask, 0, 0, x, y, 3, 2, mContext, 1.0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(mDestination->At(x, y), cRGBAPixel{}) << x << "," << y;
}

} // namespace
