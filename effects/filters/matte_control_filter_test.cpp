// The MatteControl filter against a reference of its matte steps written out here (the spread and the blurs are the
// tested mask engines, the curve a polyline of its own), for a table of settings; what the defaults and the extreme
// lifts and gains do to a hard shape; and the fields of an animated gain at their own times.
#include "effects/filters/matte_control_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_integer.h"
#include "effects/values/histogram_levels.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/mask_morphology.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFMatteControl;

// The case table fills these fields by position, so their order here is the order of the numbers
// there.
struct cMatteCase {
    double gain;
    int32_t lift;
    int32_t middleOut; // the output level of the curve's middle point (128: the identity)
    double choke, inner, blurX, blurY, aspect;
};

// The curve through (0, 0), (128 / 255, out / 255) and (1, 1), straight between.
double MatteReferenceCurve(double x, int32_t middleOut) {
    // With 128 out both slopes are 1 and the curve is the identity; with 60 out, x = 64 / 255
    // gives 30 / 255.
    const double mx = 128 / 255.0, my = middleOut / 255.0;
    return x <= mx ? x / mx * my : my + (x - mx) / (1 - mx) * (1 - my);
}

class MatteControlTest : public ::testing::Test {
protected:
    // A transparent ground, an opaque block, a ramp of alphas and a column of alpha 1 pixels.
    void SetUp() override {
        // The random fill supplies the colours; the loop then keeps the block from (10, 8) to (25,
        // 23) and sets the alpha of all other pixels.
        nEngineTest::FillRandom(mPicture, 12, true);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 44; ++x) {
                cRGBAPixel& p = mPicture.At(x, y);
                if (x >= 10 && x < 26 && y >= 8 && y < 24)
                    continue;
                // Rows 6 to 25 get alphas 10 to 200 in steps of 10, the same across each row.
                if (x >= 28 && x < 40 && y >= 6 && y < 26)
                    p = nEngineTest::Premultiply(p.r, p.g, p.b, uint8_t(10 * (y - 5)));
                else if (x == 42)
                    p = nEngineTest::Premultiply(p.r, p.g, p.b, 1);
                else
                    p = cRGBAPixel{};
            }
    }

    // Sets all seven parameters. The aspect is left to Render, as it belongs to the context and
    // not to the filter.
    void Set(cFSFMatteControl& filter, const cMatteCase& c) {
        filter.Gain()->SetValue(c.gain);
        filter.Lift()->SetValue(c.lift);
        cHistogram curve;
        // Only the middle level moves; the ends keep their defaults, which match the fixed (0, 0)
        // and (1, 1) of MatteReferenceCurve.
        curve.SetOutputLevel(1, c.middleOut);
        filter.Curve()->SetValue(curve);
        filter.Choke()->SetValue(c.choke);
        filter.InnerSoftness()->SetValue(c.inner);
        filter.BlurX()->SetValue(c.blurX);
        filter.BlurY()->SetValue(c.blurY);
    }

    // Renders frame 0 into a fresh block with a context of its own, so nothing carries over from
    // one render to the next.
    std::unique_ptr<cRGBABlock> Render(cFSFMatteControl& filter, double aspect = 1.0, int32_t fieldMode = 0) {
        auto out = std::make_unique<cRGBABlock>(44, 32);
        cFilterRenderContext context(44, 32, 25.0, aspect, fieldMode, 0, 10, 0, 1.0, false);
        filter.Render(&mPicture, out.get(), context);
        return out;
    }

    // Works out lift, gain and curve in doubles, pixel by pixel, and shares the dilation, the blur
    // and the alpha conversions with the filter. It therefore checks the arithmetic and the order
    // of the steps, not those engines.
    std::unique_ptr<cRGBABlock> Reference(const cMatteCase& c) {
        const int32_t w = 44, h = 32;
        cMask16Block mask(w, h, 1), spare(w, h, 1);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                double v = mPicture.At(x, y).a * 257.0;
                v = std::min(v + 255.0 * c.lift, 65535.0);
                v = std::min(std::floor(v * c.gain / 100.0), 65535.0);
                v = std::floor(MatteReferenceCurve(v / 65535.0, c.middleOut) * 65535.0);
                // Stored already inverted, ready for the dilation that writes into mask.
                spare.Row(y)[x] = uint16_t(65535 - v);
            }
        DilateMask16(&spare, &mask, c.choke + 1, (c.choke + 1) / c.aspect, kDilateWeighted);
        // Turns the dilated inverse back into the matte and keeps a second copy in spare, which
        // the inner softness blurs and multiplies in.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                mask.Row(y)[x] = uint16_t(65535 - mask.Row(y)[x]);
                spare.Row(y)[x] = mask.Row(y)[x];
            }
        if (c.inner > 0) {
            { nImage8::cFastGaussMask blur(&spare, c.inner, c.inner, nImage8::cFastGauss2::kBorderExtend); }
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    mask.Row(y)[x] = uint16_t(uint32_t(mask.Row(y)[x]) * spare.Row(y)[x] / 65535);
        }
        if (c.blurX > 0 || c.blurY > 0)
            nImage8::cFastGaussMask blur(&mask, c.blurX, c.blurY, nImage8::cFastGauss2::kBorderExtend);
        auto out = std::make_unique<cRGBABlock>(w, h);
        UnpremultiplySpan(mPicture.Pixels(), out->Pixels(), w * h);
        // Dividing by 257 gives the same byte as the filter's frame path, m * 255 / 65535, because
        // 65535 is 255 * 257.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (out->At(x, y).a != 0)
                    out->At(x, y).a = uint8_t(mask.Row(y)[x] / 257);
        PremultiplySpanInPlace(out->Pixels(), w * h);
        return out;
    }

    cRGBABlock mPicture{44, 32};
};

TEST_F(MatteControlTest, TheMatteStepsReworkTheAlphaAsTheReferenceWorksItOut) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFMatteControl::StaticClassAUID()), cWString(u"MatteControl"));
    // Most rows change one or two steps, so a failure points to its cause; the last row moves
    // every setting but the aspect.
    const cMatteCase cases[] = {
        {100, 0, 128, 0, 0, 0, 0, 1.0}, // the defaults
        {50, 0, 128, 0, 0, 0, 0, 1.0},  {1, 0, 128, 0, 0, 0, 0, 1.0},      {100, 255, 128, 0, 0, 0, 0, 1.0},
        {100, 40, 60, 0, 0, 0, 0, 1.0}, {100, 0, 200, 2.5, 0, 0, 0, 2.0},  {100, 0, 128, 0, 3, 0, 0, 1.0},
        {300, 0, 128, 1, 0, 2, 5, 1.0}, {80, 10, 90, 0.5, 1.5, 1, 1, 1.0},
    };
    for (const cMatteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << " " << c.lift << " " << c.middleOut << " " << c.choke << " "
                                        << c.inner << " " << c.blurX << " " << c.blurY << " " << c.aspect);
        cFSFMatteControl filter(nullptr);
        Set(filter, c);
        const std::unique_ptr<cRGBABlock> out = Render(filter, c.aspect);
        // One level of slack covers rounding: the filter multiplies by 0.01 and by a rounded 1 /
        // 65535 where the reference divides.
        EXPECT_TRUE(ImagesWithin(*out, *Reference(c), 1));
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 44; ++x)
                if (mPicture.At(x, y).a == 0) {
                    ASSERT_EQ(out->At(x, y), cRGBAPixel{}) << "transparent stays transparent at " << x << "," << y;
                }
    }
}

TEST_F(MatteControlTest, TheDefaultsChokeTheRimAndTheExtremesLiftOrDimTheMatte) {
    cFSFMatteControl filter(nullptr);
    // Choke 0 still erodes with a radius of 1, so column 10 of the block loses alpha, while column
    // 11, with opaque pixels all round it, keeps 255.
    const std::unique_ptr<cRGBABlock> plain = Render(filter);
    EXPECT_EQ(plain->At(18, 16), mPicture.At(18, 16)) << "the interior and its colours stay";
    EXPECT_LT(plain->At(10, 16).a, 255) << "the block's rim loses alpha";
    EXPECT_EQ(plain->At(11, 16).a, 255);
    // 65535 at gain 50 is floored to 32767, and 32767 / 257 is 127.
    filter.Gain()->SetValue(50.0);
    EXPECT_NEAR(Render(filter)->At(18, 16).a, 127, 1) << "gain 50 halves the alpha";
    filter.Gain()->SetValue(100.0);
    // The pixel at (33, 7) has alpha 20 and its neighbours are lifted to 65535 as well, so the
    // choke takes nothing from it. At (2, 2) the mask rises to 65025, but the filter does not
    // rewrite alpha 0.
    filter.Lift()->SetValue(255);
    const std::unique_ptr<cRGBABlock> lifted = Render(filter);
    EXPECT_EQ(lifted->At(33, 7).a, 255) << "a lift of 255 makes every alpha of 2 or more full";
    EXPECT_EQ(lifted->At(2, 2), cRGBAPixel{}) << "but no transparent pixel";

    // The lift is still 255 here, so Reset has two changed values to bring back.
    filter.Choke()->SetValue(4.0);
    filter.Reset();
    EXPECT_EQ(filter.Gain()->Value(), 100.0);
    EXPECT_EQ(filter.Lift()->Value(), 0);
    EXPECT_EQ(filter.Choke()->Value(), 0.0);
    EXPECT_EQ(filter.Curve()->Value(), cHistogram());
    // The result goes to the curve's editor.
    int32_t told = 0;
    // Set after Reset, so only the render's publishing is counted. The callback holds told by
    // reference and has to be cleared before told goes out of scope, because filter was declared
    // earlier and lives longer.
    filter.Curve()->SetChangeCallback([&](int32_t) { told += filter.Curve()->PublishedImage() != nullptr ? 1 : 0; });
    Render(filter);
    EXPECT_EQ(told, 1);
    filter.Curve()->ClearChangeCallback();
}

TEST_F(MatteControlTest, InFieldsTheSecondFieldTakesTheMatteHalfAFrameLater) {
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFMatteControl(&stack);
    stack.AddFilter(filter);
    // Keys the gain at 20 on frame 0 and 180 on frame 10, so that it differs between 4 and 4.5
    // while the other settings stand still.
    filter->KeyList()->SetTime(0, false);
    filter->Gain()->SetValue(20.0);
    filter->Gain()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Gain()->SetValue(180.0);
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // The gain is held fixed but the field mode is the same, so deinterlacing and the rounding
        // of the alpha match the stack's render.
        auto still = [&](double gain) {
            cFSFMatteControl one(nullptr);
            one.Gain()->SetValue(gain);
            return Render(one, 1.0, mode);
        };
        const std::unique_ptr<cRGBABlock> early = still(filter->Gain()->ValueAt(4));
        const std::unique_ptr<cRGBABlock> late = still(filter->Gain()->ValueAt(4.5));
        // If the two were equal, the row check below would pass whichever time each field used.
        ASSERT_FALSE(ImagesWithin(*early, *late, 0));
        cRGBABlock out(44, 32);
        cFilterRenderContext context(44, 32, 25.0, 1.0, mode, 0, 10, 4, 1.0, false);
        // The stack gets a copy, so both modes start from the same picture.
        cRGBABlock input = cRGBABlock::CopyConstruct(mPicture);
        ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
        // Mode 1 starts with the odd rows, mode 2 with the even ones.
        const int32_t firstRows = mode == 1 ? 1 : 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 44; ++x)
                ASSERT_EQ(out.At(x, y), (y % 2 == firstRows ? *early : *late).At(x, y)) << x << "," << y;
    }
}

} // namespace
