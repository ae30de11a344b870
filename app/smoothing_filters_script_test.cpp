// Tolvex scripts handed to the headless first instance apply the Anti Aliasing and Cubic Blur filters to a line
// drawing: a stack file holding the filter with settings of its own is loaded into the effect-stack panel by
// cv_stackload and applied to the current frame by cv_stackapply. The panel's stack holds the filter under its name,
// and the frame is what the filter renders from the drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/filter_script_test_support.h"
#include "document/frame_commands.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/anti_aliasing_filter.h"
#include "effects/filters/cubic_blur_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using namespace nFilterStack;
using nFilterScriptTest::cFilterScriptTest;
using nFilterScriptTest::cScriptedFilter;

const std::vector<cScriptedFilter>& SmoothingScriptedFilters() {
    static const std::vector<cScriptedFilter> filters = {
        {"AntiAliasing", "AntiAliasing",
         [](cFilterStack* s) {
             auto* f = new cFSFAntiAliasing(s);
             f->Sensitivity()->SetValue(95.0);
             f->CornerRounding()->SetValue(50.0);
             return static_cast<cFilter*>(f);
         }},
        {"CubicBlur", "CubicBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFCubicBlur(s);
             f->Mode()->SetValue(cFSFCubicBlur::kDensitySmoothing);
             f->Radius()->SetValue(3);
             return static_cast<cFilter*>(f);
         }},
    };
    return filters;
}

class SmoothingFiltersScriptTest : public cFilterScriptTest {
protected:
    // A line drawing: slanted black strokes and a ring over transparency.
    uint32_t DrawingArgb(int32_t x, int32_t y) const override {
        const bool stroke = std::abs(2 * x - 5 * y - 10) < 4 || std::abs(x + 3 * y - 400) < 3 ||
                            std::abs((x - 160) * (x - 160) + (y - 100) * (y - 100) - 3600) < 150;
        return stroke ? 0xFF000000u : 0u;
    }
};

TEST_F(SmoothingFiltersScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    ApplyEachByScript(SmoothingScriptedFilters());
}

} // namespace
