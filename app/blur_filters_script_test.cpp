// Tolvex scripts handed to the headless first instance apply the blur and displacement filters (Directional Blur,
// Gaussian Blur, Displacement) to a test image: a stack file holding the filter with settings of its own is loaded
// into the effect-stack panel by cv_stackload and applied to the current frame by cv_stackapply. The panel's stack
// holds the filter under its name, and the frame is what the filter renders from the drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/filter_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/directional_blur_filter.h"
#include "effects/filters/displacement_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/gaussian_blur_filter.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using namespace nFilterStack;
using nFilterScriptTest::cFilterScriptTest;
using nFilterScriptTest::cScriptedFilter;

const std::vector<cScriptedFilter>& BlurScriptedFilters() {
    static const std::vector<cScriptedFilter> filters = {
        {"DirectionalBlur", "DirectionalBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFDirectionalBlur(s);
             f->Length()->SetValue(17);
             f->Angle()->SetValue(35);
             return static_cast<cFilter*>(f);
         }},
        {"GaussianBlur", "GaussianBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFGaussianBlur(s);
             f->RadiusX()->SetValue(6.5);
             f->RadiusY()->SetValue(2);
             f->Border()->SetValue(nImage8::cFastGauss2::kBorderWrap);
             return static_cast<cFilter*>(f);
         }},
        {"Displacement", "Displacement",
         [](cFilterStack* s) {
             auto* f = new cFSFDisplacment(s);
             f->Amount()->SetValue(25);
             f->Centre()->SetValue(cPathPoint2D{120, 90, 0});
             return static_cast<cFilter*>(f);
         }},
        {"Displacement", "Displacement",
         [](cFilterStack* s) {
             auto* f = new cFSFDisplacment(s);
             f->Mode()->SetValue(cFSFDisplacment::kDirectional);
             f->Angle()->SetValue(-60);
             f->Amount()->SetValue(-18);
             f->BlurRadius()->SetValue(0);
             return static_cast<cFilter*>(f);
         }},
    };
    return filters;
}

class BlurFiltersScriptTest : public cFilterScriptTest {};

TEST_F(BlurFiltersScriptTest, EachBlurLoadedByAScriptRendersTheCurrentFrame) {
    ApplyEachByScript(BlurScriptedFilters());
}

} // namespace
