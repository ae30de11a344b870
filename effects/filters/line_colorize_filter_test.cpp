// The Line colorize filter on a real clip: a black line over a red fill on the layer below takes the red; paint from
// the layers above when there are none, and a distance of 1, leave the line as it was; registration and reset.
#include "effects/filters/line_colorize_filter.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFLineColorize;

constexpr int32_t kLcSide = 24;

// Two layers: "Ink" on top (the current layer, whose picture the filter is given) and "Paint" below, a red fill.
class LineColorizeFilterClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kLcSide, kLcSide, u"Scene");
        mInk = mClip->mCurrentLayer;
        mPaint = NewTestLayer(
            mClip, kLcSide, cLayer::kTypeSequence, "Paint", 0, 0,
            [](int32_t) { return std::make_unique<cRGBABlock>(kLcSide, kLcSide); },
            [] { return std::make_unique<cRGBABlock>(kLcSide, kLcSide); });
        cMultiProject::InsertLayerAfter(mClip, mInk, mPaint);
        mClip->mCurrentLayer = mInk;
        mClip->mCurrentFrame = 0;
        cRGBABlock red(kLcSide, kLcSide);
        for (int32_t y = 0; y < kLcSide; ++y)
            for (int32_t x = 0; x < kLcSide; ++x)
                red.At(x, y) = cRGBAPixel{0, 0, 255, 255};
        ASSERT_EQ(mPaint->SetImage(red, 0, nullptr), 1);
        // A black line two pixels wide down the middle.
        mLines = std::make_unique<cRGBABlock>(kLcSide, kLcSide);
        for (int32_t y = 0; y < kLcSide; ++y)
            for (int32_t x = 11; x < 13; ++x)
                mLines->At(x, y) = cRGBAPixel{0, 0, 0, 255};
    }

    std::unique_ptr<cRGBABlock> Render(cFSFLineColorize& filter) {
        auto destination = std::make_unique<cRGBABlock>(kLcSide, kLcSide);
        cFilterRenderContext context(kLcSide, kLcSide, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        filter.Render(mLines.get(), destination.get(), context);
        return destination;
    }

    cLayer* mInk = nullptr;
    cLayer* mPaint = nullptr;
    std::unique_ptr<cRGBABlock> mLines;
};

TEST_F(LineColorizeFilterClip, TheLineTakesThePaintAroundIt) {
    cFSFLineColorize filter(nullptr);
    std::unique_ptr<cRGBABlock> out = Render(filter);
    for (int32_t y = 0; y < kLcSide; ++y)
        for (int32_t x = 0; x < kLcSide; ++x) {
            const cRGBAPixel want = x == 11 || x == 12 ? cRGBAPixel{0, 0, 255, 255} : cRGBAPixel{};
            ASSERT_EQ(out->At(x, y), want) << x << "," << y;
        }
    // The most opaque pixel of a ring gives the same red on a flat fill.
    filter.Average()->SetValue(false);
    filter.Rings()->SetValue(nRender8::kManhattanSquare);
    EXPECT_EQ(Render(filter)->At(12, 5), (cRGBAPixel{0, 0, 255, 255}));
}

TEST_F(LineColorizeFilterClip, NoPaintOrNoDistanceLeavesTheLine) {
    cFSFLineColorize above(nullptr);
    above.SourceMode()->SetValue(cFSFLineColorize::kSourceAbove);
    EXPECT_TRUE(ImagesWithin(*Render(above), *mLines, 0)) << "no layer above: nothing to take";
    cFSFLineColorize near(nullptr);
    near.Distance()->SetValue(1);
    EXPECT_TRUE(ImagesWithin(*Render(near), *mLines, 0)) << "ring 0 is the line itself";
    cFSFLineColorize all(nullptr);
    all.SourceMode()->SetValue(cFSFLineColorize::kSourceAll);
    EXPECT_EQ(Render(all)->At(11, 3), (cRGBAPixel{0, 0, 255, 255})) << "the whole frame, less the lines";
}

TEST(LineColorizeFilter, RegisteredWithItsDefaultsAndReset) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFLineColorize::StaticClassAUID()), cWString(u"LineColorize"));
    cFSFLineColorize filter(nullptr);
    EXPECT_EQ(filter.BinAUID(), cGUID::Parse("33ffecd2-bc40-11d7-9d95-00105aafaaab"));
    EXPECT_EQ(filter.ParameterCount(), 4);
    EXPECT_EQ(filter.Distance()->Value(), 5);
    EXPECT_EQ(filter.Rings()->Value(), nRender8::kManhattanCircle);
    filter.Distance()->SetValue(300);
    EXPECT_EQ(filter.Distance()->Value(), 200);
    filter.SourceMode()->SetValue(cFSFLineColorize::kSourceAll);
    filter.Average()->SetValue(false);
    filter.Reset();
    EXPECT_EQ(filter.Distance()->Value(), 5);
    EXPECT_EQ(filter.SourceMode()->Value(), cFSFLineColorize::kSourceBelow);
    EXPECT_TRUE(filter.Average()->Value());
}

} // namespace
