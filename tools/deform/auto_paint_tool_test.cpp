// The auto-paint tool's painting of one frame: the reference scribbles of the pass colour, carried through the grid,
// replace that colour's old scribbles in the current image and leave its other colours alone.
#include <gtest/gtest.h>

#include <cstdint>

#include "image/rgba_block.h"
#include "tools/deform/arap_deformer.h"
#include "tools/deform/deformation_tool.h"

namespace {

constexpr cRGBAPixel kPassRed{0, 0, 220, 255};   // b, g, r, a
constexpr cRGBAPixel kOtherBlue{200, 0, 0, 255};
constexpr uint32_t kPassColour = 0xFFDC0000u;     // the same red as ARGB

bool Is(const cRGBABlock& image, int32_t x, int32_t y, const cRGBAPixel& p) {
    return image.At(x, y) == p;
}

TEST(AutoPaintPass, TheCarriedScribblesReplaceTheColoursOldOnes) {
    const int32_t w = 96, h = 48;
    cRGBABlock reference(w, h);
    for (int32_t y = 10; y < 26; ++y)
        for (int32_t x = 10; x < 26; ++x)
            reference.At(x, y) = kPassRed;
    const struct {
        const char* name;
        double dx;
    } cases[] = {{"grid at rest", 0}, {"grid shifted by 30", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock destination(w, h);
        nInkweave::cARAPGrid grid(&reference, &destination, 8, 25);
        ASSERT_FALSE(grid.mVertices.empty());
        for (nInkweave::cARAPVertex* v : grid.mVertices) {
            v->current = {v->rest.x + c.dx, v->rest.y, 0};
        }
        // The current image: old scribbles of the pass colour away from the carried ones, a scribble of another
        // colour away from them and one under them.
        cRGBABlock current(w, h);
        for (int32_t y = 36; y < 40; ++y)
            for (int32_t x = 60; x < 64; ++x)
                current.At(x, y) = kPassRed;
        current.At(80, 42) = kOtherBlue;
        const int32_t underX = 16 + int32_t(c.dx), underY = 16;
        current.At(underX, underY) = kOtherBlue;
        cRGBABlock result(w, h);
        PaintScribblesThroughGrid(&grid, &reference, &current, kPassColour, &result);

        for (int32_t y = 12; y < 24; ++y)
            for (int32_t x = 12; x < 24; ++x)
                ASSERT_TRUE(Is(result, x + int32_t(c.dx), y, kPassRed)) << x << "," << y;
        EXPECT_TRUE(Is(result, underX, underY, kPassRed)) << "the carried colour covers the other one under it";
        EXPECT_TRUE(Is(result, 62, 38, cRGBAPixel{})) << "the colour's old scribble is cleared";
        EXPECT_TRUE(Is(result, 80, 42, kOtherBlue)) << "another colour stays";
        EXPECT_TRUE(Is(result, 5, 5, cRGBAPixel{}));
        if (c.dx != 0) {
            EXPECT_TRUE(Is(result, 14, 14, cRGBAPixel{})) << "nothing is left where the scribble was";
        }
    }
}

TEST(AutoPaintPass, WithoutAGridTheColourIsOnlyCleared) {
    cRGBABlock current(8, 8);
    current.At(1, 1) = kPassRed;
    current.At(2, 2) = kOtherBlue;
    cRGBABlock result(8, 8);
    PaintScribblesThroughGrid(nullptr, nullptr, &current, kPassColour, &result);
    EXPECT_TRUE(Is(result, 1, 1, cRGBAPixel{}));
    EXPECT_TRUE(Is(result, 2, 2, kOtherBlue));
}

} // namespace
