// The Radial blur filter on a real clip: the final road against a reference written apart (the arc of 1024 steps per
// turn sampled in double precision, read with the tested edge-clamped bilinear sampler or nearest pixels), for a table
// of centres, amounts and pixel aspects; what must stay; the preview road's pairs of columns; a stop requested
// mid-way; and the fields of an animated amount at their own times.
#include "effects/filters/radial_blur_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/internal/clip_test_support.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFRadialBlur;
using nFilterStack::cPathPoint2D;

struct cRadialCase {
    double x, y, amount, aspect;
};

class RadialBlurClip : public cClipTest {
protected:
    // Smooth ramps, so that sampling a point a hair away changes little.
    void SetUp() override {
        OpenDocument(64, 48, u"Scene");
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                mPicture.At(x, y) = cRGBAPixel{uint8_t(2 * (x + y)), uint8_t(5 * y), uint8_t(4 * x), 255};
    }

    std::unique_ptr<cRGBABlock> Render(cFSFRadialBlur& filter, double aspect = 1.0, int32_t fieldMode = 0,
                                       bool preview = false) {
        auto out = std::make_unique<cRGBABlock>(64, 48);
        cFilterRenderContext context(64, 48, 25.0, aspect, fieldMode, 0, 10, 0, 1.0, preview);
        filter.Render(&mPicture, out.get(), context);
        return out;
    }

    // The average over the arc through the pixel centre: the pixel, then pairs of samples one pixel of arc apart on
    // both sides, then the two ends; the angles looked up in a table of 1024 steps per turn.
    std::unique_ptr<cRGBABlock> Reference(const cRadialCase& c) {
        auto out = std::make_unique<cRGBABlock>(64, 48);
        const double half = c.amount * 0.01 * M_PI / 4 / 2;
        auto arc = [](double angle, double& cs, double& sn) {
            const int32_t index = int32_t(angle * 1024 / (2 * M_PI)) & 1023;
            cs = std::cos(index * 2 * M_PI / 1024);
            sn = std::sin(index * 2 * M_PI / 1024);
        };
        for (int32_t row = 0; row < 48; ++row)
            for (int32_t column = 0; column < 64; ++column) {
                const double dx = column + 0.5 - c.x, dy = (row + 0.5 - c.y) * c.aspect;
                const double radius = std::hypot(dx, dy), radiusY = radius / c.aspect;
                const double phi = dx == 0 ? (dy < 0 ? 1.5 * M_PI : dy > 0 ? 0.5 * M_PI : 0.0) : std::atan2(dy, dx);
                const double length = radius * half;
                double sums[4] = {0, 0, 0, 0};
                int32_t count = 0;
                auto add = [&](cRGBAPixel p) {
                    sums[0] += p.b, sums[1] += p.g, sums[2] += p.r, sums[3] += p.a;
                    ++count;
                };
                auto sample = [&](double angle) {
                    double cs = 0, sn = 0;
                    arc(angle, cs, sn);
                    const double x = c.x + radius * cs, y = c.y + radiusY * sn;
                    if (length > 50)
                        add(mPicture.At(std::clamp(int32_t(x), 0, 63), std::clamp(int32_t(y), 0, 47)));
                    else
                        add(SampleBilinearClamp(&mPicture, std::clamp(x, 0.5, 63.5), std::clamp(y, 0.5, 47.5)));
                };
                add(mPicture.At(column, row));
                for (int32_t k = 1; length > 0 && k / radius < half; ++k) {
                    sample(phi + k / radius);
                    sample(phi - k / radius);
                }
                sample(phi + half);
                sample(phi - half);
                out->At(column, row) = cRGBAPixel{uint8_t(sums[0] / count), uint8_t(sums[1] / count),
                                                  uint8_t(sums[2] / count), uint8_t(sums[3] / count)};
            }
        return out;
    }

    cRGBABlock mPicture{64, 48};
};

TEST_F(RadialBlurClip, TheFinalRoadAveragesAlongTheArcAsTheReferenceWorksItOut) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFRadialBlur::StaticClassAUID()), cWString(u"RadialBlur"));
    const cRadialCase cases[] = {
        {32, 24, 20, 1.0}, // the defaults
        {20, 16, 100, 1.0}, {40.5, 30, 400, 1.0}, {32, 24, 55, 2.0}, {-10, 50, 30, 1.0}, {63, 2, 250, 0.5},
    };
    for (const cRadialCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.amount << " " << c.aspect);
        cFSFRadialBlur filter(nullptr);
        filter.Centre()->SetValue(cPathPoint2D{c.x, c.y, 0});
        filter.Amount()->SetValue(c.amount);
        const std::unique_ptr<cRGBABlock> out = Render(filter, c.aspect);
        EXPECT_TRUE(ImagesWithin(*out, *Reference(c), 2));
        EXPECT_FALSE(ImagesWithin(*out, mPicture, 0));
    }
    // A pixel whose centre is the rotation centre keeps its value.
    cFSFRadialBlur still(nullptr);
    still.Centre()->SetValue(cPathPoint2D{20.5, 16.5, 0});
    still.Amount()->SetValue(300.0);
    EXPECT_EQ(Render(still)->At(20, 16), mPicture.At(20, 16));
}

TEST_F(RadialBlurClip, SmallAmountsCopyAndThePreviewPairsColumns) {
    cFSFRadialBlur filter(nullptr);
    EXPECT_EQ(filter.Centre()->Value().x, 32.0);
    EXPECT_EQ(filter.Centre()->Value().y, 24.0);
    for (double amount : {0.0, 0.9}) {
        filter.Amount()->SetValue(amount);
        EXPECT_TRUE(ImagesWithin(*Render(filter), mPicture, 0)) << amount;
    }
    filter.Amount()->SetValue(150.0);
    const std::unique_ptr<cRGBABlock> careful = Render(filter);
    const std::unique_ptr<cRGBABlock> preview = Render(filter, 1.0, 0, true);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; x += 2)
            ASSERT_EQ(preview->At(x, y), preview->At(x + 1, y)) << x << "," << y;
    // The preview walks the same arcs from the pixels' corners: close to the final road on smooth ramps.
    EXPECT_TRUE(ImagesWithin(*preview, *careful, 12));
    EXPECT_FALSE(ImagesWithin(*preview, mPicture, 2));

    // A stop asked for before the rows run leaves the destination as it was.
    cRGBABlock out = cRGBABlock::CopyConstruct(mPicture);
    cFilterRenderContext context(64, 48, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    context.Abort = 1;
    filter.Render(&mPicture, &out, context);
    EXPECT_TRUE(ImagesWithin(out, mPicture, 0));

    filter.Centre()->SetValue(cPathPoint2D{3, 4, 0});
    filter.ResetParameter(filter.Centre(), 0, 0);
    EXPECT_EQ(filter.Centre()->Value().x, 32.0);
    filter.Centre()->SetValue(cPathPoint2D{3, 4, 0});
    filter.Reset();
    EXPECT_EQ(filter.Centre()->Value().y, 24.0);
    EXPECT_EQ(filter.Amount()->Value(), 20.0);
    EXPECT_EQ(filter.CreateHudContext(), nullptr) << "its centre's handle waits for the motion-path handles";
}

TEST_F(RadialBlurClip, InFieldsTheSecondFieldSpinsHalfAFrameLater) {
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFRadialBlur(&stack);
    stack.AddFilter(filter);
    filter->KeyList()->SetTime(0, false);
    filter->Amount()->SetValue(10.0);
    filter->Amount()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Amount()->SetValue(300.0);
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        auto still = [&](double amount) {
            cFSFRadialBlur one(nullptr);
            one.Amount()->SetValue(amount);
            return Render(one, 1.0, mode);
        };
        const std::unique_ptr<cRGBABlock> early = still(filter->Amount()->ValueAt(4));
        const std::unique_ptr<cRGBABlock> late = still(filter->Amount()->ValueAt(4.5));
        ASSERT_FALSE(ImagesWithin(*early, *late, 0));
        cRGBABlock out(64, 48);
        cFilterRenderContext context(64, 48, 25.0, 1.0, mode, 0, 10, 4, 1.0, false);
        cRGBABlock input = cRGBABlock::CopyConstruct(mPicture);
        ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
        const int32_t firstRows = mode == 1 ? 1 : 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                ASSERT_EQ(out.At(x, y), (y % 2 == firstRows ? *early : *late).At(x, y)) << x << "," << y;
    }
}

} // namespace
