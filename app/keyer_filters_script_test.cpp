// Tolvex scripts handed to the headless first instance apply the Deinterlace, Easy chroma keyer, Easy luma keyer,
// Erode, Expand and Fade filters to a test image: a stack file holding the filter with settings of its own is loaded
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
#include "effects/filters/deinterlace_filter.h"
#include "effects/filters/easy_keyer_filters.h"
#include "effects/filters/erode_filter.h"
#include "effects/filters/expand_filter.h"
#include "effects/filters/fade_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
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

// The table that drives the test. After its two names, each entry has one function that builds the
// filter with its settings and one that probes the rendered frame. The probes are EXPECT checks,
// so one that fails does not stop the rest of its entry. The table is built on the first call and
// lives until the program ends, so the returned reference stays valid.
const std::vector<cScriptedFilter>& KeyerScriptedFilters() {
    static const std::vector<cScriptedFilter> filters = {
        {"Deinterlace", "Deinterlace",
         [](cFilterStack* s) {
             auto* f = new cFSFDeinterlace(s);
             // Odd rows are kept and each even row repeats an odd neighbour.
             f->Mode()->SetValue(cFSFDeinterlace::kKeepOddDuplicate);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // The expected greens are 5 times the source row: 1 x 5 = 5 here and 7 x 5 = 35
             // below. Row 0 has no row above it, so it takes the one below, while row 8 takes the
             // one above.
             EXPECT_EQ(frame.At(100, 0).g, uint8_t(5)) << "row 0 is the drawing's row 1";
             EXPECT_EQ(frame.At(100, 8).g, uint8_t(35)) << "row 8 is the drawing's row 7";
         }},
        // The green of the disc: hue a third of the turn, saturation one half.
        {"EasyChromaKeyer", "EasyChromaKeyer",
         [](cFilterStack* s) {
             auto* f = new cFSFEasyChromaKeyer(s);
             // The disc's hue, about 0.333, lies between the two middle values, 0.32 and 0.35.
             // Cyan, at hue 0.5, lies past the outer end at 0.43, so this range does not key it
             // out.
             f->Hue()->SetValue(cColorChannelRange{0.23, 0.32, 0.35, 0.43, true});
             f->Spill()->SetValue(true);
             // This range is centred on cyan's hue of 0.5, so spill removal acts on the corner
             // that the key leaves opaque.
             f->SpillHue()->SetValue(cColorChannelRange{0.4, 0.5, 0.5, 0.6, true});
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_LT(frame.At(160, 100).a, 10) << "the green disc is keyed out";
             EXPECT_EQ(frame.At(40, 150).a, 255) << "other colours stay";
             const cRGBAPixel cyan = frame.At(300, 190);
             EXPECT_EQ(cyan.a, 255);
             // Equal green, blue and red mean a grey pixel. The two comparisons together prove it
             // without fixing how bright the grey is.
             EXPECT_EQ(cyan.g, cyan.b) << "the cyan corner loses its colour to the spill removal";
             EXPECT_EQ(cyan.r, cyan.g);
         }},
        {"EasyChromaKeyer", "EasyChromaKeyer",
         [](cFilterStack* s) {
             auto* f = new cFSFEasyLumaKeyer(s);
             f->Brightness()->SetValue(cColorChannelRange{0.1, 0.2, 0.4, 0.5, true});
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(300, 190).a, 255) << "the bright cyan corner stays";
             // Any loss of alpha is enough here; the pixel need not be fully transparent.
             EXPECT_LT(frame.At(20, 60).a, 255) << "dark parts of the colour ramp go";
         }},
        {"Erode", "Erode",
         [](cFilterStack* s) {
             auto* f = new cFSFErode(s);
             // The radii differ so that each axis is probed with its own reach: the first probe
             // lies beside the transparent corner, the second below it.
             f->RadiusX()->SetValue(6.0);
             f->RadiusY()->SetValue(3.0);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(33, 10).a, 0) << "transparency spreads 6 pixels across";
             EXPECT_EQ(frame.At(10, 31).a, 0) << "and 3 down";
             // Five rows further down than the previous probe, this pixel is out of reach of the
             // vertical radius and keeps its full alpha.
             EXPECT_EQ(frame.At(10, 36).a, 255);
             EXPECT_EQ(frame.At(200, 150).a, 255);
         }},
        {"Expand", "Expand",
         [](cFilterStack* s) {
             auto* f = new cFSFExpand(s);
             f->Radius()->SetValue(9.0);
             f->Average()->SetValue(false);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // The two probes bound the growth from both sides: this one must be reached by the
             // radius of 9, the next must not. The limit of 250 leaves a little room below full
             // opacity.
             EXPECT_GE(frame.At(25, 10).a, 250) << "the picture grows into the transparent corner";
             EXPECT_EQ(frame.At(5, 5).a, 0) << "beyond the radius it stays transparent";
         }},
        {"Fade", "Fade",
         [](cFilterStack* s) {
             auto* f = new cFSFFade(s);
             // The amount is the percentage taken away: 40 leaves 0.6 of the picture.
             f->Amount()->SetValue(40.0);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // Factor trunc(0.6 x 256) = 153 of 256.
             EXPECT_EQ(frame.At(160, 100).a, uint8_t(255 * 153 / 256));
             // Colour is scaled by the same factor as alpha. Integer division drops the fraction:
             // 192 x 153 / 256 gives 114, and the alpha above, 255 x 153 / 256, gives 152.
             EXPECT_EQ(frame.At(160, 100).g, uint8_t(0xC0 * 153 / 256));
         }},
    };
    return filters;
}

class KeyerFiltersScriptTest : public cFilterScriptTest {};

// A new filter is covered by adding an entry to the table; this body stays as it is.
TEST_F(KeyerFiltersScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    ApplyEachByScript(KeyerScriptedFilters());
}

} // namespace
