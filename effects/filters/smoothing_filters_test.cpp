// The Anti Aliasing and Cubic Blur filters: names and identifiers, parameters and their defaults, renders against
// the engines and against a box mean worked out apart, field renders, an animated setting between keys, and a stack
// that stores each filter and renders the same after reading it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "effects/bins/bin.h"
#include "effects/engines/anti_aliasing.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/anti_aliasing_filter.h"
#include "effects/filters/cubic_blur_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace nFilterStack;

using tSmoothingImage = std::unique_ptr<cRGBABlock>;

// Renders one frame the way a caller would: a private copy of the source, a destination full of
// old pixels, the filter's time set, then Render. The caller gets the result and owns it.
tSmoothingImage SmoothingRender(cFilter& filter, const cRGBABlock& source, int32_t fieldMode = 0, double frame = 0.0) {
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    auto destination = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    // Any pixel the filter fails to write keeps this pattern and breaks the exact comparisons,
    // whereas a cleared destination could hide it.
    const uint32_t marker = 0x12345678u;
    destination->Fill(&marker);
    // The context takes a whole frame number, so a fraction would be cut off. The tests pass whole
    // frames only; the half frame of a second field is added by the filter itself.
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, fieldMode, 0, 10, int32_t(frame), 1.0,
                                 false);
    // Animated parameters are read at the filter's own time, so it must be set before Render and
    // agree with the frame in the context.
    filter.SetTime(frame);
    filter.Render(&input, destination.get(), context);
    EXPECT_TRUE(nEngineTest::ImagesWithin(input, source, 0)) << "the source is left alone";
    return destination;
}

// A line drawing: strokes of opaque black over transparency, with a grey stroke over white on the right.
tSmoothingImage SmoothingDrawing(int32_t width, int32_t height) {
    auto holder = std::make_unique<cRGBABlock>(width, height);
    cRGBABlock& image = *holder;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Two strokes with different staircases. The first falls 2 rows every 3 columns and
            // covers x = 1 to 3 in row 0; the second rises 1 row every 5 columns and covers x = 37
            // to 43 in row 10. So there are both steep and long flat steps to smooth.
            const bool stroke = std::abs(2 * x - 3 * y - 4) < 3 || std::abs(x + 5 * y - 90) < 4;
            // At width 61 the white part starts at x = 41.
            const bool right = x > width * 2 / 3;
            image.At(x, y) = stroke  ? cRGBAPixel{90, 90, 90, 255}
                             : right ? cRGBAPixel{255, 255, 255, 255}
                                     : cRGBAPixel{0, 0, 0, 0};
            // Grey is kept for strokes over white; over transparency the stroke turns black. The
            // drawing therefore has edges in colour as well as edges in alpha.
            if (stroke && !right)
                image.At(x, y) = cRGBAPixel{0, 0, 0, 255};
        }
    return holder;
}

// The box mean of the (2 r + 1) square, truncated, positions outside mirrored about the edge pixel: worked out
// pixel by pixel, apart from the running sums of the smoother.
tSmoothingImage ReferenceBoxMean(const cRGBABlock& source, int32_t r) {
    // Reflects without repeating the edge pixel: -1 becomes 1, and n becomes n - 2. It folds only
    // once, so r may be at most n - 1. With 7 rows and r = 6, position -6 becomes 6 and 12 becomes
    // 0.
    const auto mirror = [](int32_t i, int32_t n) { return i < 0 ? -i : i >= n ? 2 * (n - 1) - i : i; };
    auto holder = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cRGBABlock& out = *holder;
    // The window always counts in full, as mirrored pixels fill the part outside: 9 pixels for r =
    // 1, 25 for r = 2.
    const int32_t area = (2 * r + 1) * (2 * r + 1);
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x) {
            // An int32 is ample: the largest radius used is 7, and 225 pixels of 255 add up to
            // 57375.
            int32_t sum[4] = {0, 0, 0, 0};
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dx = -r; dx <= r; ++dx) {
                    const cRGBAPixel p = source.At(mirror(x + dx, source.Width()), mirror(y + dy, source.Height()));
                    sum[0] += p.b;
                    sum[1] += p.g;
                    sum[2] += p.r;
                    sum[3] += p.a;
                }
            // Integer division drops the remainder, and the smoother has to match that exactly.
            // The channels are in the pixel's own order: blue, green, red, alpha.
            out.At(x, y) = cRGBAPixel{uint8_t(sum[0] / area), uint8_t(sum[1] / area), uint8_t(sum[2] / area),
                                      uint8_t(sum[3] / area)};
        }
    return holder;
}

// Puts a key with this value at this time. The first call has to turn keying on with ToggleKey;
// once a key exists, SetValue at a new time adds the next one by itself, so the toggle is skipped.
template <class tParameter, class tValue>
void SmoothingKeyAt(cFilter& filter, tParameter* parameter, double time, const tValue& value) {
    // Must come before SetValue, which stores the value at the key list's current time.
    filter.KeyList()->SetTime(time, false);
    parameter->SetValue(value);
    if (parameter->KeyCount() == 0)
        parameter->ToggleKey();
}

TEST(SmoothingFilters, AreRegisteredUnderTheirNamesAndIdentifiers) {
    RegisterBuiltinFilters();
    const struct {
        const char16_t* name;
        const char* classId;
        const char* binId;
        int32_t parameters;
    } cases[] = {
        {u"AntiAliasing", "11312a74-c50e-11e5-89c7-14dae9ca54ed", "16a07dc0-c50e-11e5-ab33-14dae9ca54ed", 5},
        {u"CubicBlur", "329360f4-bc40-11d7-85d3-00105aafaaab", "32b7d010-bc40-11d7-97c2-00105aafaaab", 2},
    };
    for (const auto& c : cases) {
        // The names are UTF-16, so the parameter count, 5 or 2, marks the case in a failure
        // message.
        SCOPED_TRACE(c.parameters);
        cFilterStack stack(cWString(u"stack"));
        const cGUID classId = cGUID::Parse(c.classId);
        EXPECT_EQ(RegisteredFilterName(classId), cWString(c.name));
        // The caller owns what CreateFilter returns. The stack is declared earlier in the same
        // block, so the filter is destroyed before it.
        std::unique_ptr<cFilter> made(CreateFilter(classId, cGUID(), &stack, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassAUID(), classId);
        EXPECT_EQ(made->BinAUID(), cGUID::Parse(c.binId));
        EXPECT_NE(FindBin(made->BinAUID()), nullptr);
        EXPECT_EQ(*made->Name(), cWString(c.name));
        EXPECT_FALSE(made->IsInPlace());
        EXPECT_EQ(made->ParameterCount(), c.parameters);
        // NewInstance also gives its caller a new object to own, and it has to be of the same
        // class.
        std::unique_ptr<cFilter> fresh(made->NewInstance());
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->ClassAUID(), classId);
    }
}

TEST(SmoothingFilters, NewAndResetFiltersHoldTheirDefaults) {
    cFSFAntiAliasing aa(nullptr);
    const struct {
        cParameterBoundedDouble* parameter;
        double value;
    } percentages[] = {{aa.Strength(), 100.0}, {aa.Sensitivity(), 90.0}, {aa.CornerRounding(), 100.0}};
    for (const auto& p : percentages) {
        EXPECT_EQ(p.parameter->Value(), p.value);
        EXPECT_EQ(p.parameter->Minimum(), 0.0);
        EXPECT_EQ(p.parameter->Maximum(), 100.0);
        EXPECT_EQ(p.parameter->UnitText(), cWString(u"%"));
        EXPECT_EQ(p.parameter->StepValue(), 1.0);
        EXPECT_TRUE(p.parameter->IsAnimated());
        // Values outside the range are clamped, not refused: 140 becomes 100 and -3 becomes 0.
        // This also leaves each percentage at 0, so the Reset below has something to restore.
        p.parameter->SetValue(140.0);
        EXPECT_EQ(p.parameter->Value(), 100.0);
        p.parameter->SetValue(-3.0);
        EXPECT_EQ(p.parameter->Value(), 0.0);
    }
    for (cParameterBoundedInteger* steps : {aa.SearchSteps(), aa.DiagonalSteps()}) {
        EXPECT_EQ(steps->Value(), 50);
        EXPECT_EQ(steps->Minimum(), 0);
        EXPECT_EQ(steps->Maximum(), 1000000000);
        EXPECT_TRUE(steps->UnitText().IsEmpty());
        // Moves the steps off their default, so that the 50 after Reset really comes from Reset.
        steps->SetValue(7);
    }
    aa.Reset();
    EXPECT_EQ(aa.Strength()->Value(), 100.0);
    EXPECT_EQ(aa.Sensitivity()->Value(), 90.0);
    EXPECT_EQ(aa.SearchSteps()->Value(), 50);
    EXPECT_EQ(aa.DiagonalSteps()->Value(), 50);
    EXPECT_EQ(aa.CornerRounding()->Value(), 100.0);

    cFSFCubicBlur cubic(nullptr);
    EXPECT_EQ(cubic.Mode()->Value(), cFSFCubicBlur::kBoxSmoothing);
    EXPECT_EQ(cubic.Radius()->Value(), 5);
    EXPECT_EQ(cubic.Mode()->EntryValues().Count(), 2);
    EXPECT_TRUE(cubic.Radius()->IsAnimated());
    cubic.Mode()->SetValue(cFSFCubicBlur::kDensitySmoothing);
    // Twice the upper limit, to show that the radius stops at 10000.
    cubic.Radius()->SetValue(20000);
    EXPECT_EQ(cubic.Radius()->Value(), 10000);
    cubic.Reset();
    EXPECT_EQ(cubic.Mode()->Value(), cFSFCubicBlur::kBoxSmoothing);
    EXPECT_EQ(cubic.Radius()->Value(), 5);
}

// The Anti Aliasing filter hands its values as fractions to the passes and renders the whole frame once, whatever
// the field mode.
TEST(SmoothingFilters, AntiAliasingRendersThePassesWithItsValues) {
    const auto drawingImage = SmoothingDrawing(61, 37);
    const cRGBABlock& drawing = *drawingImage;
    // The cases run from the defaults, through few steps with no corner rounding, to no steps at
    // all at full sensitivity.
    const struct {
        double strength, sensitivity;
        int32_t steps, diagonal;
        double rounding;
    } cases[] = {
        {100, 90, 50, 50, 100},
        {60, 97, 3, 8, 0},
        {100, 100, 0, 0, 40},
    };
    for (const auto& c : cases) {
        // The sums 190, 157 and 200 differ, so the number alone tells which case failed.
        SCOPED_TRACE(c.strength + c.sensitivity);
        cFSFAntiAliasing aa(nullptr);
        aa.Strength()->SetValue(c.strength);
        aa.Sensitivity()->SetValue(c.sensitivity);
        aa.SearchSteps()->SetValue(c.steps);
        aa.DiagonalSteps()->SetValue(c.diagonal);
        aa.CornerRounding()->SetValue(c.rounding);
        cRGBABlock expected(61, 37);
        // The engine wants fractions where the filter holds percentages, so 97 becomes 0.97. The
        // step counts pass unchanged.
        nRender8::RenderAntiAliasing(&drawing, &expected, c.sensitivity * 0.01, c.steps, c.diagonal, c.strength * 0.01,
                                     c.rounding * 0.01);
        // If the passes left the drawing as it was, a filter that merely copied would also match;
        // this makes the comparison below mean something.
        EXPECT_FALSE(nEngineTest::ImagesWithin(expected, drawing, 0)) << "the drawing was smoothed";
        for (const int32_t fieldMode : {0, 1, 2}) {
            SCOPED_TRACE(fieldMode);
            // The image returned by SmoothingRender is a temporary. It lives until the end of this
            // statement, so using it through * here is sound.
            EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(aa, drawing, fieldMode), expected, 0));
        }
    }
    // Sensitivity 0 or strength 0 give the frame back unchanged.
    cFSFAntiAliasing none(nullptr);
    none.Sensitivity()->SetValue(0.0);
    EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(none, drawing), drawing, 0));
    // Brings the sensitivity back to 90, so that the next render tests strength 0 by itself.
    none.Reset();
    none.Strength()->SetValue(0.0);
    EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(none, drawing), drawing, 0));
}

// The box mode is the truncated box mean of every channel; radius 0 copies in both modes; the density mode keeps an
// opaque picture and rounds off a hard-edged shape; a huge radius works with the window cut to the picture.
TEST(SmoothingFilters, CubicBlurSmoothsByItsMode) {
    cRGBABlock mixed(23, 17);
    nEngineTest::FillRandom(mixed, 5);
    cFSFCubicBlur cubic(nullptr);
    // The mode is not set, as a new filter starts with the box mode. The radii stay well below the
    // 17 rows, within what the reference can mirror.
    for (const int32_t radius : {1, 2, 4}) {
        SCOPED_TRACE(radius);
        cubic.Radius()->SetValue(radius);
        EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(cubic, mixed), *ReferenceBoxMean(mixed, radius), 0));
    }
    // A window of one pixel, whose mean is the pixel itself.
    cubic.Radius()->SetValue(0);
    for (const int32_t mode : {0, 1}) {
        cubic.Mode()->SetValue(mode);
        EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(cubic, mixed), mixed, 0)) << mode;
    }

    cRGBABlock opaque(23, 17);
    nEngineTest::FillRandom(opaque, 6, true);
    cubic.Mode()->SetValue(cFSFCubicBlur::kDensitySmoothing);
    cubic.Radius()->SetValue(3);
    // Where every pixel in the window is opaque the coverage is full, and the density mode must
    // then return the pixel's own colour and not the mean of its neighbours.
    EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(cubic, opaque), opaque, 0));

    // A hard-edged square shows how the density mode turns coverage into alpha. With radius 2 each
    // pixel looks at a 5 x 5 window, 25 pixels in all.
    cRGBABlock square(20, 20);
    const cRGBAPixel red{0, 0, 255, 255};
    square.FillRect(6, 6, 13, 13, &red);
    cubic.Radius()->SetValue(2);
    const auto roundedImage = SmoothingRender(cubic, square);
    const cRGBABlock& rounded = *roundedImage;
    // At (6, 6) the window spans 4 to 8 both ways and meets the square in 3 x 3 pixels. That 36
    // percent is low enough to become fully transparent, which is what rounds the corner.
    EXPECT_EQ(rounded.At(6, 6).a, 0) << "the corner's coverage is 9 of 25";
    EXPECT_EQ(rounded.At(10, 10), red) << "deep inside stays";
    // In the middle of the left side the window has 3 of its 5 columns in the square, 15 of 25.
    // This 60 percent lies between the two ends, so the pixel is partly transparent.
    EXPECT_GT(rounded.At(6, 10).a, 0);
    EXPECT_LT(rounded.At(6, 10).a, 255) << "the side fades";
    // The window spans 0 to 4 and does not touch the square.
    EXPECT_EQ(rounded.At(2, 2).a, 0);

    cubic.Mode()->SetValue(cFSFCubicBlur::kBoxSmoothing);
    cRGBABlock small(9, 7);
    nEngineTest::FillRandom(small, 8);
    // Allowed by the parameter but far larger than the picture. The shorter side sets the limit
    // for both directions, although 9 columns alone would allow 8.
    cubic.Radius()->SetValue(10000);
    // 7 rows: the radius becomes 6.
    const auto huge = SmoothingRender(cubic, small);
    EXPECT_TRUE(nEngineTest::ImagesWithin(*huge, *ReferenceBoxMean(small, 6), 0));
    // Rules out that a radius too large for the picture is treated as a plain copy.
    EXPECT_FALSE(nEngineTest::ImagesWithin(*huge, small, 0));
}

// Field by field the Cubic Blur smooths each field's rebuilt picture and keeps that field's rows; the second field
// takes the radius half a frame later.
TEST(SmoothingFilters, CubicBlurRendersFieldByField) {
    cRGBABlock source(31, 30);
    nEngineTest::FillRandom(source, 9);
    for (const int32_t fieldMode : {1, 2}) {
        SCOPED_TRACE(fieldMode);
        cFSFCubicBlur cubic(nullptr);
        // From 0 to 20 over 10 frames is 2 per frame, so the radius is 6 at frame 3 and 7 at 3.5.
        // Both are whole numbers, so rounding plays no part in the expected values.
        SmoothingKeyAt(cubic, cubic.Radius(), 0, 0);
        SmoothingKeyAt(cubic, cubic.Radius(), 10, 20);
        // Checked first, since the expected picture is built on 6 and 7; if the keys gave other
        // values, a mismatch below would say nothing about the fields.
        ASSERT_EQ(cubic.Radius()->ValueAt(3), 6);
        ASSERT_EQ(cubic.Radius()->ValueAt(3.5), 7);
        cRGBABlock expected(31, 30);
        const int32_t second = fieldMode == 1 ? 2 : 1;
        // Pairs each field with its radius. The first field rendered gets 6 and the other 7,
        // whichever of them owns the odd rows.
        for (const auto& [field, radius] : {std::pair{fieldMode, 6}, std::pair{second, 7}}) {
            cRGBABlock work(31, 30);
            // The work image is a full picture rebuilt from this field's rows, so the smoothing
            // never mixes in pixels of the other field.
            source.DeinterlaceTo(field, &work, 0);
            const auto smoothed = ReferenceBoxMean(work, radius);
            for (int32_t y = 0; y < 30; ++y)
                if (y % 2 == (field == 1 ? 1 : 0))
                    for (int32_t x = 0; x < 31; ++x)
                        expected.At(x, y) = smoothed->At(x, y);
        }
        // The filter is asked for frame 3 only; the step to 3.5 for the second field has to come
        // from the filter.
        EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(cubic, source, fieldMode, 3), expected, 0));
    }
}

// Animated values between keys render as the filter set to the value in between.
TEST(SmoothingFilters, AnAnimatedSettingRendersItsValueBetweenKeys) {
    const auto drawingImage = SmoothingDrawing(48, 30);
    const cRGBABlock& drawing = *drawingImage;
    cFSFAntiAliasing aa(nullptr);
    SmoothingKeyAt(aa, aa.Strength(), 0, 20.0);
    SmoothingKeyAt(aa, aa.Strength(), 10, 80.0);
    ASSERT_NEAR(aa.Strength()->ValueAt(5), 50.0, 1e-9);
    cRGBABlock expected(48, 30);
    // Strength 0.5 is the value halfway between the keys; the other arguments are a new filter's
    // defaults as the engine takes them.
    nRender8::RenderAntiAliasing(&drawing, &expected, 0.9, 50, 50, 0.5, 1.0);
    EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(aa, drawing, 0, 5), expected, 0));

    cFSFCubicBlur cubic(nullptr);
    SmoothingKeyAt(cubic, cubic.Radius(), 0, 1);
    SmoothingKeyAt(cubic, cubic.Radius(), 10, 5);
    // Halfway between the keys 1 and 5 the radius is 3.
    EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(cubic, drawing, 0, 5), *ReferenceBoxMean(drawing, 3), 0));
}

// Each filter with changed values and a keyed setting, stored in a stack and read back, renders the same frames.
TEST(SmoothingFilters, AStoredStackReadsBackTheSameSettings) {
    RegisterBuiltinFilters();
    const auto drawingImage = SmoothingDrawing(40, 26);
    const cRGBABlock& drawing = *drawingImage;
    // Each maker builds one filter for the given stack with values off their defaults and one
    // animated parameter, so that both plain values and keys have to survive storing.
    const std::function<cFilter*(cFilterStack*)> makers[] = {
        [](cFilterStack* s) {
            auto* f = new cFSFAntiAliasing(s);
            f->Sensitivity()->SetValue(97.0);
            f->SearchSteps()->SetValue(6);
            f->DiagonalSteps()->SetValue(9);
            f->CornerRounding()->SetValue(25.0);
            SmoothingKeyAt(*f, f->Strength(), 0, 10.0);
            SmoothingKeyAt(*f, f->Strength(), 10, 90.0);
            return static_cast<cFilter*>(f);
        },
        [](cFilterStack* s) {
            auto* f = new cFSFCubicBlur(s);
            f->Mode()->SetValue(cFSFCubicBlur::kDensitySmoothing);
            SmoothingKeyAt(*f, f->Radius(), 0, 1);
            SmoothingKeyAt(*f, f->Radius(), 10, 6);
            return static_cast<cFilter*>(f);
        },
    };
    for (const auto& make : makers) {
        cFilterStack saved(cWString(u"saved"));
        cFilter* filter = make(&saved);
        // The filter was made with a plain new and the test never deletes it; from here on it
        // belongs to the stack.
        saved.AddFilter(filter);
        SCOPED_TRACE(filter->ParameterCount());
        // The settings go out and come back through this one object, so the test writes no file of
        // its own.
        cConfigFile file;
        const cWString section(u"Stack");
        ASSERT_TRUE(saved.Save(file, section, cFilePath(cWString(u"/tmp"))));
        cFilterStack loaded(cWString(u"loaded"));
        ASSERT_TRUE(loaded.Load(file, section, cFilePath(cWString(u"/tmp")), false, true));
        ASSERT_EQ(loaded.FilterCount(), 1);
        cFilter* read = loaded.FilterAt(0);
        ASSERT_EQ(read->ClassAUID(), filter->ClassAUID());
        // Both keys and a frame between them, so the times of the keys and the course between them
        // are compared as well as their values.
        for (const double frame : {0.0, 4.0, 10.0}) {
            SCOPED_TRACE(frame);
            EXPECT_TRUE(nEngineTest::ImagesWithin(*SmoothingRender(*read, drawing, 0, frame),
                                                  *SmoothingRender(*filter, drawing, 0, frame), 0));
        }
        // Makes sure the filters really change the drawing; otherwise two filters that had both
        // lost their settings could still agree.
        EXPECT_FALSE(nEngineTest::ImagesWithin(*SmoothingRender(*read, drawing, 0, 4.0), drawing, 0));
    }
}

// A preset saved into the filter's bin and read back by a new bin applies the same values to a fresh filter.
TEST(SmoothingFilters, APresetInTheFiltersBinAppliesItsValues) {
    RegisterBuiltinFilters();
    cTempFolder folder;
    // Each bin has its own folder, so the presets of the two classes do not meet.
    const cFilePath aaFolder = PathOf(folder.Path() + "/FSF/AntiAliasing");
    const cFilePath cubicFolder = PathOf(folder.Path() + "/FSF/CubicBlur");
    cFilterStack stack(cWString(u"stack"));
    {
        // The inner block ends the life of these filters and bins. The bins made after it can find
        // the presets only by reading the folders.
        cFSFAntiAliasing aa(&stack);
        aa.Strength()->SetValue(35.0);
        aa.SearchSteps()->SetValue(12);
        aa.CornerRounding()->SetValue(0.0);
        cFSFCubicBlur cubic(&stack);
        cubic.Mode()->SetValue(cFSFCubicBlur::kDensitySmoothing);
        cubic.Radius()->SetValue(17);
        cBin aaBin(cFSFAntiAliasing::StaticBinAUID(), cWString(u"AntiAliasing"), aaFolder);
        // The preset takes its values from the filter as it is now. It is made with new and handed
        // to the bin by AddItem; the test does not delete it.
        auto* aaPreset = new cFilterBinable(aa, aaBin);
        // Named before it is added, because the second bin looks it up by this name.
        aaPreset->SetName(cWString(u"soft"));
        ASSERT_TRUE(aaBin.AddItem(aaPreset));
        cBin cubicBin(cFSFCubicBlur::StaticBinAUID(), cWString(u"CubicBlur"), cubicFolder);
        auto* cubicPreset = new cFilterBinable(cubic, cubicBin);
        cubicPreset->SetName(cWString(u"round"));
        ASSERT_TRUE(cubicBin.AddItem(cubicPreset));
    }
    cBin aaBin(cFSFAntiAliasing::StaticBinAUID(), cWString(u"AntiAliasing"), aaFolder);
    // FindItem returns a general item. The cast gives null for a missing item as well as for one
    // of another kind, so the one check below covers both.
    auto* aaPreset = dynamic_cast<cFilterBinable*>(aaBin.FindItem(cWString(u"soft")));
    ASSERT_NE(aaPreset, nullptr);
    // A fresh filter holds the defaults, so the 35, 12 and 0 found after loading can only come
    // from the preset.
    cFSFAntiAliasing aa(&stack);
    ASSERT_TRUE(aaPreset->LoadInto(aa));
    EXPECT_EQ(aa.Strength()->Value(), 35.0);
    // This was left at its default when the preset was saved, so it has to read 90 still.
    EXPECT_EQ(aa.Sensitivity()->Value(), 90.0);
    EXPECT_EQ(aa.SearchSteps()->Value(), 12);
    EXPECT_EQ(aa.CornerRounding()->Value(), 0.0);

    cBin cubicBin(cFSFCubicBlur::StaticBinAUID(), cWString(u"CubicBlur"), cubicFolder);
    auto* cubicPreset = dynamic_cast<cFilterBinable*>(cubicBin.FindItem(cWString(u"round")));
    ASSERT_NE(cubicPreset, nullptr);
    cFSFCubicBlur cubic(&stack);
    ASSERT_TRUE(cubicPreset->LoadInto(cubic));
    EXPECT_EQ(cubic.Mode()->Value(), cFSFCubicBlur::kDensitySmoothing);
    EXPECT_EQ(cubic.Radius()->Value(), 17);
    // A preset of the other class leaves the filter alone.
    EXPECT_FALSE(cubicPreset->LoadInto(aa));
    // The strength is still the one from its own preset, so the refused load did not reset or
    // partly overwrite the filter.
    EXPECT_EQ(aa.Strength()->Value(), 35.0);
}

} // namespace
