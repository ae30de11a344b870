// The Toon shading filter: its defaults and reset, a disc lit from the left shaded as the engine shades it, the
// shade strongest at the disc's edge in the light's direction and none a distance away, the shape's outline kept,
// the shade alone, and a distance of 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/toon_shading.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/toon_shading_filter.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/values/profile.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;
using nEngineTest::ImagesWithin;

// A light grey disc of radius 40 around (60, 50) on transparency.
std::unique_ptr<cRGBABlock> TsDisc() {
    auto image = std::make_unique<cRGBABlock>(120, 100);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 120; ++x)
            image->At(x, y) =
                std::hypot(x + 0.5 - 60.0, y + 0.5 - 50.0) < 40.0 ? cRGBAPixel{200, 200, 200, 255} : cRGBAPixel{};
    return image;
}

std::unique_ptr<cRGBABlock> TsRender(cFilter& filter, const cRGBABlock& source) {
    auto out = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.Render(&input, out.get(), context);
    EXPECT_TRUE(ImagesWithin(input, source, 0)) << "the source is left alone";
    return out;
}

TEST(ToonShadingFilter, DefaultsAndReset) {
    cFSFToonShading filter(nullptr);
    EXPECT_EQ(filter.ParameterCount(), 10);
    EXPECT_EQ(filter.Colour()->Value(), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(filter.Opacity()->Value(), 60.0);
    EXPECT_EQ(filter.Distance()->Value(), 50.0);
    EXPECT_EQ(filter.Direction()->Value(), -45.0);
    EXPECT_EQ(filter.Spread()->Value(), 30.0);
    EXPECT_EQ(filter.Samples()->Value(), 16);
    EXPECT_TRUE(filter.BorderEndsRays()->Value());
    EXPECT_FALSE(filter.ShadeAlone()->Value());
    EXPECT_EQ(filter.HudPoint()->Name(), cWString(u"HudPoint"));
    filter.Opacity()->SetValue(10.0);
    filter.Distance()->SetValue(5.0);
    filter.Samples()->SetValue(3);
    filter.ShadeAlone()->SetValue(true);
    filter.HudPoint()->SetValue(cPathPoint2D{1.0, 2.0});
    filter.Reset();
    EXPECT_EQ(filter.Opacity()->Value(), 60.0);
    EXPECT_EQ(filter.Distance()->Value(), 50.0);
    EXPECT_EQ(filter.Samples()->Value(), 16);
    EXPECT_FALSE(filter.ShadeAlone()->Value());
    EXPECT_NE(filter.HudPoint()->Value().x, 1.0);
}

TEST(ToonShadingFilter, ADiscLitFromTheLeftIsShadedAtItsRightEdge) {
    const std::unique_ptr<cRGBABlock> disc = TsDisc();
    cFSFToonShading filter(nullptr);
    filter.Direction()->SetValue(0.0);
    filter.Spread()->SetValue(0.0);
    const std::unique_ptr<cRGBABlock> out = TsRender(filter, *disc);

    // The engine's own shade of the same disc.
    cRGBABlock expected = cRGBABlock::CopyConstruct(*disc);
    const cRGBAPixel black{0, 0, 0, 255};
    const cProfile profile(1);
    nRender8::RenderToonShading(disc.get(), &expected, 1.0, 0.0, &black, 50.0, &profile, 0.6, 0.0, 16.0, true, false,
                                0);
    EXPECT_TRUE(ImagesWithin(*out, expected, 0));

    // Near the right edge the shade is strongest; 50 pixels or more from it, none. The outline stays.
    EXPECT_LT(out->At(98, 50).b, 120);
    EXPECT_EQ(out->At(40, 50), disc->At(40, 50));
    EXPECT_LT(out->At(98, 50).b, out->At(80, 50).b);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 120; ++x)
            ASSERT_EQ(out->At(x, y).a, disc->At(x, y).a) << x << "," << y;
}

TEST(ToonShadingFilter, ShadeAloneAndNoDistance) {
    const std::unique_ptr<cRGBABlock> disc = TsDisc();
    cFSFToonShading filter(nullptr);
    filter.Direction()->SetValue(0.0);
    filter.Spread()->SetValue(0.0);
    filter.ShadeAlone()->SetValue(true);
    filter.Colour()->SetValue(cRGBAPixel{0, 0, 255, 255});
    std::unique_ptr<cRGBABlock> out = TsRender(filter, *disc);
    EXPECT_EQ(out->At(5, 5), cRGBAPixel{}) << "transparency stays";
    const cRGBAPixel edge = out->At(98, 50);
    EXPECT_GT(edge.a, 0);
    EXPECT_EQ(edge.b, 0);
    EXPECT_EQ(edge.g, 0);
    EXPECT_EQ(edge.r, edge.a) << "only the shading colour";

    filter.Distance()->SetValue(0.0);
    EXPECT_TRUE(ImagesWithin(*TsRender(filter, *disc), *disc, 0)) << "no distance: a copy, even of the shade alone";
}

TEST(ToonShadingFilter, TheConeOnTheCanvasTurnsTheLightAndSetsItsDistance) {
    cFSFToonShading filter(nullptr);
    filter.HudPoint()->SetValue(cPathPoint2D{100, 100, 0});
    std::unique_ptr<cMetaHudContext> context(filter.CreateHudContext());
    ASSERT_EQ(context->ObjectCount(), 2) << "the anchor and the cone";
    cHudContext overlay;
    // The direction handle lies the distance, 50, along -45 degrees (y up); dragged to 40 along 0 degrees it turns
    // the light to 0 and shortens the distance to 40.
    const double a = -45.0 * M_PI / 180.0;
    const cPoint2D tip{100 + 50 * std::cos(a), 100 - 50 * std::sin(a)};
    const cPoint2D to{140, 100};
    for (const auto& [buttons, at] : std::vector<std::pair<uint32_t, cPoint2D>>{{0, tip}, {1, tip}, {1, to}, {0, to}}) {
        cPenEvent event(at.x, at.y);
        event.buttons = buttons;
        context->OnMouseEvent(event, overlay);
    }
    EXPECT_NEAR(filter.Direction()->Value(), 0.0, 0.5);
    EXPECT_NEAR(filter.Distance()->Value(), 40.0, 1.0);
}

} // namespace
