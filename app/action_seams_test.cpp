#include "app/action_seams.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/colour_panel_link.h"
#include "document/layers/layer_presets.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/pointer_array.h"
#include "app/layer_preset_panel.h"
#include "app/main_settings.h"
#include "app/pen_colors.h"
#include "app/shell_helpers.h"
#include "mainwindow/action_table.h"
#include "mainwindow/brush_color_actions.h"
#include "mainwindow/document_actions.h"
#include "mainwindow/layer_actions.h"
#include "mainwindow/layer_panel.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"

// The program's own windows and settings behind the action rows, installed beside seams that others installed.
TEST(ActionSeams, InstalledBesideOthersAndTheCursorStylesGoRound) {
    cLayerActionSeams others;
    others.storyboardPanelStep = [](eArrow, bool) { return true; };
    SetLayerActionSeams(others);
    InstallActionSeams();
    EXPECT_EQ(GetLayerActionSeams().openNewLayerPresetPanel, &OpenNewLayerPresetPanel);
    EXPECT_NE(GetLayerActionSeams().storyboardPanelStep, nullptr);
    // The layer moves ask the layer panel whether it shows the exposure sheet.
    EXPECT_EQ(GetLayerActionSeams().isXSheetTabShown, &IsXSheetTabShown);
    EXPECT_EQ(GetDocumentActionSeams().openInBrowser, &OpenInBrowser);

    RebuildActionTable();
    GetMainSettings().cursorStyle = 6;
    RunActionList("NextCursorShape");
    EXPECT_EQ(GetMainSettings().cursorStyle, 7);
    RunActionList("NextCursorShape"); // after the eighth style the first
    EXPECT_EQ(GetMainSettings().cursorStyle, 0);
    for (int32_t i = 0; i < 8; ++i)
        RunActionList("NextCursorShape");
    EXPECT_EQ(GetMainSettings().cursorStyle, 0);
    FreeActionTable();
    SetLayerActionSeams({});
    SetDocumentActionSeams({});
    SetPenColorActionSeams({});
}

// The pen rows reach the program's own pens (the colour steps through the current colour's link) and the tool display
// switch its main setting.
TEST(ActionSeams, PenRowsChangeTheProgramsPensAndTheToolDisplaySetting) {
    InstallActionSeams();
    InstallColorPanelLink();
    RebuildActionTable();
    SetAPenColor({30, 20, 10, 255});
    SetBPenColor({0, 0, 250, 255});
    RunActionList("SwapABPen,AddRed");
    EXPECT_EQ(GetAPenColor(), (cRGBAPixel{0, 0, 251, 255}));
    EXPECT_EQ(GetBPenColor(), (cRGBAPixel{30, 20, 10, 255}));
    RunActionList("AddRed,SubBlue");
    EXPECT_EQ(GetAPenColor(), (cRGBAPixel{0, 0, 252, 255}));

    const bool before = GetMainSettings().displayBrushDraw;
    RunActionList("ToggleDisplayTool");
    EXPECT_EQ(GetMainSettings().displayBrushDraw, !before);
    RunActionList("ToggleDisplayTool");
    EXPECT_EQ(GetMainSettings().displayBrushDraw, before);

    FreeActionTable();
    SetAPenColor({0, 0, 0, 255});
    SetBPenColor({255, 255, 255, 255});
    SetLayerActionSeams({});
    SetDocumentActionSeams({});
    SetPenColorActionSeams({});
    nCurrentColor::InstallHooks(nullptr);
    nColorPanel::InstallHooks(nullptr);
    UnregisterAllColorSubPanels();
}

namespace {

// A new-layer preset's action enters the action registry under the preset's identity and leaves it with the preset.
TEST(ActionSeams, NewLayerPresetActionsAreRegisteredActions) {
    InstallActionSeams();
    cPointerArray& registry = GetRegisteredActions();
    const int32_t before = registry.Count();
    auto preset = std::make_unique<cNewLayerPreset>();
    ASSERT_EQ(registry.Count(), before + 1);
    const auto* entry = static_cast<const cRegisteredAction*>(registry[before]);
    EXPECT_EQ(entry->GetId(), preset->GetIdentity());
    ASSERT_NE(preset->GetAction(), nullptr);
    EXPECT_EQ(Narrow(entry->GetLabel()), Narrow(preset->GetAction()->mLabel));
    preset.reset();
    EXPECT_EQ(registry.Count(), before);
    nExtraActions::InstallHooks(nullptr);
}

} // namespace
