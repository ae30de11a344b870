// The HighLight filter: a lit disc as the engine lights it, the cases that leave the picture as it was, the effect
// alone on transparency, the light's handle, and what a reset restores.
#include "effects/filters/highlight_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/engines/highlight.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/values/profile.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFHighlight;
using nFilterStack::cPathPoint3D;

// The image is an opaque disc of radius 18 around (30, 25) on transparency. Distances are taken
// from pixel centres, hence the added 0.5, so the disc is symmetric in the 60 by 50 block.
std::unique_ptr<cRGBABlock> HlDisc() {
    auto image = std::make_unique<cRGBABlock>(60, 50);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x)
            image->At(x, y) =
                std::hypot(x + 0.5 - 30.0, y + 0.5 - 25.0) < 18.0 ? cRGBAPixel{90, 120, 150, 255} : cRGBAPixel{};
    return image;
}

// The filter draws from a copy, because Render takes a mutable source and the tests compare the
// result with the untouched original afterwards. The destination is a block of its own, as this
// filter does not work in place.
std::unique_ptr<cRGBABlock> HlRender(cFSFHighlight& filter, const cRGBABlock& source) {
    auto out = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.Render(&input, out.get(), context);
    return out;
}

TEST(HighlightFilter, TheDiscIsLitAsTheEngineLightsIt) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFHighlight::StaticClassAUID()), cWString(u"HighLight"));
    const std::unique_ptr<cRGBABlock> disc = HlDisc();
    cFSFHighlight filter(nullptr);
    EXPECT_EQ(filter.ParameterCount(), 6);
    filter.LightPosition()->SetValue(cPathPoint3D{10, 10, 60, 0});
    filter.Width()->SetValue(12.0);
    const std::unique_ptr<cRGBABlock> out = HlRender(filter, *disc);

    // The engine is driven by hand with the filter's defaults, apart from the light position and
    // the width set above. With a tolerance of 0 below, a changed default in the filter shows up
    // here as a difference.
    nRender8::cHighLightSettings settings;
    settings.ramp.assign(256, cRGBAPixel{});
    settings.pointLight = true;
    settings.lightColour = cRGBAPixel{255, 255, 255, 255};
    // The -45 degrees become a direction of about (0.707, 0.707): the sine is negated, so the
    // negative angle gives a positive y part.
    settings.gradientX = std::cos(-45.0 * 0.017453292519943295);
    settings.gradientY = -std::sin(-45.0 * 0.017453292519943295);
    const cProfile relief(10), falloff(10);
    settings.heightProfile = &relief;
    settings.falloffProfile = &falloff;
    settings.lightX = 10;
    settings.lightY = 10;
    settings.lightZ = 60;
    settings.rayLength = 12.0;
    // The engine lights on top of what the destination already holds, so it starts as a copy of
    // the disc, just as the filter copies its source first.
    cRGBABlock expected = cRGBABlock::CopyConstruct(*disc);
    nRender8::RenderHighLight(disc.get(), &expected, settings);
    EXPECT_TRUE(ImagesWithin(*out, expected, 0));
    // Without this check, a filter and an engine that both drew nothing would still agree.
    EXPECT_FALSE(ImagesWithin(*out, *disc, 0));
    // The slope towards the light is brighter than the slope away from it; the outline stays.
    EXPECT_GT(out->At(16, 14).r, out->At(44, 36).r);
    // Pixel (2, 2) lies about 35.5 from the centre, well outside the radius of 18.
    EXPECT_EQ(out->At(2, 2), cRGBAPixel{});
}

// One filter goes through all the cases, so settings carry over: effect only stays on from its
// first use until the reset.
TEST(HighlightFilter, NoWidthOrNothingOnLeavesThePictureAndTheEffectStandsAlone) {
    const std::unique_ptr<cRGBABlock> disc = HlDisc();
    cFSFHighlight filter(nullptr);
    filter.Width()->SetValue(0.0);
    EXPECT_TRUE(ImagesWithin(*HlRender(filter, *disc), *disc, 0));
    filter.EffectOnly()->SetValue(true);
    EXPECT_TRUE(ImagesWithin(*HlRender(filter, *disc), *disc, 0)) << "no width: a copy, also for the effect alone";
    filter.Width()->SetValue(12.0);
    // The gradient is off by default, so switching off the light leaves nothing to draw.
    filter.LightOn()->SetValue(false);
    EXPECT_TRUE(ImagesWithin(*HlRender(filter, *disc), *disc, 0)) << "neither light nor gradient: a copy";
    filter.LightOn()->SetValue(true);
    const std::unique_ptr<cRGBABlock> effect = HlRender(filter, *disc);
    EXPECT_FALSE(ImagesWithin(*effect, *disc, 0));
    EXPECT_EQ(effect->At(2, 2), cRGBAPixel{}) << "transparency around the shape";

    std::unique_ptr<nFilterStack::cMetaHudContext> context(filter.CreateHudContext());
    EXPECT_EQ(context->ObjectCount(), 1) << "the light's handle";
    // Effect only and the width differ from their defaults at this point, so those two checks
    // prove the reset. The light's height and the gradient switch were not touched and show that
    // it leaves the defaults standing.
    filter.Reset();
    EXPECT_FALSE(filter.EffectOnly()->Value());
    EXPECT_EQ(filter.Width()->Value(), 50.0);
    EXPECT_EQ(filter.LightPosition()->Value().z, 200.0);
    EXPECT_TRUE(filter.LightOn()->Value());
    EXPECT_FALSE(filter.GradientOn()->Value());
}

} // namespace
