// Tolvex scripts handed to the headless first instance apply each of the engine-backed filters (Median Blur, Color
// Eraser, Color Keyer, Color Replacer, Convolution, Center Blur, Bump, Chroma Blur) to a test image: a stack file
// holding the filter with settings of its own is loaded into the effect-stack panel by cv_stackload and applied to the
// current frame by cv_stackapply. The panel's stack holds the filter under its name, and the frame is what the filter
// renders from the drawing.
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
#include "effects/filters/bump_filter.h"
#include "effects/filters/center_blur_filter.h"
#include "effects/filters/chroma_blur_filter.h"
#include "effects/filters/color_eraser_filter.h"
#include "effects/filters/color_keyer_filter.h"
#include "effects/filters/color_replacer_filter.h"
#include "effects/filters/convolution_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/median_blur_filter.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_convolve.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/values/convolve_matrix.h"
#include "effects/values/image_source.h"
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

// A table of filter recipes drives a single test: each entry pairs two names with a function that
// builds the filter for a given stack and sets its parameters. The fixture inherits
// ApplyEachByScript, and the test passes it the whole table, so a further entry is covered without
// another test body. Settings belong inside the entry's function, because the filter does not
// exist until that function is called with a stack. ColorEraser alone sets nothing and runs with
// what its constructor leaves.
const std::vector<cScriptedFilter>& EngineScriptedFilters() {
    // Built once, on the first call, and kept until the program ends, so the reference returned
    // below stays valid for the caller. The functions capture nothing: every call makes a new
    // filter, and no entry depends on another.
    static const std::vector<cScriptedFilter> filters = {
        {"MedianBlur", "MedianBlur",
         [](cFilterStack* s) {
             // The class behind the MedianBlur entry is cFSFCrazyBlur; the mode is set along with
             // the radius.
             auto* f = new cFSFCrazyBlur(s);
             f->Mode()->SetValue(4);
             f->Radius()->SetValue(3);
             return static_cast<cFilter*>(f);
         }},
        {"ColorEraser", "ColorEraser", [](cFilterStack* s) { return static_cast<cFilter*>(new cFSFChromaEraser(s)); }},
        {"ColorKeyer", "ColorKeyer",
         [](cFilterStack* s) {
             auto* f = new cFSFColorKeyer(s);
             // Read as alpha, red, green, blue, the key is an opaque green: 0x40, 0xC0, 0x40, or
             // 64, 192, 64.
             f->Key()->SetValue(ArgbPixel(0xFF40C040u));
             f->Tolerance()->SetValue(70);
             return static_cast<cFilter*>(f);
         }},
        {"ColorReplacer2", "ColorReplacer2",
         [](cFilterStack* s) {
             auto* f = new cFSFColorReplacer(s);
             f->Match()->SetValue(ArgbPixel(0xFF40C040u));
             // Opaque pure blue, which differs from the green matched above in all three colour
             // channels, so a replaced pixel cannot pass for an untouched one.
             f->Replacement()->SetValue(ArgbPixel(0xFF0000FFu));
             f->Tolerance()->SetValue(90);
             return static_cast<cFilter*>(f);
         }},
        {"Convolve", "Convolution",
         [](cFilterStack* s) {
             auto* f = new cFSFConvolution(s);
             // Nine in the middle and -1 in the eight other cells: the weights add up to 9 - 8 =
             // 1, so plain convolution keeps an evenly coloured area as it is and strengthens
             // differences between neighbours.
             nValue::cConvolveMatrix edge(3);
             for (int32_t r = 0; r < 3; ++r)
                 for (int32_t c = 0; c < 3; ++c)
                     edge.Set(r, c, r == 1 && c == 1 ? 9.0 : -1.0);
             f->Kernel()->SetValue(edge);
             return static_cast<cFilter*>(f);
         }},
        {"CenterBlur", "CenterBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFCenterBlur(s);
             f->Centre()->SetValue(cPathPoint2D{100, 80, 0});
             f->Radius()->SetValue(20);
             return static_cast<cFilter*>(f);
         }},
        {"Bump", "Bump",
         [](cFilterStack* s) {
             auto* f = new cFSFBump(s);
             // The heights come from the filter's own input, so the entry needs no second image.
             f->HeightSource()->SetValue(cImageSource(cImageSource::kTypeFilterInput));
             f->Depth()->SetValue(250);
             return static_cast<cFilter*>(f);
         }},
        {"ChromaBlur", "ChromaBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFChromaBlur(s);
             f->Radius()->SetValue(8);
             return static_cast<cFilter*>(f);
         }},
    };
    return filters;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class EngineFiltersScriptTest : public cFilterScriptTest {};

TEST_F(EngineFiltersScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    ApplyEachByScript(EngineScriptedFilters());
}

} // namespace
