// Tolvex scripts handed to the headless first instance apply the newer filters (the per-pixel ones, Mirror, Mosaic,
// Shaker, Tornado, Toon shading, the hue-range colour replacer, scan clean-up, Print, HalfTone, HighLight,
// Kaleidoscop, LumaRange, the test patterns, Wave, Glow, Grain, Shadow, MatteControl, Histogram, Radial blur, Wrapper,
// the wipes, HealingTracking, the generators and the lights) to a test image: a stack file loaded into the effect-stack
// panel (cv_stackload) and applied to the current frame (cv_stackapply). The panel holds the filter under its name and
// the frame is the filter's render of the drawing. (Noise draws from the run-time generator and is left to its own
// tests; Grain, which draws too, is checked by the bounds of its grain.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "app/internal/filter_script_test_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/glow_filter.h"
#include "effects/filters/grain_filter.h"
#include "effects/filters/half_tone_filter.h"
#include "effects/filters/healing_tracking_filter.h"
#include "effects/filters/highlight_filter.h"
#include "effects/filters/histogram_filter.h"
#include "effects/filters/image_source_filters.h"
#include "effects/filters/lighting_filter.h"
#include "effects/filters/luma_pattern_filters.h"
#include "effects/filters/matte_control_filter.h"
#include "effects/filters/mirror_mosaic_filters.h"
#include "effects/filters/perlin_noise_filter.h"
#include "effects/filters/pixel_filters.h"
#include "effects/filters/plasma_filter.h"
#include "effects/filters/print_filter.h"
#include "effects/filters/radial_blur_filter.h"
#include "effects/filters/scan_cleanup_filters.h"
#include "effects/filters/shadow_filter.h"
#include "effects/filters/shaker_tornado_filters.h"
#include "effects/filters/texture_bomber_filter.h"
#include "effects/filters/time_code_filter.h"
#include "effects/filters/tint_replacer_filter.h"
#include "effects/filters/toon_shading_filter.h"
#include "effects/filters/volumetric_light_filter.h"
#include "effects/filters/wave_filter.h"
#include "effects/filters/wipe_filters.h"
#include "effects/filters/wrapper_filter.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/histogram_levels.h"
#include "effects/values/image_source.h"

namespace {

using namespace nFilterStack;
using nFilterScriptTest::cFilterScriptTest;
using nFilterScriptTest::cScriptedFilter;

// The table of filters to run: each entry has two name strings and a function that builds the
// configured filter, and some add a check of the resulting frame. The Grain entry alone carries a
// further true, as its random render is judged by bounds. The table is a function-local static, so
// it is built on the first call and the returned reference stays valid. Parameters that an entry
// does not set keep what the filter's constructor gave them.
const std::vector<cScriptedFilter>& PixelScriptedFilters() {
    static const std::vector<cScriptedFilter> filters = {
        {"Negative", "Negative", [](cFilterStack* s) { return static_cast<cFilter*>(new cFSFNegative(s)); }},
        {"Solarize", "Solarize", [](cFilterStack* s) { return static_cast<cFilter*>(new cFSFSolarize(s)); }},
        {"Posterize", "Posterize",
         [](cFilterStack* s) {
             auto* f = new cFSFPosterize(s);
             f->Levels()->SetValue(3);
             return static_cast<cFilter*>(f);
         }},
        {"MirrorClassic", "MirrorClassic",
         [](cFilterStack* s) {
             auto* f = new cFSFMirrorClassic(s);
             f->Mode()->SetValue(cFSFMirrorClassic::kBoth);
             return static_cast<cFilter*>(f);
         }},
        {"Mosaic", "Mosaic",
         [](cFilterStack* s) {
             auto* f = new cFSFMosaic(s);
             f->BlockWidth()->SetValue(12.0);
             // A fractional height puts every other block edge between two pixel rows: edges fall
             // at 7.5, 15, 22.5 and so on, while the width of 12 stays on whole columns.
             f->BlockHeight()->SetValue(7.5);
             return static_cast<cFilter*>(f);
         }},
        {"Mosaic", "Mosaic",
         [](cFilterStack* s) {
             // The second entry under the same name, this time with the soft variant switched on
             // and just the block width changed. Both names stay the same because they name the
             // filter, not the case.
             auto* f = new cFSFMosaic(s);
             f->Soft()->SetValue(true);
             f->BlockWidth()->SetValue(9.0);
             return static_cast<cFilter*>(f);
         }},
        {"Shaker", "Shaker",
         [](cFilterStack* s) {
             auto* f = new cFSFShaker(s);
             f->HorizontalAmplitude()->SetValue(30.0);
             f->VerticalAmplitude()->SetValue(20.0);
             f->BorderMode()->SetValue(cFSFShaker::kBorderTiled);
             return static_cast<cFilter*>(f);
         }},
        {"Tornado", "Tornado",
         [](cFilterStack* s) {
             auto* f = new cFSFTornado(s);
             // With a radius of 80 around (120, 90) the circle spans x 40 to 200 and y 10 to 170,
             // so it covers part of the picture and leaves the rest outside.
             f->Centre()->SetValue(cPathPoint2D{120, 90, 0});
             f->Radius()->SetValue(80.0);
             f->Angle()->SetValue(270.0);
             return static_cast<cFilter*>(f);
         }},
        {"ScanCleanup", "ScanCleanup", [](cFilterStack* s) { return static_cast<cFilter*>(new cFSFScanCleanup(s)); }},
        {"ScanCleanupRGB", "ScanCleanupRGB",
         [](cFilterStack* s) {
             auto* f = new cFSFScanCleanupRGB(s);
             f->Detection()->SetValue(true);
             return static_cast<cFilter*>(f);
         }},
        {"Kaleidoscop", "Kaleidoscop",
         [](cFilterStack* s) {
             auto* f = new cFSFKaleidoscop(s);
             // The two centres differ by 20 across and 10 down, so a render that mixed them up
             // would not give the same picture.
             f->Centre()->SetValue(cPathPoint2D{120, 90, 0});
             f->SourceCentre()->SetValue(cPathPoint2D{100, 80, 0});
             return static_cast<cFilter*>(f);
         }},
        {"LumaRange", "LumaRange", [](cFilterStack* s) { return static_cast<cFilter*>(new cFSFLumaRange(s)); }},
        {"PatternGenerator", "PatternGenerator",
         [](cFilterStack* s) {
             auto* f = new cFSFPatternGenerator(s);
             f->Mode()->SetValue(cFSFPatternGenerator::kCompositeBands);
             return static_cast<cFilter*>(f);
         }},
        {"HalfTone", "HalfTone",
         [](cFilterStack* s) {
             auto* f = new cFSFHalfTone(s);
             f->CellsAcross()->SetValue(20.0);
             return static_cast<cFilter*>(f);
         }},
        {"HighLight", "Highlight",
         [](cFilterStack* s) {
             // The script's name for this filter is spelled with a capital L while the class is
             // not, so the strings of the entry cannot be derived from the class name.
             auto* f = new cFSFHighlight(s);
             f->Width()->SetValue(20.0);
             return static_cast<cFilter*>(f);
         }},
        {"Print", "Print",
         [](cFilterStack* s) {
             auto* f = new cFSFPrint(s);
             f->DotSize()->SetValue(4);
             f->Mode()->SetValue(cFSFPrint::kGrey);
             return static_cast<cFilter*>(f);
         }},
        {"Glow", "Glow",
         [](cFilterStack* s) {
             auto* f = new cFSFGlow(s);
             // The checks below depend on this radius: (5, 5) must stay out of the glow's reach
             // and (28, 15) within it, so a larger radius may need another clear probe.
             f->RadiusX()->SetValue(12.0);
             f->Colour()->SetValue(ArgbPixel(0xFF20A0FFu));
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(5, 5), cRGBAPixel{}) << "far from the drawing the corner stays clear";
             EXPECT_GT(frame.At(28, 15).a, 0) << "next to the drawing the corner glows";
             EXPECT_EQ(frame.At(100, 100), ArgbPixel(nFilterScriptTest::DrawingPixel(100, 100)));
         }},
        {"Grain", "Grain",
         [](cFilterStack* s) {
             auto* f = new cFSFGrain(s);
             f->Size()->SetValue(2.0);
             f->Amount()->SetValue(64);
             f->Monochrome()->SetValue(true);
             return static_cast<cFilter*>(f);
         },
         // Monochrome grain of strength 64 moves every colour byte of an opaque pixel by -32 .. 31, all three the
         // same way, and leaves alpha alone.
         [](const cRGBABlock& frame) {
             // Counts the pixels that differ from the drawing. The bounds alone would also hold
             // for a filter that did nothing.
             int32_t moved = 0;
             for (int32_t y = 0; y < frame.Height(); ++y)
                 for (int32_t x = 0; x < frame.Width(); ++x) {
                     // The original value is computed again from the drawing's formula, so no copy
                     // of the unfiltered frame is needed.
                     const cRGBAPixel d = ArgbPixel(nFilterScriptTest::DrawingPixel(x, y)), p = frame.At(x, y);
                     // A failed ASSERT leaves the lambda at once, so a wrong render reports its
                     // first bad pixel instead of one failure for each pixel.
                     ASSERT_EQ(p.a, d.a) << x << "," << y;
                     for (auto [got, was] : {std::pair{p.r, d.r}, std::pair{p.g, d.g}, std::pair{p.b, d.b}})
                         ASSERT_LE(std::abs(int32_t(got) - int32_t(was)), 32) << x << "," << y;
                     moved += p == d ? 0 : 1;
                 }
             // Some grain values round to no change, so the test asks for more than half of the
             // pixels to move and not for all of them.
             EXPECT_GT(moved, frame.Width() * frame.Height() / 2);
         },
         true},
        {"Shadow", "Shadow",
         [](cFilterStack* s) {
             auto* f = new cFSFShadow(s);
             f->Direction()->SetValue(150.0);
             f->Distance()->SetValue(20.0);
             f->Colour()->SetValue(ArgbPixel(0xFF800020u));
             return static_cast<cFilter*>(f);
         },
         // Only the clear corner shows the shadow; the opaque drawing hides it.
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(2, 2), cRGBAPixel{}) << "no shadow is cast into the corner's top left";
             EXPECT_GT(frame.At(27, 27).a, 200) << "the drawing's shadow shows in the corner";
             // An opaque pixel of the drawing must come through unchanged, which also shows that
             // the shadow is laid under the picture and not over it.
             EXPECT_EQ(frame.At(100, 100), ArgbPixel(nFilterScriptTest::DrawingPixel(100, 100)));
         }},
        {"MatteControl", "MatteControl",
         [](cFilterStack* s) {
             auto* f = new cFSFMatteControl(s);
             // A gain of 50 per cent takes alpha 255 to 127.5, which is cut to the 127 checked
             // below.
             f->Gain()->SetValue(50.0);
             return static_cast<cFilter*>(f);
         },
         // Half the matte: the drawing's inside at alpha 127, its colours (straight) kept, the corner still clear.
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(100, 100).a, 127);
             EXPECT_EQ(frame.At(5, 5), cRGBAPixel{});
         }},
        {"Histogram", "Histogram",
         [](cFilterStack* s) {
             auto* f = new cFSFHistogram(s);
             // The curve's upper output is lowered to 128, so a byte v comes out near v * 128 /
             // 255: 64 becomes about 32. As 128 / 255 is not exactly one half, the check allows a
             // difference of 1.
             cHistogram halve;
             halve.SetMode(2);
             halve.SetOutputLevel(1, 128);
             // The curve is set for red on the master tab alone, which is why the green and alpha
             // checks expect the drawing's own values.
             f->Curve(cFSFHistogram::kTabMaster, cFSFHistogram::kChannelRed)->SetValue(halve);
             return static_cast<cFilter*>(f);
         },
         // The master red curve halves red and leaves green and alpha.
         [](const cRGBABlock& frame) {
             const cRGBAPixel disc = ArgbPixel(nFilterScriptTest::DrawingPixel(160, 100));
             EXPECT_NEAR(frame.At(160, 100).r, disc.r / 2, 1);
             EXPECT_NEAR(frame.At(160, 100).g, disc.g, 1);
             EXPECT_EQ(frame.At(160, 100).a, 255);
         }},
        {"RadialBlur", "RadialBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFRadialBlur(s);
             // The blur's centre is also the first probe, where a spin changes nothing. The second
             // probe, (300, 20), lies about 161 pixels away, where the same angle covers a long
             // arc.
             f->Centre()->SetValue(cPathPoint2D{160, 100, 0});
             f->Amount()->SetValue(100.0);
             return static_cast<cFilter*>(f);
         },
         // The disc around the centre spins onto itself; the ramps far out are smeared.
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(160, 100), ArgbPixel(nFilterScriptTest::DrawingPixel(160, 100)));
             EXPECT_NE(frame.At(300, 20), ArgbPixel(nFilterScriptTest::DrawingPixel(300, 20)));
         }},
        {"Wave", "Wave",
         [](cFilterStack* s) {
             auto* f = new cFSFWave(s);
             f->Centre()->SetValue(cPathPoint2D{120, 90, 0});
             f->Radius()->SetValue(70.0);
             return static_cast<cFilter*>(f);
         }},
        {"Wrapper", "Wrapper",
         [](cFilterStack* s) {
             auto* f = new cFSFWrapper(s);
             // Two of the corners are moved, numbers 0 and 2; the others keep their places, so the
             // picture is distorted and not just scaled.
             f->Corner(0)->SetValue(cPathPoint2D{40, 30, 0});
             f->Corner(2)->SetValue(cPathPoint2D{200, 150, 0});
             return static_cast<cFilter*>(f);
         }},
        {"ColorReplacer", "ColorReplacer",
         [](cFilterStack* s) {
             // The stack knows this filter as ColorReplacer although its class has another name,
             // so the entry has to use the stored name.
             auto* f = new cFSFTintReplacer(s);
             f->HueShift()->SetValue(150.0);
             f->Invert()->SetValue(true);
             return static_cast<cFilter*>(f);
         }},
        {"ToonShading", "ToonShading",
         [](cFilterStack* s) {
             auto* f = new cFSFToonShading(s);
             f->Spread()->SetValue(0.0);
             f->Distance()->SetValue(30.0);
             return static_cast<cFilter*>(f);
         }},
        {"WipeBlind", "WipeBlind",
         [](cFilterStack* s) {
             // This and the other wipe entries stop partway, at progress values from 25 to 50, so
             // that the frame shows a transition under way and depends on the chosen direction or
             // type.
             auto* f = new cFSFWipeBlind(s);
             f->Type()->SetValue(2);
             f->Direction()->SetValue(7);
             f->Progress()->SetValue(40.0);
             return static_cast<cFilter*>(f);
         }},
        {"WipeBlock", "WipeBlock",
         [](cFilterStack* s) {
             auto* f = new cFSFWipeBlock(s);
             f->Direction()->SetValue(4);
             f->Progress()->SetValue(40.0);
             return static_cast<cFilter*>(f);
         }},
        {"WipeClassic", "WipeClassic",
         [](cFilterStack* s) {
             auto* f = new cFSFWipeClassic(s);
             f->Direction()->SetValue(11);
             f->Progress()->SetValue(50.0);
             return static_cast<cFilter*>(f);
         }},
        {"WipePageTurn", "WipePageTurn",
         [](cFilterStack* s) {
             auto* f = new cFSFWipePageTurn(s);
             f->Direction()->SetValue(2);
             f->Progress()->SetValue(45.0);
             return static_cast<cFilter*>(f);
         }},
        {"WipeRotary", "WipeRotary",
         [](cFilterStack* s) {
             auto* f = new cFSFWipeRotary(s);
             f->Progress()->SetValue(30.0);
             return static_cast<cFilter*>(f);
         }},
        {"PerlinNoise", "PerlinNoise",
         [](cFilterStack* s) {
             auto* f = new cFSFPerlinNoise(s);
             // A fixed seed makes the noise repeatable, which a comparison of two separate renders
             // needs.
             f->Seed()->SetValue(31);
             f->ExtentX()->SetValue(4.0);
             return static_cast<cFilter*>(f);
         }},
        {"Plasma", "Plasma",
         [](cFilterStack* s) {
             auto* f = new cFSFPlasma(s);
             // Centre and wavelength are addressed with the same pair of indexes, so both settings
             // go to one and the same wave of the plasma.
             f->Centre(1, 0)->SetValue(cPathPoint2D{100, 80, 0});
             f->Wavelength(1, 0)->SetValue(30.0);
             return static_cast<cFilter*>(f);
         }},
        {"TimeCodeGenerator", "TimeCodeGenerator",
         [](cFilterStack* s) {
             auto* f = new cFSFTimeCodeGenerator(s);
             // Counting from a fixed start gives a text that is known beforehand, so two renders
             // of the same frame can agree.
             f->Source()->SetValue(cFSFTimeCodeGenerator::kSourceCounter);
             f->Start()->SetValue(42);
             f->Position()->SetValue(cPathPoint2D{100, 120, 0});
             return static_cast<cFilter*>(f);
         }},
        {"TextureBomber", "TextureBomber",
         [](cFilterStack* s) {
             auto* f = new cFSFTextureBomber(s);
             // Taking the texture from the filter's own input keeps the stack file self-contained:
             // no further image has to exist when the script loads it.
             f->Texture()->SetValue(cImageSource(cImageSource::kTypeFilterInput));
             f->Opacity()->SetValue(0.5);
             return static_cast<cFilter*>(f);
         }},
        {"VolumetricLight", "VolumetricLight",
         [](cFilterStack* s) {
             auto* f = new cFSFVolumetricLight(s);
             f->LightPosition()->SetValue(cPathPoint2D{60, 50, 0});
             f->ColourMode()->SetValue(cFSFVolumetricLight::kColourOne);
             // The pixel holds blue first, so these bytes are opaque red and not blue. The colour
             // goes with the one-colour mode chosen on the line before.
             f->Colour()->SetValue(cRGBAPixel{0, 0, 255, 255});
             return static_cast<cFilter*>(f);
         }},
        {"Lighting", "Lighting",
         [](cFilterStack* s) {
             auto* f = new cFSFLighting(s);
             // The light is created before its intensity is set, because the intensity is looked
             // up through the light's entry in the list.
             f->Lights()->CreateItem(nFSFLightingLOCAL::cLArray::kKindAmbient);
             f->Intensity(f->Lights()->Child(0))->SetValue(60.0);
             return static_cast<cFilter*>(f);
         }},
        {"WipeSlide", "WipeSlide",
         [](cFilterStack* s) {
             auto* f = new cFSFWipeSlide(s);
             f->Direction()->SetValue(5);
             f->Progress()->SetValue(25.0);
             return static_cast<cFilter*>(f);
         }},
    };
    return filters;
}

class PixelFiltersScriptTest : public cFilterScriptTest {};

TEST_F(PixelFiltersScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    ApplyEachByScript(PixelScriptedFilters());
}

// The colour replacer's stored hue shift, set apart from its target colour, stays when the panel is shown again after
// the stack was loaded (which puts the stack at the current frame) and when the clip goes to another frame: the
// shifts follow the target and the ranges only when one of those is given a new value.
TEST_F(PixelFiltersScriptTest, TheColourReplacersStoredHueShiftSurvivesThePanelShownAndAnotherFrame) {
    // This stack has to live to the end of the test: besides being saved, its filter renders the
    // expected picture after the script has run.
    cFilterStack stored(cWString(u"stored"));
    auto* replacer = new cFSFTintReplacer(&stored);
    replacer->HueShift()->SetValue(150.0);
    stored.AddFilter(replacer);
    const std::string path = mBase + "/replacer.stack";
    {
        // The inner scope ends the settings object before the script opens the same file. Two
        // saves are needed: the first writes the stack into the settings, the second writes the
        // settings to disk and returns 0 on success.
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        ASSERT_TRUE(stored.Save(settings, cWString(u"Stack"), file));
        ASSERT_EQ(settings.Save(), 0);
    }
    // The order matters: clearing before the load leaves the replacer as the sole filter, and
    // opening the panel a second time after the load is the step that could disturb the stored
    // shift. Applying comes last, so the frame is made from the stack as it stands after that.
    const std::vector<std::string> answers =
        RunScript("replacer", {"cv_stackopen", "cv_stackclear", "cv_stackload \"" + path + "\"", "cv_stackopen",
                               "cv_stackapply CurrentLayer CurrentFrame"});
    // Five commands give five answers, each expected to be empty.
    EXPECT_EQ(answers, (std::vector<std::string>{"", "", "", "", ""}));
    cFilterStack* stack = cStackGUI::Current()->Stack();
    // An ASSERT, because the next line reads entry 0 and casts it without a check.
    ASSERT_EQ(stack->FilterCount(), 1);
    auto* loaded = static_cast<cFSFTintReplacer*>(stack->FilterAt(0));
    EXPECT_EQ(loaded->HueShift()->Value(), 150.0) << "after the panel was shown again";
    // Moves just the loaded stack to another time. The frame was already applied by the script, so
    // the comparison below is not affected.
    loaded->SetCurrentTime(7.0);
    EXPECT_EQ(loaded->HueShift()->Value(), 150.0) << "at another frame";

    // The applied frame is the render with the stored shift.
    cRGBABlock expected(mDrawing->Width(), mDrawing->Height());
    cFilterRenderContext context(mDrawing->Width(), mDrawing->Height(), 24.0, 1.0, 0, 0, 0, 0, 1.0, false);
    // Puts this filter at time 0 before it renders, independent of the time 7 given to the loaded
    // one.
    replacer->SetTime(0);
    replacer->Render(mDrawing.get(), &expected, context);
    EXPECT_TRUE(SamePixels(*CurrentFrame(), expected));
}

// HealingTracking on a drawing of its own: a red blemish inside the green disc, under a square shape whose edge and
// whose source area (20 pixels to the right) lie in the flat green, so the blemish heals to the disc's green. The
// user answers yes to the question before healing a frame this large.
constexpr uint32_t kBlemishArgb = 0xFFC02020u;
// The expected colour after healing. It must equal the disc's colour in the shared drawing, since
// the healed pixels are compared with it exactly.
constexpr uint32_t kDiscArgb = 0xFF40C040u;

bool AnswerYes(const cWString&, const cWString&, const cWString&) {
    return true;
}

class HealingScriptTest : public cFilterScriptTest {
protected:
    void SetUp() override {
        // If the base set-up fails fatally, this returns before the hook is installed and the test
        // body is not run.
        ASSERT_NO_FATAL_FAILURE(cFilterScriptTest::SetUp());
        nBase::nUserInteraction::SetYesNoHook(AnswerYes);
    }
    void TearDown() override {
        // The hook is shared by the whole process, so it is taken out here; otherwise later tests
        // would have their questions answered yes as well.
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        cFilterScriptTest::TearDown();
    }
    // Both ends of the ranges are included, so the blemish is 9 by 9 pixels, x 150 to 158 and y 95
    // to 103. All other pixels come from the shared drawing, which is why the check can still use
    // DrawingPixel away from it.
    uint32_t DrawingArgb(int32_t x, int32_t y) const override {
        if (x >= 150 && x <= 158 && y >= 95 && y <= 103)
            return kBlemishArgb;
        return nFilterScriptTest::DrawingPixel(x, y);
    }
};

TEST_F(HealingScriptTest, HealingTrackingLoadedByAScriptHealsTheBlemish) {
    const std::vector<cScriptedFilter> filters = {
        {"HealingTracking", "HealingTracking",
         [](cFilterStack* s) {
             auto* f = new cFSFHealingSpline(s);
             // The shape is created first, as the points below are taken from the current shape,
             // which is expected to be this new one.
             f->Shapes()->CreateItem(1);
             auto* points = nFSFHealingSplineLOCAL::cRSArray::Points(f->Shapes()->CurrentShape());
             // The square runs from 147 to 161 and from 92 to 106, which leaves a margin of 3
             // pixels around the blemish on each side, so that its edge lies in flat green.
             for (const cPoint2D corner : {cPoint2D{147, 92}, cPoint2D{161, 92}, cPoint2D{161, 106}, cPoint2D{147, 106}}) {
                 points->AddPoint(corner);
                 // The index is that of the point just added, so it has to be worked out after
                 // AddPoint. Full sharpness is set on each point to keep the outline a square with
                 // straight sides.
                 points->SetPointSharpness(points->PointCount() - 1, 100.0);
             }
             // Moves the source area to x 167 to 181, clear of the blemish, which ends at 158. A
             // shift below 12 would let the two overlap and bring red into the healed area.
             f->Offset()->SetValue(cPathPoint2D{20, 0, 0});
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // The probes are the blemish's centre, then its top left pixel, then a pixel one
             // column outside the shape that must still be green, and last a point far away that
             // must be untouched.
             EXPECT_EQ(frame.At(154, 99), ArgbPixel(kDiscArgb));
             EXPECT_EQ(frame.At(150, 95), ArgbPixel(kDiscArgb));
             EXPECT_EQ(frame.At(146, 99), ArgbPixel(kDiscArgb));
             EXPECT_EQ(frame.At(10, 100), ArgbPixel(nFilterScriptTest::DrawingPixel(10, 100)));
         }},
    };
    ApplyEachByScript(filters);
}

} // namespace
