// Tolvex scripts handed to the headless first instance apply the newer filters (the per-pixel ones, Mirror, Mosaic,
// Shaker, Tornado, Toon shading, the hue-range colour replacer, scan clean-up, Print, HalfTone, HighLight,
// Kaleidoscop, LumaRange, the test patterns, Wave, Wrapper, the wipes and HealingTracking) to a test image: a stack
// file loaded into the effect-stack panel (cv_stackload) and applied to the current frame (cv_stackapply). The panel
// holds the filter under its name and the frame is the filter's render of the drawing. (Noise draws from the run-time
// generator and is left to its own tests.)
#include <gtest/gtest.h>

#include <vector>

#include "app/internal/filter_script_test_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/half_tone_filter.h"
#include "effects/filters/healing_tracking_filter.h"
#include "effects/filters/highlight_filter.h"
#include "effects/filters/image_source_filters.h"
#include "effects/filters/luma_pattern_filters.h"
#include "effects/filters/mirror_mosaic_filters.h"
#include "effects/filters/pixel_filters.h"
#include "effects/filters/print_filter.h"
#include "effects/filters/scan_cleanup_filters.h"
#include "effects/filters/shaker_tornado_filters.h"
#include "effects/filters/tint_replacer_filter.h"
#include "effects/filters/toon_shading_filter.h"
#include "effects/filters/wave_filter.h"
#include "effects/filters/wipe_filters.h"
#include "effects/filters/wrapper_filter.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"

namespace {

using namespace nFilterStack;
using nFilterScriptTest::cFilterScriptTest;
using nFilterScriptTest::cScriptedFilter;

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
             f->BlockHeight()->SetValue(7.5);
             return static_cast<cFilter*>(f);
         }},
        {"Mosaic", "Mosaic",
         [](cFilterStack* s) {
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
             f->Corner(0)->SetValue(cPathPoint2D{40, 30, 0});
             f->Corner(2)->SetValue(cPathPoint2D{200, 150, 0});
             return static_cast<cFilter*>(f);
         }},
        {"ColorReplacer", "ColorReplacer",
         [](cFilterStack* s) {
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

// HealingTracking on a drawing of its own: a red blemish inside the green disc, under a square shape whose edge and
// whose source area (20 pixels to the right) lie in the flat green, so the blemish heals to the disc's green. The
// user answers yes to the question before healing a frame this large.
constexpr uint32_t kBlemishArgb = 0xFFC02020u;
constexpr uint32_t kDiscArgb = 0xFF40C040u;

bool AnswerYes(const cWString&, const cWString&, const cWString&) {
    return true;
}

class HealingScriptTest : public cFilterScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cFilterScriptTest::SetUp());
        nBase::nUserInteraction::SetYesNoHook(AnswerYes);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        cFilterScriptTest::TearDown();
    }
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
             f->Shapes()->CreateItem(1);
             auto* points = nFSFHealingSplineLOCAL::cRSArray::Points(f->Shapes()->CurrentShape());
             for (const cPoint2D corner : {cPoint2D{147, 92}, cPoint2D{161, 92}, cPoint2D{161, 106}, cPoint2D{147, 106}}) {
                 points->AddPoint(corner);
                 points->SetPointSharpness(points->PointCount() - 1, 100.0);
             }
             f->Offset()->SetValue(cPathPoint2D{20, 0, 0});
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(154, 99), ArgbPixel(kDiscArgb));
             EXPECT_EQ(frame.At(150, 95), ArgbPixel(kDiscArgb));
             EXPECT_EQ(frame.At(146, 99), ArgbPixel(kDiscArgb));
             EXPECT_EQ(frame.At(10, 100), ArgbPixel(nFilterScriptTest::DrawingPixel(10, 100)));
         }},
    };
    ApplyEachByScript(filters);
}

} // namespace
