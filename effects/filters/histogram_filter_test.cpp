// The Histogram filter against tables worked out here from the curves' points and the smooth tone ranges (a polyline
// and the smoothstep of our own), for a table of curve and range settings; the identity's tables; which channels a
// luma and an alpha curve reach; and a curve point keyed between two frames.
#include "effects/filters/histogram_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_tonal_range.h"
#include "effects/values/histogram_levels.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFHistogram;
using nFilterStack::cSMHRange;

// A curve of the given points (input, output levels).
cHistogram HistogramCurve(std::vector<std::pair<int32_t, int32_t>> points) {
    cHistogram curve;
    // The mode serves as the number of points; HistogramPolyline reads it back as its loop limit.
    curve.SetMode(int32_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        curve.SetInputLevel(int32_t(i), points[i].first);
        curve.SetOutputLevel(int32_t(i), points[i].second);
    }
    return curve;
}

// Levels are scaled from 0 .. 255 to 0 .. 1, and the corners (0, 0) and (1, 1) are put around the
// curve's points. Between neighbours the result is linear.
double HistogramPolyline(const cHistogram& curve, double x) {
    std::vector<double> px{0.0}, py{0.0};
    for (int32_t i = 0; i < curve.Mode(); ++i) {
        px.push_back(curve.InputLevel(i) / 255.0);
        py.push_back(curve.OutputLevel(i) / 255.0);
    }
    px.push_back(1.0);
    py.push_back(1.0);
    // A point at input 0 or 255 shares its x with a corner, and the segment between them has no
    // width. Skipping it avoids a division by zero and lets the curve's own point win: with {0,
    // 80} first, x = 0 gives 80 / 255 and not 0.
    for (size_t i = 1; i < px.size(); ++i)
        if (x <= px[i] && px[i] > px[i - 1])
            return py[i - 1] + (x - px[i - 1]) / (px[i] - px[i - 1]) * (py[i] - py[i - 1]);
    // Reached for x above 1, where the end corner's output of 1 holds.
    return py.back();
}

// This is the smoothstep from 0 at low to 1 at high. The two early returns also cover low equal to
// high, which becomes a step and never reaches the division. Halfway through, t = 0.5 gives (3 -
// 1) * 0.25 = 0.5.
double HistogramSmooth(double low, double high, double x) {
    if (x <= low)
        return 0.0;
    if (x >= high)
        return 1.0;
    const double t = (x - low) / (high - low);
    return (3 - 2 * t) * t * t;
}

// One setting of the filter: a curve on a tab and channel (or none), and the ranges.
struct cHistogramCase {
    const char* what;
    // The numbers follow the filter's constants: tab 0 is the master and 1 to 3 are shadows,
    // midtones and highlights; channel 0 is luma, 1 to 3 are red, green and blue, and 4 is alpha.
    int32_t tab, channel;
    std::vector<std::pair<int32_t, int32_t>> points;
    cSMHRange ranges;
};

// The table of one output channel (1 red .. 3 blue, 4 alpha) for a case.
std::vector<int32_t> HistogramReferenceTable(const cHistogramCase& c, int32_t channel) {
    // Every curve except the one the case sets is the identity and returns x.
    auto curve = [&](int32_t tab, int32_t k, double x) {
        return tab == c.tab && k == c.channel ? HistogramPolyline(HistogramCurve(c.points), x) : x;
    };
    const cSMHRange& r = c.ranges;
    auto combined = [&](int32_t k, double x) {
        const double y = curve(0, k, x);
        // For ordered ranges the three weights add up to 1 at any y: below midtonesMin the shadow
        // and midtone weights share it, above midtonesMax the midtone and highlight weights do,
        // and in between the midtones have all of it. Identity curves therefore give back y.
        const double shadow = 1 - HistogramSmooth(r.shadows, r.midtonesMin, y);
        const double high = HistogramSmooth(r.midtonesMax, r.highlights, y);
        const double mid = y <= r.midtonesMin ? HistogramSmooth(r.shadows, r.midtonesMin, y)
                                              : 1 - HistogramSmooth(r.midtonesMax, r.highlights, y);
        return shadow * curve(1, k, y) + mid * curve(2, k, y) + high * curve(3, k, y);
    };
    std::vector<int32_t> table(256);
    for (int32_t i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        // The colour channel's result is fed through luma, while alpha skips that step, in the
        // same order as the filter's tables.
        const double v = channel == 4 ? combined(4, x) : combined(0, combined(channel, x));
        // The tiny addition keeps a product that should be whole, but comes out a hair below, from
        // losing a level in the truncation. The filter has no such addition, one reason why the
        // tables are compared with a tolerance of 1.
        table[size_t(i)] = std::clamp(int32_t(std::trunc(v * 255 + 1e-9)), 0, 255);
    }
    return table;
}

// The fixture fills the same 40 by 30 picture before each test. Render works on a copy of it, so
// several renders within a test start from equal pixels.
class HistogramFilterTest : public ::testing::Test {
protected:
    void SetUp() override { nEngineTest::FillRandom(mPicture, 31); }

    std::unique_ptr<cRGBABlock> Render(cFSFHistogram& filter) {
        auto out = std::make_unique<cRGBABlock>(40, 30);
        mPicture.CopyRectTo(0, 0, out.get(), 0, 0, 40, 30);
        cFilterRenderContext context(40, 30, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        filter.RenderInPlace(out.get(), context);
        return out;
    }

    cRGBABlock mPicture{40, 30};
};

const cSMHRange kHistogramDefaultRanges{0.0, 0.5, 0.5, 1.0};

// The tables are first checked against the reference, then the rendered picture against the
// filter's own tables. A failure therefore tells whether the curves or their use on the pixels
// went wrong.
TEST_F(HistogramFilterTest, TheTablesFollowTheCurvesAndTheToneRanges) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFHistogram::StaticClassAUID()), cWString(u"Histogram"));
    // The cases cover each tab and each channel at least once. Points whose input is not 0 or 255,
    // as in the luma case, also try the stretches to the added corners.
    const std::vector<cHistogramCase> cases = {
        {"master red 255 to 128", 0, 1, {{0, 0}, {255, 128}}, kHistogramDefaultRanges},
        {"shadows red 255 to 128", 1, 1, {{0, 0}, {255, 128}}, kHistogramDefaultRanges},
        {"midtones green lifted", 2, 2, {{0, 0}, {100, 180}, {255, 255}}, {0.2, 0.4, 0.6, 0.9}},
        {"highlights blue", 3, 3, {{0, 40}, {90, 60}, {170, 200}, {255, 230}}, {0.1, 0.3, 0.7, 0.8}},
        {"master luma", 0, 0, {{30, 0}, {128, 160}, {230, 255}}, kHistogramDefaultRanges},
        {"shadows alpha", 1, 4, {{0, 80}, {255, 255}}, {0.0, 0.6, 0.6, 1.0}},
        {"master alpha", 0, 4, {{0, 0}, {200, 90}, {255, 255}}, kHistogramDefaultRanges},
    };
    for (const cHistogramCase& c : cases) {
        SCOPED_TRACE(c.what);
        cFSFHistogram filter(nullptr);
        filter.Curve(c.tab, c.channel)->SetValue(HistogramCurve(c.points));
        filter.Ranges()->SetValue(c.ranges);
        int32_t tables[4][256];
        filter.BuildTables(tables[0], tables[1], tables[2], tables[3]);
        for (int32_t k = 0; k < 4; ++k) {
            // Table 0 is red but channel 1 is red, hence the shift by one.
            const std::vector<int32_t> expected = HistogramReferenceTable(c, k + 1);
            for (int32_t i = 0; i < 256; ++i)
                ASSERT_NEAR(tables[k][i], expected[size_t(i)], 1) << "channel " << k + 1 << " entry " << i;
        }
        // The picture takes the tables on its straight colours.
        cRGBABlock expected(40, 30);
        // No tolerance is needed for the picture, since it is worked out with the very tables the
        // filter built. The pixel's fields are listed blue, green, red, alpha, so tables 2, 1 and
        // 0 appear in that order.
        UnpremultiplySpan(mPicture.Pixels(), expected.Pixels(), 40 * 30);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                cRGBAPixel& p = expected.At(x, y);
                p = cRGBAPixel{uint8_t(tables[2][p.b]), uint8_t(tables[1][p.g]), uint8_t(tables[0][p.r]),
                               uint8_t(tables[3][p.a])};
            }
        PremultiplySpanInPlace(expected.Pixels(), 40 * 30);
        EXPECT_TRUE(ImagesWithin(*Render(filter), expected, 0));
    }

    // The halved master red halves every opaque red; on the shadows tab it halves dark reds and hardly moves bright.
    cFSFHistogram master(nullptr), shadows(nullptr);
    master.Curve(0, 1)->SetValue(HistogramCurve({{0, 0}, {255, 128}}));
    shadows.Curve(1, 1)->SetValue(HistogramCurve({{0, 0}, {255, 128}}));
    int32_t t[4][256], s[4][256];
    master.BuildTables(t[0], t[1], t[2], t[3]);
    shadows.BuildTables(s[0], s[1], s[2], s[3]);
    // 200 * 128 / 255 is about 100.4, which is cut to 100.
    EXPECT_NEAR(t[0][200], 100, 1);
    EXPECT_NEAR(t[0][255], 128, 1);
    // At entry 20 the shadow weight is about 0.93 and the midtone weight 0.07, so the result is 20
    // * (0.93 * 0.502 + 0.07), about 10.7. Entry 250 lies above 0.5, where the shadow weight is 0,
    // and keeps its value up to truncation.
    EXPECT_NEAR(s[0][20], 10, 1);
    EXPECT_GE(s[0][250], 248);
    EXPECT_EQ(t[1][77], s[1][77]) << "green untouched";
}

TEST_F(HistogramFilterTest, TheIdentityLeavesEachEntryAtItsIndexOrOneBelow) {
    cFSFHistogram filter(nullptr);
    int32_t tables[4][256];
    filter.BuildTables(tables[0], tables[1], tables[2], tables[3]);
    for (auto& table : tables)
        for (int32_t i = 0; i < 256; ++i) {
            ASSERT_LE(table[i], i);
            ASSERT_GE(table[i], i - 1);
        }
    // The luma curve reaches the colours but not alpha; the alpha curve alpha alone.
    filter.Curve(0, 0)->SetValue(HistogramCurve({{0, 60}, {255, 255}}));
    // The tables are plain copies, so a changed curve shows in them after another build.
    filter.BuildTables(tables[0], tables[1], tables[2], tables[3]);
    EXPECT_GT(tables[0][0], 50);
    EXPECT_GT(tables[2][0], 50);
    EXPECT_EQ(tables[3][0], 0);
    // The reset takes the luma curve away again; otherwise the colours would stay lifted and the
    // next check on red would fail.
    filter.Reset();
    filter.Curve(0, 4)->SetValue(HistogramCurve({{0, 60}, {255, 255}}));
    filter.BuildTables(tables[0], tables[1], tables[2], tables[3]);
    EXPECT_EQ(tables[0][0], 0);
    EXPECT_GT(tables[3][0], 50) << "the combined alpha lifts 0: transparent pixels gain alpha";

    // The reset: every curve to the identity, its histogram shown again, the ranges back; the tabs stay.
    filter.Tabs()->SetValue(2);
    // A curve off the tab's default channel is hidden and the ranges are moved, so that the reset
    // has something to restore in both.
    filter.Curve(2, 3)->SetShowFlag(false);
    filter.Ranges()->SetValue(cSMHRange{0.1, 0.2, 0.3, 0.4});
    filter.Reset();
    EXPECT_EQ(filter.Curve(0, 4)->Value(), cHistogram());
    EXPECT_TRUE(filter.Curve(2, 3)->ShowFlag());
    EXPECT_EQ(filter.Ranges()->Value(), kHistogramDefaultRanges);
    EXPECT_EQ(filter.Tabs()->Value(), 2);
    EXPECT_EQ(filter.ParameterCount(), 2) << "the tabs and the range group";

    // A captured input goes to the curve on show.
    filter.Channels(2)->SetValue(3);
    // The callback counts a change when a published image can be read during the call. Tab 2 is
    // still selected from before the reset, and with channel 3 chosen the capture must arrive at
    // exactly this curve.
    int32_t told = 0;
    filter.Curve(2, 3)->SetChangeCallback([&](int32_t) { told += filter.Curve(2, 3)->PublishedImage() ? 1 : 0; });
    filter.SetCaptureMode(nFilterStack::cFilter::kCaptureInput);
    filter.CaptureSource(&mPicture);
    // The picture returned is not needed; the render is what passes the captured input on.
    Render(filter);
    EXPECT_EQ(told, 1);
    // The callback refers to a local counter that is destroyed before the filter, so it must not
    // stay attached.
    filter.Curve(2, 3)->ClearChangeCallback();
}

TEST_F(HistogramFilterTest, AKeyedCurvePointRendersItsValueInBetweenAtTheMiddleFrame) {
    cFilterStack stack(cWString(u"keyed"));
    auto* filter = new cFSFHistogram(&stack);
    stack.AddFilter(filter);
    nFilterStack::cParameterHistogram* curve = filter->Curve(0, 2);
    // The key at frame 0 is made by hand with ToggleKey. Once the curve has a key, setting a value
    // at frame 10 is enough for ValueAt to blend between the two.
    filter->KeyList()->SetTime(0, false);
    curve->SetValue(HistogramCurve({{0, 0}, {128, 40}, {255, 255}}));
    curve->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    curve->SetValue(HistogramCurve({{0, 0}, {128, 220}, {255, 255}}));
    // The test does not assume a linear path between the keys: it takes whatever value lies at
    // frame 5, requires it to be strictly between 40 and 220, and gives it to an unkeyed filter
    // for comparison.
    const cHistogram between = curve->ValueAt(5);
    EXPECT_GT(between.OutputLevel(1), 40);
    EXPECT_LT(between.OutputLevel(1), 220);

    cFSFHistogram still(nullptr);
    still.Curve(0, 2)->SetValue(between);
    // The frame number in the context is the one thing that changes between these renders, so any
    // difference comes from the keys.
    auto render = [&](int32_t frame) {
        auto out = std::make_unique<cRGBABlock>(40, 30);
        cFilterRenderContext context(40, 30, 25.0, 1.0, 0, 0, 10, frame, 1.0, false);
        cRGBABlock input = cRGBABlock::CopyConstruct(mPicture);
        EXPECT_EQ(stack.RenderImage(&input, out.get(), context), 0);
        return out;
    };
    const std::unique_ptr<cRGBABlock> middle = render(5);
    EXPECT_TRUE(ImagesWithin(*middle, *Render(still), 0));
    // Both end frames must differ from the middle one, which rules out a render that sticks to the
    // nearest key.
    EXPECT_FALSE(ImagesWithin(*middle, *render(0), 0));
    EXPECT_FALSE(ImagesWithin(*middle, *render(10), 0));
}

} // namespace
