// AddBorder, Clone and Bevel: their identities and parameters, renders against the engines run by hand and against
// what the mirror must show, field renders, and resets that differ from a new filter.
#include "effects/filters/shape_filters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/engines/add_border.h"
#include "effects/engines/bevel.h"
#include "effects/engines/clone.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFAddBorder;
using nFilterStack::cFSFBevel;
using nFilterStack::cFSFClone;

// An opaque disc of colour on a transparent ground, with a half-transparent ring around it.
void PaintDisc(cRGBABlock& image) {
    // With 48 x 40 the centre is (24, 20), the radius 13.33 and the ring ends at 15.33, so the
    // disc leaves empty ground on every side for a border or an outer bevel to grow into.
    const double cx = image.Width() / 2.0, cy = image.Height() / 2.0;
    const double radius = std::min(image.Width(), image.Height()) / 3.0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // Distances run from pixel centres, hence the 0.5, so on an even-sized image the disc
            // lies symmetrically about the middle.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The inside colour changes from pixel to pixel, so a shifted or swapped read shows up
            // in an exact comparison. At 48 x 40 the ramps end at 40 + 47 * 3 = 181 and 39 * 4 =
            // 156, so neither wraps.
            image.At(x, y) = d < radius       ? nEngineTest::Premultiply(uint8_t(40 + x * 3), 180, uint8_t(y * 4), 255)
                             : d < radius + 2 ? nEngineTest::Premultiply(200, 100, 50, 128)
                                              : cRGBAPixel{0, 0, 0, 0};
        }
}

TEST(ShapeFilters, AreRegisteredUnderTheirNamesWithTheirParameters) {
    // The lookups by class id and by bin id below need the filters to be registered first.
    RegisterBuiltinFilters();
    struct {
        const cGUID& classId;
        const cGUID& binId;
        const char16_t* name;
        const char16_t* classText;
        const char16_t* binText;
        int32_t parameters;
    } cases[] = {
        {cFSFAddBorder::StaticClassAUID(), cFSFAddBorder::StaticBinAUID(), u"AddBorder",
         u"336406c8-bc40-11d7-8099-00105aafaaab", u"3364e444-bc40-11d7-9947-00105aafaaab", 3},
        {cFSFClone::StaticClassAUID(), cFSFClone::StaticBinAUID(), u"Clone", u"671fb94a-c806-11d7-864d-00105aafaaab",
         u"67209018-c806-11d7-881b-00105aafaaab", 4},
        {cFSFBevel::StaticClassAUID(), cFSFBevel::StaticBinAUID(), u"Bevel", u"67065108-c806-11d7-941d-00105aafaaab",
         u"670735aa-c806-11d7-9c8b-00105aafaaab", 10},
    };
    // Declared outside the loop so that it outlives each filter created with it.
    cFilterStack stack(cWString(u"stack"));
    for (const auto& c : cases) {
        // The trace wants a narrow string, so each UTF-16 unit of the name is cut to a char. That
        // loses nothing, as the names are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // The identifiers are compared as written-out text, so a changed constant in the filter
        // fails here instead of being compared with itself.
        EXPECT_EQ(c.classId.ToString(), cWString(c.classText));
        EXPECT_EQ(c.binId.ToString(), cWString(c.binText));
        EXPECT_EQ(RegisteredFilterName(c.classId), cWString(c.name));
        EXPECT_NE(FindBin(c.binId), nullptr);
        // CreateFilter hands back a raw pointer that the test owns. The filter is never added to
        // the stack, so the unique_ptr is what deletes it.
        std::unique_ptr<nFilterStack::cFilter> made(CreateFilter(c.classId, cGUID(), &stack, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(*made->Name(), cWString(c.name));
        EXPECT_FALSE(made->IsInPlace());
        EXPECT_EQ(made->ParameterCount(), c.parameters);
    }
}

TEST(ShapeFilters, AddBorderRendersTheBorderEngine) {
    struct {
        const char* name;
        uint32_t colour;
        double size;
        bool borderOnly;
        double aspect;
    } cases[] = {
        {"default black border behind", 0xFF000000u, 2.0, false, 1.0},
        {"wide green border alone", 0xFF00FF00u, 6.5, true, 1.0},
        {"wide pixels", 0xFF0000FFu, 4.0, false, 2.0},
    };
    cRGBABlock source(48, 40);
    PaintDisc(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFAddBorder filter(nullptr);
        filter.Colour()->SetValue(ArgbPixel(c.colour));
        filter.Size()->SetValue(c.size);
        filter.BorderOnly()->SetValue(c.borderOnly);
        cRGBABlock destination(48, 40);
        // The fourth argument is the pixel aspect. The fifth is the field mode: 0 renders the
        // whole frame, 1 and 2 render field by field starting with that field.
        cFilterRenderContext context(48, 40, 25.0, c.aspect, 0, 0, 10, 0, 1.0, false);
        filter.SetTime(0);
        filter.Render(&source, &destination, context);
        cRGBABlock expected(48, 40);
        cMask16Block coverage(48, 40, 1);
        const cRGBAPixel colour = ArgbPixel(c.colour);
        // The engine gets the same values as the filter, with field 0 for the whole frame. The
        // tolerance of 0 below means the filter may add no rounding of its own.
        nRender8::RenderAddBorder(&source, &expected, &coverage, c.borderOnly, c.size, &colour, 0, c.aspect);
        EXPECT_TRUE(ImagesWithin(destination, expected, 0));
        // A pixel just outside the disc's ring carries the border colour (at the border's edge coverage); one
        // far outside stays empty.
        const cRGBAPixel outside = destination.At(7, 20);
        // The centre of pixel (7, 20) is hypot(16.5, 0.5), about 16.5, from the middle, and the
        // ring ends at 15.33. The gap of about 1.2 is within the smallest border of 2.
        EXPECT_GT(outside.a, 0);
        // Pixels are premultiplied, so a channel is the border colour scaled by the alpha; 1 level
        // is left for rounding.
        EXPECT_NEAR(outside.r, colour.r * outside.a / 255.0, 1.0);
        EXPECT_NEAR(outside.g, colour.g * outside.a / 255.0, 1.0);
        EXPECT_NEAR(outside.b, colour.b * outside.a / 255.0, 1.0);
        // The corner is about 30.5 from the middle, some 15 beyond the ring, out of reach of the
        // widest border of 6.5.
        EXPECT_EQ(destination.At(0, 0).a, 0);
    }
}

TEST(ShapeFilters, AddBorderEdgeCases) {
    cRGBABlock source(30, 30);
    PaintDisc(source);
    cFilterRenderContext context(30, 30, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    cFSFAddBorder filter(nullptr);
    filter.Size()->SetValue(0.0);
    cRGBABlock destination(30, 30);
    filter.Render(&source, &destination, context);
    EXPECT_TRUE(ImagesWithin(destination, source, 0)) << "size 0 passes the source";
    filter.BorderOnly()->SetValue(true);
    // The destination still holds the source from the render before, so an empty result also shows
    // that the filter wipes what was there.
    filter.Render(&source, &destination, context);
    cRGBABlock empty(30, 30);
    EXPECT_TRUE(ImagesWithin(destination, empty, 0)) << "size 0, border only: nothing";

    // A new filter draws black; after Reset red.
    EXPECT_EQ(filter.Colour()->Value(), ArgbPixel(0xFF000000u));
    // Reset also takes back the size 0 and the border only flag set above. The interlaced renders
    // below therefore draw a red border of 2 pixels.
    filter.Reset();
    EXPECT_EQ(filter.Colour()->Value(), ArgbPixel(0xFFFF0000u));
    EXPECT_EQ(filter.Size()->Value(), 2.0);
    EXPECT_FALSE(filter.BorderOnly()->Value());

    // Interlaced output does not depend on the field order.
    cRGBABlock odd(30, 30), even(30, 30);
    cFilterRenderContext oddFirst(30, 30, 25.0, 1.0, 1, 0, 10, 0, 1.0, false);
    cFilterRenderContext evenFirst(30, 30, 25.0, 1.0, 2, 0, 10, 0, 1.0, false);
    filter.Render(&source, &odd, oddFirst);
    filter.Render(&source, &even, evenFirst);
    // Each field is bordered from its own rows and both use the values of the same frame, so
    // swapping the order changes no pixel. The bevel differs here: its second field reads its
    // values half a frame later.
    EXPECT_TRUE(ImagesWithin(odd, even, 0));
    // Rules out that the two renders agree merely because both passed the source through.
    EXPECT_FALSE(ImagesWithin(odd, source, 0));
}

TEST(ShapeFilters, CloneMirrorsAcrossTheLine) {
    cRGBABlock source(20, 12);
    nEngineTest::FillRandom(source, 11, true);
    struct {
        const char* name;
        double opacity;
        bool mirrorOnly;
    } cases[] = {{"full reflection", 100, false}, {"mirror only", 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFClone filter(nullptr);
        // At angle 0 the line stands upright through x = 10, the middle of the 20 columns. Columns
        // x and 19 - x have their centres at x + 0.5 and 19.5 - x, which add up to 2 * 10, so they
        // are each other's mirror image.
        filter.Point()->SetValue(nFilterStack::cPathPoint2D{10.0, 6.0, 0});
        filter.Opacity()->SetValue(c.opacity);
        filter.MirrorOnly()->SetValue(c.mirrorOnly);
        cRGBABlock destination(20, 12);
        // Noise in the destination shows that Render clears it first; with mirror only, the left
        // half would otherwise keep it.
        nEngineTest::FillRandom(destination, 99);
        cFilterRenderContext context(20, 12, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        filter.SetTime(0);
        filter.Render(&source, &destination, context);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                // Left half: the source or nothing; right half: the reflection of the left.
                EXPECT_EQ(destination.At(x, y), (c.mirrorOnly ? cRGBAPixel{0, 0, 0, 0} : source.At(x, y)));
                // Column 10 lies on the line itself, where rounding decides the side.
                if (x < 9) {
                    EXPECT_EQ(destination.At(19 - x, y), source.At(x, y)) << x << "," << y;
                }
            }
    }
}

TEST(ShapeFilters, CloneAngleAndFieldsFollowTheEngine) {
    cRGBABlock source(26, 18);
    nEngineTest::FillRandom(source, 5);
    cFSFClone filter(nullptr);
    // A point off the centre and a slanted line, so that mixed-up axes or a wrong turn of the
    // angle cannot cancel out.
    filter.Point()->SetValue(nFilterStack::cPathPoint2D{9.5, 7.0, 0});
    filter.Angle()->SetValue(30.0);
    filter.Opacity()->SetValue(80.0);
    cRGBABlock destination(26, 18);
    cFilterRenderContext context(26, 18, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.SetTime(0);
    filter.Render(&source, &destination, context);
    cRGBABlock expected(26, 18);
    const double point[2] = {9.5, 7.0};
    // The filter's units become the engine's: opacity 80 percent is 0.8, and angle 30 is passed as
    // 30 + 90 = 120 degrees.
    nRender8::RenderClone(&expected, &source, point, 0.8, 120.0, false, 0);
    EXPECT_TRUE(ImagesWithin(destination, expected, 0));

    // Fields: each from its deinterlaced copy, straight into its rows.
    cFilterRenderContext fields(26, 18, 25.0, 1.0, 2, 0, 10, 0, 1.0, false);
    filter.Render(&source, &destination, fields);
    cRGBABlock work(26, 18);
    // It still holds the whole-frame result, and each engine call below fills the rows of one
    // field only.
    expected.Clear();
    // Mode 2 starts with field 2. Given a field number, the engine writes just that field's rows,
    // so the two calls together make up the frame.
    for (int32_t field : {2, 1}) {
        source.DeinterlaceTo(field, &work, 0);
        nRender8::RenderClone(&expected, &work, point, 0.8, 120.0, false, field);
    }
    EXPECT_TRUE(ImagesWithin(destination, expected, 0));

    // ResetParameter touches only the point.
    filter.ResetParameter(filter.Opacity(), 0, 0);
    EXPECT_EQ(filter.Opacity()->Value(), 80.0);
    filter.ResetParameter(filter.Point(), 0, 0);
    // The centre depends on the clip, and this filter has no stack to take one from, so the test
    // asks only that the point has moved.
    EXPECT_NE(filter.Point()->Value().x, 9.5);
}

TEST(ShapeFilters, BevelRendersTheBevelEngine) {
    struct {
        const char* name;
        int32_t mode;
        double width;
        int32_t smooth;
        double azimuth, elevation, profile, intensity1, intensity2;
        // The engine takes the mode as two flags: mode 0 sets inner, mode 1 outer and mode 2 both.
        bool inner, outer;
    } cases[] = {
        {"defaults", 0, 5, 2, 45, 0, 0, 100, 100, true, false},
        {"outer, steep light", 1, 4, 0, 120, 30, 50, 150, 60, false, true},
        {"both sides, rounded", 2, 7, 3, 300, 10, 180, 80, 200, true, true},
    };
    cRGBABlock source(40, 36);
    PaintDisc(source);
    // The two light colours a new filter starts with. The test never sets them on the filter, so
    // the engine has to be given them.
    const cRGBAPixel white = ArgbPixel(0xFFFFFFFFu), black = ArgbPixel(0xFF000000u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFBevel filter(nullptr);
        filter.Mode()->SetValue(c.mode);
        filter.Width()->SetValue(c.width);
        filter.Smoothing()->SetValue(c.smooth);
        filter.Azimuth()->SetValue(c.azimuth);
        filter.Elevation()->SetValue(c.elevation);
        filter.Profile()->SetValue(c.profile);
        filter.Intensity1()->SetValue(c.intensity1);
        filter.Intensity2()->SetValue(c.intensity2);
        cRGBABlock destination(40, 36);
        cFilterRenderContext context(40, 36, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        filter.SetTime(0);
        filter.Render(&source, &destination, context);
        cRGBABlock expected(40, 36);
        constexpr double kRad = M_PI / 180.0;
        // The constructor does the whole render. Angles go in as radians and percentages as
        // fractions, so an intensity of 150 becomes 1.5 and a profile of 180 becomes 1.8.
        nRender8::cBevel engine(&expected, &source, c.azimuth * kRad, c.elevation * kRad, c.width, c.smooth,
                                c.intensity1 * 0.01, c.intensity2 * 0.01, c.profile * 0.01, &white, &black, 1.0,
                                c.inner, c.outer);
        EXPECT_TRUE(ImagesWithin(destination, expected, 0));
        EXPECT_FALSE(ImagesWithin(destination, source, 0));
        if (c.mode == 1) { // an outer bevel leaves the opaque inside alone
            EXPECT_EQ(destination.At(20, 18), source.At(20, 18));
        }
    }

    // Fields: each rebuilt from its own rows and shaded on its own, the second with the width half a frame later.
    {
        cFSFBevel filter(nullptr);
        // Values are keyed at the key list's current time, so the time is set before each value.
        // ToggleKey makes the first key; after that SetValue at time 10 adds the second.
        filter.KeyList()->SetTime(0, false);
        filter.Width()->SetValue(2.0);
        filter.Width()->ToggleKey();
        filter.KeyList()->SetTime(10, false);
        filter.Width()->SetValue(12.0);
        const double first = filter.Width()->ValueAt(4), second = filter.Width()->ValueAt(4.5);
        // With equal widths the comparison could not tell whether the second field reads its value
        // at 4.5 or at 4.
        ASSERT_NE(first, second);
        for (int32_t fieldMode : {1, 2}) {
            SCOPED_TRACE(fieldMode);
            cRGBABlock destination(40, 36);
            cFilterRenderContext context(40, 36, 25.0, 1.0, fieldMode, 0, 10, 4, 1.0, false);
            filter.SetTime(4);
            filter.Render(&source, &destination, context);
            cRGBABlock expected(40, 36), work(40, 36), shaded(40, 36);
            // 3 - fieldMode is the other field: mode 1 gives 1 then 2, mode 2 gives 2 then 1. The
            // width at frame 4 goes with whichever field comes first.
            const int32_t fields[2] = {fieldMode, 3 - fieldMode};
            const double widths[2] = {first, second};
            for (int32_t i = 0; i < 2; ++i) {
                source.DeinterlaceTo(fields[i], &work, 0);
                // Apart from the width these are a new filter's values: light from 45 degrees,
                // elevation 0, smoothing 2, both intensities 100 percent, profile 0, inner side
                // only.
                nRender8::cBevel engine(&shaded, &work, 45 * M_PI / 180.0, 0.0, widths[i], 2, 1.0, 1.0, 0.0, &white,
                                        &black, 1.0, true, false);
                // Field 1 owns the odd rows and field 2 the even ones. Only those rows are taken
                // from the shaded picture, which covers the full frame.
                for (int32_t y = fields[i] == 1 ? 1 : 0; y < 36; y += 2)
                    for (int32_t x = 0; x < 40; ++x)
                        expected.At(x, y) = shaded.At(x, y);
            }
            EXPECT_TRUE(ImagesWithin(destination, expected, 0));
        }
    }

    // A new filter lights from 45 degrees, a reset one from 0.
    cFSFBevel filter(nullptr);
    EXPECT_EQ(filter.Azimuth()->Value(), 45.0);
    filter.Reset();
    EXPECT_EQ(filter.Azimuth()->Value(), 0.0);
    EXPECT_EQ(filter.Width()->Value(), 5.0);
}

} // namespace
