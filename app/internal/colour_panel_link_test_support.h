#pragma once
// Test support for the colour panel in the program: a fixture with a 1000 x 700 main window, the tool framework, the
// action seams and the colour panel's link installed, the panel closed and the pens at known colours; on tear-down
// the pen script commands, the panel, its sub-panels and hooks are taken down again. For tests only.
#include <cstdint>

#include "app/action_seams.h"
#include "app/colour_panel_link.h"
#include "app/pen_colors.h"
#include "app/tool_framework_link.h"
#include "formats/palette_reduction.h"
#include "gui/internal/screen_test_support.h"
#include "mainwindow/action_table.h"
#include "mainwindow/panel_toggles.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_palette.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/palette_entry_points.h"
#include "script/command_table.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape.h"

// An opaque pen colour from red, green and blue.
inline cRGBAPixel Pen(int32_t r, int32_t g, int32_t b) {
    return {uint8_t(b), uint8_t(g), uint8_t(r), 255};
}

// A pen colour as the gadgets' 0xAARRGGBB.
inline uint32_t Argb(cRGBAPixel c) {
    return 0xff000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

class cColourPanelLinkTest : public cRequesterScreenTest {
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
        for (const char* name : {"cv_getapen", "cv_getbpen", "cv_setapen", "cv_setbpen", "cv_setcolor",
                                 "cv_loadpalette", "cv_savepalette"})
            SetCommandHandler(name, nullptr);
        nColorPanelPalette::InstallStore(nullptr);
        SetCurrentPaletteHook(nullptr);
        SetPaletteFileChooser(nullptr);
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
        ResetPanelSettings();
        cRequesterScreenTest::TearDown();
    }
    // Settings a test's panels keep between tests, put back once the panel is gone and before the screen goes.
    virtual void ResetPanelSettings() {}
};
