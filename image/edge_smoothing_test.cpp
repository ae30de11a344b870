#include "image/edge_smoothing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/result_code.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// Coverage starts as a copy of the source, as the callers do it.
void SmoothCopy(const cMask16Block& source, cMask16Block& coverage) {
    cMask16Block::CopyRectTo(&source, 0, 0, &coverage, 0, 0, source.mWidth, source.mHeight);
    SmoothMaskEdges(source, coverage);
}

TEST(EdgeSmoothing, MasksWithoutClosedBoundariesAreUnchanged) {
    struct tCase {
        const char* name;
        int32_t splitColumn; // samples left of it are full
        int32_t splitRow;    // samples above it are full
    };
    const std::vector<tCase> cases = {
        {"one value everywhere", 0, 0},
        {"boundary through the whole height", 3, 0},
        {"boundary through the whole width", 0, 2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMask16Block source(7, 5, 1), coverage(7, 5, 1);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 7; ++x) {
                source.Row(y)[x] = (x < c.splitColumn || y < c.splitRow) ? 65535 : 0;
            }
        }
        SmoothCopy(source, coverage);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 7; ++x) {
                EXPECT_EQ(coverage.Row(y)[x], source.Row(y)[x]) << x << "," << y;
            }
        }
    }
}

TEST(EdgeSmoothing, PointAndSquareGetPeakRampsOutside) {
    // A single sample: its four direct neighbours rise to the peak of a one-position ramp.
    cMask16Block point(5, 5, 1), pointCoverage(5, 5, 1);
    point.Row(2)[2] = 65535;
    SmoothCopy(point, pointCoverage);
    const std::vector<std::vector<uint16_t>> pointExpected = {
        {0, 0, 0, 0, 0}, {0, 0, 32767, 0, 0}, {0, 32767, 65535, 32767, 0}, {0, 0, 32767, 0, 0}, {0, 0, 0, 0, 0},
    };
    for (int32_t y = 0; y < 5; ++y) {
        EXPECT_EQ(std::vector<uint16_t>(pointCoverage.Row(y), pointCoverage.Row(y) + 5), pointExpected[size_t(y)]);
    }

    // A 4 x 4 square at (3, 2) in 10 x 8: each side's outer line gets 21845, 43690, 43690, 21845.
    cMask16Block square(10, 8, 1), coverage(10, 8, 1);
    square.FillRect(3, 2, 6, 5, 1234);
    SmoothCopy(square, coverage);
    const std::vector<uint16_t> ramp = {21845, 43690, 43690, 21845};
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(coverage.Row(1)[3 + k], ramp[size_t(k)]);
        EXPECT_EQ(coverage.Row(6)[3 + k], ramp[size_t(k)]);
        EXPECT_EQ(coverage.Row(2 + k)[2], ramp[size_t(k)]);
        EXPECT_EQ(coverage.Row(2 + k)[7], ramp[size_t(k)]);
        EXPECT_EQ(coverage.Row(2 + k)[3 + k], 1234); // the inside is not touched
    }
    EXPECT_EQ(coverage.Row(1)[2], 0); // corners stay empty
    EXPECT_EQ(coverage.Row(6)[7], 0);
}

TEST(EdgeSmoothing, StaircaseRampsAndCoverageNeverFalls) {
    // A step: the upper run ends four columns before the lower one; a falling ramp fills the notch above the lower
    // run, 65535 - (k + 1) / 5 x 65535 for k = 0 .. 3.
    cMask16Block step(10, 4, 1), stepCoverage(10, 4, 1);
    step.FillRect(0, 2, 7, 3, 65535);
    step.FillRect(0, 1, 3, 1, 65535);
    SmoothCopy(step, stepCoverage);
    EXPECT_EQ(std::vector<uint16_t>(stepCoverage.Row(1) + 3, stepCoverage.Row(1) + 9),
              (std::vector<uint16_t>{65535, 52428, 39321, 26213, 13107, 0}));

    std::mt19937 random(5);
    for (int32_t round = 0; round < 20; ++round) {
        cMask16Block source(13, 11, 1), coverage(13, 11, 1), before(13, 11, 1);
        for (int32_t y = 0; y < 11; ++y) {
            for (int32_t x = 0; x < 13; ++x) {
                source.Row(y)[x] = uint16_t((random() % 3) * 30000);
                coverage.Row(y)[x] = before.Row(y)[x] = uint16_t(random() % 65536);
            }
        }
        SmoothMaskEdges(source, coverage);
        for (int32_t y = 0; y < 11; ++y) {
            for (int32_t x = 0; x < 13; ++x) {
                ASSERT_GE(coverage.Row(y)[x], before.Row(y)[x]) << x << "," << y;
            }
        }
    }
    // Masks of different sizes are refused.
    cMask16Block small(3, 3, 1), large(4, 3, 1);
    small.Row(1)[1] = 65535;
    SmoothMaskEdges(small, large);
    EXPECT_EQ(large.Row(0)[1], 0);
}

cRGBAPixel EdgeSmoothingPx(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return {b, g, r, a};
}

TEST(EdgeSmoothing, BlendColorThroughMask16) {
    struct tCase {
        cRGBAPixel colour;
        uint16_t sample;
        cRGBAPixel before, after;
    };
    const std::vector<tCase> cases = {
        {EdgeSmoothingPx(10, 20, 30, 255), 65535, EdgeSmoothingPx(50, 50, 50, 255), EdgeSmoothingPx(10, 20, 30, 255)},
        {EdgeSmoothingPx(10, 20, 30, 255), 0, EdgeSmoothingPx(50, 50, 50, 255), EdgeSmoothingPx(50, 50, 50, 255)},
        // Unpremultiplied red 127, alpha 200: added (0, 0, 100, 200), then over with mul255(50, 55) = 11.
        {EdgeSmoothingPx(0, 0, 100, 200), 65535, EdgeSmoothingPx(50, 50, 50, 255), EdgeSmoothingPx(11, 11, 111, 255)},
        // Half coverage of an opaque colour over nothing: alpha (127 x 255) / 255.
        {EdgeSmoothingPx(0, 0, 255, 255), 32768, EdgeSmoothingPx(0, 0, 0, 0), EdgeSmoothingPx(0, 0, 128, 128)},
        // Coverage too small for any alpha adds nothing.
        {EdgeSmoothingPx(0, 0, 255, 255), 200, EdgeSmoothingPx(1, 2, 3, 4), EdgeSmoothingPx(1, 2, 3, 4)},
        {EdgeSmoothingPx(0, 0, 0, 0), 65535, EdgeSmoothingPx(1, 2, 3, 4), EdgeSmoothingPx(1, 2, 3, 4)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.colour.a) << " through " << c.sample);
        cRGBABlock image(2, 1);
        image.At(0, 0) = image.At(1, 0) = c.before;
        cMask16Block mask(2, 1, 1);
        mask.Row(0)[1] = c.sample;
        image.BlendColorThroughMask16(mask, c.colour);
        EXPECT_EQ(image.At(0, 0), c.before);
        EXPECT_EQ(image.At(1, 0), c.after);
    }
}

TEST(EdgeSmoothing, SmoothFlatColors) {
    const cRGBAPixel red = EdgeSmoothingPx(0, 0, 255, 255);
    const cRGBAPixel blue = EdgeSmoothingPx(200, 0, 0, 200);
    cRGBABlock source(10, 8), destination(10, 8);
    // Transparent everywhere: the destination comes out cleared.
    destination.At(4, 4) = red;
    EXPECT_EQ(source.SmoothFlatColors(&destination), 0);
    EXPECT_EQ(destination.At(4, 4), EdgeSmoothingPx(0, 0, 0, 0));

    // A red 4 x 4 square with a blue square to its right: full colour inside, ramps on the transparent side.
    for (int32_t y = 2; y < 6; ++y) {
        for (int32_t x = 2; x < 6; ++x) {
            source.At(x, y) = red;
        }
        source.At(8, y) = blue;
    }
    EXPECT_EQ(source.SmoothFlatColors(&destination), 0);
    EXPECT_EQ(destination.At(3, 3), red);
    EXPECT_EQ(destination.At(8, 3), blue);
    // Above the red side: coverage 43690, alpha 170.
    EXPECT_EQ(destination.At(3, 1), EdgeSmoothingPx(0, 0, 170, 170));
    EXPECT_EQ(destination.At(2, 1), EdgeSmoothingPx(0, 0, 85, 85));
    EXPECT_EQ(destination.At(0, 0), EdgeSmoothingPx(0, 0, 0, 0));
    EXPECT_EQ(destination.At(1, 1), EdgeSmoothingPx(0, 0, 0, 0));
    // The same run again gives the same bytes (the scratch masks are reused).
    cRGBABlock again(10, 8);
    EXPECT_EQ(source.SmoothFlatColors(&again), 0);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            EXPECT_EQ(again.At(x, y), destination.At(x, y)) << x << "," << y;
        }
    }
    // Another size is refused; a smaller image afterwards works on new scratch masks.
    cRGBABlock wrong(9, 8);
    EXPECT_EQ(source.SmoothFlatColors(&wrong), FourCC("size"));
    cRGBABlock tiny(3, 3), tinyOut(3, 3);
    tiny.At(1, 1) = red;
    EXPECT_EQ(tiny.SmoothFlatColors(&tinyOut), 0);
    EXPECT_EQ(tinyOut.At(1, 1), red);
    EXPECT_EQ(tinyOut.At(1, 0), EdgeSmoothingPx(0, 0, 127, 127));
}

} // namespace
