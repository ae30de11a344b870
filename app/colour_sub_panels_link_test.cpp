// The colour sub-panels in the program: with the program's pens and sub-panels installed, the sliders' drags and
// hexadecimal entry and the picker's field set the application's A pen, which the swatch and cv_getapen then show.
#include <gtest/gtest.h>

#include "app/action_seams.h"
#include "app/colour_panel_link.h"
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

cRGBAPixel Pen(int32_t r, int32_t g, int32_t b) {
    return {uint8_t(b), uint8_t(g), uint8_t(r), 255};
}

uint32_t Argb(cRGBAPixel c) {
    return 0xff000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

class ColourSubPanelsLink : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        InstallToolFramework();
        InstallActionSeams();
        InstallColorPanelLink();
        RebuildActionTable();
        nPanelToggles::ResetPanelToggles();
        ResetCurrentColor();
        ResetColorPickerPanel();
        SetAPenColor(Pen(10, 20, 30));
        SetBPenColor(Pen(200, 100, 50));
    }
    void TearDown() override {
        for (const char* name : {"cv_getapen", "cv_getbpen", "cv_setapen", "cv_setbpen", "cv_setcolor"})
            SetCommandHandler(name, nullptr);
        ResetColorPickerPanel();
        FreeActionTable();
        nPanelToggles::ResetPanelToggles();
        nCurrentColor::InstallHooks(nullptr);
        nColorPanel::InstallHooks(nullptr);
        UnregisterAllColorSubPanels();
        ResetCurrentColor();
        GetMainPaintContext() = cPaintContext{};
        SetCurrentShapeRecord(nullptr);
        RemoveToolFramework();
        GetColorPanelPickerModes().SetMode(kPickerModeHSV);
        GetColorPanelSliders().SetOpenGroups(kSlidersRGBOpen | kSlidersHSLOpen);
        cRequesterScreenTest::TearDown();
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
