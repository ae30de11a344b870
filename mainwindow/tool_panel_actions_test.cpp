// The tools panel's action rows: "OpenToolPanel" shows the current tool's settings (the airbrush when no shape is
// current) and "CloseToolPanel" hides the window.
#include <gtest/gtest.h>

#include "gui/internal/screen_test_support.h"
#include "mainwindow/action_table.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

// Passes the tool registry's panel requests on to the real panel functions. The leading :: is
// needed where the names match: without it the method would find itself and recurse without end.
class cPanelKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool ToolsPanelExists() override { return ::ToolsPanelExists(); }
    bool IsToolsPanelOpen() override { return ::IsToolsPanelOpen(); }
    void RemoveToolsPanelGadgets() override { ::RemoveToolsPanelGadgets(); }
    void ShowToolPanel() override { ::ShowToolPanel(); }
    void RefreshToolButtons() override { ::RefreshToolButtonsForCurrent(); }
};

class cMainContextNeighbours : public nToolNeighbours::cNeighbourHooks {
public:
    cPaintContext* GetCurrentShapeContext() override { return &GetMainPaintContext(); }
};

class ToolPanelActions : public cRequesterScreenTest {
protected:
    // The base class goes first, since the client size is set on its record. The hooks are
    // installed by address and belong to the fixture, so TearDown has to withdraw them before the
    // fixture is destroyed.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        nToolKindHooks::InstallHooks(&mHooks);
        nToolNeighbours::InstallHooks(&mNeighbours);
        RegisterAirbrushTool();
    }
    void TearDown() override {
        // The panel goes first, while the tools and hooks it may refer to still exist.
        DeleteToolsPanel();
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        nToolNeighbours::InstallHooks(nullptr);
        nToolKindHooks::InstallHooks(nullptr);
        GetMainPaintContext() = cPaintContext{};
        cRequesterScreenTest::TearDown();
    }

    cPanelKindHooks mHooks;
    cMainContextNeighbours mNeighbours;
};

TEST_F(ToolPanelActions, OpenShowsTheAirbrushAndCloseHidesIt) {
    // Guards the premise: with no tool beforehand, the airbrush found below must have been chosen
    // by OpenToolPanel itself.
    ASSERT_EQ(GetCurrentTool(), nullptr);
    RunActionList("OpenToolPanel");
    auto* brush = static_cast<cBrushTool*>(GetCurrentTool());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(GetToolKindNumber(brush), kToolKindAirbrush);
    EXPECT_TRUE(IsToolsPanelOpen());
    ASSERT_NE(GetToolsPanelArea(), nullptr);
    EXPECT_EQ(brush->brush.panel, GetToolsPanelArea());

    RunActionList("CloseToolPanel");
    EXPECT_FALSE(IsToolsPanelOpen());
    // Closing must also clear the brush's link to the panel. Opening again has to restore it on
    // the same brush object, which is why the old pointer is still used below.
    EXPECT_EQ(brush->brush.panel, nullptr);

    RunActionList("OpenToolPanel");
    EXPECT_TRUE(IsToolsPanelOpen());
    EXPECT_EQ(brush->brush.panel, GetToolsPanelArea());
}

} // namespace
