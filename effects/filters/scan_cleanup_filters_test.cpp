// The scan clean-up filters: the grey one's ink from named pixels; the colour one at its defaults, its levels and
// gamma, colour detection with three and six colours, the background and its threshold, and what a reset restores.
#include "effects/filters/scan_cleanup_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::Describe;
using nFilterStack::cFSFScanCleanup;
using nFilterStack::cFSFScanCleanupRGB;

cRGBAPixel ScRender(nFilterStack::cFilter& filter, cRGBAPixel p) {
    cRGBABlock source(1, 1);
    source.At(0, 0) = p;
    cRGBABlock out(1, 1);
    cFilterRenderContext context(1, 1, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    if (filter.IsInPlace()) {
        filter.RenderInPlace(&source, context);
        return source.At(0, 0);
    }
    filter.Render(&source, &out, context);
    return out.At(0, 0);
}

// An opaque pixel of straight colour (r, g, b).
cRGBAPixel ScOpaque(uint8_t r, uint8_t g, uint8_t b) {
    return cRGBAPixel{b, g, r, 255};
}

// An opaque pixel of a hue in degrees at full saturation and half lightness.
cRGBAPixel ScHue(double degrees) {
    auto channel = [degrees](double n) {
        const double k = std::fmod(n + degrees / 30.0, 12.0);
        return uint8_t(std::lround(255.0 * (0.5 - 0.5 * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0})))));
    };
    return ScOpaque(channel(0), channel(8), channel(4));
}

TEST(ScanCleanupFilter, PaperGoesAndInkStaysBlack) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFScanCleanup::StaticClassAUID()), cWString(u"ScanCleanup"));
    EXPECT_EQ(RegisteredFilterName(cFSFScanCleanupRGB::StaticClassAUID()), cWString(u"ScanCleanupRGB"));
    cFSFScanCleanup filter(nullptr);
    EXPECT_EQ(Describe(ScRender(filter, ScOpaque(0, 0, 0))), Describe(ScOpaque(0, 0, 0)));
    EXPECT_EQ(Describe(ScRender(filter, ScOpaque(255, 255, 255))), Describe(cRGBAPixel{}));
    EXPECT_EQ(Describe(ScRender(filter, cRGBAPixel{})), Describe(cRGBAPixel{}));
    EXPECT_EQ(Describe(ScRender(filter, ScOpaque(255, 0, 0))), Describe(ScOpaque(0, 0, 0))) << "red is ink";
    const cRGBAPixel grey = ScRender(filter, ScOpaque(128, 128, 128));
    EXPECT_EQ(grey.r | grey.g | grey.b, 0);
    EXPECT_NEAR(grey.a, 128, 4) << "mid grey: black at about half opacity";
    // A half-transparent black line keeps its opacity.
    EXPECT_EQ(ScRender(filter, cRGBAPixel{0, 0, 0, 128}).a, 128);
}

TEST(ScanCleanupFilter, TheColourOnesDefaultsLevelsAndGamma) {
    cFSFScanCleanupRGB filter(nullptr);
    EXPECT_EQ(filter.ParameterCount(), 5);
    // Defaults: a dark colour stays nearly as it was and fully opaque; white paper goes.
    const cRGBAPixel dark = ScRender(filter, ScOpaque(40, 20, 30));
    EXPECT_EQ(dark.a, 255);
    EXPECT_NEAR(dark.r, 40, 3);
    EXPECT_NEAR(dark.g, 20, 3);
    EXPECT_EQ(ScRender(filter, ScOpaque(255, 255, 255)).a, 0);
    // The lowest brightness takes everything to 0 but 255, which stays 1: opaque black ink.
    filter.Brightness()->SetValue(-100.0);
    EXPECT_EQ(Describe(ScRender(filter, ScOpaque(200, 100, 254))), Describe(ScOpaque(0, 0, 0)));
    // A gamma of 5 lifts the darks: 128 becomes 222, light enough to be mostly paper.
    filter.Brightness()->SetValue(0.0);
    filter.Gamma()->SetValue(5.0);
    EXPECT_LT(ScRender(filter, ScOpaque(128, 128, 128)).a, 60);
}

TEST(ScanCleanupFilter, ColourDetectionSnapsToPureColours) {
    cFSFScanCleanupRGB filter(nullptr);
    filter.Detection()->SetValue(true);
    // A transparent pixel has no saturation: it becomes opaque black, which the curve keeps opaque.
    EXPECT_EQ(Describe(ScRender(filter, cRGBAPixel{})), Describe(ScOpaque(0, 0, 0)));
    const struct {
        int32_t classes;
        double hue;
        cRGBAPixel want;
    } cases[] = {
        {0, 30.0, ScOpaque(255, 0, 0)},    {0, 100.0, ScOpaque(0, 255, 0)}, {0, 250.0, ScOpaque(0, 0, 255)},
        {0, 330.0, ScOpaque(255, 0, 0)},   {1, 100.0, ScOpaque(0, 255, 0)}, {1, 200.0, ScOpaque(0, 255, 255)},
        {1, 340.0, ScOpaque(255, 0, 0)},   {1, 60.0, ScOpaque(255, 255, 0)}, {1, 290.0, ScOpaque(255, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.classes << " " << c.hue);
        filter.HueClasses()->SetValue(c.classes);
        const cRGBAPixel out = ScRender(filter, ScHue(c.hue));
        // The pure colours are opaque and at full strength; the curve makes them as opaque as their luminance says.
        EXPECT_EQ(out.a > 0, true);
        EXPECT_EQ(out.r == 0, c.want.r == 0);
        EXPECT_EQ(out.g == 0, c.want.g == 0);
        EXPECT_EQ(out.b == 0, c.want.b == 0);
    }
    filter.HueClasses()->SetValue(1);
    EXPECT_EQ(ScRender(filter, ScOpaque(250, 250, 250)).a, 0) << "light enough for white, which the curve drops";
    EXPECT_EQ(Describe(ScRender(filter, ScOpaque(30, 30, 30))), Describe(ScOpaque(0, 0, 0))) << "dark is black";
}

TEST(ScanCleanupFilter, BackgroundThresholdAndReset) {
    cFSFScanCleanupRGB filter(nullptr);
    filter.Threshold()->SetValue(true);
    EXPECT_EQ(ScRender(filter, ScOpaque(255, 255, 255)).a, 0) << "the threshold waits for the background";
    filter.Background()->SetValue(true);
    filter.BackgroundColour()->SetValue(ScOpaque(200, 60, 0));
    EXPECT_EQ(Describe(ScRender(filter, ScOpaque(255, 255, 255))), Describe(ScOpaque(255, 0, 0)))
        << "the paper takes the background, then every channel is full or nothing";
    filter.Threshold()->SetValue(false);
    EXPECT_EQ(Describe(ScRender(filter, ScOpaque(255, 255, 255))), Describe(ScOpaque(200, 60, 0)));

    filter.Gamma()->SetValue(2.0);
    filter.Detection()->SetValue(true);
    filter.SixColourBoundary(3)->SetValue(0.9);
    filter.Balance(1)->SetValue(-0.5);
    filter.Reset();
    EXPECT_EQ(filter.Gamma()->Value(), 1.0);
    EXPECT_FALSE(filter.Detection()->Value());
    EXPECT_FALSE(filter.Background()->Value());
    EXPECT_EQ(filter.SixColourBoundary(3)->Value(), 0.5);
    EXPECT_EQ(filter.Balance(1)->Value(), 0.0);
    EXPECT_EQ(filter.BackgroundColour()->Value(), ScOpaque(255, 255, 255));
}

} // namespace
