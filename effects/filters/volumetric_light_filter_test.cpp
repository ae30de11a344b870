// The Volumetric light filter: the light of single pixels (ray length 0) for each channel, colour mode, intensity
// and blending mode against the light worked out by hand; shafts along a row as the mean of the pixels towards the
// light; the fall-off, the rays, the preview road, the fields at their own times, the handle and the resets.
#include "effects/filters/volumetric_light_filter.h"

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
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_channel.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/values/gradient.h"
#include "effects/values/image_channel.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFVolumetricLight;
using nFilterStack::cPathPoint2D;

// The tests below lean on this size: with 30 rows every odd row has an even row above it to repeat
// in preview, and light positions of 0.5 and 39.5 are the centres of columns 0 and 39.
constexpr int32_t kShaftWidth = 40;
constexpr int32_t kShaftHeight = 30;

void PaintShaftPicture(cRGBABlock& picture, bool opaque) {
    nEngineTest::FillRandom(picture, 17, opaque);
}

// Renders frame 0 from a copy of the picture, because Render takes a source it could change, and
// into a separate block, because the filter does not work in place.
std::unique_ptr<cRGBABlock> Shine(cFSFVolumetricLight& filter, const cRGBABlock& picture, int32_t fieldMode = 0,
                                  bool preview = false) {
    auto out = std::make_unique<cRGBABlock>(picture.Width(), picture.Height());
    cFilterRenderContext context(picture.Width(), picture.Height(), 25.0, 1.0, fieldMode, 0, 10, 0, 1.0, preview);
    cRGBABlock input = cRGBABlock::CopyConstruct(picture);
    filter.Render(&input, out.get(), context);
    return out;
}

// The light a pixel p gives itself (a shaft of one pixel), as the light layer's rules say.
cRGBAPixel OwnLight(cRGBAPixel p, int32_t channel, int32_t colourMode, double intensity, cRGBAPixel colour,
                    const uint32_t* table) {
    // Indexed by the channel number: inverse alpha, alpha, luminance, red, green, blue. The
    // luminance weights add up to 255, so white gives exactly 255 and the value stays within a
    // byte.
    const int32_t values[6] = {255 - p.a, p.a, (150 * p.g + 76 * p.r + 29 * p.b) / 255, p.r, p.g, p.b};
    // The light's alpha is truncated, not rounded, and it saturates: 33 at intensity 0.4 is 13.2
    // and becomes 13, while 200 at 2.5 is 500 and becomes 255.
    const int32_t n = std::clamp(int32_t(values[channel] * intensity), 0, 255);
    if (n == 0)
        return cRGBAPixel{};
    // Intensity counts twice, once in n and again here, so below 100 % the colours fade faster
    // than the alpha: 200 at 0.4 gives n = 80, but a colour scale of about 0.125 instead of 0.31.
    const double l = n * intensity * 0.00392156862745098; // the 1 / 255 of the rules
    auto channelOf = [&](uint8_t own, uint8_t col, int32_t shift) {
        double v = 0;
        if (colourMode == 0) {
            // Puts the chosen colour behind a premultiplied pixel, so even the mode with the
            // picture's colours depends on it where alpha is below 255. The 128 and the folded-in
            // q >> 8 divide by 255 with rounding: colour 200 behind alpha 55 is 40000 / 255, which
            // comes out as 157.
            const int32_t q = col * (255 - p.a) + 128;
            v = (own + ((q + (q >> 8)) >> 8)) * l;
        } else if (colourMode == 1) {
            v = col * l;
        } else {
            // The gradient is looked up by the light's alpha n, not by position; shifts of 0, 8
            // and 16 pick blue, green and red from the packed entry.
            v = ((table[n] >> shift) & 255) * l;
        }
        // Keeps each colour no larger than the alpha, as premultiplied pixels require. Above 100 %
        // the scale can pass 1: n = 255 at 2.5 turns a table byte of 200 into 500, which would
        // wrap to 244 in the cast instead of stopping at 255.
        return uint8_t(std::min(n, int32_t(v)));
    };
    return cRGBAPixel{channelOf(p.b, colour.b, 0), channelOf(p.g, colour.g, 8), channelOf(p.r, colour.r, 16),
                      uint8_t(n)};
}

TEST(VolumetricLightFilter, EachPixelWithoutAShaftLightsItselfByTheChannelAndTheColourMode) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFVolumetricLight::StaticClassAUID()), cWString(u"VolumetricLight"));
    cRGBABlock picture(kShaftWidth, kShaftHeight);
    PaintShaftPicture(picture, false);
    // Each of the six channels appears once and each colour mode twice, with intensities on both
    // sides of 100 % so that both fading and saturation are exercised.
    struct {
        const char* name;
        int32_t channel, colourMode;
        double intensity;
        int32_t blending;
    } cases[] = {
        {"alpha, the picture's colours, 100 %", 1, 0, 100, kBlendColor},
        {"inverse alpha, one colour, 60 %", 0, 1, 60, kBlendColor},
        {"luminance, a gradient, 250 %", 2, 2, 250, kBlendScreen},
        {"red, the picture's colours, added", 3, 0, 80, kBlendAdd},
        {"green, one colour, 100 %", 4, 1, 100, kBlendMultiply},
        {"blue, a gradient, 40 %", 5, 2, 40, kBlendColor},
    };
    // In the order blue, green, red, alpha; the three colours differ, so a swapped channel shows
    // up in the comparison.
    const cRGBAPixel colour{40, 200, 250, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFVolumetricLight filter(nullptr);
        // At length 0 the shaft ends where it starts, so the average is the pixel itself and
        // OwnLight can predict it from that pixel alone.
        filter.RayLength()->SetValue(0.0);
        filter.Channel()->SetValue(cImageChannel(c.channel));
        filter.ColourMode()->SetValue(c.colourMode);
        filter.Colour()->SetValue(colour);
        filter.Gradient()->SetValue(cGradient(5));
        filter.Intensity()->SetValue(c.intensity);
        filter.BlendingMode()->SetValue(static_cast<eBlendingModesRGBA>(c.blending));
        uint32_t table[256];
        cGradient gradient(5);
        gradient.EvaluateTable(table, nullptr, 256);
        cRGBABlock light(kShaftWidth, kShaftHeight);
        for (int32_t y = 0; y < kShaftHeight; ++y)
            for (int32_t x = 0; x < kShaftWidth; ++x)
                light.At(x, y) = OwnLight(picture.At(x, y), c.channel, c.colourMode, c.intensity * 0.01, colour, table);
        cRGBABlock expected = cRGBABlock::CopyConstruct(picture);
        // Blends the whole picture as one span, which relies on the rows lying one after another
        // in memory. The filter composes row by row and must reach the same bytes, hence the
        // tolerance of 0.
        ApplyBlendingModeSpan(light.Pixels(), expected.Pixels(), kShaftWidth * kShaftHeight, c.blending);
        EXPECT_TRUE(ImagesWithin(*Shine(filter, picture), expected, 0));
    }
}

TEST(VolumetricLightFilter, ShaftsAverageThePictureTowardsTheLight) {
    cRGBABlock picture(kShaftWidth, kShaftHeight);
    PaintShaftPicture(picture, true);
    // The light on row 12: that row's shafts run along it, each the rounded mean of the pixels from the pixel to the
    // point the ray length reaches, and an opaque mean replaces the pixel.
    const struct {
        double length, lightX;
    } shafts[] = {{50, 30.5}, {100, 0.5}, {25, 39.5}};
    for (const auto& s : shafts) {
        SCOPED_TRACE(s.length);
        cFSFVolumetricLight filter(nullptr);
        // A y of 12.5 is the centre of row 12, so the line from a pixel centre in that row to the
        // light stays in the row and the expected mean needs one dimension.
        filter.LightPosition()->SetValue(cPathPoint2D{s.lightX, 12.5, 0});
        filter.RayLength()->SetValue(s.length);
        const std::unique_ptr<cRGBABlock> out = Shine(filter, picture);
        for (int32_t i = 0; i < kShaftWidth; ++i) {
            // Works from pixel centres and truncates to the pixel holding the end point. With
            // length 50 and the light at 30.5, pixel 0 reaches 30 * 0.5 + 0.5 = 15.5, so its shaft
            // is pixels 0 to 15, a mean of 16 values.
            const int32_t end = int32_t((s.lightX - (i + 0.5)) * s.length / 100 + (i + 0.5));
            double sum[4] = {0, 0, 0, 0};
            // For pixels to the right of the light the end lies on the left, so the two are put in
            // order before summing.
            const int32_t from = std::min(i, end), to = std::max(i, end);
            for (int32_t x = from; x <= to; ++x) {
                const cRGBAPixel p = picture.At(x, 12);
                sum[0] += p.b, sum[1] += p.g, sum[2] += p.r, sum[3] += p.a;
            }
            // In the default rounding mode nearbyint takes exact halves to the even neighbour, 2.5
            // to 2 and 3.5 to 4; rounding halves up would miss some pixels by one.
            auto mean = [&](int32_t c) { return uint8_t(std::nearbyint(sum[c] / (to - from + 1))); };
            EXPECT_EQ(out->At(i, 12), (cRGBAPixel{mean(0), mean(1), mean(2), mean(3)})) << i;
        }
    }

    // Smooth sampling of a flat picture gives the flat colour; of a varied one another light than the walk's.
    cRGBABlock flat(kShaftWidth, kShaftHeight);
    const uint32_t grey = 0xFF607080u;
    flat.Fill(&grey);
    cFSFVolumetricLight smooth(nullptr), walked(nullptr);
    smooth.HighQuality()->SetValue(true);
    smooth.LightPosition()->SetValue(cPathPoint2D{20, 15, 0});
    walked.LightPosition()->SetValue(cPathPoint2D{20, 15, 0});
    EXPECT_TRUE(ImagesWithin(*Shine(smooth, flat), flat, 1));
    EXPECT_FALSE(ImagesWithin(*Shine(smooth, picture), *Shine(walked, picture), 0));
}

TEST(VolumetricLightFilter, FalloffRaysPreviewAndFields) {
    cRGBABlock picture(kShaftWidth, kShaftHeight);
    PaintShaftPicture(picture, true);
    // Fall-off: beyond twice the radius the picture stays; within it the light shows. A radius of 0 lights nothing.
    cFSFVolumetricLight falloff(nullptr);
    falloff.LightPosition()->SetValue(cPathPoint2D{5, 5, 0});
    falloff.BlendingMode()->SetValue(kBlendAdd);
    falloff.Falloff()->SetValue(true);
    falloff.FalloffRadius()->SetValue(6.0);
    std::unique_ptr<cRGBABlock> out = Shine(falloff, picture);
    int32_t lit = 0;
    for (int32_t y = 0; y < kShaftHeight; ++y)
        for (int32_t x = 0; x < kShaftWidth; ++x) {
            // Radius 6 puts the limit at 12 around the light. Of the picture, 266 pixels lie
            // within it and more than 100 must change; some may stay, as weak light truncates to
            // nothing and adding cannot brighten a full channel.
            if (std::hypot(x - 5, y - 5) > 12)
                ASSERT_EQ(out->At(x, y), picture.At(x, y)) << x << "," << y;
            else
                lit += !(out->At(x, y) == picture.At(x, y));
        }
    EXPECT_GT(lit, 100);
    falloff.FalloffRadius()->SetValue(0.0);
    EXPECT_TRUE(ImagesWithin(*Shine(falloff, picture), picture, 0));

    // Rays: strength 0 takes nothing away; the pattern is the seed's, whatever the filter; one ray is one value.
    cFSFVolumetricLight plain(nullptr), weak(nullptr), strong(nullptr), again(nullptr), single(nullptr);
    for (cFSFVolumetricLight* f : {&plain, &weak, &strong}) {
        f->BlendingMode()->SetValue(kBlendAdd);
        f->Intensity()->SetValue(60.0);
    }
    weak.Rays()->SetValue(true);
    weak.RayStrength()->SetValue(0.0);
    strong.Rays()->SetValue(true);
    strong.RayStrength()->SetValue(100.0);
    EXPECT_TRUE(ImagesWithin(*Shine(weak, picture), *Shine(plain, picture), 0));
    EXPECT_FALSE(ImagesWithin(*Shine(strong, picture), *Shine(plain, picture), 0));
    // This filter keeps its rays switched off and is not rendered, and RayTable merely reads an
    // array, so the pattern must already be in place without a render.
    again.RayStrength()->SetValue(100.0);
    for (int32_t k = 0; k <= 40; ++k) {
        EXPECT_EQ(again.RayTable(k), strong.RayTable(k)) << k;
        EXPECT_GE(strong.RayTable(k), 0.0);
        EXPECT_LT(strong.RayTable(k), 1.0);
    }
    EXPECT_EQ(strong.RayTable(40), strong.RayTable(0)) << "the pattern closes round the circle";
    again.RaySeed()->SetValue(7);
    EXPECT_NE(again.RayTable(3), strong.RayTable(3));
    // With one ray the pattern is entry 0 and its closing copy in entry 1.
    single.RayCount()->SetValue(1);
    EXPECT_EQ(single.RayTable(1), single.RayTable(0));

    // The preview road shades even rows and columns and repeats them.
    cFSFVolumetricLight preview(nullptr);
    preview.LightPosition()->SetValue(cPathPoint2D{20, 15, 0});
    out = Shine(preview, picture, 0, true);
    for (int32_t y = 1; y < kShaftHeight; y += 2)
        for (int32_t x = 0; x < kShaftWidth; ++x)
            ASSERT_EQ(out->At(x, y), out->At(x, y - 1)) << x << "," << y;
    // Row 4 is even, so it is shaded and not copied from above, which tests the repeated columns
    // apart from the repeated rows.
    for (int32_t x = 1; x < kShaftWidth; x += 2)
        ASSERT_EQ(out->At(x, 4), out->At(x - 1, 4)) << x;

    // Fields of a moving light: the odd rows at frame 4, the even ones at frame 4.5.
    cFilterStack stack(cWString(u"fields"));
    auto* keyed = new cFSFVolumetricLight(&stack);
    stack.AddFilter(keyed);
    // The time is set before the value because the key belongs to the current time. Keys of x = 0
    // at frame 0 and x = 20 at frame 10 move the light 2 pixels a frame: x = 8 at frame 4 and 9 at
    // frame 4.5.
    keyed->KeyList()->SetTime(0, false);
    keyed->LightPosition()->SetValue(cPathPoint2D{0, 10, 0});
    keyed->LightPosition()->ToggleKey();
    keyed->KeyList()->SetTime(10, false);
    keyed->LightPosition()->SetValue(cPathPoint2D{20, 10, 0});
    // The still pictures use field mode 1 too, so they take the same path through the fields and
    // differ from the moving render by the light position alone.
    auto still = [&](double x) {
        cFSFVolumetricLight f(nullptr);
        f.LightPosition()->SetValue(cPathPoint2D{x, 10, 0});
        return Shine(f, picture, 1);
    };
    const std::unique_ptr<cRGBABlock> four = still(8.0), later = still(9.0);
    cRGBABlock fields(kShaftWidth, kShaftHeight);
    cFilterRenderContext context(kShaftWidth, kShaftHeight, 25.0, 1.0, 1, 0, 10, 4, 1.0, false);
    cRGBABlock input = cRGBABlock::CopyConstruct(picture);
    ASSERT_EQ(stack.RenderImage(&input, &fields, context), 0);
    for (int32_t y = 0; y < kShaftHeight; ++y)
        for (int32_t x = 0; x < kShaftWidth; ++x)
            ASSERT_EQ(fields.At(x, y), (y % 2 == 1 ? *four : *later).At(x, y)) << x << "," << y;
}

TEST(VolumetricLightFilter, TheFalloffHandleFollowsTheGroupAndResetsRestoreTheDefaults) {
    cFSFVolumetricLight filter(nullptr);
    nFilterStack::cMetaHudContext* hud = filter.CreateHudContext();
    EXPECT_EQ(hud->ObjectCount(), 0);
    // The circle is added to and removed from the attached context, so attaching has to come
    // before the fall-off is switched.
    filter.AttachHud(hud);
    filter.Falloff()->SetValueNoKey(true);
    EXPECT_EQ(hud->ObjectCount(), 1);
    EXPECT_TRUE(filter.FalloffHandleWanted());
    filter.Falloff()->SetValueNoKey(false);
    EXPECT_EQ(hud->ObjectCount(), 0);
    filter.Falloff()->SetValueNoKey(true);
    // Detaching comes before the delete, since Reset below switches the fall-off off and must not
    // reach a context that is gone.
    filter.DetachHud();
    delete hud;
    nFilterStack::cMetaHudContext* second = filter.CreateHudContext();
    EXPECT_EQ(second->ObjectCount(), 1) << "a new context shows the circle while the fall-off is on";
    delete second;

    // Taken before any change to the seed or count. Entry 5 lies past the closing entry of the
    // three-ray pattern set next, so Reset has to restore both settings and fill the table again.
    const double first = filter.RayTable(5);
    filter.RaySeed()->SetValue(99);
    filter.RayCount()->SetValue(3);
    filter.Intensity()->SetValue(5.0);
    filter.Channel()->SetValue(cImageChannel(cImageChannel::kRed));
    filter.Reset();
    EXPECT_EQ(filter.RayTable(5), first) << "the default pattern comes back";
    EXPECT_EQ(filter.Intensity()->Value(), 100.0);
    EXPECT_EQ(filter.Channel()->Value().Kind(), cImageChannel::kAlpha);
    EXPECT_FALSE(filter.FalloffHandleWanted());
}

} // namespace
