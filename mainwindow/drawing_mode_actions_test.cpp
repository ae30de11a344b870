// The drawing-mode rows of the action table run through the dispatcher on the current tool: the n-th mode of the
// tool's list, the next and previous modes round the list, and the first mode.
#include <gtest/gtest.h>

#include <string>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/test_helpers.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// Keeps only the latest text passed to the info bar hook. It is a global because the hook lambda
// captures nothing, and only SetUp clears it.
std::u16string gModeInfoBar;

// Leaves the mode lists as InitToolBase set them. The cases expect 29 modes there: "Drawing Mode
// 29" gives 46, and the next mode after 46 is 0 again.
cTool* MakeLongTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreeTestTool;
    return tool;
}

// Replaces both lists together, so the menu and its script names describe the same short set. Its
// 14th mode, 43, is the last, since ToolNextMode goes from there to 0.
cTool* MakeShortTool() {
    cTool* tool = MakeLongTool();
    tool->modeList = BuildShortDrawingModeMenu(true);
    tool->modeList2 = GetShortDrawingModeScriptNames();
    return tool;
}

class DrawingModeActions : public ::testing::Test {
protected:
    void SetUp() override {
        gModeInfoBar.clear();
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) {
            gModeInfoBar = std::u16string(text.View());
        };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        RebuildActionTable();
        // The factories must be in place before a test calls ActivateToolKind for either kind.
        RegisterToolFactory(kToolKindAirbrush, MakeLongTool);
        RegisterToolFactory(kToolKindPen, MakeShortTool);
    }
    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        RegisterToolFactory(kToolKindPen, nullptr);
        FreeActionTable();
        nBase::nUserInteraction::SetMainWindowHooks({});
        // Together with the freeing above, this must leave no current tool behind, because the
        // second test expects a null one in whatever order the tests run.
        GetMainPaintContext() = cPaintContext{};
    }
};

TEST_F(DrawingModeActions, RowsGiveTheCurrentToolAModeOfItsList) {
    struct cCase {
        int32_t kind;
        uint32_t from;
        const char* actions;
        uint32_t to;
    };
    // The number in an action counts positions from 1, while from and to hold mode values:
    // position 3 of the long list is value 6, which two ToolNextMode steps from 0 also reach.
    const cCase kCases[] = {
        {kToolKindAirbrush, 0, "Drawing Mode 3", 6},
        {kToolKindAirbrush, 0, "Drawing Mode 29", 46},
        {kToolKindAirbrush, 0, "Drawing Mode 23", 38},
        {kToolKindPen, 0, "Drawing Mode 14", 43},
        // Past the end of the short list nothing changes, except that 23 finds diff.
        {kToolKindPen, 6, "Drawing Mode 15", 6},
        {kToolKindPen, 6, "Drawing Mode 29", 6},
        {kToolKindPen, 6, "Drawing Mode 23", 38},
        {kToolKindAirbrush, 46, "ToolNextMode", 0},
        {kToolKindAirbrush, 0, "ToolPrevMode", 46},
        {kToolKindAirbrush, 0, "ToolNextMode,ToolNextMode", 6},
        {kToolKindPen, 43, "ToolNextMode", 0},
        {kToolKindPen, 6, "ToolPrevMode", 2},
        {kToolKindAirbrush, 44, "ToolDefMode", 0},
        {kToolKindPen, 44, "Drawing Mode 1", 0},
    };
    for (const cCase& c : kCases) {
        ActivateToolKind(c.kind, kActivateForced);
        // Set directly, so a case does not depend on the mode the previous one left.
        GetCurrentTool()->drawingMode = c.from;
        RunActionList(c.actions);
        EXPECT_EQ(GetCurrentTool()->drawingMode, c.to) << c.actions << " from " << c.from << " on " << c.kind;
        EXPECT_EQ(gModeInfoBar, u"") << c.actions;
    }
}

TEST_F(DrawingModeActions, WithoutACurrentToolTheRowsDoNothing) {
    // One call runs four rows in turn, so each of them has to cope with a null tool.
    RunActionList("Drawing Mode 3,ToolNextMode,ToolPrevMode,ToolDefMode");
    EXPECT_EQ(GetCurrentTool(), nullptr);
    EXPECT_EQ(gModeInfoBar, u"");
}

} // namespace
