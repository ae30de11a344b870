// LumaRange, Lumix and the test patterns: grey through the gradient, transparency with and without the switch,
// Lumix's offset from mid grey, and the eight patterns pixel-exact at their edges.
#include "effects/filters/luma_pattern_filters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_image_source.h"
#include "effects/values/gradient.h"
#include "effects/values/image_source.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::Describe;
using namespace nFilterStack;

cRGBAPixel LpRgb(uint8_t r, uint8_t g, uint8_t b) {
    return cRGBAPixel{b, g, r, 255};
}

TEST(LumaRangeFilter, GreysTakeTheirOwnEntryAndTransparencyFollowsTheSwitch) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFLumaRange::StaticClassAUID()), cWString(u"LumaRange"));
    cFSFLumaRange filter(nullptr);
    cRGBAPixel table[256] = {};
    // The expected colours come from the filter's own gradient, so the test holds whatever colours
    // that gradient has.
    cGradient gradient = filter.Gradient()->Value();
    gradient.EvaluateTable(nullptr, table, 256);
    cRGBABlock source(4, 1), out(4, 1);
    source.At(0, 0) = LpRgb(0, 0, 0);
    // For a grey, weights that add up to one give back the grey itself, so the expected table
    // index can be read off the source pixel.
    source.At(1, 0) = LpRgb(77, 77, 77);
    source.At(2, 0) = LpRgb(200, 200, 200);
    source.At(3, 0) = cRGBAPixel{};
    cFilterRenderContext context(4, 1, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.Render(&source, &out, context);
    EXPECT_EQ(Describe(out.At(1, 0)), Describe(table[77])) << "the weights sum to 65536: grey g takes entry g";
    EXPECT_EQ(Describe(out.At(2, 0)), Describe(table[200]));
    EXPECT_EQ(Describe(out.At(3, 0)), Describe(cRGBAPixel{})) << "transparency stays";
    filter.Unchanged()->SetValue(true);
    filter.Render(&source, &out, context);
    EXPECT_EQ(Describe(out.At(3, 0)), Describe(table[0])) << "with the switch, the colour at 0";
    // Moves the channel away from its default, so that the reset has something to undo.
    filter.Channel()->SetValue(2);
    filter.Reset();
    EXPECT_EQ(filter.Channel()->Value(), 1);
    EXPECT_FALSE(filter.Unchanged()->Value());
}

// The pictures of image sources come at the clip's size.
class LumixFilterClip : public cClipTest {
protected:
    // The same size as the image in the test, so the pictures are used without scaling and the
    // expected bytes are exact.
    void SetUp() override { OpenDocument(4, 2, u"Scene"); }
};

TEST_F(LumixFilterClip, TheBrightnessOffsetMovesTheColours) {
    // Both pictures are the filter's input here: its own brightness lightens or darkens it.
    cFSFLumix filter(nullptr);
    // Only the brightness side has to be set, as the colour picture is the filter's input by
    // default.
    filter.BrightnessPicture()->SetValue(cImageSource(cImageSource::kTypeFilterInput));
    cRGBABlock image(4, 2);
    for (int32_t y = 0; y < 2; ++y) {
        // The mean is 384 * 255 / 765 = 128, so the offset is 0 and the pixel is skipped.
        image.At(0, y) = LpRgb(128, 128, 128);
        image.At(1, y) = LpRgb(255, 255, 255);
        image.At(2, y) = cRGBAPixel{};
        // The mean is 20 and the offset 20 - 128 = -108; the sum of -88 is held at 0.
        image.At(3, y) = LpRgb(20, 20, 20);
    }
    cFilterRenderContext context(4, 2, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.RenderInPlace(&image, context);
    EXPECT_EQ(Describe(image.At(0, 0)), Describe(LpRgb(128, 128, 128))) << "mid grey: no offset";
    EXPECT_EQ(Describe(image.At(1, 0)), Describe(LpRgb(255, 255, 255))) << "white plus 127 is held at 255";
    EXPECT_EQ(Describe(image.At(2, 0)), Describe(cRGBAPixel{})) << "transparent: untouched";
    EXPECT_EQ(Describe(image.At(3, 1)), Describe(LpRgb(0, 0, 0))) << "20 less 108";
    filter.Reset();
    EXPECT_EQ(filter.BrightnessPicture()->Value().Type(), cImageSource::kTypeSpare);
}

std::unique_ptr<cRGBABlock> LpPattern(int32_t mode, int32_t w, int32_t h) {
    auto image = std::make_unique<cRGBABlock>(w, h);
    // Random pixels go in first, so that a place the pattern fails to cover shows up as a wrong
    // colour instead of passing as blank.
    nEngineTest::FillRandom(*image, 2);
    cFSFPatternGenerator::DrawPattern(image.get(), mode);
    return image;
}

// The columns where the colour changes along a row.
std::vector<int32_t> LpEdges(const cRGBABlock& image, int32_t row) {
    // Column 0 always counts as an edge, so the list reads as the left edges of the bars.
    // Neighbouring bars of one colour would appear as a single bar.
    std::vector<int32_t> edges = {0};
    for (int32_t x = 1; x < image.Width(); ++x)
        if (!(image.At(x, row) == image.At(x - 1, row)))
            edges.push_back(x);
    return edges;
}

TEST(PatternGeneratorFilter, EachPatternIsPixelExact) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFPatternGenerator::StaticClassAUID()), cWString(u"PatternGenerator"));
    std::unique_ptr<cRGBABlock> bars = LpPattern(0, 720, 576);
    // Eight bars on 720 columns are exactly 90 wide, so no rounding is involved here.
    EXPECT_EQ(LpEdges(*bars, 100), (std::vector<int32_t>{0, 90, 180, 270, 360, 450, 540, 630}));
    EXPECT_EQ(Describe(bars->At(95, 0)), Describe(LpRgb(255, 255, 0)));
    EXPECT_EQ(Describe(bars->At(719, 575)), Describe(LpRgb(0, 0, 0)));
    // Column 200 lies in the third bar, which covers columns 180 to 269.
    EXPECT_EQ(Describe(LpPattern(1, 720, 576)->At(200, 3)), Describe(LpRgb(0, 191, 191)));

    std::unique_ptr<cRGBABlock> composite = LpPattern(2, 720, 576);
    // 720 does not divide by seven, so this row pins down the rounding of the bar edges.
    EXPECT_EQ(LpEdges(*composite, 10), (std::vector<int32_t>{0, 102, 205, 308, 411, 514, 617}));
    // Four edges for four blocks: the last one runs from column 360 to the right side.
    EXPECT_EQ(LpEdges(*composite, 400), (std::vector<int32_t>{0, 120, 240, 360}));
    EXPECT_EQ(Describe(composite->At(0, 383)), Describe(LpRgb(191, 191, 191)));
    EXPECT_EQ(Describe(composite->At(0, 384)), Describe(LpRgb(0, 15, 63))) << "the lower part from row 384";
    EXPECT_EQ(Describe(LpPattern(3, 720, 576)->At(500, 500)), Describe(LpRgb(191, 0, 0)));

    std::unique_ptr<cRGBABlock> bands = LpPattern(4, 720, 576);
    EXPECT_EQ(Describe(bands->At(0, 384)), Describe(LpRgb(0, 0, 191))) << "the middle band from row 384";
    // Rows 431 and 432 are the last of the middle band and the first of the blocks, so a shift of
    // one row in either direction fails.
    EXPECT_EQ(Describe(bands->At(0, 431)), Describe(LpRgb(0, 0, 191)));
    EXPECT_EQ(Describe(bands->At(0, 432)), Describe(LpRgb(0, 15, 63))) << "the blocks from row 432";

    std::unique_ptr<cRGBABlock> six = LpPattern(5, 60, 2);
    // Bars of 10 columns: 25 falls in the bar with index 2, whose level is 102.
    EXPECT_EQ(Describe(six->At(25, 1)), Describe(LpRgb(102, 102, 102)));
    std::unique_ptr<cRGBABlock> eleven = LpPattern(6, 110, 2);
    // Again 10 columns a bar, so column 55 is in the middle one of the eleven.
    EXPECT_EQ(Describe(eleven->At(55, 0)), Describe(LpRgb(127, 127, 127)));

    // The ramp runs from column 16 to 87. Column 15 is the last of the black band and 16 the first
    // of the ramp, which starts at black too. The checks use different rows because the rows below
    // the first are copies.
    std::unique_ptr<cRGBABlock> ramp = LpPattern(7, 100, 3);
    EXPECT_EQ(Describe(ramp->At(15, 2)), Describe(LpRgb(0, 0, 0)));
    EXPECT_EQ(Describe(ramp->At(16, 2)), Describe(LpRgb(0, 0, 0)));
    EXPECT_EQ(Describe(ramp->At(87, 1)), Describe(LpRgb(251, 251, 251))) << "one step short of white";
    EXPECT_EQ(Describe(ramp->At(88, 0)), Describe(LpRgb(255, 255, 255)));
    // Narrower than the bars: nothing is left of the old picture, and nothing is drawn outside.
    std::unique_ptr<cRGBABlock> narrow = LpPattern(6, 5, 2);
    // The opaque alpha shows that every column was painted by some bar, though there are fewer
    // columns than bars.
    for (int32_t x = 0; x < 5; ++x)
        EXPECT_EQ(narrow->At(x, 0).a, 255) << x;
    // At width 3 the black band is empty and the ramp starts at column 0, so this covers the case
    // where the band must be skipped.
    std::unique_ptr<cRGBABlock> tiny = LpPattern(7, 3, 1);
    EXPECT_EQ(tiny->At(0, 0).a, 255);
}

} // namespace
