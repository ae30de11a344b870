// The Glow filter: the tinted, blurred silhouette added under the picture, checked against a reference written apart
// from the filter (the blur is the tested fast Gaussian), for a table of settings; the cases where nothing may be
// added; and the fields of an animated radius at their own times.
#include "effects/filters/glow_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFGlow;

// An opaque block, a half-transparent rim around it and a transparent ground, colours at random.
std::unique_ptr<cRGBABlock> GlowPicture() {
    auto image = std::make_unique<cRGBABlock>(40, 30);
    cRGBABlock& picture = *image;
    nEngineTest::FillRandom(picture, 5, true);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            cRGBAPixel& p = picture.At(x, y);
            const bool block = x >= 14 && x < 26 && y >= 10 && y < 20;
            const bool rim = x >= 12 && x < 28 && y >= 8 && y < 22;
            if (!block)
                p = rim ? nEngineTest::Premultiply(p.r, p.g, p.b, uint8_t(60 + x)) : cRGBAPixel{};
        }
    return image;
}

uint8_t GlowRound(double v) {
    return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

// What the glow must give, worked out per pixel in real numbers: the silhouette at the colour, the tested blur, then
// the glow's straight colour at the alpha it adds beyond the picture's.
std::unique_ptr<cRGBABlock> ReferenceGlow(const cRGBABlock& picture, double rx, double ry, cRGBAPixel colour,
                                          double aspect) {
    cRGBABlock glow(picture.Width(), picture.Height());
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const uint8_t alpha = picture.At(x, y).a;
            const uint8_t a = GlowRound(alpha * colour.a / 255.0);
            glow.At(x, y) = alpha == 0 ? cRGBAPixel{}
                                       : cRGBAPixel{GlowRound(colour.b * a / 255.0), GlowRound(colour.g * a / 255.0),
                                                    GlowRound(colour.r * a / 255.0), a};
        }
    { nImage8::cFastGauss2 blur(&glow, rx, ry / aspect, nImage8::cFastGauss2::kBorderExtend, false); }
    auto result = std::make_unique<cRGBABlock>(picture.Width(), picture.Height());
    cRGBABlock& out = *result;
    picture.CopyRectTo(0, 0, &out, 0, 0, picture.Width(), picture.Height());
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const cRGBAPixel g = glow.At(x, y);
            cRGBAPixel& d = out.At(x, y);
            if (g.a == 0 || g.a <= d.a)
                continue;
            const int32_t n = g.a - d.a;
            auto add = [&](uint8_t to, uint8_t c) {
                const int32_t straight = c * 255 / g.a;
                return uint8_t(std::min(255, to + GlowRound(straight * n / 255.0)));
            };
            d = cRGBAPixel{add(d.b, g.b), add(d.g, g.g), add(d.r, g.r), g.a};
        }
    return result;
}

std::unique_ptr<cRGBABlock> GlowRender(cFSFGlow& filter, const cRGBABlock& picture, double aspect = 1.0,
                                       int32_t fieldMode = 0) {
    auto out = std::make_unique<cRGBABlock>(picture.Width(), picture.Height());
    picture.CopyRectTo(0, 0, out.get(), 0, 0, picture.Width(), picture.Height());
    cFilterRenderContext context(picture.Width(), picture.Height(), 25.0, aspect, fieldMode, 0, 10, 0, 1.0, false);
    filter.RenderInPlace(out.get(), context);
    return out;
}

TEST(GlowFilter, TheSilhouetteGlowsUnderThePictureAsTheReferenceWorksItOut) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFGlow::StaticClassAUID()), cWString(u"Glow"));
    const std::unique_ptr<cRGBABlock> image = GlowPicture();
    const cRGBABlock& picture = *image;
    struct cCase {
        double rx, ry;
        uint32_t colour;
        double aspect;
    };
    const cCase cases[] = {
        {20, 20, 0xFFFF0000u, 1.0}, // the defaults
        {3, 7, 0xFF20C0F0u, 1.0},   {0, 2, 0xFF00FF00u, 1.0},   {5, 5, 0x80FFFFFFu, 1.0},
        {4, 12, 0xFF4080FFu, 2.0},  {150, 1, 0xC0808000u, 1.0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << " " << c.ry << " " << std::hex << c.colour << " " << c.aspect);
        cFSFGlow filter(nullptr);
        filter.RadiusX()->SetValue(c.rx);
        filter.RadiusY()->SetValue(c.ry);
        filter.Colour()->SetValue(ArgbPixel(c.colour));
        const std::unique_ptr<cRGBABlock> out = GlowRender(filter, picture, c.aspect);
        EXPECT_TRUE(ImagesWithin(*out, *ReferenceGlow(picture, c.rx, c.ry, ArgbPixel(c.colour), c.aspect), 0));
        EXPECT_EQ(out->At(20, 15), picture.At(20, 15)) << "opaque pixels take no glow";
        EXPECT_FALSE(ImagesWithin(*out, picture, 0));
    }

    // Radii of 0 give the hard silhouette, added only where it is more opaque than the picture: with an opaque
    // colour it is exactly as opaque everywhere, so nothing changes.
    cFSFGlow hard(nullptr);
    hard.RadiusX()->SetValue(0.0);
    hard.RadiusY()->SetValue(0.0);
    EXPECT_TRUE(ImagesWithin(*GlowRender(hard, picture), picture, 0));
    // A vertical radius at pixel aspect 2 is half the radius at aspect 1.
    cFSFGlow tall(nullptr), half(nullptr);
    tall.RadiusY()->SetValue(12.0);
    half.RadiusY()->SetValue(6.0);
    EXPECT_TRUE(ImagesWithin(*GlowRender(tall, picture, 2.0), *GlowRender(half, picture, 1.0), 0));
}

TEST(GlowFilter, NothingIsAddedWhereTheGlowIsNoMoreOpaqueThanThePicture) {
    cFSFGlow filter(nullptr);
    cRGBABlock clear(20, 16);
    EXPECT_TRUE(ImagesWithin(*GlowRender(filter, clear), clear, 0)) << "a transparent picture";
    cRGBABlock opaque(20, 16);
    nEngineTest::FillRandom(opaque, 9, true);
    EXPECT_TRUE(ImagesWithin(*GlowRender(filter, opaque), opaque, 0)) << "an opaque picture";
    filter.Colour()->SetValue(ArgbPixel(0x00FF0000u));
    const std::unique_ptr<cRGBABlock> image = GlowPicture();
    const cRGBABlock& picture = *image;
    EXPECT_TRUE(ImagesWithin(*GlowRender(filter, picture), picture, 0)) << "a colour of alpha 0";

    filter.RadiusX()->SetValue(3.0);
    filter.Colour()->SetValue(ArgbPixel(0xFF0000FFu));
    filter.Reset();
    EXPECT_EQ(filter.RadiusX()->Value(), 20.0);
    EXPECT_EQ(filter.RadiusY()->Value(), 20.0);
    EXPECT_EQ(filter.Colour()->Value(), ArgbPixel(0xFFFF0000u));
    std::unique_ptr<nFilterStack::cFilter> copy(filter.NewInstance());
    EXPECT_EQ(copy->ClassAUID(), cFSFGlow::StaticClassAUID());
}

TEST(GlowFilter, InFieldsTheSecondFieldGlowsHalfAFrameLater) {
    const std::unique_ptr<cRGBABlock> image = GlowPicture();
    const cRGBABlock& picture = *image;
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFGlow(&stack);
    stack.AddFilter(filter);
    filter->KeyList()->SetTime(0, false);
    filter->RadiusX()->SetValue(2.0);
    filter->RadiusX()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->RadiusX()->SetValue(22.0);
    auto fields = [&](double rx, int32_t mode) {
        cFSFGlow still(nullptr);
        still.RadiusX()->SetValue(rx);
        return GlowRender(still, picture, 1.0, mode);
    };
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const double first = filter->RadiusX()->ValueAt(4), second = filter->RadiusX()->ValueAt(4.5);
        ASSERT_NE(first, second);
        const std::unique_ptr<cRGBABlock> early = fields(first, mode), late = fields(second, mode);
        cRGBABlock out(40, 30);
        cFilterRenderContext context(40, 30, 25.0, 1.0, mode, 0, 10, 4, 1.0, false);
        cRGBABlock input = cRGBABlock::CopyConstruct(picture);
        ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
        const int32_t firstRows = mode == 1 ? 1 : 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const bool firstField = y % 2 == firstRows;
                // Each field's rows come from its own glow: the still render at that field's radius.
                const cRGBABlock& from = firstField ? *early : *late;
                ASSERT_EQ(out.At(x, y), from.At(x, y)) << x << "," << y;
            }
    }
}

} // namespace
