// The chromatic wheel in the program's colour panel: the panel's toggle opens it in mode 4, and a click on the wheel
// through the toolkit's input dispatch changes the application's A pen, which the swatch, the pen script command and
// the wheel itself then show. The click goes the main loop's way: queued on the display, routed to the gadget under
// the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/action_seams.h"
#include "app/colour_panel_link.h"
#include "app/internal/colour_panel_link_test_support.h"
#include "app/internal/main_loop_test_support.h"
#include "app/pen_colors.h"
#include "app/tool_framework_link.h"
#include "foundation/color_space.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/panel_toggles.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_chromatic_wheel.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"
#include "platform/display_headless.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/main_window.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape.h"

namespace {

class ChromaticWheelLink : public cColourPanelLinkTest {
protected:
    void SetUp() override {
        cColourPanelLinkTest::SetUp();
        mDisplay->UseManualClock(1000000);
    }
    static cColorPanelChromaticWheel& Wheel() { return GetChromaticWheelPanel(); }

    // A left click at a point of the wheel image, queued on the display and routed by the main loop's input steps.
    void Click(const cPoint2D& p) {
        cAIRequester* area = GetColorPickerContentArea();
        int32_t x = 0, y = 0;
        ASSERT_EQ(area->GadgetToScreen(kChromaticWheelArea, int32_t(p.x) + Wheel().mOffsetX,
                                       int32_t(p.y) + Wheel().mOffsetY, &x, &y),
                  1);
        mDisplay->PushMotion(x, y);
        nMainLoopTest::RunQueued(mDisplay);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        mDisplay->AdvanceClock(50);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
        nMainLoopTest::RunQueued(mDisplay);
    }
};

} // namespace

TEST_F(ChromaticWheelLink, AClickOnTheWheelChangesTheAPen) {
    RunActionList("TogglePalettePanel");
    ASSERT_TRUE(IsColorPickerPanelOpen());
    EXPECT_EQ(GetColorPickerPanelMode(), kColorModeChromaticWheel);
    ASSERT_EQ(Wheel().GetArea(), GetColorPickerContentArea());
    FitColorPickerPanel(179, 200);
    ASSERT_NE(Wheel().mWheelImage, nullptr);
    ASSERT_GT(Wheel().mInnerRadius, 20);

    const cPoint2D p = Wheel().PointAtHue(0.6, (Wheel().mOuterRadius + Wheel().mMiddleRadius) / 2.0);
    Click(p);
    const double h = Wheel().HueFromPoint({std::trunc(p.x), std::trunc(p.y)});
    double r = 0, g = 0, b = 0;
    // The old saturation and value of (10, 20, 30): 1 - 10 / 30 and 30 / 255.
    HSVToRGB(h, 1.0 - 10.0 / 30.0, 30.0 / 255.0, &r, &g, &b);
    const cRGBAPixel expected = Pen(int32_t(r * 255), int32_t(g * 255), int32_t(b * 255));
    EXPECT_EQ(GetAPenColor(), expected);
    EXPECT_EQ(GetBPenColor(), Pen(200, 100, 50));
    // The swatch, the pen command and the wheel (redrawn through the application's change notice) agree.
    EXPECT_EQ(cAIRequester::GetGadgetColor(GetColorPickerPanel(), kColorPanelASwatch),
              0xff000000u | (uint32_t(expected.r) << 16) | (uint32_t(expected.g) << 8) | expected.b);
    EXPECT_EQ(Narrow(RunCommandToString(cWString(u"cv_getapen"))), std::to_string(expected.r) + " " +
                                                                       std::to_string(expected.g) + " " +
                                                                       std::to_string(expected.b) + " 255");
    EXPECT_EQ(GetPenColorHSL()->hue, int32_t(h * 360));
    EXPECT_NEAR(Wheel().mHue, int32_t(h * 360) / 360.0, 1e-12);
}
