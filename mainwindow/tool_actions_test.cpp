// The tool rows of the action table run through the dispatcher on the tool registry: the brush cycle steps between the
// kinds whose tools exist; a brush row selects its kind under the scribbles rule; the used-tools row runs the
// application's history.
#include <gtest/gtest.h>

#include <string>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/test_helpers.h"
#include "mainwindow/tool_actions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// Holds the last info bar text. A row without an operation reports itself there, so an empty
// string after a run shows that no such message came.
std::u16string gInfoBar;

// Each test starts with a fresh action table, plain tools for the kinds in kRegistered and no tool
// activated. Tests that need a current tool activate one themselves.
class ToolActions : public ::testing::Test {
protected:
    void SetUp() override {
        gInfoBar.clear();
        nBase::nUserInteraction::cMainWindowHooks hooks;
        // The lambda captures nothing and writes to the namespace-scope string, which SetUp clears
        // so that text from an earlier test cannot leak in.
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) {
            gInfoBar = std::u16string(text.View());
        };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        RebuildActionTable();
        for (int32_t number : kRegistered) {
            RegisterToolFactory(number, MakePlainTool);
        }
    }
    void TearDown() override {
        // The tools are freed before their factories are taken away. The main paint context is
        // shared between tests and is reset at the end, so it keeps no pointer to a freed tool.
        FreeToolKindTools();
        DestroyToolKinds();
        for (int32_t number : kRegistered) {
            RegisterToolFactory(number, nullptr);
        }
        FreeActionTable();
        nBase::nUserInteraction::SetMainWindowHooks({});
        GetMainPaintContext() = cPaintContext{};
    }

    static int32_t CurrentKind() { return GetToolKindNumber(GetCurrentTool()); }

    static constexpr int32_t kRegistered[] = {kToolKindAirbrush, kToolKindWetBrush, kToolKindOilBrush,
                                              kToolKindFloodFill, kToolKindPen};
};

TEST_F(ToolActions, NextAndPreviousToolStepThroughTheBrushCycle) {
    struct cCase {
        const char* actions;
        int32_t from;
        int32_t to;
    };
    // A comma separates actions that run in order. The fourth case goes from the airbrush to the
    // wet brush and back, so it ends where it began; the first case wraps from the oil brush to
    // the airbrush.
    const cCase kCases[] = {
        {"NextTool", kToolKindOilBrush, kToolKindAirbrush},
        {"NextTool", kToolKindAirbrush, kToolKindWetBrush},
        {"PreviousTool", kToolKindAirbrush, kToolKindOilBrush},
        {"NextTool,PreviousTool", kToolKindAirbrush, kToolKindAirbrush},
        // The tools of shapes are not in the cycle.
        {"NextTool", kToolKindFloodFill, kToolKindFloodFill},
    };
    for (const cCase& c : kCases) {
        ActivateToolKind(c.from, kActivateSwitch);
        RunActionList(c.actions);
        EXPECT_EQ(CurrentKind(), c.to) << c.actions << " from " << c.from;
        EXPECT_EQ(gInfoBar, u"") << c.actions;
    }
}

TEST_F(ToolActions, WithoutACurrentToolTheCycleDoesNothing) {
    RunActionList("NextTool,PreviousTool");
    EXPECT_EQ(GetCurrentTool(), nullptr);
    EXPECT_EQ(gInfoBar, u"");
}

TEST_F(ToolActions, BrushRowsWhoseKindMakesNoToolLeaveTheCurrentOne) {
    // The text tool, the custom brush and the scribbles eraser make no tool here: the current one stays, and nothing
    // says a row is missing.
    for (const char* action : {"ToolText", "ToolCustom", "ToolScribblesEraser"}) {
        // The oil brush is activated again in each round, so one row's outcome cannot hide a
        // change made by the row before it.
        ActivateToolKind(kToolKindOilBrush, kActivateSwitch);
        RunActionList(action);
        EXPECT_EQ(CurrentKind(), kToolKindOilBrush) << action;
        EXPECT_EQ(gInfoBar, u"") << action;
    }
}

TEST_F(ToolActions, TheBrushRowsMakeTheirBrushCurrent) {
    // The fixture does not register these two kinds, so the test adds their factories itself and
    // removes them at its end, after freeing the tools made from them.
    RegisterToolFactory(kToolKindEraser, MakePlainTool);
    RegisterToolFactory(kToolKindSpecialBrush, MakePlainTool);
    const struct {
        const char* action;
        int32_t kind;
    } kCases[] = {{"ToolAirBrush", kToolKindAirbrush},
                  {"ToolWet", kToolKindWetBrush},
                  {"ToolEraser", kToolKindEraser},
                  {"ToolSpecial", kToolKindSpecialBrush}};
    for (const auto& c : kCases) {
        ActivateToolKind(kToolKindOilBrush, kActivateSwitch);
        RunActionList(c.action);
        EXPECT_EQ(CurrentKind(), c.kind) << c.action;
        EXPECT_EQ(gInfoBar, u"") << c.action;
    }
    FreeToolKindTools();
    RegisterToolFactory(kToolKindEraser, nullptr);
    RegisterToolFactory(kToolKindSpecialBrush, nullptr);
}

TEST_F(ToolActions, ToolPenMakesThePenCurrent) {
    // Starting from another kind makes the check meaningful: the pen can only be current
    // afterwards if the row switched to it.
    ActivateToolKind(kToolKindOilBrush, kActivateSwitch);
    RunActionList("ToolPen");
    EXPECT_EQ(CurrentKind(), kToolKindPen);
    EXPECT_EQ(gInfoBar, u"");
}

TEST_F(ToolActions, ToolOilMakesTheOilBrushCurrent) {
    ActivateToolKind(kToolKindAirbrush, kActivateSwitch);
    RunActionList("ToolOil");
    EXPECT_EQ(CurrentKind(), kToolKindOilBrush);
    EXPECT_EQ(gInfoBar, u"");
}

} // namespace

namespace {

// Counts the calls at namespace scope, because the seam is a plain function pointer and a lambda
// that captured a local counter could not convert to one.
int32_t gPreviousUsed = 0;

TEST_F(ToolActions, PreviousUsedToolRunsTheApplicationsHistory) {
    // No operation is installed yet, so the null pointer leads to the message instead of a call.
    RunActionList("PreviousUsedTool");
    EXPECT_EQ(gInfoBar, u"PreviousUsedTool: not available yet");

    gInfoBar.clear();
    gPreviousUsed = 0;
    cToolActionSeams seams;
    seams.selectPreviousUsedTool = [] { gPreviousUsed++; };
    SetToolActionSeams(seams);
    RunActionList("PreviousUsedTool,PreviousUsedTool");
    // The seams are global; putting the empty set back keeps the counting lambda out of later
    // tests.
    SetToolActionSeams({});
    EXPECT_EQ(gPreviousUsed, 2);
    EXPECT_EQ(gInfoBar, u"");
}

} // namespace
