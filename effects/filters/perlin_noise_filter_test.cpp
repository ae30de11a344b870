// The Perlin noise generator: each colouring mode with its settings against the noise engine run with the settings
// written out by hand, the preview's doubled columns, an unknown mode, the fields of a keyed depth at their own times,
// and the resets.
#include "effects/filters/perlin_noise_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/perlin_noise.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFPerlinNoise;
using nFilterStack::cPathPoint3D;
using tPerlinSettings = nRender8::cPerlinNoise::cSettings;

// The tests write the size 40 x 30 out again for their own images and loops, so a change here must
// be made there too.
std::unique_ptr<cRGBABlock> PerlinPicture() {
    auto picture = std::make_unique<cRGBABlock>(40, 30);
    nEngineTest::FillRandom(*picture, 5, true);
    return picture;
}

// Gives the engine the same starting point as the filter, whose Render copies the source into the
// destination before drawing.
std::unique_ptr<cRGBABlock> CopyOfPicture(const cRGBABlock& picture) {
    auto copy = std::make_unique<cRGBABlock>(picture.Width(), picture.Height());
    picture.CopyRectTo(0, 0, copy.get(), 0, 0, picture.Width(), picture.Height());
    return copy;
}

// Renders through the filter alone, without a stack. The output starts as a new image, so the
// picture seen in it must have come from the filter's own copy step. Render takes a non-const
// source, hence the copy of the input.
std::unique_ptr<cRGBABlock> RenderPerlin(cFSFPerlinNoise& filter, const cRGBABlock& picture, int32_t fieldMode = 0,
                                         bool preview = false) {
    auto out = std::make_unique<cRGBABlock>(picture.Width(), picture.Height());
    cFilterRenderContext context(picture.Width(), picture.Height(), 25.0, 1.0, fieldMode, 0, 10, 0, 1.0, preview);
    cRGBABlock input = cRGBABlock::CopyConstruct(picture);
    filter.Render(&input, out.get(), context);
    return out;
}

// The reference road: the same copy, work image and engine call as in the filter's Render, but
// with settings that never passed through its parameters. Field 0 draws the whole frame at once.
std::unique_ptr<cRGBABlock> RenderEngine(const tPerlinSettings& settings, const cRGBABlock& picture, bool preview) {
    auto out = CopyOfPicture(picture);
    cRGBABlock work(picture.Width(), picture.Height());
    nRender8::RenderPerlinNoise(out.get(), &picture, &work, &settings, preview, 0);
    return out;
}

TEST(PerlinNoiseFilter, EachModeDrawsTheNoiseTheEngineDraws) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFPerlinNoise::StaticClassAUID()), cWString(u"PerlinNoise"));
    const std::unique_ptr<cRGBABlock> picture = PerlinPicture();
    // Each case states one change twice: set makes it on the filter's parameters, expect writes it
    // into the engine's settings. What expect leaves out stays at the settings' own defaults, so
    // the first case also compares those with the filter's: extents of 1.0, 2 octaves and seed
    // 123456.
    struct {
        const char* name;
        std::function<void(cFSFPerlinNoise&)> set;
        std::function<void(tPerlinSettings&)> expect;
        bool preview;
    } cases[] = {
        {"defaults: red noise, Color mode, alpha follows, inverted", [](cFSFPerlinNoise&) {},
         [](tPerlinSettings& s) {
             s.colour = cRGBAPixel{0, 0, 255, 255};
             s.alpha = 1;
             s.invert = 1;
         },
         false},
        {"colour mode with its own colour, Multiply, no alpha, not inverted, finer window",
         [](cFSFPerlinNoise& f) {
             // Every value here differs from the filter's default, so a parameter that
             // FillSettings dropped or mixed up would change the picture. The two extents differ
             // from each other, as do the three offsets, to reveal swapped axes.
             f.Colour()->SetValue(cRGBAPixel{200, 40, 10, 255});
             f.BlendingMode(0)->SetValue(kBlendMultiply);
             f.AlphaFollows(0)->SetValue(false);
             f.Invert(0)->SetValue(false);
             f.ExtentX()->SetValue(3.0);
             f.ExtentY()->SetValue(2.0);
             f.Offset()->SetValue(cPathPoint3D{0.5, 0.25, 0.75, 0});
             f.Octaves()->SetValue(4);
             f.Seed()->SetValue(99);
         },
         [](tPerlinSettings& s) {
             s.colour = cRGBAPixel{200, 40, 10, 255};
             s.paintMode = kBlendMultiply;
             s.scaleX = 3.0;
             s.scaleY = 2.0;
             s.offsetX = 0.5;
             s.offsetY = 0.25;
             s.offsetZ = 0.75;
             s.octaves = 4;
             s.seed = 99;
         },
         false},
        {"gradient mode: the gradient's colours, alpha follows",
         [](cFSFPerlinNoise& f) {
             // The blending mode, alpha and invert now come from index 1 of the arrays, the
             // gradient group's own parameters, which are still at their defaults.
             f.Mode()->SetValue(cFSFPerlinNoise::kModeGradient);
             cGradient gradient(4);
             f.Gradient()->SetValue(gradient);
         },
         [](tPerlinSettings& s) {
             s.mode = 1;
             s.gradient = cGradient(4);
             s.alpha = 1;
             s.invert = 1;
         },
         false},
        {"no colour, not inverted: the picture faded by the noise",
         [](cFSFPerlinNoise& f) {
             // The invert switch of mode 2 is its own parameter, so it is turned off through
             // Invert(2); the switches of the other groups stay on and must have no effect.
             f.Mode()->SetValue(cFSFPerlinNoise::kModeNone);
             f.Invert(2)->SetValue(false);
             f.Octaves()->SetValue(1);
         },
         [](tPerlinSettings& s) {
             s.mode = 2;
             s.octaves = 1;
         },
         false},
        {"the preview road", [](cFSFPerlinNoise&) {},
         [](tPerlinSettings& s) {
             s.colour = cRGBAPixel{0, 0, 255, 255};
             s.alpha = 1;
             s.invert = 1;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFPerlinNoise filter(nullptr);
        c.set(filter);
        tPerlinSettings expected;
        // Both switches start at 0, so a case names them only when it expects them on.
        expected.alpha = 0;
        expected.invert = 0;
        c.expect(expected);
        const std::unique_ptr<cRGBABlock> out = RenderPerlin(filter, *picture, 0, c.preview);
        // A tolerance of 0 asks for identical pixels. The second check makes sure that noise was
        // drawn at all, since two untouched copies would match as well.
        EXPECT_TRUE(ImagesWithin(*out, *RenderEngine(expected, *picture, c.preview), 0));
        EXPECT_FALSE(ImagesWithin(*out, *picture, 0));
        if (!c.preview)
            continue;
        // On a picture of one colour any difference between columns comes from the noise; the
        // random picture would hide the doubling.
        cRGBABlock flat(40, 30);
        const uint32_t grey = 0xFF5A5A5Au;
        flat.Fill(&grey);
        const std::unique_ptr<cRGBABlock> noise = RenderPerlin(filter, flat, 0, true);
        // Compares the pairs 0 and 1, 2 and 3, up to 38 and 39, along a single row.
        for (int32_t x = 0; x + 1 < noise->Width(); x += 2)
            EXPECT_EQ(noise->At(x + 1, 7), noise->At(x, 7)) << "the preview doubles the columns";
    }

    // Mode 2 without invert: transparent where the noise is lowest, the picture where it is highest.
    cFSFPerlinNoise faded(nullptr);
    faded.Mode()->SetValue(cFSFPerlinNoise::kModeNone);
    faded.Invert(2)->SetValue(false);
    const std::unique_ptr<cRGBABlock> out = RenderPerlin(faded, *picture);
    int32_t cleared = 0, kept = 0;
    for (int32_t y = 0; y < out->Height(); ++y)
        for (int32_t x = 0; x < out->Width(); ++x) {
            // A cleared pixel must be exactly zero in all four channels, while a kept one may be
            // off by one level in each.
            cleared += out->At(x, y) == cRGBAPixel{0, 0, 0, 0};
            const cRGBAPixel o = out->At(x, y), p = picture->At(x, y);
            kept += std::abs(o.r - p.r) <= 1 && std::abs(o.g - p.g) <= 1 && std::abs(o.b - p.b) <= 1 &&
                    std::abs(o.a - p.a) <= 1;
        }
    // One pixel of each kind is enough, as the lowest and the highest noise may each fall on a
    // single pixel.
    EXPECT_GE(cleared, 1);
    EXPECT_GE(kept, 1);

    cFSFPerlinNoise seeded(nullptr), other(nullptr);
    other.Seed()->SetValue(654321);
    // The same filter object renders twice, so this also shows that one render leaves nothing
    // behind that changes the next.
    EXPECT_TRUE(ImagesWithin(*RenderPerlin(seeded, *picture), *RenderPerlin(seeded, *picture), 0)) << "repeatable";
    EXPECT_FALSE(ImagesWithin(*RenderPerlin(seeded, *picture), *RenderPerlin(other, *picture), 0));

    cFSFPerlinNoise unknown(nullptr);
    // The first value past kModeNone: FillSettings refuses it and Render's plain copy is the
    // result.
    unknown.Mode()->SetValue(3);
    EXPECT_TRUE(ImagesWithin(*RenderPerlin(unknown, *picture), *picture, 0)) << "an unknown mode keeps the picture";
}

TEST(PerlinNoiseFilter, EachFieldShowsTheNoiseAtItsOwnTimeAndTheResetsRestoreTheDefaults) {
    const std::unique_ptr<cRGBABlock> picture = PerlinPicture();
    // The offset has to change over time here, so the filter sits in a stack and its key list sets
    // the time at which values are written.
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFPerlinNoise(&stack);
    stack.AddFilter(filter);
    // The time is set before each value, because the value is written at the current time.
    // ToggleKey makes the offset keyed at frame 0, and the value set at frame 10 becomes the
    // second key, so z rises by 0.2 a frame.
    filter->KeyList()->SetTime(0, false);
    filter->Offset()->SetValue(cPathPoint3D{0, 0, 0, 0});
    filter->Offset()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Offset()->SetValue(cPathPoint3D{0, 0, 2.0, 0});
    auto at = [&](double z) {
        cFSFPerlinNoise still(nullptr);
        still.Offset()->SetValue(cPathPoint3D{0, 0, z, 0});
        return RenderPerlin(still, *picture);
    };
    // Frame 4 has z = 2.0 * 4 / 10 = 0.8, and the second field, at 4.5, has 0.9. These two are
    // whole-frame renders, used only for the last comparison.
    const std::unique_ptr<cRGBABlock> four = at(0.8), later = at(0.9);
    cRGBABlock out(40, 30);
    // Field mode 1 at frame 4: the odd rows are drawn first, at 4, and the even rows at 4.5.
    cFilterRenderContext context(40, 30, 25.0, 1.0, 1, 0, 10, 4, 1.0, false);
    cRGBABlock input = cRGBABlock::CopyConstruct(*picture);
    ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
    // Each field is normalised over its own rows, so a row shows its time's noise only up to that normalisation:
    // the odd rows match the odd rows of a field render at frame 4, the even ones those at frame 4.5.
    auto fieldAt = [&](double z, int32_t mode) {
        // A filter without keys supplies the settings for a fixed z, and the engine is then called
        // directly to draw just one field: 1 for the odd rows, 2 for the even ones.
        cFSFPerlinNoise still(nullptr);
        still.Offset()->SetValue(cPathPoint3D{0, 0, z, 0});
        tPerlinSettings s;
        EXPECT_TRUE(still.FillSettings(s));
        auto image = CopyOfPicture(*picture);
        cRGBABlock work(40, 30);
        nRender8::RenderPerlinNoise(image.get(), picture.get(), &work, &s, false, mode);
        return image;
    };
    const std::unique_ptr<cRGBABlock> odd = fieldAt(0.8, 1), even = fieldAt(0.9, 2);
    // Row 0 is even and so comes from the later field.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(out.At(x, y), (y % 2 == 1 ? *odd : *even).At(x, y)) << x << "," << y;
    // Shows that a step of 0.1 in z changes the noise; if it did not, the row comparison could not
    // tell the two times apart.
    EXPECT_FALSE(ImagesWithin(*four, *later, 0));

    cFSFPerlinNoise reset(nullptr);
    // The seed is moved off its default as well, to show that ResetParameter touches only the
    // parameter it was given.
    reset.Offset()->SetValue(cPathPoint3D{3, 4, 5, 0});
    reset.Seed()->SetValue(1);
    reset.ResetParameter(reset.Offset(), 0, 0);
    EXPECT_EQ(reset.Offset()->Value(), (cPathPoint3D{}));
    EXPECT_EQ(reset.Seed()->Value(), 1) << "resetting the offset leaves the rest";
    // The seed is still 1 from the step above, so the full reset has four changed settings to
    // restore.
    reset.Mode()->SetValue(2);
    reset.Invert(2)->SetValue(false);
    reset.Octaves()->SetValue(9);
    reset.Reset();
    EXPECT_EQ(reset.Seed()->Value(), 123456);
    EXPECT_EQ(reset.Octaves()->Value(), 2);
    EXPECT_EQ(reset.Mode()->Value(), 0);
    // This switch belongs to mode 2 while the reset mode is 0, so Reset must reach the groups that
    // are not chosen too.
    EXPECT_TRUE(reset.Invert(2)->Value());
}

} // namespace
