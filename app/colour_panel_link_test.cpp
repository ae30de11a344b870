// The colour panel in the program: its action and its toggle open and close it and keep the Window menu's state, its
// swatches follow the application's pens through the tool framework's change notice, and its pick, swap and step
// operations change the application's pens.
#include "app/colour_panel_link.h"

#include <gtest/gtest.h>

#include "app/action_seams.h"
#include "app/internal/colour_panel_link_test_support.h"
#include "app/pen_colors.h"
#include "app/tool_framework_link.h"
#include "formats/palette_reduction.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/input_state.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/panel_toggles.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_palette.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"
#include "panels/tool/coordinates_panel.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/main_window.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape.h"

namespace {

class ColourPanelLink : public cColourPanelLinkTest {
protected:
    static uint32_t Swatch(int32_t id) { return cAIRequester::GetGadgetColor(GetColorPickerPanel(), id); }
};

} // namespace

TEST_F(ColourPanelLink, TheToggleAndTheActionsOpenAndCloseThePanel) {
    RunActionList("TogglePalettePanel");
    ASSERT_NE(GetColorPickerPanel(), nullptr);
    EXPECT_TRUE(IsColorPickerPanelOpen());
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelPalette));
    RunActionList("TogglePalettePanel");
    EXPECT_FALSE(IsColorPickerPanelOpen());
    EXPECT_FALSE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelPalette));
    RunActionList("OpenPalettePanel");
    EXPECT_TRUE(IsColorPickerPanelOpen());
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelPalette));
    RunActionList("ClosePalettePanel");
    EXPECT_FALSE(IsColorPickerPanelOpen());
    EXPECT_FALSE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelPalette));
    // The close box only hides it.
    RunActionList("OpenPalettePanel");
    GetColorPickerPanel()->SendEvent(104, nullptr);
    EXPECT_FALSE(IsColorPickerPanelOpen());
    EXPECT_NE(GetColorPickerPanel(), nullptr);
}

TEST_F(ColourPanelLink, TheSwatchesFollowThePensAndTheStepsChangeThem) {
    RunActionList("OpenPalettePanel");
    ASSERT_NE(GetColorPickerPanel(), nullptr);
    EXPECT_EQ(Swatch(kColorPanelASwatch), Argb(Pen(10, 20, 30)));
    EXPECT_EQ(Swatch(kColorPanelBSwatch), Argb(Pen(200, 100, 50)));

    SetAPenColor(Pen(255, 0, 0));
    EXPECT_EQ(Swatch(kColorPanelASwatch), Argb(Pen(255, 0, 0)));
    EXPECT_EQ(GetPenColorHSL()->hue, 0);
    EXPECT_EQ(GetPenColorHSL()->saturation, 255);
    RunActionList("AddHue,AddRed");
    EXPECT_EQ(GetAPenColor(), Pen(255, 5, 1));
    EXPECT_EQ(Swatch(kColorPanelASwatch), Argb(Pen(255, 5, 1)));

    // The swap button swaps the pens; with the second button it copies A into B.
    cAIPointerEvent pointer;
    pointer.gadget = kColorPanelSwapButton;
    pointer.buttons = 1;
    GetColorPickerPanel()->SendEvent(201, &pointer);
    EXPECT_EQ(GetAPenColor(), Pen(200, 100, 50));
    EXPECT_EQ(GetBPenColor(), Pen(255, 5, 1));
    EXPECT_EQ(Swatch(kColorPanelBSwatch), Argb(Pen(255, 5, 1)));
    pointer.buttons = 2;
    GetColorPickerPanel()->SendEvent(201, &pointer);
    EXPECT_EQ(GetBPenColor(), Pen(200, 100, 50));
    EXPECT_EQ(Swatch(kColorPanelBSwatch), Argb(Pen(200, 100, 50)));

    // The B swatch makes B the edited pen: the hue step now turns the B colour in place.
    SetBPenColor(Pen(0, 0, 255));
    pointer.gadget = kColorPanelBSwatch;
    pointer.buttons = 1;
    GetColorPickerPanel()->SendEvent(201, &pointer);
    EXPECT_EQ(GetEditedPen(), 1);
    EXPECT_EQ(GetPenColorHSL()->hue, 240);
    RunActionList("SubHue");
    EXPECT_EQ(GetPenColorHSL()->hue, 239);
    EXPECT_EQ(GetAPenColor(), Pen(200, 100, 50));
    EXPECT_EQ(Swatch(kColorPanelBSwatch), Argb(GetBPenColor()));
    EXPECT_NE(GetBPenColor(), Pen(0, 0, 255));
}

TEST_F(ColourPanelLink, PenCommandsAndThePickActionReachThePens) {
    RunActionList("OpenPalettePanel");
    EXPECT_EQ(Narrow(RunCommandToString(cWString(u"cv_setapen 1 2 3"))), "rgb 10 20 30");
    EXPECT_EQ(GetAPenColor(), Pen(1, 2, 3));
    EXPECT_EQ(Swatch(kColorPanelASwatch), Argb(Pen(1, 2, 3)));
    EXPECT_EQ(Narrow(RunCommandToString(cWString(u"cv_getbpen"))), "200 100 50 255");

    // PicColor over a red window: a click takes it into the A pen; Escape before the click puts both pens back.
    Window(10, 10, 20, 20, 0xffff0000u);
    mDisplay->PushMotion(15, 15);
    QueueKey(*mDisplay, nPlatform::kKeyEscape);
    RunActionList("PicColor");
    EXPECT_EQ(GetAPenColor(), Pen(1, 2, 3));
    EXPECT_EQ(GetBPenColor(), Pen(200, 100, 50));
    while (PollInput(0) != 0) {
    }
    // The coordinates panel shows the colour under the pointer while it moves.
    static uint32_t shown = 0;
    shown = 0;
    nCoordinatesPanel::SetInfoBarDisplay([](uint32_t colour, double, double) { shown = colour; });
    mDisplay->PushMotion(15, 15);
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 15, 15);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, 15, 15);
    RunActionList("PicColor");
    nCoordinatesPanel::SetInfoBarDisplay(nullptr);
    EXPECT_EQ(GetAPenColor(), Pen(255, 0, 0));
    EXPECT_EQ(Swatch(kColorPanelASwatch), 0xffff0000u);
    EXPECT_EQ(shown, 0xffff0000u);
}

// The palette store is the one cv_setcolor and the palette file commands reach, and its current palette is the
// paletted savers' "user" table.
TEST_F(ColourPanelLink, PaletteCommandsReachThePaletteStore) {
    cColorPanelPalette& store = GetPalettePanel();
    store.ResetPalettes();
    EXPECT_EQ(GetCurrentPalette(), store.GetColors());
    cTempFolder folder;
    const std::string file = folder / "pens.pal";
    WriteTestFile(file, "[Palette]\nRGB8=9 8 7\n");
    EXPECT_EQ(Narrow(RunCommandToString(Wide("cv_loadpalette " + file))), "");
    ASSERT_EQ(store.GetCurrentPalette()->mCount, 1);
    EXPECT_EQ(Narrow(RunCommandToString(cWString(u"cv_setcolor 0 1"))), "");
    EXPECT_EQ(Narrow(RunCommandToString(cWString(u"cv_setcolor 4 0"))), "");
    EXPECT_EQ(store.GetColor(0), Pen(200, 100, 50));
    EXPECT_EQ(store.GetColor(1), Pen(10, 20, 30));
    EXPECT_EQ(GetCurrentPalette()[1], Pen(10, 20, 30));
    EXPECT_EQ(Narrow(RunCommandToString(Wide("cv_savepalette " + (folder / "out")))), "");
    EXPECT_EQ(ReadTestFile(folder / "out.pal"),
              "[Palette]\nRGB=0.784314 0.392157 0.196078\nRGB=0.039216 0.078431 0.117647\n");
    store.SaveSettings();
}
