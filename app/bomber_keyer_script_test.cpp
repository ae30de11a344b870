// Tolvex scripts handed to the headless first instance apply the Bomber and the Advanced keyer filters to a test
// image: a stack file holding the filter with settings of its own is loaded into the effect-stack panel by
// cv_stackload and applied to the current frame by cv_stackapply. The panel's stack holds the filter under its name,
// and the frame is what the filter renders from the drawing: the Bomber scatters the custom brush along the edges of
// the drawing's transparent corner, the keyer keys out the green disc.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/filter_script_test_support.h"
#include "document/custom_brush.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/advanced_keyer_filter.h"
#include "effects/filters/bomber_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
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

cColorChannelRange BomberKeyerBand(double a, double b, double c, double d) {
    cColorChannelRange band;
    band.softnessIn = a;
    band.toleranceIn = b;
    band.toleranceOut = c;
    band.softnessOut = d;
    band.active = true;
    return band;
}

const std::vector<cScriptedFilter>& BomberKeyerFilters() {
    static const std::vector<cScriptedFilter> filters = {
        {"Bomber", "Bomber",
         [](cFilterStack* s) {
             auto* f = new cFSFBomber(s);
             f->Tinting()->SetValue(0);
             f->Scale()->SetValue(1);
             f->Spacing()->SetValue(6);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // Red elements (by the profile not wholly opaque) along the edges of the transparent corner.
             int32_t nearCorner = 0;
             for (int32_t y = 0; y < 40; ++y)
                 for (int32_t x = 0; x < 40; ++x) {
                     const cRGBAPixel p = frame.At(x, y);
                     nearCorner += p.r > 2 * (int32_t(p.g) + p.b) + 40 ? 1 : 0;
                 }
             EXPECT_GT(nearCorner, 20);
         }},
        {"AdvancedKeyer", "AdvancedKeyer",
         [](cFilterStack* s) {
             // Bands around the disc's green (64, 192, 64).
             auto* f = new cFSFChromaKeyer(s);
             f->Band(cFSFChromaKeyer::kModelRGB, 0)->SetValue(BomberKeyerBand(0.1, 0.2, 0.3, 0.4));
             f->Band(cFSFChromaKeyer::kModelRGB, 1)->SetValue(BomberKeyerBand(0.6, 0.7, 0.8, 0.9));
             f->Band(cFSFChromaKeyer::kModelRGB, 2)->SetValue(BomberKeyerBand(0.1, 0.2, 0.3, 0.4));
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // The disc keyed out, the colour areas kept.
             EXPECT_EQ(frame.At(160, 100).a, 0);
             EXPECT_EQ(frame.At(250, 150).a, 255);
         }},
    };
    return filters;
}

class BomberKeyerScriptTest : public cFilterScriptTest {
protected:
    // The custom brush the Bomber lays: a small red square.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cFilterScriptTest::SetUp());
        auto* brush = new cRGBABlock(6, 6);
        const uint32_t red = 0xFFFF0000u;
        brush->Fill(&red);
        ASSERT_TRUE(SetCustomBrushFromImage(brush));
    }
    void TearDown() override {
        ReleaseCustomBrush();
        cFilterScriptTest::TearDown();
    }
};

TEST_F(BomberKeyerScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    ApplyEachByScript(BomberKeyerFilters());
}

} // namespace
