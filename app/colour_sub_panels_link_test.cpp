// The colour sub-panels in the program: with the program's pens and sub-panels installed, the sliders' drags and
// hexadecimal entry and the picker's field set the application's A pen, which the swatch and cv_getapen then show.
#include <gtest/gtest.h>

#include "app/action_seams.h"
#include "app/colour_panel_link.h"
#include "app/internal/colour_panel_link_test_support.h"
#include "app/pen_colors.h"
#include "app/tool_framework_link.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "mainwindow/action_table.h"
#include "mainwindow/panel_toggles.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_picker_modes.h"
#include "panels/colour/color_panel_sliders.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape.h"

namespace {

class ColourSubPanelsLink : public cColourPanelLinkTest {
protected:
    void ResetPanelSettings() override {
        GetColorPanelPickerModes().SetMode(kPickerModeHSV);
        GetColorPanelSliders().SetOpenGroups(kSlidersRGBOpen | kSlidersHSLOpen);
    }
    static cAIRequester* Area() { return GetColorPickerContentArea(); }
    static uint32_t Swatch() { return cAIRequester::GetGadgetColor(GetColorPickerPanel(), kColorPanelASwatch); }
};

} // namespace

TEST_F(ColourSubPanelsLink, SlidersHexadecimalEntryAndPickerSetTheApplicationsPen) {
    RunActionList("OpenPalettePanel");
    SelectColorPickerTab(kColorModeSliders);
    ASSERT_NE(Area(), nullptr);
    ASSERT_TRUE(Area()->HasGadget(kSlidersRedSlider));

    cAIScrollEvent scroll;
    scroll.gadget = kSlidersRedSlider;
    scroll.valueX = 200;
    Area()->SendEvent(213, &scroll);
    EXPECT_EQ(GetAPenColor(), Pen(200, 20, 30));
    EXPECT_EQ(Swatch(), Argb(Pen(200, 20, 30)));

    // The hexadecimal row is closed at first; its opener opens it and the panel grows around it.
    ASSERT_FALSE(Area()->HasGadget(kSlidersHexField));
    cAIRequester::DispatchInput(Area(), cAIRequester::FindGadget(Area(), kSlidersHexOpener), kAIInputLeftRelease);
    ASSERT_TRUE(Area()->HasGadget(kSlidersHexField));
    cAIRequester::SetStringGadgetText(Area(), kSlidersHexField, cWString(u"1a2b3c4d"));
    cAIRequester::DispatchInput(Area(), cAIRequester::FindGadget(Area(), kSlidersHexField), kAIInputLeftRelease);
    EXPECT_EQ(GetAPenColor(), Pen(26, 43, 60));
    EXPECT_EQ(Swatch(), Argb(Pen(26, 43, 60)));
    EXPECT_EQ(Narrow(RunCommandToString(cWString(u"cv_getapen"))), "26 43 60 255");

    // The red/green plane of the picker: its top right corner is full red without green, blue kept by the strip.
    GetColorPanelPickerModes().SetMode(kPickerModeRedGreen);
    SelectColorPickerTab(kColorModePickerModes);
    ASSERT_NE(GetColorPanelPickerModes().GetFieldImage(), nullptr);
    cAIPointerEvent press;
    press.gadget = kPickerField;
    press.x = GetColorPanelPickerModes().GetFieldImage()->Width() - 1;
    press.y = 0;
    press.buttons = 1;
    Area()->SendEvent(200, &press);
    EXPECT_EQ(GetAPenColor(), Pen(255, 0, 60));
    EXPECT_EQ(Swatch(), Argb(Pen(255, 0, 60)));
}
