// The Print filter: the dot order grown for the small dot sizes, its step and complement; white and half-transparent
// pictures screened by each mode; the second band of cells offset by a cell; dot size 0; defaults and reset.
#include "effects/filters/print_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFPrint;

std::unique_ptr<cRGBABlock> PrSolid(int32_t w, int32_t h, cRGBAPixel p) {
    auto image = std::make_unique<cRGBABlock>(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image->At(x, y) = p;
    return image;
}

std::unique_ptr<cRGBABlock> PrRender(cFSFPrint& filter, const cRGBABlock& source) {
    auto out = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.Render(&input, out.get(), context);
    return out;
}

TEST(PrintFilter, TheDotOrderOfTheSmallSizes) {
    const struct {
        int32_t size;
        int32_t cell;
        std::vector<int32_t> order;
        int32_t level;
        int32_t step;
    } cases[] = {
        {1, 2, {3, 2, 2, 1}, 5, 32},
        {2, 3, {3, 2, 3, 2, 1, 2, 3, 2, 3}, 5, 32},
        {3, 5, {6, 5, 4, 5, 6, 5, 3, 2, 3, 5, 4, 2, 1, 2, 4, 5, 3, 2, 3, 5, 6, 5, 4, 5, 6}, 8, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const cFSFPrint::cScreen screen = cFSFPrint::BuildScreen(c.size);
        EXPECT_EQ(screen.cell, c.cell);
        EXPECT_EQ(screen.order, c.order);
        EXPECT_EQ(screen.level, c.level);
        EXPECT_EQ(screen.step, c.step);
        // The tiles: the order beside its complement 2L - 3 - A, and the other way round.
        const int32_t f = c.cell;
        for (int32_t i = 0; i < f; ++i)
            for (int32_t j = 0; j < f; ++j) {
                const int32_t a = c.order[size_t(i) * f + j];
                EXPECT_EQ(screen.tileQ[size_t(i) * 2 * f + j], a);
                EXPECT_EQ(screen.tileQ[size_t(i) * 2 * f + f + j], 2 * c.level - 3 - a);
                EXPECT_EQ(screen.tileR[size_t(i) * 2 * f + j], 2 * c.level - 3 - a);
                EXPECT_EQ(screen.tileR[size_t(i) * 2 * f + f + j], a);
            }
    }
    EXPECT_EQ(cFSFPrint::BuildScreen(40).cell, 79);
}

TEST(PrintFilter, EachModeScreensThePicture) {
    // Opaque white with colour dots of size 3: every level is above every tile level, so the picture stays white.
    cFSFPrint colour(nullptr);
    colour.DotSize()->SetValue(3);
    const std::unique_ptr<cRGBABlock> white = PrSolid(30, 20, cRGBAPixel{255, 255, 255, 255});
    EXPECT_TRUE(ImagesWithin(*PrRender(colour, *white), *white, 0));

    // Half-transparent red in its own colour: red dots of alpha 88, 172 or 255 and nothing between.
    cFSFPrint tinted(nullptr);
    tinted.DotSize()->SetValue(3);
    tinted.Mode()->SetValue(cFSFPrint::kTinted);
    const std::unique_ptr<cRGBABlock> red = PrSolid(30, 20, cRGBAPixel{0, 0, 128, 128});
    const std::unique_ptr<cRGBABlock> dots = PrRender(tinted, *red);
    std::set<int32_t> alphas;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const cRGBAPixel p = dots->At(x, y);
            alphas.insert(p.a);
            EXPECT_EQ(p.b, 0);
            EXPECT_EQ(p.g, 0);
            EXPECT_EQ(p.r, p.a) << "the straight red kept";
        }
    for (int32_t a : alphas)
        EXPECT_TRUE(a == 0 || a == 88 || a == 172 || a == 255) << a;
    EXPECT_TRUE(alphas.count(0) == 1 && alphas.size() > 1) << "dots and gaps";

    // Grey dots of a mid grey: grey pixels, alpha and grey from the dot rule.
    cFSFPrint grey(nullptr);
    grey.DotSize()->SetValue(3);
    grey.Mode()->SetValue(cFSFPrint::kGrey);
    const std::unique_ptr<cRGBABlock> out = PrRender(grey, *PrSolid(30, 20, cRGBAPixel{128, 128, 128, 255}));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const cRGBAPixel p = out->At(x, y);
            ASSERT_EQ(p.b, p.g);
            ASSERT_EQ(p.g, p.r);
            ASSERT_LE(p.r, p.a);
        }
}

TEST(PrintFilter, TheSecondBandIsOffsetByACell) {
    // A level that falls between the tiles' levels: the first band shows the order's dots, the second its
    // complement's, so a column of the first band matches the column one cell further in the second.
    cFSFPrint filter(nullptr);
    filter.DotSize()->SetValue(3);
    filter.Mode()->SetValue(cFSFPrint::kColor);
    const std::unique_ptr<cRGBABlock> out = PrRender(filter, *PrSolid(40, 10, cRGBAPixel{90, 90, 90, 255}));
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(out->At(x, i), out->At(x + 5, 5 + i)) << x << "," << i;
    bool differs = false;
    for (int32_t x = 0; x < 30 && !differs; ++x)
        differs = !(out->At(x, 2) == out->At(x, 7));
    EXPECT_TRUE(differs);
}

TEST(PrintFilter, DefaultsResetAndNoDots) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFPrint::StaticClassAUID()), cWString(u"Print"));
    cFSFPrint filter(nullptr);
    EXPECT_EQ(filter.BinAUID(), cGUID::Parse("32d1a95e-bc40-11d7-88ec-00105aafaaab"));
    EXPECT_EQ(filter.Mode()->Value(), cFSFPrint::kColor);
    EXPECT_EQ(filter.DotSize()->Value(), 0);
    const std::unique_ptr<cRGBABlock> picture = std::make_unique<cRGBABlock>(20, 20);
    nEngineTest::FillRandom(*picture, 3);
    EXPECT_TRUE(ImagesWithin(*PrRender(filter, *picture), *picture, 0)) << "a new Print changes nothing";
    filter.Reset();
    EXPECT_EQ(filter.Mode()->Value(), cFSFPrint::kGrey);
    EXPECT_EQ(filter.DotSize()->Value(), 5);
}

} // namespace
