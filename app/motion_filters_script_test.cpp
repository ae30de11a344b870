// Tolvex scripts handed to the headless first instance apply each of the motion filters (Key Framer, Motion Blur,
// Optic Flow, Wrapping Grid, two-point stabilisation) to a test image: a stack file holding the filter with settings
// of its own is loaded into the effect-stack panel by cv_stackload and applied to the current frame by cv_stackapply.
// The panel's stack holds the filter under its name, and the frame is what the filter renders from the drawing.
#include <gtest/gtest.h>

#include <vector>

#include "app/internal/filter_script_test_support.h"
#include "effects/motion/key_framer_filter.h"
#include "effects/motion/motion_grid_filters.h"
#include "effects/motion/motion_stab_filters.h"
#include "effects/motion/wrapping_grid_filter.h"
#include "effects/params/parameter_array_vector.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_rotation.h"

namespace {

using namespace nFilterStack;
using nFilterScriptTest::cFilterScriptTest;
using nFilterScriptTest::cScriptedFilter;

// Every vector of the filter's grid set to (x, y).
void SetUniformGrid(cMotionAreaFilter* filter, double x, double y) {
    cArrayVector grid = filter->Grid()->Value();
    for (int32_t i = 0; i < grid.Count(); ++i) {
        grid.At(i)->x = x;
        grid.At(i)->y = y;
    }
    filter->Grid()->SetValue(grid);
}

const std::vector<cScriptedFilter>& MotionScriptedFilters() {
    static const std::vector<cScriptedFilter> filters = {
        {"KeyFramer", "KeyFramer",
         [](cFilterStack* s) {
             auto* f = new cFSFKeyFramer(s);
             f->Bank()->SetValue(cRotationAlign{30, false});
             f->Width()->SetValue(60);
             return static_cast<cFilter*>(f);
         }},
        {"MotionBlur", "MotionBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFMotionBlur(s);
             SetUniformGrid(f, 9, 3);
             return static_cast<cFilter*>(f);
         }},
        {"OpticFlow", "OpticFlow",
         [](cFilterStack* s) {
             auto* f = new cFSFOpticFlow(s);
             SetUniformGrid(f, 7, -4);
             return static_cast<cFilter*>(f);
         }},
        {"WrappingGrid", "WrappingGrid",
         [](cFilterStack* s) {
             auto* f = new cFSFWrappingGrid(s);
             f->Translate(cPoint2D(12, 5));
             return static_cast<cFilter*>(f);
         }},
        {"MotionStab2Pts", "MotionStab2Pts",
         [](cFilterStack* s) {
             auto* f = new cFSFMotionStab2Pts(s);
             cPathPoint2D far = f->Point(1)->Value();
             far.y += 30;
             f->Point(1)->SetValue(far);
             return static_cast<cFilter*>(f);
         }},
    };
    return filters;
}

class MotionFiltersScriptTest : public cFilterScriptTest {};

TEST_F(MotionFiltersScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    ApplyEachByScript(MotionScriptedFilters());
}

} // namespace
