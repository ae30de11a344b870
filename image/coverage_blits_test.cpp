// The coverage blits: the cleared rectangle clipped to the mask, and the weights with which an image or a colour goes
// through the coverage (exact at full weight, half-way at half opacity, nothing under coverage 0, a stencil byte of 0
// or coverage below 256), with rectangles that start outside the destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

void FillImage(cRGBABlock& image, cRGBAPixel colour) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            image.Row(y)[x] = colour;
        }
    }
}

int32_t CountNonZero(const cMask16Block& mask) {
    int32_t n = 0;
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            n += mask.Row(y)[x] != 0 ? 1 : 0;
        }
    }
    return n;
}

TEST(CoverageBlits, ClearRectClearsOnlyTheOverlapWithTheMask) {
    const struct {
        const char* name;
        int32_t x, y, width, height;
        int32_t cleared;
    } cases[] = {
        {"inside", 2, 3, 4, 5, 20},
        {"starting left of and above the mask", -3, -2, 5, 4, 2 * 2},
        {"past the right and bottom edges", 8, 10, 10, 10, 2 * 2},
        {"covering the whole mask and more", -5, -5, 50, 50, 10 * 12},
        {"wholly outside", 10, 0, 3, 3, 0},
        {"wholly above", 0, -4, 3, 4, 0},
        {"empty", 2, 2, 0, 5, 0},
        {"negative size", 2, 2, -3, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cMask16Block mask(10, 12, 0);
        mask.Fill(7);
        mask.ClearRect(c.x, c.y, c.width, c.height);
        EXPECT_EQ(10 * 12 - CountNonZero(mask), c.cleared);
        // Every cleared sample lies in the rectangle.
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                ASSERT_EQ(mask.Row(y)[x], inside ? 0 : 7) << x << "," << y;
            }
        }
    }
}

TEST(CoverageBlits, WeightsOfTheImageBlendAndTheColourFill) {
    const cRGBAPixel destinationColour{0, 40, 100, 200};
    const cRGBAPixel sourceColour{200, 240, 0, 255};
    const struct {
        const char* name;
        uint16_t coverage;
        int32_t opacity;
        int32_t stencil; // -1: none
        cRGBAPixel expected;
    } cases[] = {
        {"full coverage and opacity copies exactly", 65535, 256, -1, sourceColour},
        {"half opacity moves half-way", 65535, 128, -1, cRGBAPixel{100, 140, 50, 227}},
        {"coverage 0 leaves the pixel", 0, 256, -1, destinationColour},
        {"coverage below 256 weighs nothing", 255, 256, -1, destinationColour},
        {"a stencil byte of 0 protects the pixel", 65535, 256, 0, destinationColour},
        {"a full stencil byte keeps the weight", 65535, 256, 255, sourceColour},
        {"half coverage", 32768, 256, -1, cRGBAPixel{100, 140, 50, 228}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cMask16Block coverage(4, 3, 1);
        coverage.Fill(c.coverage);
        cMask8Block stencil(4, 3, 1);
        std::fill_n(stencil.mSamples, 12, uint8_t(std::max(c.stencil, 0)));
        const cMask8Block* usedStencil = c.stencil >= 0 ? &stencil : nullptr;

        cRGBABlock source(4, 3);
        FillImage(source, sourceColour);
        cRGBABlock destination(4, 3);
        FillImage(destination, destinationColour);
        coverage.BlendImageThrough(0, 0, source, 0, 0, destination, 0, 0, 4, 3, usedStencil, c.opacity);
        EXPECT_EQ(destination.Row(1)[2], c.expected);

        // The colour fill weighs the same way without a table.
        FillImage(destination, destinationColour);
        coverage.FillColourThrough(0, 0, 0, 0, 4, 3, destination, 4, 3, usedStencil, sourceColour, nullptr, c.opacity);
        EXPECT_EQ(destination.Row(1)[2], c.expected);
    }
}

TEST(CoverageBlits, TheColourFillReadsItsTableAndIsExactAtFullWeight) {
    cMask16Block coverage(3, 1, 1);
    coverage.Row(0)[0] = 65535;
    coverage.Row(0)[1] = 10 * 256;
    coverage.Row(0)[2] = 200;
    uint8_t table[256];
    for (int32_t i = 0; i < 256; ++i) {
        table[i] = uint8_t(i == 10 ? 255 : i / 2);
    }
    cRGBABlock target(3, 1);
    FillImage(target, cRGBAPixel{9, 9, 9, 9});
    const cRGBAPixel colour{1, 2, 3, 255};
    coverage.FillColourThrough(0, 0, 0, 0, 3, 1, target, 3, 1, nullptr, colour, table, 256);
    // Entry 255 of the table is 127: half-way; entry 10 is 255: the colour exactly; coverage 200 is entry 0.
    EXPECT_EQ(target.Row(0)[0], (cRGBAPixel{5, 6, 6, 132}));
    EXPECT_EQ(target.Row(0)[1], colour);
    EXPECT_EQ(target.Row(0)[2], (cRGBAPixel{9, 9, 9, 9}));
}

// A rectangle that starts left of and above the destination shifts the coverage and source columns with it; one
// that runs past the destination's edges is cut there. The coverage marks its pixels by position.
TEST(CoverageBlits, RectanglesAreClippedAgainstTheDestination) {
    const struct {
        const char* name;
        int32_t dx, dy;
        int32_t changed;
    } cases[] = {
        {"inside", 1, 1, 9},
        {"left of and above", -2, -1, 2},
        {"past the right and bottom edges", 4, 3, 1},
        {"wholly outside", 6, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Coverage and source 3 x 3; the source's pixel (i, j) has blue 10 i + j + 1.
        cMask16Block coverage(3, 3, 1);
        coverage.Fill(65535);
        cRGBABlock source(3, 3);
        for (int32_t j = 0; j < 3; ++j) {
            for (int32_t i = 0; i < 3; ++i) {
                source.Row(j)[i] = cRGBAPixel{uint8_t(10 * i + j + 1), 0, 0, 255};
            }
        }
        for (int32_t pass = 0; pass < 2; ++pass) {
            cRGBABlock destination(5, 4);
            FillImage(destination, cRGBAPixel{});
            if (pass == 0) {
                coverage.BlendImageThrough(0, 0, source, 0, 0, destination, c.dx, c.dy, 3, 3, nullptr, 256);
            } else {
                coverage.FillColourThrough(0, 0, c.dx, c.dy, 3, 3, destination, 5, 4, nullptr, cRGBAPixel{0, 0, 0, 255},
                                           nullptr, 256);
            }
            int32_t changed = 0;
            for (int32_t y = 0; y < 4; ++y) {
                for (int32_t x = 0; x < 5; ++x) {
                    const cRGBAPixel p = destination.Row(y)[x];
                    if (p.a == 0) {
                        continue;
                    }
                    ++changed;
                    const int32_t i = x - c.dx;
                    const int32_t j = y - c.dy;
                    ASSERT_TRUE(i >= 0 && i < 3 && j >= 0 && j < 3) << x << "," << y;
                    if (pass == 0) {
                        EXPECT_EQ(p.b, 10 * i + j + 1) << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(changed, c.changed) << "pass " << pass;
        }
    }
}

} // namespace
